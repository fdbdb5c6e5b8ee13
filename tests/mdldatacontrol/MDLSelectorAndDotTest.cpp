// Selectors of struct members and Dots: their fixed connectors, the member
// chosen from the links inside the link's step, the types Dots pass both
// ways through chains, and loops of Dots, which are refused and end; chains
// of Dots and of function instances as long as a file makes them.
#include "MDLGraphFixture.h"

#include "mdldata/content/MDLGraphNodeImplementationSelector.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/runtime/Context.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/MDLGraphNodeControllerInstance.h"
#include "mdldatacontrol/MDLGraphNodeControllerPassthrough.h"
#include "mdldatacontrol/MDLGraphNodeControllerSelector.h"
#include "mdldatacontrol/MDLNodeImplementations.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "support/RunOnStack.h"

using namespace MDLGraphTesting;
using Zel::MDLData::Content::MDLGraphNodeImplementationSelector;
using Zel::MDLDataControl::MDLGraphNodeController;
using Zel::MDLDataControl::MDLGraphNodeControllerInstance;
using Zel::MDLDataControl::MDLGraphNodeControllerPassthrough;
using Zel::MDLDataControl::MDLGraphNodeControllerSelector;

namespace {

const char* const ReadersModuleSource = R"(mdl 1.7;
export color tint(color c = color(1.0)) = c;
export float scale(float s = 1.0) = s;
export float fixed(uniform float u = 0.0) = u;
)";

class SelectorsAndDots : public MDLRendererTest
{
protected:
    void SetUp() override
    {
        MDLRendererTest::SetUp();
        if (!HasFatalFailure()) {
            ASSERT_TRUE(importModule("readers.mdl", ReadersModuleSource));
        }
    }

    MDLGraphNodeController* add(const std::string& name) { return world->controller()->addDefinitionNode(name); }
    MDLGraphNodeControllerPassthrough* dot()
    {
        return dynamic_cast<MDLGraphNodeControllerPassthrough*>(world->controller()->addAtomicNode("passthrough"));
    }
    static bool link(MDLGraphNodeController& source, MDLGraphNodeController& target, const std::string& input,
                     int output = 0)
    {
        return Ptv::MVXDataControl::GraphController::createLink(source.getOutputConnectorControllers()[output],
                                                                target.getInputConnectorController(input));
    }
};

} // namespace

TEST_F(MDLGraphTest, SelectorsAndDotsHaveOneInputAndOneOutput)
{
    world.addNode(1, new MDLGraphNodeImplementationSelector());
    world.addDot(2);
    MDLGraphController* controller = world.controller();
    for (std::uint32_t uid : {1u, 2u}) {
        const auto* node = dynamic_cast<MDLGraphNodeController*>(controller->findNodeController(uid));
        ASSERT_TRUE(node) << uid;
        ASSERT_EQ(node->getInputConnectorControllers().size(), 1);
        ASSERT_EQ(node->getOutputConnectorControllers().size(), 1);
        EXPECT_EQ(node->getInputConnectorControllers().front()->getIdentifier(), "input");
        EXPECT_EQ(node->getInputConnectorControllers().front()->getLabel(), QStringLiteral("input"));
        EXPECT_EQ(node->getOutputConnectorControllers().front()->getIdentifier(), "output");
        EXPECT_EQ(node->getOutputConnectorControllers().front()->getLabel(), QStringLiteral("Output"));
        EXPECT_FALSE(node->getOutputMDLType(0).type);
    }
    auto* selector = dynamic_cast<MDLGraphNodeControllerSelector*>(controller->findNodeController(1));
    auto* dot = dynamic_cast<MDLGraphNodeControllerPassthrough*>(controller->findNodeController(2));
    ASSERT_TRUE(selector && dot);
    EXPECT_EQ(selector->getIdentifier(), QStringLiteral("Selector"));
    EXPECT_EQ(dot->getIdentifier(), QStringLiteral("Dot"));
    EXPECT_TRUE(dot->getDescription().startsWith(QStringLiteral("The <b>Dot</b> node")));
    EXPECT_TRUE(dot->isPassthrough());
    EXPECT_TRUE(MDLGraphNodeControllerPassthrough::isPassthroughNode(dot->getNodeBox()));
    EXPECT_FALSE(MDLGraphNodeControllerPassthrough::isPassthroughNode(selector->getNodeBox()));
    EXPECT_TRUE(dot->isParameterTypeCompatible(0, nullptr));
    EXPECT_FALSE(selector->isParameterTypeCompatible(0, nullptr));
    const qsizetype mark = world.mark();
    selector->setSelectorValues("mdl::types::layer", "tint");
    EXPECT_EQ(world.commandsSince(mark), QStringList());
}

