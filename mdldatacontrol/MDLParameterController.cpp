/*
 * Wraps one operand of a node's argument tree so that it can be written, searched, navigated and
 * evaluated. A write passes through type checks against the node above the operand before the base
 * class's writeValue stores it. Searches walk the operand tree itself and wrap just the operand
 * they find, while navigation goes through the templates of OperandNavigation; both build their
 * results with create, so an array operand gets the array controller however it is reached.
 * Evaluation leaves the stored operand aside and asks a node evaluator, first for the argument on
 * the node and then, failing that, for the output feeding an instanced constant.
 */
#include "mdldatacontrol/MDLParameterController.h"

#include <utility>
#include <vector>

#include "iray/materials/DefinitionInstance.h"
#include "iray/materials/FunctionDefinition.h"
#include "iray/types/MDLCall.h"
#include "iray/types/MDLTypeArray.h"
#include "iray/types/MDLTypeStruct.h"
#include "iray/types/RendererTypes.h"
#include "mdldata/MDLParentLookup.h"
#include "mdldata/content/MDLOperandArray.h"
#include "mdldata/content/MDLOperandStruct.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/MDLArrayParameterController.h"
#include "mdldatacontrol/MDLGraphNodeControllerConstant.h"
#include "mdldatacontrol/MDLGraphNodeEvaluatorComponent.h"
#include "mdldatacontrol/MDLOperandConversions.h"
#include "mdldatacontrol/MDLOperandNavigation.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Zel::MDLDataControl {

using Zel::MDLData::Content::MDLOperandArray;
using Zel::MDLData::Content::MDLOperandBase;
using Zel::MDLData::Content::MDLOperandList;
using Zel::MDLData::Content::MDLOperandStruct;

namespace {

// A null operand also ends at the null result, since dynamic_cast of a null pointer gives null.
// The list returned is still part of the operand, so it must not be used after the operand is
// gone.
const MDLOperandList* parameterChildren(const MDLOperandBase* operand)
{
    if (const auto* structure = dynamic_cast<const MDLOperandStruct*>(operand))
        return &structure->members;
    if (const auto* array = dynamic_cast<const MDLOperandArray*>(operand))
        return &array->items;
    return nullptr;
}

// An operand whose type cannot be found counts as not compound, because casting an empty pointer
// gives an empty pointer.
bool hasCompoundType(const MDLOperandBase& operand)
{
    const Ptv::IRay::Type::SPtr type = getOperandType(operand);
    return std::dynamic_pointer_cast<Ptv::IRay::MDLTypeStruct>(type)
        || std::dynamic_pointer_cast<Ptv::IRay::MDLTypeArray>(type);
}

/// The first operand of the name below the operand, depth first, a child's
/// own name checked before its children; the lists still to go through
/// wait on a stack of their own, as deep as the operands nest.
MDLOperandBase* findNestedOperand(const MDLOperandBase& operand, const std::string& name, bool typedOnly)
{
    const MDLOperandList* children = parameterChildren(&operand);
    if (!children)
        return nullptr;
    // Each entry pairs a list with the position of the next child to look at, so a list resumes
    // where it stopped once a nested one is used up. With members a (holding x) and b, the
    // visiting order is a, x, b.
    std::vector<std::pair<const MDLOperandList*, std::size_t>> stack{{children, 0}};
    while (!stack.empty()) {
        auto& [list, next] = stack.back();
        if (next >= list->size()) {
            stack.pop_back();
            continue;
        }
        // The position is advanced in the stack entry before anything is pushed. The emplace_back
        // below may move the entries, after which list and next would dangle, so they are bound
        // anew on each pass.
        MDLOperandBase* child = list->itemAt(next++);
        if (child->name.value() == name)
            return child;
        // This comes after the name check, so an untyped or plain child can still be the result;
        // it is just not descended into.
        if (typedOnly && !hasCompoundType(*child))
            continue;
        if (const MDLOperandList* nested = parameterChildren(child))
            stack.emplace_back(nested, 0);
    }
    return nullptr;
}

/// The argument value an evaluator of the node gives for the name.
Ptv::IRay::Data::SPtr evaluatedArgument(const MDLGraphNodeController& node, const std::string& name)
{
    const MDLGraphNodeEvaluator::NodeReference reference{MDLGraphNodeEvaluator::ObjectBox(node.getMDLNode()), {}, {}};
    const MDLGraphNodeEvaluator::SPtr evaluator = createNodeEvaluator(reference, nullptr);
    // A missing evaluator or instance leaves the value empty, which the caller takes as the sign
    // to try another source.
    const auto instance = evaluator ? evaluator->getNodeInstance(std::string()) : nullptr;
    Ptv::IRay::Data::SPtr value;
    if (instance)
        instance->getArgument(name, value);
    return value;
}

} // namespace

MDLParameterController::MDLParameterController(const OperandBox& operand)
    : MDLOperandController(operand)
{
}

MDLParameterController::~MDLParameterController() = default;

MDLParameterController::SPtr MDLParameterController::create(const OperandBox& operand)
{
    // The operand's class decides, not its type, so this works without a renderer. A box holding
    // no operand falls through to the plain controller.
    if (dynamic_cast<const MDLOperandArray*>(operand.get()))
        return std::make_shared<MDLArrayParameterController>(operand);
    return std::make_shared<MDLParameterController>(operand);
}

