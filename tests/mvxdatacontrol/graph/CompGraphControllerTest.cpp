/*
 * Loads a small graph through the shared fixture and checks that the controllers built over it
 * keep mirroring its content data through edits, undo and redo. The tests change the data either
 * through controller methods or directly inside GraphEdits::run, then compare the controllers with
 * the node, input and root output lists of the graph. Executed commands collect in
 * services.executed, which the tests search by name. A controller pointer is good only until
 * rebuild() replaces the controller, so tests that rebuild fetch it again with controller().
 * Several tests also compare describeTree of the edited controller with that of a rebuilt one,
 * which shows that following edits step by step ends where a fresh build would.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "GraphControllerFixture.h"
#include "mvxdata/content/CompInputValue.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/Preset.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompFilterPassthroughNodeController.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/PresetController.h"
#include "mvxdatacontrol/resources/RootOutputController.h"
#include "mvxdata/content/RootOutput.h"
#include "core/ApplicationSettings.h"
#include "core/ISettings.h"
#include "data/ModificationContext.h"
#include "mvxdatacontrol/graph/AttributesController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/NodeRemoval.h"
#include "mvxdatacontrol/graph/OptionsController.h"
#include "mvxdatacontrol/graph/UVTileUsageRecorder.h"
#include "mvxdatacontrol/graph/UsagesController.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;

namespace {

class CompGraphControllerTest : public GraphFixture
{
protected:
    // Each test starts from the freshly loaded graph. Tests that need a tile recorder register it
    // before their own first call of controller().
    void SetUp() override { load(); }
};

} // namespace

TEST_F(CompGraphControllerTest, LoadedGraphGetsOneControllerOfItsKindPerNodeInContentOrder)
{
    CompGraphController* graphController = controller();
    ASSERT_NE(graphController, nullptr);
    EXPECT_EQ(graphController, controller()) << "one controller per graph";
    // The nodes stand in list order and not sorted by uid, since 52 comes before 50. A link may
    // carry 0 as its output: the link 50:0 still resolves to output 60 of node 50, while 52:62
    // names its output uid outright.
    EXPECT_EQ(describeTree(*graphController),
              "input 52 'img' out:62/unique_filter_output<50.destination>\n"
              "filter 50 'blend' in:source in:destination<52.unique_filter_output> in:opacity "
              "out:60/unique_filter_output<54.input>\n"
              "passthrough 54 'passthrough' in:input<50.unique_filter_output> out:64/unique_filter_output<53.inputNodeOutput>\n"
              "output 53 'out' in:inputNodeOutput<54.unique_filter_output>\n"
              "output 55 'mask' in:inputNodeOutput\n"
              "link 50:0 -> 54.input\n"
              "link 52:62 -> 50.destination\n"
              "link 54:0 -> 53.inputNodeOutput\n"
              "graph output 40 out\n"
              "graph output 41 mask\n"
              "preset Soft\n"
              "root output 40\n"
              "root output 41\n");
    // Nodes that were there when the graph was loaded do not count as added.
    EXPECT_TRUE(graphController->getAddedNodeControllers().isEmpty());
    EXPECT_EQ(graphController->getPrimaryInputController()->getUid(), 30u);
    EXPECT_EQ(graphController->findOutputNodeController("mask")->getNodeUid(), 55u);
    EXPECT_EQ(graphController->findInputNodeController("img")->getNodeUid(), 52u);
    EXPECT_EQ(graphController->findPresetByLabel("Soft")->getLabel(), "Soft");
}

TEST_F(CompGraphControllerTest, BuildingTheControllerReadsTheThumbnailModeWithoutWritingIt)
{
    const QSharedPointer<Ptv::Core::ISettings> settings = Ptv::Core::ApplicationSettings::instance().getSettings();
    ASSERT_TRUE(settings);
    settings->beginGroup(QStringLiteral("session/graph/thumbnail_mode"));
    // The key list is taken before the controller is requested, so a default written while it is
    // built would show as an additional key. Only the keys are compared, not their values.
    const QStringList before = settings->allKeys();
    settings->endGroup();
    CompGraphController* graphController = controller();
    EXPECT_EQ(graphController->getThumbnailMode(), 0);
    settings->beginGroup(QStringLiteral("session/graph/thumbnail_mode"));
    EXPECT_EQ(settings->allKeys(), before);
    settings->endGroup();
}

TEST_F(CompGraphControllerTest, AddCommandsReturnTheirControllersWriteTheirDataAndFollowUndoAndRedo)
{
    CompGraphController* graphController = controller();

    // The order of the additions matters for the counts below. The instance comes after the new
    // input and the new output because it shows the connectors the instanced graph has at that
    // moment.
    auto* filter = graphController->addFilterNode(Ptv::MVXData::Desc::FILTER_BLEND);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->getIdentifier(), "blend");
    EXPECT_EQ(services.commandsNamed("Add Atomic Node").size(), 1);

    auto* input = graphController->addInputNode("", 2, {{"height", "L", "Linear"}});
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->getIdentifier(), "input");
    ASSERT_NE(input->getInputController(), nullptr);
    EXPECT_EQ(input->getUsagesController()->getUsageControllers().size(), 1u);

    // The loaded graph already has an output called "out" on node 53, so the same name asked for
    // again becomes "out_1". Its root output joins the two loaded ones, which gives three.
    auto* output = graphController->addOutputNode("out", 2, {});
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->getIdentifier(), "out_1") << "made unique among the outputs";
    EXPECT_EQ(graphController->getRootOutputs().size(), 3u);

    // The graph is instanced inside itself. The three output connectors stand for out, mask and
    // out_1, the two input connectors for img and the input added above.
    auto* instance = graphController->addInstanceNode(CompGraphController::GraphBox(graph));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getIdentifier(), "Stack");
    EXPECT_EQ(instance->getOutputConnectorControllers().size(), 3u);
    EXPECT_EQ(instance->getInputConnectorControllers().size(), 2u) << "one per entry input of the instanced graph";
    // A url that resolves to no graph gives null, and the count of "Add Instance Node" commands
    // below stays at one, so the failed call leaves no command behind.
    EXPECT_EQ(graphController->addInstanceNode(QStringLiteral("pkg:///nowhere")), nullptr);

    // The label "Soft" is already taken by the loaded preset, so a lookup by label could return
    // the wrong one. The result is compared with the last controller in the list instead.
    PresetController* first = graphController->addPreset("Soft");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, graphController->getPresetControllers().back()) << "the new preset, not the old one";

    for (const char* name : {"Add Atomic Node", "Add Input Node", "Add Output Node", "Add Instance Node", "Add Preset"})
        EXPECT_EQ(services.commandsNamed(name).size(), 1) << name;

    const QString xml = graphXml();
    for (const char* element : {"<compInputBridge>", "<compOutputBridge>", "<compInstance>", "<filter v=\"blend\"/>",
                                "<identifier v=\"out_1\"/>", "<name v=\"height\"/>", "<label v=\"Soft\"/>"})
        EXPECT_TRUE(xml.contains(QLatin1String(element))) << element;

    const std::string withAll = describeTree(*graphController);
    // The controller that followed five additions must describe the same tree as one built from
    // the finished data.
    EXPECT_EQ(withAll, describeTree(*rebuild()));
    // The rebuild replaced the controller, so the pointer from the start of the test is no longer
    // used.
    graphController = controller();

    // Undo of "Add Preset", "Add Instance Node" and "Add Output Node".
    ASSERT_TRUE(undo());
    // The entries of the preset and of the instance are dropped once undone. That of the output
    // node stays last in the list, and it is the one which the redo further down brings back.
    services.executed.removeLast();
    ASSERT_TRUE(undo());
    services.executed.removeLast();
    ASSERT_TRUE(undo());
    EXPECT_EQ(graphController->getPresetControllers().size(), 1u);
    // Five loaded nodes plus the filter and the input node, whose commands are not undone. The
    // redo of the output node then makes eight.
    EXPECT_EQ(graphController->getNodeControllers().size(), 7);
    EXPECT_EQ(graph->graphOutputs.size(), 2u);
    EXPECT_EQ(graphController->getRootOutputs().size(), 2u);
    expectInStepWithData();
    graphController = controller();

    ASSERT_TRUE(redo());
    EXPECT_EQ(graphController->getNodeControllers().size(), 8);
    EXPECT_EQ(graph->graphOutputs.size(), 3u);
    EXPECT_NE(graphController->findOutputNodeController("out_1"), nullptr);
    expectInStepWithData();
}

TEST_F(CompGraphControllerTest, UndoingAddInputNodeRemovesTheInputAndItsNodeInOneStep)
{
    CompGraphController* graphController = controller();
    ASSERT_NE(graphController->addInputNode("extra", 1, {}), nullptr);
    // Adding an input node also adds the input it stands for, so the list of graph inputs grows
    // from two to three with the same command.
    EXPECT_EQ(graph->paramInputs.size(), 3u);
    ASSERT_TRUE(undo());
    EXPECT_EQ(graph->paramInputs.size(), 2u);
    EXPECT_EQ(graphController->findInputNodeController("extra"), nullptr);
    // The two remaining graph inputs are counted apart, one as a plain input and one as an entry
    // input. Together they match the size of paramInputs.
    EXPECT_EQ(graphController->getInputsController()->getInputCount(), 1);
    EXPECT_EQ(graphController->getInputsController()->getEntryInputCount(), 1);
    EXPECT_EQ(graphController->pendingDeletionCount(), 0u) << "removed controllers are deleted once the undo ended";
}

TEST_F(CompGraphControllerTest, LayoutEditsAreUndoableWithTheirTexts)
{
    NodeController* blend = nodeController(50);
    // Position and depth are set by separate edits, and each must leave the part written by the
    // other alone. That is why the position is set once before and once after the depth.
    blend->setPosition(QPointF(10, 20));
    blend->setDepth(3);
    EXPECT_EQ(blend->getPosition(), QPointF(10, 20)) << "the depth edit keeps x and y";
    EXPECT_FLOAT_EQ(blend->getDepth(), 3.0f);
    blend->setPosition(QPointF(1, 2));
    EXPECT_FLOAT_EQ(blend->getDepth(), 3.0f) << "moving keeps the depth";
    blend->setDockedInfo(true, QPointF(4, 5));
    // The distance passed along with false is ignored: (9, 9) is dropped and (4, 5) remains, so
    // docking can later resume at the old place.
    blend->setDockedInfo(false, QPointF(9, 9));
    EXPECT_FALSE(blend->isDocked());
    EXPECT_EQ(blend->getDockDistance(), QPointF(4, 5)) << "undocking keeps the distance";
    for (const char* name : {"Move Node", "Set Depth of Node", "Dock Node", "Undock Node"})
        EXPECT_FALSE(services.commandsNamed(name).isEmpty()) << name;
    // One undo takes back the undocking alone, so the node is docked again while the earlier moves
    // stay.
    ASSERT_TRUE(undo());
    EXPECT_TRUE(blend->isDocked());
}

TEST_F(CompGraphControllerTest, AttributeEditsRecordTheirTexts)
{
    CompGraphController* graphController = controller();
    AttributesController* attributes = graphController->getAttributesController();
    int sizeSignals = 0;
    // The scoped connection ends with the test body. It is declared after the counter it refers
    // to, so it is cut before the counter goes out of scope.
    const boost::signals2::scoped_connection counting = attributes->physicalSizeChanged.connect([&sizeSignals] { ++sizeSignals; });
    attributes->setLabel("Stack label");
    attributes->setDescription("About");
    attributes->setPhysicalSize(Ptv::Data::Vec<float, 3>(10.5f, 10.5f, 8.0f));
    EXPECT_EQ(graphController->getLabel(), "Stack label");
    Ptv::Data::Vec<float, 3> size;
    // The size comes back through the argument, and the return value tells whether there is one.
    EXPECT_TRUE(attributes->getPhysicalSize(size));
    EXPECT_FLOAT_EQ(size[2], 8.0f);
    EXPECT_EQ(sizeSignals, 1);
    // A label edit is recorded under the name "Set Identifier", so a search for a command named
    // after the label would find nothing.
    for (const char* name : {"Set Identifier", "Set description", "Set Physical Size"})
        EXPECT_EQ(services.commandsNamed(name).size(), 1) << name;
    // The graph controller and the attributes controller write the same label. The second call
    // finds the value already in place and runs no command, which keeps the count at one.
    graphController->setLabel("Stack label");
    EXPECT_EQ(services.commandsNamed("Set Identifier").size(), 1) << "an unchanged label is not written again";
}

TEST_F(CompGraphControllerTest, InputNodeOfARemovedInputShowsTheGhostTexts)
{
    CompGraphController* graphController = controller();
    auto* input = dynamic_cast<CompInputNodeController*>(nodeController(52));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->getIdentifier(), "img");
    EXPECT_EQ(input->getDescription(), "Provides an entry point for an external color image into a graph.");
    EXPECT_TRUE(input->isPrimaryInput());
    EntryInputController* entry = graphController->getInputsController()->findEntryInputByUid(30);
    ASSERT_NE(entry, nullptr);
    // The graph has another input called "amount", so the entry input gets "amount_1". The node
    // shows the new name at once because it reads it from its input.
    entry->setIdentifier(QStringLiteral("amount"));
    EXPECT_EQ(input->getIdentifier(), "amount_1") << "the identifier is made unique among the graph inputs";

    // The input is erased directly from the list, past the node controller. This leaves node 52 in
    // the graph without the input it refers to, a state the controller has to survive.
    Ptv::MVXDataControl::GraphEdits::run(
        [this](Ptv::Data::ModificationContext& context) {
            return graph->paramInputs.eraseObject(context, graph->paramInputs.front());
        },
        QStringLiteral("Drop input"));
    EXPECT_EQ(input->getIdentifier(), "Ghost Input");
    EXPECT_EQ(input->getLabel(), "");
    EXPECT_EQ(input->getDescription(), "This input node has lost its data");
    // With its input gone the node has no type to report, so it answers with the fixed flags 3.
    // Its output connector stays, which keeps its place in the graph intact.
    EXPECT_EQ(input->getOutputType("unique_filter_output").typeFlags, 3);
    EXPECT_EQ(input->getOutputConnectorControllers().size(), 1u);
    ASSERT_TRUE(undo());
    // The name returns as "amount_1" and not as "img", because the rename was a command of its own
    // and only the erasing is undone.
    EXPECT_EQ(input->getIdentifier(), "amount_1");
}

TEST_F(CompGraphControllerTest, InputValuesHaveConnectorsAfterTheDescriptionInputs)
{
    NodeController* blend = nodeController(50);
    // Reads the connector list anew on each call, so the same lambda serves before and after each
    // edit.
    auto identifiers = [blend] {
        std::vector<std::string> result;
        for (const InputConnectorController* input : blend->getInputConnectorControllers())
            result.push_back(input->getIdentifier());
        return result;
    };
    auto addValue = [this](const char* identifier, std::size_t position) {
        Ptv::MVXDataControl::GraphEdits::run(
            [this, identifier, position](Ptv::Data::ModificationContext& context) {
                auto* value = new Ptv::MVXData::Content::CompInputValue;
                // The fields are filled without history because the value is not in the graph yet.
                // The insertion is the step that undo has to take back.
                value->identifier.setValueNoHistory(identifier);
                value->type.setValueNoHistory(256);
                // The position counts within the input values alone. The connector of the value at
                // position 0 therefore comes fourth, behind the three inputs of the filter
                // description.
                node(50)->inputValues.insert(context, position, value);
                return true;
            },
            QStringLiteral("Add Input Value"));
    };
    addValue("#a", 0);
    addValue("#c", 1);
    // Inserted at 1, "#b" pushes "#c" to position 2, so the order becomes #a, #b, #c although "#b"
    // came last.
    addValue("#b", 1);
    EXPECT_EQ(identifiers(), (std::vector<std::string>{"source", "destination", "opacity", "#a", "#b", "#c"}));
    EXPECT_EQ(blend->getInputType("#b").typeFlags, 256);
    Ptv::MVXDataControl::GraphEdits::run(
        [this](Ptv::Data::ModificationContext& context) {
            // Three changes in one edit, each working on the result of the one before. The move
            // turns a, b, c into b, c, a, the erase drops b, and the rename then hits c at the
            // front. What remains is #renamed, #a.
            node(50)->inputValues.move(context, 0, 2);
            node(50)->inputValues.eraseRange(context, 0, 1);
            static_cast<Ptv::MVXData::Content::CompInputValue*>(node(50)->inputValues.front())
                ->identifier.setValue(context, "#renamed");
            return true;
        },
        QStringLiteral("Edit Input Values"));
    EXPECT_EQ(identifiers(), (std::vector<std::string>{"source", "destination", "opacity", "#renamed", "#a"}));
    // The move, the erase and the rename belong to one edit, so a single undo restores all three
    // values with their names and order.
    ASSERT_TRUE(undo());
    EXPECT_EQ(identifiers(), (std::vector<std::string>{"source", "destination", "opacity", "#a", "#b", "#c"}));
    // An identifier that no connector has gives the kind None instead of failing.
    EXPECT_EQ(blend->getInputType("#gone").kind, ConnectorTypeRecord::None);
}

TEST_F(CompGraphControllerTest, SeveralRemovalsInOneEditAreAnnouncedInOrder)
{
    // Nodes taken out together: each removal is announced at the place it
    // had once the earlier ones were gone, the controller ends as a rebuilt
    // one, and undo and redo follow.
    struct Case
    {
        std::vector<std::uint32_t> removed;
        std::vector<std::uint32_t> announced;
    };
    // The loaded order is 52, 50, 54, 53, 55. In the first case 50 leaves position 1, after which
    // 53 has moved from 3 to 2, hence 1 and 2. In the last case each node is at the front when its
    // turn comes, hence five zeros.
    const std::vector<Case> cases = {
        {{50, 53}, {1, 2}},
        {{52, 55}, {0, 3}},
        {{52, 50, 54, 53, 55}, {0, 0, 0, 0, 0}},
    };
    for (const Case& entry : cases) {
        // Each case ends undone, on the loaded graph.
        SCOPED_TRACE(entry.removed.front());
        CompGraphController* graphController = controller();
        const std::string before = describeTree(*graphController);
        std::vector<std::uint32_t> announced;
        // The listener writes into the vector declared just above. The connection is destroyed
        // first at the end of the round, so it never outlives the vector.
        const boost::signals2::scoped_connection removals =
            graphController->nodeRemoved.connect([&](std::uint32_t position) { announced.push_back(position); });
        // The nodes are looked up by uid before the edit starts and keep the order of the case,
        // which is also the order of the expected announcements.
        ObjectBoxList doomed;
        for (std::uint32_t uid : entry.removed)
            doomed.emplace_back(node(uid));
        Ptv::MVXDataControl::GraphEdits::run(
            [this, &doomed](Ptv::Data::ModificationContext& context) {
                removeGraphObjectsChange(context, *graph, doomed, false);
                return true;
            },
            QStringLiteral("Remove Nodes"));
        EXPECT_EQ(announced, entry.announced);
        // Controllers of removed nodes are set aside during the edit and deleted when it has
        // ended, so nothing may be left waiting here.
        EXPECT_EQ(graphController->pendingDeletionCount(), 0u);
        // Stops the test on a mismatch, because the loop below uses the position in the data list
        // as an index into the controller list.
        ASSERT_EQ(std::size_t(graphController->getNodeControllers().size()), graph->compNodes.size());
        std::size_t index = 0;
        for (Ptv::Data::BaseObject* child : graph->compNodes) {
            EXPECT_EQ(graphController->getNodeControllers().at(qsizetype(index++))->getNodeUid(),
                      static_cast<CompNode*>(child)->uid.value());
        }
        for (std::uint32_t uid : entry.removed)
            EXPECT_EQ(graphController->findNodeController(uid), nullptr);
        const std::string after = describeTree(*graphController);
        EXPECT_EQ(after, describeTree(*rebuild()));
        graphController = controller();
        // This controller was built after the removal and has never seen the removed nodes. It
        // must still create their controllers at the right places when the undo puts them back.
        ASSERT_TRUE(undo());
        EXPECT_EQ(describeTree(*graphController), before);
        ASSERT_TRUE(redo());
        EXPECT_EQ(describeTree(*graphController), after);
        // Leaves the graph as loaded, which the next case relies on for its positions.
        ASSERT_TRUE(undo());
        expectInStepWithData();
        EXPECT_EQ(describeTree(*controller()), before);
    }
}

TEST_F(CompGraphControllerTest, ARemovalAfterAModificationOfMovesOnlyDropsTheRightController)
{
    CompGraphController* graphController = controller();
    ASSERT_GE(graph->compNodes.size(), 3u);
    // Compares the uids position by position, so a controller that exists but sits at the wrong
    // place is found too. The text names the step that failed.
    const auto expectMirrorInListOrder = [&](const char* when) {
        ASSERT_EQ(std::size_t(graphController->getNodeControllers().size()), graph->compNodes.size()) << when;
        std::size_t index = 0;
        for (Ptv::Data::BaseObject* child : graph->compNodes) {
            EXPECT_EQ(graphController->getNodeControllers().at(qsizetype(index++))->getNodeUid(),
                      static_cast<CompNode*>(child)->uid.value())
                << when;
        }
    };
    const std::uint32_t last = static_cast<CompNode*>(graph->compNodes.itemAt(graph->compNodes.size() - 1))->uid.value();
    Ptv::MVXDataControl::GraphEdits::run(
        [this](Ptv::Data::ModificationContext& context) {
            // The last argument is an offset and not a target position. With five nodes the last
            // one moves from 4 by -4 to the front, giving 55, 52, 50, 54, 53. The size is made
            // signed before it is negated, since negating an unsigned value would wrap around.
            graph->compNodes.move(context, graph->compNodes.size() - 1, -std::int32_t(graph->compNodes.size() - 1));
            return true;
        },
        QStringLiteral("Move Node"));
    expectMirrorInListOrder("after the move");
    ObjectBoxList doomed;
    doomed.emplace_back(node(last));
    Ptv::MVXDataControl::GraphEdits::run(
        [this, &doomed](Ptv::Data::ModificationContext& context) {
            // Node 55 now sits at position 0. A controller list that had missed the move would
            // lose the wrong controller here, as the announced position no longer matches its own
            // order.
            removeGraphObjectsChange(context, *graph, doomed, false);
            return true;
        },
        QStringLiteral("Remove Nodes"));
    EXPECT_EQ(graphController->findNodeController(last), nullptr);
    expectMirrorInListOrder("after the removal");
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    expectMirrorInListOrder("both undone");
    expectInStepWithData();
}

TEST_F(CompGraphControllerTest, NodesSharingAUidAreFoundFirstInListOrder)
{
    CompGraphController* graphController = controller();
    NodeController* blend = nodeController(50);
    NodeController* mask = nodeController(55);
    // Looks the node up by its present uid, so the first argument has to be a uid that exactly one
    // node carries.
    auto setUid = [this](std::uint32_t from, std::uint32_t to) {
        Ptv::MVXDataControl::GraphEdits::run(
            [this, from, to](Ptv::Data::ModificationContext& context) {
                node(from)->uid.setValue(context, to);
                return true;
            },
            QStringLiteral("Change Uid"));
    };
    // Afterwards nodes two and five of the list share uid 50, and the lookup must give the earlier
    // one. Nothing carries 55 any more, so that lookup gives null.
    setUid(55, 50);
    EXPECT_EQ(graphController->findNodeController(50), blend) << "the first of the two in the node list";
    EXPECT_EQ(graphController->findNodeController(55), nullptr);
    // Now the input node at the head of the list has uid 50 as well and takes precedence over
    // blend, so the answer changes although blend itself was not touched.
    setUid(52, 50);
    EXPECT_EQ(graphController->findNodeController(50), nodeController(50));
    EXPECT_EQ(graphController->findNodeController(50)->getNodeUid(), 50u);
    EXPECT_EQ(graphController->getNodeControllers().indexOf(graphController->findNodeController(50)), 0)
        << "the input node now comes first";
    ASSERT_TRUE(undo());
    services.executed.removeLast();
    ASSERT_TRUE(undo());
    // The same controller objects are found again: a changed uid alters how a node is looked up
    // and does not replace its controller.
    EXPECT_EQ(graphController->findNodeController(55), mask);
    EXPECT_EQ(graphController->findNodeController(50), blend);
}

TEST_F(CompGraphControllerTest, TheGraphTileIsRecordedAndFollowsTheUvTileOption)
{
    // Registered before the controller is requested, so that the tile the controller uses from the
    // start is recorded as well.
    auto recorder = services.registration.add(new Ptv::MVXDataControl::UVTileUsageRecorder());
    CompGraphController* graphController = controller();
    using Tiles = std::vector<Ptv::Core::UVTileCoordinate>;
    EXPECT_EQ(recorder->getUsedTiles(), (Tiles{{0, 0}})) << "no tile option: the default tile";
    int tileSignals = 0;
    const boost::signals2::scoped_connection counting =
        graphController->uvTileChanged.connect([&tileSignals] { ++tileSignals; });
    // The option text gives the two tile coordinates with an x between them, so "1x2" becomes the
    // tile (1, 2). The recorder drops the default tile in the same step.
    graphController->getOptionsController()->setOption(QStringLiteral("uvTile"), QStringLiteral("1x2"));
    EXPECT_EQ(tileSignals, 1);
    EXPECT_EQ(recorder->getUsedTiles(), (Tiles{{1, 2}}));
    EXPECT_EQ(graphController->getUVTile(), Ptv::Core::UVTileCoordinate(1, 2));
    graphController->getOptionsController()->setOption(QStringLiteral("uvTile"), QStringLiteral("1x2"));
    EXPECT_EQ(tileSignals, 1) << "the same tile changes nothing";
    // The new controller takes its tile from the option stored in the graph, so the recorder ends
    // with the same single tile.
    rebuild();
    EXPECT_EQ(recorder->getUsedTiles(), (Tiles{{1, 2}})) << "the old controller let its use go";
}

TEST_F(CompGraphControllerTest, AListenerThatThrowsAtTheControllersEndLeavesTheProcessAlive)
{
    // The controller lets its tile go from its destructor, where the
    // recorder announces the tile unused: a listener's exception stops there.
    auto recorder = services.registration.add(new Ptv::MVXDataControl::UVTileUsageRecorder());
    ASSERT_NE(controller(), nullptr);
    int unused = 0;
    QObject::connect(&*recorder, &Ptv::MVXDataControl::UVTileUsageRecorder::signalUnuseTile,
                     [&unused](const Ptv::Core::UVTileCoordinate&) {
                         ++unused;
                         // Destructors are noexcept by default in C++, so an exception that left
                         // the destructor of the controller would end the process through
                         // std::terminate.
                         throw std::runtime_error("a listener failed");
                     });
    rebuild();
    EXPECT_EQ(unused, 1);
    // The new controller has registered its own use of the default tile, so the failed listener
    // did not disturb the recorder or the rebuild.
    EXPECT_EQ(recorder->getUsedTiles(), (std::vector<Ptv::Core::UVTileCoordinate>{{0, 0}}));
}

TEST_F(CompGraphControllerTest, RootOutputControllersFollowTheRootOutputs)
{
    CompGraphController* graphController = controller();
    auto uids = [graphController] {
        std::vector<std::uint32_t> result;
        for (const RootOutputController* root : graphController->getRootOutputControllers())
            result.push_back(root->getOutputUid());
        return result;
    };
    EXPECT_EQ(uids(), (std::vector<std::uint32_t>{40, 41}));
    EXPECT_EQ(graphController->getRootOutputController(1), graphController->getRootOutputControllers()[1]);
    // There are two root outputs, so 2 is the first index past the end. It gives null, as does a
    // null output in the next check.
    EXPECT_EQ(graphController->getRootOutputController(2), nullptr);
    EXPECT_EQ(graphController->getRootOutputControllerForOutput(nullptr), nullptr);
    for (OutputController* output : graphController->getOutputControllers()) {
        RootOutputController* root = graphController->getRootOutputControllerForOutput(output);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getOutputUid(), output->getUid());
    }

    // A new output brings its root output; the controller edits it.
    auto* added = graphController->addOutputNode("extra", 2, {});
    ASSERT_NE(added, nullptr);
    // The node knows only its graph output in the data. The uid of that output leads to its
    // controller, and from there to the root output controller.
    OutputController* output = graphController->getOutputControllerByUid(added->getGraphOutput()->uid.value());
    ASSERT_NE(output, nullptr);
    RootOutputController* root = graphController->getRootOutputControllerForOutput(output);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root, graphController->getRootOutputControllers().back());
    // The value also serves as a mark: it is read again after the node has been removed and
    // restored.
    root->setFormat(7);
    EXPECT_EQ(root->getRootOutput()->format.value(), 7u);

    // A move keeps each controller with its root output.
    RootOutputController* first = graphController->getRootOutputController(0);
    Ptv::MVXDataControl::GraphEdits::run(
        [this](Ptv::Data::ModificationContext& context) {
            // Moves the first root output two places on, so 40, 41, new becomes 41, new, 40. The
            // controller of 40 must travel with it and not be built again.
            graph->root.rootOutputs.move(context, 0, 2);
            return true;
        },
        QStringLiteral("Move Root Output"));
    EXPECT_EQ(graphController->getRootOutputControllers().back(), first);
    EXPECT_EQ(uids(), (std::vector<std::uint32_t>{41, output->getUid(), 40}));

    // Removing the output node takes its root output and its controller.
    graphController->removeNode(added, false);
    EXPECT_EQ(uids(), (std::vector<std::uint32_t>{41, 40}));
    EXPECT_EQ(graphController->getRootOutputControllers().size(), graph->root.rootOutputs.size());
    ASSERT_TRUE(undo());
    EXPECT_EQ(graphController->getRootOutputControllers().size(), 3u);
    // The undo puts the root output back between 41 and 40, and the new controller reads the
    // format 7 from the restored data.
    EXPECT_EQ(graphController->getRootOutputController(1)->getFormat(), 7u);
    expectInStepWithData();
}
