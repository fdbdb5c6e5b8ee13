// Module graphs instancing one another in long chains (each graph's node
// instancing the next graph), built on a small stack: the controller of the
// chain's head is built without one build inside the other, the types of
// the tail's input reach the head, a chain closed into a cycle and a chain
// whose graphs are each instanced twice build too, and edits of the chain
// undo and redo.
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
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "core/ICommandManager.h"
#include "core/IUndoableCommand.h"
#include "support/RunOnStack.h"

using namespace ModuleGraphFixture;
using Ptv::Module::PluginDesc;
using Ptv::Module::PropertyDesc;
using Ptv::Module::Type;
using Ptv::Module::Value;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;

namespace {

/// How the graphs of a chain instance one another.
enum class Shape
{
    /// Graph k instances graph k + 1; the last one instances "::lib::mix".
    Chain,
    /// The chain whose last graph instances the first one.
    Cycle,
    /// Graph k instances graph k + 1 through two nodes.
    Shared,
};

/// Graphs "g0" .. "g<n-1>" of package "lib": in each, node 1 instances the
/// next graph (the last one "::lib::mix"), exposed as input "x" and output
/// "o"; a shared chain has node 2 instancing the next graph too.
class ModuleGraphInstanceChains : public ModuleGraphTest
{
protected:
    ModuleGraphInstanceChains()
    {
        auto module = std::make_shared<Ptv::Module::CustomModule>("::lib", "/lib.mdl");
        auto mix = std::make_shared<PluginDesc>("::lib::mix", "module_graph_instance");
        mix->addInput(std::make_shared<PropertyDesc>("a", Type(Type::KindFloat)));
        mix->addOutput(std::make_shared<PropertyDesc>("out", Type(Type::KindFloat)));
        EXPECT_TRUE(module->getPluginDescMgr()->addPluginDesc(mix));
        TestGraphController::definition = makeDefinition({module});
    }

    void makeChain(int length, Shape shape)
    {
        for (int k = 0; k < length; ++k) {
            auto* made = new MDLGraph();
            made->identifier.setValueNoHistory("g" + std::to_string(k));
            made->uid.setValueNoHistory(1000 + std::uint32_t(k));
            package->content.pushBackNoHistory(made);
            chain.push_back(made);
        }
        for (int k = 0; k < length; ++k) {
            MDLGraph* next = k + 1 < length ? chain[std::size_t(k) + 1] : shape == Shape::Cycle ? chain.front() : nullptr;
            const std::string url = next ? Ptv::MVXDataControl::UrlTools::getObjectUrl(next).toStdString() : std::string();
            chain[std::size_t(k)]->nodes.pushBackNoHistory(next ? instanceOf(1, url) : mixNode(1));
            if (shape == Shape::Shared && next)
                chain[std::size_t(k)]->nodes.pushBackNoHistory(instanceOf(2, url));
            auto* input = new Zel::MDLData::Content::MDLInput();
            input->nodeUid.setValueNoHistory(1);
            input->identifier.setValueNoHistory("x");
            chain[std::size_t(k)]->inputs.pushBackNoHistory(input);
            auto* output = new Zel::MDLData::Content::MDLOutput();
            output->nodeUid.setValueNoHistory(1);
            output->identifier.setValueNoHistory("o");
            chain[std::size_t(k)]->outputs.pushBackNoHistory(output);
        }
    }

    static MDLGraphNode* instanceOf(std::uint32_t uid, const std::string& url)
    {
        auto* node = new MDLGraphNode();
        node->uid.setValueNoHistory(uid);
        auto* instance = new MDLGraphNodeImplementationMDLGraphInstance();
        instance->path.setValueNoHistory(url);
        instance->operands.pushBackNoHistory(
            Zel::ModuleDataControl::createValueOperand("x", Value::DataT<float>::create(0.0f), true, false));
        auto* bridging = new Ptv::MVXData::Content::OutputBridging();
        bridging->uid.setValueNoHistory(5);
        bridging->identifier.setValueNoHistory("o");
        instance->outputBridgings.pushBackNoHistory(bridging);
        node->implementation.setNoHistory(instance);
        return node;
    }

    static MDLGraphNode* mixNode(std::uint32_t uid)
    {
        auto* node = new MDLGraphNode();
        node->uid.setValueNoHistory(uid);
        auto* instance = new MDLGraphNodeImplementationMDLInstance();
        instance->mdlPath.setValueNoHistory("::lib::mix");
        instance->operands.pushBackNoHistory(
            Zel::ModuleDataControl::createValueOperand("a", Value::DataT<float>::create(1.0f), true, false));
        node->implementation.setNoHistory(instance);
        return node;
    }

    static ModuleGraphController* controllerOf(MDLGraph* graph)
    {
        return ModuleGraphController::getController(ModuleGraphController::ObjectBox(graph));
    }

    static ModuleNodeController* nodeOf(MDLGraph* graph, std::uint32_t uid)
    {
        ModuleGraphController* controller = controllerOf(graph);
        return controller ? dynamic_cast<ModuleNodeController*>(controller->findNodeController(uid)) : nullptr;
    }

