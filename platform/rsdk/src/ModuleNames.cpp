/*
 * Checks and splits the qualified names of MDL text and turns type keywords into type
 * descriptions, without looking up any module or definition. The name functions work on the "::"
 * separators alone, and a module name is valid when each component between them is an identifier.
 * The keyword lookup tries exact names first, then takes vector and matrix names apart by length
 * and digits. The only state is constant tables built on first use.
 */
#include "platform/rsdk/src/ModuleNames.h"

#include <cctype>
#include <cstdint>
#include <map>

namespace rsdk::impl {

namespace {

// The casts to unsigned char are needed: the character tests are undefined for negative values,
// which bytes above 127 give where char is signed.
bool isIdentifier(const std::string& text)
{
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

TypeRef scalarType(const std::string& name)
{
    if (name == "bool")
        return simpleType(IType::TK_BOOL);
    if (name == "int")
        return simpleType(IType::TK_INT);
    if (name == "float")
        return simpleType(IType::TK_FLOAT);
    if (name == "double")
        return simpleType(IType::TK_DOUBLE);
    return nullptr;
}

} // namespace

bool isModuleName(const std::string& name)
{
    if (name.size() < 3 || name.compare(0, 2, "::") != 0)
        return false;
    std::size_t start = 2;
    // For "::a::b" the search from 2 finds the separator at 3 and checks "a", then goes on from 5,
    // finds none and checks "b". A trailing "::" leaves an empty last component and is refused.
    for (;;) {
        const std::size_t next = name.find("::", start);
        if (!isIdentifier(name.substr(start, next == std::string::npos ? std::string::npos : next - start)))
            return false;
        if (next == std::string::npos)
            return true;
        start = next + 2;
    }
}

std::string withLeadingColons(const std::string& text)
{
    return text.rfind("::", 0) == 0 ? text : "::" + text;
}

// "::a::b::c" gives "::a::b" and "c". A name without "::" gives an empty module part, while "::a"
// gives "::", so the two can be told apart.
std::pair<std::string, std::string> splitQualified(const std::string& name)
{
    const std::size_t cut = name.rfind("::");
    if (cut == std::string::npos)
        return {std::string(), name};
    return {withLeadingColons(name.substr(0, cut)), name.substr(cut + 2)};
}

TypeRef builtinType(const std::string& name)
{
    if (TypeRef scalar = scalarType(name))
        return scalar;
    static const std::map<std::string, IType::Kind> kinds = {
        {"string", IType::TK_STRING},       {"color", IType::TK_COLOR},
        {"light_profile", IType::TK_LIGHT_PROFILE}, {"bsdf_measurement", IType::TK_BSDF_MEASUREMENT},
        {"bsdf", IType::TK_BSDF},           {"hair_bsdf", IType::TK_HAIR_BSDF},
        {"edf", IType::TK_EDF},             {"vdf", IType::TK_VDF}};
    if (const auto kind = kinds.find(name); kind != kinds.end())
        return simpleType(kind->second);
    static const std::map<std::string, std::int32_t> shapes = {
        {"texture_2d", 0}, {"texture_3d", 1}, {"texture_cube", 2}, {"texture_ptex", 3}};
    if (const auto shape = shapes.find(name); shape != shapes.end())
        return textureType(shape->second);
    static const std::map<std::string, std::int32_t> structs = {{"material_emission", 0},
                                                                {"material_surface", 1},
                                                                {"material_volume", 2},
                                                                {"material_geometry", 3},
                                                                {"material", 4}};
    if (const auto structure = structs.find(name); structure != structs.end())
        return predefinedStruct(structure->second);
    if (name == "intensity_mode")
        return predefinedEnum(1);
    // Vectors (float3) and matrices (float3x4: three columns of four).
    for (const char* scalar : {"bool", "int", "float", "double"}) {
        const std::string prefix = scalar;
        if (name.size() == prefix.size() + 1 && name.compare(0, prefix.size(), prefix) == 0) {
            // The '3' of "float3" becomes three components. "float5" fails the range, is too short
            // for a matrix and ends as null.
            const char size = name.back();
            if (size >= '2' && size <= '4')
                return vectorType(scalarType(prefix), static_cast<std::size_t>(size - '0'));
        }
        if (name.size() == prefix.size() + 3 && name.compare(0, prefix.size(), prefix) == 0
            && name[prefix.size() + 1] == 'x' && (prefix == "float" || prefix == "double")) {
            // In "float3x4" the columns stand at index 5 and the rows at index 7; the vector type
            // takes the rows, so the result is three vectors of four floats.
            const char columns = name[prefix.size()];
            const char rows = name[prefix.size() + 2];
            if (columns >= '2' && columns <= '4' && rows >= '2' && rows <= '4')
                return matrixType(vectorType(scalarType(prefix), static_cast<std::size_t>(rows - '0')),
                                  static_cast<std::size_t>(columns - '0'));
        }
    }
    return nullptr;
}

} // namespace rsdk::impl
