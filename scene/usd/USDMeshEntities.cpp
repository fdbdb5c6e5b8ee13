/*
 * Builds one entity for each mesh prim of a source scene's stage, and removes such entities again
 * by the path and mark recorded on them. Creating and removing for a destination scene share one
 * path mapping, from the source stage's default prim to the destination stage's. Removal therefore
 * finds an entity only while both default prims still give the path recorded at creation. The two
 * makers differ only in how they map paths and share the code that builds the entities.
 */
#include "scene/usd/USDMeshEntities.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/entities/LocationComponent.h"
#include "scene/entities/MeshDisplayComponent.h"
#include "scene/sync/EntityPrimPathIndex.h"
#include "scene/sync/USDStageTraversal.h"
#include "scene/sync/USDValueConversion.h"
#include "scene/usdtools/PathUtils.h"

#include "platform/usd/UsdGeomMesh.h"

#include <functional>
#include <vector>

namespace Ptv::SceneGraph {

namespace {

// Marking and removal must use the same key, or the entities made here would not be found again.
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
    // A destination without a stage or a valid default prim gives an empty root path, which is
    // handed to the rerooting as it is.
    const UsdPrim sceneRoot = sceneStage ? sceneStage->GetDefaultPrim() : UsdPrim();
    const SdfPath root = sceneRoot.IsValid() ? sceneRoot.GetPath() : SdfPath();
    // Every prim walked here belongs to the stage walked.
    const UsdPrim sourceRoot = stage.GetDefaultPrim();
    forAllUSDGeomMeshPrims(stage, [&](const UsdPrim& prim) {
        return callback(prim, USDTools::rerootPathFromPrim(root, sourceRoot, prim.GetPath()));
    });
}

/// One mesh entity per mesh prim the walk reports with its mapped path.
std::vector<Entity::SPtr> makeMeshEntities(
    const std::function<void(const std::function<bool(const UsdPrim&, const SdfPath&)>&)>& walk)
{
    std::vector<Entity::SPtr> entities;
    walk([&](const UsdPrim& prim, const SdfPath& mappedPath) {
        const UsdGeomMesh mesh(prim);
        std::unique_ptr<LocationComponent> location = LocationComponent::create(mesh, UsdTimeCode::Default());
        std::unique_ptr<MeshDisplayComponent> display = MeshDisplayComponent::create(mesh);
        // The release() calls give up ownership: from here the entity is handed the components as
        // raw pointers and the unique_ptrs no longer free them.
        auto entity = std::make_shared<Entity>(getUSDPathName(mappedPath), location.release(), display.release(),
                                               nullptr, nullptr);
        setFlaggedUSDPrimPath(*entity, mappedPath.GetString(), controlUSDGeomMeshKey());
        entities.push_back(std::move(entity));
        return true;
    });
    return entities;
}

} // namespace

std::vector<Entity::SPtr> makeMeshEntitiesForUSDGeomMesh(const Scene& source, const Scene& destination)
{
    // The local reference keeps the stage alive during the walk, which borrows it through the
    // lambda. A scene without a stage yields no entities.
    const UsdStageRefPtr stage = source.getUSDStage();
    if (!stage)
        return {};
    return makeMeshEntities([&](const std::function<bool(const UsdPrim&, const SdfPath&)>& callback) {
        forAllUSDGeomMeshPrimsForScene(*stage, destination, callback);
    });
}

std::vector<Entity::SPtr> makeMeshEntitiesForUSDGeomMesh(const Scene& source,
                                                         const std::function<SdfPath(const SdfPath&)>& mapPath)
{
    const UsdStageRefPtr stage = source.getUSDStage();
    if (!stage)
        return {};
    return makeMeshEntities([&](const std::function<bool(const UsdPrim&, const SdfPath&)>& callback) {
        // The mapping function receives the path in the source's stage, once per mesh, and its
        // result also supplies the entity's name.
        forAllUSDGeomMeshPrims(*stage, [&](const UsdPrim& prim) { return callback(prim, mapPath(prim.GetPath())); });
    });
}

std::vector<Entity::SPtr> createMeshEntitiesForUSDGeomMesh(Scene& source, Scene& destination)
{
    std::vector<Entity::SPtr> entities = makeMeshEntitiesForUSDGeomMesh(source, destination);
    destination.addEntities(entities);
    return entities;
}

void removeMeshEntitiesForUSDGeomMesh(Scene& source, Scene& destination)
{
    const UsdStageRefPtr stage = source.getUSDStage();
    if (!stage)
        return;
    // Paths are collected before anything is removed, so the destination does not change during
    // the walk, even if it is the source scene itself. If meshes A and B had entities and B has
    // since left the stage, only A's path is listed and B's entity stays.
    std::vector<std::string> paths;
    forAllUSDGeomMeshPrimsForScene(*stage, destination, [&](const UsdPrim&, const SdfPath& mappedPath) {
        paths.push_back(mappedPath.GetString());
        return true;
    });
    removeFlaggedEntitiesOfPrimPaths(destination, controlUSDGeomMeshKey(), paths);
}

} // namespace Ptv::SceneGraph
