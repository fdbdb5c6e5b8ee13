// Adding nodes of every kind to MDL graphs: the refusals without a
// renderer, constants and instances with the stand-in, the connection
// rule of new operands, graph instances of both kinds, the material node
// of a new graph.
#include "MDLGraphFixture.h"

#include "../scene/SceneLogRecorder.h"
#include "data/FindParent.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/types/DataFactory.h"
#include "iray/types/MDLTypeStruct.h"
#include "iray/types/PredefinedTypes.h"
#include "mdldata/MDLAnnotationNames.h"
#include "mdldata/content/InputBridging.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"
#include "mdldata/content/Parameter.h"
#include "mdldatacontrol/MDLAnnotationListController.h"
#include "mdldatacontrol/MDLGraphNodeControllerInstance.h"
#include "mdldatacontrol/MDLGraphNodeControllerMDLGraphInstance.h"
#include "mdldatacontrol/MDLGraphNodeControllerPassthrough.h"
#include "mdldatacontrol/MDLGraphNodeControllerSelector.h"
#include "mdldatacontrol/MDLGraphNodeDescription.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

using namespace MDLGraphTesting;
using Zel::MDLData::Content::MDLGraphNodeImplementationConstant;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLData::Content::MDLGraphNodeImplementationMVXInstance;
using Zel::MDLDataControl::MDLGraphNodeController;

namespace {

/// Definitions whose operands show the connection rule.
const char* const RulesModuleSource = R"(mdl 1.7;
import ::anno::*;
import ::ptv::base::annotations::*;

export float mixed(texture_2d map = texture_2d(), float weight = 0.5, color tint = color(1.0)) = 0.0;
export float plain(float weight = 0.5, string label = "x") = 0.0;
export color hiding(
    color shown = color(1.0),
    float gone = 1.0 [[ ::anno::hidden(), ::ptv::base::annotations::visible_by_default(true) ]],
    string asked = "" [[ ::ptv::base::annotations::visible_by_default(true) ]]) = color(0.0);
)";

// Fixture for the tests that need loaded definitions. It adds the module above to what the base
// fixture sets up, so names such as "mdl::rules::plain(float,string)" can be resolved by
// addDefinitionNode.
class NodeAddingWithRenderer : public MDLRendererTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first because the import depends on it. A fatal assertion
        // there leaves just that function, so without the HasFatalFailure test this body would
        // carry on with a half-built fixture.
        MDLRendererTest::SetUp();
        if (!HasFatalFailure()) {
            // The module name gives the "mdl::rules::" prefix used by the tests below; renaming it
            // means changing those definition names too.
            ASSERT_TRUE(importModule("rules.mdl", RulesModuleSource));
        }
    }

    /// The accept-connection flags of the node's operands, by name.
    static std::map<std::string, bool> acceptance(const MDLGraphNodeController& node)
    {
        // A map keyed by name makes the comparison independent of operand order. Two operands of
        // the same name would collapse into one entry, the later flag winning.
        std::map<std::string, bool> flags;
        for (const auto& parameter : node.getParametersController()->getParameters())
            flags[parameter->getName()] = parameter->getAcceptConnection();
        return flags;
    }
};

// Puts a graph instance node straight into the data, past the controller's adding methods and
// their checks. That allows states those methods would refuse or not produce, such as a path that
// leads nowhere or operands the referenced graph does not have. The fields are filled before
// addNode, so the node arrives complete.
MDLGraphNode* graphInstanceNode(MDLGraphWorld& world, std::uint32_t uid, const std::string& path,
                                const std::vector<std::string>& operands, MDLGraph* to = nullptr)
{
    auto* instance = new MDLGraphNodeImplementationMDLGraphInstance();
    instance->path.setValueNoHistory(path);
    // The operands differ in name alone, which is what the connector tests compare. release()
    // gives up the smart pointer's ownership, as the list takes a raw pointer.
    for (const std::string& name : operands)
        instance->operands.pushBackNoHistory(valueOperand(name, "float", "0").release());
    return world.addNode(uid, instance, to);
}

} // namespace

// ---- Without a renderer -----------------------------------------------------------