TEST_F(SelectorsAndDots, SelectorsPickTheFirstMemberAcceptedDownstream)
{
    MDLGraphNodeController* layer = add("mdl::types::layer");
    auto* selector = dynamic_cast<MDLGraphNodeControllerSelector*>(world->controller()->addAtomicNode("selector"));
    MDLGraphNodeController* tint = add("mdl::readers::tint(color)");
    ASSERT_TRUE(layer && selector && tint);
    EXPECT_TRUE(selector->isParameterTypeCompatible(0, type("mdl::types::layer")));
    EXPECT_FALSE(selector->isParameterTypeCompatible(1, type("mdl::types::layer")));
    EXPECT_FALSE(selector->isParameterTypeCompatible(0, type("mdl::float")));
    auto* data = world->graph->nodes.itemAt(1)->implementation.childAs<MDLGraphNodeImplementationSelector>();

    // Without links downstream, the first member.
    qsizetype mark = world->mark();
    ASSERT_TRUE(link(*layer, *selector, "input"));
    EXPECT_EQ(world->commandsSince(mark), QStringList{"Connect Nodes"});
    EXPECT_EQ(data->structType.value(), "mdl::types::layer");
    EXPECT_EQ(data->name.value(), "weight");
    EXPECT_EQ(typeNameOf(selector->getOutputMDLType(0).type), "mdl::float");

    // An input that takes colours only: the tint, in the link's step.
    mark = world->mark();
    ASSERT_TRUE(link(*selector, *tint, "c"));
    EXPECT_EQ(world->commandsSince(mark), QStringList{"Connect Nodes"});
    EXPECT_EQ(data->name.value(), "tint");
    EXPECT_EQ(data->type.value(), "mdl::color");
    EXPECT_EQ(typeNameOf(selector->getOutputMDLType(0).type), "mdl::color");
    world->undoSince(mark);
    EXPECT_EQ(data->name.value(), "weight");
    EXPECT_EQ(data->type.value(), "mdl::float");
    world->redoUndone();
    EXPECT_EQ(data->name.value(), "tint");

    // By hand: one step, and nothing for a member the struct lacks.
    mark = world->mark();
    selector->setSelectorValues("mdl::types::layer", "count");
    EXPECT_EQ(world->commandsSince(mark), QStringList{"Set Selector value"});
    EXPECT_EQ(data->name.value(), "count");
    EXPECT_EQ(data->type.value(), "mdl::int");
    selector->setSelectorValues("mdl::types::layer", "nothing");
    selector->setSelectorValues("mdl::float", "weight");
    EXPECT_EQ(world->commandsSince(mark), QStringList{"Set Selector value"});
}

TEST_F(SelectorsAndDots, DotsPassTypesBothWaysThroughChains)
{
    MDLGraphNodeController* weight = add("mdl::float");
    MDLGraphNodeController* scale = add("mdl::readers::scale(float)");
    MDLGraphNodeControllerPassthrough* first = dot();
    MDLGraphNodeControllerPassthrough* second = dot();
    MDLGraphNodeControllerPassthrough* third = dot();
    ASSERT_TRUE(weight && scale && first && second && third);
    EXPECT_FALSE(first->getOutputMDLType(0).type);
    EXPECT_FALSE(first->getInputMDLType("input"));
    ASSERT_TRUE(link(*first, *second, "input"));
    ASSERT_TRUE(link(*second, *third, "input"));
    ASSERT_TRUE(link(*third, *scale, "s"));
    EXPECT_EQ(typeNameOf(first->getInputMDLType("input")), "mdl::float");
    EXPECT_FALSE(third->getOutputMDLType(0).type);
    ASSERT_TRUE(link(*weight, *first, "input"));
    EXPECT_EQ(typeNameOf(third->getOutputMDLType(0).type), "mdl::float");
    EXPECT_EQ(third->getOutputTypeModifiers(0), int(Ptv::IRay::Type::Uniform));
    EXPECT_TRUE(weight->canConnect("output", "input", first));

    // A change at the head of the chain reaches its end.
    auto* constant = dynamic_cast<MDLGraphNodeControllerConstant*>(weight);
    constant->setExposed(true);
    constant->setReturnTypeModifier(4);
    EXPECT_EQ(third->getOutputTypeModifiers(0), int(Ptv::IRay::Type::Varying));
    // Unlinking the end forgets the type upstream.
    ASSERT_TRUE(Ptv::MVXDataControl::GraphController::removeLink(third->getOutputConnectorControllers().front(),
                                                                 scale->getInputConnectorController("s")));
    EXPECT_FALSE(first->getInputMDLType("input"));
}

