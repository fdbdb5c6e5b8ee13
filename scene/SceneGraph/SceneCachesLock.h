#pragma once

#include <mutex>

namespace Ptv::SceneGraph {

/// Held while a read of the scene graph fills what it keeps until a change
/// makes it stale: a scene's list closed up after removals, the revision and
/// entity counts of its subtree, the lists of lights, cameras, environments
/// and meshes of its cache, a location's global transforms. Those
/// views reach across objects (a count adds the child scenes' counts, a
/// transform its parents'), so one lock serves the whole graph: reads of a
/// scene on several threads at once (the registry hands one scene to every
/// thread that asks) fill each view once and whole. Changes run on the
/// scene's owner thread, as every change does; the lock is recursive, and
/// nothing calls out while it is held.
class SceneCachesLock
{
public:
    SceneCachesLock() : m_lock(mutex()) {}
    SceneCachesLock(const SceneCachesLock&) = delete;
    SceneCachesLock& operator=(const SceneCachesLock&) = delete;

private:
    static std::recursive_mutex& mutex()
    {
        static std::recursive_mutex* const shared = new std::recursive_mutex(); // kept until exit
        return *shared;
    }

    std::lock_guard<std::recursive_mutex> m_lock;
};

} // namespace Ptv::SceneGraph
