/*
 * Builds small stages with the UsdFixture helpers and checks what the traversal functions report
 * about them: visited paths, bounding boxes and yes/no answers about geometry and UVs. The box
 * tests first make a cache with createUSDGeomBBoxCache and hand it to the measuring functions
 * along with a stage, a prim or a list of paths. Walks are observed through visited, which records
 * paths in call order, so the expected vectors test order as well as membership. Stages are local
 * to their test, so nothing carries over from one to the next.
 */
#include "scene/sync/USDStageTraversal.h"

#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/UsdGeomCamera.h"
#include "platform/usd/UsdGeomPrimvarsAPI.h"
#include "platform/usd/UsdGeomXform.h"
#include "platform/usd/UsdLuxDomeLight.h"
#include "platform/usd/UsdLuxSphereLight.h"
#include "platform/usd/UsdReferences.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Ptv::SceneGraph;
using Ptv::Maths::BBox;
using UsdFixture::path;

namespace {

// Bound of the empty box, which has min at +largest and max at -largest on each axis, so the first
// finite point merged in by min and max replaces both.
constexpr float largest = std::numeric_limits<float>::max();

// Takes min x, y, z and then max x, y, z: box(10, 0, 0, 12, 1, 0) spans x 10 to 12 and y 0 to 1
// and is flat in z.
BBox box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return BBox({x0, y0, z0}, {x1, y1, z1});
}

// Accepts any walk that takes a stage and a predicate. The predicate answers true each time
// because false ends a walk early; with false, the list of two cameras further down would hold
// just /CamA.
std::vector<std::string> visited(const std::function<void(UsdStage&, const USDPrimPredicate&)>& walk, UsdStage& stage)
{
    std::vector<std::string> paths;
    walk(stage, [&paths](const UsdPrim& prim) {
        paths.push_back(prim.GetPath().GetString());
        return true;
    });
    return paths;
}

TEST(USDStageTraversalTest, EmptyStagesMeasureTheEmptyBox)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const auto cache = createUSDGeomBBoxCache(*stage, UsdTimeCode::Default());
    const BBox measured = computeUSDStageBBox(*stage, *cache);
    EXPECT_EQ(measured.min, (std::array<float, 3>{largest, largest, largest}));
    EXPECT_EQ(measured.max, (std::array<float, 3>{-largest, -largest, -largest}));
    EXPECT_FALSE(hasUSDGeomGprim(*stage));
    EXPECT_FALSE(hasUVs(*stage));
    EXPECT_TRUE(computeUSDPrimsBBox(*stage, *cache, {}).isEmpty());
    // A path with no prim behind it adds nothing, so a list of such paths gives the same empty box
    // as an empty list.
    EXPECT_TRUE(computeUSDPrimsBBox(*stage, *cache, {path("/none")}).isEmpty());
}

TEST(USDStageTraversalTest, DeactivatedMeshesAreNotGeometry)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    // An inactive prim stays on the stage and can still be found by path, but USD's default
    // traversal leaves it out. That is why the geometry and box checks part ways with the walk
    // over all prims.
    UsdFixture::quadRow(stage, "/Mesh", 1).GetPrim().SetActive(false);
    const auto cache = createUSDGeomBBoxCache(*stage, UsdTimeCode::Default());
    EXPECT_FALSE(hasUSDGeomGprim(*stage));
    EXPECT_TRUE(computeUSDStageBBox(*stage, *cache).isEmpty());
    EXPECT_EQ(visited(forAllUSDPrims, *stage), (std::vector<std::string>{"/Mesh"})); // every prim walk sees it
}

TEST(USDStageTraversalTest, MeshesInsideInstancesAreMeasured)
{
    UsdStageRefPtr asset = UsdFixture::stage();
    UsdGeomXform::Define(asset, path("/Asset"));
    UsdFixture::quadRow(asset, "/Asset/Row", 2);
    // A reference that names no prim takes the default prim of its layer, so /Asset becomes the
    // content of /Instance and its child turns up as /Instance/Row.
    asset->SetDefaultPrim(asset->GetPrimAtPath(path("/Asset")));
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomXform instance = UsdGeomXform::Define(stage, path("/Instance"));
    instance.AddTranslateOp().Set(GfVec3d(10, 0, 0));
    UsdFixture::reference(instance.GetPrim(), asset);
    // Children of an instance live in a shared prototype, which a plain traversal does not enter.
    // The walk has to go through instance proxies to report /Instance/Row.
    instance.GetPrim().SetInstanceable(true);

    EXPECT_EQ(visited(forAllUSDGeomMeshPrims, *stage), (std::vector<std::string>{"/Instance/Row"}));
    const auto cache = createUSDGeomBBoxCache(*stage, UsdTimeCode::Default());
    // Two unit quads in a row span x 0 to 2, and the translation by 10 moves that to 10 to 12.
    EXPECT_EQ(computeUSDStageBBox(*stage, *cache), box(10, 0, 0, 12, 1, 0));
    EXPECT_TRUE(hasUSDGeomGprim(*stage));
}

