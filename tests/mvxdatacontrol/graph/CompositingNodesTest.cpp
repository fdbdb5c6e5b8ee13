// Instance, output and filter node controllers of compositing graphs.
#include <gtest/gtest.h>

#include "CompositingNodesFixture.h"
#include "core/ComponentsTable.h"
#include "core/Profiler.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/FxMapNode.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/content/ParamInputStruct.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompFilterPassthroughNodeController.h"
#include "mvxdatacontrol/graph/CompFilterValueProcessorNodeController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/InstanceDescription.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/SubGraphListener.h"
#include "mvxdatacontrol/params/OutputController.h"

using namespace CompositingTest;
using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::ParamInput;

namespace {

using NodeInt1 = Ptv::Data::Vec<int, 1>;
using NodeFloat4 = Ptv::Data::Vec<float, 4>;

// Answers null when the node is of another kind or was not found, because dynamic_cast of a null
// pointer is null. Tests that check for null stop there; the others dereference the result at
// once.
CompInstanceNodeController* asInstance(NodeController* node)
{
    return dynamic_cast<CompInstanceNodeController*>(node);
}

// Keeps the order of the node's connector list, so comparing against a QStringList checks the
// positions of the connectors as well as their names.
QStringList inputIdentifiers(const NodeController* node)
{
    QStringList identifiers;
    for (const InputConnectorController* input : node->getInputConnectorControllers())
        identifiers.append(QString::fromStdString(input->getIdentifier()));
    return identifiers;
}

QStringList outputIdentifiers(const NodeController* node)
{
    QStringList identifiers;
    for (const OutputConnectorController* output : node->getOutputConnectorControllers())
        identifiers.append(QString::fromStdString(output->getIdentifier()));
    return identifiers;
}

// Lets a test hand over an edit that returns nothing. The wrapper answers true for it, so the
// result is GraphEdits::run's own. The edit is captured by reference and must therefore have run
// before this returns; callers rely on that too, since they check its effects in the next
// statement.
bool runEdit(const std::function<void(Ptv::Data::ModificationContext&)>& edit)
{
    return GraphEdits::run(
        [&edit](Ptv::Data::ModificationContext& context) {
            edit(context);
            return true;
        },
        QStringLiteral("test edit"));
}

} // namespace

// ---- Instances ---------------------------------------------------------------------------

TEST_F(CompositingFixture, InstanceDescriptionComesFromTheInstancedGraph)
{
    CompInstanceNodeController* instance = asInstance(node(4));
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->getInstancedGraph(), source);
    EXPECT_FALSE(instance->isGhost());
    const auto description = instance->getFilterDesc();
    ASSERT_TRUE(description);
    EXPECT_EQ(description->identifier, "compinstance");
    EXPECT_EQ(int(description->kind), 20);
    // The description's label is the graph's identifier "Source", not its label "Source Label",
    // which only the controller's getLabel() answers further down.
    EXPECT_EQ(description->label, "Source");
    EXPECT_EQ(description->description, "Makes things");
    // The sets are read by position: the common parameters come first and the graph's own inputs
    // second.
    ASSERT_EQ(description->parametersSets.size(), 2u);
    EXPECT_EQ(description->parametersSets.at(0)->identifier, "__common__");
    EXPECT_EQ(description->parametersSets.at(1)->identifier, "__main__");
    EXPECT_EQ(description->parametersSets.at(1)->label, "Instance Parameters");

    EXPECT_EQ(instance->getIdentifier(), QStringLiteral("Source"));
    EXPECT_EQ(instance->getLabel(), QStringLiteral("Source Label"));
    EXPECT_EQ(instance->getDescription(), QStringLiteral("Makes things"));
    // The graph has a further input at position 2, "mode", which gets a parameter description but
    // no connector.
    EXPECT_EQ(inputIdentifiers(instance), (QStringList{"img", "mask"}));
    // The property holds the flag value itself, 32 for the primary input and 0 for the others, so
    // it is read as a number here. The output node test reads the property of the same name as a
    // bool.
    EXPECT_EQ(instance->getInputConnectorController("img")->getProperty("isPrimaryInput").toUInt(), 32u);
    EXPECT_EQ(instance->getInputConnectorController("mask")->getProperty("isPrimaryInput").toUInt(), 0u);
    EXPECT_TRUE(instance->isPrimaryInputConnector("img"));
    EXPECT_EQ(instance->getInputType("mask"), ConnectorTypeRecord::fromFlags(2));

    EXPECT_EQ(outputIdentifiers(instance), (QStringList{"out", "alpha", "gone"}));
    EXPECT_EQ(instance->getOutputType("alpha"), ConnectorTypeRecord::fromFlags(2));
    // An unknown identifier answers the type made from no flags, not an error.
    EXPECT_EQ(instance->getOutputType("nothing"), ConnectorTypeRecord::fromFlags(0));
    EXPECT_EQ(instance->getOutputIdentifier(42), "alpha");
    // A uid that none of the node's outputs has answers the same fixed name that a plain filter
    // node gives, see the blend node further down.
    EXPECT_EQ(instance->getOutputIdentifier(999), "unique_filter_output");
    EXPECT_EQ(instance->getOutputConnectorController("out")->getLabel(), QStringLiteral("Out"));
    // The node has a bridging for "gone" but the graph has no such output. The connector is kept
    // under a ghost label, so the node's data and its connector list still agree.
    EXPECT_EQ(instance->getOutputConnectorController("gone")->getLabel(), QStringLiteral("Ghost Output Entry \"gone\""));
    EXPECT_EQ(instance->getOutputConnectorController("gone")->getDescription(), QStringLiteral("Mismatched output reference"));
    OutputController* out = instance->getSubGraphOutputController(instance->getOutputConnectorController("out"));
    ASSERT_NE(out, nullptr);
    // This is the uid of the output inside the instanced graph. The instance node's own uid for
    // the same output is 41, so the two must not be mixed up in lookups.
    EXPECT_EQ(out->getUid(), 110u);
    EXPECT_EQ(instance->getSubGraphOutputController(nullptr), nullptr);
    EXPECT_EQ(instance->getSubGraphOutputControllerByIdentifier("nothing"), nullptr);
    // The dependency in the path is the uid under which the package holding the graph was
    // registered, 500 for "lib".
    EXPECT_EQ(instance->getGraphPath(), QStringLiteral("pkg:///Source?dependency=500"));
}

