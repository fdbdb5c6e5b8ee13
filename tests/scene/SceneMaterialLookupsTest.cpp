// Material lookups of a scene across its child scenes: paths translated
// between the scenes' namespaces, the scene's own manager first.

#include "scene/SceneGraph/MaterialDefinition.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/UserMaterialDefinition.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/UsdFixtureBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Ptv::SceneGraph;

namespace {

using UsdFixture::stageWithBoundMesh;

std::string idOf(const std::shared_ptr<MaterialDefinition>& definition)
{
    const auto* user = dynamic_cast<const UserMaterialDefinition*>(definition.get());
    return user ? user->getId() : std::string("none");
}

TEST(SceneMaterialLookupsTest, OwnManagerFirstThenChildrenTranslated)
{
    auto parent = std::make_shared<Scene>(stageWithBoundMesh("root", ""), Options());
    auto child = std::make_shared<Scene>(stageWithBoundMesh("Child", ""), Options());
    auto grandchild = std::make_shared<Scene>(stageWithBoundMesh("GC", "wood"), Options());
    child->addScene(grandchild);
    parent->addScene(child);
    const SdfPath mesh("/root/Geo/Mesh");
    // /root/Geo/Mesh is /Child/Geo/Mesh in the child, /GC/Geo/Mesh below.
    EXPECT_EQ(idOf(parent->getMaterialDefinition(mesh)), "wood");
    EXPECT_EQ(parent->getMaterialIDAssignedToUSDPrim(mesh), std::optional<std::string>("wood"));
    EXPECT_TRUE(parent->getMaterialTagColor(mesh).has_value());
    EXPECT_EQ(parent->getMaterialDefinition(SdfPath("/root/Geo/Other")), nullptr);

    // A parent that knows the prim itself answers.
    auto own = std::make_shared<Scene>(stageWithBoundMesh("root", "metal"), Options());
    own->addScene(child);
    EXPECT_EQ(idOf(own->getMaterialDefinition(mesh)), "metal");

    EXPECT_EQ(parent->getAllMaterialIDs(), (std::unordered_set<std::string>{"wood"}));
    EXPECT_EQ(own->getAllMaterialIDs(), (std::unordered_set<std::string>{"metal", "wood"}));
    EXPECT_EQ(grandchild->getUSDShadeMaterialPath("wood"), SdfPath("/GC/Looks/wood"));
    EXPECT_TRUE(parent->getUSDShadeMaterialPath("wood").IsEmpty());
    EXPECT_EQ(grandchild->getMaterialLabel("nothing"), "");
}

TEST(SceneMaterialLookupsTest, MaterialsOfTheComposedStage)
{
    auto parentStage = stageWithBoundMesh("root", "metal", "Own/Mesh");
    auto parent = std::make_shared<Scene>(parentStage, Options());
    auto childStage = stageWithBoundMesh("Child", "wood");
    auto child = std::make_shared<Scene>(childStage, Options());
    auto other = std::make_shared<Scene>(stageWithBoundMesh("Other", "wood"), Options());
    parent->addScene(child);
    parent->addScene(other);

    // Nothing of the children is in the parent's stage yet.
    EXPECT_FALSE(parent->findSrcUSDShadeMaterialPath("wood").has_value());
    EXPECT_FALSE(parent->findUSDShadeMaterialForMaterialID("wood").has_value());
    // The parent's own manager is not asked.
    EXPECT_FALSE(parent->findSrcUSDShadeMaterialPath("metal").has_value());

    // The child's content shows under /root, as in a root scene.
    UsdFixture::reference(parentStage->GetPrimAtPath(SdfPath("/root")), childStage);
    const auto source = parent->findSrcUSDShadeMaterialPath("wood");
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(source->GetPath(), SdfPath("/root/Looks/wood"));
    const auto bound = parent->findUSDShadeMaterialForMaterialID("wood");
    ASSERT_TRUE(bound.has_value());
    EXPECT_EQ(bound->GetPath(), SdfPath("/root/Looks/wood"));

    // Bound per geometry subset in the composed stage: no answer.
    UsdFixture::subset(UsdGeomMesh(parentStage->GetPrimAtPath(SdfPath("/root/Geo/Mesh"))), "half", {0},
                       "materialBind");
    EXPECT_FALSE(parent->findUSDShadeMaterialForMaterialID("wood").has_value());

    // The walk reports each child's prims and answers true when stopped.
    std::vector<std::string> reports;
    EXPECT_TRUE(parent->forAllUSDPrimsUsingMaterialInAllScenes(
        "wood", [&](const std::shared_ptr<Scene>& scene, const SdfPath& prefix, const SdfPath& path) {
            reports.push_back(getSceneLayerName(scene) + " " + prefix.GetString() + " " + path.GetString());
            return false;
        }));
    EXPECT_EQ(reports, (std::vector<std::string>{"scene1 /root /Child/Geo/Mesh"}));
}

TEST(SceneMaterialLookupsTest, WalksOfMaterialsSurviveCallbacksThatEditTheScene)
{
    // Prims using a material in every child: the callback removes the
    // child it is told of; each child is still visited once.
    auto parent = std::make_shared<Scene>(stageWithBoundMesh("root", ""), Options());
    std::vector<std::shared_ptr<Scene>> children;
    for (const char* name : {"A", "B", "C"}) {
        children.push_back(std::make_shared<Scene>(stageWithBoundMesh(name, "wood"), Options()));
        parent->addScene(children.back());
    }
    std::vector<std::string> visited;
    parent->forAllUSDPrimsUsingMaterialInAllScenes(
        "wood", [&](const std::shared_ptr<Scene>& scene, const SdfPath&, const SdfPath& path) {
            visited.push_back(path.GetString());
            parent->removeScene(scene);
            return true;
        });
    EXPECT_EQ(visited, (std::vector<std::string>{"/A/Geo/Mesh", "/B/Geo/Mesh", "/C/Geo/Mesh"}));
    EXPECT_TRUE(parent->getScenes().empty());

    // Tag colours: the first call sets colours of ids of its own (the table
    // grows past its room); each colour of the walk's moment is told once,
    // the new ones not.
    auto scene = std::make_shared<Scene>(stageWithBoundMesh("root", "metal"), Options());
    for (int i = 0; i < 4; ++i)
        scene->setMaterialTagColor("tag" + std::to_string(i), Ptv::Module::ColorRGBA(0, 0, 0, 1));
    std::map<std::string, int> told;
    scene->forAllMaterialTagColors([&](const std::string& id, const Ptv::Module::ColorRGBA&) {
        if (told.empty()) {
            for (int i = 0; i < 32; ++i)
                scene->setMaterialTagColor("added" + std::to_string(i), Ptv::Module::ColorRGBA(1, 1, 1, 1));
        }
        ++told[id];
        return true;
    });
    EXPECT_EQ(told, (std::map<std::string, int>{{"metal", 1}, {"tag0", 1}, {"tag1", 1}, {"tag2", 1}, {"tag3", 1}}));
}

TEST(SceneMaterialLookupsTest, TagColoursAndTextureIds)
{
    auto parent = std::make_shared<Scene>(stageWithBoundMesh("root", "metal"), Options());
    auto child = std::make_shared<Scene>(stageWithBoundMesh("Child", "wood"), Options());
    parent->addScene(child);
    const Ptv::Module::ColorRGBA tag(0.25f, 0.5f, 0.75f, 1);
    child->setMaterialTagColor("wood", tag);
    std::vector<std::string> ids;
    parent->forAllMaterialTagColors([&](const std::string& id, const Ptv::Module::ColorRGBA& color) {
        if (color == tag)
            ids.push_back(id);
        return false;
    });
    EXPECT_EQ(ids, (std::vector<std::string>{"wood"}));

    EXPECT_EQ(getSRGBTextureID("env", false), "env");
    EXPECT_EQ(getSRGBTextureID("env", true), "env-srgb");
    EXPECT_EQ(getSRGBTextureID("env-srgb", true), "env-srgb-srgb");

    EXPECT_TRUE(parent->getUSDTextureAssetPath("env").GetAssetPath().empty());
    parent->setUSDTextureAssetPath("env", SdfAssetPath("sky.exr"));
    EXPECT_EQ(parent->getUSDTextureAssetPath("env").GetAssetPath(), "sky.exr");
    EXPECT_TRUE(parent->removeUSDTextureAssetPath("env"));
    EXPECT_FALSE(parent->removeUSDTextureAssetPath("env"));
}

} // namespace
