/*
 * Tests the shader node registry and the findSdrShaderNode overloads that look nodes up by
 * identifier, by plugin description and by shader prim. The registry is a single instance shared
 * by the whole process, and nodes added by a test are not taken out again. Test nodes therefore
 * need identifiers and families that no other test relies on. Failed lookups are expected to
 * return null.
 */
#include "scene/shaders/SdrShaderNodeLookup.h"

#include "module/PluginDesc.h"
#include "platform/usd/UsdImagingTokens.h"

#include "scene/UsdFixtureBuilder.h"

#include <gtest/gtest.h>

using UsdFixture::path;

namespace Ptv::SceneGraph {
namespace {

// Builds a node with two float inputs. The default flag also picks the version number, 1 for the
// default and 2 otherwise, so two nodes with the same identifier still differ in version.
std::unique_ptr<NdrNode> makeLookupTestNode(const char* id, const char* family, bool isDefault, const char* source)
{
    NdrNodeInfo info;
    info.identifier = TfToken(id);
    info.family = TfToken(family);
    info.version = NdrVersion(isDefault ? 1 : 2, 0, isDefault);
    info.sourceType = TfToken(source);
    std::vector<std::unique_ptr<NdrProperty>> properties;
    // "b" goes in before "a", so declared order and sorted order differ and the order check
    // further down can tell them apart.
    properties.push_back(std::make_unique<SdrShaderProperty>(TfToken("b"), TfToken("float"),
                                                             NdrSdfTypeIndicator(SdfValueTypeNames->Float,
                                                                                 TfToken("float")),
                                                             VtValue(1.0f), false));
    properties.push_back(std::make_unique<SdrShaderProperty>(TfToken("a"), TfToken("float"),
                                                             NdrSdfTypeIndicator(SdfValueTypeNames->Float,
                                                                                 TfToken("float")),
                                                             VtValue(2.0f), false));
    return std::make_unique<SdrShaderNode>(std::move(info), std::move(properties));
}

TEST(SdrRegistryTest, BuiltinNodesDeclareTheirInputsInOrder)
{
    const SdrRegistry& registry = SdrRegistry::GetInstance();
    const SdrShaderNode* preview = registry.GetShaderNodeByIdentifier(UsdImagingTokens->UsdPreviewSurface);
    ASSERT_NE(preview, nullptr);
    // An exact count: giving the built-in node another input, or taking one away, means changing
    // this number too. The same holds for the 40 inputs below.
    EXPECT_EQ(preview->GetInputNames().size(), 14u);
    EXPECT_EQ(preview->GetOutputNames(), (std::vector<TfToken>{TfToken("surface"), TfToken("displacement")}));
    ASSERT_NE(preview->GetShaderInput(TfToken("diffuseColor")), nullptr);
    EXPECT_EQ(preview->GetShaderInput(TfToken("diffuseColor"))->GetTypeAsSdfType().GetSdfType(),
              SdfValueTypeNames->Color3f);
    EXPECT_EQ(preview->GetShaderInput(TfToken("normal"))->GetTypeAsSdfType().GetSdfType(),
              SdfValueTypeNames->Normal3f);
    EXPECT_EQ(preview->GetShaderOutput(TfToken("surface"))->GetType(), TfToken("terminal"));
    EXPECT_EQ(preview->GetInput(TfToken("nothing")), nullptr);

    const SdrShaderNode* standard = registry.GetShaderNodeByIdentifier(TfToken("OstrelStandardMaterial_4_0"));
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->GetFamily(), TfToken("OstrelStandardMaterial"));
    EXPECT_EQ(standard->GetInputNames().size(), 40u);
    for (const char* id : {"UsdUVTexture", "UsdPrimvarReader_float2", "UsdTransform2d"})
        EXPECT_NE(registry.GetShaderNodeByIdentifier(TfToken(id)), nullptr) << id;
}

TEST(SdrRegistryTest, VersionFilterAndTypePriority)
{
    SdrRegistry& registry = SdrRegistry::GetInstance();
    // The first two nodes share an identifier but differ in version and source type, and both must
    // be kept. The third identifier exists only in a version that is not the default.
    registry.AddNode(makeLookupTestNode("lookupFamilyNode", "lookupFamily", true, "glslfx"));
    registry.AddNode(makeLookupTestNode("lookupFamilyNode", "lookupFamily", false, "osl"));
    registry.AddNode(makeLookupTestNode("lookupOldNode", "lookupFamily", false, "osl"));

    // lookupOldNode is left out here because it has no default version.
    EXPECT_EQ(registry.GetNodeIdentifiers(TfToken("lookupFamily"), NdrVersionFilterDefaultOnly),
              std::vector<TfToken>{TfToken("lookupFamilyNode")});
    // With all versions allowed, lookupFamilyNode is still listed once, although two nodes carry
    // that identifier.
    EXPECT_EQ(registry.GetNodeIdentifiers(TfToken("lookupFamily"), NdrVersionFilterAllVersions),
              (std::vector<TfToken>{TfToken("lookupFamilyNode"), TfToken("lookupOldNode")}));
    // The source type list decides before the version does: {"osl"} yields the non-default node,
    // while no list yields the default one. A list that matches nothing gives null and doesn't
    // fall back to another source type.
    const NdrNode* preferred = registry.GetNodeByIdentifier(TfToken("lookupFamilyNode"), {TfToken("osl")});
    ASSERT_NE(preferred, nullptr);
    EXPECT_FALSE(preferred->GetVersion().IsDefault());
    EXPECT_TRUE(registry.GetNodeByIdentifier(TfToken("lookupFamilyNode"))->GetVersion().IsDefault());
    EXPECT_EQ(registry.GetNodeByIdentifier(TfToken("lookupFamilyNode"), {TfToken("mdl")}), nullptr);
    // Inputs keep the declared order, not sorted.
    EXPECT_EQ(preferred->GetInputNames(), (std::vector<TfToken>{TfToken("b"), TfToken("a")}));
}

TEST(SdrShaderNodeLookupTest, ByIdentifierAndPluginDesc)
{
    EXPECT_EQ(findSdrShaderNode(UsdImagingTokens->UsdPreviewSurface, {})->GetIdentifier(),
              UsdImagingTokens->UsdPreviewSurface);
    EXPECT_EQ(findSdrShaderNode(TfToken("NoSuchShader"), {}), nullptr);

    struct Case
    {
        const char* identifier;
        const char* expected; // empty: no node
    };
    // The "usd::" prefix is required and is cut off before the lookup. "usd::UsdUVTexture" finds
    // the node UsdUVTexture, while the bare "UsdUVTexture" finds nothing, even though the registry
    // has that node.
    const Case cases[] = {{"usd::UsdUVTexture", "UsdUVTexture"},
                          {"usd::OstrelStandardMaterial_4_0", "OstrelStandardMaterial_4_0"},
                          {"UsdUVTexture", ""},
                          {"usd::NoSuchShader", ""}};
    for (const Case& c : cases)
    {
        const auto desc = std::make_shared<Ptv::Module::PluginDesc>(c.identifier, c.identifier);
        const SdrShaderNode* node = findSdrShaderNode(desc, {});
        if (std::string(c.expected).empty()) {
            EXPECT_EQ(node, nullptr) << c.identifier;
        } else
        {
            ASSERT_NE(node, nullptr) << c.identifier;
            EXPECT_EQ(node->GetIdentifier(), TfToken(c.expected));
        }
    }
    // The null pointer is given its full type so that the plugin description overload is the one
    // called.
    EXPECT_EQ(findSdrShaderNode(std::shared_ptr<Ptv::Module::PluginDesc>(), {}), nullptr);
}

TEST(SdrShaderNodeLookupTest, ByShaderPrim)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdShadeShader shader = UsdShadeShader::Define(stage, path("/Looks/Shader"));
    EXPECT_EQ(findSdrShaderNode(shader, {}), nullptr); // no authored id
    // The id is set on the same prim whose lookup has just failed, so an earlier miss must not be
    // remembered.
    ASSERT_TRUE(shader.SetShaderId(UsdImagingTokens->UsdTransform2d));
    const SdrShaderNode* node = findSdrShaderNode(shader, {});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetIdentifier(), UsdImagingTokens->UsdTransform2d);
    // A default-constructed shader refers to no prim and must give null, just like a prim without
    // an id.
    EXPECT_EQ(findSdrShaderNode(UsdShadeShader(), {}), nullptr);
}

} // namespace
} // namespace Ptv::SceneGraph
