// Conversion nodes between compositing outputs and inputs of unrelated
// types: when they are offered, what one insertion adds, and that the node
// and its two links are one undo step, all or nothing.
#include <gtest/gtest.h>

#include "GraphControllerFixture.h"
#include "core/ApplicationSettings.h"
#include "core/ApplicationSettingsDefaultDelegate.h"
#include "core/VariantSettings.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompInputValue.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompNodeGeneratorProvider.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/GraphSettings.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/SettingsComponent.h"
#include "mvxdatacontrol/package/PackageController.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;
using Ptv::Core::ApplicationSettings;
using Ptv::MVXData::Content::Connection;
using Generators = CompNodeGeneratorProvider;

namespace {

/// Serves one in-memory "user_preferences" object.
class ConversionPreferencesDelegate : public Ptv::Core::ApplicationSettingsDefaultDelegate
{
public:
    // The settings name is ignored and each caller gets the same object, so a preference written
    // through one call is what the next one reads.
    QSharedPointer<Ptv::Core::ISettings> createSettings(const QString&) override { return preferences; }
    QSharedPointer<Ptv::Core::VariantSettings> preferences = QSharedPointer<Ptv::Core::VariantSettings>::create();
};

// Gives each test preferences of its own, held in memory. ApplicationSettings is one instance for
// the whole process, so its delegate is swapped for the length of a test and put back afterwards;
// otherwise a preference turned on here would reach the tests that run later.
class NodeGeneratorsTest : public GraphFixture
{
protected:
    void SetUp() override
    {
        // The former delegate is kept before it is replaced, and the new one is in place before
        // load(), so a setting read while the graph loads already comes from the in-memory object.
        saved = ApplicationSettings::instance().delegate();
        ApplicationSettings::instance().setDelegate(delegate);
        load();
    }
    void TearDown() override { ApplicationSettings::instance().setDelegate(saved); }

    /// Registers the settings component and turns the preference on.
    void enableConversions()
    {
        // Both conditions are needed: without a registered component SettingsComponent::find()
        // gives null and nothing is offered, whatever the preference says.
        settings = services.registration.add(new SettingsComponent());
        GraphSettings::setInsertConversionNode(true);
    }
    static OutputConnectorController* out(NodeController* node)
    {
        // value(0) gives null for an empty list where at(0) would be out of range, so a null node
        // and a node without outputs both end as null.
        return node ? node->getOutputConnectorControllers().value(0) : nullptr;
    }
    /// The request for a link from the node's first output to the input.
    Generators::Context request(NodeController* source, NodeController* target, const std::string& input) const
    {
        // The source must have an output, as its identifier is read without a check. The component
        // is looked up at the moment of the call, so a request made before one is registered
        // carries null settings and has to be made again afterwards.
        return Generators::makeGenerator(source, out(source)->getIdentifier(), target, input, SettingsComponent::find());
    }
    /// The node's links as "identifier<-uid:output".
    std::vector<std::string> linksOf(std::uint32_t uid) const
    {
        // Read from the data and not from the controllers, in stored order: "input1<-52:0" is the
        // input input1 fed by output 0 of node 52. The node must exist.
        std::vector<std::string> result;
        for (Ptv::Data::BaseObject* child : node(uid)->connections) {
            auto* connection = static_cast<Connection*>(child);
            result.push_back(connection->identifier.value() + "<-" + std::to_string(connection->connRef.value()) +
                             ":" + std::to_string(connection->connRefOutput.value()));
        }
        return result;
    }
    std::size_t nodeCount() const { return graph->compNodes.size(); }

    QSharedPointer<ApplicationSettings::IDelegate> saved;
    QSharedPointer<ConversionPreferencesDelegate> delegate = QSharedPointer<ConversionPreferencesDelegate>::create();
    QSharedPointer<SettingsComponent> settings;
};

} // namespace

