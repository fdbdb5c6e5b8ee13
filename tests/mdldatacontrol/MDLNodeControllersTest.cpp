// The MDL node controller base (types, the link rule, the controller of
// each node kind) and constant nodes (exposure, modifiers, renaming).
#include "MDLGraphFixture.h"

#include "data/ModificationContext.h"
#include "iray/types/DataFactory.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLNames.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mvxdata/content/Connection.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

using namespace MDLGraphTesting;
using Zel::MDLData::Content::MDLGraphNodeImplementationConstant;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLDataControl::MDLGraphNodeController;

namespace {

/// A node controller of an instance node whose input types the test gives:
/// one input per argument, typed by `inputTypes`.
class InstanceDouble : public MDLGraphNodeController
{
public:
    // Builds the connectors from the parameters the base controller has already collected, so a
    // node's operands must be in place before the double is constructed.
    InstanceDouble(MDLGraphNode* node, Zel::ModuleDataControl::ModuleGraphController* graph)
        : MDLGraphNodeController(MDLNodeBox(node), graph)
    {
        for (const auto& parameter : getParametersController()->getParameters())
            insertInputConnectorController(new Ptv::MVXDataControl::InputConnectorController(this, parameter->getName()),
                                           -1);
    }
    // An empty record is enough because the double serves here as the target of links, not as
    // their source.
    OutputTypeRecord getOutputMDLType(int) const override { return {}; }
    // Reads the map on each call, so a test can change an input's type between two canConnect()
    // checks without rebuilding the node. A name without an entry gives null.
    Ptv::IRay::Type::SPtr getInputMDLType(const std::string& identifier) const override
    {
        const auto found = inputTypes.find(identifier);
        return found == inputTypes.end() ? nullptr : found->second;
    }

    // Keyed by argument name. The array test leaves it empty, so getInputMDLType() returns null
    // there and the expected fits don't come from this map.
    std::map<std::string, Ptv::IRay::Type::SPtr> inputTypes;
};

// Writes the link straight into the node data without history, so it is part of the starting state
// and not something undo can take back. `source` is the uid of the feeding node, and `input` must
// match the argument name, since links find their input by name.
void connect(MDLGraphNode& target, const std::string& input, std::uint32_t source)
{
    auto* connection = new Ptv::MVXData::Content::Connection();
    connection->identifier.setValueNoHistory(input);
    connection->connRef.setValueNoHistory(source);
    target.connections.pushBackNoHistory(connection);
}

// Fixture for the cases that need real types. Without a renderer the same controllers report empty
// or "*" type names, as ConstantsWithoutRendererHaveNoTypes shows.
class ConstantsWithRenderer : public MDLRendererTest
{
protected:
    /// An instance node (uid 50) with one argument "x" of the type name
    /// that takes links, and its test controller.
    InstanceDouble& instance(const std::string& typeName)
    {
        auto* implementation = new MDLGraphNodeImplementationMDLInstance();
        implementation->mdlPath.setValueNoHistory("mdl::m::f(float)");
        auto operand = valueOperand("x", typeName, "0");
        // canConnect() refuses a parameter that takes no links, so without this flag the type
        // rules under test would not decide the result.
        operand->metaData.acceptConnection.setValueNoHistory(true);
        // The operand goes in before the node gets its controller, because the double's
        // constructor makes one connector per parameter it finds. release() hands ownership to the
        // list.
        implementation->operands.pushBackNoHistory(operand.release());
        MDLGraphNode* node = world->addNode(50, implementation);
        // Replaces any earlier double, so a reference from a previous call dangles after this one.
        target = std::make_unique<InstanceDouble>(node, world->controller());
        return *target;
    }
    // Works on a clone, so the type that was looked up keeps its own modifier. The name must
    // resolve, as the result is dereferenced unchecked.
    Ptv::IRay::Type::SPtr withModifier(const std::string& name, Ptv::IRay::Type::Modifier modifier) const
    {
        return type(name)->cloneWithModifier(Ptv::IRay::DataFactory(&context()), modifier);
    }

    // Owns the double that instance() returns by reference. As a member of the derived fixture it
    // is destroyed before the members of the base.
    std::unique_ptr<InstanceDouble> target;
};

} // namespace

