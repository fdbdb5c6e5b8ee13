#pragma once

// Texture-coordinate, primvar and element queries of meshes, and the
// authoring steps of generated triangle meshes.

#include "scene/usd/NoAttributeValueException.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/GfVec.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomPointBased.h"
#include "platform/usd/UsdGeomPrimvarsAPI.h"
#include "platform/usd/UsdGeomSubset.h"
#include "platform/usd/UsdSchemaBase.h"
#include "platform/usd/UsdTimeCode.h"
#include "platform/usd/VtArray.h"

#include <cstddef>
#include <optional>
#include <string>

namespace Ptv::SceneGraph {

/// Whether a texture-coordinate primvar with a value exists.
bool hasUVs(const UsdGeomPrimvarsAPI& primvars);
bool hasUVs(const UsdGeomMesh& mesh);
size_t getUVCount(const UsdGeomPrimvarsAPI& primvars);
size_t getUVCount(const UsdGeomMesh& mesh);
/// Whether a primvar with a value has time samples.
bool hasTimeSampledPrimvars(const UsdSchemaBase& schema);

/// Element counts at the time; 0 when the attribute has no value.
size_t getFaceCount(const UsdGeomMesh& mesh, const UsdTimeCode& time);
size_t getFaceVertexIndexCount(const UsdGeomMesh& mesh, const UsdTimeCode& time);
size_t getSubsetIndexCount(const UsdGeomSubset& subset, const UsdTimeCode& time);
size_t getPointCount(const UsdGeomPointBased& pointBased, const UsdTimeCode& time);

/// The first child subset (in child order, whatever its state or family)
/// whose indices hold the face. A subset whose indices hold no value is
/// passed over (the exception of the value read would otherwise leave the
/// caller, and a caller that does not catch it ends the process).
std::optional<UsdPrim> findUSDGeomSubsetForFace(const UsdPrim& prim, int faceIndex, const UsdTimeCode& time);
/// The attribute's int array; throws `NoAttributeValueException` when it has
/// no value.
VtArray<int> getUSDAttributeValue(const UsdAttribute& attribute, UsdTimeCode time);
/// The path's last element name.
std::string getUSDPathNameString(const SdfPath& path);

/// Authors faceVertexCounts: faceCount threes.
void setUSDGeomMeshFaceVertexCounts(const UsdGeomMesh& mesh, unsigned faceCount);
/// Authors faceVertexIndices: 0, 1, ..., indexCount - 1.
void setUSDGeomMeshFaceVertexIndices(const UsdGeomMesh& mesh, unsigned indexCount);
/// Authors the primvar "st" (texCoord2f[], vertex interpolation).
void setUSDGeomMeshUVs(const UsdGeomMesh& mesh, const VtArray<GfVec2f>& uvs);

} // namespace Ptv::SceneGraph
