#pragma once

// Texture coordinates and normals of a mesh, one value per face-vertex.

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/GfVec.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomPointBased.h"
#include "platform/usd/UsdGeomPrimvarsAPI.h"
#include "platform/usd/VtArray.h"

#include <functional>
#include <vector>

namespace Ptv::USDTools {

/// The values at each usable index, in index order; indices below 0 or past
/// the values are skipped, so the result is shorter than the index list
/// when the list is malformed: callers that pair the result with the
/// mesh's face-vertices check its length.
template <class T>
VtArray<T> flattenByIndices(const VtArray<T>& values, const VtArray<int>& indices)
{
    VtArray<T> result;
    result.reserve(indices.size());
    for (int index : indices) {
        if (index >= 0 && static_cast<size_t>(index) < values.size())
            result.push_back(values[static_cast<size_t>(index)]);
    }
    return result;
}

/// Whether the attribute's type is texCoord2f[], texCoord2d[], float2[] or
/// double2[] (tested in that order).
bool isUVPrimvarType(const UsdAttribute& attribute);
/// Calls the function for each texture-coordinate primvar with a value, in
/// primvar order, with an empty token; false when the function stopped.
bool forAllUVPrimvars(const UsdGeomPrimvarsAPI& primvars,
                      const std::function<bool(const UsdGeomPrimvar&, const TfToken&)>& function);
/// The primvar's values per face-vertex (its own indices applied, vertex
/// values expanded through the face-vertex indices); empty for constant or
/// uniform primvars and for values that are not float pairs.
VtArray<GfVec2f> getUnindexedPrimvarUVs(const UsdGeomPrimvar& primvar, const VtArray<int>& faceVertexIndices,
                                        UsdTimeCode time);
VtArray<GfVec2f> getUnindexedMeshUVs(const UsdGeomPrimvarsAPI& primvars, const VtArray<int>& faceVertexIndices,
                                     TfToken primvarName, UsdTimeCode time);
/// One array per texture-coordinate primvar that yields values.
std::vector<VtArray<GfVec2f>> getAllUnindexedMeshUVs(const UsdGeomMesh& mesh, const VtArray<int>& faceVertexIndices,
                                                     UsdTimeCode time);
/// The normals per face-vertex (vertex normals expanded); empty for
/// constant or uniform normals.
VtArray<GfVec3f> getUnindexedMeshNormals(const UsdGeomPointBased& mesh, const VtArray<int>& faceVertexIndices,
                                         UsdTimeCode time);

} // namespace Ptv::USDTools
