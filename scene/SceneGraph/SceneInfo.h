#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/UVTileCoordinate.h"

namespace Ptv::SceneGraph {

class MaterialDefinition;

/// Summary of a scene that needs no loaded stage: counts of its prims,
/// points and faces, its unit scale, and the materials of its meshes with
/// the UDIM tiles their faces cover in each UV set.
struct SceneInfo
{
    /// One material and, per UV set, the tiles its faces cover.
    struct MaterialInfo
    {
        explicit MaterialInfo(std::shared_ptr<MaterialDefinition> definition)
            : material(std::move(definition))
        {
        }

        std::shared_ptr<MaterialDefinition> material;
        std::vector<std::set<Ptv::Core::UVTileCoordinate>> uvTileSets;
    };

    std::uint64_t vertexCount = 0;
    std::uint64_t faceCount = 0;
    std::vector<std::shared_ptr<MaterialInfo>> materials;
    std::uint64_t usdGeomMeshCount = 0;
    std::uint64_t usdGeomSubsetCount = 0;
    std::uint64_t usdCameraCount = 0;
    std::uint64_t usdLuxDomeLightCount = 0;
    std::uint64_t usdOtherLightCount = 0;
    double metersPerSceneUnit = 0.0;

    /// Adds the tiles that UV set `uvSetIndex` of the material with that id
    /// covers; false when there is no such material or UV set.
    bool getMaterialUVTiles(const std::string& materialName, std::size_t uvSetIndex,
                            std::set<Ptv::Core::UVTileCoordinate>& tiles) const;
};

} // namespace Ptv::SceneGraph
