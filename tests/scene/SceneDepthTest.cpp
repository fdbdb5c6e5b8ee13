// Structure a file or an editor can make deep, walked, copied and removed
// on a small stack: namespaces thousands of prims deep (their descendants
// walked, their empty ancestors removed, through the USD tools and through a
// root scene's overrides) and shading networks thousands of shaders long
// (walked upstream, copied, deleted, their material copied).

#include "scene/SceneGraph/Scene.h"
#include "scene/sync/USDMaterialInstance.h"
#include "scene/sync/USDPrimNaming.h"
#include "scene/sync/USDShaderGraph.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/usd/USDMaterialReading.h"
#include "scene/usdtools/PrimTests.h"

#include "scene/UsdFixtureBuilder.h"
#include "support/RunOnStack.h"

#include "platform/usd/UsdImagingTokens.h"
#include "platform/usd/UsdPrimRange.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Ptv::SceneGraph;
using UsdFixture::path;

namespace {

constexpr int primDepth = 2000;
constexpr int shaderDepth = 3000;
/// A copy nests each copied shader below the one it feeds: its namespace is
/// as deep as the chain.
constexpr int copiedShaderDepth = 1000;

/// The path of a chain of `depth` prims named n0, n1, ... below the base.
SdfPath chainPath(const SdfPath& base, int depth)
{
    SdfPath at = base;
    for (int level = 0; level < depth; ++level)
        at = at.AppendChild(TfToken("n" + std::to_string(level)));
    return at;
}

TEST(SceneDepthTest, DeepNamespacesAreWalkedAndTheirEmptyAncestorsRemoved)
{
    const UsdStageRefPtr stage = createDefaultUSDStage();
    const SdfPath leaf = chainPath(path("/root"), primDepth);
    stage->DefinePrim(leaf, TfToken("Scope"));
    const UsdPrim top = stage->GetPrimAtPath(path("/root/n0"));
    std::vector<SdfPath> below;
    bool valid = false;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        below = Ptv::USDTools::getAllChildrenPaths(top);
        valid = Ptv::USDTools::hasValidChildren(top);
    }));
    ASSERT_EQ(below.size(), size_t(primDepth - 1));
    EXPECT_EQ(below.front(), path("/root/n0/n1"));
    EXPECT_EQ(below.back(), leaf);
    EXPECT_TRUE(valid);

    // Overs all the way down: removing the deepest takes every one of them.
    const UsdStageRefPtr overs = createDefaultUSDStage();
    overs->OverridePrim(leaf);
    bool removed = false;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] { removed = removeUSDPrimAndEmptyParents(*overs, leaf); }));
    EXPECT_TRUE(removed);
    EXPECT_FALSE(overs->GetPrimAtPath(path("/root/n0")).IsValid());
    EXPECT_TRUE(overs->GetPrimAtPath(path("/root")).IsValid());
}

TEST(SceneDepthTest, ARootScenesOverrideOfADeepMeshGoesWithItsAncestors)
{
    // A child whose mesh lies deep below its default prim, bound to the
    // material "A"; an instance overriding "A" authors the binding over at
    // the mesh's depth in "layers", and removing the instance removes it with
    // the overs above it.
    const UsdStageRefPtr stage = createDefaultUSDStage();
    const SdfPath mesh = chainPath(path("/root"), primDepth).AppendChild(TfToken("Mesh"));
    UsdFixture::bind(UsdFixture::quadRow(stage, mesh.GetString(), 1).GetPrim(),
                     UsdFixture::material(stage, "/root/Looks/A"));
    const auto root = Scene::createRootScene();
    root->addScene(std::make_shared<Scene>(stage, Options()));
    USDMaterialInstance instance;
    instance.shaderId = UsdImagingTokens->UsdPreviewSurface.GetString();
    root->addUSDMaterialInstance("A", instance, {});
    const UsdStageRefPtr& layers = root->getLayerScene(Scene::LayersLayer)->getUSDStage();
    ASSERT_TRUE(layers->GetPrimAtPath(mesh).IsValid());
    bool removed = false;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] { removed = root->removeUSDMaterialInstance("A"); }));
    EXPECT_TRUE(removed);
    EXPECT_FALSE(layers->GetRootLayer()->GetPrimAtPath(path("/root/n0")));
}

