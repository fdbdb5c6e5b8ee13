/*
 * Translates four subdivision enumerations between enum values, USD tokens and the program's own
 * texts, and reads or writes them on a USD mesh. Each enumeration has one table whose position is
 * the enum's number, and every conversion in either direction is a lookup in it. Reading goes from
 * attribute to token to enum, writing the opposite way. Unknown tokens and out-of-range values
 * fall back to entry 0, whereas unknown texts are reported as no value.
 */
#include "scene/entities/MeshSubdivision.h"

#include <array>
#include <vector>

#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdTimeCode.h"

namespace Ptv::SceneGraph {

namespace {

/// The texts of the four enumerations, each held once.
struct SubdivisionTexts
{
    // These are the program's spellings, not USD's: the text is catmull_clark where the USD token
    // reads catmullClark. Texts and tokens are therefore not interchangeable.
    std::string all{"all"};
    std::string bilinear{"bilinear"};
    std::string boundaries{"boundaries"};
    std::string catmullClark{"catmull_clark"};
    std::string cornersOnly{"corners_only"};
    std::string cornersPlus1{"corners_plus1"};
    std::string cornersPlus2{"corners_plus2"};
    std::string edgeAndCorner{"edge_and_corner"};
    std::string edgeOnly{"edge_only"};
    std::string loop{"loop"};
    std::string none{"none"};
    std::string smooth{"smooth"};
};

const SubdivisionTexts& subdivisionTexts()
{
    // Built at the first call, so it is ready even when another static initializer asks for it. It
    // lives until the program's shutdown, which is why the tables can point into it and `toString`
    // can return references.
    static const SubdivisionTexts texts;
    return texts;
}

/// One enumeration: per value, its token and its text.
struct SubdivisionEntry
{
    // Neither pointer owns its target; both refer to static data that must outlive the table.
    const TfToken* token;
    const std::string* text;
};

using SubdivisionTable = std::vector<SubdivisionEntry>;

// Row order is the contract: row i belongs to the enumerator with value i, in this and the other
// three tables. Moving a row or inserting one in the middle silently changes what every conversion
// of that enumeration yields.
const SubdivisionTable& schemeTable()
{
    static const SubdivisionTable table = [] {
        const SubdivisionTexts& t = subdivisionTexts();
        // The first row must stay the none row, since the lookups use row 0 as their fallback.
        return SubdivisionTable{{&UsdGeomTokens->none, &t.none},
                                {&UsdGeomTokens->catmullClark, &t.catmullClark},
                                {&UsdGeomTokens->loop, &t.loop},
                                {&UsdGeomTokens->bilinear, &t.bilinear}};
    }();
    return table;
}

const SubdivisionTable& boundaryTable()
{
    // Each table is built once by its lambda, and C++ guarantees that for concurrent first calls
    // too.
    static const SubdivisionTable table = [] {
        const SubdivisionTexts& t = subdivisionTexts();
        return SubdivisionTable{{&UsdGeomTokens->none, &t.none},
                                {&UsdGeomTokens->edgeOnly, &t.edgeOnly},
                                {&UsdGeomTokens->edgeAndCorner, &t.edgeAndCorner}};
    }();
    return table;
}

const SubdivisionTable& faceVaryingTable()
{
    static const SubdivisionTable table = [] {
        const SubdivisionTexts& t = subdivisionTexts();
        return SubdivisionTable{{&UsdGeomTokens->none, &t.none},
                                {&UsdGeomTokens->cornersOnly, &t.cornersOnly},
                                {&UsdGeomTokens->cornersPlus1, &t.cornersPlus1},
                                {&UsdGeomTokens->cornersPlus2, &t.cornersPlus2},
                                {&UsdGeomTokens->boundaries, &t.boundaries},
                                {&UsdGeomTokens->all, &t.all}};
    }();
    return table;
}

// Shares the catmullClark token and text with the scheme table, also in row 1; only the enum type
// chosen by the caller tells the two meanings apart.
const SubdivisionTable& triangleTable()
{
    static const SubdivisionTable table = [] {
        const SubdivisionTexts& t = subdivisionTexts();
        return SubdivisionTable{{&UsdGeomTokens->none, &t.none},
                                {&UsdGeomTokens->catmullClark, &t.catmullClark},
                                {&UsdGeomTokens->smooth, &t.smooth}};
    }();
    return table;
}

template <class Enum>
const SubdivisionEntry& subdivisionEntry(const SubdivisionTable& table, Enum value)
{
    const auto index = static_cast<std::int32_t>(value);
    // The sign is tested before the conversion to an unsigned index. In a table of 4 rows, value 2
    // gives the third row, while -1 and 7 both give row 0 instead of reading outside the table.
    return index >= 0 && std::size_t(index) < table.size() ? table[std::size_t(index)] : table.front();
}

// Finds the row with this token and returns its number: the boundaries token sits in row 4 of the
// face-varying table and gives value 4. A linear search suffices for at most six rows.
template <class Enum>
Enum subdivisionFromToken(const SubdivisionTable& table, const TfToken& token)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (*table[i].token == token)
            return static_cast<Enum>(i);
    }
    // An unknown token gives the same answer as the none token; a caller who must tell them apart
    // has to look at the token itself.
    return static_cast<Enum>(0);
}

