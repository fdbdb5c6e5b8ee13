/*
 * Keeps the element type and the array type of an array-constructor node in step with what is
 * linked to it. The two cached types are the shared state: the linked inputs settle the element
 * type and the array type follows, while a change at the output settles the array type first and
 * the element type follows. Message handlers may also rebuild the arguments in the message's own
 * edit, whereas updateDeducedTypes refreshes and announces the cached types alone. Both routes
 * compare with isSameType before storing, so a deduction that changes nothing ends without an
 * announcement.
 */
#include "mdldatacontrol/MDLGraphNodeControllerArrayConstructor.h"

#include "core/LifeGuard.h"

#include <QCoreApplication>

#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/runtime/Context.h"
#include "iray/types/DataFactory.h"
#include "iray/types/MDLNames.h"
#include "iray/types/RendererTypes.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldata/content/MDLOperandBase.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/MDLDynamicParametersController.h"
#include "mdldatacontrol/MDLOperandConversions.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "moduledatacontrol/ModuleGraphController.h"
#include "mvxdata/content/Connection.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Zel::MDLDataControl {

using Ptv::IRay::MDLTypeArray;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;

namespace {

QString arrayConstructorText(const char* text)
{
    return QCoreApplication::translate("Zel::MDLDataControl::MDLGraphNodeControllerArrayConstructor", text);
}


// Not symmetric: source is the type on offer, target the type wanted. Without a renderer context
// the answer is false, so nothing counts as assignable to a known element type then.
bool isAssignable(const Ptv::IRay::Type::SPtr& source, const Ptv::IRay::Type::SPtr& target)
{
    Ptv::IRay::Context* context = currentIRayContext();
    return context && Ptv::IRay::isTypeAssignable(*context, source, target);
}

} // namespace

MDLGraphNodeControllerArrayConstructor::MDLGraphNodeControllerArrayConstructor(
    const MDLNodeBox& node, Zel::ModuleDataControl::ModuleGraphController* graphController)
    : MDLGraphNodeControllerInstance(node, graphController)
{
    // Replaces the parameters and drops the input connectors set up by the base class, so that the
    // inputs come from the variadic "element" connector alone.
    setParametersController(MDLDynamicParametersController::create(node));
    clearInputConnectorControllers();
    auto* element = new Ptv::MVXDataControl::InputConnectorController(this, "element");
    element->setLabel(QStringLiteral("Element"));
    addVariadicInputConnector(element);

    // The element type of the arguments read from the file.
    for (const auto& parameter : getParametersController()->getParameters()) {
        const Ptv::IRay::Type::SPtr type = parameter->getType();
        // The first argument with a non-array type decides; arguments without a type or with an
        // array type are passed over. This array type is created without a count, unlike the one
        // from sizedArrayOf.
        if (type && !std::dynamic_pointer_cast<MDLTypeArray>(type)) {
            m_elementType = type;
            m_arrayType = MDLTypeArray::create(type, type->getModifier());
            return;
        }
    }
    // Else the array type the first node reading the output asks for.
    const Zel::MDLData::Content::MDLGraphNode* data = getMDLNode();
    const auto* graph = data ? Ptv::Data::findParent<Zel::MDLData::Content::MDLGraph>(data) : nullptr;
    if (!graph || !graphController)
        return;
    const std::uint32_t uid = data->uid.value();
    for (const Zel::MDLData::Content::MDLGraphNode* other : graph->nodes.items()) {
        if (other == data)
            continue;
        for (const Ptv::MVXData::Content::Connection* connection : other->connections.items()) {
            // Links are stored at the reading node and name their source by uid, so finding the
            // readers of this output means going through the connections of the other nodes in the
            // graph.
            if (connection->connRef.value() != uid)
                continue;
            // Leaves only the inner loop: a link without an identifier cannot be matched to an
            // input, and the search goes on with the next node.
            if (connection->identifier.value().empty())
                break;
            const auto* reader =
                dynamic_cast<const MDLGraphNodeController*>(graphController->findNodeController(other->uid.value()));
            const auto array = std::dynamic_pointer_cast<MDLTypeArray>(
                reader ? reader->getInputMDLType(connection->identifier.value()) : nullptr);
            if (array) {
                m_arrayType = array;
                m_elementType = array->getElementType(0);
            }
            // The first reader with a named input ends the search even if it has no controller or
            // asks for no array. Both types then stay null, and isCompatibleElementType accepts
            // any non-array type.
            return;
        }
    }
}