TEST_F(CompositingFixture, InstanceParameterDescriptionsReadTheWidgets)
{
    CompInstanceNodeController* instance = asInstance(node(4));
    const Ptv::MVXData::Desc::Parameter* mode = instance->getParameterDesc("mode");
    ASSERT_NE(mode, nullptr);
    // The whole flag word is compared, so an extra flag on the parameter fails here as well as a
    // missing one.
    EXPECT_EQ(mode->flags, int(InstanceDropDown)) << "clamped: no 64";
    ASSERT_EQ(mode->enumItems.size(), 2u);
    EXPECT_EQ(mode->enumItems.at(0).identifier, "Off");
    EXPECT_EQ(mode->enumItems.at(0).flags, 0);
    EXPECT_EQ(mode->enumItems.at(1).value, 1);
    // The item whose value equals the input's default carries 3072. The default of "mode" is 1, so
    // the second item has it and the first, with value 0, has none.
    EXPECT_EQ(mode->enumItems.at(1).flags, 3072);
    const Ptv::MVXData::Desc::Parameter* mask = instance->getParameterDesc("mask");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->label, "Mask");
    EXPECT_EQ(mask->flags, int(InstanceUnclamped));
    // The lookup covers both parameter sets: "mode" and "mask" come from the graph's inputs, while
    // "outputsize" is no input of the graph.
    EXPECT_NE(instance->getParameterDesc("outputsize"), nullptr) << "the common set";
}

