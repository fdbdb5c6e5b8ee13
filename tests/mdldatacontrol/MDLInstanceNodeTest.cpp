// Instance nodes of MDL definitions: their connectors and names, the types
// the renderer deduces from the links, the overload switch and the rebuilt
// arguments of type-generic operators inside the link's step, undone and
// redone with it.
#include "MDLGraphFixture.h"

#include <vector>

#include <QPointer>

#include "iray/types/DataFactory.h"
#include "iray/types/MDLNames.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldatacontrol/MDLGraphNodeControllerInstance.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"
#include "mvxdata/content/Connection.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

using namespace MDLGraphTesting;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLDataControl::MDLGraphNodeController;
using Zel::MDLDataControl::MDLGraphNodeControllerInstance;

namespace {

// The two overloads of pick differ in the type of x and both return float, so a color linked to x
// rules one out and leaves the other. The description on x is the text a test below reads back
// through the node.
const char* const OverloadsModuleSource = R"(mdl 1.7;
import ::anno::*;

export float pick(float x = 0.5 [[ ::anno::description("The first") ]], float y = 1.0) = x;
export float pick(color x = color(0.25), float y = 1.0) = y;
export color tint(color c = color(1.0)) [[ ::anno::description("Tints") ]] = c;
)";

// Fixture for tests that need the definitions of a real module. The helpers return null when the
// node made is not of the expected controller class, so a test asserts the pointers before it uses
// them.
class InstancesWithRenderer : public MDLRendererTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, as the import works with what it prepares. A fatal
        // assertion in it returns from that function alone, hence the check for a failure before
        // the import.
        MDLRendererTest::SetUp();
        if (!HasFatalFailure()) {
            ASSERT_TRUE(importModule("m.mdl", OverloadsModuleSource));
        }
    }

    MDLGraphNodeControllerInstance* add(const std::string& name)
    {
        return dynamic_cast<MDLGraphNodeControllerInstance*>(world->controller()->addDefinitionNode(name));
    }
    MDLGraphNodeControllerConstant* constant(const std::string& type)
    {
        return dynamic_cast<MDLGraphNodeControllerConstant*>(world->controller()->addDefinitionNode(type));
    }
    static bool link(MDLGraphNodeController& source, MDLGraphNodeController& target, const std::string& input)
    {
        // The link starts at the source's first output, so the source must have an output
        // connector: front() on an empty list is undefined.
        return Ptv::MVXDataControl::GraphController::createLink(source.getOutputConnectorControllers().front(),
                                                                target.getInputConnectorController(input));
    }
    static QStringList operandTypes(const MDLGraphNodeController& node)
    {
        // These are the types stored with the operands in the data, not the ones the controller
        // deduces. Comparing both shows whether a deduction has also rebuilt the arguments.
        QStringList types;
        for (const auto& parameter : node.getParametersController()->getParameters())
            types.append(QString::fromStdString(parameter->getOperand()->type.value()));
        return types;
    }
};

} // namespace

TEST_F(MDLGraphTest, InstancesAreNamedAfterTheirDefinitionWithoutRenderer)
{
    auto* implementation = new MDLGraphNodeImplementationMDLInstance();
    implementation->mdlPath.setValueNoHistory("::df::diffuse_reflection_bsdf(color,float,string)");
    implementation->operands.pushBackNoHistory(valueOperand("tint", "color", "color(1)").release());
    world.addNode(1, implementation);
    auto* node = dynamic_cast<MDLGraphNodeControllerInstance*>(world.controller()->findNodeController(1));
    ASSERT_TRUE(node);
    // The name comes from the path alone: the module part and the signature are dropped and
    // underscores become spaces. The description keeps the whole path and puts "mdl" in front of
    // it.
    EXPECT_EQ(node->getIdentifier(), QStringLiteral("diffuse reflection bsdf"));
    EXPECT_EQ(node->getDescription(), QStringLiteral("mdl::df::diffuse_reflection_bsdf(color,float,string)"));
    EXPECT_EQ(node->getDefinitionKind(), 0);
    // The stored operand "tint" gives no connector by itself, since connectors come from the
    // definition and none can be looked up here.
    EXPECT_TRUE(node->getInputConnectorControllers().isEmpty());
    EXPECT_TRUE(node->getOutputConnectorControllers().isEmpty());
    EXPECT_FALSE(node->isParameterTypeCompatible(0, nullptr));
    EXPECT_FALSE(node->canBeRootNode());
    EXPECT_FALSE(node->getOutputMDLType(0).type);
    // Without a definition, neither the reset nor the deduction may write to the data, so no
    // command may appear after the mark.
    const qsizetype mark = world.mark();
    node->resetParameterValue("tint");
    node->updateDeducedTypes();
    EXPECT_EQ(world.commandsSince(mark), QStringList());
}

