// A node that instances another module graph: a ghost description of its
// connected inputs and outputs while the graph is missing, the graph's own
// inputs and outputs while it is alive, following the graph's death and
// return (undo and redo) and edits of the node's path.
#include "ModuleGraphFixture.h"

#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/CustomModule.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/PropertyDesc.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/MDLGraphIsAliveChangeNotifier.h"
#include "moduledatacontrol/ModuleReferencedGraphConnection.h"
#include "moduledatacontrol/ValueOperand.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "core/IUndoableCommand.h"
#include "moduledatacontrol/ModuleGraphPluginDesc.h"
#include "support/EmitterSlotEdits.h"

#include <algorithm>

#include <QPointer>

using namespace ModuleGraphFixture;
using Ptv::Module::PluginDesc;
using Ptv::Module::PropertyDesc;
using Ptv::Module::Type;
using Ptv::Module::Value;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::ModuleDataControl::ModuleReferencedGraphConnection;

namespace {

// Returns the names in the order getOrdered() gives them, so the comparisons below check position
// as well as presence. Ghosts and real entries are both listed; describedNames() further down is
// the variant that leaves ghosts out.
std::vector<std::string> ghostTableNames(const Ptv::Module::PropertyDescMapT<PropertyDesc>& table)
{
    std::vector<std::string> names;
    for (const auto& desc : table.getOrdered())
        names.push_back(desc->getName());
    return names;
}

/// Graph "shader" (inputs x of node 1, output o of node 3) is instanced by
/// node 10 of graph "user": operands a (connected from node 11) and b,
/// output bridgings o (uid 7, feeding node 11) and p (uid 8, feeding
/// nothing).
class ModuleReferencedGraphConnectionTest : public ModuleGraphTest
{
protected:
    ModuleReferencedGraphConnectionTest()
    {
        // The strings here are keys for the rest of the fixture: mixNode() points its nodes at
        // "::lib::mix" and gives them an operand a, which has to match the input declared on this
        // description.
        auto module = std::make_shared<Ptv::Module::CustomModule>("::lib", "/lib.mdl");
        auto mix = std::make_shared<PluginDesc>("::lib::mix", "module_graph_instance");
        mix->addInput(std::make_shared<PropertyDesc>("a", Type(Type::KindFloat)));
        mix->addOutput(std::make_shared<PropertyDesc>("out", Type(Type::KindFloat)));
        EXPECT_TRUE(module->getPluginDescMgr()->addPluginDesc(mix));
        TestGraphController::definition = makeDefinition({module});

        // The notifier is registered, set up to announce graphs and given the package tree as its
        // root before a test edits anything, because the tests expect the node to hear of the
        // graph's death and return.
        notifier = services.registration.add(new Ptv::MVXDataControl::DataNotifier());
        Zel::ModuleDataControl::MDLGraphIsAliveChangeNotifier::announceGraphs(*notifier);
        notifier->setRoot(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(services.packages->getRoot().get()));

        // The nodes go in before the inputs and outputs, since addInput() and addOutput() name
        // them by uid: x belongs to node 1 and o to node 3.
        for (const std::uint32_t uid : {1u, 3u})
            graph->nodes.pushBackNoHistory(mixNode(uid));
        addInput(1, "x");
        addOutput(3, "o");
        // This URL is what ties the two graphs together: it becomes the path of node 10 and is
        // later compared with the identifier of that node's description.
        url = Ptv::MVXDataControl::UrlTools::getObjectUrl(graph).toStdString();

        user = new MDLGraph();
        user->identifier.setValueNoHistory("user");
        user->uid.setValueNoHistory(200);
        package->content.pushBackNoHistory(user);
        auto* node = new MDLGraphNode();
        node->uid.setValueNoHistory(10);
        instance = new MDLGraphNodeImplementationMDLGraphInstance();
        instance->path.setValueNoHistory(url);
        // Both operands hold a float, but just a gets a connection below. With the graph missing,
        // b therefore yields no ghost and the expected inputs are {"a"}.
        for (const char* name : {"a", "b"})
            instance->operands.pushBackNoHistory(
                Zel::ModuleDataControl::createValueOperand(name, Value::DataT<float>::create(0.0f), true, false));
        // The uid is what a connection refers to, the identifier is what the description shows.
        // Node 11 connects to uid 7, so o is expected as a ghost output, while p, which nothing
        // connects to, is not.
        for (const auto& [uid, name] : {std::pair<unsigned, const char*>{7, "o"}, {8, "p"}}) {
            auto* bridging = new Ptv::MVXData::Content::OutputBridging();
            bridging->uid.setValueNoHistory(uid);
            bridging->identifier.setValueNoHistory(name);
            instance->outputBridgings.pushBackNoHistory(bridging);
        }
        node->implementation.setNoHistory(instance);
        node->connections.pushBackNoHistory(connection("a", 11, 0));
        user->nodes.pushBackNoHistory(node);
        MDLGraphNode* consumer = mixNode(11);
        // Nodes 10 and 11 feed each other: a of 10 comes from 11, and a of 11 comes from output 7
        // of 10. The tests here look at the presence of the connections, not at an evaluation of
        // the loop.
        consumer->connections.pushBackNoHistory(connection("a", 10, 7));
        user->nodes.pushBackNoHistory(consumer);
        EXPECT_NE(controller(), nullptr);
    }

