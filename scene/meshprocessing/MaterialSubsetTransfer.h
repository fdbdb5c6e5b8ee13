#pragma once

// Carries the material-bind subsets of a USD mesh through mesh preparation:
// each facet's subset number lives in an integer facet attribute, which
// triangulation and unification carry along.

#include "scene/usdtools/USDNamespace.h"

#include "platform/meshproc/SurfaceMesh.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomSubset.h"
#include "platform/usd/UsdTimeCode.h"
#include "platform/usd/VtArray.h"

#include <string>
#include <vector>

namespace Ptv::MeshProcessing {

using namespace Ptv::Usd;

/// The facets of each subset of a list, after the facets were renumbered.
struct MaterialSubsetFacets
{
    /// Per subset, in list order: its facets in increasing order.
    std::vector<VtArray<int>> facetIndices;
    /// Per subset, in list order: its prim path.
    std::vector<SdfPath> subsetPaths;
    /// Facets of no subset, in increasing order.
    VtArray<int> unassignedFacets;
};

/// The material-bind subsets of the mesh.
std::vector<UsdGeomSubset> getMaterialBindSubsets(const UsdGeomMesh& mesh);

/// Writes into the facet attribute (32-bit int, one channel) the position
/// in `subsets` of the face subset holding each facet; -1 for facets of no
/// subset. Subsets of another element type keep their position but number
/// no facet; indices outside the faces are skipped. Throws
/// `Ptv::USDTools::NoAttributeValueException` when the face vertex counts
/// or a subset's indices have no value.
void assignSubsetIDs(MeshProc::SurfaceMesh32f& mesh, const std::string& attributeName, const UsdGeomMesh& usdMesh,
                     const std::vector<UsdGeomSubset>& subsets, UsdTimeCode time);

/// Groups the facets by the numbers of the attribute; numbers outside the
/// list count as unassigned.
MaterialSubsetFacets getMaterialSubsetFacets(const MeshProc::SurfaceMesh32f& mesh, const std::string& attributeName,
                                             const std::vector<UsdGeomSubset>& subsets);

/// Sets the indices of each subset of the list to its facets.
void updateSubsetIndices(const std::vector<UsdGeomSubset>& subsets, const MeshProc::SurfaceMesh32f& mesh,
                         const std::string& attributeName, UsdTimeCode time);

/// Sets the indices of each face subset of the list to the facets of its
/// position; subsets of another element type are left alone.
void writeSubsetIndices(const std::vector<UsdGeomSubset>& subsets, const MaterialSubsetFacets& facets,
                        UsdTimeCode time);

} // namespace Ptv::MeshProcessing