// Types count as whole values and not as flags. 258 is 256 + 2, yet 1 to 256 gives no filter
// although 1 to 258 does, and 2 to 258 gives none although 1 to 2 and 2 to 1 are both in the
// table.
TEST_F(NodeGeneratorsTest, ConversionTableMatchesExactTypePairsOnly)
{
    struct Pair
    {
        int output;
        int input;
        int filter;
    };
    // A filter of -1 means that no conversion exists, which is also the answer for equal types
    // such as 2 to 2.
    const Pair pairs[] = {
        {1, 2, Ptv::MVXData::Desc::FILTER_GRAYSCALECONVERSION},
        {1, 258, Ptv::MVXData::Desc::FILTER_GRAYSCALECONVERSION},
        {2, 1, Ptv::MVXData::Desc::FILTER_GRADIENT},
        {1, 3, -1},
        {3, 2, -1},
        {2, 258, -1},
        {2, 2, -1},
        {1, 256, -1},
        {0, 0, -1},
    };
    for (const Pair& pair : pairs)
        EXPECT_EQ(Generators::conversionFilterKind(pair.output, pair.input), pair.filter)
            << pair.output << " to " << pair.input;
}

// An offer needs three things at once: settings in the request, the preference on and a type pair
// from the table. They are added one after the other, and canGenerate(), getGenerators() and
// isTypeCompatible() must agree at each stage, since the link layer would otherwise accept a link
// that nothing can bridge.
TEST_F(NodeGeneratorsTest, OfferedOnlyWithASettingsComponentAndThePreferenceOn)
{
    NodeController* colour = nodeController(52);
    NodeController* blend = nodeController(50);
    // Made before any component is registered, hence the null settings. The types are filled in
    // from the connectors: 1 for the output of node 52 and 2 for the opacity input of the blend.
    Generators::Context context = request(colour, blend, "opacity");
    EXPECT_EQ(context.outputType, 1);
    EXPECT_EQ(context.inputType, 2);
    EXPECT_EQ(context.output, out(colour));
    EXPECT_EQ(context.input, blend->getInputConnectorController("opacity"));
    EXPECT_TRUE(context.settings.isNull());

    // The console program's case: no component, whatever the preference.
    GraphSettings::setInsertConversionNode(true);
    EXPECT_FALSE(Generators::canGenerate(context));
    EXPECT_EQ(Generators::getGenerators(context), nullptr);
    EXPECT_FALSE(colour->isTypeCompatible(out(colour)->getIdentifier(), "opacity", blend));

    // The earlier request still holds null settings, so it is made again below once the component
    // is there.
    settings = services.registration.add(new SettingsComponent());
    GraphSettings::setInsertConversionNode(false);
    context = request(colour, blend, "opacity");
    EXPECT_FALSE(context.settings.isNull());
    EXPECT_FALSE(Generators::canGenerate(context)) << "preference off";
    EXPECT_EQ(Generators::getGenerators(context), nullptr);
    EXPECT_FALSE(colour->isTypeCompatible(out(colour)->getIdentifier(), "opacity", blend));

    GraphSettings::setInsertConversionNode(true);
    // The same request was refused a moment ago. Only the preference has changed since, so the
    // answer cannot be stored in the request when it is made.
    EXPECT_TRUE(Generators::canGenerate(context)) << "the preference is read at every call";
    EXPECT_NE(Generators::getGenerators(context), nullptr);
    EXPECT_TRUE(colour->isTypeCompatible(out(colour)->getIdentifier(), "opacity", blend))
        << "the link layer accepts a link a conversion node can bridge";

    // Pairs outside the table get nothing.
    for (const auto& [output, input] : {std::pair{1, 3}, {2, 2}, {3, 2}}) {
        // The copy keeps the connectors and the settings that were just accepted, so the type pair
        // alone can cause the refusal.
        Generators::Context other = context;
        other.outputType = output;
        other.inputType = input;
        EXPECT_FALSE(Generators::canGenerate(other)) << output << " to " << input;
        EXPECT_EQ(Generators::getGenerators(other), nullptr);
    }
    EXPECT_EQ(services.executed.size(), 0) << "asking changes nothing";
}

// The preference by itself is not enough: it is on from the start, and the answer is still false
// until a component is registered. Each check makes a new InvalidationContext, so nothing is said
// here about one that already exists when the preference changes.
TEST_F(NodeGeneratorsTest, InContextEditionIsRecordedOnlyWithASettingsComponent)
{
    GraphSettings::setEnableInContextEdition(true);
    EXPECT_FALSE(InvalidationContext().isInContextEdition());
    settings = services.registration.add(new SettingsComponent());
    EXPECT_TRUE(InvalidationContext().isInContextEdition());
    GraphSettings::setEnableInContextEdition(false);
    EXPECT_FALSE(InvalidationContext().isInContextEdition());
}

