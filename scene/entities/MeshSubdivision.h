#pragma once

// The four subdivision settings of a USD mesh as enumerations, with their
// USD tokens and texts, and their reading and writing on a UsdGeomMesh.

#include <cstdint>
#include <optional>
#include <string>

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/TfToken.h"
#include "platform/usd/UsdGeomMesh.h"

namespace Ptv::SceneGraph {

enum class SubdivisionScheme : std::int32_t
{
    None = 0,
    CatmullClark = 1,
    Loop = 2,
    Bilinear = 3
};

enum class InterpolateBoundaryMethod : std::int32_t
{
    None = 0,
    EdgeOnly = 1,
    EdgeAndCorner = 2
};

enum class FaceVaryingLinearInterpolationMethod : std::int32_t
{
    None = 0,
    CornersOnly = 1,
    CornersPlus1 = 2,
    CornersPlus2 = 3,
    Boundaries = 4,
    All = 5
};

/// Value 0 writes the token "none", which the USD attribute does not know
/// of its own.
enum class TriangleSubdivisionRule : std::int32_t
{
    None = 0,
    CatmullClark = 1,
    Smooth = 2
};

/// The `UsdGeomTokens` token of a value; values outside the table give none.
const TfToken& toUSDToken(SubdivisionScheme value);
const TfToken& toUSDToken(InterpolateBoundaryMethod value);
const TfToken& toUSDToken(FaceVaryingLinearInterpolationMethod value);
const TfToken& toUSDToken(TriangleSubdivisionRule value);

/// The value of a token; tokens outside the table give 0.
template <class Enum>
Enum fromUSDToken(const TfToken& token);
template <>
SubdivisionScheme fromUSDToken<SubdivisionScheme>(const TfToken& token);
template <>
InterpolateBoundaryMethod fromUSDToken<InterpolateBoundaryMethod>(const TfToken& token);
template <>
FaceVaryingLinearInterpolationMethod fromUSDToken<FaceVaryingLinearInterpolationMethod>(const TfToken& token);
template <>
TriangleSubdivisionRule fromUSDToken<TriangleSubdivisionRule>(const TfToken& token);

/// The text of a value ("catmull_clark", "edge_only", ...); values outside
/// the table give "none".
const std::string& toString(SubdivisionScheme value);
const std::string& toString(InterpolateBoundaryMethod value);
const std::string& toString(FaceVaryingLinearInterpolationMethod value);
const std::string& toString(TriangleSubdivisionRule value);

/// The value of a text, compared exactly (case-sensitive); other texts give
/// nothing.
template <class Enum>
std::optional<Enum> fromString(const std::string& text);
template <>
std::optional<SubdivisionScheme> fromString<SubdivisionScheme>(const std::string& text);
template <>
std::optional<InterpolateBoundaryMethod> fromString<InterpolateBoundaryMethod>(const std::string& text);
template <>
std::optional<FaceVaryingLinearInterpolationMethod>
fromString<FaceVaryingLinearInterpolationMethod>(const std::string& text);
template <>
std::optional<TriangleSubdivisionRule> fromString<TriangleSubdivisionRule>(const std::string& text);

/// The mesh's setting at the default time (USD's fallback when it is not
/// authored); 0 for an invalid mesh, an unreadable value or an unknown token.
SubdivisionScheme getUSDMeshSubdivisionScheme(const UsdGeomMesh& mesh);
InterpolateBoundaryMethod getUSDMeshInterpolateBoundaryMethod(const UsdGeomMesh& mesh);
FaceVaryingLinearInterpolationMethod getUSDMeshFaceVaryingLinearInterpolationMethod(const UsdGeomMesh& mesh);
TriangleSubdivisionRule getUSDMeshTriangleSubdivisionRule(const UsdGeomMesh& mesh);

/// The token read at the default time; empty for an invalid mesh or a failed
/// read.
std::optional<TfToken> getUSDMeshSubdivisionSchemeToken(const UsdGeomMesh& mesh);
std::optional<TfToken> getUSDMeshInterpolateBoundaryToken(const UsdGeomMesh& mesh);
std::optional<TfToken> getUSDMeshFaceVaryingLinearInterpolationToken(const UsdGeomMesh& mesh);
std::optional<TfToken> getUSDMeshTriangleSubdivisionRuleToken(const UsdGeomMesh& mesh);

/// Authors the value's token at the default time, creating the attribute
/// when the mesh has none.
void setUSDMeshSubdivisionScheme(const UsdGeomMesh& mesh, SubdivisionScheme value);
void setUSDMeshInterpolateBoundaryMethod(const UsdGeomMesh& mesh, InterpolateBoundaryMethod value);
void setUSDMeshFaceVaryingLinearInterpolationMethod(const UsdGeomMesh& mesh, FaceVaryingLinearInterpolationMethod value);
void setUSDMeshTriangleSubdivisionRule(const UsdGeomMesh& mesh, TriangleSubdivisionRule value);

/// Whether the mesh's subdivision scheme is not none.
bool isUSDMeshSubdivided(const UsdGeomMesh& mesh);

} // namespace Ptv::SceneGraph