TEST(USDStageTraversalTest, CamerasAndLightsAreNoGeometry)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    UsdGeomCamera::Define(stage, path("/Cam"));
    UsdLuxDomeLight::Define(stage, path("/Dome"));
    UsdLuxSphereLight::Define(stage, path("/Sphere"));
    // A camera can be transformed and a sphere light has an extent, yet neither derives from
    // Gprim, the schema that meshes build on.
    EXPECT_FALSE(hasUSDGeomGprim(*stage));
    // A mesh without points has an empty box, and so has the stage.
    UsdGeomMesh::Define(stage, path("/NoPoints"));
    // The answer goes by the type of the prim and not by its data, so it can be true while the box
    // is empty. A caller that needs an extent has to test the box too.
    EXPECT_TRUE(hasUSDGeomGprim(*stage));
    const auto cache = createUSDGeomBBoxCache(*stage, UsdTimeCode::Default());
    EXPECT_TRUE(computeUSDStageBBox(*stage, *cache).isEmpty());
}

TEST(USDStageTraversalTest, FilteredWalksStopAtTheFirstFalse)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    UsdGeomCamera::Define(stage, path("/CamA"));
    UsdGeomCamera::Define(stage, path("/CamB"));
    UsdLuxDomeLight::Define(stage, path("/Dome"));
    UsdFixture::quadRow(stage, "/Mesh", 1);
    UsdFixture::subset(UsdGeomMesh(stage->GetPrimAtPath(path("/Mesh"))), "Part", {0});
    EXPECT_EQ(visited(forAllUSDGeomCameraPrims, *stage), (std::vector<std::string>{"/CamA", "/CamB"}));
    EXPECT_EQ(visited(forAllUSDLuxDomeLightPrims, *stage), (std::vector<std::string>{"/Dome"}));
    // Subsets count as geometry here and follow their parent mesh. The two cameras are left out,
    // although their schema comes from UsdGeom as well.
    EXPECT_EQ(visited(forAllUSDGeomPrims, *stage), (std::vector<std::string>{"/Mesh", "/Mesh/Part"}));
    int calls = 0;
    forAllUSDGeomCameraPrims(*stage, [&calls](const UsdPrim&) {
        ++calls;
        return false;
    });
    // With two cameras on the stage, a count of 1 shows that false ended the walk instead of
    // skipping just one prim.
    EXPECT_EQ(calls, 1);
}

TEST(USDStageTraversalTest, RootPrimsAreTheRootLayersOwn)
{
    UsdStageRefPtr sub = UsdFixture::stage();
    sub->DefinePrim(path("/FromSub"));
    UsdStageRefPtr stage = UsdFixture::stage();
    stage->DefinePrim(path("/B"));
    stage->DefinePrim(path("/A"));
    // The layer is named by its identifier, and holding sub keeps it open while that is resolved.
    // Composition makes /FromSub a root prim of the stage too, but the walk must list just those
    // the root layer specifies itself.
    stage->GetRootLayer()->GetSubLayerPaths().push_back(sub->GetRootLayer()->GetIdentifier());
    std::vector<std::string> roots;
    forAllRootUSDPrims(*stage, [&roots](const UsdPrim& prim, const SdfPath& rootPath) {
        EXPECT_EQ(prim.GetPath(), rootPath);
        roots.push_back(rootPath.GetString());
    });
    // /B precedes /A because it was defined first: the order is that of authoring, not of the
    // alphabet.
    EXPECT_EQ(roots, (std::vector<std::string>{"/B", "/A"}));
}