    // The node comes back without an owner; the caller must put it into a graph's node list. Its
    // uid has to be unused in that graph, because connections and inputs find nodes by uid.
    static MDLGraphNode* mixNode(std::uint32_t uid)
    {
        auto* node = new MDLGraphNode();
        node->uid.setValueNoHistory(uid);
        auto* mix = new MDLGraphNodeImplementationMDLInstance();
        mix->mdlPath.setValueNoHistory("::lib::mix");
        mix->operands.pushBackNoHistory(
            Zel::ModuleDataControl::createValueOperand("a", Value::DataT<float>::create(1.0f), true, false));
        node->implementation.setNoHistory(mix);
        return node;
    }

    // The three arguments are the name of the receiving input, the uid of the source node and the
    // uid of the output on it. For example, ("a", 10, 7) feeds input a from bridging o of node 10.
    static Ptv::MVXData::Content::Connection* connection(const char* input, unsigned source, unsigned output)
    {
        auto* made = new Ptv::MVXData::Content::Connection();
        made->identifier.setValueNoHistory(input);
        made->connRef.setValueNoHistory(source);
        made->connRefOutput.setValueNoHistory(output);
        return made;
    }

    // Looks the controller up afresh on each call, so it can be used after an edit that may have
    // destroyed the previous one. The result is null when graph "user" has no controller or node
    // 10 is not found in it.
    ModuleNodeController* instanceController()
    {
        auto* userController = ModuleGraphController::getController(ModuleGraphController::ObjectBox(user));
        return userController ? dynamic_cast<ModuleNodeController*>(userController->findNodeController(10))
                              : nullptr;
    }

    // Erases through a modification context, so the tests can take the erasure back with undo().
    // The same graph object then returns, which is why the tests go on using the graph pointer
    // afterwards.
    void deleteGraph()
    {
        edit([&](Ptv::Data::ModificationContext& context) { package->content.eraseObject(context, graph); });
    }

    // Held by the fixture so that change announcements keep arriving for the whole test.
    QSharedPointer<Ptv::MVXDataControl::DataNotifier> notifier;
    std::string url;
    MDLGraph* user = nullptr;
    MDLGraphNodeImplementationMDLGraphInstance* instance = nullptr;
};

} // namespace