    /// The type text of the node's input of the name; "-" without one.
    static std::string inputType(MDLGraph* graph, std::uint32_t uid, const std::string& name)
    {
        const ModuleNodeController* node = nodeOf(graph, uid);
        const auto desc = node ? node->getInputPropertyDesc(name) : nullptr;
        return desc ? desc->getType().toString() : std::string("-");
    }

    std::vector<MDLGraph*> chain;
};

constexpr int chainLength = 2000;

} // namespace

TEST_F(ModuleGraphInstanceChains, ALongChainBuildsAndItsTailTypeReachesItsHead)
{
    makeChain(chainLength, Shape::Chain);
    bool built = false;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] { built = controllerOf(chain.front()) != nullptr; }));
    ASSERT_TRUE(built);
    // The head's instance of the next graph has its input and output, with
    // the type the tail's node gives its input.
    const ModuleNodeController* head = nodeOf(chain.front(), 1);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(inputType(chain.front(), 1, "x"), Type(Type::KindFloat).toString());
    EXPECT_EQ(head->getInputConnectorControllers().size(), 1);
    EXPECT_EQ(head->getOutputConnectorControllers().size(), 1);
    for (const std::size_t k : {std::size_t(1), chain.size() / 2, chain.size() - 2})
        EXPECT_EQ(inputType(chain[k], 1, "x"), Type(Type::KindFloat).toString()) << k;
}

TEST_F(ModuleGraphInstanceChains, AChainClosedIntoACycleBuilds)
{
    makeChain(chainLength, Shape::Cycle);
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] { EXPECT_NE(controllerOf(chain.front()), nullptr); }));
    // Every graph has its controller; the node that closes the cycle (in
    // the last graph, built while the head waited) found the head without
    // inputs, as one build inside the other would: no type reaches the
    // head.
    for (MDLGraph* graph : chain)
        EXPECT_NE(ModuleGraphController::findController(ModuleGraphController::ObjectBox(graph)), nullptr);
    EXPECT_EQ(inputType(chain.back(), 1, "x"), "-");
    EXPECT_EQ(inputType(chain.front(), 1, "x"), "-");
    EXPECT_EQ(nodeOf(chain.back(), 1)->getReferencedGraphController(), controllerOf(chain.front()));
}

TEST_F(ModuleGraphInstanceChains, GraphsInstancedTwiceAreBuiltOnce)
{
    makeChain(chainLength, Shape::Shared);
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] { EXPECT_NE(controllerOf(chain.front()), nullptr); }));
    EXPECT_EQ(inputType(chain.front(), 1, "x"), Type(Type::KindFloat).toString());
    EXPECT_EQ(inputType(chain.front(), 2, "x"), Type(Type::KindFloat).toString());
    EXPECT_EQ(nodeOf(chain.front(), 1)->getReferencedGraphController(),
              nodeOf(chain.front(), 2)->getReferencedGraphController());
}

TEST_F(ModuleGraphInstanceChains, EditsOfALongChainUndoAndRedo)
{
    makeChain(chainLength, Shape::Chain);
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        // The commands run on this thread, heard on it.
        QList<Ptv::Core::ICommand::SPtr> run;
        const QMetaObject::Connection heard = QObject::connect(
            services.commands.get(), &Ptv::Core::ICommandManager::commandSucceedSignal, services.commands.get(),
            [&run](const Ptv::Core::ICommand::SPtr& command) { run.append(command); }, Qt::DirectConnection);
        const auto last = [&run] { return run.last().dynamicCast<Ptv::Core::IUndoableCommand>(); };
        ModuleGraphController* head = controllerOf(chain.front());
        ASSERT_NE(head, nullptr);
        // The tail's input renamed: the graph before it follows.
        edit([&](Ptv::Data::ModificationContext& context) {
            chain.back()->inputs.itemAt(0)->identifier.setValue(context, "y");
        });
        const std::size_t beforeTail = chain.size() - 2;
        EXPECT_EQ(inputType(chain[beforeTail], 1, "y"), Type(Type::KindFloat).toString());
        ASSERT_FALSE(run.isEmpty());
        const auto rename = last();
        ASSERT_TRUE(rename && rename->undo());
        EXPECT_EQ(inputType(chain[beforeTail], 1, "x"), Type(Type::KindFloat).toString());
        EXPECT_EQ(inputType(chain[beforeTail], 1, "y"), "-");
        ASSERT_TRUE(rename->redo());
        EXPECT_EQ(inputType(chain[beforeTail], 1, "y"), Type(Type::KindFloat).toString());
        // The head's node removed and put back: it is described anew.
        head->removeNode(head->findNodeController(1), false);
        EXPECT_EQ(nodeOf(chain.front(), 1), nullptr);
        const auto removal = last();
        ASSERT_TRUE(removal && removal != rename && removal->undo());
        EXPECT_EQ(inputType(chain.front(), 1, "x"), Type(Type::KindFloat).toString());
        ASSERT_TRUE(removal->redo());
        EXPECT_EQ(nodeOf(chain.front(), 1), nullptr);
        QObject::disconnect(heard);
    }));
}

