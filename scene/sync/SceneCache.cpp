/*
 * Keeps lists of a scene's light, camera, environment and mesh entities for repeated reading. Each
 * list pairs the scene with a predicate and is filled again by a full walk only when the subtree's
 * revision differs from the one it was stamped with. Until initialize has run, the getters return
 * a shared empty list.
 */
#include "scene/sync/SceneCache.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneCachesLock.h"
#include "scene/entities/EnvironmentDisplayComponent.h"
#include "scene/entities/MeshDisplayComponent.h"

namespace Ptv::SceneGraph {

namespace {

bool hasLightingComponent(const Entity::SPtr& entity)
{
    return entity->getLightingComponent() != nullptr;
}

bool hasCameraComponent(const Entity::SPtr& entity)
{
    return entity->getCameraComponent() != nullptr;
}

bool hasEnvironmentDisplayComponent(const Entity::SPtr& entity)
{
    // The cast gives null both for an entity without a display component and for one of another
    // class; classes derived from the tested one count as a match.
    return dynamic_cast<const EnvironmentDisplayComponent*>(entity->getDisplayComponent()) != nullptr;
}

bool hasMeshDisplayComponent(const Entity::SPtr& entity)
{
    return dynamic_cast<const MeshDisplayComponent*>(entity->getDisplayComponent()) != nullptr;
}

const std::vector<Entity::SPtr>& noCachedEntities()
{
    // The getters return references, so the empty result needs an object that outlives the call.
    static const std::vector<Entity::SPtr> none;
    return none;
}

} // namespace

SceneCache::SceneCache()
{
    // Scene caches draw a number like scenes do, so that revisions of the
    // framework keep their order.
    Scene::drawRevision();
}

SceneCache::~SceneCache() = default;

void SceneCache::initialize(Scene& scene)
{
    // Calling this again destroys the earlier lists, and references obtained from the getters
    // before that are then dangling.
    m_lights = std::make_unique<EntityCacheList>(scene, hasLightingComponent);
    m_cameras = std::make_unique<EntityCacheList>(scene, hasCameraComponent);
    m_environments = std::make_unique<EntityCacheList>(scene, hasEnvironmentDisplayComponent);
    m_meshes = std::make_unique<EntityCacheList>(scene, hasMeshDisplayComponent);
    // Runs last, so that an override finds the four lists already in place.
    onInitialize(scene);
}

void SceneCache::onInitialize(Scene&)
{
}

const std::vector<Entity::SPtr>& SceneCache::entitiesOf(const std::unique_ptr<EntityCacheList>& list) const
{
    return list ? list->getEntities() : noCachedEntities();
}

const std::vector<Entity::SPtr>& SceneCache::getLightEntities() const
{
    return entitiesOf(m_lights);
}

const std::vector<Entity::SPtr>& SceneCache::getCameraEntities() const
{
    return entitiesOf(m_cameras);
}

const std::vector<Entity::SPtr>& SceneCache::getEnvironmentEntities() const
{
    return entitiesOf(m_environments);
}

const std::vector<Entity::SPtr>& SceneCache::getMeshEntities() const
{
    return entitiesOf(m_meshes);
}

SceneCache::EntityCacheList::EntityCacheList(Scene& scene, std::function<bool(const Entity::SPtr&)> predicate)
    : scene(&scene)
    , predicate(std::move(predicate))
{
    entities.reserve(100);
}

const std::vector<Entity::SPtr>& SceneCache::EntityCacheList::getEntities()
{
    // Made again by the first read after a change, on whichever thread
    // reads: under the lock of the scene graph's kept views, as the
    // subtree's revision it is stamped with.
    const SceneCachesLock lock;
    if (!scene) {
        entities.clear();
        return entities;
    }
    const std::uint64_t revision = scene->getSubtreeRevision();
    // With stamp 7 and revision 9 the list is filled again and stamped 9; further reads at
    // revision 9 return it without a walk.
    if (revision != stamp)
        updateEntities(revision);
    return entities;
}

void SceneCache::EntityCacheList::updateEntities(std::uint64_t revision)
{
    // The stamp is the revision read before the walk, so a change that arrives during it still
    // differs at the next read.
    stamp = revision;
    // Clearing keeps the vector's capacity, so filling it again seldom allocates.
    entities.clear();
    scene->forAllEntities(
        [this](const Entity::SPtr& entity) {
            if (predicate(entity))
                entities.push_back(entity);
            return true;
        },
        true);
}

} // namespace Ptv::SceneGraph
