// Node generators: the conversion the provider chooses between two pins of
// different types (texture lookups, conversion constructors, struct member
// selectors), the nodes each inserts and links, and the link rule that
// counts on them.
#include "MDLGraphFixture.h"

#include "core/RegisteredComponents.h"
#include "iray/types/MDLNames.h"
#include "mdldata/content/MDLGraphNodeImplementationSelector.h"
#include "mdldatacontrol/MDLGraphNodeControllerInstance.h"
#include "mdldatacontrol/MDLGraphNodeControllerSelector.h"
#include "mdldatacontrol/MDLGraphNodeGeneratorProvider.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

using namespace MDLGraphTesting;
using Zel::MDLDataControl::MDLGraphNodeController;
using Zel::MDLDataControl::MDLGraphNodeControllerInstance;
using Zel::MDLDataControl::MDLGraphNodeControllerSelector;
using Zel::MDLDataControl::MDLGraphNodeGeneratorProvider;

namespace {

// The tests add a source and a target node to a graph with a renderer, ask the graph controller
// for a generator between them, run generate() and follow the new links backwards with feeder().
// The imported module has one function for each target type (color, float3, int, float), each with
// a single defaulted parameter, so a test picks the wanted conversion by picking the function.
// generate() both inserts the nodes and links them, so the tests make no link themselves.
const char* const TargetsModuleSource = R"(mdl 1.7;
export color tint(color c = color(1.0)) = c;
export float3 bend(float3 n = float3(0.0)) = n;
export int count(int n = 0) = n;
export float scale(float s = 1.0) = s;
)";

class Generators : public MDLRendererTest
{
protected:
    void SetUp() override
    {
        MDLRendererTest::SetUp();
        // A failed ASSERT in the base set-up returns from that function alone, so without this
        // check the import would run on a half-made world.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(importModule("targets.mdl", TargetsModuleSource));
        // The registration lives as long as components does, which is one test, since the fixture
        // is built anew for each.
        provider = components.add(new MDLGraphNodeGeneratorProvider());
    }

    MDLGraphNodeController* add(const std::string& name) { return world->controller()->addDefinitionNode(name); }
    /// The generator the graph controller finds for the link.
    std::shared_ptr<MDLGraphNodeGeneratorProvider::NodeGenerator> generator(MDLGraphNodeController* source,
                                                                           MDLGraphNodeController* target,
                                                                           const std::string& input) const
    {
        return world->controller()->getNodeGenerator(source, 0, target, input);
    }
    /// The node feeding the input.
    static const MDLGraphNodeController* feeder(const MDLGraphNodeController& node, const std::string& input)
    {
        // Gives null for an unknown input, for an input without a link and for a feeding node of
        // another kind, so a missing link fails the comparison instead of crashing the test.
        const auto* connector = node.getInputConnectorController(input);
        const auto* output = connector ? connector->getConnectedOutputConnector() : nullptr;
        return output ? dynamic_cast<const MDLGraphNodeController*>(output->getNodeController()) : nullptr;
    }

    Ptv::Core::RegisteredComponents components;
    // Kept so that a test can call makeGenerator directly, past the graph controller.
    QSharedPointer<MDLGraphNodeGeneratorProvider> provider;
};

} // namespace

TEST_F(Generators, ATextureIntoAColourIsLookedUpAndItsTintSelected)
{
    MDLGraphNodeController* texture = add("mdl::texture_2d");
    MDLGraphNodeController* tint = add("mdl::targets::tint(color)");
    ASSERT_TRUE(texture && tint);
    // The types differ, yet the link is allowed because a conversion exists; a texture into an int
    // is refused below.
    EXPECT_TRUE(texture->canConnect("output", "c", tint));
    const auto conversion = generator(texture, tint, "c");
    ASSERT_TRUE(conversion);
    // Marked after both nodes are added, so the count below covers the commands of generate()
    // alone: texture to lookup, lookup to selector, selector to tint.
    const qsizetype mark = world->mark();
    const auto added = conversion->generate();
    ASSERT_EQ(added.size(), 2u);
    // Three links, each made once where it stays: none is made to be
    // replaced.
    EXPECT_EQ(world->commandsSince(mark).count("Connect Nodes"), 3);
    // The nodes come back in the order the data flows, lookup first. A node of the wrong kind
    // turns into null here and stops the test at the next ASSERT, before it is used.
    auto* lookup = dynamic_cast<MDLGraphNodeControllerInstance*>(added[0]);
    auto* selector = dynamic_cast<MDLGraphNodeControllerSelector*>(added[1]);
    ASSERT_TRUE(lookup && selector);
    EXPECT_EQ(Ptv::IRay::getNameWithoutSignature(lookup->getDefinitionName()), "mdl::base::file_texture");
    EXPECT_EQ(feeder(*lookup, "texture"), texture);
    // The selector reads the lookup, not the texture, and feeds the tint.
    EXPECT_EQ(feeder(*selector, "input"), lookup);
    EXPECT_EQ(feeder(*tint, "c"), selector);
    // The lookup returns a struct, not a colour, which is why a second node is needed. The "tint"
    // expected here is a member of that struct, not the target function of the same name.
    const auto* selection = selector->getMDLNode()->implementation.childAs<Zel::MDLData::Content::MDLGraphNodeImplementationSelector>();
    EXPECT_EQ(selection->structType.value(), "mdl::base::texture_return");
    EXPECT_EQ(selection->name.value(), "tint");
}

