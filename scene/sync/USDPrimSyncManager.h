#pragma once

#include "scene/SceneGraph/Entity.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfPath.h"
#include "platform/usd/UsdPrim.h"

#include <memory>

namespace Ptv::SceneGraph {

class Scene;
class USDMaterialMgr;

/// Keeps one prim synchroniser per light, environment, camera and mesh
/// entity of a root scene and of its "geo", "light", "camera" and
/// "assembly" layers: the kind is chosen when the entity is added (the
/// first of environment, point light, ambient light, camera, mesh), the
/// synchroniser goes when the entity is removed, and a new metres per unit
/// of the root scene pushes every synchroniser again. Synchronisers are
/// found by entity and by prim path through tables, and one whose entity
/// died unannounced is dropped, with its prim, when it is met.
class USDPrimSyncManager
{
public:
    class Impl;

    /// Synchronises the entities the scenes hold already; any layer may be
    /// null.
    USDPrimSyncManager(Scene& scene, const std::shared_ptr<Scene>& geo, const std::shared_ptr<Scene>& light,
                       const std::shared_ptr<Scene>& camera, const std::shared_ptr<Scene>& assembly,
                       std::shared_ptr<USDMaterialMgr> materialMgr);
    ~USDPrimSyncManager();
    USDPrimSyncManager(const USDPrimSyncManager&) = delete;
    USDPrimSyncManager& operator=(const USDPrimSyncManager&) = delete;

    /// The entity whose synchroniser authors the prim at the path (the
    /// first made, among several); null when none.
    Entity::SPtr findEntity(const SdfPath& path) const;
    /// The prim the entity's synchroniser authors; invalid when none.
    UsdPrim findUSDPrim(const Entity::SPtr& entity) const;
    SdfPath findUSDPrimPath(const Entity::SPtr& entity) const;
    /// The number of synchronisers.
    size_t getSyncCount() const;

private:
    std::unique_ptr<Impl> m_impl;
};

/// Where the entity's prim goes: the parent of its "usd_prim_path" when
/// that names a path with a parent, else the stage's default prim (the
/// empty path without one).
SdfPath computeUSDPrimParentPath(const Entity& entity, const TfRefPtr<UsdStage>& stage);

} // namespace Ptv::SceneGraph
