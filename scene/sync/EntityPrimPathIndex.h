#pragma once

#include "scene/SceneGraph/Entity.h"

#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

namespace Ptv::SceneGraph {

class Scene;

/// The entities of a scene's subtree that carry a flag (a metadata value
/// converting to true) by the prim path they record: for each path the
/// first such entity of the recursive entity walk. Built in one walk, so
/// that finding the entities of many prims costs one lookup each.
class EntityPrimPathIndex
{
public:
    EntityPrimPathIndex(const Scene& scene, const QString& flagKey);

    /// The first flagged entity recording the path text; null when none.
    Entity::SPtr find(const std::string& primPath) const;

private:
    std::unordered_map<std::string, Entity::SPtr> m_entities;
};

/// Records the prim path on the entity and sets the flag true.
void setFlaggedUSDPrimPath(Entity& entity, const std::string& primPath, const QString& flagKey);
/// Removes from the scene's subtree, at once, the first entity flagged for
/// each of the paths (paths without one are passed over).
void removeFlaggedEntitiesOfPrimPaths(Scene& scene, const QString& flagKey, const std::vector<std::string>& primPaths);

} // namespace Ptv::SceneGraph