TEST_F(InstancesWithRenderer, ConnectorsNamesAndTypesFollowTheDefinition)
{
    MDLGraphNodeControllerInstance* bsdf = add("mdl::df::diffuse_reflection_bsdf(color,float,string)");
    ASSERT_TRUE(bsdf);
    EXPECT_EQ(bsdf->getIdentifier(), QStringLiteral("diffuse reflection bsdf"));
    EXPECT_EQ(bsdf->getDescription(),
              QStringLiteral("mdl::df::diffuse_reflection_bsdf(color,float,string)<br>Lambertian reflection"));
    EXPECT_EQ(inputIdentifiers(*bsdf), (QStringList{"tint", "roughness", "handle"}));
    EXPECT_EQ(bsdf->getOutputConnectorControllers().front()->getIdentifier(), "output");
    EXPECT_EQ(typeNameOf(bsdf->getOutputMDLType(0).type), "mdl::bsdf");
    EXPECT_EQ(typeNameOf(bsdf->getInputMDLType("roughness")), "mdl::float");
    EXPECT_EQ(bsdf->getDefinitionKind(), 2);
    EXPECT_FALSE(bsdf->canBeRootNode());

    MDLGraphNodeControllerInstance* pick = add("mdl::m::pick(float,float)");
    ASSERT_TRUE(pick);
    // The label is passed in filled. Parameter x carries a description and no other annotation, so
    // the label must come back untouched while the empty description is filled.
    QString label = QStringLiteral("kept");
    QString description;
    pick->getInputLabelAndDescription("x", label, description);
    EXPECT_EQ(label, QStringLiteral("kept"));
    EXPECT_EQ(description, QStringLiteral("The first"));
    // Answers are kept per index and type name.
    EXPECT_TRUE(pick->isParameterTypeCompatible(0, type("mdl::float")));
    // Asking for float, then string, then float again at index 0 shows that the refusal of string
    // does not replace the answer kept for float at the same index.
    EXPECT_FALSE(pick->isParameterTypeCompatible(0, type("mdl::string")));
    EXPECT_TRUE(pick->isParameterTypeCompatible(0, type("mdl::float")));
    // For a parameter that exists, an unknown (null) type counts as compatible. Index 2 lies past
    // the two parameters of pick and is refused even for a float.
    EXPECT_TRUE(pick->isParameterTypeCompatible(1, nullptr));
    EXPECT_FALSE(pick->isParameterTypeCompatible(2, type("mdl::float")));
}

TEST_F(InstancesWithRenderer, AFloat3IntoATernaryTypesItAndRebuildsItsArguments)
{
    auto* ternary = dynamic_cast<MDLGraphNodeControllerInstance*>(world->controller()->addAtomicNode("ternaryoperator"));
    MDLGraphNodeControllerConstant* vector = constant("mdl::float3");
    ASSERT_TRUE(ternary && vector);
    EXPECT_EQ(inputIdentifiers(*ternary), (QStringList{"cond", "true_exp", "false_exp"}));
    QStringList signals;
    // Both slots write to one list, so the comparison further down checks that each signal comes
    // once and that the input's comes before the output's.
    QObject::connect(ternary, &MDLGraphNodeController::inputTypeChanged, [&] { signals.append("input"); });
    QObject::connect(ternary, &MDLGraphNodeController::outputTypeChanged, [&] { signals.append("output"); });
    const QStringList before = operandTypes(*ternary);

    const qsizetype mark = world->mark();
    ASSERT_TRUE(link(*vector, *ternary, "true_exp"));
    EXPECT_EQ(world->commandsSince(mark), QStringList{"Connect Nodes"});
    // One link settles the operator's types: float3 on true_exp also types the unlinked false_exp
    // and the output, while cond stays bool.
    EXPECT_EQ(typeNameOf(ternary->getDeducedParameterType(0)), "mdl::bool");
    EXPECT_EQ(typeNameOf(ternary->getDeducedParameterType(1)), "mdl::float3");
    EXPECT_EQ(typeNameOf(ternary->getDeducedParameterType(2)), "mdl::float3");
    EXPECT_EQ(typeNameOf(ternary->getOutputMDLType(0).type), "mdl::float3");
    EXPECT_EQ(operandTypes(*ternary), (QStringList{"mdl::bool", "mdl::float3", "mdl::float3"}));
    EXPECT_EQ(signals, (QStringList{"input", "output"}));

    // The rebuild belongs to the link's step.
    world->undoSince(mark);
    EXPECT_EQ(operandTypes(*ternary), before);
    EXPECT_FALSE(ternary->getDeducedParameterType(1));
    world->redoUndone();
    EXPECT_EQ(operandTypes(*ternary), (QStringList{"mdl::bool", "mdl::float3", "mdl::float3"}));
    EXPECT_EQ(typeNameOf(ternary->getOutputMDLType(0).type), "mdl::float3");

    // A condition that is no bool fails the deduction: the arguments stay
    // as they are rather than be half rebuilt.
    MDLGraphNodeControllerConstant* weight = constant("mdl::float");
    // The link itself is made although a float is no bool; it is the deduction after it that
    // fails.
    ASSERT_TRUE(link(*weight, *ternary, "cond"));
    EXPECT_EQ(operandTypes(*ternary), (QStringList{"mdl::bool", "mdl::float3", "mdl::float3"}));
}

