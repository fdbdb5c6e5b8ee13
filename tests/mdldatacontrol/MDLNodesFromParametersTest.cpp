// Nodes made from a parameter of an MDL node: a constant with the value
// and the descriptive annotations, an array constructor fed by constants,
// a struct constructor, an instance of the definition a call value calls
// (or of the one given), each placed beside the node and linked into the
// parameter in one group; nothing is left behind when the node cannot take
// the parameter.
#include "MDLGraphFixture.h"

#include "mdldatacontrol/MDLAnnotationController.h"
#include "mdldatacontrol/MDLAnnotationListController.h"
#include "mdldatacontrol/MDLAnnotationParamController.h"
#include "mdldatacontrol/MDLGraphNodeControllerArrayConstructor.h"
#include "mdldatacontrol/MDLGraphNodeControllerInstance.h"
#include "mdldatacontrol/MDLNodesFromParameters.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

using namespace MDLGraphTesting;
using Zel::MDLDataControl::MDLGraphNodeController;
using Zel::MDLDataControl::MDLGraphNodeControllerArrayConstructor;
using Zel::MDLDataControl::MDLGraphNodeControllerInstance;

namespace {

// The tests hand a parameter of an instance node to createConstantNodeFromParameter and check the
// node it returns, the link into the parameter and the commands recorded on the way. The module
// has a parameter for each kind of value: an annotated float, an array and a struct in shade, and
// a call in feed. A mark taken just before the call separates its commands from the set-up, so
// that commandsSince lists and undoSince reverts nothing else. Comparing the graph's XML before
// and after shows whether something was left behind.
const char* const ShadeModuleSource = R"(mdl 1.7;
import ::anno::*;
import ::types::*;

export float helper(float amount = 0.5) = 0.0;
export float other(float scale = 2.0) = 0.0;
export float feed(float tint = helper(0.25)) = 0.0;

export float shade(
    float roughness = 0.3 [[
        ::anno::description("How rough"),
        ::anno::display_name("Roughness"),
        ::anno::in_group("A"),
        ::anno::soft_range(0.0, 1.0),
        ::anno::hard_range(0.0, 2.0)
    ]],
    float[] weights = float[](1.0, 2.0, 3.0, 4.0),
    ::types::layer base = ::types::layer()) = 0.0;
)";

// Gives each test a shade node as the owner of the parameters. The tests about call values add a
// feed node of their own, because shade has no parameter that holds a call.
class NodesFromParameters : public MDLRendererTest
{
protected:
    void SetUp() override
    {
        MDLRendererTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(importModule("shade.mdl", ShadeModuleSource));
        // The definition is found by its full signature, so a change to the parameter types of
        // shade in the module source has to be repeated here.
        owner = dynamic_cast<MDLGraphNodeControllerInstance*>(
            world->controller()->addDefinitionNode("mdl::shade::shade(float,float[],::types::layer)"));
        ASSERT_TRUE(owner);
        // The place and depth are set to known values because made nodes are placed relative to
        // them: a node for a parameter lands 200 to the left at the same height, here at (-100,
        // 50), with the same depth.
        owner->setPosition(QPointF(100.0, 50.0));
        owner->setDepth(2.0F);
    }

    std::shared_ptr<Zel::MDLDataControl::MDLParameterController> parameter(const std::string& name) const
    {
        return owner->getParametersController()->getParameter(name);
    }
    /// The node linked into the owner's input of the name.
    MDLGraphNodeController* feeding(const std::string& name) const
    {
        const auto* input = owner->getInputConnectorController(name);
        // The empty list makes the conditional yield a temporary, which the const reference keeps
        // alive until the function returns. A missing input is thus treated like one without
        // links, and both give null.
        const auto& links = input ? input->getConnectedNodes() : QList<Ptv::MVXDataControl::ConnectorController*>();
        return links.isEmpty() ? nullptr : dynamic_cast<MDLGraphNodeController*>(links.front()->getNodeController());
    }

    // A plain pointer that the fixture does not delete, set again by SetUp for each test.
    MDLGraphNodeControllerInstance* owner = nullptr;
};

} // namespace

