#pragma once

// MDL values of the renderer SDK stand-in and their factory.

#include "platform/rsdk/Types.h"

namespace rsdk {

class IValue : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::Value;

    enum Kind : std::int32_t {
        VK_BOOL = 0,
        VK_INT = 1,
        VK_ENUM = 2,
        VK_FLOAT = 3,
        VK_DOUBLE = 4,
        VK_STRING = 5,
        VK_VECTOR = 6,
        VK_MATRIX = 7,
        VK_COLOR = 8,
        VK_ARRAY = 9,
        VK_STRUCT = 10,
        VK_INVALID_DF = 11,
        VK_TEXTURE = 12,
        VK_LIGHT_PROFILE = 13,
        VK_BSDF_MEASUREMENT = 14
    };

    virtual Kind get_kind() const = 0;
    /// The value's type (a new reference).
    virtual const IType* get_type() const = 0;
};

class IValue_atomic : public IValue
{
public:
    using Base = IValue;
    static constexpr Iid IID = Iid::ValueAtomic;
};

class IValue_bool : public IValue_atomic
{
public:
    using Base = IValue_atomic;
    static constexpr Iid IID = Iid::ValueBool;
    virtual bool get_value() const = 0;
    virtual void set_value(bool value) = 0;
};

class IValue_int : public IValue_atomic
{
public:
    using Base = IValue_atomic;
    static constexpr Iid IID = Iid::ValueInt;
    virtual std::int32_t get_value() const = 0;
    virtual void set_value(std::int32_t value) = 0;
};

class IValue_enum : public IValue_atomic
{
public:
    using Base = IValue_atomic;
    static constexpr Iid IID = Iid::ValueEnum;
    /// The code of the current value.
    virtual std::int32_t get_value() const = 0;
    virtual std::size_t get_index() const = 0;
    /// 0 set; -1 no value of the type has that code.
    virtual std::int32_t set_value(std::int32_t code) = 0;
    /// 0 set; -1 index past the end.
    virtual std::int32_t set_index(std::size_t index) = 0;
    virtual const char* get_name() const = 0;
};

class IValue_float : public IValue_atomic
{
public:
    using Base = IValue_atomic;
    static constexpr Iid IID = Iid::ValueFloat;
    virtual float get_value() const = 0;
    virtual void set_value(float value) = 0;
};

class IValue_double : public IValue_atomic
{
public:
    using Base = IValue_atomic;
    static constexpr Iid IID = Iid::ValueDouble;
    virtual double get_value() const = 0;
    virtual void set_value(double value) = 0;
};

class IValue_string : public IValue_atomic
{
public:
    using Base = IValue_atomic;
    static constexpr Iid IID = Iid::ValueString;
    virtual const char* get_value() const = 0;
    virtual void set_value(const char* value) = 0;
};

class IValue_compound : public IValue
{
public:
    using Base = IValue;
    static constexpr Iid IID = Iid::ValueCompound;
    virtual std::size_t get_size() const = 0;
    /// The component (a new reference), null past the end.
    virtual const IValue* get_value(std::size_t index) const = 0;
    virtual IValue* get_value(std::size_t index) = 0;
    /// 0 set (the component keeps a reference of the value); -1 null value,
    /// -2 index out of bounds, -3 a value whose type is not the component
    /// type.
    virtual std::int32_t set_value(std::size_t index, IValue* value) = 0;
};

class IValue_vector : public IValue_compound
{
public:
    using Base = IValue_compound;
    static constexpr Iid IID = Iid::ValueVector;
};

class IValue_matrix : public IValue_compound
{
public:
    using Base = IValue_compound;
    static constexpr Iid IID = Iid::ValueMatrix;
};

class IValue_color : public IValue_compound
{
public:
    using Base = IValue_compound;
    static constexpr Iid IID = Iid::ValueColor;
};

class IValue_array : public IValue_compound
{
public:
    using Base = IValue_compound;
    static constexpr Iid IID = Iid::ValueArray;
    /// 0 resized (new elements hold their type's default); -1 the array has
    /// an immediate size.
    virtual std::int32_t set_size(std::size_t size) = 0;
};

class IValue_struct : public IValue_compound
{
public:
    using Base = IValue_compound;
    static constexpr Iid IID = Iid::ValueStruct;
    virtual const IValue* get_field(const char* name) const = 0;
    virtual std::int32_t set_field(const char* name, IValue* value) = 0;
};

/// The invalid distribution function of a BSDF, hair BSDF, EDF or VDF type.
class IValue_invalid_df : public IValue
{
public:
    using Base = IValue;
    static constexpr Iid IID = Iid::ValueInvalidDf;
};

class IValue_resource : public IValue
{
public:
    using Base = IValue;
    static constexpr Iid IID = Iid::ValueResource;
    /// Database name of the resource element, null for none.
    virtual const char* get_value() const = 0;
    virtual std::int32_t set_value(const char* value) = 0;
};

class IValue_texture : public IValue_resource
{
public:
    using Base = IValue_resource;
    static constexpr Iid IID = Iid::ValueTexture;
};

class IValue_light_profile : public IValue_resource
{
public:
    using Base = IValue_resource;
    static constexpr Iid IID = Iid::ValueLightProfile;
};

class IValue_bsdf_measurement : public IValue_resource
{
public:
    using Base = IValue_resource;
    static constexpr Iid IID = Iid::ValueBsdfMeasurement;
};

/// Makes values; bound to a transaction.
class IValue_factory : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ValueFactory;

    virtual IType_factory* get_type_factory() const = 0;
    virtual IValue_bool* create_bool(bool value = false) = 0;
    virtual IValue_int* create_int(std::int32_t value = 0) = 0;
    /// Null for a null type or an index past the end.
    virtual IValue_enum* create_enum(const IType_enum* type, std::size_t index = 0) = 0;
    virtual IValue_float* create_float(float value = 0.0f) = 0;
    virtual IValue_double* create_double(double value = 0.0) = 0;
    virtual IValue_string* create_string(const char* value = "") = 0;
    virtual IValue_vector* create_vector(const IType_vector* type) = 0;
    virtual IValue_matrix* create_matrix(const IType_matrix* type) = 0;
    virtual IValue_color* create_color(float red = 0.0f, float green = 0.0f, float blue = 0.0f) = 0;
    /// Elements hold their defaults; a deferred-size array starts empty.
    virtual IValue_array* create_array(const IType_array* type) = 0;
    virtual IValue_struct* create_struct(const IType_struct* type) = 0;
    virtual IValue_invalid_df* create_invalid_df(const IType_reference* type) = 0;
    virtual IValue_texture* create_texture(const IType_texture* type, const char* value) = 0;
    virtual IValue_light_profile* create_light_profile(const char* value) = 0;
    virtual IValue_bsdf_measurement* create_bsdf_measurement(const char* value) = 0;
    /// The default value of any type (aliases stripped); null for a null
    /// type.
    virtual IValue* create(const IType* type) = 0;
    /// A deep copy.
    virtual IValue* clone(const IValue* value) = 0;
    /// 0 for equal values of the same type.
    virtual std::int32_t compare(const IValue* lhs, const IValue* rhs) const = 0;
};

} // namespace rsdk
