/*
 * Finds flagged entities by the prim path they record, using a table filled in a single walk of
 * the scene. The table is a snapshot: flags, paths or entities changed after construction do not
 * show up in it.
 */
#include "scene/sync/EntityPrimPathIndex.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/sync/EntityPrimPath.h"

#include "core/MetadataDict.h"

#include <QVariant>

namespace Ptv::SceneGraph {

EntityPrimPathIndex::EntityPrimPathIndex(const Scene& scene, const QString& flagKey)
{
    scene.forAllEntities(
        [&](const Entity::SPtr& entity) {
            // try_emplace keeps the entry that is already there, so of two flagged entities
            // recording "/World/A" the one walked first stays. Flagged entities without a recorded
            // path share the empty text as their key.
            if (entity->getMetadataDict()->metaData(flagKey).toBool())
                m_entities.try_emplace(getUSDPrimPath(*entity), entity);
            return true;
        },
        true);
}

Entity::SPtr EntityPrimPathIndex::find(const std::string& primPath) const
{
    const auto found = m_entities.find(primPath);
    return found == m_entities.end() ? nullptr : found->second;
}

void setFlaggedUSDPrimPath(Entity& entity, const std::string& primPath, const QString& flagKey)
{
    setUSDPrimPath(entity, primPath);
    entity.getMetadataDict()->setMetaData(flagKey, QVariant(true));
}

void removeFlaggedEntitiesOfPrimPaths(Scene& scene, const QString& flagKey, const std::vector<std::string>& primPaths)
{
    // One table of the flagged entities by path, rather than one walk of
    // the scene's entities per path.
    const EntityPrimPathIndex index(scene, flagKey);
    std::vector<Entity::SPtr> entities;
    entities.reserve(primPaths.size());
    for (const std::string& primPath : primPaths) {
        if (Entity::SPtr entity = index.find(primPath))
            entities.push_back(std::move(entity));
    }
    // One call takes the whole list, which is empty when no path matched.
    scene.removeEntities(entities);
}

} // namespace Ptv::SceneGraph