TEST_F(MDLGraphTest, NodesFromParametersNeedTheRenderer)
{
    world.addConstant(1, "weight", "float", "0.5");
    const auto parameter = world.constant(1)->getParameterController();
    // Marked after the constant is added, so that its own commands do not show up in the empty
    // list expected below.
    const qsizetype mark = world.mark();
    EXPECT_FALSE(world.controller()->createConstantNodeFromParameter(parameter, ""));
    // The refusal comes before a group is opened. This differs from a node that is made and then
    // cannot be linked, which does leave commands behind.
    EXPECT_EQ(world.commandsSince(mark), QStringList());
    EXPECT_FALSE(Zel::MDLDataControl::initNodeFromParameter(parameter, nullptr));
}

TEST_F(NodesFromParameters, AFloatGivesALinkedConstantWithItsAnnotations)
{
    const qsizetype mark = world->mark();
    auto* constant = dynamic_cast<MDLGraphNodeControllerConstant*>(
        world->controller()->createConstantNodeFromParameter(parameter("roughness"), ""));
    ASSERT_TRUE(constant);
    const QStringList commands = world->commandsSince(mark);
    // First, last and a count of one together show that a single group of this name encloses all
    // the commands, so the user can undo them in one step.
    EXPECT_EQ(commands.front(), "BeginGroupCommand (Create constant node from parameter)");
    EXPECT_EQ(commands.back(), "EndGroupCommand");
    EXPECT_EQ(commands.count("BeginGroupCommand (Create constant node from parameter)"), 1);
    EXPECT_EQ(constant->getPosition(), QPointF(-100.0, 50.0));
    EXPECT_EQ(constant->getDepth(), 2.0F);
    EXPECT_EQ(constant->getParameterName(), "roughness");
    EXPECT_EQ(constant->getParameterController()->getValue()->toString(), parameter("roughness")->getValue()->toString());
    EXPECT_EQ(feeding("roughness"), constant);
    const auto& annotations = constant->getAnnotationListController();
    EXPECT_EQ(annotations->getDescription(), QStringLiteral("How rough"));
    EXPECT_EQ(annotations->getDisplayName(), QStringLiteral("Roughness"));
    const auto group = annotations->getInGroupAnnotation();
    ASSERT_TRUE(group);
    // The source gives in_group one argument, but the annotation has three parameters, and the
    // copy has to carry them all. The size is asserted because the lines below index into the
    // list.
    ASSERT_EQ(group->getParameters().size(), 3u);
    EXPECT_EQ(group->getParameters()[0]->getValue()->toString(), "A");
    EXPECT_EQ(group->getParameters()[1]->getValue()->toString(), "");
    EXPECT_EQ(group->getParameters()[2]->getValue()->toString(), "");
    ASSERT_TRUE(annotations->getRangeMax(false) && annotations->getRangeMax(true));
    // The flag chooses the range: false reads soft_range with its maximum 1.0, true reads
    // hard_range with 2.0. The values are compared as numbers, so their text form does not matter.
    EXPECT_EQ(std::stod(annotations->getRangeMax(false)->toString()), 1.0);
    EXPECT_EQ(std::stod(annotations->getRangeMax(true)->toString()), 2.0);

    const QString made = world->graphXml();
    // Undoing takes away the link and the new node, leaving the owner as the one node in the
    // graph; redoing must give the same XML again. The constant pointer is not used after this, as
    // its node has left the graph.
    world->undoSince(mark);
    EXPECT_FALSE(feeding("roughness"));
    EXPECT_EQ(world->graph->nodes.size(), 1u);
    world->redoUndone();
    EXPECT_EQ(world->graphXml(), made);
}