TEST_F(MDLGraphTest, AtomicAndDefinitionNodesNeedTheRenderer)
{
    MDLGraphController* controller = world.controller();
    // Commands are counted from this mark, so whatever the fixture did before does not disturb the
    // comparisons at the end.
    const qsizetype mark = world.mark();
    for (int kind = 0; kind <= 6; ++kind)
        EXPECT_FALSE(controller->addAtomicNode(MDLGraphController::AtomicNodeKind(kind))) << kind;
    // The capitalised "Selector" and the empty name are refused with a renderer or without one, or
    // are here to cover odd spellings; the lower-case names are the ones the lookup knows.
    for (const char* name : {"selector", "passthrough", "arrayconstructor", "arrayindexoperator", "arraylengthoperator",
                             "ternaryoperator", "Selector", ""})
        EXPECT_FALSE(controller->addAtomicNode(std::string(name))) << name;
    EXPECT_FALSE(controller->addDefinitionNode("mdl::float3"));
    EXPECT_FALSE(controller->addDefinitionNode("mdl::df::diffuse_reflection_bsdf"));
    EXPECT_FALSE(controller->addResourceNode(nullptr));
    // The description route must refuse in the same way as the direct methods, both for a
    // well-formed description and for a null one.
    EXPECT_FALSE(controller->addNodeFromDescription(
        std::make_shared<Zel::MDLDataControl::MDLGraphNodeDescriptionSelector>()));
    EXPECT_FALSE(controller->addNodeFromDescription(nullptr));
    // A refusal must leave neither a node nor an undo step. Checking the command list as well as
    // the node count catches a command that was opened and then left empty.
    EXPECT_EQ(world.commandsSince(mark), QStringList());
    EXPECT_EQ(world.graph->nodes.size(), 0u);
}

TEST_F(MDLGraphTest, GraphsNeverInstanceEachOther)
{
    // Instancing must stay free of cycles. Three cases follow: a graph in itself, a graph that
    // already instances this one, and an unrelated graph that becomes forbidden in the other
    // direction once it has been instanced.
    MDLGraph* other = world.addGraph(101, "other");
    MDLGraph* user = world.addGraph(102, "user");
    // "user" instances this graph already.
    graphInstanceNode(world, 1, MDLGraphWorld::urlOf(world.graph), {}, user);
    MDLGraphController* controller = world.controller();
    const qsizetype mark = world.mark();
    // The self-instance goes through the general method and the mutual one through the
    // MDL-specific method, so both entry points are shown to apply the check.
    EXPECT_FALSE(controller->addGraphInstanceNode(MDLGraphController::ObjectBox(world.graph)));
    EXPECT_FALSE(controller->addMDLGraphInstanceNode(MDLGraphController::ObjectBox(user)));
    EXPECT_EQ(world.commandsSince(mark), QStringList());

    auto* added = controller->addMDLGraphInstanceNode(MDLGraphController::ObjectBox(other));
    ASSERT_TRUE(dynamic_cast<Zel::MDLDataControl::MDLGraphNodeControllerMDLGraphInstance*>(added));
    // The mark is still the one from before the two refusals, so this single entry also confirms
    // that they recorded nothing.
    EXPECT_EQ(world.commandsSince(mark), QStringList{"Add MDL Graph Instance Node"});
    // The identifier comes from the referenced graph, here "other". An instance whose path finds
    // no graph shows a general text instead, as GraphInstancesHaveOneConnectorPerOperand checks.
    EXPECT_EQ(added->getIdentifier(), QStringLiteral("other"));
    EXPECT_EQ(added->getReferencedGraphController(), MDLGraphController::getController(MDLGraphController::GraphBox(other)));
    // Now "other" cannot instance this graph.
    MDLGraphController* otherController = MDLGraphController::getController(MDLGraphController::GraphBox(other));
    // This has to come before the undo: the refusal rests on the node just added, which the undo
    // takes away again.
    EXPECT_FALSE(otherController->addMDLGraphInstanceNode(MDLGraphController::ObjectBox(world.graph)));
    world.undoSince(mark);
    EXPECT_EQ(world.graph->nodes.size(), 0u);
    world.redoUndone();
    EXPECT_EQ(world.graph->nodes.size(), 1u);
}