TEST(USDStageTraversalTest, AProxyDefaultPrimAddsItsPurpose)
{
    // Pairs the purpose of the default prim with the purposes the cache should include, in order.
    // Purpose is inherited, so without the added proxy entry the content below a proxy root would
    // drop out of the box unless it set a purpose of its own.
    for (const auto& [purpose, expected] : std::vector<std::pair<std::string, TfTokenVector>>{
             {"proxy", {TfToken("default"), TfToken("render"), TfToken("proxy")}},
             {"default", {TfToken("default"), TfToken("render")}},
             {"", {TfToken("default"), TfToken("render")}}}) {
        UsdStageRefPtr stage = UsdFixture::stage();
        const UsdGeomXform root = UsdGeomXform::Define(stage, path("/root"));
        stage->SetDefaultPrim(root.GetPrim());
        if (!purpose.empty())
            root.CreatePurposeAttr().Set(TfToken(purpose));
        EXPECT_EQ(createUSDGeomBBoxCache(*stage, UsdTimeCode::Default())->GetIncludedPurposes(), expected) << purpose;
    }
}

TEST(USDStageTraversalTest, SubsetsMeasureTheirOwnFaces)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    // The offset tells the two coordinate spaces apart: computeUSDPrimBBox answers in world space,
    // with z at 5, and computeUSDGeomSubsetRange in the space of the mesh, with z at 0.
    UsdGeomXform::Define(stage, path("/Group")).AddTranslateOp().Set(GfVec3d(0, 0, 5));
    const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/Group/Mesh", 3);
    const auto cache = createUSDGeomBBoxCache(*stage, UsdTimeCode::Default());

    const UsdGeomSubset outer = UsdFixture::subset(mesh, "Outer", {0, 2});
    // Face 0 covers x 0 to 1 and face 2 covers x 2 to 3. The box is one span over both, so it also
    // takes in the gap left by face 1.
    EXPECT_EQ(computeUSDPrimBBox(outer.GetPrim(), *cache), box(0, 0, 5, 3, 1, 5));
    const std::optional<GfRange3f> range = computeUSDGeomSubsetRange(outer, *cache);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->GetMin(), GfVec3f(0, 0, 0));
    EXPECT_EQ(range->GetMax(), GfVec3f(3, 1, 0));

    // Only face 1 is in the mesh: the others are skipped, not read.
    const UsdGeomSubset outside = UsdFixture::subset(mesh, "Outside", {1, 7, -2, 1000000});
    EXPECT_EQ(computeUSDPrimBBox(outside.GetPrim(), *cache), box(1, 0, 5, 2, 1, 5));

    // Expected for subsets that have no faces to measure, one holding points and one without
    // indices: both fall back to the box of the parent mesh.
    const BBox whole = box(0, 0, 5, 3, 1, 5);
    const UsdGeomSubset points = UsdFixture::subset(mesh, "Points", {0});
    points.CreateElementTypeAttr().Set(UsdGeomTokens->point);
    EXPECT_EQ(computeUSDPrimBBox(points.GetPrim(), *cache), whole);
    const UsdGeomSubset none = UsdFixture::subset(mesh, "None", {});
    EXPECT_EQ(computeUSDPrimBBox(none.GetPrim(), *cache), whole);
    EXPECT_EQ(computeUSDPrimsBBox(*stage, *cache, {outer.GetPath(), path("/none"), outside.GetPath()}),
              box(0, 0, 5, 3, 1, 5));
}

TEST(USDStageTraversalTest, SubsetsOfZeroVertexFacesMeasureTheirMesh)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    // The counts {0, 3} give face 0 no vertices and leave all three indices to face 1.
    const UsdGeomMesh mesh = UsdFixture::mesh(stage, "/Mesh", {GfVec3f(0, 0, 0), GfVec3f(2, 2, 2), GfVec3f(1, 0, 0)},
                                              {0, 3}, {0, 1, 2});
    const auto cache = createUSDGeomBBoxCache(*stage, UsdTimeCode::Default());
    const UsdGeomSubset empty = UsdFixture::subset(mesh, "Empty", {0});
    const std::optional<GfRange3f> range = computeUSDGeomSubsetRange(empty, *cache);
    ASSERT_TRUE(range);
    // The range is present but empty, since face 0 exists and touches no point. The optional alone
    // therefore does not tell whether there is something to measure.
    EXPECT_TRUE(range->IsEmpty());
    EXPECT_EQ(computeUSDPrimBBox(empty.GetPrim(), *cache), box(0, 0, 0, 2, 2, 2));
}

TEST(USDStageTraversalTest, StagesWithUVsAndGprims)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/Mesh", 1);
    EXPECT_TRUE(hasUSDGeomGprim(*stage));
    EXPECT_FALSE(hasUVs(*stage));
    // A single quad has four points, so a vertex primvar needs four values; their contents do not
    // matter here.
    UsdGeomPrimvarsAPI(mesh).CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->vertex)
        .Set(VtArray<GfVec2f>(4));
    EXPECT_TRUE(hasUVs(*stage));
}

} // namespace