TEST_F(ModuleReferencedGraphConnectionTest, MissingGraphGivesGhostsOfConnectedIOsThenTheGraphsOwn)
{
    // The graph is removed before the node's description is first asked for, so the description
    // starts out as a ghost and not as one that lost its graph.
    deleteGraph();
    ModuleNodeController* node = instanceController();
    ASSERT_NE(node, nullptr);
    const std::shared_ptr<PluginDesc> desc = node->getPluginDesc();
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->getIdentifier(), url);
    EXPECT_EQ(desc->getPluginKind(), "module_graph_instance");
    EXPECT_EQ(desc->getMetadata().getDisplayName(), "Ghost Graph");
    EXPECT_EQ(desc->getMetadata().getDescription(),
              "Represents a graph which cannot be located in any of the loaded Packages");
    EXPECT_EQ(ghostTableNames(desc->getInputs()), (std::vector<std::string>{"a"}));
    // The ghost input has the float type that operand a also holds. The ghost output is void: its
    // bridging was given a uid and a name but no type.
    EXPECT_EQ(desc->getInputs().get("a")->getType(), Type(Type::KindFloat));
    EXPECT_EQ(desc->getInputs().get("a")->getMetadata().getDisplayName(), "Ghost input: a");
    EXPECT_EQ(ghostTableNames(desc->getOutputs()), (std::vector<std::string>{"o"}));
    EXPECT_EQ(desc->getOutputs().get("o")->getType(), Type(Type::KindVoid));
    EXPECT_EQ(desc->getOutputs().get("o")->getMetadata().getDisplayName(), "Ghost output: o");
    EXPECT_EQ(node->getReferencedGraphController(), nullptr);
    EXPECT_EQ(node->getReferencedGraphConnection()->getUpdater(), nullptr);

    // The graph comes back (undo): the description takes its inputs and
    // outputs; the connected input a it lacks stays as a ghost.
    int guiInfos = 0;
    QObject::connect(node, &ModuleNodeController::guiInfosChanged, [&] { ++guiInfos; });
    ASSERT_TRUE(undo());
    // The description is updated in place: the shared pointer taken while the graph was missing
    // must stay the node's description, so that code already holding it sees the new contents.
    EXPECT_EQ(node->getPluginDesc(), desc);
    // The graph's own inputs come first and ghosts follow. x is from the graph; a is kept because
    // node 11 is still connected to it.
    EXPECT_EQ(ghostTableNames(desc->getInputs()), (std::vector<std::string>{"x", "a"}));
    EXPECT_EQ(ghostTableNames(desc->getOutputs()), (std::vector<std::string>{"o"}));
    // The name o was there before as a ghost, so the type is what shows the replacement: void has
    // become float, the type of output out on node 3.
    EXPECT_EQ(desc->getOutputs().get("o")->getType(), Type(Type::KindFloat));
    EXPECT_NE(node->getReferencedGraphConnection()->getUpdater(), nullptr);
    EXPECT_EQ(node->getReferencedGraphController(), controller());
    // At least one announcement is required here, without fixing how many the return of a graph
    // causes. The rename and the deletion below do demand exactly one.
    EXPECT_GE(guiInfos, 1);

    // Edits of the live graph reach the description.
    edit([&](Ptv::Data::ModificationContext& context) { graph->inputs.itemAt(0)->identifier.setValue(context, "y"); });
    EXPECT_EQ(ghostTableNames(desc->getInputs()), (std::vector<std::string>{"y", "a"}));
    guiInfos = 0;
    edit([&](Ptv::Data::ModificationContext& context) { graph->identifier.setValue(context, "renamed"); });
    EXPECT_EQ(guiInfos, 1);
    // The undos take back the graph's new name and then the input's, and the redos below restore
    // both. The deletion that follows is thus made on a graph with input y, after an undo and redo
    // round trip.
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());

    // Deleted again (redo): the updater goes, the node is told.
    ASSERT_TRUE(redo());
    ASSERT_TRUE(redo());
    // Reset right before the deletion so that the count covers the deletion alone and not the
    // redos above.
    guiInfos = 0;
    deleteGraph();
    EXPECT_EQ(node->getReferencedGraphConnection()->getUpdater(), nullptr);
    EXPECT_EQ(node->getReferencedGraphController(), nullptr);
    EXPECT_EQ(guiInfos, 1);
}