MDLGraphNodeControllerArrayConstructor::~MDLGraphNodeControllerArrayConstructor()
{
    m_elementType.reset();
    m_arrayType.reset();
}

MDLGraphNodeControllerArrayConstructor* MDLGraphNodeControllerArrayConstructor::create(
    const MDLNodeBox& node, Zel::ModuleDataControl::ModuleGraphController* graphController)
{
    const auto* instance = node ? node->implementation.childAs<MDLGraphNodeImplementationMDLInstance>() : nullptr;
    Ptv::IRay::Context* context = currentIRayContext();
    const auto functions = context ? context->getFunctionDefinitionMgr().lock() : nullptr;
    if (!instance || !functions)
        return nullptr;
    // Definitions are looked up by database name, so the path stored in the node is converted
    // first. An unknown function and one that is not an array constructor both give null.
    const auto definition = functions->getFunctionDefinition(Ptv::IRay::toMDLDatabaseName(instance->mdlPath.value()));
    if (!definition || !definition->isArrayConstructor())
        return nullptr;
    return new MDLGraphNodeControllerArrayConstructor(node, graphController);
}

std::shared_ptr<MDLDynamicParametersController> MDLGraphNodeControllerArrayConstructor::getDynamicParametersController() const
{
    return std::dynamic_pointer_cast<MDLDynamicParametersController>(getParametersController());
}

std::size_t MDLGraphNodeControllerArrayConstructor::elementCount() const
{
    // Three connectors mean two elements and one free slot. The test for zero keeps an empty list
    // from giving -1, which would turn into a huge unsigned count.
    const qsizetype inputs = getInputConnectorControllers().size();
    return inputs > 0 ? std::size_t(inputs - 1) : 0;
}

std::shared_ptr<MDLTypeArray> MDLGraphNodeControllerArrayConstructor::sizedArrayOf(const Ptv::IRay::Type::SPtr& element) const
{
    // The array takes over the modifier of its element. The count is read at the time of the call,
    // so a result made before a link changes may differ from one made afterwards.
    return element ? MDLTypeArray::create(element, std::int32_t(elementCount()), element->getModifier()) : nullptr;
}

// ---- Deduction ----------------------------------------------------------------------

bool MDLGraphNodeControllerArrayConstructor::isCompatibleElementType(const Ptv::IRay::Type::SPtr& type) const
{
    // Null passes as "no type known", which lets findInputElementType return null and so clear the
    // element type.
    if (!type)
        return true;
    // Tested before the element type is looked at, so arrays are refused even while the node is
    // still open to any other type.
    if (std::dynamic_pointer_cast<MDLTypeArray>(type))
        return false;
    return m_elementType ? isAssignable(type, m_elementType) : true;
}

// Goes through the inputs in order and takes the first linked source whose type fits. If none
// does, the element of the known array type stands in, so a node without links keeps what its
// output asked for.
Ptv::IRay::Type::SPtr MDLGraphNodeControllerArrayConstructor::findInputElementType() const
{
    Ptv::IRay::Type::SPtr candidate;
    for (const Ptv::MVXDataControl::InputConnectorController* input : getInputConnectorControllers()) {
        const Ptv::MVXDataControl::OutputConnectorController* output = input->getConnectedOutputConnector();
        const auto* source = output ? dynamic_cast<const MDLGraphNodeController*>(output->getNodeController()) : nullptr;
        if (!source)
            continue;
        const Ptv::IRay::Type::SPtr type =
            source->getOutputMDLType(source->getOutputConnectorIndex(output->getIdentifier())).type;
        if (!type || std::dynamic_pointer_cast<MDLTypeArray>(type))
            continue;
        // The source need only be assignable to the current element type, not equal to it, so the
        // result can be a different type from the one stored now.
        if (!m_elementType || isAssignable(type, m_elementType)) {
            candidate = type;
            break;
        }
    }
    if (!isSameType(candidate, m_elementType)) {
        if (!candidate && m_arrayType)
            candidate = m_arrayType->getElementType(0);
        // A candidate taken from an input has passed this test already; it matters for the one
        // taken from the array type, which is dropped here if it is itself an array.
        if (isCompatibleElementType(candidate))
            return candidate;
    }
    return m_elementType;
}