// A value input without a default value holds a parameter at its type's
// default in a new instance, as one kept in step gets when the input comes.
TEST_F(MDLGraphTest, NewCompositingGraphInstancesHoldAParameterOfAValueInputWithoutDefault)
{
    Ptv::MVXData::Content::Graph* comp = world.addCompositingGraph();
    Ptv::MVXData::Content::ParamInput* b = nullptr;
    // The input is searched by identifier rather than by position. If it is absent, b stays null
    // and the assertion below ends the test before the pointer is used.
    for (auto* input : comp->paramInputs.items()) {
        if (input->identifier.value() == "B")
            b = input;
    }
    ASSERT_TRUE(b);
    // The default is removed before the instance is added, because the parameter value is filled
    // in while the node is being made. No history is written, so this is not an undo step.
    b->defaultValue.setNoHistory(nullptr);
    ASSERT_TRUE(world.controller()->addMVXGraphInstanceNode(MDLGraphController::ObjectBox(comp)));
    const auto* instance = world.graph->nodes.itemAt(0)->implementation.childAs<MDLGraphNodeImplementationMVXInstance>();
    ASSERT_TRUE(instance);
    // Just "B" becomes a parameter here. The compositing graph's other input, "A", gets an input
    // bridging instead, as the test of bridgings and parameters shows.
    ASSERT_EQ(instance->mvxParameters.size(), 1u);
    EXPECT_EQ(instance->mvxParameters.itemAt(0)->name.value(), "B");
    // The check is that a value object of the right type exists at all; a missing default must not
    // lead to a parameter without a value. childAs gives null for another type, which would fail
    // here.
    EXPECT_TRUE(instance->mvxParameters.itemAt(0)->value.childAs<Zel::MDLData::Content::ValueFloat1>());
}

TEST_F(MDLGraphTest, GraphInstancesHaveOneConnectorPerOperand)
{
    // The recorder must exist before the node and its controller are made, or the messages logged
    // while the connectors are built would be missed.
    SceneLogRecorder log(QString::fromStdString(Zel::MDLData::MDLAnnotationNames::logCategoryMDL()));
    graphInstanceNode(world, 1, "pkg:///lib/nowhere", {"a", "b", "c"});
    MDLGraphController* controller = world.controller();
    auto* node = dynamic_cast<Zel::MDLDataControl::MDLGraphNodeControllerMDLGraphInstance*>(controller->findNodeController(1));
    ASSERT_TRUE(node);
    // The path leads to no graph, yet the connectors still follow the stored operands, so an
    // unresolved reference does not lose the node's inputs.
    EXPECT_EQ(inputIdentifiers(*node), (QStringList{"a", "b", "c"}));
    ASSERT_EQ(node->getOutputConnectorControllers().size(), 1);
    EXPECT_EQ(node->getOutputConnectorControllers().front()->getIdentifier(), "output");
    // One message per operand: three operands give three equal lines. The count is used again
    // after the insertion below.
    EXPECT_EQ(log.lines(), QStringList(3, QStringLiteral("1 Referenced MDL Graph not found")));
    EXPECT_EQ(node->getIdentifier(), QStringLiteral("MDL Graph instance"));
    EXPECT_TRUE(node->getLabel().isEmpty());
    EXPECT_TRUE(node->canBeRootNode());
    // Without a referenced graph there is no result type to report, so the type is null although
    // the output connector exists.
    EXPECT_FALSE(node->getOutputMDLType(0).type);

    // An argument inserted before others gets its connector at its place,
    // so that connector i stays argument i.
    auto* instance = world.graph->nodes.itemAt(0)->implementation.childAs<MDLGraphNodeImplementationMDLGraphInstance>();
    // Both modifications below lie after this mark, so one undoSince reverts the pair and one
    // redoUndone brings the pair back.
    const qsizetype mark = world.mark();
    world.services.modifier->executeModification(
        [instance](Ptv::Data::ModificationContext& context) {
            // Passing the context makes the change part of the undoable modification, unlike the
            // NoHistory setters used for preparation. Inserting at index 1 turns a, b, c into a,
            // between, b, c.
            instance->operands.insert(context, 1, valueOperand("between", "float", "0").release());
            return true;
        },
        QStringLiteral("insert"));
    EXPECT_EQ(inputIdentifiers(*node), (QStringList{"a", "between", "b", "c"}));
    // Three earlier lines and one more for the new operand make four. Building all connectors anew
    // would log more than that.
    EXPECT_EQ(log.lines().size(), 4);
    world.services.modifier->executeModification(
        [instance](Ptv::Data::ModificationContext& context) {
            // The target index is the place after the move: "a" goes from 0 to 3, so a, between,
            // b, c becomes between, b, c, a.
            instance->operands.move(context, 0, 3);
            return true;
        },
        QStringLiteral("move"));
    EXPECT_EQ(inputIdentifiers(*node), (QStringList{"between", "b", "c", "a"}));
    // The connectors have to follow undo and redo too, not just direct edits, so the order is
    // compared after each.
    world.undoSince(mark);
    EXPECT_EQ(inputIdentifiers(*node), (QStringList{"a", "b", "c"}));
    world.redoUndone();
    EXPECT_EQ(inputIdentifiers(*node), (QStringList{"between", "b", "c", "a"}));
}