// Exact, case-sensitive match on the program's texts. Unlike the token lookup it does not fall
// back to row 0, so a caller can distinguish a misspelt text from "none".
template <class Enum>
std::optional<Enum> subdivisionFromText(const SubdivisionTable& table, const std::string& text)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (*table[i].text == text)
            return static_cast<Enum>(i);
    }
    return std::nullopt;
}

// Shared reader for the four attributes; the member pointer selects which one. No value means that
// the mesh is invalid or that the attribute yields no token.
std::optional<TfToken> readSubdivisionToken(const UsdGeomMesh& mesh, UsdAttribute (UsdGeomMesh::*getter)() const)
{
    if (!mesh)
        return std::nullopt;
    TfToken token;
    // Asks for the value at the default time, so time samples are not consulted. For an attribute
    // without an authored value, USD answers with the schema's fallback.
    if (!(mesh.*getter)().Get(&token, UsdTimeCode::Default()))
        return std::nullopt;
    return token;
}

void writeSubdivisionToken(const UsdGeomMesh& mesh, const TfToken& token, UsdAttribute (UsdGeomMesh::*getter)() const,
                           UsdAttribute (UsdGeomMesh::*creator)(const VtValue&, bool) const)
{
    UsdAttribute attribute = (mesh.*getter)();
    if (!attribute)
        attribute = (mesh.*creator)(VtValue(), false);
    attribute.Set(token, UsdTimeCode::Default());
}

} // namespace

// The returned reference points at USD's own static token, so it stays usable after the call. An
// out-of-range value yields the none token.
const TfToken& toUSDToken(SubdivisionScheme value)
{
    return *subdivisionEntry(schemeTable(), value).token;
}

const TfToken& toUSDToken(InterpolateBoundaryMethod value)
{
    return *subdivisionEntry(boundaryTable(), value).token;
}

const TfToken& toUSDToken(FaceVaryingLinearInterpolationMethod value)
{
    return *subdivisionEntry(faceVaryingTable(), value).token;
}

const TfToken& toUSDToken(TriangleSubdivisionRule value)
{
    return *subdivisionEntry(triangleTable(), value).token;
}

// The argument is a token for all four enumerations, so overloading cannot choose between them;
// the caller names the enum, and each specialization ties it to its table.
template <>
SubdivisionScheme fromUSDToken<SubdivisionScheme>(const TfToken& token)
{
    return subdivisionFromToken<SubdivisionScheme>(schemeTable(), token);
}

template <>
InterpolateBoundaryMethod fromUSDToken<InterpolateBoundaryMethod>(const TfToken& token)
{
    return subdivisionFromToken<InterpolateBoundaryMethod>(boundaryTable(), token);
}

template <>
FaceVaryingLinearInterpolationMethod fromUSDToken<FaceVaryingLinearInterpolationMethod>(const TfToken& token)
{
    return subdivisionFromToken<FaceVaryingLinearInterpolationMethod>(faceVaryingTable(), token);
}

template <>
TriangleSubdivisionRule fromUSDToken<TriangleSubdivisionRule>(const TfToken& token)
{
    return subdivisionFromToken<TriangleSubdivisionRule>(triangleTable(), token);
}

// Returns a reference to the shared text, without building a string per call.
const std::string& toString(SubdivisionScheme value)
{
    return *subdivisionEntry(schemeTable(), value).text;
}

const std::string& toString(InterpolateBoundaryMethod value)
{
    return *subdivisionEntry(boundaryTable(), value).text;
}

const std::string& toString(FaceVaryingLinearInterpolationMethod value)
{
    return *subdivisionEntry(faceVaryingTable(), value).text;
}

const std::string& toString(TriangleSubdivisionRule value)
{
    return *subdivisionEntry(triangleTable(), value).text;
}

// Inverse of `toString` for every value that has a row. An out-of-range value does not survive the
// round trip: it is written as "none" and comes back as value 0.
template <>
std::optional<SubdivisionScheme> fromString<SubdivisionScheme>(const std::string& text)
{
    return subdivisionFromText<SubdivisionScheme>(schemeTable(), text);
}

template <>
std::optional<InterpolateBoundaryMethod> fromString<InterpolateBoundaryMethod>(const std::string& text)
{
    return subdivisionFromText<InterpolateBoundaryMethod>(boundaryTable(), text);
}

template <>
std::optional<FaceVaryingLinearInterpolationMethod>
fromString<FaceVaryingLinearInterpolationMethod>(const std::string& text)
{
    return subdivisionFromText<FaceVaryingLinearInterpolationMethod>(faceVaryingTable(), text);
}

