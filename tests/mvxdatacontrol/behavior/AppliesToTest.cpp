// Which objects each behaviour takes: the classes it applies to, their
// subclasses, and nothing else, whatever order the objects come in (the
// class tests keep their answers between objects).
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "data/BaseObject.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInputBridge.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/behavior/RetrieveCompFilterDependency.h"
#include "mvxdatacontrol/behavior/RetrieveCompInputBridgeDependency.h"
#include "mvxdatacontrol/behavior/RetrieveCompInstanceDependency.h"
#include "mvxdatacontrol/behavior/RetrieveFunctionInstanceDependency.h"
#include "mvxdatacontrol/behavior/SyncCompInstance.h"
#include "mvxdatacontrol/behavior/SyncFunctionInstance.h"
#include "mvxdatacontrol/behavior/SyncFunctionType.h"
#include "mvxdatacontrol/behavior/SyncGraphPrimaryInput.h"
#include "mvxdatacontrol/behavior/SyncGraphRootOutput.h"

#include "BehaviorFixture.h"

// A namespace of its own: the names it takes in stay out of the other tests
// compiled with it.
namespace AppliesToTest {

using namespace Ptv::MVXData::Content;
using namespace Ptv::MVXDataControl::Behavior;
using Ptv::Data::BaseObject;

/// Classes derived from the content classes the behaviours look for.
class DerivedGraph : public Graph
{
};
class DerivedCompInstance : public CompInstance
{
};
class DerivedCompFilter : public CompFilter
{
};
class DerivedFunction : public Function
{
};
class DerivedFuncNode : public FuncNode
{
};

/// The behaviours, in the order of the expectation columns.
constexpr std::size_t kBehaviourCount = 9;
// Names, calls in appliesToAll and columns in Row::expected are matched by index alone, so all
// three must keep the same order. Swapping two names here would leave the test passing but label a
// later failure with the wrong behaviour.
const std::array<const char*, kBehaviourCount> kBehaviourNames = {
    "SyncCompInstance",     "SyncFunctionInstance",         "SyncGraphRootOutput",
    "SyncFunctionType",     "SyncGraphPrimaryInput",        "RetrieveCompFilterDependency",
    "RetrieveCompInputBridgeDependency", "RetrieveCompInstanceDependency", "RetrieveFunctionInstanceDependency"};

// Puts one object to each behaviour's static test, so that element b of the result answers for
// kBehaviourNames[b]. The object only has to be a BaseObject; each behaviour decides on its own
// from there.
std::array<bool, kBehaviourCount> appliesToAll(BaseObject* object)
{
    // A braced list is evaluated left to right, so the behaviours are asked in column order. A new
    // behaviour needs a larger kBehaviourCount, a name, a call here and a column in each row: an
    // element left out of this list would silently read as false.
    return {SyncCompInstance::appliesTo(object),
            SyncFunctionInstance::appliesTo(object),
            SyncGraphRootOutput::appliesTo(object),
            SyncFunctionType::appliesTo(object),
            SyncGraphPrimaryInput::appliesTo(object),
            RetrieveCompFilterDependency::appliesTo(object),
            RetrieveCompInputBridgeDependency::appliesTo(object),
            RetrieveCompInstanceDependency::appliesTo(object),
            RetrieveFunctionInstanceDependency::appliesTo(object)};
}

/// A compositing node whose implementation holds the object.
template <typename Implementation>
std::unique_ptr<CompNode> nodeWith(Implementation* implementation)
{
    auto node = std::make_unique<CompNode>();
    // Set without history, as no modification context exists here. The rows later reach the
    // implementation through compImplementation.child().
    node->compImplementation.setNoHistory(implementation);
    return node;
}

// The filter class appears only in the return type, so the caller has to name it: CompFilter or
// DerivedCompFilter. The raw pointer is meant to go straight into nodeWith.
template <typename Filter>
Filter* filterOf(const std::string& identifier)
{
    auto* filter = new Filter();
    filter->filter.setValueNoHistory(identifier);
    return filter;
}

// Separates the class of the node from the function it calls. "instance" is expected to be taken
// on both FuncNode and DerivedFuncNode, while "const_float1" on a plain FuncNode is taken by no
// behaviour.
template <typename Node>
std::unique_ptr<Node> funcNodeOf(const std::string& function)
{
    auto node = std::make_unique<Node>();
    node->function.setValueNoHistory(function);
    return node;
}

// A null value leaves paramValue as it was constructed, which gives the "function without value"
// row.
template <typename Holder>
std::unique_ptr<Holder> functionHolding(BaseObject* value)
{
    auto function = std::make_unique<Holder>();
    if (value)
        function->paramValue.setNoHistory(value);
    return function;
}

struct AppliesToFixture : ::testing::Test
{
    // The service hub's registrations (the node library included).
    BehaviorTest::Services services;
};

// Twenty objects are each put to nine behaviours in three rounds, which makes 540 checks. Objects
// are compared by what they hold and where they sit as well as by class, so several rows share a
// class but expect different answers.
TEST_F(AppliesToFixture, EachBehaviourTakesItsClassesAndTheirSubclassesOnly)
{
    struct Row
    {
        std::string label;
        // Not owned: it points to an object in owners, or to one held by such an object.
        BaseObject* object;
        // 0 or 1 per behaviour, kept as int so that the table stays narrow; the check converts the
        // bool answer to match.
        std::array<int, kBehaviourCount> expected;
    };
    // Declared before the rows and therefore destroyed after them, so their bare pointers stay
    // valid for the whole test.
    std::vector<std::unique_ptr<BaseObject>> owners;
    // Hands back the concrete type, not BaseObject, because the rows go on to use members such as
    // compImplementation and paramValue.
    const auto keep = [&owners](auto owner) {
        // Read before the move, which leaves owner empty.
        auto* raw = owner.get();
        owners.emplace_back(std::move(owner));
        return raw;
    };

    // These are named rather than built inside the table because a holder and its content can each
    // be a row: instanceNode is expected to be refused everywhere, while its child is taken by two
    // behaviours.
    auto* instanceNode = keep(nodeWith(new CompInstance()));
    auto* derivedInstanceNode = keep(nodeWith(new DerivedCompInstance()));
    auto* blendNode = keep(nodeWith(filterOf<CompFilter>("blend")));
    auto* derivedBitmapNode = keep(nodeWith(filterOf<DerivedCompFilter>("bitmap")));
    auto* uniformNode = keep(nodeWith(filterOf<CompFilter>("uniform")));
    auto* bridgeNode = keep(nodeWith(new CompInputBridge()));
    // Same class as the child of instanceNode but with no node around it. Only the first column
    // changes, from 1 to 0: SyncCompInstance needs the node, RetrieveCompInstanceDependency does
    // not.
    auto* loneInstance = keep(std::make_unique<CompInstance>());
    auto* functionOfGraph = keep(functionHolding<Function>(new FuncGraph()));
    auto* derivedFunctionOfGraph = keep(functionHolding<DerivedFunction>(new FuncGraph()));
    // Paired with functionOfGraph: the class is the same, but SyncFunctionType is expected to take
    // only the function whose value is a function graph.
    auto* functionOfConstant = keep(functionHolding<Function>(new ConstantValueFloat1()));
    auto* emptyFunction = keep(functionHolding<Function>(nullptr));

    // Columns: SyncCompInstance, SyncFunctionInstance, SyncGraphRootOutput,
    // SyncFunctionType, SyncGraphPrimaryInput, RetrieveCompFilter,
    // RetrieveCompInputBridge, RetrieveCompInstance,
    // RetrieveFunctionInstance.
    const std::vector<Row> rows = {
        {"graph", keep(std::make_unique<Graph>()), {0, 0, 1, 0, 1, 0, 0, 0, 0}},
        {"derived graph", keep(std::make_unique<DerivedGraph>()), {0, 0, 1, 0, 1, 0, 0, 0, 0}},
        {"instance in a node", instanceNode->compImplementation.child(), {1, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"derived instance in a node", derivedInstanceNode->compImplementation.child(), {1, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"instance outside a node", loneInstance, {0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"node of an instance", instanceNode, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"blend filter", blendNode->compImplementation.child(), {0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"derived bitmap filter", derivedBitmapNode->compImplementation.child(), {0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"uniform filter", uniformNode->compImplementation.child(), {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"input bridge", bridgeNode->compImplementation.child(), {0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"function of a graph", functionOfGraph, {0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"derived function of a graph", derivedFunctionOfGraph, {0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"function of a constant", functionOfConstant, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"function without value", emptyFunction, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"graph of a function", functionOfGraph->paramValue.child(), {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"instance call", keep(funcNodeOf<FuncNode>("instance")), {0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"derived instance call", keep(funcNodeOf<DerivedFuncNode>("instance")), {0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"constant call", keep(funcNodeOf<FuncNode>("const_float1")), {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"value input", keep(std::make_unique<ParamInput>()), {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"constant", keep(std::make_unique<ConstantValueFloat4>()), {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };

    // Forwards, backwards, then forwards again: every answer is the same
    // whether the class was met before or not.
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Round 1 mirrors the index: with 20 rows, i = 0 reads row 19 and i = 19 reads row 0.
            // As i stays below the size, the unsigned subtraction cannot wrap.
            const Row& row = rows[round == 1 ? rows.size() - 1 - i : i];
            const std::array<bool, kBehaviourCount> actual = appliesToAll(row.object);
            // EXPECT_EQ lets the loop go on after a mismatch, so one run lists each wrong cell
            // with its row, behaviour and round.
            for (std::size_t b = 0; b < kBehaviourCount; ++b)
                EXPECT_EQ(int(actual[b]), row.expected[b]) << row.label << " / " << kBehaviourNames[b] << ", round " << round;
        }
    }
}

} // namespace AppliesToTest