// The counterpart of the unresolved case: here the graph is found, and what it offers decides. It
// has no constants, so the stored operands "a" and "b" get no connectors.
TEST_F(MDLGraphTest, GraphInstancesOfAGraphWithoutConstantsHaveNoInputs)
{
    MDLGraph* empty = world.addGraph(101, "empty");
    graphInstanceNode(world, 1, MDLGraphWorld::urlOf(empty), {"a", "b"});
    MDLGraphController* controller = world.controller();
    const auto* node = controller->findNodeController(1);
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->getInputConnectorControllers().isEmpty());
    EXPECT_EQ(node->getIdentifier(), QStringLiteral("empty"));
}

TEST_F(MDLGraphTest, NewCompositingGraphInstancesHoldTheirBridgingsAndParameters)
{
    // The compositing graph has the outputs "out" and "mask", an input "A" that is bridged and a
    // value input "B" that becomes a parameter. The checks follow these from the data to the
    // connectors.
    Ptv::MVXData::Content::Graph* comp = world.addCompositingGraph();
    MDLGraphController* controller = world.controller();
    const qsizetype mark = world.mark();
    MDLGraphNodeController* node = controller->addMVXGraphInstanceNode(MDLGraphController::ObjectBox(comp));
    ASSERT_TRUE(node);
    // Path, bridgings and parameters all arrive within one command, so a single undo removes the
    // whole node.
    EXPECT_EQ(world.commandsSince(mark), QStringList{"Add MVX Graph Instance Node"});
    const auto* instance = world.graph->nodes.itemAt(0)->implementation.childAs<MDLGraphNodeImplementationMVXInstance>();
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->path.value(), MDLGraphWorld::urlOf(comp));
    ASSERT_EQ(instance->outputBridgings.size(), 2u);
    EXPECT_EQ(instance->outputBridgings.itemAt(0)->identifier.value(), "out");
    EXPECT_EQ(instance->outputBridgings.itemAt(1)->identifier.value(), "mask");
    // Each output bridging needs its own uid. A zero or shared one would make the two outputs
    // impossible to tell apart by uid.
    EXPECT_NE(instance->outputBridgings.itemAt(0)->uid.value(), 0u);
    EXPECT_NE(instance->outputBridgings.itemAt(0)->uid.value(), instance->outputBridgings.itemAt(1)->uid.value());
    ASSERT_EQ(instance->inputBridgings.size(), 1u);
    EXPECT_EQ(instance->inputBridgings.itemAt(0)->identifier.value(), "A");
    // The local identifier is generated, so the test relies on its "$" prefix alone and reads the
    // full text back later for the connector comparison.
    EXPECT_TRUE(QString::fromStdString(instance->inputBridgings.itemAt(0)->localIdentifier.value()).startsWith('$'));

    QStringList base;
    for (const auto* parameter : instance->parameters.items())
        base.append(QString::fromStdString(parameter->name.value()));
    // The order is compared as well as the names, since the list is built in storage order.
    EXPECT_EQ(base, (QStringList{"$tiling", "$directx_normal", "$use_physical_size", "$uvw", "$normal_mapping_path"}));
    ASSERT_EQ(instance->mvxCommonParameters.size(), 3u);
    const auto* size = instance->mvxCommonParameters.itemAt(0)->value.childAs<Zel::MDLData::Content::ValueInt2>();
    const auto* pixel = instance->mvxCommonParameters.itemAt(1)->value.childAs<Zel::MDLData::Content::ValueFloat2>();
    const auto* seed = instance->mvxCommonParameters.itemAt(2)->value.childAs<Zel::MDLData::Content::ValueInt1>();
    EXPECT_EQ(instance->mvxCommonParameters.itemAt(0)->name.value(), "$outputsize");
    EXPECT_EQ(instance->mvxCommonParameters.itemAt(1)->name.value(), "$pixelsize");
    EXPECT_EQ(instance->mvxCommonParameters.itemAt(2)->name.value(), "$randomseed");
    // childAs yields null when the stored value has another type, so this checks all three types
    // and guards the dereferences below.
    ASSERT_TRUE(size && pixel && seed);
    EXPECT_EQ(size->value(), (Ptv::Data::Vec<int, 2>(9, 9)));
    EXPECT_EQ(pixel->value(), (Ptv::Data::Vec<float, 2>(1.0F, 1.0F)));
    EXPECT_EQ(seed->value(), (Ptv::Data::Vec<int, 1>(0)));
    ASSERT_EQ(instance->mvxParameters.size(), 1u);
    EXPECT_EQ(instance->mvxParameters.itemAt(0)->name.value(), "B");
    // The parameter holds a value of its own but is flagged as default, which keeps an untouched
    // parameter distinct from one the user has set.
    EXPECT_TRUE(instance->mvxParameters.itemAt(0)->isDefaultValue.value());
    const auto* b = instance->mvxParameters.itemAt(0)->value.childAs<Zel::MDLData::Content::ValueFloat1>();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->value(), (Ptv::Data::Vec<float, 1>(0.5F)));

    // The node shows "$uvw", the bridged input and both outputs.
    EXPECT_EQ(inputIdentifiers(*node),
              (QStringList{"$uvw", QString::fromStdString(instance->inputBridgings.itemAt(0)->localIdentifier.value())}));
    EXPECT_EQ(node->getOutputConnectorControllers().size(), 2);
    EXPECT_EQ(node->getIdentifier(), QStringLiteral("Comp"));
    world.undoSince(mark);
    EXPECT_EQ(world.graph->nodes.size(), 0u);
    world.redoUndone();
    EXPECT_EQ(world.graph->nodes.size(), 1u);
}

