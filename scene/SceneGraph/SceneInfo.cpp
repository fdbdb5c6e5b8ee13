/*
 * Finds a user material by its id in the record's list and merges the tiles of one UV set into the
 * caller's set, which keeps what it already held.
 */
#include "scene/SceneGraph/SceneInfo.h"

#include "scene/SceneGraph/UserMaterialDefinition.h"

namespace Ptv::SceneGraph {

bool SceneInfo::getMaterialUVTiles(const std::string& materialName, std::size_t uvSetIndex,
                                   std::set<Ptv::Core::UVTileCoordinate>& tiles) const
{
    for (const std::shared_ptr<MaterialInfo>& info : materials) {
        const auto* user = info ? dynamic_cast<const UserMaterialDefinition*>(info->material.get()) : nullptr;
        if (!user || user->getId() != materialName)
            continue;
        // The first entry with the id decides; later ones are not tried.
        if (uvSetIndex >= info->uvTileSets.size())
            return false;
        tiles.insert(info->uvTileSets[uvSetIndex].begin(), info->uvTileSets[uvSetIndex].end());
        return true;
    }
    return false;
}

} // namespace Ptv::SceneGraph