TEST_F(NodesFromParameters, ADeferredArrayGivesAnArrayConstructorFedByConstants)
{
    auto* array = dynamic_cast<MDLGraphNodeControllerArrayConstructor*>(
        world->controller()->createConstantNodeFromParameter(parameter("weights"), ""));
    ASSERT_TRUE(array);
    // Moves the array node after its constants were placed. They are still expected where they
    // were put at making, so they do not follow it.
    array->setPosition(QPointF(-100.0, 0.0));
    EXPECT_EQ(feeding("weights"), array);
    std::vector<double> heights;
    std::vector<std::string> values;
    const auto& inputs = array->getInputConnectorControllers();
    // Four values give five inputs; the loop looks at the first four.
    ASSERT_EQ(inputs.size(), 5);
    for (qsizetype i = 0; i < 4; ++i) {
        // Asserted because front() on an empty list is undefined.
        ASSERT_EQ(inputs[i]->getConnectedNodes().size(), 1) << i;
        auto* item = dynamic_cast<MDLGraphNodeControllerConstant*>(inputs[i]->getConnectedNodes().front()->getNodeController());
        ASSERT_TRUE(item) << i;
        // Item i lies (i - 2) * 200 from height 50, so the four are at y = -350, -150, 50 and 250.
        heights.push_back(item->getPosition().y() - 50.0);
        values.push_back(item->getParameterController()->getValue()->toString());
        // Two steps of 200 to the left: the owner is at x = 100, the array node was made at -100
        // and its items at -300.
        EXPECT_EQ(item->getPosition().x(), -300.0);
    }
    // Placed from the array node's height (50 at making): t = 2.
    EXPECT_EQ(heights, (std::vector<double>{-400.0, -200.0, 0.0, 200.0}));
    EXPECT_EQ(std::stod(values[0]), 1.0);
    EXPECT_EQ(std::stod(values[3]), 4.0);
}

TEST_F(NodesFromParameters, AStructGivesItsConstructorHoldingTheMembers)
{
    auto* constructor = dynamic_cast<MDLGraphNodeControllerInstance*>(
        world->controller()->createConstantNodeFromParameter(parameter("base"), ""));
    ASSERT_TRUE(constructor);
    EXPECT_EQ(constructor->getDefinitionName(), "mdl::types::layer(float,color,int)");
    EXPECT_EQ(feeding("base"), constructor);
    const auto& arguments = constructor->getParametersController()->getParameters();
    ASSERT_EQ(arguments.size(), 3);
    // The default is written as layer() without arguments, yet the new node must hold the value of
    // each member. Arguments follow member order, so index 0 is compared with child 0 and index 2
    // with child 2.
    EXPECT_EQ(arguments[0]->getValue()->toString(), parameter("base")->getChild(0)->getValue()->toString());
    EXPECT_EQ(arguments[2]->getValue()->toString(), parameter("base")->getChild(2)->getValue()->toString());
}

TEST_F(NodesFromParameters, ANodeThatCannotTakeTheParameterIsNotLeftBehind)
{
    const QString before = world->graphXml();
    const qsizetype mark = world->mark();
    // The struct's constructor cannot feed a float.
    EXPECT_FALSE(world->controller()->createConstantNodeFromParameter(parameter("roughness"),
                                                                      "mdl::types::layer(float,color,int)"));
    // The node was added before the link was refused, so the unchanged XML means that it was taken
    // out again.
    EXPECT_EQ(world->graphXml(), before);
    EXPECT_FALSE(feeding("roughness"));
    const QStringList commands = world->commandsSince(mark);
    EXPECT_EQ(commands.front(), "BeginGroupCommand (Create constant node from parameter)");
    // The removal is itself a recorded command in the group, so undoing has to step back through
    // both the removal and the adding and still end at the same graph.
    EXPECT_TRUE(commands.contains("Remove Node"));
    world->undoSince(mark);
    EXPECT_EQ(world->graphXml(), before);
}