TEST_F(MDLGraphTest, ExposingAddsTheGraphInputAndRenamesAClashInOneGroup)
{
    // The last argument marks the constant as exposed. Node 1 thus holds the name "tint" as a
    // graph input, while node 2 may share it as long as it stays hidden.
    world.addConstant(1, "tint", "color", "color(1)", true);
    world.addConstant(2, "tint", "color", "color(0)");
    MDLGraphNodeControllerConstant* constant = world.constant(2);
    ASSERT_TRUE(constant);
    int exposedSignals = 0;
    // Counts both directions: one signal for exposing, a second when undo hides the constant
    // again.
    QObject::connect(constant, &MDLGraphNodeControllerConstant::isExposedChanged, [&] { ++exposedSignals; });
    const QString before = world.graphXml();

    const qsizetype mark = world.mark();
    constant->setExposed(true);
    const QStringList commands = world.commandsSince(mark);
    // Opening the group, renaming, exposing and closing it make at least four entries. Asserting
    // this also keeps front() and back() off an empty list.
    ASSERT_GE(commands.size(), 4);
    EXPECT_EQ(commands.front(), "BeginGroupCommand (Expose Constant MDL Node)");
    EXPECT_EQ(commands.back(), "EndGroupCommand");
    // The clash is settled before the constant is exposed: "tint" is taken by node 1, so node 2
    // becomes "tint_1" and then joins the graph inputs.
    EXPECT_LT(commands.indexOf("Set Constant Node Name"), commands.indexOf("Expose Constant MDL Node"));
    // Accepting links is switched on in a group of its own, nested in the outer one, so undoing
    // the whole range reverts it as well.
    EXPECT_TRUE(commands.contains("BeginGroupCommand (Set Accept Connection)"));
    EXPECT_TRUE(constant->isExposed());
    EXPECT_TRUE(constant->isGraphInput());
    EXPECT_EQ(constant->getParameterName(), "tint_1");
    EXPECT_TRUE(constant->getParameterController()->getAcceptConnection());
    EXPECT_EQ(exposedSignals, 1);
    ASSERT_EQ(world.graph->inputs.size(), 2u);
    // Item 0 still belongs to node 1, as the new input is added behind the existing ones.
    EXPECT_EQ(world.graph->inputs.itemAt(1)->nodeUid.value(), 2u);
    EXPECT_TRUE(world.controller()->isExposedConstantName("tint_1"));

    // Exposing again records nothing.
    const qsizetype again = world.mark();
    constant->setExposed(true);
    EXPECT_EQ(world.commandsSince(again), QStringList());

    // Comparing the whole graph XML catches leftovers that the single getters would miss, such as
    // the rename or the link flag.
    world.undoSince(mark);
    EXPECT_EQ(world.graphXml(), before);
    EXPECT_FALSE(constant->isExposed());
    EXPECT_EQ(exposedSignals, 2);
    EXPECT_FALSE(world.controller()->isExposedConstantName("tint_1"));
    world.redoUndone();
    EXPECT_TRUE(constant->isExposed());
    EXPECT_EQ(constant->getParameterName(), "tint_1");
    EXPECT_TRUE(world.controller()->isExposedConstantName("tint_1"));
}

TEST_F(MDLGraphTest, HidingRemovesTheFirstGraphInputOfTheNode)
{
    world.addConstant(1, "weight", "float", "0", true);
    // A second graph input for the same node, which setExposed() would not add, since exposing an
    // exposed constant records nothing. It is therefore put into the data by hand.
    auto* second = new Zel::MDLData::Content::MDLInput();
    second->nodeUid.setValueNoHistory(1);
    second->identifier.setValueNoHistory("again");
    world.graph->inputs.pushBackNoHistory(second);
    MDLGraphNodeControllerConstant* constant = world.constant(1);
    const qsizetype mark = world.mark();
    constant->setIsGraphInput(false);
    EXPECT_EQ(world.commandsSince(mark).front(), "BeginGroupCommand (Don't expose Constant MDL Node)");
    ASSERT_EQ(world.graph->inputs.size(), 1u);
    // Compares pointers, which proves that the earlier entry was removed and this very object was
    // kept.
    EXPECT_EQ(world.graph->inputs.itemAt(0), second);
    EXPECT_FALSE(constant->getParameterController()->getAcceptConnection());
    // The constant already counts as hidden, so hiding it again leaves the remaining input alone
    // although that still refers to node 1.
    constant->setExposed(false);
    EXPECT_EQ(world.graph->inputs.size(), 1u);
}

