// Node evaluators: made by the registered components, waited for with a
// bound, and the node controller they evaluate.
#include "MDLGraphFixture.h"

#include "core/RegisteredComponents.h"
#include "data/ModificationContext.h"
#include "mdldatacontrol/MDLGraphNodeEvaluatorComponent.h"
#include "moduledatacontrol/ModuleNodeEvaluatorComponent.h"

using namespace MDLGraphTesting;
using Zel::MDLDataControl::MDLGraphNodeEvaluator;
using Zel::ModuleDataControl::ModuleNodeEvaluator;

namespace {

/// An evaluator whose upstream evaluators and computing state the test
/// sets.
class TestEvaluator : public MDLGraphNodeEvaluator
{
public:
    explicit TestEvaluator(const NodeReference& reference = {}, std::shared_ptr<void> context = {})
        : MDLGraphNodeEvaluator(std::move(context), reference)
    {
    }

    void evaluate() override {}
    std::vector<ModuleNodeEvaluator::SPtr> getUpstreamEvaluators() const override
    {
        std::vector<ModuleNodeEvaluator::SPtr> result;
        for (const auto& weak : upstream)
            result.push_back(weak.lock());
        return result;
    }
    void cancelEvaluation() override {}
    bool isEvaluating() const override
    {
        ++asked;
        if (busyAnswers > 0) {
            --busyAnswers;
            return true;
        }
        return evaluating;
    }
    Ptv::IRay::Data::SPtr getOutputValue(const Ptv::IRay::Data::SPtr&, int) const override { return nullptr; }
    std::uint32_t getOutputModifier(int) const override { return 0; }
    std::shared_ptr<Ptv::IRay::DefinitionInstance> getNodeInstance(const std::string&) const override
    {
        return nullptr;
    }

    std::vector<std::weak_ptr<ModuleNodeEvaluator>> upstream;
    bool evaluating = false;
    /// How many of the next answers say it is computing.
    mutable int busyAnswers = 0;
    /// How often it was asked whether it is computing.
    mutable int asked = 0;
};

/// A component that answers with the evaluator it holds (none: null) and
/// counts the requests.
class TestModuleComponent : public Zel::ModuleDataControl::ModuleNodeEvaluatorComponent
{
public:
    ModuleNodeEvaluator::SPtr createEvaluator(const std::shared_ptr<void>&,
                                              const ModuleNodeEvaluator::NodeReference&) override
    {
        ++requests;
        return answer;
    }
    ModuleNodeEvaluator::SPtr answer;
    int requests = 0;
};

class TestMDLComponent : public Zel::MDLDataControl::MDLGraphNodeEvaluatorComponent
{
public:
    MDLGraphNodeEvaluator::SPtr createNodeEvaluator(const MDLGraphNodeEvaluator::NodeReference&,
                                                    const std::shared_ptr<void>&) override
    {
        return std::make_shared<TestEvaluator>();
    }
};

std::vector<const ModuleNodeEvaluator*> pointers(const std::vector<ModuleNodeEvaluator::SPtr>& evaluators)
{
    std::vector<const ModuleNodeEvaluator*> result;
    for (const auto& evaluator : evaluators)
        result.push_back(evaluator.get());
    return result;
}

} // namespace

TEST_F(MDLGraphTest, TheFirstComponentThatAnswersMakesTheEvaluator)
{
    EXPECT_FALSE(ModuleNodeEvaluator::create(nullptr, {}));
    EXPECT_FALSE(Zel::MDLDataControl::createNodeEvaluator({}, nullptr));

    Ptv::Core::RegisteredComponents components;
    const auto first = components.add(new TestModuleComponent());
    const auto second = components.add(new TestModuleComponent());
    second->answer = std::make_shared<TestEvaluator>();
    EXPECT_EQ(ModuleNodeEvaluator::create(nullptr, {}), second->answer);
    EXPECT_EQ(first->requests, 1);
    first->answer = std::make_shared<TestEvaluator>();
    EXPECT_EQ(ModuleNodeEvaluator::create(nullptr, {}), first->answer);
    EXPECT_EQ(second->requests, 1) << "the second component is not asked once the first answered";

    {
        Ptv::Core::RegisteredComponents mdl;
        mdl.add(new TestMDLComponent());
        EXPECT_TRUE(Zel::MDLDataControl::createNodeEvaluator({}, nullptr));
    }
    // The component died: it is skipped.
    EXPECT_FALSE(Zel::MDLDataControl::createNodeEvaluator({}, nullptr));
}