// Drives the builder directly with hand-made records, without a graph or a package, so each rule
// can be tried with one property changed at a time.
TEST(InstanceParameterDescription, ClampPrimaryAndDropDownRules)
{
    struct ClampCase
    {
        const char* clamp; // null: no option
        bool unclamped;
    };
    // An absent option, "0" and "false" in lower or upper case leave the value unclamped. The
    // other texts clamp it, even "yes", so the rule looks for the negative words and not for
    // "true" or "1".
    const ClampCase clampCases[] = {{nullptr, true}, {"false", true}, {"FALSE", true}, {"0", true},
                                    {"1", false},    {"true", false}, {"yes", false}};
    for (const ClampCase& c : clampCases) {
        ParamInputStruct input;
        input.setIdentifier(QStringLiteral("x"));
        input.setUid(5);
        input.setType(256);
        if (c.clamp)
            input.guiProperties()["clamp"] = QString::fromLatin1(c.clamp);
        // The second argument is the uid of the graph's primary input. The record has uid 5, so 0
        // keeps it an ordinary input and the primary flag stays out of the result.
        std::unique_ptr<Ptv::MVXData::Desc::Parameter> parameter(buildParameterDescFromInput(input, 0));
        // Only the one bit is tested. The message prints "none" for the null case, because a null
        // text cannot be streamed.
        EXPECT_EQ((parameter->flags & InstanceUnclamped) != 0, c.unclamped) << (c.clamp ? c.clamp : "none");
        // No label was set on the record, so the identifier stands in for it.
        EXPECT_EQ(parameter->label, "x");
    }

    // A primary input gets flag 32 and no drop-down items, whatever its
    // widget.
    ParamInputStruct primary;
    primary.setUid(7);
    primary.setType(2);
    primary.guiProperties()["editorID"] = QStringLiteral("dropdownlist");
    primary.guiProperties()["parameters"] = QStringLiteral("a;0;A;1;B");
    // The record's uid 7 equals the primary uid passed here, and that alone makes it primary.
    std::unique_ptr<Ptv::MVXData::Desc::Parameter> first(buildParameterDescFromInput(primary, 7));
    EXPECT_EQ(first->flags, int(InstancePrimaryInput | InstanceUnclamped));
    EXPECT_TRUE(first->enumItems.empty());

    // A trailing value without label is ignored; a value that is no number
    // reads 0.
    ParamInputStruct dropDown;
    dropDown.setUid(8);
    dropDown.setType(16);
    dropDown.setDefaultValue(Ptv::Data::Vec<int, 1>(1));
    dropDown.guiProperties()["editorID"] = QStringLiteral("dropdownlist");
    // The first field is skipped, then value and label alternate: 0 with A, 1 with B, zz with C,
    // and a last 2 that has no label. That gives three items with the values 0, 1 and 0, and the
    // default 1 marks B.
    dropDown.guiProperties()["parameters"] = QStringLiteral("a;0;A;1;B;zz;C;2");
    std::unique_ptr<Ptv::MVXData::Desc::Parameter> items(buildParameterDescFromInput(dropDown, 7));
    ASSERT_EQ(items->enumItems.size(), 3u);
    EXPECT_EQ(items->enumItems.at(1).flags, 3072);
    EXPECT_EQ(items->enumItems.at(2).value, 0);
    // A drop-down without a clamp option is still unclamped, so both flags are set. For "mode"
    // above the clamp option removes the second one.
    EXPECT_EQ(items->flags, int(InstanceDropDown | InstanceUnclamped));

    // A default that is no integer marks no item and does not throw.
    dropDown.setDefaultValue(std::string("1"));
    // Declared outside the macro, because the parameter is inspected after the statement that must
    // not throw has ended.
    std::unique_ptr<Ptv::MVXData::Desc::Parameter> text;
    EXPECT_NO_THROW(text.reset(buildParameterDescFromInput(dropDown, 7)));
    ASSERT_TRUE(text);
    // The text "1" reads like the value of item B, yet B stays unmarked: the type of the default
    // decides, not how it looks.
    for (const auto& item : text->enumItems)
        EXPECT_EQ(item.flags, 0);
}

TEST_F(CompositingFixture, ACraftedDropDownDefaultKeepsTheInstanceUsable)
{
    CompInstanceNodeController* instance = asInstance(node(4));
    // Position 2 of the graph's inputs is "mode", the drop-down. The cast is unchecked, so this
    // position must stay in step with the fixture's text.
    auto* mode = static_cast<ParamInput*>(source->paramInputs.at(2));
    ASSERT_TRUE(runEdit([&](Ptv::Data::ModificationContext& context) {
        // The new value is filled without history while it belongs to nothing. Only putting it in
        // place of the old default goes through the context and so becomes part of the undoable
        // edit.
        auto* text = new Ptv::MVXData::Content::ConstantValueString;
        text->setValueNoHistory("one");
        mode->defaultValue.set(context, text);
        // A change of the graph itself makes the instance rebuild.
        source->attributes.description.setValue(context, "Changed");
    }));
    ASSERT_TRUE(instance->getFilterDesc());
    // The new description text proves that the rebuild ran with the text default in place. Without
    // this check, a description left over from before the edit would pass as well.
    EXPECT_EQ(instance->getFilterDesc()->description, "Changed");
    EXPECT_NE(instance->getParameterDesc("mode"), nullptr);
}