// ---- With the stand-in ------------------------------------------------------------

TEST_F(NodeAddingWithRenderer, ATypeNameMakesAConstant)
{
    MDLGraphController* controller = world->controller();
    // The whole graph is kept as text so that the undo can be compared exactly; a node count would
    // miss leftovers elsewhere in the graph.
    const QString before = world->graphXml();
    const qsizetype mark = world->mark();
    // A plain type name, with no parameter list in parentheses, leads addDefinitionNode to a
    // constant; a function signature leads to an instance node, as the visibility test shows.
    auto* constant = dynamic_cast<MDLGraphNodeControllerConstant*>(controller->addDefinitionNode("mdl::float3"));
    ASSERT_TRUE(constant);
    EXPECT_EQ(world->commandsSince(mark), QStringList{"Add MDL Constant Node"});
    const auto* implementation =
        world->graph->nodes.itemAt(0)->implementation.childAs<MDLGraphNodeImplementationConstant>();
    ASSERT_TRUE(implementation);
    ASSERT_EQ(implementation->operands.size(), 1u);
    // The operand is named after the type without its module prefix: "mdl::float3" gives "float3".
    EXPECT_EQ(implementation->operands.itemAt(0)->name.value(), "float3");
    EXPECT_EQ(implementation->typeModifier.value(), 2u);
    EXPECT_FALSE(implementation->isExposed.value());
    // The two values are separate objects, so they are compared by their text. A new constant
    // starts at the value the data factory creates for its type.
    EXPECT_EQ(constant->getParameterController()->getValue()->toString(),
              Ptv::IRay::DataFactory(&context()).createData(type("mdl::float3"))->toString());
    EXPECT_EQ(constant->getTypeName(), "mdl::float3");
    // The constant is ready for editing in the same step.
    EXPECT_TRUE(constant->getAnnotationListController()->getDescriptionAnnotation());
    EXPECT_TRUE(constant->getAnnotationListController()->getSamplerUsageAnnotation());

    world->undoSince(mark);
    EXPECT_EQ(world->graphXml(), before);
    world->redoUndone();
    ASSERT_EQ(world->graph->nodes.size(), 1u);
    // The controller is looked up again by uid instead of using the earlier pointer, since the
    // undo removed the node that pointer belonged to.
    EXPECT_TRUE(dynamic_cast<MDLGraphNodeControllerConstant*>(controller->findNodeController(
        world->graph->nodes.itemAt(0)->uid.value())));
}

