/*
 * Builds immutable type descriptions bottom-up from shared parts and answers how two of them
 * relate. Each factory fills a new description, derives its value count and depth from the parts,
 * and hands it out as const, so parts can be shared freely between types. The factories do not
 * enforce the size and depth bounds; a caller asks typeBoundsError() about the result. On top of
 * that, compareTypes() gives a strict order, compatibility() relaxes it for enums, structs and
 * arrays with matching contents, and argumentFit() adds modifiers and numeric conversions.
 */
#include "platform/rsdk/src/TypeDesc.h"

#include <algorithm>
#include <map>

namespace rsdk::impl {

namespace {

// Still mutable here so that the factories can fill it in; it becomes const when they return it as
// a TypeRef.
std::shared_ptr<TypeDesc> newType(IType::Kind kind)
{
    auto type = std::make_shared<TypeDesc>();
    type->kind = kind;
    return type;
}

/// The product of counts, saturated just past the bound.
std::size_t timesValues(std::size_t count, std::size_t values)
{
    // Dividing first avoids overflow in the product. For 4 times 3, 1048577 / 4 = 262144 is not
    // exceeded and the result is 12; for 1000000 times 3 the quotient is 1, so the result is
    // 1048577. A count of 0 is treated as 1.
    return values > (MaxTypeValues + 1) / std::max<std::size_t>(count, 1) ? MaxTypeValues + 1
                                                                          : std::max<std::size_t>(count, 1) * values;
}

/// Counts and depth of a type made of one part repeated `count` times.
void measureRepeated(TypeDesc& type, std::size_t count)
{
    // A missing part counts as one value at depth 1. An array of 4 float3 gets 4 * 3 = 12 values
    // and depth 2.
    const TypeDesc* part = type.element.get();
    type.valueCount = part ? timesValues(count, part->valueCount) : 1;
    type.depth = part ? part->depth + 1 : 1;
}

// The wide parameters let kinds, booleans and unsigned 32-bit modifiers be compared without
// changing sign.
int compareNumbers(long long lhs, long long rhs)
{
    return lhs < rhs ? -1 : (lhs > rhs ? 1 : 0);
}

// string::compare() may return any magnitude; this reduces it to -1, 0 or 1.
int compareTexts(const std::string& lhs, const std::string& rhs)
{
    const int order = lhs.compare(rhs);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

TypeRef simpleType(IType::Kind kind)
{
    return newType(kind);
}

TypeRef aliasType(TypeRef type, std::uint32_t modifiers, const char* symbol)
{
    auto alias = newType(IType::TK_ALIAS);
    alias->element = std::move(type);
    alias->modifiers = modifiers;
    // Keeps an alias without a symbol distinct from one whose symbol is empty; compareTypes()
    // tells them apart.
    alias->hasSymbol = symbol != nullptr;
    alias->symbol = symbol ? symbol : "";
    // An alias adds a level of depth but no values, so long alias chains also run into the depth
    // bound.
    measureRepeated(*alias, 1);
    return alias;
}

TypeRef vectorType(TypeRef element, std::size_t size)
{
    auto vector = newType(IType::TK_VECTOR);
    vector->element = std::move(element);
    vector->size = size;
    measureRepeated(*vector, size);
    return vector;
}

TypeRef matrixType(TypeRef column, std::size_t columns)
{
    auto matrix = newType(IType::TK_MATRIX);
    matrix->element = std::move(column);
    // size counts columns; the rows are the size of the column vector. Three columns of float2
    // hold 6 values.
    matrix->size = columns;
    measureRepeated(*matrix, columns);
    return matrix;
}

TypeRef arrayType(TypeRef element, std::size_t size)
{
    auto array = newType(IType::TK_ARRAY);
    array->element = std::move(element);
    array->size = size;
    measureRepeated(*array, size);
    return array;
}

TypeRef deferredArrayType(TypeRef element, std::string sizeSymbol)
{
    auto array = newType(IType::TK_ARRAY);
    array->element = std::move(element);
    // size stays 0 and has no meaning here: later code must look at immediate before using it. The
    // values are measured as for one element.
    array->immediate = false;
    array->sizeSymbol = std::move(sizeSymbol);
    measureRepeated(*array, 1);
    return array;
}

TypeRef textureType(std::int32_t shape)
{
    auto texture = newType(IType::TK_TEXTURE);
    texture->shape = shape;
    return texture;
}

TypeRef enumType(std::string symbol, std::vector<TypeDesc::EnumValue> values, std::int32_t predefined)
{
    auto type = newType(IType::TK_ENUM);
    type->symbol = std::move(symbol);
    type->values = std::move(values);
    type->predefined = predefined;
    // emplace() leaves an existing entry alone, so a repeated name keeps the position of its first
    // value.
    for (std::size_t i = 0; i < type->values.size(); ++i)
        type->valuesByName.emplace(type->values[i].name, i);
    return type;
}

TypeRef structType(std::string symbol, std::vector<TypeDesc::Field> fields, std::int32_t predefined)
{
    auto type = newType(IType::TK_STRUCT);
    type->symbol = std::move(symbol);
    type->fields = std::move(fields);
    type->predefined = predefined;
    for (std::size_t i = 0; i < type->fields.size(); ++i)
        type->fieldsByName.emplace(type->fields[i].name, i);
    // Set before the loop so that a struct without fields still has depth 1.
    type->depth = 1;
    // valueCount starts at 1 for the struct itself. The predefined emission struct has three
    // single-value fields and ends at 4; the surface struct around it has 1 + 1 + 4 = 6.
    for (const TypeDesc::Field& field : type->fields) {
        const std::size_t values = field.type ? field.type->valueCount : 1;
        // Compares with the room left instead of adding first. Once the count is past the bound,
        // min() makes the room 0 rather than letting the subtraction wrap, and as each field
        // counts at least 1 the total stays at MaxTypeValues + 1.
        type->valueCount = values > MaxTypeValues - std::min(type->valueCount, MaxTypeValues)
                               ? MaxTypeValues + 1
                               : type->valueCount + values;
        type->depth = std::max(type->depth, field.type ? field.type->depth + 1 : 1);
    }
    return type;
}

// A null type passes. Both limits are inclusive: depth 64 is accepted and 65 is not. The text has
// no subject, so the caller can put the type's name before it.
std::string typeBoundsError(const TypeRef& type)
{
    if (!type)
        return {};
    if (type->depth > MaxTypeDepth)
        return "nests deeper than " + std::to_string(MaxTypeDepth) + " levels";
    // Works on saturated counts too, since they stop one past the bound.
    if (type->valueCount > MaxTypeValues)
        return "holds more than " + std::to_string(MaxTypeValues) + " values";
    return {};
}

// The types are built once, on the first call, and shared afterwards, so two requests for one id
// return the same pointer.
TypeRef predefinedEnum(std::int32_t id)
{
    static const TypeRef gammaMode =
        enumType("::tex::gamma_mode", {{"gamma_default", 0, {}}, {"gamma_linear", 1, {}}, {"gamma_srgb", 2, {}}}, 0);
    static const TypeRef intensityMode =
        enumType("::intensity_mode", {{"intensity_radiant_exitance", 0, {}}, {"intensity_power", 1, {}}}, 1);
    switch (id) {
    case 0:
        return gammaMode;
    case 1:
        return intensityMode;
    default:
        return nullptr;
    }
}

// The statics are initialised from top to bottom, and later ones embed earlier ones: surface needs
// emission, and material needs surface, volume and geometry. Keep that order when adding one.
TypeRef predefinedStruct(std::int32_t id)
{
    static const TypeRef float3 = vectorType(simpleType(IType::TK_FLOAT), 3);
    static const TypeRef color = simpleType(IType::TK_COLOR);
    static const TypeRef emission = structType(
        "::material_emission",
        {{"emission", simpleType(IType::TK_EDF)}, {"intensity", color}, {"mode", predefinedEnum(1)}}, 0);
    static const TypeRef surface =
        structType("::material_surface", {{"scattering", simpleType(IType::TK_BSDF)}, {"emission", emission}}, 1);
    static const TypeRef volume = structType("::material_volume",
                                             {{"scattering", simpleType(IType::TK_VDF)},
                                              {"absorption_coefficient", color},
                                              {"scattering_coefficient", color}},
                                             2);
    static const TypeRef geometry = structType(
        "::material_geometry",
        {{"displacement", float3}, {"cutout_opacity", simpleType(IType::TK_FLOAT)}, {"normal", float3}}, 3);
    // Adds up to 1 + 1 + 6 + 6 + 1 + 4 + 8 + 1 = 28 values, with depth 3 through surface and
    // emission.
    static const TypeRef material = structType("::material",
                                               {{"thin_walled", simpleType(IType::TK_BOOL)},
                                                {"surface", surface},
                                                {"backface", surface},
                                                {"ior", color},
                                                {"volume", volume},
                                                {"geometry", geometry},
                                                {"hair", simpleType(IType::TK_HAIR_BSDF)}},
                                               4);
    switch (id) {
    case 0:
        return emission;
    case 1:
        return surface;
    case 2:
        return volume;
    case 3:
        return geometry;
    case 4:
        return material;
    default:
        return nullptr;
    }
}

TypeRef predefinedBySymbol(const std::string& symbol)
{
    // The result is dereferenced without a null test, so the loop bounds must match the ids
    // handled by the two switches.
    for (std::int32_t id = 0; id <= 4; ++id) {
        if (predefinedStruct(id)->symbol == symbol)
            return predefinedStruct(id);
    }
    for (std::int32_t id = 0; id <= 1; ++id) {
        if (predefinedEnum(id)->symbol == symbol)
            return predefinedEnum(id);
    }
    return nullptr;
}

// Removes only the outer aliases; those on an element or field stay. Null in gives null out.
TypeRef stripAliases(TypeRef type)
{
    while (type && type->kind == IType::TK_ALIAS)
        type = type->element;
    return type;
}

// Combines the bits of the whole outer alias chain: a uniform alias around a varying one yields
// both. It stops at the first type that is not an alias, so modifiers on an array's element are
// not seen.
std::uint32_t allModifiers(const TypeRef& type)
{
    std::uint32_t modifiers = 0;
    for (const TypeDesc* t = type.get(); t && t->kind == IType::TK_ALIAS; t = t->element.get())
        modifiers |= t->modifiers;
    return modifiers;
}

// Aliases are not looked through: an alias of float differs from float by kind. Callers that want
// them ignored strip them first.
int compareTypes(const TypeRef& lhs, const TypeRef& rhs)
{
    if (lhs == rhs)
        return 0;
    // Null sorts before any type.
    if (!lhs || !rhs)
        return lhs ? 1 : -1;
    if (const int kinds = compareNumbers(lhs->kind, rhs->kind))
        return kinds;
    switch (lhs->kind) {
    case IType::TK_ALIAS:
        if (const int order = compareNumbers(lhs->modifiers, rhs->modifiers))
            return order;
        if (const int order = compareNumbers(lhs->hasSymbol, rhs->hasSymbol))
            return order;
        if (const int order = compareTexts(lhs->symbol, rhs->symbol))
            return order;
        return compareTypes(lhs->element, rhs->element);
    case IType::TK_ENUM:
    // Only the symbol decides; fields and values are not looked at. Types with equal contents but
    // different symbols are left to compatibility().
    case IType::TK_STRUCT:
        return compareTexts(lhs->symbol, rhs->symbol);
    case IType::TK_VECTOR:
    case IType::TK_MATRIX:
        if (const int order = compareTypes(lhs->element, rhs->element))
            return order;
        return compareNumbers(static_cast<long long>(lhs->size), static_cast<long long>(rhs->size));
    case IType::TK_ARRAY:
        if (const int order = compareTypes(lhs->element, rhs->element))
            return order;
        // Deferred arrays sort before sized ones. Among deferred ones the size symbol decides, so
        // the same element with sizes N and M makes two different types.
        if (const int order = compareNumbers(lhs->immediate, rhs->immediate))
            return order;
        return lhs->immediate
                   ? compareNumbers(static_cast<long long>(lhs->size), static_cast<long long>(rhs->size))
                   : compareTexts(lhs->sizeSymbol, rhs->sizeSymbol);
    case IType::TK_TEXTURE:
        return compareNumbers(lhs->shape, rhs->shape);
    default:
        return 0;
    }
}

// Returns 0 for the same type, 1 for a different but compatible one and -1 otherwise. Outer
// aliases, and with them the modifiers, are ignored.
int compatibility(const TypeRef& sourceIn, const TypeRef& targetIn)
{
    const TypeRef source = stripAliases(sourceIn);
    const TypeRef target = stripAliases(targetIn);
    if (!source || !target)
        return -1;
    if (compareTypes(source, target) == 0)
        return 0;
    if (source->kind != target->kind)
        return -1;
    switch (source->kind) {
    case IType::TK_ENUM: {
        if (source->values.size() != target->values.size())
            return -1;
        // Position matters: the same names and codes in another order are not compatible.
        for (std::size_t i = 0; i < source->values.size(); ++i) {
            if (source->values[i].name != target->values[i].name || source->values[i].code != target->values[i].code)
                return -1;
        }
        return 1;
    }
    case IType::TK_STRUCT: {
        if (source->fields.size() != target->fields.size())
            return -1;
        // Fields must have the same names in the same order, while their types need only be
        // compatible, so nested structs may differ in symbol too.
        for (std::size_t i = 0; i < source->fields.size(); ++i) {
            if (source->fields[i].name != target->fields[i].name
                || compatibility(source->fields[i].type, target->fields[i].type) < 0)
                return -1;
        }
        return 1;
    }
    // The size symbol is not compared: two deferred arrays of one element type with symbols N and
    // M give 1. Sizes 3 and 4 give -1.
    case IType::TK_ARRAY:
        if (source->immediate != target->immediate || (source->immediate && source->size != target->size))
            return -1;
        return compatibility(source->element, target->element) < 0 ? -1 : 1;
    // Vectors, matrices and textures have no looser rule: once compareTypes() has told them apart,
    // they do not fit.
    default:
        return -1;
    }
}

int argumentFit(const TypeRef& sourceIn, const TypeRef& targetIn)
{
    if (!targetIn)
        return 0;
    if (!sourceIn)
        return -1;
    // Has to come before stripping, which discards the modifiers. A source without either modifier
    // passes.
    if ((allModifiers(targetIn) & MK_UNIFORM) && (allModifiers(sourceIn) & MK_VARYING))
        return -1;
    const TypeRef source = stripAliases(sourceIn);
    const TypeRef target = stripAliases(targetIn);
    if (compareTypes(source, target) == 0)
        return 0;
    // The answer is final, with no fallback to compatibility(): elements that are merely
    // compatible are refused. A float[3] argument for a deferred float array gives 1.
    if (source->kind == IType::TK_ARRAY && target->kind == IType::TK_ARRAY && !target->immediate)
        return compareTypes(stripAliases(source->element), stripAliases(target->element)) == 0 ? 1 : -1;
    // Conversions only widen. Float to int reaches compatibility(), where the differing kinds give
    // -1.
    if (source->kind == IType::TK_INT && (target->kind == IType::TK_FLOAT || target->kind == IType::TK_DOUBLE))
        return 1;
    if (source->kind == IType::TK_FLOAT && target->kind == IType::TK_DOUBLE)
        return 1;
    return compatibility(source, target) >= 0 ? 1 : -1;
}

// Component types come back with their own aliases still on; only the compound's are stripped.
TypeRef componentType(const TypeRef& typeIn, std::size_t index)
{
    const TypeRef type = stripAliases(typeIn);
    if (!type)
        return nullptr;
    switch (type->kind) {
    case IType::TK_VECTOR:
    case IType::TK_MATRIX:
        return index < type->size ? type->element : nullptr;
    case IType::TK_COLOR: {
        static const TypeRef floatType = simpleType(IType::TK_FLOAT);
        // A colour has no element of its own, so a shared float type stands for each of its three
        // components.
        return index < 3 ? floatType : nullptr;
    }
    case IType::TK_ARRAY:
        // A deferred array has no known end, so it accepts any index.
        return (!type->immediate || index < type->size) ? type->element : nullptr;
    case IType::TK_STRUCT:
        return index < type->fields.size() ? type->fields[index].type : nullptr;
    default:
        return nullptr;
    }
}

// Gives 0 for null and for types without components. For a deferred array the result is the
// largest size_t, which suits an index test but must not be used as a loop bound or allocation
// size.
std::size_t componentCount(const TypeRef& typeIn)
{
    const TypeRef type = stripAliases(typeIn);
    if (!type)
        return 0;
    switch (type->kind) {
    case IType::TK_VECTOR:
    case IType::TK_MATRIX:
        return type->size;
    case IType::TK_COLOR:
        return 3;
    case IType::TK_ARRAY:
        return type->immediate ? type->size : static_cast<std::size_t>(-1);
    case IType::TK_STRUCT:
        return type->fields.size();
    default:
        return 0;
    }
}

} // namespace rsdk::impl
