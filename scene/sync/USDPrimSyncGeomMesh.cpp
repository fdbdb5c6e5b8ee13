/*
 * Looks up a mesh that is already on the layer stage and writes subdivision settings into it,
 * while the base is told there is no prim. The mesh handle therefore carries the whole link: when
 * it is empty, both the settings and the removal at the end are skipped.
 */
#include "scene/sync/USDPrimSyncGeomMesh.h"

#include "scene/entities/MeshSubdivision.h"
#include "scene/sync/USDPrimNaming.h"

#include "core/LifeGuard.h"

namespace Ptv::SceneGraph {

USDPrimSyncGeomMesh::~USDPrimSyncGeomMesh()
{
    // The base was given no prim to remove, so the mesh has to be removed here, unless another
    // synchroniser still authors it.
    if (getLayerStage() && m_mesh && !leavesUSDPrim())
        removeUSDPrimAndEmptyParents(*getLayerStage(), m_mesh.GetPrim().GetPath());
}

USDPrimSync::DefinedPrim USDPrimSyncGeomMesh::defineUSDPrim(const SdfPath& path)
{
    const UsdPrim found = getLayerStage()->GetPrimAtPath(path);
    if (found) {
        // The override gives the settings a place at the stage's current edit target without
        // defining a new mesh.
        const UsdPrim over = getLayerStage()->OverridePrim(found.GetPath());
        if (over && over.IsA<UsdGeomMesh>())
            m_mesh = UsdGeomMesh(over);
    }
    // Returned empty even when the mesh was found, which keeps the entity's transform from being
    // written into it.
    return DefinedPrim{};
}

void USDPrimSyncGeomMesh::updateMeshDisplayParameter(MeshDisplayComponent* component,
                                                      MeshDisplayComponent::ParameterId id)
{
    if (!component || !m_mesh)
        return;
    switch (id) {
    case MeshDisplayComponent::All: {
        // A write's notices may reach listeners that end this synchroniser.
        const Ptv::Core::LifeGuard alive(this);
        // Ids in this range that have no case below are passed over.
        for (int each = MeshDisplayComponent::SubdivisionMethod;
             each <= MeshDisplayComponent::USDTriangleSubdivisionRule && alive; ++each)
            updateMeshDisplayParameter(component, MeshDisplayComponent::ParameterId(each));
        break;
    }
    case MeshDisplayComponent::USDSubdivisionScheme:
        setUSDMeshSubdivisionScheme(m_mesh, component->getUSDSubdivisionScheme());
        break;
    case MeshDisplayComponent::USDInterpolateBoundaryMethod:
        setUSDMeshInterpolateBoundaryMethod(m_mesh, component->getUSDInterpolateBoundaryMethod());
        break;
    case MeshDisplayComponent::USDFaceVaryingLinearInterpolationMethod:
        setUSDMeshFaceVaryingLinearInterpolationMethod(m_mesh, component->getUSDFaceVaryingLinearInterpolationMethod());
        break;
    case MeshDisplayComponent::USDTriangleSubdivisionRule:
        setUSDMeshTriangleSubdivisionRule(m_mesh, component->getUSDTriangleSubdivisionRule());
        break;
    default:
        break;
    }
}

} // namespace Ptv::SceneGraph