TEST_F(NodeAddingWithRenderer, UnknownNamesAddNothing)
{
    MDLGraphController* controller = world->controller();
    const qsizetype mark = world->mark();
    // The module exists but the function does not, so the lookup itself fails here, not the
    // missing renderer.
    EXPECT_FALSE(controller->addDefinitionNode("mdl::rules::nothing(float)"));
    // With the renderer present "selector" is accepted, so this refusal shows that atomic names
    // are matched with regard to case.
    EXPECT_FALSE(controller->addAtomicNode("Selector"));
    EXPECT_FALSE(controller->addAtomicNode(MDLGraphController::AtomicNodeKind(6)));
    auto* svg = new Ptv::MVXData::Content::Resource();
    // The resource type decides: "svg" is refused, while the same call with "bitmap" makes a
    // texture node in a later test.
    svg->type.setValueNoHistory("svg");
    world->package->content.pushBackNoHistory(svg);
    EXPECT_FALSE(controller->addResourceNode(svg));
    EXPECT_EQ(world->commandsSince(mark), QStringList());
    EXPECT_EQ(world->graph->nodes.size(), 0u);
}

TEST_F(NodeAddingWithRenderer, NewOperandsTakeLinksByTheVisibilityRule)
{
    MDLGraphController* controller = world->controller();
    // The same "weight" refuses links in "mixed", beside a texture and a color, but takes them in
    // "plain", beside a string. In "hiding", "gone" stays closed because hidden() outweighs
    // visible_by_default(true), while that annotation opens "asked", a string, the type refused in
    // "plain".
    const struct
    {
        const char* definition;
        std::map<std::string, bool> accepting;
    } cases[] = {
        {"mdl::rules::mixed(texture_2d,float,color)", {{"map", true}, {"weight", false}, {"tint", true}}},
        {"mdl::rules::plain(float,string)", {{"weight", true}, {"label", false}}},
        {"mdl::rules::hiding(color,float,string)", {{"shown", true}, {"gone", false}, {"asked", true}}},
    };
    for (const auto& c : cases) {
        // The nodes pile up in one graph, so the mark is taken anew for each case; otherwise the
        // second case would see two commands.
        const qsizetype mark = world->mark();
        MDLGraphNodeController* node = controller->addDefinitionNode(c.definition);
        ASSERT_TRUE(dynamic_cast<Zel::MDLDataControl::MDLGraphNodeControllerInstance*>(node)) << c.definition;
        EXPECT_EQ(world->commandsSince(mark), QStringList{"Add MDL Instance Node"});
        EXPECT_EQ(acceptance(*node), c.accepting) << c.definition;
    }
}

TEST_F(NodeAddingWithRenderer, AtomicNodesByKindAndName)
{
    MDLGraphController* controller = world->controller();
    // One mark spans all five additions, so the list at the end checks their order and that each
    // made exactly one command.
    const qsizetype mark = world->mark();
    EXPECT_TRUE(dynamic_cast<Zel::MDLDataControl::MDLGraphNodeControllerSelector*>(controller->addAtomicNode("selector")));
    EXPECT_TRUE(dynamic_cast<Zel::MDLDataControl::MDLGraphNodeControllerPassthrough*>(
        controller->addAtomicNode(MDLGraphController::Passthrough)));
    // Operators are reached through the atomic names but are function calls in MDL, so the result
    // is an instance node and its command is named accordingly.
    auto* ternary =
        dynamic_cast<Zel::MDLDataControl::MDLGraphNodeControllerInstance*>(controller->addAtomicNode("ternaryoperator"));
    ASSERT_TRUE(ternary);
    // "<0>" stands for a type not yet settled. It appears twice because both branches of the
    // conditional must have the same type.
    EXPECT_EQ(ternary->getDefinitionName(), "mdl::operator?(bool,<0>,<0>)");
    EXPECT_TRUE(controller->addNodeFromDescription(
        std::make_shared<Zel::MDLDataControl::MDLGraphNodeDescriptionArraIndexOperator>()));
    EXPECT_TRUE(controller->addNodeFromDescription(
        std::make_shared<Zel::MDLDataControl::MDLGraphNodeDescriptionConstant>(type("mdl::color"))));
    // In order: selector and passthrough are atomic nodes, the ternary and array index operators
    // are instances, and the color is a constant.
    EXPECT_EQ(world->commandsSince(mark),
              (QStringList{"Add Atomic Node", "Add Atomic Node", "Add MDL Instance Node", "Add MDL Instance Node",
                           "Add MDL Constant Node"}));
}

