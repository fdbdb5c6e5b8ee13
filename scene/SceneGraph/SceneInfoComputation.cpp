/*
 * Builds the summary of a stage in two passes: the first counts prims, points and faces, the
 * second takes each mesh's material bindings and works out the UV tiles their faces touch. A
 * face's tiles are found by walking its edges from tile to tile, gathered in one set per UV array,
 * and merged into the record's entry for the material. A table by material id lasts for the whole
 * second pass, so meshes sharing a material add to one entry.
 */
#include "scene/SceneGraph/SceneInfoComputation.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/UserMaterialDefinition.h"
#include "scene/usd/USDMeshProcessing.h"
#include "scene/usdtools/MeshUVs.h"
#include "scene/usdtools/NoAttributeValueException.h"
#include "scene/entities/SegmentIntersection.h"

#include "platform/usd/UsdGeomCamera.h"
#include "platform/usd/UsdGeomMetrics.h"
#include "platform/usd/UsdGeomSubset.h"
#include "platform/usd/UsdLuxBoundableLightBase.h"
#include "platform/usd/UsdLuxDomeLight.h"
#include "platform/usd/UsdLuxLightFilter.h"
#include "platform/usd/UsdLuxNonboundableLightBase.h"
#include "platform/usd/UsdPrimRange.h"

#include <cmath>
#include <cstdlib>