namespace {

/// A node that instances a graph whose controller is being built when the
/// node is made: the node that closes a cycle of two graphs, or a graph's
/// node that instances its own graph.
struct ClosingCase
{
    const char* name;
    /// The graphs of the chain and whether it is a graph instancing itself.
    int length;
    bool self;
};

} // namespace

// The node closing the cycle finds its graph being built: it is shown as a
// graph that is missing (the ghost description), and once that graph's
// controller is made it follows it, as an instance of a live graph does:
// the graph's inputs, their renames and the graph's own renames reach it.
// It kept an empty description for good, marked as nothing, that followed
// nothing.
TEST_F(ModuleGraphInstanceChains, TheInstanceClosingACycleIsAGhostUntilItsGraphIsBuiltThenFollowsIt)
{
    for (const ClosingCase& row : {ClosingCase{"a cycle of two graphs", 2, false},
                                   ClosingCase{"a graph instancing itself", 1, true}}) {
        SCOPED_TRACE(row.name);
        for (MDLGraph* old : chain) {
            edit([&](Ptv::Data::ModificationContext& context) { package->content.eraseObject(context, old); });
        }
        chain.clear();
        makeChain(row.length, Shape::Cycle);
        MDLGraph* head = chain.front();
        MDLGraph* closer = chain.back();
        // The head also has an input "m" of a float node.
        head->nodes.pushBackNoHistory(mixNode(2));
        auto* typed = new Zel::MDLData::Content::MDLInput();
        typed->nodeUid.setValueNoHistory(2);
        typed->identifier.setValueNoHistory("m");
        head->inputs.pushBackNoHistory(typed);

        ASSERT_NE(controllerOf(head), nullptr);
        ModuleNodeController* closing = nodeOf(closer, 1);
        ASSERT_NE(closing, nullptr);
        const std::shared_ptr<PluginDesc> desc = closing->getPluginDesc();
        ASSERT_NE(desc, nullptr);
        // Marked as the ghost it was while its graph was being built.
        EXPECT_EQ(desc->getMetadata().getDisplayName(), "Ghost Graph");
        // And following the graph now.
        EXPECT_EQ(closing->getReferencedGraphController(), controllerOf(head));
        EXPECT_NE(closing->getReferencedGraphConnection()->getUpdater(), nullptr);
        EXPECT_EQ(inputType(closer, 1, "m"), Type(Type::KindFloat).toString());

        // The head's input renamed: the closing node follows.
        edit([&](Ptv::Data::ModificationContext& context) {
            head->inputs.itemAt(head->inputs.size() - 1)->identifier.setValue(context, "n");
        });
        EXPECT_EQ(inputType(closer, 1, "n"), Type(Type::KindFloat).toString());
        EXPECT_EQ(inputType(closer, 1, "m"), "-");
        // The head renamed: the closing node is told.
        int guiInfos = 0;
        const QMetaObject::Connection heard =
            QObject::connect(closing, &ModuleNodeController::guiInfosChanged, [&] { ++guiInfos; });
        edit([&](Ptv::Data::ModificationContext& context) { head->identifier.setValue(context, "renamed"); });
        EXPECT_GE(guiInfos, 1);
        QObject::disconnect(heard);
    }
}

// A graph of a chain erased and brought back by undo, and again after a
// redo of the erasure: the instance of it in the graph before follows it
// again, and its own instance of the graph after it does too.
TEST_F(ModuleGraphInstanceChains, AGraphOfAChainErasedAndBroughtBackIsFollowedAgain)
{
    const auto notifier = services.registration.add(new Ptv::MVXDataControl::DataNotifier());
    Zel::ModuleDataControl::MDLGraphIsAliveChangeNotifier::announceGraphs(*notifier);
    notifier->setRoot(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(services.packages->getRoot().get()));
    makeChain(3, Shape::Chain);
    ASSERT_NE(controllerOf(chain.front()), nullptr);
    const auto rename = [&](MDLGraph* graph, const char* name) {
        edit([&](Ptv::Data::ModificationContext& context) { graph->inputs.itemAt(0)->identifier.setValue(context, name); });
    };
    const std::string floatType = Type(Type::KindFloat).toString();
    for (const bool redone : {false, true}) {
        SCOPED_TRACE(redone ? "after a redo of the erasure" : "after the erasure");
        edit([&](Ptv::Data::ModificationContext& context) { package->content.eraseObject(context, chain[1]); });
        ASSERT_TRUE(undo());
        if (redone) {
            ASSERT_TRUE(redo());
            ASSERT_TRUE(undo());
        }
        rename(chain[1], "y");
        EXPECT_EQ(inputType(chain[0], 1, "y"), floatType);
        rename(chain[2], "z");
        EXPECT_EQ(inputType(chain[1], 1, "z"), floatType);
        ASSERT_TRUE(undo());
        ASSERT_TRUE(undo());
        EXPECT_EQ(inputType(chain[0], 1, "x"), floatType);
        EXPECT_EQ(inputType(chain[1], 1, "x"), floatType);
    }
}