// The graph is erased while the node follows it and brought back by undo:
// the node follows it again, edits of its inputs and outputs reach the
// description; and so after a redo of the erasure and its undo.
TEST_F(ModuleReferencedGraphConnectionTest, AGraphErasedAndBroughtBackIsFollowedAgain)
{
    // Unlike the test above, the node is looked up while the graph is alive, so the connection
    // already has a live graph to lose when the erasure comes.
    ModuleNodeController* node = instanceController();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ghostTableNames(node->getPluginDesc()->getInputs()), (std::vector<std::string>{"x", "a"}));
    // Leaves the graph as it found it, two edits matched by two undos, so it can run once per
    // scenario. A failing ASSERT inside returns from the lambda only; the test body carries on
    // after it.
    const auto expectFollowed = [&] {
        EXPECT_EQ(node->getReferencedGraphController(), controller());
        EXPECT_NE(node->getReferencedGraphConnection()->getUpdater(), nullptr);
        EXPECT_EQ(ghostTableNames(node->getPluginDesc()->getInputs()), (std::vector<std::string>{"x", "a"}));
        edit([&](Ptv::Data::ModificationContext& context) { graph->inputs.itemAt(0)->identifier.setValue(context, "y"); });
        EXPECT_EQ(ghostTableNames(node->getPluginDesc()->getInputs()), (std::vector<std::string>{"y", "a"}));
        edit([&](Ptv::Data::ModificationContext& context) { graph->outputs.itemAt(0)->identifier.setValue(context, "q"); });
        const std::vector<std::string> outputs = ghostTableNames(node->getPluginDesc()->getOutputs());
        // Asks only that q is present and does not pin the full list, because node 11 still
        // connects to the bridging named o after the graph's output has been renamed.
        EXPECT_NE(std::find(outputs.begin(), outputs.end(), "q"), outputs.end());
        // Undone in reverse order: first q back to o, then y back to x. The two checks that follow
        // show that undo reaches the description just as the edits did.
        ASSERT_TRUE(undo());
        ASSERT_TRUE(undo());
        EXPECT_EQ(ghostTableNames(node->getPluginDesc()->getInputs()), (std::vector<std::string>{"x", "a"}));
        EXPECT_EQ(ghostTableNames(node->getPluginDesc()->getOutputs()), (std::vector<std::string>{"o"}));
    };
    {
        // The trace tells the two runs of the shared lambda apart in failure messages; the
        // enclosing braces end it before the second scenario starts.
        SCOPED_TRACE("erased and brought back");
        deleteGraph();
        EXPECT_EQ(node->getReferencedGraphController(), nullptr);
        ASSERT_TRUE(undo());
        expectFollowed();
    }
    {
        SCOPED_TRACE("erased, brought back, erased again by redo and brought back");
        deleteGraph();
        ASSERT_TRUE(undo());
        // The redo erases the graph a second time without a new edit, so the node has to lose it
        // and find it again through the history alone.
        ASSERT_TRUE(redo());
        EXPECT_EQ(node->getReferencedGraphController(), nullptr);
        ASSERT_TRUE(undo());
        expectFollowed();
    }
}

TEST_F(ModuleReferencedGraphConnectionTest, PathEditsKeepOrReplaceTheNotifier)
{
    ModuleNodeController* node = instanceController();
    ASSERT_NE(node, nullptr);
    ModuleReferencedGraphConnection* connection = node->getReferencedGraphConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(node->getReferencedGraphController(), controller());
    EXPECT_EQ(ghostTableNames(node->getPluginDesc()->getInputs()), (std::vector<std::string>{"x", "a"}));
    // This local hides the fixture's member of the same name. It is kept just to compare
    // addresses: once the path has changed it must not be dereferenced, as the connection may have
    // replaced the object.
    const auto* notifier = connection->getNotifier();

    // Setting the path it already has must keep the same notifier object and leave the updater in
    // place.
    connection->setReferenceGraphPath(url);
    EXPECT_EQ(connection->getNotifier(), notifier);
    EXPECT_NE(connection->getUpdater(), nullptr);

    // A path that leads to no graph still gets a notifier, which carries the new URL, but no
    // updater and no graph controller. A null updater is therefore the sign of a missing graph,
    // not a null notifier.
    edit([&](Ptv::Data::ModificationContext& context) { instance->path.setValue(context, std::string("pkg:///nowhere?graph=1")); });
    EXPECT_NE(connection->getNotifier(), nullptr);
    EXPECT_EQ(connection->getNotifier()->getUrl().toStdString(), std::string("pkg:///nowhere?graph=1"));
    EXPECT_EQ(connection->getUpdater(), nullptr);
    EXPECT_EQ(node->getReferencedGraphController(), nullptr);
    // The path is changed through the data here, so undo and redo must reach the connection as
    // well, without a direct call to setReferenceGraphPath().
    ASSERT_TRUE(undo());
    EXPECT_EQ(connection->getNotifier()->getUrl().toStdString(), url);
    EXPECT_EQ(node->getReferencedGraphController(), controller());
    ASSERT_TRUE(redo());
    EXPECT_EQ(node->getReferencedGraphController(), nullptr);
    // The static lookup reads the path from the node's data and so agrees with the redone edit. It
    // also accepts a null node, for which it gives an empty string.
    EXPECT_EQ(ModuleReferencedGraphConnection::getReferencedGraphUrl(node->getMDLNode()), std::string("pkg:///nowhere?graph=1"));
    EXPECT_EQ(ModuleReferencedGraphConnection::getReferencedGraphUrl(nullptr), "");
}