TEST_F(CompositingFixture, InstanceFollowsTheInstancedGraph)
{
    CompInstanceNodeController* instance = asInstance(node(4));
    int checks = 0;
    int rebuilds = 0;
    // The scoped connections are declared after the counters they write to, so they are cut before
    // the counters go out of scope.
    const boost::signals2::scoped_connection graphChecks = instance->instancedGraphChanged.connect([&checks] { ++checks; });
    const boost::signals2::scoped_connection subGraph = SubGraphListener::getOrAttach(nodeData(4))->subGraphChanged.connect([&rebuilds](const SubGraphChangeDesc& change) {
        EXPECT_EQ(change.kind, 0);
        ++rebuilds;
    });

    // A new identifier (with the path that names it): the description is
    // rebuilt with it.
    ASSERT_TRUE(runEdit([&](Ptv::Data::ModificationContext& context) {
        // Identifier and path change in one edit, because the path names the graph by its
        // identifier. Changing only one of them would leave the instance with a path that no
        // longer matches its graph.
        source->identifier.setValue(context, "Renamed");
        nodeData(4)->compImplementation.childAs<Ptv::MVXData::Content::CompInstance>()->path.setValue(
            context, "pkg:///Renamed?dependency=500");
    }));
    EXPECT_EQ(instance->getIdentifier(), QStringLiteral("Renamed"));
    EXPECT_EQ(instance->getFilterDesc()->label, "Renamed");
    // How often the instance checks its graph during the edit is left open, but the two changes
    // together must lead to exactly one rebuild.
    EXPECT_GE(checks, 1);
    EXPECT_EQ(rebuilds, 1);

    // Entry inputs added, moved and removed in the graph move the node's
    // connectors with them.
    ASSERT_TRUE(runEdit([&](Ptv::Data::ModificationContext& context) {
        auto* input = new ParamInput;
        input->identifier.setValueNoHistory("extra");
        input->uid.setValueNoHistory(104);
        // An entry input needs this to get a connector on the instance, like "img" and "mask"
        // before it.
        input->isConnectable.setValueNoHistory(true);
        input->type.setValueNoHistory(2);
        source->paramInputs.insert(context, 0, input);
    }));
    EXPECT_EQ(inputIdentifiers(instance), (QStringList{"extra", "img", "mask"}));
    // The last argument is an offset and not a target position: the input at 0 moves two places
    // on, which gives img, mask, extra, mode.
    ASSERT_TRUE(runEdit([&](Ptv::Data::ModificationContext& context) { source->paramInputs.move(context, 0, 2); }));
    EXPECT_EQ(inputIdentifiers(instance), (QStringList{"img", "mask", "extra"}));
    ASSERT_TRUE(runEdit([&](Ptv::Data::ModificationContext& context) {
        // After the move, position 1 holds "mask", so that is the connector which has to
        // disappear.
        source->paramInputs.eraseObject(context, source->paramInputs.at(1));
    }));
    EXPECT_EQ(inputIdentifiers(instance), (QStringList{"img", "extra"}));

    // An output removed from the graph turns its connector into a ghost
    // entry; the connector and its uid stay.
    ASSERT_TRUE(runEdit([&](Ptv::Data::ModificationContext& context) {
        // Position 1 of the graph's outputs is "alpha". The description is changed in the same
        // edit because a change of the graph itself makes the instance rebuild.
        source->graphOutputs.eraseObject(context, source->graphOutputs.at(1));
        source->attributes.description.setValue(context, "Fewer");
    }));
    // Inputs and outputs differ here: a removed input loses its connector, while a removed output
    // keeps one, since the bridging in the node's data still names it.
    EXPECT_EQ(outputIdentifiers(instance), (QStringList{"out", "alpha", "gone"}));
    EXPECT_EQ(instance->getOutputConnectorController("alpha")->getLabel(),
              QStringLiteral("Ghost Output Entry \"alpha\""));
}

TEST_F(CompositingFixture, GhostInstanceResolvesWhenItsPackageIsLoaded)
{
    CompInstanceNodeController* ghost = asInstance(node(5));
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->isGhost());
    EXPECT_EQ(ghost->getInstancedGraph(), nullptr);
    EXPECT_EQ(ghost->getReferencedGraphController(), nullptr);
    EXPECT_TRUE(ghost->getIdentifier().isEmpty());
    EXPECT_EQ(ghost->getLabel(), QStringLiteral("Ghost Instance"));
    EXPECT_EQ(ghost->getDescription(),
              QStringLiteral("Represents a graph which cannot be located in any of the loaded Packages"));
    EXPECT_EQ(ghost->getFilterDesc()->label, "Ghost Graph");
    EXPECT_EQ(outputIdentifiers(ghost), (QStringList{"result"}));
    // The graph is not loaded, so "img" can only be known from the connection stored in the node.
    // That yields a parameter description, but no input connector until the graph itself is found.
    const Ptv::MVXData::Desc::Parameter* linked = ghost->getParameterDesc("img");
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->type, 1);
    EXPECT_TRUE(linked->isConnectable);
    EXPECT_TRUE(inputIdentifiers(ghost).isEmpty());

    int changes = 0;
    const boost::signals2::scoped_connection graphChecks = ghost->instancedGraphChanged.connect([&changes] { ++changes; });
    loadLater();
    EXPECT_FALSE(ghost->isGhost());
    // Loading the package has to be announced exactly once.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ghost->getIdentifier(), QStringLiteral("Later"));
    EXPECT_EQ(ghost->getFilterDesc()->label, "Later");
    // The image input of the graph found now has its connector, and the
    // link that waited for it is made.
    EXPECT_EQ(inputIdentifiers(ghost), (QStringList{"img"}));
    ASSERT_EQ(ghost->getInputConnectorController("img")->getConnectedNodes().size(), 1);
    EXPECT_EQ(ghost->getInputConnectorController("img")->getConnectedNodes().front()->getNodeController(), node(1));
}

