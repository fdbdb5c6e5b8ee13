#pragma once

// The USD side of mesh preparation: a USD mesh is prepared into a target
// mesh (with its material-bind subsets, tangent primvar names and the
// custom-tangent mark) or into a mesh kept in memory for rendering.

#include "scene/meshprocessing/MaterialSubsetTransfer.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/meshproc/SurfaceMesh.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomSubset.h"
#include "platform/usd/UsdTimeCode.h"

#include <QSharedPointer>

#include <string>
#include <utility>
#include <vector>

namespace Ptv::Core {
class AbstractProgressManager;
}

namespace Ptv::MeshProcessing {

using namespace Ptv::Usd;

/// A prepared mesh (one index buffer) and the facets of its subsets.
struct RenderMesh
{
    RenderMesh() = default;
    RenderMesh(const MeshProc::SurfaceMesh32f& mesh, const MaterialSubsetFacets& subsetFacets)
        : mesh(mesh)
        , subsetFacets(subsetFacets)
    {
    }
    RenderMesh(MeshProc::SurfaceMesh32f&& mesh, MaterialSubsetFacets&& subsetFacets)
        : mesh(std::move(mesh))
        , subsetFacets(std::move(subsetFacets))
    {
    }

    MeshProc::SurfaceMesh32f mesh{3};
    MaterialSubsetFacets subsetFacets;
};

/// Pairs of a source material-bind subset and the target subset standing
/// for it.
using SubsetPairs = std::vector<std::pair<UsdGeomSubset, UsdGeomSubset>>;

/// Prepares the source into the target: triangles, normals, tangents and
/// bitangents, the target subsets' faces, the tangent primvar names and the
/// custom-tangent mark. The subsets and names are written only once the
/// mesh itself was written. Never throws; failures are logged.
void prepareMeshForUSD(const UsdGeomMesh& source, UsdGeomMesh& target, const SubsetPairs& subsetPairs,
                       bool forceTangents, UsdTimeCode time,
                       const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress);

/// The mesh prepared with one index buffer and the facets of its
/// material-bind subsets. Never throws; on failure (logged) an empty mesh
/// without subsets.
RenderMesh prepareMeshForRendering(const UsdGeomMesh& mesh, bool forceTangents, UsdTimeCode time);

/// Whether the mesh names tangent and bitangent primvars that exist.
/// Throws `Ptv::USDTools::NoAttributeValueException` when a name primvar
/// holds no value.
bool hasTangentPrimvars(const UsdGeomMesh& mesh);
/// Whether both primvars exist (names with or without "primvars:").
bool hasPrimvars(const UsdGeomMesh& mesh, const std::string& first, const std::string& second);
/// Records the tangent and bitangent primvar names on the mesh.
void setTangentPrimvarNames(const UsdGeomMesh& mesh, const std::string& tangentName,
                            const std::string& bitangentName);
/// Whether the mesh carries the runtime flag "custom_tangent" = "1".
bool hasCustomTangents(const UsdGeomMesh& mesh);
/// Sets that flag.
void setCustomTangents(const UsdGeomMesh& mesh);

} // namespace Ptv::MeshProcessing
