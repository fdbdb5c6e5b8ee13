// Array constructor nodes: the variadic "element" input, the element and
// array types deduced from the links, the arguments rebuilt in the link's
// step, and the dynamic parameters that clear or regenerate them.
#include "MDLGraphFixture.h"

#include "iray/types/DataFactory.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLInteger.h"
#include "iray/types/MDLTypeArray.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldatacontrol/MDLDynamicParametersController.h"
#include "mdldatacontrol/MDLGraphNodeControllerArrayConstructor.h"
#include "mdldatacontrol/MDLOperandConversions.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

using namespace MDLGraphTesting;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
using Zel::MDLDataControl::MDLDynamicParametersController;
using Zel::MDLDataControl::MDLGraphNodeController;
using Zel::MDLDataControl::MDLGraphNodeControllerArrayConstructor;

namespace {

class ArraysWithRenderer : public MDLRendererTest
{
protected:
    // Gives null when the graph makes no node or one of another controller type, so the tests
    // assert the result before they use it.
    MDLGraphNodeControllerArrayConstructor* addArray()
    {
        return dynamic_cast<MDLGraphNodeControllerArrayConstructor*>(
            world->controller()->addAtomicNode(MDLGraphController::ArrayConstructor));
    }
    MDLGraphNodeControllerConstant* constant(const std::string& type)
    {
        return dynamic_cast<MDLGraphNodeControllerConstant*>(world->controller()->addDefinitionNode(type));
    }
    // Lists the arguments as "name:type", for example "dummy:mdl::float", which lets one
    // comparison check their number, order, names and types.
    static QStringList operandTexts(const MDLGraphNodeController& node)
    {
        QStringList texts;
        for (const auto& parameter : node.getParametersController()->getParameters())
            texts.append(QString::fromStdString(parameter->getName() + ":" + parameter->getOperand()->type.value()));
        return texts;
    }
};

} // namespace

TEST_F(MDLGraphTest, ArrayConstructorsNeedTheRenderer)
{
    auto* implementation = new MDLGraphNodeImplementationMDLInstance();
    // Set without history, as the data is put together before the node joins the graph. This path
    // is what marks the instance as an array constructor.
    implementation->mdlPath.setValueNoHistory("mdl::T[](...)");
    MDLGraphNode* node = world.addNode(1, implementation);
    MDLGraphController* controller = world.controller();
    auto* instance = dynamic_cast<MDLGraphNodeController*>(controller->findNodeController(1));
    ASSERT_TRUE(instance);
    // Without a renderer the node still gets a controller, but the general one. Code that casts to
    // the array constructor type has to expect null.
    EXPECT_FALSE(dynamic_cast<MDLGraphNodeControllerArrayConstructor*>(instance));
    EXPECT_FALSE(MDLGraphNodeControllerArrayConstructor::create(MDLGraphNodeController::MDLNodeBox(node), controller));
    const auto dynamic = MDLDynamicParametersController::create(MDLDynamicParametersController::NodeBox(node));
    const qsizetype mark = world.mark();
    // Calls that ask for no change succeed without a renderer: clearing no arguments and setting
    // an empty list both return true. Setting one float would need a change and returns false.
    EXPECT_TRUE(dynamic->clear());
    EXPECT_TRUE(dynamic->setParametersValue({}));
    EXPECT_FALSE(dynamic->setParametersValue({Ptv::IRay::MDLFloat::create(1.0F)}));
    implementation->operands.pushBackNoHistory(valueOperand("0", "float", "1").release());
    const auto filled = MDLDynamicParametersController::create(MDLDynamicParametersController::NodeBox(node));
    // Now there is one argument to remove, so the same call that succeeded on the empty node
    // fails. Neither failure leaves an undo step.
    EXPECT_FALSE(filled->clear());
    EXPECT_EQ(world.commandsSince(mark), QStringList());
}