template <>
std::optional<TriangleSubdivisionRule> fromString<TriangleSubdivisionRule>(const std::string& text)
{
    return subdivisionFromText<TriangleSubdivisionRule>(triangleTable(), text);
}

// The token getters hand out what USD holds, including tokens that no table knows, and keep an
// unreadable attribute distinct from one set to none.
std::optional<TfToken> getUSDMeshSubdivisionSchemeToken(const UsdGeomMesh& mesh)
{
    return readSubdivisionToken(mesh, &UsdGeomMesh::GetSubdivisionSchemeAttr);
}

std::optional<TfToken> getUSDMeshInterpolateBoundaryToken(const UsdGeomMesh& mesh)
{
    return readSubdivisionToken(mesh, &UsdGeomMesh::GetInterpolateBoundaryAttr);
}

std::optional<TfToken> getUSDMeshFaceVaryingLinearInterpolationToken(const UsdGeomMesh& mesh)
{
    return readSubdivisionToken(mesh, &UsdGeomMesh::GetFaceVaryingLinearInterpolationAttr);
}

std::optional<TfToken> getUSDMeshTriangleSubdivisionRuleToken(const UsdGeomMesh& mesh)
{
    return readSubdivisionToken(mesh, &UsdGeomMesh::GetTriangleSubdivisionRuleAttr);
}

// Here three cases merge into None: an unreadable attribute, an unknown token and the none token
// itself. The other enum getters follow the same rule.
SubdivisionScheme getUSDMeshSubdivisionScheme(const UsdGeomMesh& mesh)
{
    const std::optional<TfToken> token = getUSDMeshSubdivisionSchemeToken(mesh);
    return token ? fromUSDToken<SubdivisionScheme>(*token) : SubdivisionScheme::None;
}

InterpolateBoundaryMethod getUSDMeshInterpolateBoundaryMethod(const UsdGeomMesh& mesh)
{
    const std::optional<TfToken> token = getUSDMeshInterpolateBoundaryToken(mesh);
    return token ? fromUSDToken<InterpolateBoundaryMethod>(*token) : InterpolateBoundaryMethod::None;
}

FaceVaryingLinearInterpolationMethod getUSDMeshFaceVaryingLinearInterpolationMethod(const UsdGeomMesh& mesh)
{
    const std::optional<TfToken> token = getUSDMeshFaceVaryingLinearInterpolationToken(mesh);
    return token ? fromUSDToken<FaceVaryingLinearInterpolationMethod>(*token)
                 : FaceVaryingLinearInterpolationMethod::None;
}

TriangleSubdivisionRule getUSDMeshTriangleSubdivisionRule(const UsdGeomMesh& mesh)
{
    const std::optional<TfToken> token = getUSDMeshTriangleSubdivisionRuleToken(mesh);
    return token ? fromUSDToken<TriangleSubdivisionRule>(*token) : TriangleSubdivisionRule::None;
}

// The mesh is const because it is only a handle to the prim; the stage behind it does change. The
// value goes to the default time, where the getters read it.
void setUSDMeshSubdivisionScheme(const UsdGeomMesh& mesh, SubdivisionScheme value)
{
    writeSubdivisionToken(mesh, toUSDToken(value), &UsdGeomMesh::GetSubdivisionSchemeAttr,
                          &UsdGeomMesh::CreateSubdivisionSchemeAttr);
}

void setUSDMeshInterpolateBoundaryMethod(const UsdGeomMesh& mesh, InterpolateBoundaryMethod value)
{
    writeSubdivisionToken(mesh, toUSDToken(value), &UsdGeomMesh::GetInterpolateBoundaryAttr,
                          &UsdGeomMesh::CreateInterpolateBoundaryAttr);
}

void setUSDMeshFaceVaryingLinearInterpolationMethod(const UsdGeomMesh& mesh, FaceVaryingLinearInterpolationMethod value)
{
    writeSubdivisionToken(mesh, toUSDToken(value), &UsdGeomMesh::GetFaceVaryingLinearInterpolationAttr,
                          &UsdGeomMesh::CreateFaceVaryingLinearInterpolationAttr);
}

void setUSDMeshTriangleSubdivisionRule(const UsdGeomMesh& mesh, TriangleSubdivisionRule value)
{
    writeSubdivisionToken(mesh, toUSDToken(value), &UsdGeomMesh::GetTriangleSubdivisionRuleAttr,
                          &UsdGeomMesh::CreateTriangleSubdivisionRuleAttr);
}

// True for a valid mesh without an authored scheme as well, since USD's fallback for that
// attribute is catmullClark. An invalid mesh or an unknown scheme token counts as not subdivided.
bool isUSDMeshSubdivided(const UsdGeomMesh& mesh)
{
    return getUSDMeshSubdivisionScheme(mesh) != SubdivisionScheme::None;
}

} // namespace Ptv::SceneGraph