TEST_F(NodeGeneratorsTest, ColourToGreyscaleInsertsAGrayscaleConversionAsOneUndoStep)
{
    enableConversions();
    NodeController* colour = nodeController(52);
    NodeController* blend = nodeController(50);
    // The whole graph as XML is compared after the undo, which also catches leftovers that a node
    // count would miss, such as a link still stored in the blend.
    const QString before = graphXml();
    const std::size_t nodes = nodeCount();

    const std::shared_ptr<Generators::Generator> generator = Generators::getGenerators(request(colour, blend, "opacity"));
    ASSERT_NE(generator, nullptr);
    // generate() returns the node it inserted, or null when nothing was inserted. The cast gives
    // access to the filter kind and fails for a node that is not a filter.
    auto* conversion = dynamic_cast<CompFilterNodeController*>(generator->generate());
    ASSERT_NE(conversion, nullptr);
    EXPECT_EQ(conversion->getFilterKind(), Ptv::MVXData::Desc::FILTER_GRAYSCALECONVERSION);
    EXPECT_EQ(nodeCount(), nodes + 1);
    const std::uint32_t uid = conversion->getNodeUid();
    EXPECT_EQ(linksOf(uid), (std::vector<std::string>{"input1<-52:0"}));
    const std::vector<std::string> blendLinks = linksOf(50);
    // The blend already has other links, so the new one is searched for instead of comparing the
    // full list, as is done for the conversion node above.
    EXPECT_NE(std::find(blendLinks.begin(), blendLinks.end(), "opacity<-" + std::to_string(uid) + ":0"),
              blendLinks.end());
    // The controllers see both links.
    InputConnectorController* first = conversion->getInputConnectorControllers().value(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->getConnectedNodes().contains(out(colour)));
    EXPECT_TRUE(blend->getInputConnectorController("opacity")->getConnectedNodes().contains(out(conversion)));

    // One command, named for the whole insertion.
    ASSERT_EQ(services.executed.size(), 1);
    EXPECT_EQ(services.executed.last()->name(), QStringLiteral("Insert Conversion Node"));
    // A command under either name would mean that a link or the node was recorded as a step of its
    // own, and one undo would then leave half of the insertion in place.
    EXPECT_TRUE(services.commandsNamed(QStringLiteral("Connect Nodes")).isEmpty());
    EXPECT_TRUE(services.commandsNamed(QStringLiteral("Add Atomic Node")).isEmpty());

    // Undone, node and links go together; redone, they come back together.
    ASSERT_TRUE(undo());
    EXPECT_EQ(graphXml(), before);
    EXPECT_EQ(nodeCount(), nodes);
    expectInStepWithData();
    ASSERT_TRUE(redo());
    EXPECT_EQ(nodeCount(), nodes + 1);
    // The uid was read before the undo. The node has to come back under the same one, or the link
    // stored in the blend would name a node that is not there.
    EXPECT_EQ(linksOf(uid), (std::vector<std::string>{"input1<-52:0"}));
    expectInStepWithData();
}

// The opposite direction, with the pair 2 to 1: an input node of type 2 is to feed input1 of a new
// HSL node, and the gradient goes in between.
TEST_F(NodeGeneratorsTest, GreyscaleToColourInsertsAGradientMap)
{
    enableConversions();
    CompGraphController* graphController = controller();
    NodeController* grey = graphController->addInputNode(QStringLiteral("g"), 2);
    NodeController* hsl = graphController->addFilterNode(Ptv::MVXData::Desc::FILTER_HSL);
    ASSERT_TRUE(grey && hsl);
    // The types differ, so the link is accepted only because the preference allows a conversion
    // node.
    EXPECT_TRUE(grey->isTypeCompatible(out(grey)->getIdentifier(), "input1", hsl));

    const auto generator = Generators::getGenerators(request(grey, hsl, "input1"));
    ASSERT_NE(generator, nullptr);
    auto* conversion = dynamic_cast<CompFilterNodeController*>(generator->generate());
    ASSERT_NE(conversion, nullptr);
    EXPECT_EQ(conversion->getFilterKind(), Ptv::MVXData::Desc::FILTER_GRADIENT);
    EXPECT_EQ(linksOf(conversion->getNodeUid()),
              (std::vector<std::string>{"input1<-" + std::to_string(grey->getNodeUid()) + ":0"}));
    // The HSL node is new, so its full list can be compared: one link, which comes from the
    // conversion and not from the grey node.
    EXPECT_EQ(linksOf(hsl->getNodeUid()),
              (std::vector<std::string>{"input1<-" + std::to_string(conversion->getNodeUid()) + ":0"}));
}