// Callers pass bits, 2 for uniform and 4 for varying, while the node stores a code: 0 for uniform,
// 1 for varying, 2 for neither. With both bits set, uniform wins: 6 is stored as 0 and reads back
// as 2.
TEST_F(MDLGraphTest, ModifierCodesFollowTheUniformBitFirst)
{
    world.addConstant(1, "weight", "float", "0", true);
    MDLGraphNodeControllerConstant* constant = world.constant(1);
    // Gives access to the stored code itself, so that a mistake in writing cannot be hidden by a
    // matching one in getTypeModifier().
    auto* implementation = world.graph->nodes.itemAt(0)->implementation.childAs<MDLGraphNodeImplementationConstant>();
    const struct
    {
        int bits;
        unsigned int stored;
        int readBack;
    } cases[] = {{6, 0, 2}, {4, 1, 4}, {0, 2, 0}, {2, 0, 2}};
    // The rows run on one constant, each starting from the state the previous row left. The last
    // row ends at uniform, which the next step relies on.
    for (const auto& c : cases) {
        constant->setReturnTypeModifier(c.bits);
        EXPECT_EQ(implementation->typeModifier.value(), c.stored) << c.bits;
        EXPECT_EQ(constant->getTypeModifier(), c.readBack) << c.bits;
    }
    const qsizetype mark = world.mark();
    // 2 | 4 maps to the stored code 0, which is already there, so no command is recorded. The
    // following 4 changes the code to 1 and records one.
    constant->setReturnTypeModifier(2 | 4);
    EXPECT_EQ(world.commandsSince(mark), QStringList());
    constant->setReturnTypeModifier(4);
    EXPECT_EQ(world.commandsSince(mark), QStringList{"Set Constant MDL Node type modifier"});
}

TEST_F(MDLGraphTest, RenamingTheParameterRenamesTheLinksArrivingInTheSameStep)
{
    world.addConstant(1, "source", "float", "0");
    MDLGraphNode* node = world.addConstant(2, "weight", "float", "0", true);
    world.addConstant(3, "tint", "color", "color(0)", true);
    // The link carries the argument name as its identifier. A rename that left this string alone
    // would cut the link off from its input.
    connect(*node, "weight", 1);
    MDLGraphNodeControllerConstant* constant = world.constant(2);
    ASSERT_EQ(constant->getInputConnectorControllers().size(), 1);
    ASSERT_EQ(constant->getInputConnectorControllers().front()->getConnectedNodes().size(), 1);

    const qsizetype mark = world.mark();
    constant->setParameterName("roughness");
    // A single command covers both the parameter and the link identifier, so one undo brings both
    // back and they cannot drift apart.
    EXPECT_EQ(world.commandsSince(mark), QStringList{"Set Constant Node Name"});
    EXPECT_EQ(node->connections.itemAt(0)->identifier.value(), "roughness");
    // Fetched again after the rename instead of being kept from before, so the checks don't depend
    // on the same connector object surviving.
    Ptv::MVXDataControl::InputConnectorController* input = constant->getInputConnectorControllers().front();
    EXPECT_EQ(input->getIdentifier(), "roughness");
    EXPECT_EQ(input->getConnectedNodes().size(), 1);
    // The graph's record of exposed names has to follow too: the new name becomes taken and the
    // old one free for other constants.
    EXPECT_TRUE(world.controller()->isExposedConstantName("roughness"));
    EXPECT_FALSE(world.controller()->isExposedConstantName("weight"));

    world.undoSince(mark);
    EXPECT_EQ(node->connections.itemAt(0)->identifier.value(), "weight");
    EXPECT_EQ(constant->getInputConnectorControllers().front()->getIdentifier(), "weight");
    EXPECT_EQ(constant->getInputConnectorControllers().front()->getConnectedNodes().size(), 1);
    world.redoUndone();
    EXPECT_EQ(node->connections.itemAt(0)->identifier.value(), "roughness");
    EXPECT_EQ(constant->getInputConnectorControllers().front()->getIdentifier(), "roughness");

    // Renamed inside another edit: the links follow in that edit, which
    // undoes as one step.
    const qsizetype outer = world.mark();
    // The name is written directly on the operand, bypassing setParameterName(), to show that the
    // links react to the change of the name itself.
    auto* operand = constant->getParameterController()->getOperand().get();
    world.services.modifier->executeModification(
        [operand, node](Ptv::Data::ModificationContext& context) {
            operand->name.setValue(context, "gloss");
            // An unrelated change in the same modification. Undo must revert it together with the
            // name and the link.
            node->userId.setValue(context, "renamed");
            return true;
        },
        QStringLiteral("outer"));
    EXPECT_EQ(world.commandsSince(outer), QStringList{"outer"});
    EXPECT_EQ(node->connections.itemAt(0)->identifier.value(), "gloss");
    EXPECT_EQ(constant->getInputConnectorControllers().front()->getIdentifier(), "gloss");
    world.undoSince(outer);
    EXPECT_EQ(node->connections.itemAt(0)->identifier.value(), "roughness");
    EXPECT_EQ(node->userId.value(), "");
    EXPECT_EQ(constant->getInputConnectorControllers().front()->getConnectedNodes().size(), 1);

    // The same name records nothing; an exposed name taken by another
    // exposed constant is made unique.
    const qsizetype rename = world.mark();
    constant->setParameterName("roughness");
    EXPECT_EQ(world.commandsSince(rename), QStringList());
    // Node 2 holds "roughness" at this point and both constants are exposed, so node 3 receives
    // the name with the suffix "_1".
    world.constant(3)->setParameterName("roughness");
    EXPECT_EQ(world.constant(3)->getParameterName(), "roughness_1");
}