TEST_F(MDLGraphTest, WaitingGathersUpstreamEvaluatorsOnceAndEndsOnCycles)
{
    const auto a = std::make_shared<TestEvaluator>();
    const auto b = std::make_shared<TestEvaluator>();
    a->upstream = {b, {}};
    b->upstream = {a};
    EXPECT_EQ(pointers(ModuleNodeEvaluator::gatherEvaluators(a)),
              (std::vector<const ModuleNodeEvaluator*>{b.get(), a.get(), a.get()}));
    EXPECT_TRUE(ModuleNodeEvaluator::gatherEvaluators(nullptr).empty());

    // Nothing computing: one scan of the gathered list (b, a, a), and no
    // event of the thread is processed.
    QObject receiver;
    bool pumped = false;
    QMetaObject::invokeMethod(&receiver, [&pumped] { pumped = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(ModuleNodeEvaluator::waitForEvaluation(a));
    EXPECT_EQ(b->asked, 1);
    EXPECT_EQ(a->asked, 2);
    EXPECT_FALSE(pumped);
    // One busy answer: the wait processes the pending events, then scans
    // again from the front.
    b->busyAnswers = 1;
    EXPECT_TRUE(ModuleNodeEvaluator::waitForEvaluation(a));
    EXPECT_TRUE(pumped);
    EXPECT_EQ(b->asked, 3);
    EXPECT_EQ(a->asked, 4);
    EXPECT_TRUE(ModuleNodeEvaluator::waitForEvaluation(nullptr));
    const auto query = std::make_shared<TestEvaluator>();
    bool visible = false;
    EXPECT_FALSE(query->isInputPropertyVisible("x", visible));
    EXPECT_TRUE(visible);
    EXPECT_FALSE(query->getEvaluationResult());
}

TEST_F(MDLGraphTest, GatheringTakesLongChainsAndSharedUpstreamEvaluators)
{
    // A chain as long as the hostile graphs' depth: gathered in order,
    // without a call per level.
    constexpr std::size_t length = 100000;
    std::vector<std::shared_ptr<TestEvaluator>> chain;
    chain.reserve(length + 1);
    for (std::size_t i = 0; i <= length; ++i)
        chain.push_back(std::make_shared<TestEvaluator>());
    for (std::size_t i = 0; i < length; ++i)
        chain[i]->upstream = {chain[i + 1]};
    const std::vector<ModuleNodeEvaluator::SPtr> gathered = ModuleNodeEvaluator::gatherEvaluators(chain[0]);
    ASSERT_EQ(gathered.size(), length + 1);
    EXPECT_EQ(gathered.front().get(), chain[1].get());
    EXPECT_EQ(gathered[length - 1].get(), chain[length].get());
    EXPECT_EQ(gathered.back().get(), chain[0].get());
    // The chain closed into a cycle ends where it meets itself.
    chain[length]->upstream = {chain[length / 2]};
    EXPECT_EQ(ModuleNodeEvaluator::gatherEvaluators(chain[0]).size(), length + 1);
    EXPECT_TRUE(ModuleNodeEvaluator::waitForEvaluation(chain[0]));

    // A shared upstream evaluator is gathered once, after the first one
    // that needs it; each evaluator's upstream evaluators right after it.
    const auto top = std::make_shared<TestEvaluator>();
    const auto left = std::make_shared<TestEvaluator>();
    const auto right = std::make_shared<TestEvaluator>();
    const auto shared = std::make_shared<TestEvaluator>();
    const auto leaf = std::make_shared<TestEvaluator>();
    top->upstream = {left, right};
    left->upstream = {shared};
    right->upstream = {shared, leaf};
    shared->upstream = {leaf};
    EXPECT_EQ(pointers(ModuleNodeEvaluator::gatherEvaluators(top)),
              (std::vector<const ModuleNodeEvaluator*>{left.get(), shared.get(), leaf.get(), right.get(), top.get()}));
}

TEST_F(MDLGraphTest, WaitingForAnEvaluationThatNeverEndsGivesUp)
{
    const auto stuck = std::make_shared<TestEvaluator>();
    const auto upstream = std::make_shared<TestEvaluator>();
    upstream->evaluating = true;
    stuck->upstream = {upstream};
    EXPECT_FALSE(ModuleNodeEvaluator::waitForEvaluation(stuck, 120));
}

TEST_F(MDLGraphTest, EvaluatorsKnowTheirLiveNodeOnly)
{
    MDLGraphNode* node = world.addConstant(7, "weight", "float", "0");
    const auto evaluator =
        std::make_shared<TestEvaluator>(ModuleNodeEvaluator::NodeReference{ModuleNodeEvaluator::ObjectBox(node), {}, {}});
    EXPECT_EQ(evaluator->getNode(), node);
    EXPECT_EQ(evaluator->getNodeController(), world.constant(7));
    EXPECT_EQ(evaluator->getOutputConnectorCount(), 1);

    // Not a node, or not in the live tree: no node.
    const auto ofGraph = std::make_shared<TestEvaluator>(
        ModuleNodeEvaluator::NodeReference{ModuleNodeEvaluator::ObjectBox(world.graph), {}, {}});
    EXPECT_FALSE(ofGraph->getNode());
    EXPECT_FALSE(ofGraph->getNodeController());
    EXPECT_EQ(ofGraph->getOutputConnectorCount(), 0);
    MDLGraphNode detached;
    const auto ofDetached = std::make_shared<TestEvaluator>(
        ModuleNodeEvaluator::NodeReference{ModuleNodeEvaluator::ObjectBox(&detached), {}, {}});
    EXPECT_FALSE(ofDetached->getNode());

    // The node leaves its graph, then dies.
    world.services.modifier->executeModification(
        [this, node](Ptv::Data::ModificationContext& context) { return world.graph->nodes.eraseObject(context, node); },
        QStringLiteral("remove"));
    EXPECT_FALSE(evaluator->getNodeController());
    world.services.executed.clear();
    EXPECT_FALSE(evaluator->getNode());
}
