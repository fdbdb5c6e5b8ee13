/*
 * Checks how shader nodes in the USD registry are walked and turned into plug-in descriptions.
 * Small helpers create properties and nodes and put them into the process-wide SdrRegistry; a
 * visitor or builder then walks one node family, and the tests compare the recorded callbacks or
 * the finished descriptors with expected lists. Nothing takes the nodes out again, so they stay
 * visible to later tests in the same process, and the tests that register nodes use family names
 * and identifiers of their own. The last test needs no nodes of its own: it compares the
 * ready-made managers with PredefinedUSDShader and with the registry's node counts.
 */
#include "scene/shaders/PluginDescMgrBuilder.h"

#include "scene/shaders/PredefinedUSDShader.h"

#include "platform/usd/UsdImagingTokens.h"

#include <gtest/gtest.h>

namespace Ptv::SceneGraph {
namespace {

// The Sdf type is given twice, as the property's type token and in the type indicator, so both
// views of the property agree. The default value stays an empty VtValue.
std::unique_ptr<NdrProperty> builderTestProperty(const char* name, SdfValueTypeName type, bool isOutput = false)
{
    return std::make_unique<SdrShaderProperty>(TfToken(name), TfToken(type.GetAsToken().GetString()),
                                               NdrSdfTypeIndicator(type, type.GetAsToken()), VtValue(), isOutput);
}

// The registry takes ownership of the node, so the returned pointer is borrowed and must not be
// deleted. Reusing an identifier in another test would clash with the node already registered.
const NdrNode* addBuilderTestNode(NdrNodeInfo info, std::vector<std::unique_ptr<NdrProperty>> properties = {})
{
    return SdrRegistry::GetInstance().AddNode(std::make_unique<SdrShaderNode>(std::move(info), std::move(properties)));
}

// Fields not set here keep their defaults; tests that need a context, source type or metadata fill
// them in before the node is built.
NdrNodeInfo builderTestInfo(const char* id, const char* family, const char* name = "")
{
    NdrNodeInfo info;
    info.identifier = TfToken(id);
    info.family = TfToken(family);
    info.name = name;
    return info;
}

// Goes through getOrdered() because the order of the names is part of what the callers compare.
std::vector<std::string> namesOf(const Module::PropertyDescMapT<Module::PropertyDesc>& table)
{
    std::vector<std::string> names;
    for (const auto& desc : table.getOrdered())
        names.push_back(desc->getName());
    return names;
}

// Turns each callback into one string, so a whole walk can be compared as a list, order included.
// Setting acceptVisit to false before visit() makes beginVisit() refuse the walk.
class RecordingRegistryVisitor : public NodeRegistryVisitor
{
public:
    bool beginVisit(NdrRegistry&, const TfToken&, NdrVersionFilter, const std::vector<TfToken>&) override
    {
        calls.push_back("beginVisit");
        return acceptVisit;
    }
    void endVisit() override { calls.push_back("endVisit"); }
    bool beginNode(const NdrNode* const& node) override
    {
        calls.push_back("node " + node->GetIdentifier().GetString());
        return true;
    }
    // The kind is written as its number: the walk test expects 0 for an input and 1 for an output,
    // as in "0 in" and "1 out".
    void visitProperty(const NdrNode* const&, const NdrProperty* const& property, int kind) override
    {
        calls.push_back(std::to_string(kind) + " " + property->GetName().GetString());
    }
    bool acceptVisit = true;
    std::vector<std::string> calls;
};

TEST(NodeRegistryVisitorTest, WalkOrderAndFilters)
{
    std::vector<std::unique_ptr<NdrProperty>> properties;
    properties.push_back(builderTestProperty("in", SdfValueTypeNames->Float));
    properties.push_back(builderTestProperty("out", SdfValueTypeNames->Float, true));
    // Registered as b, a, Z so that the expected order cannot come from registration. The walk
    // must yield Z_walk, a_walk, b_walk, which is byte order: 'Z' is 0x5A and sorts before 'a' at
    // 0x61.
    addBuilderTestNode(builderTestInfo("b_walk", "walkFamily"), std::move(properties));
    addBuilderTestNode(builderTestInfo("a_walk", "walkFamily"));
    addBuilderTestNode(builderTestInfo("Z_walk", "walkFamily"));
    addBuilderTestNode(builderTestInfo("other_walk", "otherWalkFamily"));

    struct Case
    {
        const char* family;
        std::vector<TfToken> identifiers;
        bool accept;
        std::vector<std::string> calls;
    };
    // An empty identifier list means the whole family. A filled one narrows the family and does
    // not widen it: other_walk is listed but belongs to otherWalkFamily, so a_walk alone is
    // visited. A refused visit gets no endVisit, while an accepted visit that finds no nodes still
    // does.
    const std::vector<Case> cases = {
        {"walkFamily", {}, true,
         {"beginVisit", "node Z_walk", "node a_walk", "node b_walk", "0 in", "1 out", "endVisit"}},
        {"walkFamily", {TfToken("a_walk"), TfToken("other_walk")}, true, {"beginVisit", "node a_walk", "endVisit"}},
        {"walkFamily", {}, false, {"beginVisit"}},
        {"noSuchWalkFamily", {}, true, {"beginVisit", "endVisit"}},
    };
    for (const Case& c : cases)
    {
        RecordingRegistryVisitor visitor;
        visitor.acceptVisit = c.accept;
        visitor.visit(SdrRegistry::GetInstance(), TfToken(c.family), c.identifiers, NdrVersionFilterDefaultOnly, {});
        EXPECT_EQ(visitor.calls, c.calls) << c.family;
    }
}

TEST(PluginDescMgrBuilderTest, DescriptionOfANode)
{
    NdrNodeInfo info = builderTestInfo("describedNode", "describedFamily", "Described");
    info.context = TfToken("pattern");
    info.sourceType = TfToken("osl");
    info.sourceCode = "code";
    // Two keys collide with fields of the node info, and they resolve differently: "name" keeps
    // the metadata value, with the node's own name going to displayName, whereas "group" is
    // replaced by the family, so "g" must not survive.
    info.metadata = {{TfToken("name"), "from metadata"}, {TfToken("group"), "g"}, {TfToken("extra"), "e"}};
    const NdrNode* node = addBuilderTestNode(info);
    const auto desc = createPluginDescForNdrNode(node);
    EXPECT_EQ(desc->getIdentifier(), "usd::describedNode");
    EXPECT_EQ(desc->getPluginKind(), "usd::describedNode");
    const Module::Metadata& metadata = desc->getMetadata();
    EXPECT_EQ(metadata.get("name"), "from metadata");
    EXPECT_EQ(metadata.get("displayName"), "Described");
    EXPECT_EQ(metadata.get("group"), "describedFamily");
    EXPECT_EQ(metadata.get("family"), "describedFamily");
    EXPECT_EQ(metadata.get("context"), "pattern");
    EXPECT_EQ(metadata.get("sourceType"), "osl");
    EXPECT_EQ(metadata.get("sourceCode"), "code");
    EXPECT_EQ(metadata.get("extra"), "e");
    bool found = false;
    // The URI is checked for presence alone, through the out parameter; its value is not compared.
    metadata.get("resolvedDefinitionURI", &found);
    EXPECT_TRUE(found);

    // Not registered: an empty identifier in the registry would answer the
    // lookups of unscoped plug-in identifiers elsewhere.
    const SdrShaderNode bareNode(builderTestInfo("", ""), {});
    const auto bare = createPluginDescForNdrNode(&bareNode);
    EXPECT_EQ(bare->getIdentifier(), "usd");
    EXPECT_EQ(bare->getMetadata().get("family", &found), "");
    EXPECT_TRUE(found);
    // Looks into the raw values because an absent key has to be told from one that is present but
    // empty, as "family" is here.
    for (const char* key : {"group", "displayName"})
        EXPECT_FALSE(bare->getMetadata().getValues().count(key)) << key;
    EXPECT_TRUE(bare->getInputs().empty());
}

TEST(PluginDescMgrBuilderTest, InputsKeepRegistryOrderAndDropUndefinedTypes)
{
    std::vector<std::unique_ptr<NdrProperty>> properties;
    properties.push_back(builderTestProperty("b", SdfValueTypeNames->Float));
    // Matrix3d stands for a type the builder does not map. The property must vanish without
    // disturbing its neighbours, leaving "b", "a" in registration order rather than sorted, and
    // "out" must land among the outputs.
    properties.push_back(builderTestProperty("undefined", SdfValueTypeNames->Matrix3d));
    properties.push_back(builderTestProperty("a", SdfValueTypeNames->Color3f));
    properties.push_back(builderTestProperty("out", SdfValueTypeNames->Float, true));
    addBuilderTestNode(builderTestInfo("orderNode", "orderFamily"), std::move(properties));
    Module::PluginDescMgr manager;
    PluginDescMgrBuilder builder(&manager);
    builder.visit(SdrRegistry::GetInstance(), TfToken("orderFamily"), {}, NdrVersionFilterDefaultOnly, {});
    ASSERT_EQ(manager.size(), 1u);
    const auto desc = manager.getPluginDesc("usd::orderNode");
    ASSERT_TRUE(desc);
    EXPECT_EQ(namesOf(desc->getInputs()), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(namesOf(desc->getOutputs()), std::vector<std::string>{"out"});
}

TEST(PluginDescMgrBuilderTest, PredefinedManagerFollowsThePredefinedOrder)
{
    const auto manager = createPredefinedUSDShaderPluginDescMgr();
    const auto identifiers =
        SdrRegistry::GetInstance().GetNodeIdentifiers(TfToken("OstrelStandardMaterial"), NdrVersionFilterDefaultOnly);
    // The extra one is UsdPreviewSurface, which lies outside the standard family. The family's
    // count is read from the registry instead of being fixed, so further registered versions do
    // not break the sum.
    EXPECT_EQ(manager->size(), identifiers.size() + 1);
    for (const TfToken& id : identifiers)
        EXPECT_TRUE(manager->getPluginDesc("usd::" + id.GetString())) << id;

    struct Case
    {
        const char* identifier;
        int type;
    };
    for (const Case& c : {Case{"usd::UsdPreviewSurface", 1}, Case{"usd::OstrelStandardMaterial_4_0", 2}})
    {
        const auto desc = manager->getPluginDesc(c.identifier);
        ASSERT_TRUE(desc) << c.identifier;
        std::vector<std::string> expected;
        const PredefinedUSDShader& predefined = PredefinedUSDShader::get(PredefinedUSDShader::getRegistry(), c.type);
        // Extra flags are part of this walk but not expected in the descriptor, so they are
        // skipped: the 42 entries of type 2 leave 40 names. Returning true keeps the walk going.
        predefined.forEachInput([&](const TfToken& name, const PredefinedUSDShader::ShaderInputDesc& input) {
            if (!input.isExtraProperty())
                expected.push_back(name.GetString());
            return true;
        });
        EXPECT_EQ(namesOf(desc->getInputs()), expected) << c.identifier;
    }
    // The whole registry: every default-version node once, the UV texture too.
    const auto all = createUSDShaderPluginDescMgr();
    EXPECT_EQ(all->size(), SdrRegistry::GetInstance().GetNodeIdentifiers().size());
    const auto texture = all->getPluginDesc("usd::UsdUVTexture");
    ASSERT_TRUE(texture);
    EXPECT_EQ(namesOf(texture->getInputs()).front(), "file");
}

} // namespace
} // namespace Ptv::SceneGraph