// With no renderer to resolve types, the output reports the wildcard "*" and the input an empty
// type name. Labels, links and exposure must still work.
TEST_F(MDLGraphTest, ConstantsWithoutRendererHaveNoTypes)
{
    world.addConstant(1, "weight", "float", "0.5", true);
    world.addConstant(2, "target", "float", "0", true);
    MDLGraphNodeControllerConstant* constant = world.constant(1);
    MDLGraphNodeControllerConstant* target = world.constant(2);
    EXPECT_EQ(constant->getIdentifier(), QString());
    EXPECT_EQ(constant->getLabel(), QStringLiteral("weight"));
    EXPECT_EQ(constant->getTypeName(), "");
    EXPECT_FALSE(constant->getOutputMDLType(0).type);
    // The empty identifier and "output" give the same answer for the constant's output.
    EXPECT_EQ(constant->getOutputType("").typeName, "*");
    EXPECT_EQ(constant->getOutputType("output").typeName, "*");
    EXPECT_EQ(constant->getInputType("weight").typeName, "");
    EXPECT_EQ(constant->getOutputConnectorControllers().front()->getIdentifier(), "output");
    EXPECT_FALSE(constant->isParameterTypeCompatible(0, nullptr));
    EXPECT_FALSE(constant->setParameterStringValue("weight", "x"));
    QString label;
    QString description;
    // The input name has no influence on the texts: an unknown name and an empty one yield the
    // same label and description.
    constant->getInputLabelAndDescription("anything", label, description);
    EXPECT_EQ(label, QStringLiteral("Default value"));
    EXPECT_TRUE(description.startsWith(QStringLiteral("Connect a node here")));
    QString otherLabel;
    QString otherDescription;
    constant->getInputLabelAndDescription("", otherLabel, otherDescription);
    EXPECT_EQ(otherLabel, label);
    EXPECT_EQ(otherDescription, description);

    // An untyped output may feed any input that takes links, once.
    EXPECT_TRUE(constant->canConnect("output", "target", target));
    EXPECT_FALSE(constant->canConnect("output", "nothing", target));
    // Hiding the constant also stops its parameter from accepting links, and exposing it again
    // restores that. This is what flips the result of canConnect() here.
    target->setExposed(false);
    EXPECT_FALSE(constant->canConnect("output", "target", target)) << "the parameter takes no link";
    target->setExposed(true);
    EXPECT_TRUE(constant->canConnect("output", "target", target));
    // Once the link is there, not a second time.
    ASSERT_TRUE(Ptv::MVXDataControl::GraphController::createLink(constant->getOutputConnectorControllers().front(),
                                                                 target->getInputConnectorControllers().front()));
    EXPECT_FALSE(constant->canConnect("output", "target", target));

    const qsizetype mark = world.mark();
    // Without a type there is no default value to return to, so the call leaves the history
    // untouched.
    constant->resetParameterValue("weight");
    EXPECT_EQ(world.commandsSince(mark), QStringList());
}