TEST_F(NodeAddingWithRenderer, BitmapsBecomeTextureNodesNamedByTheirURL)
{
    auto* bitmap = new Ptv::MVXData::Content::Resource();
    bitmap->identifier.setValueNoHistory("wood");
    bitmap->uid.setValueNoHistory(7);
    bitmap->type.setValueNoHistory("bitmap");
    // Identifier, uid and type are set before the resource joins the package, so it is complete
    // when the controller and urlOf look at it.
    world->package->content.pushBackNoHistory(bitmap);
    MDLGraphController* controller = world->controller();
    MDLGraphNodeController* node = controller->addResourceNode(bitmap);
    ASSERT_TRUE(node);
    const auto name = node->getParametersController()->getParameter("name");
    ASSERT_TRUE(name);
    // The texture is named by the resource's URL, the form in which other tests here store
    // references to graphs, and not by the bare identifier "wood".
    EXPECT_EQ(name->getValue()->toString(), MDLGraphWorld::urlOf(bitmap));
}

TEST_F(NodeAddingWithRenderer, NewGraphsGetTheMaterialNodeAsRootAndItsSourcesInAColumn)
{
    const MDLGraphController::ObjectBox parent(world->package);
    MDLGraphController* controller = MDLGraphController::sCreate(parent, QStringLiteral("made"), true, nullptr);
    ASSERT_TRUE(controller);
    // The material node has to be there as root straight after creation, with no further call by
    // the user of the controller.
    auto* material = dynamic_cast<Zel::MDLDataControl::MDLGraphNodeControllerInstance*>(controller->getRootNodeController());
    ASSERT_TRUE(material);
    EXPECT_EQ(material->getDefinitionName(), Zel::MDLData::MDLAnnotationNames::database().material);
    EXPECT_TRUE(material->canBeRootNode());
    // Every operand of the material takes links, in contrast to the nodes above, where the rule
    // closes some of them.
    for (const auto& parameter : material->getParametersController()->getParameters())
        EXPECT_TRUE(parameter->getAcceptConnection()) << parameter->getName();

    // Three sources feeding four inputs stand in a column, each once.
    MDLGraph* made = controller->getGraph();
    std::vector<MDLGraphNodeController*> sources;
    for (int i = 0; i < 3; ++i)
        sources.push_back(controller->addDefinitionNode("mdl::bool"));
    const auto& inputs = material->getInputConnectorControllers();
    // The loop below reads inputs 0 to 3, so fewer than four must end the test here.
    ASSERT_GE(inputs.size(), 4);
    // With i % 3 the inputs 0, 1, 2, 3 are fed by sources 0, 1, 2, 0. Source 0 thus feeds two
    // inputs, which is the case that could place a node twice.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Ptv::MVXDataControl::GraphController::createLink(
            sources[std::size_t(i % 3)]->getOutputConnectorControllers().front(), inputs[i]));
    // The expected positions are relative to the material, so it is put at the origin. This
    // happens before the mark, to keep its own move out of the list.
    material->setPosition(QPointF(0.0, 0.0));
    const qsizetype mark = world->mark();
    controller->setUpMaterialNode(material);
    // Four links but three moves: source 0 is placed for its first input and not again for input
    // 3.
    EXPECT_EQ(world->commandsSince(mark), (QStringList{"Move Node", "Move Node", "Move Node"}));
    // The sources share x = -192, left of the material, and follow one another in steps of 96:
    // -144, -48, 48. Their order is that of the inputs they feed first.
    EXPECT_EQ(sources[0]->getPosition(), QPointF(-192.0, -144.0));
    EXPECT_EQ(sources[1]->getPosition(), QPointF(-192.0, -48.0));
    EXPECT_EQ(sources[2]->getPosition(), QPointF(-192.0, 48.0));
    // The set-up ran on a node that was already the root, and the graph still has a single output.
    EXPECT_EQ(made->outputs.size(), 1u);
}
