#pragma once

// MDL types of the renderer SDK stand-in and their factory.

#include "platform/rsdk/Interface.h"

#include <cstddef>

namespace rsdk {

class IAnnotation_block;

/// Modifier bits of aliases.
inline constexpr std::uint32_t MK_NONE = 0;
inline constexpr std::uint32_t MK_UNIFORM = 2;
inline constexpr std::uint32_t MK_VARYING = 4;

class IType : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::Type;

    enum Kind : std::int32_t {
        TK_ALIAS = 0,
        TK_BOOL = 1,
        TK_INT = 2,
        TK_ENUM = 3,
        TK_FLOAT = 4,
        TK_DOUBLE = 5,
        TK_STRING = 6,
        TK_VECTOR = 7,
        TK_MATRIX = 8,
        TK_COLOR = 9,
        TK_ARRAY = 10,
        TK_STRUCT = 11,
        TK_TEXTURE = 12,
        TK_LIGHT_PROFILE = 13,
        TK_BSDF_MEASUREMENT = 14,
        TK_BSDF = 15,
        TK_HAIR_BSDF = 16,
        TK_EDF = 17,
        TK_VDF = 18
    };

    virtual Kind get_kind() const = 0;
    /// The modifier bits of every alias around the type.
    virtual std::uint32_t get_all_type_modifiers() const = 0;
    /// The type without its aliases (a new reference).
    virtual const IType* skip_all_type_aliases() const = 0;
};

class IType_alias : public IType
{
public:
    using Base = IType;
    static constexpr Iid IID = Iid::TypeAlias;

    virtual const IType* get_aliased_type() const = 0;
    virtual std::uint32_t get_type_modifiers() const = 0;
    /// The alias's name, null when it has none.
    virtual const char* get_symbol() const = 0;
};

class IType_atomic : public IType
{
public:
    using Base = IType;
    static constexpr Iid IID = Iid::TypeAtomic;
};

class IType_bool : public IType_atomic
{
public:
    using Base = IType_atomic;
    static constexpr Iid IID = Iid::TypeBool;
};

class IType_int : public IType_atomic
{
public:
    using Base = IType_atomic;
    static constexpr Iid IID = Iid::TypeInt;
};

class IType_enum : public IType_atomic
{
public:
    using Base = IType_atomic;
    static constexpr Iid IID = Iid::TypeEnum;

    /// Predefined ids: -1 user-defined, 0 "::tex::gamma_mode", 1
    /// "::intensity_mode".
    virtual const char* get_symbol() const = 0;
    virtual std::size_t get_size() const = 0;
    /// Null past the end.
    virtual const char* get_value_name(std::size_t index) const = 0;
    /// 0 past the end, with -1 in `errors` when given.
    virtual std::int32_t get_value_code(std::size_t index, std::int32_t* errors = nullptr) const = 0;
    /// Index of the value of that name or code, -1 when none.
    virtual std::int64_t find_value(const char* name) const = 0;
    virtual std::int64_t find_value(std::int32_t code) const = 0;
    virtual std::int32_t get_predefined_id() const = 0;
    /// Annotations of the enum type and of a value (new references), null
    /// when none.
    virtual const IAnnotation_block* get_annotations() const = 0;
    virtual const IAnnotation_block* get_value_annotations(std::size_t index) const = 0;
};

class IType_float : public IType_atomic
{
public:
    using Base = IType_atomic;
    static constexpr Iid IID = Iid::TypeFloat;
};

class IType_double : public IType_atomic
{
public:
    using Base = IType_atomic;
    static constexpr Iid IID = Iid::TypeDouble;
};

class IType_string : public IType_atomic
{
public:
    using Base = IType_atomic;
    static constexpr Iid IID = Iid::TypeString;
};

class IType_compound : public IType
{
public:
    using Base = IType;
    static constexpr Iid IID = Iid::TypeCompound;

    /// Type of the component at the index, null past the end (any index of
    /// an array).
    virtual const IType* get_component_type(std::size_t index) const = 0;
    /// Number of components; for a deferred-size array `std::size_t(-1)`.
    virtual std::size_t get_size() const = 0;
};

class IType_vector : public IType_compound
{
public:
    using Base = IType_compound;
    static constexpr Iid IID = Iid::TypeVector;

    virtual const IType_atomic* get_element_type() const = 0;
};

class IType_matrix : public IType_compound
{
public:
    using Base = IType_compound;
    static constexpr Iid IID = Iid::TypeMatrix;

    /// The column type; `get_size` is the column count.
    virtual const IType_vector* get_element_type() const = 0;
};

class IType_color : public IType_compound
{
public:
    using Base = IType_compound;
    static constexpr Iid IID = Iid::TypeColor;
};

class IType_array : public IType_compound
{
public:
    using Base = IType_compound;
    static constexpr Iid IID = Iid::TypeArray;

    virtual const IType* get_element_type() const = 0;
    virtual bool is_immediate_sized() const = 0;
    /// Size symbol of a deferred-size array, null for an immediate one.
    virtual const char* get_deferred_size() const = 0;
};

class IType_struct : public IType_compound
{
public:
    using Base = IType_compound;
    static constexpr Iid IID = Iid::TypeStruct;