TEST_F(MDLGraphTest, ControllersFollowTheNodeKind)
{
    world.addConstant(1, "weight", "float", "0");
    auto* instance = new MDLGraphNodeImplementationMDLInstance();
    world.addNode(2, instance);
    // A node without an implementation has no kind to choose a controller by, so the lookup by uid
    // and the factory both give null. An empty box gives null too.
    world.addNode(3, nullptr);
    MDLGraphController* controller = world.controller();
    EXPECT_TRUE(dynamic_cast<MDLGraphNodeControllerConstant*>(controller->findNodeController(1)));
    EXPECT_FALSE(controller->findNodeController(3));
    // itemAt() counts positions while findNodeController() takes uids: item 2 is the node with uid
    // 3.
    EXPECT_FALSE(MDLGraphNodeController::createNodeController(
        MDLGraphNodeController::MDLNodeBox(world.graph->nodes.itemAt(2)), controller));
    EXPECT_FALSE(MDLGraphNodeController::createNodeController({}, controller));
    // Going from the data node back to its controller must yield the same object the graph
    // controller holds, not a second one.
    EXPECT_EQ(MDLGraphNodeController::findNodeController(
                  MDLGraphNodeController::MDLNodeBox(world.graph->nodes.itemAt(0))),
              controller->findNodeController(1));
}

TEST_F(ConstantsWithRenderer, TypesOfConstantsCarryTheExposureModifier)
{
    world->addConstant(1, "weight", "float", "0.5");
    world->addConstant(2, "list", "mdl::types::layer", "");
    world->addConstant(3, "map", "texture_2d", "");
    MDLGraphNodeControllerConstant* weight = world->constant(1);
    // The identifier is a readable short form of the type: "mdl::types::layer" becomes "layer",
    // and the underscore in "texture_2d" becomes a space.
    EXPECT_EQ(weight->getIdentifier(), QStringLiteral("float"));
    EXPECT_EQ(world->constant(2)->getIdentifier(), QStringLiteral("layer"));
    EXPECT_EQ(world->constant(3)->getIdentifier(), QStringLiteral("texture 2d"));
    EXPECT_EQ(weight->getOutputMDLType(0).type->getModifier(), Ptv::IRay::Type::Uniform);
    EXPECT_EQ(weight->getOutputType("").typeName, "mdl::float");
    EXPECT_EQ(weight->getInputType("weight").typeName, "mdl::float");
    EXPECT_EQ(weight->getInputType("other").typeName, "");
    EXPECT_FALSE(world->constant(2)->getInputMDLType("nothing"));
    weight->setExposed(true);
    weight->setReturnTypeModifier(4);
    // The constant still answers for output index 7, so the index does not select among outputs
    // here.
    EXPECT_EQ(weight->getOutputMDLType(7).type->getModifier(), Ptv::IRay::Type::Varying);
    weight->setReturnTypeModifier(0);
    EXPECT_EQ(weight->getOutputMDLType(0).type->getModifier(), Ptv::IRay::Type::None);
    // Expressed in bits, no modifier is 0, unlike the code 2 that the node stores for it.
    EXPECT_EQ(weight->getOutputTypeModifiers(0), 0);

    EXPECT_FALSE(weight->isParameterTypeCompatible(0, nullptr));
    EXPECT_TRUE(weight->isParameterTypeCompatible(5, type("mdl::float")));
    // Types must match here: an int is not accepted by a float parameter, so no conversion is
    // assumed.
    EXPECT_FALSE(weight->isParameterTypeCompatible(0, type("mdl::int")));

    // Resetting writes the type's default as a default value.
    weight->getParameterController()->setValue(Ptv::IRay::MDLFloat::create(3.0f), false);
    const qsizetype mark = world->mark();
    // A constant has one parameter, and the reset reaches it whatever name is given.
    // setParameterStringValue() differs and rejects a wrong name.
    weight->resetParameterValue("ignored");
    EXPECT_EQ(world->commandsSince(mark).front(), "BeginGroupCommand (Reset MDL parameter value)");
    EXPECT_EQ(weight->getParameterController()->getValue()->toString(), "0");
    EXPECT_TRUE(weight->getParameterController()->getIsDefaultValue());
}