TEST_F(CompositingFixture, APathChangeLeavesThePreviousGraph)
{
    // Loaded before the edit, so that the new path finds its graph and the instance does not
    // become a ghost.
    loadLater();
    CompInstanceNodeController* instance = asInstance(node(4));
    ASSERT_TRUE(runEdit([&](Ptv::Data::ModificationContext& context) {
        nodeData(4)->compImplementation.childAs<Ptv::MVXData::Content::CompInstance>()->path.setValue(
            context, "pkg:///Later?dependency=600");
    }));
    EXPECT_EQ(instance->getIdentifier(), QStringLiteral("Later"));
    EXPECT_EQ(inputIdentifiers(instance), (QStringList{"img"}));
    int changes = 0;
    // Connected only after the path edit. Otherwise the signal for the change of path could be
    // counted, and the zero below would say nothing about the old graph.
    const boost::signals2::scoped_connection graphChecks = instance->instancedGraphChanged.connect([&changes] { ++changes; });
    ASSERT_TRUE(runEdit([&](Ptv::Data::ModificationContext& context) { source->identifier.setValue(context, "Other"); }));
    EXPECT_EQ(changes, 0) << "the graph no longer instanced is not heard";
}

// ---- Output nodes -----------------------------------------------------------------------

TEST_F(CompositingFixture, OutputNodeTypeFollowsTheLinkThroughTheBridge)
{
    auto* output = dynamic_cast<CompOutputNodeController*>(node(6));
    ASSERT_NE(output, nullptr);
    ASSERT_EQ(output->getInputConnectorControllers().size(), 1);
    InputConnectorController* input = output->getInputConnectorControllers().front();
    EXPECT_EQ(input->getIdentifier(), "inputNodeOutput");
    EXPECT_EQ(input->getLabel(), QStringLiteral("Input"));
    EXPECT_EQ(input->getDescription(), QStringLiteral("Input connector"));
    EXPECT_TRUE(input->getProperty("isPrimaryInput").toBool());
    EXPECT_TRUE(output->getOutputConnectorControllers().isEmpty());
    // This is the uid of the graph output the node stands for. It is found through the node's data
    // and differs from the node's own uid.
    EXPECT_EQ(output->getOutputUid(), 70u);
    // In these tests the type flags 2 stand for greyscale and 1 for colour. The output starts as
    // greyscale, so linking the uniform colour node is a real change.
    EXPECT_EQ(output->getNodeType(), ConnectorTypeRecord::fromFlags(2));
    EXPECT_NE(output->getUsagesController(), nullptr);
    EXPECT_TRUE(CompOutputNodeController::isOutputNode(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(nodeData(6))));

    // The node's uid (6) is not the output's (70): "channels" follows all
    // the same, in the link's modification.
    ASSERT_TRUE(GraphController::createLink(node(1)->getOutputConnectorControllers().front(), input));
    EXPECT_EQ(controller()->getGraphOutputChannels(70), 1u);
    EXPECT_EQ(output->getNodeType(), ConnectorTypeRecord::fromFlags(1));
    // A single undo takes back both the link and the channels, which shows that they were written
    // as one step.
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(controller()->getGraphOutputChannels(70), 2u);

    // A source of the same type changes nothing more.
    const auto commands = services.executed.size();
    ASSERT_TRUE(GraphController::createLink(node(2)->getOutputConnectorControllers().front(), input));
    EXPECT_EQ(controller()->getGraphOutputChannels(70), 2u);
    // The distance node is greyscale like the output, so the command list grows by the link alone.
    // A separate command for the channels would raise it by two.
    EXPECT_EQ(services.executed.size(), commands + 1);
}