TEST_F(ArraysWithRenderer, TheVariadicElementInputNumbersItsCopies)
{
    MDLGraphNodeControllerArrayConstructor* array = addArray();
    ASSERT_TRUE(array);
    EXPECT_EQ(inputIdentifiers(*array), QStringList{"element"});
    EXPECT_EQ(array->getIdentifier(), QStringLiteral("ArrayConstructor"));
    EXPECT_EQ(array->getDescription(), QStringLiteral("Type-Generic Array Constrution"));
    EXPECT_FALSE(array->canBeRootNode());
    EXPECT_TRUE(array->getDynamicParametersController());
    std::vector<MDLGraphNodeControllerConstant*> values;
    for (int i = 0; i < 4; ++i) {
        values.push_back(constant("mdl::float"));
        const auto& inputs = array->getInputConnectorControllers();
        // Links to the last input each time, because a link to that one makes the node grow a
        // further free input. The inputs are asked for again in every round for the same reason:
        // four links turn one input into five.
        ASSERT_TRUE(Ptv::MVXDataControl::GraphController::createLink(
            values.back()->getOutputConnectorControllers().front(), inputs.back()));
    }
    // The first input keeps the bare name and the copies count from 1, so the number after the
    // colon is also the zero-based element index.
    EXPECT_EQ(inputIdentifiers(*array), (QStringList{"element", "element:1", "element:2", "element:3", "element:4"}));
    // The label is the zero-based index, while the description counts from one: "element:2" has
    // label "2" and is the "3rd element". From the fourth element on the ordinal is written with a
    // hyphen.
    const struct
    {
        const char* input;
        const char* label;
        const char* description;
    } cases[] = {{"element", "0", "1st element"},
                 {"element:1", "1", "2nd element"},
                 {"element:2", "2", "3rd element"},
                 {"element:3", "3", "4-th element"},
                 {"element:4", "4", "5-th element"}};
    for (const auto& c : cases) {
        QString label;
        QString description;
        array->getInputLabelAndDescription(c.input, label, description);
        EXPECT_EQ(label, QString::fromLatin1(c.label)) << c.input;
        EXPECT_EQ(description, QString::fromLatin1(c.description)) << c.input;
        // The label doubles as the expected parameter name, since both are the element index as
        // text.
        EXPECT_EQ(array->getDefinitionParameterName(c.input), c.label);
    }
    // Filled beforehand so that the test can tell "left alone" from "set to empty": an unknown
    // input must not touch the strings it is given.
    QString untouched = QStringLiteral("kept");
    QString description = QStringLiteral("kept");
    array->getInputLabelAndDescription("other", untouched, description);
    EXPECT_EQ(untouched, QStringLiteral("kept"));
    EXPECT_EQ(array->getDefinitionParameterName("other"), "");
    // The type came with the first element; later ones of the same type
    // change neither it nor the arguments.
    EXPECT_EQ(typeNameOf(array->getOutputMDLType(0).type), "mdl::float[1]");
    EXPECT_EQ(array->getParametersController()->getParameters().size(), 1);
    // The element type is now mdl::float, so an array of floats does not fit as an element.
    EXPECT_FALSE(array->isParameterTypeCompatible(0, type("mdl::float[]")));
}

TEST_F(ArraysWithRenderer, AFloatIntoAnUntypedNodeTypesItInTheLinksStep)
{
    MDLGraphNodeControllerArrayConstructor* array = addArray();
    MDLGraphNodeControllerConstant* value = constant("mdl::float");
    ASSERT_TRUE(array && value);
    // Before the first link there is no element type, so input and output have none either, and
    // any offered type may fit: color is accepted here and refused once a float is linked.
    EXPECT_FALSE(array->getInputMDLType("element"));
    EXPECT_FALSE(array->getOutputMDLType(0).type);
    EXPECT_TRUE(array->isParameterTypeCompatible(3, type("mdl::color")));
    QStringList signals;
    QObject::connect(array, &MDLGraphNodeController::inputTypeChanged, [&] { signals.append("input"); });
    QObject::connect(array, &MDLGraphNodeController::outputTypeChanged, [&] { signals.append("output"); });

    const qsizetype mark = world->mark();
    ASSERT_TRUE(Ptv::MVXDataControl::GraphController::createLink(value->getOutputConnectorControllers().front(),
                                                                array->getInputConnectorController("element")));
    // The arguments are rebuilt within the link's own step. One undo therefore takes back both,
    // and no state with a link but without its arguments can be reached.
    EXPECT_EQ(world->commandsSince(mark), QStringList{"Connect Nodes"});
    // The name does not matter to this query, since all elements of an array share one type.
    EXPECT_EQ(typeNameOf(array->getInputMDLType("anything")), "mdl::float");
    EXPECT_EQ(typeNameOf(array->getOutputMDLType(0).type), "mdl::float[1]");
    EXPECT_EQ(operandTexts(*array), QStringList{"dummy:mdl::float"});
    EXPECT_TRUE(array->getParametersController()->getParameters().front()->getAcceptConnection());
    // Each signal comes once, the input type before the output type that is derived from it.
    EXPECT_EQ(signals, (QStringList{"input", "output"}));
    EXPECT_FALSE(array->isParameterTypeCompatible(0, type("mdl::color")));

    // Undoing takes the arguments back; the element type stays, as it does
    // when the element is unlinked.
    world->undoSince(mark);
    EXPECT_EQ(operandTexts(*array), QStringList());
    EXPECT_EQ(typeNameOf(array->getInputMDLType("element")), "mdl::float");
    // The redo has to bring the arguments back as well as the link, which the two checks after it
    // confirm.
    world->redoUndone();
    EXPECT_EQ(operandTexts(*array), QStringList{"dummy:mdl::float"});
    EXPECT_EQ(typeNameOf(array->getOutputMDLType(0).type), "mdl::float[1]");
}

