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

} // namespace Ptv::SceneGraph