TEST_F(InstancesWithRenderer, ALinkTheOverloadCannotTakeSwitchesToOneThatCan)
{
    MDLGraphNodeControllerInstance* pick = add("mdl::m::pick(float,float)");
    MDLGraphNodeControllerConstant* tint = constant("mdl::color");
    ASSERT_TRUE(pick && tint);
    pick->getParametersController()->getParameter("y")->setValue(Ptv::IRay::DataFactory(&context()).createData(type("mdl::float")), false);
    auto* implementation = world->graph->nodes.itemAt(0)->implementation.childAs<MDLGraphNodeImplementationMDLInstance>();
    // This is the name of the second operand. It is compared after the switch to show that y still
    // stands at its place.
    const std::string yValue = implementation->operands.itemAt(1)->name.value();
    int pathSignals = 0;
    QObject::connect(pick, &MDLGraphNodeController::mdlPathChanged, [&] { ++pathSignals; });

    const qsizetype mark = world->mark();
    ASSERT_TRUE(link(*tint, *pick, "x"));
    EXPECT_EQ(world->commandsSince(mark), QStringList{"Connect Nodes"});
    // A color does not fit the float x of the first overload, so the path changes to the overload
    // taking (color,float). The path signal has come once by then and comes a second time with the
    // undo.
    EXPECT_EQ(implementation->mdlPath.value(), "mdl::m::pick(color,float)");
    EXPECT_EQ(pathSignals, 1);
    EXPECT_EQ(pick->getDefinitionName(), "mdl::m::pick(color,float)");
    EXPECT_EQ(operandTypes(*pick), (QStringList{"mdl::color", "mdl::float"}));
    // The argument whose type changed gets the value the factory makes for a color; nothing of the
    // former float is carried over.
    EXPECT_EQ(pick->getParametersController()->getParameter("x")->getValue()->toString(),
              Ptv::IRay::DataFactory(&context()).createData(type("mdl::color"))->toString());
    EXPECT_EQ(inputIdentifiers(*pick), (QStringList{"x", "y"}));
    // The switch rebuilds the arguments, yet the link that caused it must still be attached to x
    // afterwards.
    EXPECT_EQ(pick->getInputConnectorController("x")->getConnectedNodes().size(), 1);
    EXPECT_EQ(typeNameOf(pick->getInputMDLType("x")), "mdl::color");
    EXPECT_EQ(implementation->operands.itemAt(1)->name.value(), yValue);

    world->undoSince(mark);
    EXPECT_EQ(implementation->mdlPath.value(), "mdl::m::pick(float,float)");
    EXPECT_EQ(operandTypes(*pick), (QStringList{"mdl::float", "mdl::float"}));
    EXPECT_EQ(pathSignals, 2);
    EXPECT_TRUE(pick->getInputConnectorController("x")->getConnectedNodes().isEmpty());
    world->redoUndone();
    EXPECT_EQ(implementation->mdlPath.value(), "mdl::m::pick(color,float)");
    EXPECT_EQ(operandTypes(*pick), (QStringList{"mdl::color", "mdl::float"}));
    EXPECT_EQ(pick->getInputConnectorController("x")->getConnectedNodes().size(), 1);
}

