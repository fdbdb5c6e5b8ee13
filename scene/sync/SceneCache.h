#pragma once

#include "scene/SceneGraph/Entity.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Ptv::SceneGraph {

class Scene;

/// The entity lists a scene is asked for most (lights, cameras,
/// environments, meshes), each rebuilt lazily on the first query after an
/// entity of the scene's subtree was added or removed, by whichever thread
/// reads first (under `SceneCachesLock`, as the scene's other kept views).
/// A scene owns one; a subclass can hook into its initialisation.
class SceneCache
{
public:
    SceneCache();
    virtual ~SceneCache();
    SceneCache(const SceneCache&) = delete;
    SceneCache& operator=(const SceneCache&) = delete;

    /// Makes the four lists over the scene (all stale), then calls
    /// `onInitialize`.
    void initialize(Scene& scene);

    /// Entities with a lighting component.
    const std::vector<Entity::SPtr>& getLightEntities() const;
    /// Entities with a camera component.
    const std::vector<Entity::SPtr>& getCameraEntities() const;
    /// Entities whose display component is an environment display.
    const std::vector<Entity::SPtr>& getEnvironmentEntities() const;
    /// Entities whose display component is a mesh display.
    const std::vector<Entity::SPtr>& getMeshEntities() const;

protected:
    virtual void onInitialize(Scene& scene);

private:
    /// The entities of the scene's subtree that pass the predicate, in the
    /// order of the recursive entity walk. The list is stamped with the
    /// subtree's revision, so that entities added to or removed from a child
    /// scene show too. The scene is held weakly: once it ended, the list is
    /// empty.
    class EntityCacheList
    {
    public:
        EntityCacheList(Scene& scene, std::function<bool(const Entity::SPtr&)> predicate);

        const std::vector<Entity::SPtr>& getEntities();

    private:
        void updateEntities(std::uint64_t revision);

        QPointer<Scene> scene;
        std::vector<Entity::SPtr> entities;
        std::uint64_t stamp = 0;
        std::function<bool(const Entity::SPtr&)> predicate;
    };

    const std::vector<Entity::SPtr>& entitiesOf(const std::unique_ptr<EntityCacheList>& list) const;

    std::unique_ptr<EntityCacheList> m_lights;
    std::unique_ptr<EntityCacheList> m_cameras;
    std::unique_ptr<EntityCacheList> m_environments;
    std::unique_ptr<EntityCacheList> m_meshes;
};

} // namespace Ptv::SceneGraph
