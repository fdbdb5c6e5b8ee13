// The module graph controller through a test subclass: node controllers
// following the node list, node edits with their undo texts, root node,
// nodes of interest, new graphs and graph output names.
#include "support/TestSupport.h"
#include "ModuleGraphFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "module/CustomModule.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/ModuleAnnotationController.h"
#include "moduledatacontrol/ModuleAnnotationListController.h"
#include "moduledatacontrol/ValueOperand.h"
#include "mdldata/content/MDLAnnotation.h"
#include "mdldata/content/MDLOperandValue.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "moduledatacontrol/MDLGraphIsAliveChangeNotifier.h"
#include "mvxdatacontrol/io/DataNotifier.h"

using namespace ModuleGraphFixture;
using Zel::MDLData::Content::MDLGraphNodeImplementationPassthrough;
using Zel::MDLData::Content::MDLOutput;

namespace {

// Adds nothing to the fixture; it gives the plain tests a suite name apart from the parameterised
// suite further down, which shares the same base.
class ModuleGraphControllerTest : public ModuleGraphTest
{
};

/// Links the input "in" of the target node to the source node.
void link(Ptv::Data::ModificationContext* context, MDLGraphNode* target, std::uint32_t sourceUid)
{
    // The list is handed a bare heap pointer and nothing here deletes it. The fields are set
    // without history because the insertion below is the one step that matters for undo.
    auto* connection = new Ptv::MVXData::Content::Connection();
    connection->identifier.setValueNoHistory("in");
    // A null context puts the link in as starting state, outside the undo history, so a later
    // undo() in a test reverts the edit under test and not its preparation.
    connection->connRef.setValueNoHistory(sourceUid);
    if (context)
        target->connections.pushBack(*context, connection);
    else
        target->connections.pushBackNoHistory(connection);
}

} // namespace

TEST_F(ModuleGraphControllerTest, MirrorsTheNodeListAndTellsTheManagerOnceInitialised)
{
    // The uids are deliberately out of numeric order: a controller that sorted by uid would give
    // 1, 2, 3 and fail, while one that keeps list order gives 3, 1, 2.
    addNodes({3, 1, 2});
    TestGraphController* graphController = controller();
    ASSERT_NE(graphController, nullptr);
    EXPECT_EQ(controllerUids(), (QList<std::uint32_t>{3, 1, 2}));
    EXPECT_FALSE(graphController->isInitialized());

    // Before initialisation, new nodes are not reported.
    edit([&](Ptv::Data::ModificationContext& context) {
        auto* node = new MDLGraphNode();
        node->uid.setValueNoHistory(4);
        graph->nodes.pushBack(context, node);
    });
    // The node has its controller by now, but the manager stays untold until setInitialized(),
    // which then reports the earlier nodes and this one together, in list order.
    EXPECT_EQ(component->log.addedCalls, 0);

    graphController->setInitialized();
    EXPECT_EQ(component->log.added, (QList<std::uint32_t>{3, 1, 2, 4}));

    // Two insertions and a removal in one modification, then a move; the
    // moved node keeps its controller. Each step undone and redone.
    Ptv::MVXDataControl::NodeController* keptController = graphController->findNodeController(2);
    // Clears the earlier report so that the counts below cover the next modification alone.
    component->log = {};
    edit([&](Ptv::Data::ModificationContext& context) {
        // Both go in at index 0, so 6 ends up ahead of 5 and the list becomes 6, 5, 3, 1, 2, 4.
        // That is why uid 1 is found at index 3 when it is erased in the same modification.
        for (const std::uint32_t uid : {5u, 6u}) {
            auto* node = new MDLGraphNode();
            node->uid.setValueNoHistory(uid);
            graph->nodes.insert(context, 0, node);
        }
        graph->nodes.eraseObject(context, graph->nodes.itemAt(3)); // uid 1
    });
    // Two insertions in one modification make one call to the manager, and the uids come in list
    // order (6, 5), not in the order of insertion (5, 6).
    EXPECT_EQ(component->log.addedCalls, 1);
    EXPECT_EQ(component->log.added, (QList<std::uint32_t>{6, 5}));
    // The third argument is an offset, not a target index: uid 2 stands at index 3 of 6, 5, 3, 2,
    // 4 and moves three places forward to index 0.
    edit([&](Ptv::Data::ModificationContext& context) { graph->nodes.move(context, 3, -3); });
    EXPECT_EQ(graphController->findNodeController(2), keptController);
    EXPECT_EQ(graphController->findNodeController(1), nullptr);

    // Checks three things after each step: the data list has the expected order, each expected uid
    // has a controller that answers with that uid, and the number of controllers matches. The last
    // check catches a controller left behind by a removed node, which the lookups by uid would
    // miss.
    const auto checkMirror = [&](const char* when, const QList<std::uint32_t>& expected) {
        QList<std::uint32_t> dataUids;
        for (const MDLGraphNode* node : graph->nodes.items())
            dataUids.append(node->uid.value());
        EXPECT_EQ(dataUids, expected) << when;
        QList<std::uint32_t> controlled;
        for (const std::uint32_t uid : expected) {
            // A uid without controller is skipped instead of dereferenced; the collected list then
            // comes out short and the comparison below reports it.
            if (Ptv::MVXDataControl::NodeController* node = graphController->findNodeController(uid))
                controlled.append(node->getNodeUid());
        }
        EXPECT_EQ(controlled, expected) << when;
        EXPECT_EQ(graphController->getNodeControllers().size(), expected.size()) << when;
    };
    checkMirror("after the edits", {2, 6, 5, 3, 4});
    // The move was the last edit, so it is undone first. The controller of uid 2 must outlive this
    // as well, since a move backwards is still a move and not a removal with an insertion.
    ASSERT_TRUE(undo());
    checkMirror("move undone", {6, 5, 3, 2, 4});
    EXPECT_EQ(graphController->findNodeController(2), keptController);
    ASSERT_TRUE(undo());
    // Node 4 stays because it came in with an earlier edit, while 5 and 6 go and 1 returns in a
    // single step.
    checkMirror("insertions undone", {3, 1, 2, 4});
    ASSERT_TRUE(redo());
    checkMirror("insertions redone", {6, 5, 3, 2, 4});
    ASSERT_TRUE(redo());
    checkMirror("move redone", {2, 6, 5, 3, 4});

    // The redone move was a modification of moves only: a removal after it
    // still drops the removed node's controller and no other.
    edit([&](Ptv::Data::ModificationContext& context) { graph->nodes.eraseObject(context, graph->nodes.itemAt(0)); });
    checkMirror("first node removed", {6, 5, 3, 4});
    EXPECT_EQ(graphController->findNodeController(2), nullptr);
}