TEST_F(InstancesWithRenderer, TypesFlowDownAChainOfFunctionsAndRootsAreMaterials)
{
    MDLGraphNodeControllerInstance* tint = add("mdl::m::tint(color)");
    MDLGraphNodeControllerInstance* material =
        add("mdl::material(bool,material_surface,material_surface,color,material_volume,material_geometry,hair_bsdf)");
    ASSERT_TRUE(tint && material);
    EXPECT_TRUE(material->canBeRootNode());
    EXPECT_FALSE(tint->canBeRootNode());
    EXPECT_EQ(typeNameOf(tint->getOutputMDLType(0).type), "mdl::color");
    ASSERT_TRUE(link(*tint, *material, "ior"));
    // Index 3 is the fourth parameter of the signature, the color after the bool and the two
    // surfaces, which is the "ior" linked above.
    EXPECT_EQ(typeNameOf(material->getConnectedInputTypes()[3]), "mdl::color");
    EXPECT_TRUE(tint->canConnect("output", "ior", material));
    EXPECT_FALSE(tint->canConnect("output", "thin_walled", material));
}

// An undo brings two instances back in one change: each deduces its types
// once the graph's controller has them all, and a view that closes the
// graph (its controller goes) when the first one announces its types stops
// the others.
TEST_F(InstancesWithRenderer, ClosingTheGraphWhileRestoredNodesDeduceTheirTypes)
{
    auto* first = dynamic_cast<MDLGraphNodeControllerInstance*>(world->controller()->addAtomicNode("ternaryoperator"));
    auto* second = dynamic_cast<MDLGraphNodeControllerInstance*>(world->controller()->addAtomicNode("ternaryoperator"));
    MDLGraphNodeControllerConstant* vector = constant("mdl::float3");
    ASSERT_TRUE(first && second && vector);
    ASSERT_TRUE(link(*vector, *first, "true_exp"));
    ASSERT_TRUE(link(*vector, *second, "true_exp"));
    // The uids are read while both controllers stand. After the removal the controllers are no
    // longer found, and first and second are not used again.
    const std::vector<std::uint32_t> uids = {first->getNodeUid(), second->getNodeUid()};
    const qsizetype mark = world->mark();
    // Both nodes go in one command, so that a single undo brings them back together, which is the
    // case under test.
    world->services.modifier->executeModification(
        [this, &uids](Ptv::Data::ModificationContext& context) {
            for (const std::uint32_t uid : uids) {
                for (auto* node : world->graph->nodes.items()) {
                    if (node->uid.value() == uid) {
                        // The erase changes the list being walked, so the walk has to stop at
                        // once; the next uid starts a new one.
                        world->graph->nodes.eraseObject(context, node);
                        break;
                    }
                }
            }
            return true;
        },
        QStringLiteral("Remove both"));
    ASSERT_EQ(world->controller()->findNodeController(uids[0]), nullptr);
    // A QPointer turns null when its object is deleted, so it can tell later whether the
    // controller is gone.
    QPointer<MDLGraphController> open(world->controller());
    int closed = 0;
    int restored = 0;
    // The slot on the type signal is connected as the node is inserted, which is early enough to
    // hear the deduction that follows once both nodes are in.
    open->nodeInserted.connect([&](std::uint32_t index) {
        ++restored;
        Ptv::MVXDataControl::NodeController* node = open->getNodeControllers().at(qsizetype(index));
        QObject::connect(dynamic_cast<MDLGraphNodeController*>(node), &MDLGraphNodeController::inputTypeChanged,
                         [&closed, &open] {
                             // The first announcement deletes the controller. A second one would
                             // raise closed to 2 and fail the check below.
                             if (closed++ == 0)
                                 delete open.data();
                         });
    });
    world->undoSince(mark);
    // Both insertions were announced, but just one node came to announce its types: the second
    // found the controller gone.
    EXPECT_EQ(restored, 2);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(open.isNull());
    // The constant and the two operators make three nodes: the data is restored in full although
    // its controller went halfway through.
    EXPECT_EQ(world->graph->nodes.size(), 3u) << "the undo is whole";
}
