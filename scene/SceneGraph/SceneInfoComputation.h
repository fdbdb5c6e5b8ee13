#pragma once

// The parts of a scene's information that need no scene object: the UV
// tiles that faces cover, the prim and element counts of a stage, and the
// merging of one material's tiles into the record.

#include "scene/SceneGraph/SceneInfo.h"
#include "scene/usdtools/USDNamespace.h"

#include "core/UVTileCoordinate.h"

#include "platform/usd/GfVec.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdStage.h"
#include "platform/usd/UsdTimeCode.h"
#include "platform/usd/VtArray.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ptv::SceneGraph {

class Scene;
class UserMaterialDefinition;

using UVTileSet = std::set<Ptv::Core::UVTileCoordinate>;

/// UV coordinates beyond this magnitude (and non-finite ones) have no tile:
/// edges that reach them are passed over.
inline constexpr float maxUVTileCoordinate = float(1 << 20);
/// An edge crossing more tile borders than this adds its end tiles only.
inline constexpr int maxEdgeUVTileCrossings = 1 << 16;

/// The tile of a coordinate: 0 for 0, else ceil(x) - 1 (a coordinate on a
/// border belongs to the tile below, except 0).
int getUVTile(float coordinate);
/// The tile of a point.
Ptv::Core::UVTileCoordinate getUVTile(const GfVec2f& uv);

/// Inserts the tiles the edge from a to b touches.
void addEdgeUVTiles(UVTileSet& tiles, const GfVec2f& a, const GfVec2f& b);

/// The tiles the faces (every face when the list is empty) cover in one UV
/// array, walking each face as a closed polygon. `list` maps face-vertex
/// positions to UV entries, `starts` holds each face's first position.
/// Faces or corners outside the arrays are passed over.
UVTileSet collectFaceUVTiles(const VtArray<int>& faces, const VtArray<int>& counts, const VtArray<int>& list,
                             const std::vector<size_t>& starts, const VtArray<GfVec2f>& uvs);
/// The same for each UV array, in order.
std::vector<UVTileSet> collectUVTileSets(const VtArray<int>& faces, const VtArray<int>& counts,
                                         const VtArray<int>& list, const std::vector<size_t>& starts,
                                         const std::vector<VtArray<GfVec2f>>& uvs);
/// Exclusive prefix sums of the counts (negative counts add nothing).
std::vector<size_t> getFaceStarts(const VtArray<int>& counts);

/// Adds metersPerSceneUnit, the prim counts of every prim of the stage
/// (first matching schema wins: mesh, subset, camera, dome light, other
/// light) and the point and face counts of every mesh at the time.
void addUSDStageCounts(UsdStage& stage, UsdTimeCode time, SceneInfo& info);

/// Adds the tile sets of a material: the entry of the same material id, or
/// a new one, grows to as many sets and takes their union.
void addMaterialUVTiles(SceneInfo& info, const std::shared_ptr<UserMaterialDefinition>& material,
                        const std::vector<UVTileSet>& tileSets);

/// The entries of a record's user materials by material id, the first of
/// each id.
using MaterialUVTileEntries = std::unordered_map<std::string, std::shared_ptr<SceneInfo::MaterialInfo>>;
/// The same, the entry found in the table of the record's entries, which
/// keeps a new one too.
void addMaterialUVTiles(SceneInfo& info, MaterialUVTileEntries& entries,
                        const std::shared_ptr<UserMaterialDefinition>& material,
                        const std::vector<UVTileSet>& tileSets);

/// The information of the scene's own stage at the time: its counts and,
/// for each user material bound to its meshes or their material-bind
/// subsets, the tiles the material's faces cover per UV set. A mesh whose
/// subsets cannot be read adds its counts only. The empty record for a
/// scene without stage.
SceneInfo computeSceneInfo(const Scene& scene, UsdTimeCode time);

} // namespace Ptv::SceneGraph