TEST_F(ModuleGraphControllerTest, AddsNodesWithTheirUndoText)
{
    TestGraphController* graphController = controller();
    // A null text falls back to the default command name; a given text is recorded as it is.
    const struct
    {
        QString given;
        const char* recorded;
    } cases[] = {{QString(), "Add Module Node"}, {QStringLiteral("Add MDL Node"), "Add MDL Node"}};
    for (const auto& entry : cases) {
        // Emptied on each pass, so that commandNames() below holds just the command of this
        // addNode() call.
        services.executed.clear();
        bool initialized = false;
        // The callback gets the modification context and the new node, and has run by the time
        // addNode() returns. It can thus fill in the node inside the same undo step.
        ModuleNodeController* node = graphController->addNode(
            new MDLGraphNodeImplementationPassthrough(),
            [&](Ptv::Data::ModificationContext&, MDLGraphNode* made) {
                // Becomes true only if the implementation already hangs on the node when the
                // callback runs, so a callback may rely on it.
                initialized = made && made->implementation.childAs<MDLGraphNodeImplementationPassthrough>();
            },
            entry.given);
        ASSERT_NE(node, nullptr) << entry.recorded;
        EXPECT_TRUE(initialized);
        EXPECT_EQ(commandNames(), QStringList{QString::fromUtf8(entry.recorded)});
        // The uid is kept because the controller pointer is of no use after the undo below: the
        // undo drops the controller, and the redo is checked by looking the uid up again.
        const std::uint32_t uid = node->getNodeUid();
        EXPECT_NE(uid, 0u);
        EXPECT_EQ(graph->nodes.back(), node->getNodeData());

        ASSERT_TRUE(undo());
        EXPECT_EQ(graphController->findNodeController(uid), nullptr);
        ASSERT_TRUE(redo());
        ASSERT_NE(graphController->findNodeController(uid), nullptr);
    }
    // Two nodes never share a uid.
    EXPECT_NE(graph->nodes.itemAt(0)->uid.value(), graph->nodes.itemAt(1)->uid.value());
    // A null implementation is refused before any command is issued, so no empty step lands in the
    // undo history.
    services.executed.clear();
    EXPECT_EQ(graphController->addNode(nullptr), nullptr);
    EXPECT_TRUE(services.executed.isEmpty());
}