TEST_F(Generators, ATextureIntoAFloat3IsANormalLookup)
{
    MDLGraphNodeController* texture = add("mdl::texture_2d");
    MDLGraphNodeController* bend = add("mdl::targets::bend(float3)");
    ASSERT_TRUE(texture && bend);
    const auto conversion = generator(texture, bend, "n");
    ASSERT_TRUE(conversion);
    const auto added = conversion->generate();
    // One node is enough: this lookup returns a float3 itself, so no member has to be selected.
    ASSERT_EQ(added.size(), 1u);
    auto* lookup = dynamic_cast<MDLGraphNodeControllerInstance*>(added[0]);
    ASSERT_TRUE(lookup);
    EXPECT_EQ(Ptv::IRay::getNameWithoutSignature(lookup->getDefinitionName()), "mdl::base::tangent_space_normal_texture");
    EXPECT_EQ(feeder(*bend, "n"), lookup);
    EXPECT_EQ(feeder(*lookup, "texture"), texture);
}

TEST_F(Generators, AStructIntoAMemberTypedInputIsASelector)
{
    MDLGraphNodeController* layer = add("mdl::types::layer");
    MDLGraphNodeController* count = add("mdl::targets::count(int)");
    ASSERT_TRUE(layer && count);
    const auto conversion = generator(layer, count, "n");
    ASSERT_TRUE(conversion);
    const auto added = conversion->generate();
    ASSERT_EQ(added.size(), 1u);
    auto* selector = dynamic_cast<MDLGraphNodeControllerSelector*>(added[0]);
    ASSERT_TRUE(selector);
    // The member is matched by type: the input is called "n", and "count" is the struct's int
    // member. That the target function is also called count plays no part in it.
    EXPECT_EQ(selector->getMDLNode()->implementation.childAs<Zel::MDLData::Content::MDLGraphNodeImplementationSelector>()
                  ->name.value(),
              "count");
    EXPECT_EQ(feeder(*selector, "input"), layer);
    EXPECT_EQ(feeder(*count, "n"), selector);
}

TEST_F(Generators, AColourIntoAFloat3IsConverted)
{
    MDLGraphNodeController* colour = add("mdl::color");
    MDLGraphNodeController* bend = add("mdl::targets::bend(float3)");
    ASSERT_TRUE(colour && bend);
    const auto conversion = generator(colour, bend, "n");
    ASSERT_TRUE(conversion);
    const auto added = conversion->generate();
    ASSERT_EQ(added.size(), 1u);
    auto* constructor = dynamic_cast<MDLGraphNodeControllerInstance*>(added[0]);
    ASSERT_TRUE(constructor);
    // The signature is compared too, since it tells the overload that takes a colour from the
    // other float3 constructors.
    EXPECT_EQ(constructor->getDefinitionName(), "mdl::float3(color)");
    EXPECT_TRUE(constructor->getParametersController()->getParameters().front()->getAcceptConnection());
    EXPECT_EQ(feeder(*bend, "n"), constructor);
}

TEST_F(Generators, EqualTypesAndUnconvertibleOnesGetNone)
{
    MDLGraphNodeController* weight = add("mdl::float");
    MDLGraphNodeController* scale = add("mdl::targets::scale(float)");
    MDLGraphNodeController* texture = add("mdl::texture_2d");
    MDLGraphNodeController* count = add("mdl::targets::count(int)");
    ASSERT_TRUE(weight && scale && texture && count);
    // A float fits a float input as it is, so there is nothing to insert and no generator.
    EXPECT_FALSE(generator(weight, scale, "s"));
    EXPECT_FALSE(generator(texture, count, "n"));
    EXPECT_FALSE(texture->canConnect("output", "n", count));
    // A context with nothing filled in must give no generator, and neither must a null one.
    auto context = std::make_shared<MDLGraphNodeGeneratorProvider::Context>();
    EXPECT_FALSE(provider->makeGenerator(context)) << "no source type";
    EXPECT_FALSE(provider->makeGenerator(nullptr));
}

TEST(NodeGeneratorIdentifiers, BuiltInDefinitionsAreOfferedUnderTheBuiltinsModule)
{
    // The prefix is put in where no module stands between "mdl::" and the name; a name that
    // already has a module, such as base, comes back unchanged.
    EXPECT_EQ(Zel::MDLDataControl::toPluginIdentifier("mdl::float3(color)"), "mdl::<builtins>::float3(color)");
    EXPECT_EQ(Zel::MDLDataControl::toPluginIdentifier("mdl::base::file_texture"), "mdl::base::file_texture");
}