namespace {

/// The instancing node's description announces edits of the instanced
/// graph's inputs (renames, a rename onto a taken name, removals); a slot
/// of its first announcement acts on the emitter (the updater, dropped
/// when the node's path changes), its owner (the instancing graph), the
/// instanced graph's other inputs, the command before, or its own
/// connection.
class ModuleReferencedGraphEmitterSlots : public ModuleReferencedGraphConnectionTest,
                                          public ::testing::WithParamInterface<std::tuple<int, std::size_t>>,
                                          public TestSupport::EmitterSurroundings
{
protected:
    ModuleReferencedGraphEmitterSlots()
    {
        // Node 4 carries the input w and node 5 is kept for addSibling(). After construction the
        // inputs are x at index 0 and w at index 1, which the steps and the slot actions count on.
        edit([&](Ptv::Data::ModificationContext& context) {
            graph->nodes.pushBack(context, mixNode(4));
            graph->nodes.pushBack(context, mixNode(5));
        });
        prior = appendInput(4, "w");
    }

    /// Appends an input of the node to the instanced graph: its command.
    Ptv::Core::ICommand::SPtr appendInput(std::uint32_t uid, const std::string& name)
    {
        edit([&](Ptv::Data::ModificationContext& context) {
            auto* input = new Zel::MDLData::Content::MDLInput();
            input->nodeUid.setValueNoHistory(uid);
            input->identifier.setValueNoHistory(name);
            graph->inputs.pushBack(context, input);
        });
        // Relies on edit() having put its command last in services.executed, so it must be read
        // before another command runs. Gives null if nothing was executed.
        return services.executed.isEmpty() ? nullptr : services.executed.last();
    }

    void dropEmitter() override
    {
        // Moving node 10 to a path without a graph makes its connection give up the updater, the
        // object whose announcement is still running when this is called.
        edit([&](Ptv::Data::ModificationContext& context) {
            instance->path.setValue(context, std::string("pkg:///nowhere?graph=1"));
        });
    }
    void closeOwner() override
    {
        // Erases the graph that owns node 10. Afterwards instanceController() may give null, which
        // the test allows for before it compares anything.
        edit([&](Ptv::Data::ModificationContext& context) { package->content.eraseObject(context, user); });
    }
    void removeSibling() override
    {
        edit([&](Ptv::Data::ModificationContext& context) {
            // Takes the last input and leaves the first, the one the rename steps work on. With x
            // and w present w goes; when a removal has left a single input, nothing is erased.
            if (graph->inputs.size() > 1)
                graph->inputs.eraseRange(context, std::uint32_t(graph->inputs.size() - 1), 1);
        });
    }
    void addSibling() override { appendInput(5, "s"); }
    void undoPrevious() override
    {
        // Undoes the appending of w directly on its command, not through undo(), because the call
        // comes while a later edit is still under way. A null or non-undoable command is passed
        // over.
        if (const auto undoable = prior.dynamicCast<Ptv::Core::IUndoableCommand>())
            undoable->undo();
    }
    // Dropping the handles ends the connections, including that of the slot which is running at
    // this moment.
    void revokeSelf() override { handles.clear(); }
    void emitAgain() override
    {
        // Renames an input from inside the announcement, so the description announces again while
        // the first round is unfinished. The acted flag in the test stops the nested round from
        // acting a second time.
        edit([&](Ptv::Data::ModificationContext& context) {
            if (!graph->inputs.empty())
                graph->inputs.itemAt(0)->identifier.setValue(context, "again");
        });
    }
    void waitForOther() override { TestSupport::waitForAnotherThread({}); }

    /// The names of the node's description that are not ghosts.
    static std::vector<std::string> describedNames(const PluginDesc& desc)
    {
        std::vector<std::string> names;
        for (const auto& input : desc.getInputs().getOrdered()) {
            // Tests whether the display name starts with "Ghost". With inputs x and a, where a is
            // shown as "Ghost input: a", the result is {"x"}, comparable with a description made
            // from the graph alone.
            if (input->getMetadata().getDisplayName().rfind("Ghost", 0) != 0)
                names.push_back(input->getName());
        }
        return names;
    }

    // The command that appended w, kept for undoPrevious().
    Ptv::Core::ICommand::SPtr prior;
    // Each handle keeps one slot connected for as long as it lives, so clearing the vector
    // disconnects them.
    std::vector<std::shared_ptr<void>> handles;
};

} // namespace