// The input comes from an input value stored in the node and not from the filter itself, and it
// takes the second grayscale pair of the table, 1 to 258.
TEST_F(NodeGeneratorsTest, ColourToAGreyscaleOrFloatInputValue)
{
    enableConversions();
    GraphEdits::run(
        [this](Ptv::Data::ModificationContext& context) {
            auto* value = new Ptv::MVXData::Content::CompInputValue;
            // The value is not part of the graph yet, so its fields are set without history. Only
            // the pushBack() goes through the context, and undoing that takes the value out whole.
            value->identifier.setValueNoHistory("#gf");
            value->type.setValueNoHistory(258u);
            node(50)->inputValues.pushBack(context, value);
            return true;
        },
        QStringLiteral("Test Edit"));
    NodeController* colour = nodeController(52);
    NodeController* blend = nodeController(50);
    const Generators::Context context = request(colour, blend, "#gf");
    // The type is found through the identifier of the value just added, which shows that the
    // controllers followed the edit.
    EXPECT_EQ(context.inputType, 258);
    const auto generator = Generators::getGenerators(context);
    ASSERT_NE(generator, nullptr);
    auto* conversion = dynamic_cast<CompFilterNodeController*>(generator->generate());
    ASSERT_NE(conversion, nullptr);
    EXPECT_EQ(conversion->getFilterKind(), Ptv::MVXData::Desc::FILTER_GRAYSCALECONVERSION);
    const std::vector<std::string> links = linksOf(50);
    EXPECT_NE(std::find(links.begin(), links.end(), "#gf<-" + std::to_string(conversion->getNodeUid()) + ":0"),
              links.end());
}

// A refusal has to show in two ways: generate() returns null, and neither the graph nor the list
// of commands has changed. The first three requests are refused before any command is recorded;
// the last one fails halfway and has to be taken back.
TEST_F(NodeGeneratorsTest, NothingIsInsertedWhenEitherLinkCannotBeMade)
{
    enableConversions();
    NodeController* colour = nodeController(52);
    NodeController* blend = nodeController(50);
    const std::size_t nodes = nodeCount();

    // A request without its input: the node alone would dangle.
    Generators::Context context = request(colour, blend, "opacity");
    context.input = nullptr;
    // getGenerators() must still return a generator here, as the result is used without a check:
    // it goes by types, settings and preference, and the absent connector is noticed by
    // generate().
    EXPECT_EQ(Generators::getGenerators(context)->generate(), nullptr);
    // Nor without its output.
    context = request(colour, blend, "opacity");
    context.output = nullptr;
    EXPECT_EQ(Generators::getGenerators(context)->generate(), nullptr);
    // A target upstream of the source would close a cycle through the node.
    context = Generators::makeGenerator(blend, out(blend)->getIdentifier(), colour, "unused", settings);
    // The connectors are replaced by hand so that the Dot 54 would feed the blend 50, which
    // already feeds the Dot: 54, conversion, 50, 54. Setting the types to 1 and 2 keeps the pair
    // in the table, which leaves the cycle as the reason for the refusal.
    context.input = blend->getInputConnectorController("opacity");
    context.output = out(nodeController(54)); // the Dot the blend feeds
    context.outputType = 1;
    context.inputType = 2;
    EXPECT_EQ(Generators::getGenerators(context)->generate(), nullptr);
    EXPECT_EQ(nodeCount(), nodes);
    EXPECT_EQ(services.executed.size(), 0);

    // An input of another graph: the second link has no source there, so
    // the edit that added the node and its first link is cancelled.
    CompGraphController* otherController =
        PackageController::addGraph(package, QStringLiteral("Other"), PackageController::AppendPosition);
    ASSERT_NE(otherController, nullptr);
    NodeController* otherBlend = otherController->addFilterNode(Ptv::MVXData::Desc::FILTER_BLEND);
    ASSERT_NE(otherBlend, nullptr);
    const QString before = graphXml();
    // Counted again because a graph and a node have been added since the check for zero commands.
    const int commands = services.executed.size();
    const auto generator = Generators::getGenerators(request(colour, otherBlend, "opacity"));
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->generate(), nullptr);
    EXPECT_EQ(nodeCount(), nodes);
    EXPECT_EQ(graphXml(), before);
    EXPECT_EQ(services.executed.size(), commands) << "a cancelled edit leaves no undo step";
    expectInStepWithData();
}
