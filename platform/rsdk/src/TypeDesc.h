#pragma once

// Immutable description of an MDL type, shared by the type objects that
// show it and by the values of the type.

#include "platform/rsdk/Expressions.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rsdk::impl {

struct TypeDesc;
using TypeRef = std::shared_ptr<const TypeDesc>;

struct TypeDesc
{
    struct Field
    {
        std::string name;
        TypeRef type;
    };
    struct EnumValue
    {
        std::string name;
        std::int32_t code = 0;
        /// The value's annotations, null when none.
        Handle<const IAnnotation_block> annotations;
    };

    IType::Kind kind = IType::TK_BOOL;
    /// Alias: modifier bits, symbol (when `hasSymbol`) and aliased type.
    std::uint32_t modifiers = 0;
    bool hasSymbol = false;
    /// Alias, enum and struct symbol ("::tex::gamma_mode").
    std::string symbol;
    /// Aliased type, vector element, matrix column, array element.
    TypeRef element;
    /// Vector size, matrix column count, immediate array size.
    std::size_t size = 0;
    /// Array: immediate size or deferred size symbol.
    bool immediate = true;
    std::string sizeSymbol;
    std::vector<Field> fields;
    std::vector<EnumValue> values;
    /// Struct: the position of the first field of each name.
    std::unordered_map<std::string, std::size_t> fieldsByName;
    /// Enum: the position of the first value of each name.
    std::unordered_map<std::string, std::size_t> valuesByName;
    std::int32_t predefined = -1;
    std::int32_t shape = 0;
    /// The values a default of the type holds, counted up to just past
    /// `MaxTypeValues`: one for a kind without contents, the components of
    /// a vector, matrix or colour, n times the element for an array of n
    /// (an empty or deferred one still one element), one plus the fields
    /// for a struct. Made with the type from its parts.
    std::size_t valueCount = 1;
    /// The levels below the type: 0 for a kind without contents, one more
    /// than the deepest part (aliased type, element, column, field).
    std::size_t depth = 0;
};

/// The most values a type may hold (`TypeDesc::valueCount`): a module, a factory
/// or an array constructor that would make a larger one is refused.
inline constexpr std::size_t MaxTypeValues = std::size_t(1) << 20;
/// The deepest a type may nest (`TypeDesc::depth`): every walk over types and
/// values (conversion, defaults, copies, comparison, printing) takes a level
/// of its own, so a deeper type is refused where it would be made.
inline constexpr std::size_t MaxTypeDepth = 64;

/// Why the type may not be made ("holds more than 1048576 values", "nests
/// deeper than 64 levels"), empty when it is within both bounds.
std::string typeBoundsError(const TypeRef& type);

/// A type of a kind without contents (bool to string, colour, resources,
/// distribution functions).
TypeRef simpleType(IType::Kind kind);
TypeRef aliasType(TypeRef type, std::uint32_t modifiers, const char* symbol);
TypeRef vectorType(TypeRef element, std::size_t size);
TypeRef matrixType(TypeRef column, std::size_t columns);
TypeRef arrayType(TypeRef element, std::size_t size);
TypeRef deferredArrayType(TypeRef element, std::string sizeSymbol);
TypeRef textureType(std::int32_t shape);
TypeRef enumType(std::string symbol, std::vector<TypeDesc::EnumValue> values, std::int32_t predefined = -1);
TypeRef structType(std::string symbol, std::vector<TypeDesc::Field> fields, std::int32_t predefined = -1);

/// The predefined structs (ids 0 to 4) and enums (ids 0 and 1); null for
/// other ids.
TypeRef predefinedStruct(std::int32_t id);
TypeRef predefinedEnum(std::int32_t id);
/// A predefined struct or enum by symbol, null when none.
TypeRef predefinedBySymbol(const std::string& symbol);

TypeRef stripAliases(TypeRef type);
std::uint32_t allModifiers(const TypeRef& type);
/// Total order; 0 for the same type.
int compareTypes(const TypeRef& lhs, const TypeRef& rhs);
/// The rule of `IType_factory::is_compatible`.
int compatibility(const TypeRef& source, const TypeRef& target);

/// How an argument of the source type fits a parameter of the target type,
/// the rule of overload matching and instantiation: -1 not at all (also a
/// varying argument of a uniform parameter); 0 the same type once aliases
/// are stripped; 1 it fits: a sized or deferred array of the same element
/// for a deferred-size array, int for float or double, float for double, or
/// what `compatibility` accepts. A null target (a generic parameter) takes
/// anything.
int argumentFit(const TypeRef& source, const TypeRef& target);

/// Type of the component at the index of a compound type, null past the
/// end.
TypeRef componentType(const TypeRef& type, std::size_t index);
/// Number of components of a compound type (deferred arrays: size_t(-1)).
std::size_t componentCount(const TypeRef& type);

} // namespace rsdk::impl