TEST_F(ModuleGraphControllerTest, RemovingANodeTakesItsLinksPinAndGraphIOInOneStep)
{
    addNodes({1, 2, 3});
    // Nodes 2 and 3 both take their input from node 1. Together with an input and an output on
    // node 1, and input "b" on node 2 as the one that must survive, this covers what the removal
    // has to take along and what it has to leave.
    link(nullptr, graph->nodes.itemAt(1), 1);
    link(nullptr, graph->nodes.itemAt(2), 1);
    addInput(1, "a");
    addInput(2, "b");
    addOutput(1, "out");
    auto* pin = new Ptv::MVXData::Content::GUIObject();
    pin->uid.setValueNoHistory(9);
    // The number after the question mark is the uid of node 1; this string is what ties the pin to
    // the node that is removed.
    pin->dependency.setValueNoHistory("pkg:///shader?1");
    graph->guiObjects.pushBackNoHistory(pin);
    TestGraphController* graphController = controller();
    // findNodeController() answers with the base type, and the calls below need the module type.
    // The cast also gives null if no controller was found, which the next assertion catches.
    auto* first = dynamic_cast<ModuleNodeController*>(graphController->findNodeController(1));
    ASSERT_NE(first, nullptr);
    // Set before the signal is connected, so the counter sees the removal alone: node 1 dropping
    // out of the nodes of interest must count as exactly one change.
    graphController->setNodesOfInterest({first});
    int interestSignals = 0;
    QObject::connect(graphController, &ModuleGraphController::nodesOfInterestChanged,
                     [&] { ++interestSignals; });
    ASSERT_NE(graphController->getGraphInputEntry(first), nullptr);

    graphController->removeNode(first, false);
    EXPECT_EQ(commandNames().last(), QStringLiteral("Remove Node"));
    EXPECT_EQ(interestSignals, 1);
    // From here on "first" must not be used, as its controller went with the node. Index 0 of the
    // node list is now uid 2 and index 1 is uid 3, the two nodes that were linked to node 1.
    EXPECT_EQ(controllerUids(), (QList<std::uint32_t>{2, 3}));
    EXPECT_TRUE(graph->nodes.itemAt(0)->connections.empty());
    EXPECT_TRUE(graph->nodes.itemAt(1)->connections.empty());
    EXPECT_TRUE(graph->guiObjects.empty());
    ASSERT_EQ(graph->inputs.size(), 1u);
    EXPECT_EQ(graph->inputs.itemAt(0)->identifier.value(), "b");
    EXPECT_TRUE(graph->outputs.empty());

    // One step: undo brings everything back, and the input's record finds
    // the new controller of the node.
    ASSERT_TRUE(undo());
    // The returning node gets a new controller, which is appended after those that stayed. The
    // controllers therefore read 2, 3, 1, whatever place the node has in the data list.
    EXPECT_EQ(controllerUids(), (QList<std::uint32_t>{2, 3, 1}));
    EXPECT_EQ(graph->inputs.size(), 2u);
    EXPECT_EQ(graph->outputs.size(), 1u);
    EXPECT_EQ(graph->nodes.itemAt(1)->connections.size(), 1u);
    EXPECT_EQ(graph->guiObjects.size(), 1u);
    // The lookup has to be repeated because undo does not revive the old controller. The graph
    // input's record must point to this new one, or it would hold a stale pointer.
    auto* back = dynamic_cast<ModuleNodeController*>(graphController->findNodeController(1));
    ASSERT_NE(back, nullptr);
    const auto* entry = graphController->getGraphInputEntry(back);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->currentName(), "a");
    EXPECT_EQ(entry->nodeController, back);

    // Redo removes it again without a context: no record keeps the deleted
    // controller.
    ASSERT_TRUE(redo());
    // After the redo "back" is a dangling pointer. It is compared by address here and must not be
    // dereferenced.
    for (const auto& record : graphController->getInputsListener().graphIOs())
        EXPECT_NE(record.nodeController, back);
    EXPECT_EQ(graph->inputs.size(), 1u);
}

TEST_F(ModuleGraphControllerTest, RootNodeIsTheNodeOfTheFirstOutput)
{
    addNodes({1, 2});
    addOutput(2, "o");
    TestGraphController* graphController = controller();
    auto* first = dynamic_cast<ModuleNodeController*>(graphController->findNodeController(1));
    auto* second = dynamic_cast<ModuleNodeController*>(graphController->findNodeController(2));

    // Without root node support nothing is answered or changed.
    EXPECT_EQ(graphController->getRootNodeController(), nullptr);
    graphController->setRootNode(first);
    EXPECT_TRUE(services.executed.isEmpty());

    // The switch is read at the time of the call: the same controller that answered null above now
    // names node 2, the node of the output "o".
    TestGraphController::rootNode = true;
    EXPECT_EQ(graphController->getRootNodeController(), second);
    // Node 2 is the root already, so the call issues no command and leaves no undo step.
    graphController->setRootNode(second);
    EXPECT_TRUE(services.executed.isEmpty());
    graphController->setRootNode(first);
    EXPECT_EQ(commandNames(), QStringList{QStringLiteral("Debug: Setting root node")});
    // Still one output, now on node 1: changing the root does not pile up a second output.
    ASSERT_EQ(graph->outputs.size(), 1u);
    EXPECT_EQ(graph->outputs.itemAt(0)->nodeUid.value(), 1u);
    EXPECT_EQ(graphController->getRootNodeController(), first);
    // Null means no root, which takes the output away. The two undos below go back through this
    // step and the change to node 1, which leaves node 2 as root again.
    graphController->setRootNode(nullptr);
    EXPECT_TRUE(graph->outputs.empty());
    EXPECT_EQ(graphController->getRootNodeController(), nullptr);
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    EXPECT_EQ(graphController->getRootNodeController(), second);
    EXPECT_FALSE(graphController->setAsRootNode(first));
}