TEST_F(CompositingFixture, OutputNodeWithoutItsOutputIsAGhost)
{
    auto* output = dynamic_cast<CompOutputNodeController*>(node(6));
    ASSERT_TRUE(runEdit([&](Ptv::Data::ModificationContext& context) {
        // Removes the output with uid 70 but leaves the node that refers to it. The controller has
        // to survive with nothing behind it, so the accessors answer null, empty or the type
        // without flags.
        graph->graphOutputs.eraseObject(context, graph->graphOutputs.front());
    }));
    EXPECT_EQ(output->getIdentifier(), QStringLiteral("Ghost Output"));
    EXPECT_TRUE(output->getLabel().isEmpty());
    EXPECT_EQ(output->getDescription(), QStringLiteral("This output node has lost its data"));
    EXPECT_EQ(output->getOutputController(), nullptr);
    EXPECT_EQ(output->getUsagesController(), nullptr);
    EXPECT_FALSE(output->getGraphOutput());
    EXPECT_EQ(output->getNodeType(), ConnectorTypeRecord::fromFlags(0));
    // A link now writes nothing.
    ASSERT_TRUE(GraphController::createLink(node(1)->getOutputConnectorControllers().front(),
                                            output->getInputConnectorControllers().front()));
}

// ---- Filter nodes ---------------------------------------------------------------------------

TEST_F(CompositingFixture, InsertedNodesGetTheControllerOfTheirKind)
{
    CompGraphController* graphController = controller();
    // The new node comes back as the base filter controller, so the cast tells whether the more
    // specific class was really created.
    EXPECT_NE(dynamic_cast<CompFilterPassthroughNodeController*>(
                  graphController->addFilterNode(Ptv::MVXData::Desc::FILTER_PASSTHROUGH)),
              nullptr);
    EXPECT_NE(dynamic_cast<CompFilterValueProcessorNodeController*>(
                  graphController->addFilterNode(Ptv::MVXData::Desc::FILTER_VALUEPROCESSOR)),
              nullptr);
    CompFilterNodeController* blend = graphController->addFilterNode(Ptv::MVXData::Desc::FILTER_BLEND);
    ASSERT_NE(blend, nullptr);
    // Compares the exact class. A dynamic_cast would also succeed for a controller derived from
    // the plain filter controller, and a wrong choice of class would go unnoticed.
    EXPECT_EQ(typeid(*blend), typeid(CompFilterNodeController));
    EXPECT_EQ(blend->getOutputIdentifier(1234), "unique_filter_output");
}

TEST_F(CompositingFixture, CurveAndFxMapNodesAreCreatedWithTheirData)
{
    CompFilterNodeController* curve = controller()->addFilterNode(Ptv::MVXData::Desc::FILTER_CURVE);
    ASSERT_NE(curve, nullptr);
    // The data pointer is taken while the controller exists. After the undo it serves as the key
    // for the lookup, which must then find no controller.
    auto* data = curve->getCompNode().get();
    auto* filter = data->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>();
    ASSERT_EQ(filter->parameters.size(), 1u);
    auto* exposed = static_cast<Ptv::MVXData::Content::Parameter*>(filter->parameters.front());
    // A new curve node starts with its curve exposed, so the switch has to be in the data from the
    // start. The linking test further down begins from this same state.
    EXPECT_EQ(exposed->name.value(), "exposecurve");
    ASSERT_NE(exposed->paramValue.childAs<Ptv::MVXData::Content::ConstantValueBool>(), nullptr);
    EXPECT_TRUE(exposed->paramValue.childAs<Ptv::MVXData::Content::ConstantValueBool>()->value());
    EXPECT_EQ(static_cast<Ptv::MVXData::Content::CompOutput*>(data->compOutputs.front())->compType.value(), 2u);
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(controller()->findNodeController(Ptv::Data::DataPointerBox<CompNode>(data)), nullptr);

    CompFilterNodeController* fxMap = controller()->addFilterNode(Ptv::MVXData::Desc::FILTER_FXMAPS);
    ASSERT_NE(fxMap, nullptr);
    auto* fxFilter = fxMap->getCompNode()->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>();
    ASSERT_EQ(fxFilter->paramsGraphs.size(), 1u);
    auto* paramsGraph = static_cast<Ptv::MVXData::Content::FxMapGraph*>(fxFilter->paramsGraphs.front());
    EXPECT_EQ(paramsGraph->name.value(), "");
    ASSERT_EQ(paramsGraph->paramsGraphNodes.size(), 1u);
    auto* root = static_cast<Ptv::MVXData::Content::FxMapNode*>(paramsGraph->paramsGraphNodes.front());
    EXPECT_EQ(root->type.value(), "paramset");
    // The root is referred to by uid and not by position, so the uid of the single node and the
    // graph's reference to it must be written together.
    EXPECT_EQ(paramsGraph->rootNode.value(), root->uid.value());
}

