/*
 * Checks the manager that scans a stage for bound materials and keeps a record for each material
 * ID, with a definition and a tag colour. The constructor does the scan, so the stage is filled
 * first, and prims bound later are handed over through addUSDPrimMaterials(). A tag colour comes
 * from the material's own shader or else from a palette dealt out in turn, and it can be replaced
 * by ID or by prim path. The manager also holds asset paths by ID and announces their changes
 * through a signal.
 */
#include "scene/sync/USDMaterialMgr.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/UserMaterialDefinition.h"
#include "scene/sync/USDTextureNetwork.h"

#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/UsdImagingTokens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace Ptv::SceneGraph;
using Ptv::Module::ColorRGBA;
using UsdFixture::path;

namespace {

// Arrays compare component by component and are printed in a failure message.
std::array<float, 4> components(const ColorRGBA& color)
{
    return {color.r, color.g, color.b, color.a};
}

// A missing colour becomes -1 in each component. That matches no expected colour, so the check
// fails without an empty optional being read.
std::array<float, 4> components(const std::optional<ColorRGBA>& color)
{
    return color ? components(*color) : std::array<float, 4>{-1, -1, -1, -1};
}

/// Meshes /root/Mesh<i>, mesh i bound to /root/Looks/M<i % materials>.
UsdStageRefPtr meshesBoundTo(int meshes, int materials)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    for (int i = 0; i < meshes; ++i) {
        const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/root/Mesh" + std::to_string(i), 1);
        const std::string materialPath = "/root/Looks/M" + std::to_string(i % materials);
        // Looked up before it is made, so that meshes whose index wraps round share one prim: with
        // 10 meshes and 9 materials, mesh 9 gets 9 % 9 = 0, which is M0.
        UsdShadeMaterial material = UsdShadeMaterial::Get(stage, path(materialPath));
        if (!material)
            material = UsdFixture::material(stage, materialPath);
        UsdFixture::bind(mesh.GetPrim(), material);
    }
    return stage;
}

TEST(USDMaterialMgrTest, UncolouredMaterialsTakeThePaletteInTurn)
{
    // Nine materials against a palette of eight colours: M8 wraps round to red, the first entry.
    const UsdStageRefPtr stage = meshesBoundTo(10, 9);
    const USDMaterialMgr manager(stage);
    const std::array<float, 4> expected[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1},
                                             {0, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, {1, 0, 0, 1}};
    // Mesh 9 shares M0: no new record, no palette entry.
    for (int i = 0; i < 10; ++i) {
        const SdfPath mesh = path("/root/Mesh" + std::to_string(i));
        EXPECT_EQ(manager.getMaterialIDAssignedToUSDPrim(mesh), "M" + std::to_string(i % 9)) << i;
        EXPECT_EQ(components(manager.getMaterialTagColor(mesh)), expected[i % 9]) << i;
    }
    std::unordered_set<std::string> ids;
    manager.collectMaterialIDs(ids);
    EXPECT_EQ(ids.size(), 9u);
    const USDMaterialMgr::MaterialRecord& record = manager.findMaterialRecord("M3");
    EXPECT_EQ(record.userMaterialID, "M3");
    EXPECT_EQ(record.info.path, path("/root/Looks/M3"));
    EXPECT_EQ(manager.getMaterialInfo("M3").name, "M3");
    // The ways in by prim path, by ID and through the record have to agree on one definition.
    EXPECT_EQ(manager.getMaterialDefinition(path("/root/Mesh3")), record.definition);
    EXPECT_EQ(manager.getMaterialDefinitionForMaterialID("M3"), record.definition);
    // An unknown ID still yields a record, so callers must test its definition, not the reference.
    EXPECT_FALSE(manager.findMaterialRecord("unknown").definition);
    EXPECT_FALSE(manager.getMaterialDefinition(path("/root/Nothing")));
    EXPECT_FALSE(manager.getMaterialIDAssignedToUSDPrim(path("/root/Nothing")));

    std::vector<std::string> usingM0;
    EXPECT_TRUE(manager.forAllUSDPrimsUsingMaterial("M0", [&usingM0](const SdfPath& prim) {
        usingM0.push_back(prim.GetString());
        return true;
    }));
    // The order of the visit is left open, hence the sort.
    std::sort(usingM0.begin(), usingM0.end());
    EXPECT_EQ(usingM0, (std::vector<std::string>{"/root/Mesh0", "/root/Mesh9"}));
    // The result tells whether the visit ran to its end: false once a callback stops it, and true
    // for an ID that no prim uses, where the callback is not called.
    EXPECT_FALSE(manager.forAllUSDPrimsUsingMaterial("M0", [](const SdfPath&) { return false; }));
    EXPECT_TRUE(manager.forAllUSDPrimsUsingMaterial("unused", [](const SdfPath&) {
        ADD_FAILURE();
        return true;
    }));
}