TEST_F(NodesFromParameters, ACallGivesAnInstanceOfItsDefinitionOrOfTheGivenOne)
{
    // The two expected values tell the cases apart: 0.25 is the call's argument and not helper's
    // own default of 0.5, while 2.0 is the default of other, which takes nothing over from the
    // call.
    const struct
    {
        const char* given;
        const char* definition;
        const char* argument;
        double value;
    } roads[] = {
        // Without a name: the definition the value calls, with the call's
        // arguments.
        {"", "mdl::shade::helper(float)", "amount", 0.25},
        // Another name: that definition with its own defaults.
        {"mdl::shade::other(float)", "mdl::shade::other(float)", "scale", 2.0},
    };
    // Each pass adds its own feed node to the same graph and the nodes of the first pass stay, so
    // counts and XML are compared with values read inside the loop.
    for (const auto& road : roads) {
        // "tint" holds a call of helper(0.25).
        auto* fed = dynamic_cast<MDLGraphNodeControllerInstance*>(
            world->controller()->addDefinitionNode("mdl::shade::feed(float)"));
        ASSERT_TRUE(fed);
        fed->setPosition(QPointF(300.0, 80.0));
        fed->setDepth(1.0F);
        const auto tint = fed->getParametersController()->getParameter("tint");
        ASSERT_TRUE(tint);
        // Reads the link afresh on every call, since undo and redo change it; fed itself was added
        // before the mark and stays in the graph throughout.
        const auto fedBy = [fed]() -> MDLGraphNodeController* {
            const auto& links = fed->getInputConnectorController("tint")->getConnectedNodes();
            return links.isEmpty() ? nullptr
                                   : dynamic_cast<MDLGraphNodeController*>(links.front()->getNodeController());
        };

        const QString before = world->graphXml();
        const qsizetype nodes = world->graph->nodes.size();
        const qsizetype mark = world->mark();
        auto* made = dynamic_cast<MDLGraphNodeControllerInstance*>(
            world->controller()->createConstantNodeFromParameter(tint, road.given));
        ASSERT_TRUE(made) << road.given;
        EXPECT_EQ(made->getDefinitionName(), road.definition);
        const auto argument = made->getParametersController()->getParameter(road.argument);
        ASSERT_TRUE(argument && argument->getValue()) << road.given;
        EXPECT_EQ(std::stod(argument->getValue()->toString()), road.value) << road.given;
        EXPECT_EQ(made->getPosition(), QPointF(100.0, 80.0)) << road.given;
        EXPECT_EQ(made->getDepth(), 1.0F) << road.given;
        EXPECT_EQ(fedBy(), made) << road.given;
        // Exactly one node more: the argument stays a value on the new instance and gets no
        // constant node of its own.
        EXPECT_EQ(qsizetype(world->graph->nodes.size()), nodes + 1) << road.given;
        const QStringList commands = world->commandsSince(mark);
        EXPECT_EQ(commands.front(), "BeginGroupCommand (Create constant node from parameter)") << road.given;
        EXPECT_EQ(commands.back(), "EndGroupCommand") << road.given;
        EXPECT_EQ(commands.count("BeginGroupCommand (Create constant node from parameter)"), 1) << road.given;
        // A node that fits is kept as first made, so the removal seen for a refused node must not
        // appear.
        EXPECT_FALSE(commands.contains("Remove Node")) << road.given;

        // One step: undone, the graph is as it was; redone, as made.
        const QString after = world->graphXml();
        world->undoSince(mark);
        EXPECT_EQ(world->graphXml(), before) << road.given;
        EXPECT_FALSE(fedBy()) << road.given;
        world->redoUndone();
        EXPECT_EQ(world->graphXml(), after) << road.given;
    }
}

TEST_F(NodesFromParameters, AGivenDefinitionWhoseResultCannotFeedTheCallIsNotLeftBehind)
{
    auto* fed = dynamic_cast<MDLGraphNodeControllerInstance*>(
        world->controller()->addDefinitionNode("mdl::shade::feed(float)"));
    ASSERT_TRUE(fed);
    // Taken after the feed node is added, so the comparison covers only what the refused call did.
    const QString before = world->graphXml();
    // The struct's constructor gives a layer, not a float.
    EXPECT_FALSE(world->controller()->createConstantNodeFromParameter(
        fed->getParametersController()->getParameter("tint"), "mdl::types::layer(float,color,int)"));
    EXPECT_EQ(world->graphXml(), before);
}