TEST_P(ModuleReferencedGraphEmitterSlots, TheDescriptionSurvivesWhatItsSlotsDo)
{
    const int step = std::get<0>(GetParam());
    const std::size_t editIndex = std::get<1>(GetParam());
    const TestSupport::EmitterSlotEdit& slotEdit = TestSupport::emitterListenerActions().at(editIndex);
    ModuleNodeController* node = instanceController();
    ASSERT_NE(node, nullptr);
    // Held weakly so that the test does not prolong the description's life: a slot that makes the
    // node drop it must be able to destroy it, even in the middle of an announcement.
    std::weak_ptr<PluginDesc> desc = node->getPluginDesc();
    ASSERT_FALSE(desc.expired());
    bool acted = false;
    const auto act = [&] {
        if (acted)
            return;
        // Set before the action runs, not after, since the action may cause further announcements
        // that come straight back into this lambda.
        acted = true;
        slotEdit.act(*this);
    };
    {
        // The strong reference lives just long enough to connect the slots. Both signals are
        // connected because the steps differ in what they announce; whichever comes first triggers
        // the action.
        const std::shared_ptr<PluginDesc> held = desc.lock();
        handles.push_back(held->inputRenamed.connect([act](const std::string&, const std::string&) { act(); }));
        handles.push_back(held->inputsChanged.connect([act] { act(); }));
    }
    const QPointer<ModuleNodeController> watched(node);
    TestSupport::runStepUnderAction(slotEdit.throwsOut, true, [&] {
        // Starting from the inputs x and w, step 0 leaves z and w, step 1 leaves two inputs both
        // named w, and the removal leaves w alone, before the slot adds its own change.
        switch (step) {
        case 0: // a rename
            edit([&](Ptv::Data::ModificationContext& context) { graph->inputs.itemAt(0)->identifier.setValue(context, "z"); });
            break;
        case 1: // a rename onto the name of another input
            edit([&](Ptv::Data::ModificationContext& context) { graph->inputs.itemAt(0)->identifier.setValue(context, "w"); });
            break;
        default: // a removal
            edit([&](Ptv::Data::ModificationContext& context) { graph->inputs.eraseRange(context, 0, 1); });
            break;
        }
    });
    // Without this check a step that announced nothing would pass while testing nothing.
    EXPECT_TRUE(acted) << slotEdit.name;
    // The slots refer to locals of this test, so they are disconnected before those go out of
    // scope.
    handles.clear();
    // What is left is as a description made anew from the graph.
    ModuleNodeController* now = instanceController();
    // Some actions take away the node, its description or the graph it follows. Then there is
    // nothing to compare, and having come through the step is the result.
    if (!now || !watched || desc.expired() || !node->getReferencedGraphController())
        return;
    // The reference is built from the URL alone and knows nothing of node 10's connections, hence
    // the ghosts are filtered out of the other side. Order and duplicates count in the comparison.
    const auto fresh = Zel::ModuleDataControl::ModuleGraphPluginDesc::create(url);
    ASSERT_NE(fresh, nullptr);
    std::vector<std::string> freshNames;
    for (const auto& input : fresh->getInputs().getOrdered())
        freshNames.push_back(input->getName());
    EXPECT_EQ(describedNames(*desc.lock()), freshNames) << slotEdit.name;
}

namespace {

std::string emitterSlotCaseName(const ::testing::TestParamInfo<std::tuple<int, std::size_t>>& info)
{
    // Indexed by the step number, so the order must match the cases of the switch in the test; a
    // new step needs an entry here and a value in the instantiation.
    static const char* const steps[] = {"Rename", "RenameOntoTaken", "Removal"};
    return std::string(steps[std::get<0>(info.param)]) +
           TestSupport::tableCaseName(TestSupport::emitterListenerActions().at(std::get<1>(info.param)).name);
}

} // namespace

// Runs each of the three steps with each entry of the action table. The range excludes its end, so
// the index stays valid for at(), and an entry added to the table is picked up without a change
// here.
INSTANTIATE_TEST_SUITE_P(StepsAndSlots, ModuleReferencedGraphEmitterSlots,
                         ::testing::Combine(::testing::Values(0, 1, 2),
                                            ::testing::Range(std::size_t(0), TestSupport::emitterListenerActions().size())),
                         emitterSlotCaseName);