namespace Ptv::SceneGraph {

using Ptv::Core::UVTileCoordinate;

namespace {

// Keeps NaN, infinities and far-off coordinates from getUVTile, whose conversion to int has no
// defined result for a value an int cannot hold.
bool hasUVTile(const GfVec2f& uv)
{
    return std::isfinite(uv[0]) && std::isfinite(uv[1]) && std::abs(uv[0]) <= maxUVTileCoordinate
           && std::abs(uv[1]) <= maxUVTileCoordinate;
}

int signOfTileStep(int from, int to)
{
    return to > from ? 1 : (to < from ? -1 : 0);
}

} // namespace

int getUVTile(float coordinate)
{
    // Tiles are closed at their upper border: 0.5 and 1.0 both give 0, 1.25 gives 1 and -0.5 gives
    // -1. Zero is taken out because the formula would put it in tile -1.
    if (coordinate == 0.0f)
        return 0;
    return int(std::ceil(coordinate)) - 1;
}

UVTileCoordinate getUVTile(const GfVec2f& uv)
{
    return UVTileCoordinate(getUVTile(uv[0]), getUVTile(uv[1]));
}

// Steps through the tile columns between the two ends, then through the rows, and adds the tiles
// on both sides of each border crossed. From (0.5, 0.5) to (2.5, 0.5) it crosses u = 1 and u = 2
// and adds (0, 0), (1, 0) and (2, 0). If either end has no tile, the edge adds nothing.
void addEdgeUVTiles(UVTileSet& tiles, const GfVec2f& a, const GfVec2f& b)
{
    if (!hasUVTile(a) || !hasUVTile(b))
        return;
    const UVTileCoordinate ta = getUVTile(a);
    const UVTileCoordinate tb = getUVTile(b);
    const int su = signOfTileStep(ta.u, tb.u);
    const int sv = signOfTileStep(ta.v, tb.v);
    // The tile distance bounds both loops; an edge past the limit adds just the tiles of its two
    // ends.
    const bool walk = std::abs(tb.u - ta.u) + std::abs(tb.v - ta.v) <= maxEdgeUVTileCrossings;
    const Ptv::Maths::Point2d pa(a[0], a[1]);
    const Ptv::Maths::Point2d pb(b[0], b[1]);
    Ptv::Maths::Point2d crossing;
    for (int c = ta.u; walk && c != tb.u;) {
        const int n = c + su;
        // The border between tiles c and n is the larger of the two numbers: stepping from 2 down
        // to 1 crosses u = 2.
        const double border = su > 0 ? n : c;
        // The border is given as a unit segment, but any result other than Parallel is used, so a
        // crossing at v = 3.5 counts as well and yields row 3.
        if (Ptv::Maths::intersectSegments(pa, pb, {border, 0.0}, {border, 1.0}, &crossing)
            != Ptv::Maths::SegmentIntersection::Parallel) {
            const int w = getUVTile(float(crossing.y()));
            tiles.insert(UVTileCoordinate(c, w));
            tiles.insert(UVTileCoordinate(n, w));
        }
        c = n;
    }
    for (int c = ta.v; walk && c != tb.v;) {
        const int n = c + sv;
        const double border = sv > 0 ? n : c;
        if (Ptv::Maths::intersectSegments(pa, pb, {0.0, border}, {1.0, border}, &crossing)
            != Ptv::Maths::SegmentIntersection::Parallel) {
            const int w = getUVTile(float(crossing.x()));
            tiles.insert(UVTileCoordinate(w, c));
            tiles.insert(UVTileCoordinate(w, n));
        }
        c = n;
    }
    tiles.insert(ta);
    tiles.insert(tb);
}

// A running sum gives where each face begins in the index list: counts 4, 0, 3 give 0, 4, 4. A
// count of zero or less takes no room but keeps its slot, so positions still match face numbers.
std::vector<size_t> getFaceStarts(const VtArray<int>& counts)
{
    std::vector<size_t> starts;
    starts.reserve(counts.size());
    size_t next = 0;
    for (int count : counts) {
        starts.push_back(next);
        if (count > 0)
            next += size_t(count);
    }
    return starts;
}

UVTileSet collectFaceUVTiles(const VtArray<int>& faces, const VtArray<int>& counts, const VtArray<int>& list,
                             const std::vector<size_t>& starts, const VtArray<GfVec2f>& uvs)
{
    UVTileSet tiles;
    // Walks one face; a face reaching outside the arrays is passed over.
    const auto walkFace = [&](size_t face) {
        if (face >= counts.size() || face >= starts.size() || counts[face] <= 0)
            return;
        const size_t m = size_t(counts[face]);
        const size_t s = starts[face];
        if (s + m > list.size())
            return;
        // Every index is checked before the first edge is added, so a face with one bad index
        // leaves no partial tiles behind.
        for (size_t i = 0; i < m; ++i) {
            const int k = list[s + i];
            if (k < 0 || size_t(k) >= uvs.size())
                return;
        }
        for (size_t i = 0; i < m; ++i)
            addEdgeUVTiles(tiles, uvs[size_t(list[s + i])], uvs[size_t(list[s + (i + 1) % m])]);
    };
    if (faces.empty()) {
        for (size_t face = 0; face < counts.size(); ++face)
            walkFace(face);
    } else {
        for (int face : faces)
            if (face >= 0)
                walkFace(size_t(face));
    }
    return tiles;
}

// Gives one set per UV array in the same order, empty sets included, because the position in the
// result is the UV set index.
std::vector<UVTileSet> collectUVTileSets(const VtArray<int>& faces, const VtArray<int>& counts,
                                         const VtArray<int>& list, const std::vector<size_t>& starts,
                                         const std::vector<VtArray<GfVec2f>>& uvs)
{
    std::vector<UVTileSet> sets;
    sets.reserve(uvs.size());
    for (const VtArray<GfVec2f>& array : uvs)
        sets.push_back(collectFaceUVTiles(faces, counts, list, starts, array));
    return sets;
}

// Adds to the counts already in the record, but overwrites the unit scale.
void addUSDStageCounts(UsdStage& stage, UsdTimeCode time, SceneInfo& info)
{
    info.metersPerSceneUnit = UsdGeomGetStageMetersPerUnit(TfWeakPtr<UsdStage>(&stage));
    for (const UsdPrim& prim : stage.TraverseAll()) {
        if (prim.IsA<UsdGeomMesh>()) {
            ++info.usdGeomMeshCount;
            const UsdGeomMesh mesh(prim);
            VtArray<GfVec3f> points;
            if (mesh.GetPointsAttr().Get(&points, time))
                info.vertexCount += points.size();
            VtArray<int> counts;
            if (mesh.GetFaceVertexCountsAttr().Get(&counts, time))
                info.faceCount += counts.size();
        } else if (prim.IsA<UsdGeomSubset>()) {
            ++info.usdGeomSubsetCount;
        } else if (prim.IsA<UsdGeomCamera>()) {
            ++info.usdCameraCount;
        } else if (prim.IsA<UsdLuxDomeLight>()) {
            // Tested ahead of the other lights: a dome light is a nonboundable light too and would
            // be counted with them.
            ++info.usdLuxDomeLightCount;
        } else if (prim.IsA<UsdLuxNonboundableLightBase>() || prim.IsA<UsdLuxBoundableLightBase>()
                   || prim.IsA<UsdLuxLightFilter>()) {
            ++info.usdOtherLightCount;
        }
    }
}

// Builds the id table from the record for this one call; the first entry of an id wins, as in
// getMaterialUVTiles.
void addMaterialUVTiles(SceneInfo& info, const std::shared_ptr<UserMaterialDefinition>& material,
                        const std::vector<UVTileSet>& tileSets)
{
    if (!material)
        return;
    MaterialUVTileEntries entries;
    for (const std::shared_ptr<SceneInfo::MaterialInfo>& candidate : info.materials) {
        if (const auto* user = candidate ? dynamic_cast<const UserMaterialDefinition*>(candidate->material.get())
                                         : nullptr)
            entries.try_emplace(user->getId(), candidate);
    }
    addMaterialUVTiles(info, entries, material, tileSets);
}

// The table has to cover the user materials already in the record: one missing from it would get a
// second entry in the list.
void addMaterialUVTiles(SceneInfo& info, MaterialUVTileEntries& entries,
                        const std::shared_ptr<UserMaterialDefinition>& material,
                        const std::vector<UVTileSet>& tileSets)
{
    if (!material)
        return;
    // An unknown id leaves a null slot here, which the new entry fills and shares with the
    // record's list.
    std::shared_ptr<SceneInfo::MaterialInfo>& entry = entries[material->getId()];
    if (!entry) {
        entry = std::make_shared<SceneInfo::MaterialInfo>(material);
        info.materials.push_back(entry);
    }
    // Grows but never shrinks: a mesh with one UV set after a mesh with two adds to the first set
    // and keeps the second. An empty list of sets still leaves the material listed.
    if (entry->uvTileSets.size() < tileSets.size())
        entry->uvTileSets.resize(tileSets.size());
    for (size_t i = 0; i < tileSets.size(); ++i)
        entry->uvTileSets[i].insert(tileSets[i].begin(), tileSets[i].end());
}

namespace {

/// Adds the tiles the user materials of one mesh cover, each entry found
/// through the table of the record's entries.
void addMeshMaterialUVTiles(const Scene& scene, const UsdGeomMesh& mesh, UsdTimeCode time, SceneInfo& info,
                            MaterialUVTileEntries& entries)
{
    VtArray<int> counts;
    VtArray<int> indices;
    mesh.GetFaceVertexCountsAttr().Get(&counts, time);
    mesh.GetFaceVertexIndicesAttr().Get(&indices, time);
    const std::vector<size_t> starts = getFaceStarts(counts);
    // Face-vertex positions map to UV entries one to one.
    VtArray<int> list(indices.size());
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = int(i);
    const std::vector<VtArray<GfVec2f>> uvs = USDTools::getAllUnindexedMeshUVs(mesh, indices, time);
    std::vector<USDMaterialFaces> bindings;
    try {
        bindings = collectUSDMaterialBindSubsetFaces(mesh, scene, time);
    } catch (const USDTools::NoAttributeValueException&) {
        // A subset without indices: the mesh adds its counts only.
        return;
    }
    for (const USDMaterialFaces& binding : bindings) {
        // An empty face list walks every face: a subset without faces
        // covers no tile.
        if (!binding.wholeMesh && binding.faceIndices.empty())
            addMaterialUVTiles(info, entries, binding.material, {});
        else
            addMaterialUVTiles(info, entries, binding.material,
                               collectUVTileSets(binding.faceIndices, counts, list, starts, uvs));
    }
}

} // namespace

SceneInfo computeSceneInfo(const Scene& scene, UsdTimeCode time)
{
    SceneInfo info;
    const TfRefPtr<UsdStage>& stage = scene.getUSDStage();
    if (!stage)
        return info;
    addUSDStageCounts(*stage, time, info);
    MaterialUVTileEntries entries;
    for (const UsdPrim& prim : stage->TraverseAll()) {
        if (prim.IsA<UsdGeomMesh>())
            addMeshMaterialUVTiles(scene, UsdGeomMesh(prim), time, info, entries);
    }
    return info;
}

} // namespace Ptv::SceneGraph