TEST_F(ModuleGraphControllerTest, NodesOfInterestSignalOncePerChange)
{
    addNodes({1, 2, 3});
    TestGraphController* graphController = controller();
    // Looks the controller up on each call, so the steps below can name nodes by uid.
    auto node = [&](std::uint32_t uid) {
        return dynamic_cast<ModuleNodeController*>(graphController->findNodeController(uid));
    };
    int signals = 0;
    QObject::connect(graphController, &ModuleGraphController::nodesOfInterestChanged, [&] { ++signals; });
    const struct
    {
        const char* what;
        std::function<void()> call;
        // The uids expected after the step. The steps build on each other: toggling 2 and 3 while
        // 1 and 2 are flagged takes 2 out and puts 3 in, which leaves 1 and 3.
        QList<std::uint32_t> flagged;
        // How many signals the step itself may cause. It is 0 where the set stays the same, such
        // as the same nodes in another order, a list of nulls, or the removal of a node that is
        // not flagged; a change of two nodes at once still counts 1.
        int signals;
    } steps[] = {
        {"set two", [&] { graphController->setNodesOfInterest({node(1), node(2)}); }, {1, 2}, 1},
        {"set the same", [&] { graphController->setNodesOfInterest({node(2), node(1)}); }, {1, 2}, 0},
        {"toggle", [&] { graphController->toggleNodesOfInterest({node(2), node(3)}); }, {1, 3}, 1},
        {"toggle nulls", [&] { graphController->toggleNodesOfInterest({nullptr, nullptr}); }, {1, 3}, 0},
        {"remove unflagged", [&] { graphController->removeNodeOfInterest(node(2)); }, {1, 3}, 0},
        {"remove", [&] { graphController->removeNodeOfInterest(node(3)); }, {1}, 1},
        {"set none", [&] { graphController->setNodesOfInterest({}); }, {}, 1},
    };
    for (const auto& step : steps) {
        // The slot counts into this variable, so it is set back before each step to measure that
        // step alone.
        signals = 0;
        step.call();
        QList<std::uint32_t> flagged;
        for (const ModuleNodeController* controller : graphController->getNodesOfInterest())
            flagged.append(controller->getNodeUid());
        EXPECT_EQ(flagged, step.flagged) << step.what;
        EXPECT_EQ(signals, step.signals) << step.what;
    }
}

TEST_F(ModuleGraphControllerTest, IdentifierEditsAreValidatedAndSignalled)
{
    TestGraphController* graphController = controller();
    int signals = 0;
    graphController->identifierChanged.connect([&] { ++signals; });
    // The blank is not valid in an identifier and is replaced, so "new shader" is stored as
    // "new_shader".
    graphController->setIdentifier(QStringLiteral("new shader"));
    EXPECT_EQ(commandNames(), QStringList{QStringLiteral("Set Graph Identifier")});
    EXPECT_EQ(graphController->getIdentifier(), QStringLiteral("new_shader"));
    EXPECT_EQ(signals, 1);
    ASSERT_TRUE(undo());
    EXPECT_EQ(graphController->getIdentifier(), QStringLiteral("shader"));
    // The undo changes the identifier without going through setIdentifier(), and listeners must
    // hear of it all the same.
    EXPECT_EQ(signals, 2);
}