std::shared_ptr<MDLTypeArray> MDLGraphNodeControllerArrayConstructor::findOutputArrayType() const
{
    std::shared_ptr<MDLTypeArray> candidate;
    const auto& outputs = getOutputConnectorControllers();
    if (!outputs.isEmpty()) {
        // The first reader that wants an array wins; readers that want something else or are not
        // MDL nodes are skipped, and later ones are not asked.
        for (const Ptv::MVXDataControl::ConnectorController* link : outputs.front()->getConnectedNodes()) {
            const auto* target = dynamic_cast<const MDLGraphNodeController*>(link->getNodeController());
            candidate = std::dynamic_pointer_cast<MDLTypeArray>(
                target ? target->getInputMDLType(link->getIdentifier()) : nullptr);
            if (candidate)
                break;
        }
    }
    if (!candidate && m_elementType)
        candidate = sizedArrayOf(m_elementType);
    // Hands back the stored object when the types are the same, so an equal but newly made array
    // does not replace it.
    return isSameType(candidate, m_arrayType) ? m_arrayType : candidate;
}

void MDLGraphNodeControllerArrayConstructor::resetElementArguments(Ptv::Data::ModificationContext& context,
                                                                   const Ptv::IRay::Type::SPtr& type,
                                                                   std::size_t count)
{
    MDLGraphNodeImplementationMDLInstance* instance = implementation();
    Ptv::IRay::Context* renderer = currentIRayContext();
    if (!instance || !renderer)
        return;
    // The old arguments go first, whatever follows: with a null type the loop does not run and the
    // list stays empty.
    instance->operands.clear(context);
    const Ptv::IRay::DataFactory factory(renderer);
    for (std::size_t i = 0; i < count && type; ++i) {
        const Ptv::IRay::Data::SPtr value = factory.createData(type);
        auto argument = value ? createOperandFromData("dummy", value, true) : nullptr;
        // The first value or operand that cannot be made stops the loop, so the list can end up
        // shorter than count.
        if (!argument)
            break;
        // The operand list takes over ownership of the argument here.
        instance->operands.pushBack(context, argument.release());
    }
}

void MDLGraphNodeControllerArrayConstructor::takeElementType(const Ptv::IRay::Type::SPtr& type,
                                                             Ptv::Data::ModificationContext* context)
{
    // Stored before the arguments are rebuilt and the change is announced, so that a listener
    // calling getInputMDLType already gets the new type. Without a context the arguments stay as
    // they are.
    m_elementType = type;
    if (context && !getInputConnectorControllers().isEmpty())
        resetElementArguments(*context, type, elementCount());
    announceInputTypeChanged();
}

// Works from the inputs to the output: an unchanged element type ends the handling, otherwise the
// arguments are rebuilt before the array type is worked out and passed on.
void MDLGraphNodeControllerArrayConstructor::onNodeMessage(const Ptv::Data::DataMessage& message)
{
    const Ptv::IRay::Type::SPtr element = findInputElementType();
    if (isSameType(element, m_elementType))
        return;
    takeElementType(element, Ptv::Data::ModificationContext::ofCommand(message.context));
    const std::shared_ptr<MDLTypeArray> array = sizedArrayOf(element);
    if (!isSameType(array, m_arrayType)) {
        m_arrayType = array;
        notifyTypeChanged(message);
    }
}

