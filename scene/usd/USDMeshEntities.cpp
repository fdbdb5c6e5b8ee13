#include "scene/usd/USDMeshEntities.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/entities/LocationComponent.h"
#include "scene/entities/MeshDisplayComponent.h"
#include "scene/sync/EntityPrimPath.h"
#include "scene/sync/EntityPrimPathIndex.h"
#include "scene/sync/USDStageTraversal.h"
#include "scene/sync/USDValueConversion.h"
#include "scene/usdtools/PathUtils.h"

#include "core/MetadataDict.h"

#include "platform/usd/UsdGeomMesh.h"

#include <QVariant>

#include <functional>

namespace Ptv::SceneGraph {

namespace {

const QString& controlUSDGeomMeshKey()
{
    static const QString key = QStringLiteral("control_usd_geom_mesh");
    return key;
}

/// Calls the callback with each mesh prim of the stage and its path in the
/// scene's stage.
void forAllUSDGeomMeshPrimsForScene(UsdStage& stage, const Scene& scene,
                                    const std::function<bool(const UsdPrim&, const SdfPath&)>& callback)
{
    const UsdStageRefPtr& sceneStage = scene.getUSDStage();
    const UsdPrim sceneRoot = sceneStage ? sceneStage->GetDefaultPrim() : UsdPrim();
    const SdfPath root = sceneRoot.IsValid() ? sceneRoot.GetPath() : SdfPath();
    // Every prim walked here belongs to the stage walked.
    const UsdPrim sourceRoot = stage.GetDefaultPrim();
    forAllUSDGeomMeshPrims(stage, [&](const UsdPrim& prim) {
        return callback(prim, USDTools::rerootPathFromPrim(root, sourceRoot, prim.GetPath()));
    });
}

} // namespace

void createMeshEntitiesForUSDGeomMesh(Scene& source, Scene& destination)
{
    const UsdStageRefPtr stage = source.getUSDStage();
    if (!stage)
        return;
    std::vector<Entity::SPtr> entities;
    forAllUSDGeomMeshPrimsForScene(*stage, destination, [&](const UsdPrim& prim, const SdfPath& mappedPath) {
        const UsdGeomMesh mesh(prim);
        std::unique_ptr<LocationComponent> location = LocationComponent::create(mesh, UsdTimeCode::Default());
        std::unique_ptr<MeshDisplayComponent> display = MeshDisplayComponent::create(mesh);
        auto entity = std::make_shared<Entity>(getUSDPathName(mappedPath), location.release(), display.release(),
                                               nullptr, nullptr);
        setUSDPrimPath(*entity, mappedPath.GetString());
        entity->getMetadataDict()->setMetaData(controlUSDGeomMeshKey(), QVariant(true));
        entities.push_back(std::move(entity));
        return true;
    });
    destination.addEntities(entities);
}

void removeMeshEntitiesForUSDGeomMesh(Scene& source, Scene& destination)
{
    const UsdStageRefPtr stage = source.getUSDStage();
    if (!stage)
        return;
    // One table of the destination's marked entities by path, rather than
    // one walk of its entities per mesh.
    const EntityPrimPathIndex index(destination, controlUSDGeomMeshKey());
    std::vector<Entity::SPtr> entities;
    forAllUSDGeomMeshPrimsForScene(*stage, destination, [&](const UsdPrim&, const SdfPath& mappedPath) {
        if (Entity::SPtr entity = index.find(mappedPath.GetString()))
            entities.push_back(std::move(entity));
        return true;
    });
    destination.removeEntities(entities);
}

} // namespace Ptv::SceneGraph