TEST(USDMaterialMgrTest, ColouredMaterialsKeepTheirColour)
{
    UsdStageRefPtr stage = meshesBoundTo(1, 1);
    const UsdShadeMaterial coloured = UsdFixture::material(stage, "/root/Looks/Coloured");
    const std::optional<UsdShadeShader> shader =
        createUSDSurfaceShader(stage, coloured.GetPath(), UsdImagingTokens->UsdPreviewSurface);
    ASSERT_TRUE(shader);
    // In UsdShade the surface shader of a material is the one connected to its surface output. A
    // shader that merely lies below the material does not count, and the colour would not be
    // found.
    coloured.CreateOutput(TfToken("surface"), SdfValueTypeNames->Token)
        .ConnectToSource(shader->ConnectableAPI(), TfToken("surface"));
    shader->CreateInput(TfToken("diffuseColor"), SdfValueTypeNames->Color3f).Set(GfVec3f(0.5f, 0.5f, 0.5f));
    UsdFixture::bind(UsdFixture::quadRow(stage, "/root/A", 1).GetPrim(), coloured);
    UsdFixture::bind(UsdFixture::quadRow(stage, "/root/B", 1).GetPrim(),
                     UsdFixture::material(stage, "/root/Looks/Plain"));

    USDMaterialMgr manager(stage);
    // The shader input has three components; the alpha of 1 is added to them.
    EXPECT_EQ(components(manager.getMaterialTagColor(path("/root/A"))), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1}));
    // Mesh0's material took red, the coloured one none: Plain gets green.
    EXPECT_EQ(components(manager.getMaterialTagColor(path("/root/Mesh0"))), (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(components(manager.getMaterialTagColor(path("/root/B"))), (std::array<float, 4>{0, 1, 0, 1}));

    // Meshes added later are registered once.
    const UsdGeomMesh late = UsdFixture::quadRow(stage, "/root/Late", 1);
    UsdFixture::bind(late.GetPrim(), UsdFixture::material(stage, "/root/Looks/Late"));
    // The scan in the constructor ran before this mesh existed, so the mesh has to be handed over
    // explicitly.
    manager.addUSDPrimMaterials(late.GetPrim());
    // The palette goes on where the scan left off: red and green are taken, so blue is next.
    EXPECT_EQ(components(manager.getMaterialTagColor(late.GetPath())), (std::array<float, 4>{0, 0, 1, 1}));
    EXPECT_EQ(manager.collectUSDMeshMaterialInfo(late.GetPrim()).materialName, "Late");
}

TEST(USDMaterialMgrTest, TagColoursOfDefinitionsAndOfPrimsWithout)
{
    const UsdStageRefPtr stage = meshesBoundTo(2, 2);
    USDMaterialMgr manager(stage);
    // Set by ID, the colour reaches Mesh1 through the material bound to it.
    manager.setMaterialTagColor(std::string("M1"), ColorRGBA(0.25f, 0.25f, 0.25f, 1));
    EXPECT_EQ(components(manager.getMaterialTagColor(path("/root/Mesh1"))),
              (std::array<float, 4>{0.25f, 0.25f, 0.25f, 1}));
    // Set by prim path, the colour goes to the material of the prim: the visit below reports it
    // under M0, not under the mesh.
    manager.setMaterialTagColor(path("/root/Mesh0"), ColorRGBA(0.5f, 0, 0, 1));
    EXPECT_EQ(components(manager.getMaterialTagColor(path("/root/Mesh0"))), (std::array<float, 4>{0.5f, 0, 0, 1}));

    // Prims without definition share the colour stored under "".
    EXPECT_FALSE(manager.getMaterialTagColor(path("/root/Unknown")));
    manager.setMaterialTagColor(path("/root/Unknown"), ColorRGBA(0, 0, 0.5f, 1));
    EXPECT_EQ(components(manager.getMaterialTagColor(path("/root/Other"))), (std::array<float, 4>{0, 0, 0.5f, 1}));
    // An ID without a record gets an entry of its own and does not fall back to the one under the
    // empty ID.
    manager.setMaterialTagColor(std::string("NoRecord"), ColorRGBA(0, 0.5f, 0, 1));

    std::map<std::string, std::array<float, 4>> colours;
    manager.forAllMaterialTagColors([&colours](const std::string& id, const ColorRGBA& colour) {
        colours[id] = components(colour);
        return true;
    });
    // The visit joins the colours of definitions with those stored without one. Both palette
    // colours are gone, since each was replaced above.
    const std::map<std::string, std::array<float, 4>> expected{{"", {0, 0, 0.5f, 1}},
                                                               {"NoRecord", {0, 0.5f, 0, 1}},
                                                               {"M0", {0.5f, 0, 0, 1}},
                                                               {"M1", {0.25f, 0.25f, 0.25f, 1}}};
    EXPECT_EQ(colours, expected);
    int calls = 0;
    // ++calls < 0 is already false on the first call, so the visit stops after one of the four
    // entries.
    manager.forAllMaterialTagColors([&calls](const std::string&, const ColorRGBA&) { return ++calls < 0; });
    EXPECT_EQ(calls, 1);
}

TEST(USDMaterialMgrTest, ABoundSubsetWithoutIntIndicesRegistersNothingOfItsMesh)
{
    UsdStageRefPtr stage = meshesBoundTo(1, 1);
    const UsdGeomMesh broken = UsdFixture::quadRow(stage, "/root/Broken", 2);
    const UsdGeomSubset subset = UsdFixture::subset(broken, "bound", {0}, "materialBind");
    UsdFixture::bind(subset.GetPrim(), UsdFixture::material(stage, "/root/Looks/B"));
    // Indices of another type: a file may author them so.
    subset.GetPrim().RemoveProperty(TfToken("indices"));
    // The attribute exists and has a value, but not as the int array a subset's indices are read
    // as. The material binding of the subset is left intact.
    subset.GetPrim().CreateAttribute(TfToken("indices"), SdfValueTypeNames->FloatArray, false).Set(VtArray<float>{0});

    // Building a scene scans the stage through its material manager.
    std::unique_ptr<Scene> scene;
    // An exception that escaped the scan would keep the whole scene from opening because of one
    // mesh.
    ASSERT_NO_THROW(scene = std::make_unique<Scene>(stage, Options()));
    EXPECT_EQ(scene->getMaterialIDAssignedToUSDPrim(path("/root/Mesh0")), "M0");
    // The bad mesh is left out, bound subset included, while Mesh0 beside it is registered as
    // usual.
    EXPECT_FALSE(scene->getMaterialIDAssignedToUSDPrim(subset.GetPath()));
    USDMaterialMgr manager(stage);
    // Handing the mesh over directly must not throw either, and must leave the entries of other
    // meshes in place.
    EXPECT_NO_THROW(manager.addUSDPrimMaterials(broken.GetPrim()));
    EXPECT_EQ(manager.getMaterialIDAssignedToUSDPrim(path("/root/Mesh0")), "M0");
}

TEST(USDMaterialMgrTest, AssetPathChangesAreAnnouncedOnce)
{
    USDMaterialMgr manager(UsdFixture::stage());
    std::vector<std::string> changes;
    manager.assetPathChanged.connect([&changes](const std::string& id) { changes.push_back(id); });

    manager.setAssetPath("dome", SdfAssetPath("sky.exr", "/r/sky.exr"));
    // Authored and resolved path are both the same, so this is no change and sends no signal.
    manager.setAssetPath("dome", SdfAssetPath("sky.exr", "/r/sky.exr"));
    EXPECT_EQ(changes, std::vector<std::string>{"dome"});
    // Only the resolved path differs, and that counts as a change.
    manager.setAssetPath("dome", SdfAssetPath("sky.exr", "/other/sky.exr"));
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(manager.getAssetPath("dome").GetResolvedPath(), "/other/sky.exr");

    // Removing an absent ID reports false and stays silent.
    EXPECT_FALSE(manager.removeAssetPath("absent"));
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_TRUE(manager.removeAssetPath("dome"));
    // Two changes and one removal: the removal is announced with the same ID as a set, so a
    // listener has to ask for the path to tell them apart.
    EXPECT_EQ(changes, (std::vector<std::string>{"dome", "dome", "dome"}));
    // After the removal the lookup returns an empty path and does not fail.
    EXPECT_TRUE(manager.getAssetPath("dome").GetAssetPath().empty());
}

} // namespace