TEST_F(CompositingFixture, LinkingAnExposedCurveTurnsTheCurveOn)
{
    auto* curve = dynamic_cast<CompFilterNodeController*>(node(3));
    ASSERT_NE(curve, nullptr);
    auto* exposed = static_cast<Ptv::MVXData::Content::Parameter*>(
        nodeData(3)->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>()->parameters.front());
    // The same value object is read before and after the undo. The link therefore changes the
    // switch in place and does not replace the object.
    auto* value = exposed->paramValue.childAs<Ptv::MVXData::Content::ConstantValueBool>();
    ASSERT_TRUE(GraphController::createLink(node(9)->getOutputConnectorControllers().front(),
                                            curve->getInputConnectorController("input1")));
    EXPECT_FALSE(value->value());
    // The last command carries the name of the link, so the switch was changed inside that command
    // and did not add one of its own.
    EXPECT_EQ(services.executed.last()->name(), QStringLiteral("Connect Nodes"));
    // One undo step takes back the link and the switch.
    ASSERT_TRUE(services.undoLast());
    EXPECT_TRUE(value->value());
    EXPECT_TRUE(curve->getInputConnectorController("input1")->getConnectedNodes().isEmpty());
}

TEST_F(CompositingFixture, AColourArrivingAtADrivingInputSetsTypeAndColourSwitch)
{
    auto* distance = dynamic_cast<CompFilterNodeController*>(node(2));
    ASSERT_NE(distance, nullptr);
    auto* filter = nodeData(2)->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>();
    // The list starts empty. The colour switch found after the link was thus added by the link,
    // and the undo has to remove the parameter again, not merely set it to false.
    EXPECT_TRUE(filter->parameters.empty());
    ASSERT_TRUE(GraphController::createLink(node(1)->getOutputConnectorControllers().front(),
                                            distance->getInputConnectorController("source")));
    EXPECT_EQ(distance->getNodeType(), ConnectorTypeRecord::fromFlags(1));
    ASSERT_EQ(filter->parameters.size(), 1u);
    auto* colorSwitch = static_cast<Ptv::MVXData::Content::Parameter*>(filter->parameters.front());
    EXPECT_EQ(colorSwitch->name.value(), "colorswitch");
    EXPECT_TRUE(colorSwitch->paramValue.childAs<Ptv::MVXData::Content::ConstantValueBool>()->value());
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(distance->getNodeType(), ConnectorTypeRecord::fromFlags(2));
    EXPECT_TRUE(filter->parameters.empty());

    // Turning the switch off makes the node greyscale again.
    ASSERT_TRUE(services.redoLast());
    ASSERT_TRUE(runEdit([&](Ptv::Data::ModificationContext& context) {
        // The parameter is fetched from the list again and not through the pointer taken earlier,
        // because the undo took that parameter out of the list before the redo filled it.
        static_cast<Ptv::MVXData::Content::Parameter*>(filter->parameters.front())
            ->paramValue.childAs<Ptv::MVXData::Content::ConstantValueBool>()
            ->setValue(context, false);
    }));
    // The colour link is still in place at this point. The explicit switch wins over what arrives
    // at the input.
    EXPECT_EQ(distance->getNodeType(), ConnectorTypeRecord::fromFlags(2));
}

// ---- Node parameters as graph input records --------------------------------------------------

TEST_F(CompositingFixture, NodeParameterRecords)
{
    const ParamInputStruct mode = paramInputStructOfNodeParameter("mode", Ptv::Data::DataPointerBox<CompNode>(nodeData(4)));
    EXPECT_EQ(mode.identifier(), QStringLiteral("mode"));
    EXPECT_EQ(mode.type(), 16u);
    // The pointer form of any_cast answers null for another type where the value form throws.
    // Checking it first turns a wrong type into a test failure and makes the next line's cast sure
    // to succeed.
    ASSERT_NE(boost::any_cast<NodeInt1>(&mode.defaultValue()), nullptr);
    EXPECT_EQ(boost::any_cast<NodeInt1>(mode.defaultValue())[0], 1);

    // A level of a colour node is a FLOAT4.
    const ParamInputStruct level = paramInputStructOfNodeParameter("levelinhigh", Ptv::Data::DataPointerBox<CompNode>(nodeData(9)));
    EXPECT_EQ(level.identifier(), QStringLiteral("levelinhigh"));
    EXPECT_EQ(level.type(), 2048u);
    ASSERT_NE(boost::any_cast<NodeFloat4>(&level.defaultValue()), nullptr);
    EXPECT_EQ(boost::any_cast<NodeFloat4>(level.defaultValue())[0], 1.f);
    // An unknown parameter and a missing node both give an empty record, so callers recognise the
    // failure by the empty identifier.
    EXPECT_TRUE(paramInputStructOfNodeParameter("nothing", Ptv::Data::DataPointerBox<CompNode>(nodeData(9))).identifier().isEmpty());
    EXPECT_TRUE(paramInputStructOfNodeParameter("mode", Ptv::Data::DataPointerBox<CompNode>()).identifier().isEmpty());
}