TEST_F(ModuleGraphControllerTest, LabelAndDescriptionFollowTheAnnotationControllers)
{
    TestGraphController* graphController = controller();
    const auto& annotations = graphController->getAnnotationsController();
    ASSERT_NE(annotations, nullptr);
    int labels = 0;
    int descriptions = 0;
    graphController->labelChanged.connect([&] { ++labels; });
    graphController->descriptionChanged.connect([&] { ++descriptions; });

    // Edits made through the graph's annotation controllers are the graph's
    // label and description, announced once each.
    const auto text = [](const char* value) { return Ptv::Module::Value::DataT<std::string>::create(value); };
    // Sets the text through the annotation controller and not through setLabel(), so the graph
    // controller has to notice a change it did not make itself.
    ASSERT_TRUE(annotations->getDisplayNameAnnotation()->setValue(text("Wood")));
    EXPECT_EQ(graphController->getLabel(), QStringLiteral("Wood"));
    EXPECT_EQ(labels, 1);
    ASSERT_TRUE(annotations->getDescriptionAnnotation()->setValue(text("Planks")));
    EXPECT_EQ(graphController->getDescription(), QStringLiteral("Planks"));
    EXPECT_EQ(descriptions, 1);
    // The description edit must leave the label's count alone: each signal follows its own
    // annotation.
    EXPECT_EQ(labels, 1);

    // So are edits of the stored value, by undo or by hand.
    undoGroup();
    EXPECT_TRUE(graphController->getDescription().isEmpty());
    EXPECT_EQ(descriptions, 2);
    // Writes past all controllers, straight into the stored data. After the undo the display name
    // is the annotation at index 0, and its first argument holds the text.
    edit([&](Ptv::Data::ModificationContext& context) {
        auto* operand = static_cast<Zel::MDLData::Content::MDLOperandValue*>(
            graph->annotations.itemAt(0)->arguments.itemAt(0));
        // The operand stores the value in its typed string form, so the plain text is converted
        // first instead of being assigned as it is.
        operand->value.setValue(context, text("Oak").toTypedString(nullptr, true));
    });
    EXPECT_EQ(graphController->getLabel(), QStringLiteral("Oak"));
    // First "Wood", then "Oak". The undo of the description in between has not announced the
    // label.
    EXPECT_EQ(labels, 2);
    EXPECT_EQ(descriptions, 2);

    // The reserved query answers nothing.
    EXPECT_EQ(graphController->reservedQuery(), nullptr);
}