TEST_F(ArraysWithRenderer, ArgumentsReadFromTheFileGiveTheTypes)
{
    auto* implementation = new MDLGraphNodeImplementationMDLInstance();
    implementation->mdlPath.setValueNoHistory("mdl::T[](...)");
    // The three arguments are in place before the node gets its controller, so the types have to
    // come from the data and not from a link.
    for (const char* name : {"0", "1", "2"})
        implementation->operands.pushBackNoHistory(valueOperand(name, "mdl::float", "1").release());
    world->addNode(1, implementation);
    auto* array = dynamic_cast<MDLGraphNodeControllerArrayConstructor*>(world->controller()->findNodeController(1));
    ASSERT_TRUE(array);
    EXPECT_EQ(typeNameOf(array->getInputMDLType("element")), "mdl::float");
    // Arguments that were read give an array without a size, even though there are three of them.
    // A linked first element gives mdl::float[1] instead.
    EXPECT_EQ(typeNameOf(array->getOutputMDLType(0).type), "mdl::float[]");
}

TEST_F(ArraysWithRenderer, ParametersAreClearedAndRegeneratedInOneStepEach)
{
    MDLGraphNodeControllerArrayConstructor* array = addArray();
    ASSERT_TRUE(array);
    const auto dynamic = array->getDynamicParametersController();
    int listSignals = 0;
    QObject::connect(dynamic.get(), &Zel::MDLDataControl::MDLParametersController::signalItemListChanged,
                     [&] { ++listSignals; });
    const qsizetype mark = world->mark();
    const std::vector<Ptv::IRay::Data::SPtr> values = {Ptv::IRay::MDLFloat::create(1.0F), Ptv::IRay::MDLFloat::create(2.0F),
                                                       Ptv::IRay::MDLFloat::create(3.0F)};
    EXPECT_TRUE(dynamic->setParametersValue(values));
    EXPECT_EQ(world->commandsSince(mark), QStringList{"Generate array constructor parameters"});
    ASSERT_EQ(dynamic->getParameters().size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        const auto& parameter = dynamic->getParameters()[i];
        // Checks just the end of the name, which carries the element index, and leaves the part
        // before it open.
        EXPECT_TRUE(QString::fromStdString(parameter->getName()).endsWith(QString::number(i)));
        // Generated arguments hold plain values and take no links, unlike the argument made by
        // linking an element, which accepts a connection.
        EXPECT_FALSE(parameter->getAcceptConnection());
        EXPECT_EQ(parameter->getValue()->toString(), values[std::size_t(i)]->toString());
    }
    // At least one signal is required and the exact number is left open.
    EXPECT_GE(listSignals, 1);

    // A float then an int: refused, nothing changes.
    const QString before = world->graphXml();
    const qsizetype refused = world->mark();
    // All values must share one type. The second call puts an array of two floats before a single
    // float, which is refused in the same way. The check comes before any change, so neither call
    // leaves a step or alters the XML.
    EXPECT_FALSE(dynamic->setParametersValue({Ptv::IRay::MDLFloat::create(1.0F), Ptv::IRay::MDLInteger::create(2)}));
    EXPECT_FALSE(dynamic->setParametersValue(
        {Ptv::IRay::DataFactory(&context()).createData(type("mdl::float[2]")), Ptv::IRay::MDLFloat::create(1.0F)}));
    EXPECT_EQ(world->commandsSince(refused), QStringList());
    EXPECT_EQ(world->graphXml(), before);

    const qsizetype cleared = world->mark();
    EXPECT_TRUE(dynamic->clear());
    EXPECT_EQ(world->commandsSince(cleared), QStringList{"Clear parameters"});
    EXPECT_TRUE(dynamic->getParameters().isEmpty());
    // Clearing an empty node counts as success but does nothing, so the list of commands still
    // holds the one step from the first call.
    EXPECT_TRUE(dynamic->clear());
    EXPECT_EQ(world->commandsSince(cleared), QStringList{"Clear parameters"});
    world->undoSince(cleared);
    EXPECT_EQ(dynamic->getParameters().size(), 3);
    // The clearing was already undone, so this goes back past the generating step too, to the node
    // without arguments.
    world->undoSince(mark);
    EXPECT_TRUE(dynamic->getParameters().isEmpty());
    world->redoUndone();
    // After the redo the node is again in the state that followed the clearing, so the list is
    // empty and does not show the three generated arguments.
    EXPECT_TRUE(dynamic->getParameters().isEmpty());
}