TEST_F(CompositingFixture, NodeParameterRecordsOfAValueNodeTakeItsValueType)
{
    // The "function" of a value processor may take any value type: the one
    // the node's output carries is the record's, whatever it is.
    auto* processor = controller()->addFilterNode(Ptv::MVXData::Desc::FILTER_VALUEPROCESSOR);
    ASSERT_NE(processor, nullptr);
    auto* output = processor->getCompOutput(0);
    ASSERT_NE(output, nullptr);
    const Ptv::Data::DataPointerBox<CompNode> box(processor->getCompNodeData());
    // Each type is written to the node's output in its own edit and must come back unchanged. The
    // last one is 4 and not 256, so the FLOAT1 expected after the loop cannot be a type left over
    // from it.
    for (const unsigned int type : {512u, 1024u, 2048u, 256u, 16u, 64u, 4u}) {
        ASSERT_TRUE(runEdit([&](Ptv::Data::ModificationContext& context) { output->compType.setValue(context, type); }));
        EXPECT_EQ(paramInputStructOfNodeParameter("function", box).type(), type) << type;
    }
    // An output type the word does not hold leaves FLOAT1.
    ASSERT_TRUE(runEdit([&](Ptv::Data::ModificationContext& context) { output->compType.setValue(context, 0x4000u); }));
    EXPECT_EQ(paramInputStructOfNodeParameter("function", box).type(), 256u);
}


// ---- Profiled invalidation passes -------------------------------------------------------------

namespace {

/// Keeps the names of the measurements it receives.
class PassProfiler : public QObject, public Ptv::Core::Profiler
{
public:
    // The duration is dropped because it differs from run to run. Names, their number and their
    // order are what a test can compare.
    void report(const std::string& name, const std::chrono::steady_clock::duration&) override
    {
        names.push_back(name);
    }
    std::vector<std::string> names;
};

} // namespace

TEST_F(CompositingFixture, ProfiledPassesAreMeasuredUnderTheirLabel)
{
    // Without a profiler a pass measures nothing and keeps nothing.
    auto* distance = dynamic_cast<BaseNodeController*>(node(2));
    ASSERT_NE(distance, nullptr);
    distance->invalidate();

    // From here on passes report to this profiler, through a table that outlives the test. It has
    // to be removed at the end, or the passes of later tests would go on reporting to it.
    const auto profiler = Ptv::Core::ComponentsTable::addComponent(new PassProfiler());
    distance->invalidate();
    // Exactly one name: the pass that ran before the profiler was added was neither measured nor
    // stored for later.
    ASSERT_EQ(profiler->names.size(), 1u);
    const std::string label = "Invalidation (" + std::to_string(distance->getLastInvalidationId()) + ")";
    EXPECT_EQ(profiler->names.front(), label);

    // A pass carried on behalf of another object under the same id is no new
    // pass: only the pass that opened is measured, when it closes.
    {
        // A pass is measured when its context is destroyed, so the block decides when the name
        // appears. Inside it the count is still 1 after the carried context has closed, and only
        // after the block is it 2.
        InvalidationContext opened;
        EXPECT_EQ(opened.getProfilingLabel(), "Invalidation (" + std::to_string(opened.getId()) + ")");
        {
            const InvalidationContext carried(opened, InvalidationContext::ObjectBox(nodeData(4)));
            EXPECT_FALSE(carried.isProfiled());
        }
        EXPECT_EQ(profiler->names.size(), 1u);
    }
    ASSERT_EQ(profiler->names.size(), 2u);

    // Passes opened inside one modification share its id; each is measured
    // as it closes, and one opened while another runs adds nothing.
    std::uint64_t modification = 0;
    ASSERT_TRUE(runEdit([&](Ptv::Data::ModificationContext& context) {
        // The id is kept so that the labels can be compared once the modification has ended.
        modification = context.id();
        { const InvalidationContext first; }
        {
            const InvalidationContext second;
            // Destroyed before the outer context, as locals go in reverse order. It closes while
            // the other pass still runs and so reports nothing.
            const InvalidationContext inner;
        }
    }));
    // Two names from before, one for the first context and one for the second. The inner context
    // is the one that does not count.
    ASSERT_EQ(profiler->names.size(), 4u);
    EXPECT_EQ(profiler->names[2], "Invalidation (" + std::to_string(modification) + ")");
    EXPECT_EQ(profiler->names[3], profiler->names[2]);
    Ptv::Core::ComponentsTable::removeComponent(Ptv::Core::ComponentsTable::instance(),
                                                profiler.staticCast<QObject>());
}