namespace {

/// The instancing node announces its new look when the instanced graph
/// comes back (undo of its deletion), when its path leaves the graph and
/// when its connection is given the same path again (directly); a
/// slot of that announcement erases the node (the emitter, owner of its
/// connection to the graph), closes the instancing graph, edits the
/// instanced graph's inputs, undoes the command before or disconnects.
class ModuleReferencedGraphNodeSlots : public ModuleReferencedGraphEmitterSlots
{
protected:
    void dropEmitter() override
    {
        edit([&](Ptv::Data::ModificationContext& context) {
            // Returns right after the erasure, because the list being walked has just changed and
            // the loop must not continue over it.
            for (MDLGraphNode* node : user->nodes.items()) {
                if (node->uid.value() == 10) {
                    user->nodes.eraseObject(context, node);
                    return;
                }
            }
        });
    }
    void revokeSelf() override { QObject::disconnect(relay); }
    /// The node's connection given its path again, from inside the
    /// announcement.
    void emitAgain() override
    {
        // The lookup is repeated and checked for null here, as the node may no longer be there
        // when the slot acts.
        if (ModuleNodeController* node = instanceController())
            node->getReferencedGraphConnection()->setReferenceGraphPath(url);
    }

    // A member and not a local of the test, so that revokeSelf() can cut the connection from
    // inside its own slot.
    QMetaObject::Connection relay;
};

} // namespace

TEST_P(ModuleReferencedGraphNodeSlots, TheNodeSurvivesWhatItsSlotsDo)
{
    const int step = std::get<0>(GetParam());
    const std::size_t editIndex = std::get<1>(GetParam());
    const TestSupport::EmitterSlotEdit& slotEdit = TestSupport::emitterListenerActions().at(editIndex);
    // For step 0 the graph is deleted before the slot is connected. The deletion announces too,
    // and would otherwise use up the single action before the graph returns.
    if (step == 0)
        deleteGraph();
    ModuleNodeController* node = instanceController();
    ASSERT_NE(node, nullptr);
    bool acted = false;
    relay = QObject::connect(node, &ModuleNodeController::guiInfosChanged, [&] {
        if (acted)
            return;
        acted = true;
        slotEdit.act(*this);
    });
    const QPointer<ModuleNodeController> watched(node);
    TestSupport::runStepUnderAction(slotEdit.throwsOut, true, [&] {
        // Step 0 undoes the deletion made above, step 2 calls the connection directly without an
        // edit, and step 1 changes the path through the data.
        if (step == 0) {
            undo();
        } else if (step == 2) {
            node->getReferencedGraphConnection()->setReferenceGraphPath(url);
        } else {
            edit([&](Ptv::Data::ModificationContext& context) {
                instance->path.setValue(context, std::string("pkg:///nowhere?graph=1"));
            });
        }
    });
    EXPECT_TRUE(acted) << slotEdit.name;
    // The slot captures locals by reference and must be gone before they are. Disconnecting again
    // after revokeSelf() has done so is harmless.
    QObject::disconnect(relay);
    // What is left is as a description made anew from the graph.
    if (!watched || instanceController() != watched.data() || !watched->getReferencedGraphController())
        return;
    const auto fresh = Zel::ModuleDataControl::ModuleGraphPluginDesc::create(url);
    ASSERT_NE(fresh, nullptr);
    std::vector<std::string> freshNames;
    for (const auto& input : fresh->getInputs().getOrdered())
        freshNames.push_back(input->getName());
    EXPECT_EQ(describedNames(*watched->getPluginDesc()), freshNames) << slotEdit.name;
}

namespace {

std::string nodeSlotCaseName(const ::testing::TestParamInfo<std::tuple<int, std::size_t>>& info)
{
    // Follows the step numbers in the test: 0 is the undo, 1 the path edit and 2 the repeated
    // path, although the branches there are written in another order.
    static const char* const steps[] = {"GraphReturns", "PathLeaves", "PathSetAgain"};
    return std::string(steps[std::get<0>(info.param)]) +
           TestSupport::tableCaseName(TestSupport::emitterListenerActions().at(std::get<1>(info.param)).name);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(StepsAndSlots, ModuleReferencedGraphNodeSlots,
                         ::testing::Combine(::testing::Values(0, 1, 2),
                                            ::testing::Range(std::size_t(0), TestSupport::emitterListenerActions().size())),
                         nodeSlotCaseName);
