#pragma once

#include "scene/sync/USDPrimSync.h"

#include "platform/usd/UsdGeomMesh.h"

namespace Ptv::SceneGraph {

/// The synchroniser of a mesh entity: the mesh already exists on the
/// assembly layer (the entity was made from it), so nothing is defined;
/// the mesh display component's USD subdivision settings are written into
/// it, and the base's visibility write reaches it by path. Destroying the
/// synchroniser removes the mesh and the ancestors it leaves empty.
class USDPrimSyncGeomMesh : public USDPrimSync
{
public:
    using USDPrimSync::USDPrimSync;
    ~USDPrimSyncGeomMesh() override;

protected:
    DefinedPrim defineUSDPrim(const SdfPath& path) override;
    void updateMeshDisplayParameter(MeshDisplayComponent* component, MeshDisplayComponent::ParameterId id) override;

private:
    UsdGeomMesh m_mesh;
};

} // namespace Ptv::SceneGraph