// Works from the output back to the inputs. If a reader wants an array of floats, that array is
// stored and announced, then float becomes the element type. The number of arguments still comes
// from the inputs, not from the reader's array.
void MDLGraphNodeControllerArrayConstructor::onDownstreamConnectionChanged(const Ptv::Data::DataMessage& message)
{
    const std::shared_ptr<MDLTypeArray> array = findOutputArrayType();
    if (isSameType(array, m_arrayType))
        return;
    m_arrayType = array;
    notifyTypeChanged(message);
    const Ptv::IRay::Type::SPtr element = array ? array->getElementType(0) : nullptr;
    if (!isSameType(element, m_elementType))
        takeElementType(element, Ptv::Data::ModificationContext::ofCommand(message.context));
}

// Deduces without an edit, so the arguments are left alone. The inputs are asked first, and the
// output is consulted only when they leave the element type unchanged.
void MDLGraphNodeControllerArrayConstructor::updateDeducedTypes()
{
    if (getOutputConnectorControllers().size() != 1)
        return;
    const Ptv::IRay::Type::SPtr element = findInputElementType();
    if (isSameType(element, m_elementType)) {
        const std::shared_ptr<MDLTypeArray> array = findOutputArrayType();
        if (isSameType(array, m_arrayType))
            return;
        m_arrayType = array;
        updateDownstreamDeducedTypes([this, array] {
            // A slot of the signal may delete this controller, so members may be touched
            // afterwards only if the guard still holds.
            const Ptv::Core::LifeGuard alive(this);
            Q_EMIT outputTypeChanged();
            if (!alive)
                return;
            const Ptv::IRay::Type::SPtr arrayElement = array ? array->getElementType(0) : nullptr;
            if (!isSameType(arrayElement, m_elementType)) {
                m_elementType = arrayElement;
                announceInputTypeChanged();
            }
        });
        return;
    }
    m_elementType = element;
    // Same precaution as above: the array type is computed from members after the announcement,
    // which may have ended this controller.
    const Ptv::Core::LifeGuard alive(this);
    announceInputTypeChanged();
    if (!alive)
        return;
    const std::shared_ptr<MDLTypeArray> array = sizedArrayOf(element);
    if (!isSameType(array, m_arrayType)) {
        m_arrayType = array;
        updateDownstreamDeducedTypes([this] { Q_EMIT outputTypeChanged(); });
    }
}

// ---- Node-controller questions ----------------------------------------------------

QString MDLGraphNodeControllerArrayConstructor::getIdentifier() const
{
    return arrayConstructorText("ArrayConstructor");
}

QString MDLGraphNodeControllerArrayConstructor::getDescription() const
{
    return arrayConstructorText("Type-Generic Array Constrution");
}

void MDLGraphNodeControllerArrayConstructor::getInputLabelAndDescription(const std::string& identifier,
                                                                         QString& label, QString& description) const
{
    const int position = getInputConnectorIndex(identifier);
    if (position < 0)
        return;
    // Labels count from 0 and descriptions from 1: position 3 gives the label "3" and the
    // description "4-th element". For an unknown identifier both strings keep what the caller
    // passed in.
    label = QString::number(position);
    switch (position) {
    case 0:
        description = arrayConstructorText("1st element");
        break;
    case 1:
        description = arrayConstructorText("2nd element");
        break;
    case 2:
        description = arrayConstructorText("3rd element");
        break;
    default:
        description = arrayConstructorText("%1-th element").arg(position + 1);
        break;
    }
}

void MDLGraphNodeControllerArrayConstructor::resetParameterValue(const std::string&)
{
}

MDLGraphNodeController::OutputTypeRecord MDLGraphNodeControllerArrayConstructor::getOutputMDLType(int) const
{
    return {m_arrayType, nullptr};
}

bool MDLGraphNodeControllerArrayConstructor::isParameterTypeCompatible(int, const Ptv::IRay::Type::SPtr& type) const
{
    return isCompatibleElementType(type);
}

Ptv::IRay::Type::SPtr MDLGraphNodeControllerArrayConstructor::getInputMDLType(const std::string&) const
{
    return m_elementType;
}

std::string MDLGraphNodeControllerArrayConstructor::getDefinitionParameterName(const std::string& identifier) const
{
    // Arguments are named by position, not by connector: "element:2", the third input, gives "2".
    const int position = getInputConnectorIndex(identifier);
    return position < 0 ? std::string() : std::to_string(position);
}

} // namespace Zel::MDLDataControl