TEST_F(ConstantsWithRenderer, StringParametersTakeTheirText)
{
    world->addConstant(1, "path", "string", "old");
    world->addConstant(2, "weight", "float", "0.5");
    EXPECT_TRUE(world->constant(1)->setParameterStringValue("path", "new"));
    EXPECT_EQ(world->constant(1)->getParameterController()->getValue()->toString(), "new");
    EXPECT_FALSE(world->constant(1)->setParameterStringValue("other", "x"));
    // A refused text must leave no trace, so the graph is compared as a whole and not just the
    // parameter's value.
    const QString before = world->graphXml();
    EXPECT_FALSE(world->constant(2)->setParameterStringValue("weight", "x"));
    EXPECT_EQ(world->graphXml(), before);
}

TEST_F(ConstantsWithRenderer, AVaryingOutputNeverFeedsAUniformInput)
{
    world->addConstant(1, "weight", "float", "0.5", true);
    MDLGraphNodeControllerConstant* source = world->constant(1);
    source->setReturnTypeModifier(4);
    InstanceDouble& target = instance("float");
    // The double answers with this type when asked about "x", which lets the test set the modifier
    // apart from the operand's own type.
    target.inputTypes["x"] = withModifier("mdl::float", Ptv::IRay::Type::Uniform);
    EXPECT_FALSE(source->canConnect("output", "x", &target));
    // An input without a modifier accepts the varying output, so the refusal above comes from the
    // uniform input and not from the base type.
    target.inputTypes["x"] = withModifier("mdl::float", Ptv::IRay::Type::None);
    EXPECT_TRUE(source->canConnect("output", "x", &target));
    // A uniform source may feed the uniform input.
    source->setReturnTypeModifier(2);
    target.inputTypes["x"] = withModifier("mdl::float", Ptv::IRay::Type::Uniform);
    EXPECT_TRUE(source->canConnect("output", "x", &target));
    // The double has no argument "y", so there is neither a connector nor a type to link to.
    EXPECT_FALSE(source->canConnect("output", "y", &target));
}

// An array without a size fits a sized one in both directions, provided the element types agree.
// Two given sizes must be equal, so float[3] does not go into float[2].
TEST_F(ConstantsWithRenderer, DeferredSizeArraysFitSizedOnesEitherWay)
{
    const struct
    {
        const char* source;
        const char* input;
        bool fits;
    } cases[] = {
        {"float[]", "float[3]", true},
        {"float[3]", "float[]", true},
        {"float[3]", "float[2]", false},
        {"float[]", "int[]", false},
        {"float", "float", true},
        {"float", "int", false},
    };
    for (const auto& c : cases) {
        // Each row needs a fresh graph because the uids 1 and 50 are used again. Resetting first
        // destroys the old world before the new one is built.
        world.reset();
        world = std::make_unique<MDLGraphWorld>();
        world->addConstant(1, "v", c.source, "", true);
        InstanceDouble& target = instance(c.input);
        EXPECT_EQ(world->constant(1)->canConnect("output", "x", &target), c.fits) << c.source << " into " << c.input;
        // Asks the target directly as well, since canConnect() and the parameter's own check must
        // agree on every row. The short name is converted first because type() is given database
        // names.
        EXPECT_EQ(target.isParameterTypeCompatible(0, type(Ptv::IRay::toMDLDatabaseName(c.source))), c.fits)
            << c.source << " into " << c.input;
        // The local reference hides the member, hence `this->`. The double refers to the node and
        // graph controller of the current world, so it has to go before the next round destroys
        // that world.
        this->target.reset();
    }
}

TEST_F(ConstantsWithRenderer, ExposedConstantsAreLabelledByTheirDisplayName)
{
    MDLGraphNode* node = world->addConstant(1, "weight", "float", "0.5", true);
    // The annotations are added before the test asks for the controller, so label and description
    // can be read from them.
    node->implementation.childAs<MDLGraphNodeImplementationConstant>()->annotations.pushBackNoHistory(newAnnotation(
        "mdl::anno::display_name(string)", {{"name", "mdl::string", "Weight"}}));
    node->implementation.childAs<MDLGraphNodeImplementationConstant>()->annotations.pushBackNoHistory(newAnnotation(
        "mdl::anno::description(string)", {{"description", "mdl::string", "How heavy"}}));
    MDLGraphNodeControllerConstant* constant = world->constant(1);
    EXPECT_EQ(constant->getLabel(), QStringLiteral("Weight"));
    EXPECT_EQ(constant->getDescription(), QStringLiteral("How heavy"));
    // Once hidden, the constant falls back to its parameter name "weight", though the display name
    // annotation is still on the node.
    constant->setExposed(false);
    EXPECT_EQ(constant->getLabel(), QStringLiteral("weight"));
}
