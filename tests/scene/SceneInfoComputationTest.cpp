// Scene information without a scene: UV tiles of coordinates, edges and
// faces, the counts of a stage, and merging materials' tiles.

#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneInfoComputation.h"
#include "scene/SceneGraph/UserMaterialDefinition.h"
#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/UsdGeomCamera.h"
#include "platform/usd/UsdGeomPrimvarsAPI.h"
#include "platform/usd/UsdGeomMetrics.h"
#include "platform/usd/UsdLuxDomeLight.h"
#include "platform/usd/UsdLuxSphereLight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Ptv::SceneGraph;
using Ptv::Core::UVTileCoordinate;

namespace {

using Tiles = std::vector<UVTileCoordinate>;

// Keeps the set's own order, by v and then u, so expected lists must be written in that order to
// compare equal.
Tiles listOf(const UVTileSet& set)
{
    return Tiles(set.begin(), set.end());
}

TEST(SceneInfoTilesTest, TileOfCoordinate)
{
    // A whole number belongs to the tile below it: 1.0 is in tile 0, 2.0 in tile 1 and -1.0 in
    // tile -2. Zero is the exception and stays in tile 0, whatever its sign. A UV layout that
    // fills the unit square exactly therefore covers one tile, not four.
    const std::vector<std::pair<float, int>> cases = {
        {0.0f, 0}, {-0.0f, 0}, {0.5f, 0}, {1.0f, 0}, {1.5f, 1}, {2.0f, 1}, {-0.5f, -1}, {-1.0f, -2}, {-1.5f, -2},
    };
    for (const auto& [x, tile] : cases)
        EXPECT_EQ(getUVTile(x), tile) << x;
}

TEST(SceneInfoTilesTest, TilesOfEdges)
{
    struct Case
    {
        GfVec2f a;
        GfVec2f b;
        Tiles expected; // ordered by v, then u
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows cover both directions of the same edge, which must give the same tiles, and a
    // diagonal through the corner (1, 1), which counts the two tiles beside the corner as well. A
    // coordinate that is not a number, or as large as 1e9, gives no tile at all, not even that of
    // the good end.
    const std::vector<Case> cases = {
        {{0.2f, 0.3f}, {1.0f, 1.0f}, {{0, 0}}},
        {{0.5f, 0.5f}, {2.5f, 0.5f}, {{0, 0}, {1, 0}, {2, 0}}},
        {{2.5f, 0.5f}, {0.5f, 0.5f}, {{0, 0}, {1, 0}, {2, 0}}},
        {{0.5f, 0.5f}, {1.5f, 1.5f}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {{0.5f, 0.5f}, {0.5f, -0.5f}, {{0, -1}, {0, 0}}},
        {{0.5f, 0.5f}, {nan, 0.5f}, {}},
        {{0.5f, 0.5f}, {1e9f, 0.5f}, {}},
        // Too many borders: the end tiles only.
        {{0.5f, 0.5f}, {100000.5f, 0.5f}, {{0, 0}, {100000, 0}}},
    };
    for (const Case& c : cases) {
        // A fresh set for each case, so that no tile of an earlier edge is left in the comparison.
        UVTileSet tiles;
        addEdgeUVTiles(tiles, c.a, c.b);
        EXPECT_EQ(listOf(tiles), c.expected) << c.a << " - " << c.b;
    }
}

TEST(SceneInfoTilesTest, TilesOfFaces)
{
    // Face 0: a quad across four tiles; face 1: a triangle in tile (0, 0)
    // touching 1.0; face 2 reaches beyond the UVs.
    const VtArray<int> counts = {4, 3, 3};
    // The corners of all faces one after another: 4 + 3 + 3 = 10 entries. The last, 99, is past
    // the nine UVs.
    const VtArray<int> list = {0, 1, 2, 3, 4, 5, 6, 7, 8, 99};
    const VtArray<GfVec2f> uvs = {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}, {0, 0},
                                  {1, 0},       {1, 1},       {0, 0},       {0, 0}};
    // A face starts at the sum of the counts before it: 0, then 4, then 4 + 3 = 7.
    const std::vector<size_t> starts = getFaceStarts(counts);
    EXPECT_EQ(starts, (std::vector<size_t>{0, 4, 7}));

    EXPECT_EQ(listOf(collectFaceUVTiles({0}, counts, list, starts, uvs)), (Tiles{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // The corners at 1.0 stay in tile 0 by the border rule, so touching the border adds no
    // neighbour.
    EXPECT_EQ(listOf(collectFaceUVTiles({1}, counts, list, starts, uvs)), (Tiles{{0, 0}}));
    // Face 2 adds nothing although two of its three corners have valid UVs. The numbers 7 and -1
    // name no face and are passed over.
    EXPECT_TRUE(collectFaceUVTiles({2, 7, -1}, counts, list, starts, uvs).empty());
    // An empty face list walks every face.
    EXPECT_EQ(listOf(collectFaceUVTiles({}, counts, list, starts, uvs)), (Tiles{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));

    // All nine UVs are the same point, so the face has no extent, yet it still covers the tile
    // that point lies in.
    const VtArray<GfVec2f> shifted(9, GfVec2f(2.5f, 0.5f));
    // The result has one set for each UV array, in the order the arrays were given.
    const std::vector<UVTileSet> sets = collectUVTileSets({1}, counts, list, starts, {uvs, shifted});
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(listOf(sets[1]), (Tiles{{2, 0}}));
}

TEST(SceneInfoCountsTest, PrimsAndElementsOfAStage)
{
    auto stage = UsdFixture::stage();
    UsdGeomSetStageMetersPerUnit(stage, 0.5);
    // A row of n quads shares the points between neighbours and has 2 * (n + 1) of them, so three
    // quads have 8 points and one quad has 4.
    const UsdGeomMesh a = UsdFixture::quadRow(stage, "/World/A", 3);
    UsdFixture::quadRow(stage, "/World/B", 1);
    UsdFixture::subset(a, "s", {0});
    UsdGeomCamera::Define(stage, SdfPath("/World/Cam"));
    UsdLuxDomeLight::Define(stage, SdfPath("/World/Dome"));
    UsdLuxSphereLight::Define(stage, SdfPath("/World/Sphere"));
    // Inactive prims count too.
    UsdFixture::quadRow(stage, "/World/Off", 1).GetPrim().SetActive(false);

    SceneInfo info;
    addUSDStageCounts(*stage, UsdTimeCode::Default(), info);
    EXPECT_EQ(info.usdGeomMeshCount, 3u);
    EXPECT_EQ(info.vertexCount, 8u + 4u + 4u);
    // 3 + 1 + 1 faces. The subset's face is already one of the mesh's and is not added again.
    EXPECT_EQ(info.faceCount, 5u);
    EXPECT_EQ(info.usdGeomSubsetCount, 1u);
    EXPECT_EQ(info.usdCameraCount, 1u);
    EXPECT_EQ(info.usdLuxDomeLightCount, 1u);
    // Only the sphere light: the dome light has a counter of its own.
    EXPECT_EQ(info.usdOtherLightCount, 1u);
    EXPECT_DOUBLE_EQ(info.metersPerSceneUnit, 0.5);
}

TEST(SceneInfoCountsTest, OneMaterialIdIsOneRecord)
{
    SceneInfo info;
    const auto first = std::make_shared<UserMaterialDefinition>("mat");
    const auto second = std::make_shared<UserMaterialDefinition>("mat");
    // The two definitions are different objects with the same id, and the id decides. Set 0 merges
    // {0, 0} with {1, 0}, while set 1 exists only in the second call and is appended.
    addMaterialUVTiles(info, first, {{{0, 0}}});
    addMaterialUVTiles(info, second, {{{1, 0}}, {{0, 0}}});
    addMaterialUVTiles(info, std::make_shared<UserMaterialDefinition>("other"), {});
    ASSERT_EQ(info.materials.size(), 2u);
    // The record keeps the definition that came first; the later one only adds its tiles.
    EXPECT_EQ(info.materials[0]->material, first);
    ASSERT_EQ(info.materials[0]->uvTileSets.size(), 2u);
    EXPECT_EQ(listOf(info.materials[0]->uvTileSets[0]), (Tiles{{0, 0}, {1, 0}}));
    EXPECT_EQ(listOf(info.materials[0]->uvTileSets[1]), (Tiles{{0, 0}}));
    // A material given no UV sets still gets a record, with an empty list.
    EXPECT_TRUE(info.materials[1]->uvTileSets.empty());
    std::set<UVTileCoordinate> tiles;
    EXPECT_TRUE(info.getMaterialUVTiles("mat", 0, tiles));
    EXPECT_EQ(tiles.size(), 2u);
}

} // namespace

namespace {

/// UVs of half the points' (x, y), moved by the offset.
void addUVs(const UsdGeomMesh& mesh, const std::string& name, const GfVec2f& offset)
{
    UsdFixture::vertexUVs(mesh, name, 0.5f, offset);
}

std::string idOf(const SceneInfo::MaterialInfo& info)
{
    // The cast to a reference throws if the material is of another kind, so a wrong type fails the
    // test instead of being misread.
    return dynamic_cast<const UserMaterialDefinition&>(*info.material).getId();
}

TEST(SceneInfoOfAScene, MaterialsMergeAcrossMeshes)
{
    auto stage = UsdFixture::stage();
    const UsdShadeMaterial mat = UsdFixture::material(stage, "/Looks/mat");
    // Two meshes of one material in tiles (0, 0) and (1, 0), the second
    // with a second UV set; a third mesh of another material without UVs.
    const UsdGeomMesh a = UsdFixture::quadRow(stage, "/A", 1);
    // A single quad has UVs from 0 to 0.5 before the offset, so these run from 0.1 to 0.6 and stay
    // in one tile. With the offset 1.1 below they run from 1.1 to 1.6, in tile 1.
    addUVs(a, "st", {0.1f, 0.1f});
    const UsdGeomMesh b = UsdFixture::quadRow(stage, "/B", 1);
    addUVs(b, "st", {1.1f, 0.1f});
    // Here v runs from 2.1 to 2.6, which puts the second UV set in tile (0, 2).
    addUVs(b, "st1", {0.1f, 2.1f});
    const UsdGeomMesh c = UsdFixture::quadRow(stage, "/C", 1);
    UsdFixture::bind(a.GetPrim(), mat);
    UsdFixture::bind(b.GetPrim(), mat);
    UsdFixture::bind(c.GetPrim(), UsdFixture::material(stage, "/Looks/bare"));
    UsdLuxDomeLight::Define(stage, SdfPath("/Dome"));
    Scene scene(stage, Options());

    const SceneInfo& info = scene.getSceneInfo();
    EXPECT_EQ(info.usdGeomMeshCount, 3u);
    EXPECT_EQ(info.usdLuxDomeLightCount, 1u);
    EXPECT_EQ(info.usdOtherLightCount, 0u);
    ASSERT_EQ(info.materials.size(), 2u);
    EXPECT_EQ(idOf(*info.materials[0]), "mat");
    ASSERT_EQ(info.materials[0]->uvTileSets.size(), 2u);
    // Sets are merged by their position: the first sets of both meshes end up together, while the
    // second comes from one mesh alone.
    EXPECT_EQ(listOf(info.materials[0]->uvTileSets[0]), (Tiles{{0, 0}, {1, 0}}));
    EXPECT_EQ(listOf(info.materials[0]->uvTileSets[1]), (Tiles{{0, 2}}));
    EXPECT_EQ(idOf(*info.materials[1]), "bare");
    EXPECT_TRUE(info.materials[1]->uvTileSets.empty());
}

TEST(SceneInfoOfAScene, SubsetsThatSayNothing)
{
    auto stage = UsdFixture::stage();
    const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/M", 2);
    // Two quads reach x = 2, so u runs from 0.1 to 1.1 and crosses into tile 1.
    addUVs(mesh, "st", {0.1f, 0.1f});
    const UsdGeomSubset empty = UsdFixture::subset(mesh, "empty", {}, "materialBind");
    const UsdGeomSubset all = UsdFixture::subset(mesh, "all", {0, 1}, "materialBind");
    UsdFixture::bind(empty.GetPrim(), UsdFixture::material(stage, "/Looks/none"));
    UsdFixture::bind(all.GetPrim(), UsdFixture::material(stage, "/Looks/some"));
    Scene scene(stage, Options());

    // A subset without faces covers no tile (an empty list is no "every face").
    const SceneInfo& info = scene.getSceneInfo();
    ASSERT_EQ(info.materials.size(), 2u);
    EXPECT_EQ(idOf(*info.materials[0]), "none");
    // The material bound to the empty subset is still listed; only its tiles are missing.
    ASSERT_EQ(info.materials[0]->uvTileSets.size(), 0u);
    EXPECT_EQ(listOf(info.materials[1]->uvTileSets.at(0)), (Tiles{{0, 0}, {1, 0}}));

    // Face counts that cannot be read: the mesh adds its other counts only.
    mesh.GetFaceVertexCountsAttr().Clear();
    // Asked again after the stage was edited, the scene must give the new counts, not those of the
    // first call.
    const SceneInfo& again = scene.getSceneInfo();
    EXPECT_EQ(again.faceCount, 0u);
    // The points are still readable: 2 * (2 + 1) = 6.
    EXPECT_EQ(again.vertexCount, 6u);
    // The bindings are still on the stage, but without face counts neither material gets a record.
    EXPECT_TRUE(again.materials.empty());

    // A scene without a stage can still be asked for its information and reports a unit of zero.
    EXPECT_EQ(computeSceneInfo(Scene(TfRefPtr<UsdStage>(), Options()), UsdTimeCode::Default()).metersPerSceneUnit,
              0.0);
}

} // namespace