TEST_F(SelectorsAndDots, ATypeArrivingThroughDotsRebuildsATernaryInTheLinksStep)
{
    auto* ternary = dynamic_cast<MDLGraphNodeControllerInstance*>(world->controller()->addAtomicNode("ternaryoperator"));
    MDLGraphNodeControllerPassthrough* first = dot();
    MDLGraphNodeControllerPassthrough* second = dot();
    MDLGraphNodeController* vector = add("mdl::float3");
    ASSERT_TRUE(ternary && first && second && vector);
    ASSERT_TRUE(link(*first, *second, "input"));
    ASSERT_TRUE(link(*second, *ternary, "true_exp"));
    const qsizetype mark = world->mark();
    ASSERT_TRUE(link(*vector, *first, "input"));
    EXPECT_EQ(world->commandsSince(mark), QStringList{"Connect Nodes"});
    EXPECT_EQ(typeNameOf(ternary->getOutputMDLType(0).type), "mdl::float3");
    ASSERT_EQ(ternary->getParametersController()->getParameters().size(), 3);
    EXPECT_EQ(ternary->getParametersController()->getParameters()[1]->getOperand()->type.value(), "mdl::float3");
    world->undoSince(mark);
    EXPECT_FALSE(ternary->getOutputMDLType(0).type);
    world->redoUndone();
    EXPECT_EQ(typeNameOf(ternary->getOutputMDLType(0).type), "mdl::float3");
}

TEST_F(SelectorsAndDots, ADotFeedingInputsOfDifferentModifiersHasNoType)
{
    MDLGraphNodeController* plain = add("mdl::readers::scale(float)");
    MDLGraphNodeController* uniform = add("mdl::readers::fixed(float)");
    MDLGraphNodeController* untyped = dot();
    MDLGraphNodeControllerPassthrough* feeder = dot();
    ASSERT_TRUE(plain && uniform && untyped && feeder);
    ASSERT_TRUE(link(*feeder, *plain, "s"));
    ASSERT_TRUE(link(*feeder, *untyped, "input"));
    EXPECT_EQ(typeNameOf(feeder->getInputMDLType("input")), "mdl::float");
    ASSERT_TRUE(link(*feeder, *uniform, "u"));
    EXPECT_FALSE(feeder->getInputMDLType("input"));
}

TEST_F(SelectorsAndDots, LoopsOfDotsAreRefusedAndEnd)
{
    MDLGraphNodeControllerPassthrough* first = dot();
    MDLGraphNodeControllerPassthrough* second = dot();
    MDLGraphNodeControllerPassthrough* third = dot();
    ASSERT_TRUE(first && second && third);
    ASSERT_TRUE(link(*first, *second, "input"));
    ASSERT_TRUE(link(*second, *third, "input"));
    EXPECT_FALSE(third->canConnect("output", "input", first));
    EXPECT_FALSE(first->canConnect("output", "input", first));
    EXPECT_TRUE(first->canConnect("output", "input", third));
    // A loop made anyway (or read from a file) has no type, and asking ends.
    ASSERT_TRUE(link(*third, *first, "input"));
    EXPECT_FALSE(first->getOutputMDLType(0).type);
    EXPECT_FALSE(second->getInputMDLType("input"));
    MDLGraphNodeController* weight = add("mdl::float");
    ASSERT_TRUE(link(*weight, *first, "input"));
    EXPECT_EQ(typeNameOf(third->getOutputMDLType(0).type), "mdl::float");
}

namespace {

constexpr std::uint32_t longChain = 100000;

/// A graph read as it stands in a file: the constant "weight" (uid 1)
/// feeding Dots 2 .. longChain + 1 one after the other, a flat node list;
/// with `loop`, the first Dot is fed by the last one instead.
void addDotChain(MDLGraphWorld& world, bool loop)
{
    world.addConstant(1, "weight", "float", "0");
    for (std::uint32_t uid = 2; uid <= longChain + 1; ++uid) {
        MDLGraphNode* dot = world.addDot(uid);
        const std::uint32_t source = uid == 2 ? (loop ? longChain + 1 : 1) : uid - 1;
        MDLGraphWorld::linkNoHistory(*dot, "input", source);
    }
}

MDLGraphNodeControllerPassthrough* dotOf(MDLGraphController& controller, std::uint32_t uid)
{
    return dynamic_cast<MDLGraphNodeControllerPassthrough*>(controller.findNodeController(uid));
}

} // namespace