TEST_F(ModuleGraphControllerTest, AnAnnotationReplacedWithinOneEditIsTheOneFollowed)
{
    TestGraphController* graphController = controller();
    const auto text = [](const char* value) { return Ptv::Module::Value::DataT<std::string>::create(value); };
    ASSERT_TRUE(graphController->getAnnotationsController()->getDisplayNameAnnotation()->setValue(text("Wood")));
    ASSERT_EQ(graph->annotations.size(), 1u);
    int labels = 0;
    graphController->labelChanged.connect([&] { ++labels; });

    // One modification removes the display name and appends another under
    // the same key.
    edit([&](Ptv::Data::ModificationContext& context) {
        // The old annotation goes and the new one comes under the same key within one
        // modification. A controller that keeps following the erased object would miss the new
        // text and write later edits to an annotation that is no longer in the graph.
        graph->annotations.eraseObject(context, graph->annotations.itemAt(0));
        auto* replacement = new Zel::MDLData::Content::MDLAnnotation();
        replacement->mdlPath.setValueNoHistory("mdl::anno::display_name(string)");
        replacement->arguments.pushBackNoHistory(
            Zel::ModuleDataControl::createValueOperand("", text("Oak"), false, false));
        graph->annotations.pushBack(context, replacement);
    });
    EXPECT_EQ(graphController->getLabel(), QStringLiteral("Oak"));
    // One announcement for the whole modification: listeners do not get a separate signal for the
    // moment between erasing and appending.
    EXPECT_EQ(labels, 1);

    // An edit of the label reaches the annotation in the package.
    graphController->setLabel(QStringLiteral("Pine"));
    EXPECT_EQ(labels, 2);
    // Still one annotation: setLabel() has changed the replacement in place of adding another next
    // to it.
    ASSERT_EQ(graph->annotations.size(), 1u);
    const auto* stored = static_cast<const Zel::MDLData::Content::MDLOperandValue*>(
        graph->annotations.itemAt(0)->arguments.itemAt(0));
    // The stored text is in typed form, so it is parsed back as a string value before it is
    // compared. The flag tells a failed parse apart from a wrong text.
    bool ok = false;
    EXPECT_EQ(Ptv::Module::Value::fromString(stored->value.value(), Ptv::Module::Type(Ptv::Module::Type::KindString),
                                             &ok),
              text("Pine"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(graphController->getLabel(), QStringLiteral("Pine"));

    // Undone, the replacement's text; undone again, the first annotation's.
    undoGroup();
    EXPECT_EQ(graphController->getLabel(), QStringLiteral("Oak"));
    ASSERT_TRUE(undo());
    EXPECT_EQ(graphController->getLabel(), QStringLiteral("Wood"));
    // The four changes are the replacement (Oak), setLabel() (Pine), and the two undos back to Oak
    // and then to Wood.
    EXPECT_EQ(labels, 4);
}

TEST_F(ModuleGraphControllerTest, NewGraphsGoIntoPackagesAndFolders)
{
    auto* folder = new Ptv::MVXData::Content::Group();
    folder->identifier.setValueNoHistory("lib");
    folder->uid.setValueNoHistory(100 + 1);
    package->content.pushBackNoHistory(folder);
    auto* other = new MDLGraph();
    // The name is taken inside the folder on purpose, so that asking for a new graph called
    // "shader" there runs into a clash.
    other->identifier.setValueNoHistory("shader");
    other->uid.setValueNoHistory(300);
    folder->content.pushBackNoHistory(other);

    ModuleGraphController* made = TestGraphController::sCreate(ModuleGraphController::ObjectBox(folder),
                                                               QStringLiteral("shader"));
    ASSERT_NE(made, nullptr);
    // A controller from sCreate() comes back initialised, unlike one obtained through controller()
    // in the first test, which needed the explicit call.
    EXPECT_TRUE(made->isInitialized());
    EXPECT_EQ(commandNames(), QStringList{QStringLiteral("New Module Graph")});
    ASSERT_EQ(folder->content.size(), 2u);
    MDLGraph* created = made->getGraph();
    EXPECT_EQ(folder->content.itemAt(1), created);
    // The check asks for a different name and does not fix which one. The folder keeps two graphs
    // that can be told apart by identifier.
    EXPECT_NE(created->identifier.value(), "shader");
    // A new uid must differ from those already in use, including 101 of the folder and 300 of the
    // graph inside it, not just from those at the top level.
    for (const std::uint32_t taken : {100u, 101u, 300u})
        EXPECT_NE(created->uid.value(), taken);
    EXPECT_NE(created->uid.value(), 0u);

    EXPECT_NE(TestGraphController::sCreate(ModuleGraphController::ObjectBox(package), QStringLiteral("x")), nullptr);
    // The graph of the fixture, the folder and the new graph.
    EXPECT_EQ(package->content.size(), 3u);

    services.executed.clear();
    // A graph cannot contain another graph, so the call returns null and adds nothing to it.
    EXPECT_EQ(TestGraphController::sCreate(ModuleGraphController::ObjectBox(graph), QStringLiteral("y")), nullptr);
    EXPECT_EQ(graph->nodes.size(), 0u);
}

TEST_F(ModuleGraphControllerTest, NewGraphOutputsGetUnusedNames)
{
    addNodes({1, 2});
    addOutput(1, "out");
    // Nodes 7 and 8 are not in the graph. These outputs are here for their names, which count as
    // taken whatever node they refer to.
    addOutput(7, "color_3");
    addOutput(8, "color_4");
    TestGraphController* graphController = controller();
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {
        {"shade", "shade"}, {"out", "out_1"}, {"color_3", "color_5"}, {"", "output"}, {"color_x", "color_x"},
    };
    for (const auto& entry : cases) {
        // A newly made output is not yet in the graph and belongs to the caller, hence the
        // unique_ptr. It also means that each row starts from the same three outputs. An output
        // that the graph already has is returned as the graph's own and must not be deleted.
        std::unique_ptr<MDLOutput> output(graphController->getOrCreateGraphOutput(graph->nodes.itemAt(1), entry.name));
        ASSERT_NE(output, nullptr) << entry.name;
        EXPECT_EQ(output->identifier.value(), entry.expected) << entry.name;
        EXPECT_EQ(output->nodeUid.value(), 2u);
    }
    // The node's own output is returned as it is.
    EXPECT_EQ(graphController->getOrCreateGraphOutput(graph->nodes.itemAt(0), "x"), graph->outputs.itemAt(0));
    EXPECT_EQ(graphController->getOrCreateGraphOutput(nullptr, "x"), nullptr);
}

TEST_F(ModuleGraphControllerTest, PluginDescriptionsComeFromTheModulesOfTheGraphDefinition)
{
    using Ptv::Module::PluginDesc;
    auto module = std::make_shared<Ptv::Module::CustomModule>("::lib", "/lib.mdl");
    auto urlLike = std::make_shared<Ptv::Module::CustomModule>("pkg:/lib", "/pkg.mdl");
    const auto function = std::make_shared<PluginDesc>("::lib::f(float)", "module_graph_instance");
    const auto urlLikeFunction = std::make_shared<PluginDesc>("pkg:/lib::g", "module_graph_instance");
    ASSERT_TRUE(module->getPluginDescMgr()->addPluginDesc(function));
    ASSERT_TRUE(urlLike->getPluginDescMgr()->addPluginDesc(urlLikeFunction));
    // A module whose name reads as a graph URL: graph URLs never reach the modules.
    auto graphUrl = std::make_shared<Ptv::Module::CustomModule>("pkg://lib", "/url.mdl");
    ASSERT_TRUE(graphUrl->getPluginDescMgr()->addPluginDesc(std::make_shared<PluginDesc>("pkg://lib::g", "x")));
    // Shows that the module itself can resolve this name, so the null expected for it from the
    // controller below comes from the controller's handling of graph URLs and not from a missing
    // description.
    ASSERT_NE(makeDefinition({graphUrl})->getPluginDesc("pkg://lib::g"), nullptr);
    auto definition = makeDefinition({module, urlLike, graphUrl});
    // Set before controller() is called, so the definition is in place when the controller is
    // made.
    TestGraphController::definition = definition;

    TestGraphController* graphController = controller();
    ASSERT_NE(graphController, nullptr);
    struct Case
    {
        std::string text;
        std::shared_ptr<PluginDesc> expected;
    };
    // The text has to match in full: a different letter case, an unknown function, an unknown
    // module and an empty text all give null.
    const std::vector<Case> cases = {
        {"::lib::f(float)", function},
        {"::lib::F(float)", nullptr},
        {"::lib::missing", nullptr},
        {"::other::f(float)", nullptr},
        {"", nullptr},
        // One slash: a module identifier, not a graph URL.
        {"pkg:/lib::g", urlLikeFunction},
        {"pkg://lib::g", nullptr},
    };
    for (const Case& row : cases)
        EXPECT_EQ(graphController->getPluginDesc(row.text), row.expected) << row.text;

    // Without module manager, and once the definition is gone, nothing resolves.
    definition->setModuleMgr(nullptr);
    EXPECT_EQ(graphController->getPluginDesc("::lib::f(float)"), nullptr);
    // With a manager back in place the same controller resolves the name again, so the earlier
    // null was not remembered.
    definition->setModuleMgr(makeDefinition({module})->getModuleMgr());
    EXPECT_EQ(graphController->getPluginDesc("::lib::f(float)"), function);
    // The static member and the local variable each keep the definition alive, so both have to be
    // reset. The null below shows that the controller does not keep it alive either.
    TestGraphController::definition.reset();
    definition.reset();
    EXPECT_EQ(graphController->getPluginDesc("::lib::f(float)"), nullptr);
}

namespace {

/// A slot deleting the graph's controller, connected to one announcement.
struct DeletingSlotCase
{
    const char* name;
    // Connects the given function to one announcement of the controller.
    std::function<void(TestGraphController&, const std::function<void()>&)> listen;
    /// The edit adds a node; otherwise it removes node 1.
    bool adds;
};

// The table is built on the first call, whether that comes from the parameter range, the name
// generator or a test. The reference stays valid for the rest of the run.
const std::vector<DeletingSlotCase>& deletingSlotCases()
{
    static const std::vector<DeletingSlotCase> cases = {
        {"node removed",
         [](TestGraphController& c, const std::function<void()>& close) {
             // The function is captured by copy: the caller passes a temporary that is gone once
             // listen() returns, long before the announcement comes.
             c.nodeRemoved.connect([close](std::uint32_t) { close(); });
         },
         false},
        {"nodes of interest changed",
         [](TestGraphController& c, const std::function<void()>& close) {
             QObject::connect(&c, &ModuleGraphController::nodesOfInterestChanged, close);
         },
         false},
        {"link removed",
         [](TestGraphController& c, const std::function<void()>& close) {
             c.linkRemoved.connect([close](std::uint64_t) { close(); });
         },
         false},
        {"node inserted",
         [](TestGraphController& c, const std::function<void()>& close) {
             c.nodeInserted.connect([close](std::uint32_t) { close(); });
         },
         true},
    };
    return cases;
}

// The parameter is an index into deletingSlotCases(), not the row itself.
class ModuleGraphDeletingSlotTest : public ModuleGraphTest, public testing::WithParamInterface<std::size_t>
{
};

} // namespace

// A slot that deletes the graph's controller (the cache holds it weakly)
// while it announces a change it still has work on: the controller stops
// there and the edit stays whole, undone as one step.
TEST_P(ModuleGraphDeletingSlotTest, ASlotThatDeletesTheControllerDuringAnAnnouncementStopsIt)
{
    const DeletingSlotCase& test = deletingSlotCases().at(GetParam());
    SCOPED_TRACE(test.name);
    addNodes({1, 2, 3});
    // Node 2 takes its input from node 1. Without this link the removal of node 1 would have no
    // link to announce, and that row would never reach its slot.
    link(nullptr, graph->nodes.itemAt(1), 1);
    TestGraphController* live = controller();
    ASSERT_NE(live, nullptr);
    const std::size_t before = graph->nodes.size();
    auto* first = dynamic_cast<ModuleNodeController*>(live->findNodeController(1));
    ASSERT_NE(first, nullptr);
    // Flagged so that removing node 1 also changes the nodes of interest, which another row
    // listens to.
    live->setNodesOfInterest({first});
    int closed = 0;
    // Counts before deleting and touches nothing afterwards, since the deletion may take the
    // connected slot with it. A second call would not delete twice, but would show up in the count
    // checked below.
    test.listen(*live, [live, &closed] {
        if (closed++ == 0)
            delete live;
    });
    if (test.adds) {
        // Null although the node was added: the result would be a controller owned by the graph
        // controller that has just been deleted. The size check below shows that the node itself
        // is there.
        EXPECT_EQ(live->addNode(new MDLGraphNodeImplementationPassthrough()), nullptr)
            << "the controller that made the node is gone";
    } else {
        live->removeNode(first, false);
        // Checked on the data, as "live" and "first" are both gone by now. Index 0 is uid 2, the
        // target of the link.
        EXPECT_TRUE(graph->nodes.itemAt(0)->connections.empty()) << "the link went with the node";
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(controller(), nullptr);
    EXPECT_EQ(graph->nodes.size(), test.adds ? before + 1 : before - 1);
    // A single undo must be enough, so the deletion in the middle has neither split the edit nor
    // cut it short.
    ASSERT_TRUE(undo());
    EXPECT_EQ(graph->nodes.size(), before);
}

INSTANTIATE_TEST_SUITE_P(Announcements, ModuleGraphDeletingSlotTest,
                         testing::Range<std::size_t>(0, deletingSlotCases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, and the names in the table contain blanks, so they
                             // are converted first.
                             return TestSupport::tableCaseName(deletingSlotCases().at(info.param).name);
                         });

namespace {

/// The node uids of a controller built afresh on the graph, in order.
QList<std::uint32_t> freshUids(MDLGraph* graph)
{
    // Declared before the controller that holds its address, so it is destroyed after it. Being
    // separate, it also keeps the reports of this controller out of component->log.
    ManagerLog log;
    TestGraphController fresh{ModuleGraphController::GraphBox(graph), &log};
    QList<std::uint32_t> uids;
    // The uids are copied out because the controllers die with "fresh" at the end of the function.
    for (const Ptv::MVXDataControl::NodeController* node : fresh.getNodeControllers())
        uids.append(node->getNodeUid());
    return uids;
}

} // namespace

// A graph's controller first asked for while the graph is deleted has no
// node controllers; once the undo brings the graph back it has those a
// controller built afresh has, and follows later edits.
TEST_F(ModuleGraphControllerTest, AControllerAskedForWhileItsGraphIsDeletedMakesItsNodesOnceItIsBack)
{
    // The program's notifier: it announces the graphs entering the tree.
    const auto notifier = services.registration.add(new Ptv::MVXDataControl::DataNotifier());
    // The notifier is set up before the graph is deleted, so it is already watching the tree when
    // the undo puts the graph back.
    Zel::ModuleDataControl::MDLGraphIsAliveChangeNotifier::announceGraphs(*notifier);
    notifier->setRoot(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(services.packages->getRoot().get()));
    addNodes({3, 1, 2});
    // The erased graph stays alive for the undo, which is why it can still be queried and given a
    // controller below.
    edit([&](Ptv::Data::ModificationContext& context) { package->content.eraseObject(context, graph); });
    ASSERT_FALSE(graph->isAttachedToRoot());
    TestGraphController* asked = controller();
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(asked->getNodeControllers().isEmpty());
    // There is nothing to report yet, but from now on new nodes are reported as they come,
    // including those made when the graph returns.
    asked->setInitialized();
    ASSERT_TRUE(undo());
    ASSERT_TRUE(graph->isAttachedToRoot());
    // The same controller goes on serving the graph; it is filled in and not replaced by another.
    EXPECT_EQ(controller(), asked);
    EXPECT_EQ(controllerUids(), (QList<std::uint32_t>{3, 1, 2}));
    EXPECT_EQ(controllerUids(), freshUids(graph));
    // The manager is told of the nodes made once the graph is back.
    EXPECT_EQ(component->log.added, (QList<std::uint32_t>{3, 1, 2}));
    edit([&](Ptv::Data::ModificationContext& context) {
        auto* node = new MDLGraphNode();
        node->uid.setValueNoHistory(4);
        graph->nodes.pushBack(context, node);
    });
    EXPECT_EQ(controllerUids(), (QList<std::uint32_t>{3, 1, 2, 4}));
    EXPECT_EQ(controllerUids(), freshUids(graph));
    EXPECT_NE(asked->findNodeController(4), nullptr);
    // The log has not been cleared since the start, so this also shows that 3, 1 and 2 were
    // reported once and not again with node 4.
    EXPECT_EQ(component->log.added, (QList<std::uint32_t>{3, 1, 2, 4}));
    // Removing a node made on the return drops its controller.
    edit([&](Ptv::Data::ModificationContext& context) { graph->nodes.eraseObject(context, graph->nodes.itemAt(0)); });
    // Index 0 was uid 3, one of the nodes whose controllers were made on the return.
    EXPECT_EQ(controllerUids(), (QList<std::uint32_t>{1, 2, 4}));
    EXPECT_EQ(controllerUids(), freshUids(graph));
}