    /// Predefined ids: -1 user-defined, 0 "::material_emission", 1
    /// "::material_surface", 2 "::material_volume", 3 "::material_geometry",
    /// 4 "::material".
    virtual const char* get_symbol() const = 0;
    virtual const IType* get_field_type(std::size_t index) const = 0;
    virtual const char* get_field_name(std::size_t index) const = 0;
    virtual std::int64_t find_field(const char* name) const = 0;
    virtual std::int32_t get_predefined_id() const = 0;
    virtual const IAnnotation_block* get_annotations() const = 0;
};

class IType_reference : public IType
{
public:
    using Base = IType;
    static constexpr Iid IID = Iid::TypeReference;
};

class IType_resource : public IType_reference
{
public:
    using Base = IType_reference;
    static constexpr Iid IID = Iid::TypeResource;
};

class IType_texture : public IType_resource
{
public:
    using Base = IType_resource;
    static constexpr Iid IID = Iid::TypeTexture;

    enum Shape : std::int32_t { TS_2D = 0, TS_3D = 1, TS_CUBE = 2, TS_PTEX = 3, TS_BSDF_DATA = 4 };
    virtual Shape get_shape() const = 0;
};

class IType_light_profile : public IType_resource
{
public:
    using Base = IType_resource;
    static constexpr Iid IID = Iid::TypeLightProfile;
};

class IType_bsdf_measurement : public IType_resource
{
public:
    using Base = IType_resource;
    static constexpr Iid IID = Iid::TypeBsdfMeasurement;
};

class IType_df : public IType_reference
{
public:
    using Base = IType_reference;
    static constexpr Iid IID = Iid::TypeDf;
};

class IType_bsdf : public IType_df
{
public:
    using Base = IType_df;
    static constexpr Iid IID = Iid::TypeBsdf;
};

class IType_hair_bsdf : public IType_df
{
public:
    using Base = IType_df;
    static constexpr Iid IID = Iid::TypeHairBsdf;
};

class IType_edf : public IType_df
{
public:
    using Base = IType_df;
    static constexpr Iid IID = Iid::TypeEdf;
};

class IType_vdf : public IType_df
{
public:
    using Base = IType_df;
    static constexpr Iid IID = Iid::TypeVdf;
};

/// An ordered list of named types (parameter types of definitions).
class IType_list : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::TypeList;

    virtual std::size_t get_size() const = 0;
    /// -1 when no entry has that name.
    virtual std::int64_t get_index(const char* name) const = 0;
    virtual const char* get_name(std::size_t index) const = 0;
    virtual const IType* get_type(std::size_t index) const = 0;
    virtual const IType* get_type(const char* name) const = 0;
    /// 0 added; -1 null name or type; -2 the name is taken.
    virtual std::int32_t add_type(const char* name, const IType* type) = 0;
};

/// Makes types; bound to a transaction, through which struct and enum types
/// are found by symbol.
class IType_factory : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::TypeFactory;

    /// An alias of the type with modifier bits and an optional symbol.
    virtual const IType_alias* create_alias(const IType* type, std::uint32_t modifiers, const char* symbol) = 0;
    virtual const IType_bool* create_bool() = 0;
    virtual const IType_int* create_int() = 0;
    /// The enum type of that symbol ("::tex::gamma_mode"), null when unknown.
    virtual const IType_enum* create_enum(const char* symbol) = 0;
    virtual const IType_float* create_float() = 0;
    virtual const IType_double* create_double() = 0;
    virtual const IType_string* create_string() = 0;
    /// Null unless the element is bool, int, float or double and the size 2
    /// to 4.
    virtual const IType_vector* create_vector(const IType_atomic* element, std::size_t size) = 0;
    /// Null unless the column is a float or double vector and the column
    /// count 2 to 4.
    virtual const IType_matrix* create_matrix(const IType_vector* column, std::size_t columns) = 0;
    virtual const IType_color* create_color() = 0;
    virtual const IType_array* create_immediate_sized_array(const IType* element, std::size_t size) = 0;
    /// Null for a null element or size symbol.
    virtual const IType_array* create_deferred_sized_array(const IType* element, const char* size) = 0;
    /// The struct type of that symbol ("::material"), null when unknown.
    virtual const IType_struct* create_struct(const char* symbol) = 0;
    /// Null for a shape outside 0 to 4.
    virtual const IType_texture* create_texture(IType_texture::Shape shape) = 0;
    virtual const IType_light_profile* create_light_profile() = 0;
    virtual const IType_bsdf_measurement* create_bsdf_measurement() = 0;
    virtual const IType_bsdf* create_bsdf() = 0;
    virtual const IType_hair_bsdf* create_hair_bsdf() = 0;
    virtual const IType_edf* create_edf() = 0;
    virtual const IType_vdf* create_vdf() = 0;
    virtual IType_list* create_type_list() = 0;
    /// Null for an id outside the predefined ones.
    virtual const IType_enum* get_predefined_enum(std::int32_t id) = 0;
    virtual const IType_struct* get_predefined_struct(std::int32_t id) = 0;
    /// A total order of types: 0 for the same type (aliases included),
    /// negative or positive otherwise.
    virtual std::int32_t compare(const IType* lhs, const IType* rhs) const = 0;
    /// Whether a value of `source` can be used where `target` is expected,
    /// aliases stripped: 0 the same type; 1 enums with the same values,
    /// structs with the same field names of compatible types, or arrays of
    /// compatible elements and the same size form; -1 otherwise.
    virtual std::int32_t is_compatible(const IType* source, const IType* target) const = 0;
};

} // namespace rsdk