// Types travel along a chain of Dots in loops: the last of 100,000 Dots fed
// by a constant answers the constant's type, the first the type of what the
// last feeds, a change at the head reaches the end, and a loop of as many
// Dots ends without type, all on a small stack (each Dot asked its source,
// or told the next, in a call of its own: 20,000 overflowed it).
TEST_F(SelectorsAndDots, TypesTravelAlongAHundredThousandDotsOnASmallStack)
{
    addDotChain(*world, false);
    bool ran = false;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        MDLGraphController* controller = world->controller();
        ASSERT_NE(controller, nullptr);
        MDLGraphNodeControllerPassthrough* first = dotOf(*controller, 2);
        MDLGraphNodeControllerPassthrough* last = dotOf(*controller, longChain + 1);
        ASSERT_TRUE(first && last);
        EXPECT_EQ(typeNameOf(last->getOutputMDLType(0).type), "mdl::float");
        EXPECT_EQ(typeNameOf(dotOf(*controller, longChain / 2)->getOutputMDLType(0).type), "mdl::float");
        // Nothing typed downstream: no input type, asked from the head.
        EXPECT_FALSE(first->getInputMDLType("input"));
        // A reader at the end gives the whole chain its input type.
        MDLGraphNodeController* scale = add("mdl::readers::scale(float)");
        ASSERT_NE(scale, nullptr);
        ASSERT_TRUE(link(*last, *scale, "s"));
        EXPECT_EQ(typeNameOf(first->getInputMDLType("input")), "mdl::float");
        // A change at the head reaches the end.
        auto* constant = dynamic_cast<MDLGraphNodeControllerConstant*>(controller->findNodeController(1));
        ASSERT_NE(constant, nullptr);
        constant->setExposed(true);
        constant->setReturnTypeModifier(4);
        EXPECT_EQ(last->getOutputTypeModifiers(0), int(Ptv::IRay::Type::Varying));
        // Unlinking the end forgets the type at the head.
        ASSERT_TRUE(Ptv::MVXDataControl::GraphController::removeLink(last->getOutputConnectorControllers().front(),
                                                                     scale->getInputConnectorController("s")));
        EXPECT_FALSE(first->getInputMDLType("input"));
        ran = true;
    }));
    EXPECT_TRUE(ran);
}

TEST_F(SelectorsAndDots, ALoopOfAHundredThousandDotsEndsWithoutTypeOnASmallStack)
{
    addDotChain(*world, true);
    bool ran = false;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        MDLGraphController* controller = world->controller();
        ASSERT_NE(controller, nullptr);
        MDLGraphNodeControllerPassthrough* last = dotOf(*controller, longChain + 1);
        ASSERT_NE(last, nullptr);
        EXPECT_FALSE(last->getOutputMDLType(0).type);
        EXPECT_FALSE(dotOf(*controller, 2)->getOutputMDLType(0).type);
        EXPECT_FALSE(last->getInputMDLType("input"));
        ran = true;
    }));
    EXPECT_TRUE(ran);
}

namespace {

constexpr std::uint32_t longInstanceChain = 20000;

} // namespace

// A type passes down a chain of function instances in loops too: 20,000
// ternary operators, each fed by the one before from its "true_exp" (a
// flat node list, as a file holds it), build (each deduced its types
// again, and told the next one, in a call of its own) and take the type
// that reaches the head, a colour instead of a float, down to the end
// (each heard the change of the one before in a call of its own).
TEST_F(SelectorsAndDots, TypesTravelDownTwentyThousandFunctionInstancesOnASmallStack)
{
    const auto functions = Zel::MDLDataControl::currentIRayContext()->getFunctionDefinitionMgr().lock();
    ASSERT_NE(functions, nullptr);
    const auto ternary = functions->getTernaryOperatorDefinition();
    ASSERT_NE(ternary, nullptr);
    world->addConstant(1, "weight", "float", "0");
    for (std::uint32_t uid = 2; uid <= longInstanceChain + 1; ++uid) {
        auto* implementation = Zel::MDLDataControl::createInstanceImplementation(ternary->getName(), nullptr);
        ASSERT_NE(implementation, nullptr);
        MDLGraphWorld::linkNoHistory(*world->addNode(uid, implementation), "true_exp", uid - 1);
    }
    bool ran = false;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        MDLGraphController* controller = world->controller();
        ASSERT_NE(controller, nullptr);
        auto* last = dynamic_cast<MDLGraphNodeController*>(controller->findNodeController(longInstanceChain + 1));
        auto* head = dynamic_cast<MDLGraphNodeController*>(controller->findNodeController(2));
        ASSERT_TRUE(last && head);
        EXPECT_EQ(typeNameOf(last->getOutputMDLType(0).type), "mdl::float");
        MDLGraphNodeController* vector = add("mdl::float3");
        ASSERT_NE(vector, nullptr);
        ASSERT_TRUE(link(*vector, *head, "true_exp"));
        EXPECT_EQ(typeNameOf(head->getOutputMDLType(0).type), "mdl::float3");
        EXPECT_EQ(typeNameOf(last->getOutputMDLType(0).type), "mdl::float3");
        ran = true;
    }));
    EXPECT_TRUE(ran);
}