/// A material holding a chain of shaders, each one's input "in" fed by the
/// next one's output "out"; the last one, a UV texture, reads the
/// material's input "x".
class ShaderChainTest : public ::testing::Test
{
protected:
    void makeChain(int depth)
    {
        material.CreateInput(TfToken("x"), SdfValueTypeNames->Float).Set(2.0f);
        for (int k = 0; k < depth; ++k) {
            const UsdShadeShader shader = UsdShadeShader::Define(stage, path("/Mat/S" + std::to_string(k)));
            shader.CreateIdAttr(VtValue(TfToken(k + 1 == depth ? "UsdUVTexture" : "Mix")));
            shader.CreateOutput(TfToken("out"), SdfValueTypeNames->Float);
            shaders.push_back(shader);
        }
        for (int k = 0; k + 1 < depth; ++k)
            shaders[size_t(k)]
                .CreateInput(TfToken("in"), SdfValueTypeNames->Float)
                .ConnectToSource(shaders[size_t(k + 1)].ConnectableAPI(), TfToken("out"),
                                 UsdShadeAttributeType::Output);
        shaders.back().CreateInput(TfToken("in"), SdfValueTypeNames->Float).ConnectToSource(material.GetInput(TfToken("x")));
        material.CreateSurfaceOutput().ConnectToSource(shaders.front().ConnectableAPI(), TfToken("out"));
    }

    /// The shaders in the prim's subtree.
    static size_t shadersBelow(const UsdPrim& prim)
    {
        size_t count = 0;
        for (const UsdPrim& each : UsdPrimRange(prim))
            count += each.IsA<UsdShadeShader>() ? 1 : 0;
        return count;
    }

    UsdStageRefPtr stage = UsdFixture::stage();
    UsdShadeMaterial material = UsdShadeMaterial::Define(stage, path("/Mat"));
    std::vector<UsdShadeShader> shaders;
};

TEST_F(ShaderChainTest, ALongChainIsWalkedUpstreamInOrder)
{
    makeChain(shaderDepth);
    std::vector<std::string> visited;
    std::vector<UsdShadeShader> textures;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        forAllUpstreamUSDShadeShaders(shaders.front(), TfToken("in"),
                                      [&visited](const UsdShadeShader& shader, const UsdShadeConnectionSourceInfo&) {
                                          visited.push_back(shader.GetPrim().GetName().GetString());
                                          return true;
                                      });
        textures = findUVTextureUSDShadeShaders(shaders.front().GetInput(TfToken("in")));
    }));
    ASSERT_EQ(visited.size(), size_t(shaderDepth - 1));
    EXPECT_EQ(visited.front(), "S1");
    EXPECT_EQ(visited.back(), "S" + std::to_string(shaderDepth - 1));
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures.front().GetPath(), shaders.back().GetPath());
}

TEST_F(ShaderChainTest, ALongChainIsDeleted)
{
    makeChain(shaderDepth);
    bool deleted = false;
    ASSERT_TRUE(
        TestSupport::runOnSmallStack([&] { deleted = deleteUSDShadeShaderInputGraph(shaders.front(), TfToken("in")); }));
    EXPECT_TRUE(deleted);
    // Every shader upstream of the first one went.
    EXPECT_TRUE(shaders.front().GetPrim().IsValid());
    EXPECT_EQ(shadersBelow(material.GetPrim()), 1u);
}

TEST_F(ShaderChainTest, ALongChainIsCopied)
{
    makeChain(copiedShaderDepth);
    const UsdShadeShader target = UsdShadeShader::Define(stage, path("/Other/Target"));
    bool copied = false;
    ASSERT_TRUE(TestSupport::runOnSmallStack(
        [&] { copied = copyUSDShadeShaderInput(shaders.front(), TfToken("in"), target, TfToken("in")); }));
    EXPECT_TRUE(copied);
    // One shader per link, each fed by the next.
    size_t length = 0;
    UsdShadeInput input = target.GetInput(TfToken("in"));
    while (input.HasConnectedSource()) {
        const UsdShadeShader next(input.GetConnectedSources().front().source.GetPrim());
        input = next.GetInput(TfToken("in"));
        ++length;
    }
    EXPECT_EQ(length, size_t(copiedShaderDepth - 1));
}

TEST_F(ShaderChainTest, AMaterialOfALongChainIsCopied)
{
    makeChain(copiedShaderDepth);
    std::optional<UsdShadeMaterial> copy;
    const UsdStageRefPtr destination = UsdFixture::stage();
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] { copy = copyUSDShadeMaterial(material, destination, path("/Copy")); }));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->GetInput(TfToken("x")).IsDefined()) << "the input the chain reads came along";
    EXPECT_EQ(shadersBelow(copy->GetPrim()), size_t(copiedShaderDepth));
}

} // namespace