bool MDLParameterController::setValue(const Ptv::IRay::Data::SPtr& value, bool isDefaultValue,
                                      MDLGraphNodeController* nodeController)
{
    Ptv::IRay::Context* context = currentIRayContext();
    if (!value || !context || !getOperand())
        return false;
    Ptv::IRay::Type::SPtr type = value->getType();
    // A call is judged by what it returns: one returning a color is checked as a color. A call
    // whose definition cannot be found ends up with no type and is refused below.
    if (const auto call = std::dynamic_pointer_cast<Ptv::IRay::MDLCall>(value)) {
        const auto definition = call->getFunctionDefinition(*context);
        type = definition ? definition->getReturnValue().type : nullptr;
    }
    if (!type)
        return false;
    MDLGraphNodeController* node = nodeController ? nodeController : getNodeController();
    if (!node)
        return false;
    // Assignability is asked from the value's type towards the expected one, and the argument
    // order matters because the relation need not hold both ways. All checks come before
    // writeValue, so a refused value leaves the operand as it was.
    const Ptv::IRay::Type::SPtr expected = node->getParameterType(getName());
    if (!expected || !Ptv::IRay::isTypeAssignable(*context, type, expected))
        return false;
    return writeValue(value, isDefaultValue);
}

MDLParameterController::SPtr MDLParameterController::findNested(const std::string& name, bool typedOnly) const
{
    // The search starts below this operand, so a controller never finds itself, even when its own
    // name matches.
    const MDLOperandBase* operand = getOperand().get();
    MDLOperandBase* found = operand ? findNestedOperand(*operand, name, typedOnly) : nullptr;
    return found ? create(OperandBox(found)) : nullptr;
}

MDLParameterController::SPtr MDLParameterController::findMemberParameter(const std::string& name) const
{
    return findNested(name, true);
}

MDLParameterController::SPtr MDLParameterController::findDescendantParameter(const std::string& name) const
{
    return findNested(name, false);
}

Ptv::IRay::Type::SPtr MDLParameterController::getItemType() const
{
    // The items of an MDL array share one type, so element 0 speaks for the whole array.
    const auto array = std::dynamic_pointer_cast<Ptv::IRay::MDLTypeArray>(getType());
    return array ? array->getElementType(0) : nullptr;
}

std::vector<MDLParameterController::SPtr> MDLParameterController::getChildren() const
{
    // Two calls give different controllers over the same operands, so compare operands rather than
    // controller pointers.
    return OperandNavigation::children<MDLParameterController>(*this);
}

MDLParameterController::SPtr MDLParameterController::getChild(int index) const
{
    // With three items, -1 becomes 3 - 1 = 2, the last item; -4 becomes -1 and 3 is past the end,
    // so both give null.
    return OperandNavigation::child<MDLParameterController>(*this, index);
}

MDLParameterController::SPtr MDLParameterController::getParent() const
{
    return OperandNavigation::parent<MDLParameterController>(*this);
}

MDLGraphNodeController* MDLParameterController::getNodeController() const
{
    auto* node = findParentGraphNode(getOperand().get());
    return node ? MDLGraphNodeController::findNodeController(MDLGraphNodeController::MDLNodeBox(node)) : nullptr;
}

Ptv::IRay::Data::SPtr MDLParameterController::getEvaluatedValue() const
{
    const MDLGraphNodeController* node = getNodeController();
    if (!node || !getOperand())
        return nullptr;
    const std::string& name = getName();
    // The instanced constant is looked up just when this first evaluation yields nothing.
    if (Ptv::IRay::Data::SPtr value = evaluatedArgument(*node, name))
        return value;
    // A parameter of an MDL graph instance: the value that feeds the
    // instanced constant.
    const MDLGraphNodeControllerConstant* constant = node->findInstancedConstantNode(name);
    // Without a constant an empty list stands in. Binding the result to a const reference keeps
    // that temporary alive to the end of the function.
    const auto& inputs = constant ? constant->getInputConnectorControllers()
                                  : QList<Ptv::MVXDataControl::InputConnectorController*>();
    if (inputs.isEmpty() || inputs.front()->getConnectedNodes().isEmpty())
        return nullptr;
    // The entries of getConnectedNodes are connectors, from which the node is reached. Only the
    // first connection of the first input is followed.
    const Ptv::MVXDataControl::ConnectorController* source = inputs.front()->getConnectedNodes().front();
    const auto* sourceNode = dynamic_cast<const MDLGraphNodeController*>(source->getNodeController());
    if (!sourceNode)
        return nullptr;
    const MDLGraphNodeEvaluator::NodeReference reference{MDLGraphNodeEvaluator::ObjectBox(sourceNode->getMDLNode()),
                                                         {}, {}};
    const MDLGraphNodeEvaluator::SPtr evaluator = createNodeEvaluator(reference, nullptr);
    // The source node may have several outputs, so the index is taken from the identifier of the
    // connector that is actually linked.
    return evaluator ? evaluator->getOutputValue(nullptr, sourceNode->getOutputConnectorIndex(source->getIdentifier()))
                     : nullptr;
}

} // namespace Zel::MDLDataControl
