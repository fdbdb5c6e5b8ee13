/*
 * Keeps the selected struct member of a node in step with the links around it. Link changes on
 * either side end in updateSelection, which reads the struct from the node feeding the input,
 * tests its members against the inputs fed by the output, and writes three stored values: struct
 * type, member name and member type. A listener on the stored member type passes a change of it on
 * downstream. getOutputMDLType answers from that stored type name and takes just the modifier from
 * the link. setSelectorValues writes the same three values as an edit of its own.
 */
#include "mdldatacontrol/MDLGraphNodeControllerSelector.h"

#include <QCoreApplication>

#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "iray/DataFactory.h"
#include "iray/MDLNames.h"
#include "iray/MDLTypeStruct.h"
#include "iray/TypeMgr.h"
#include "iray/runtime/Context.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Zel::MDLDataControl {

using Zel::MDLData::Content::MDLGraphNodeImplementationSelector;

namespace {

QString selectorText(const char* text)
{
    return QCoreApplication::translate("Zel::MDLDataControl::MDLGraphNodeControllerSelector", text);
}

/// An input fed by the selector: its node and the input's position there.
struct FedInput
{
    // Not owned; the list of these lives only during one updateSelection call.
    const MDLGraphNodeController* node;
    int index;
};

} // namespace

MDLGraphNodeControllerSelector::MDLGraphNodeControllerSelector(
    const MDLNodeBox& node, Zel::ModuleDataControl::ModuleGraphController* graphController)
    : MDLGraphNodeController(node, graphController)
{
    addPassThroughConnectors();
    if (MDLGraphNodeImplementationSelector* selector = implementation()) {
        // The callback is connected before the bridge is registered, so no change of the type can
        // arrive without a handler.
        m_typeListener.connect([this](const Ptv::Data::DataMessage& message) { notifyTypeChanged(message); });
        selector->type.addListener(m_typeListener);
    }
}

MDLGraphNodeControllerSelector::~MDLGraphNodeControllerSelector() = default;

MDLGraphNodeControllerSelector* MDLGraphNodeControllerSelector::create(
    const MDLNodeBox& node, Zel::ModuleDataControl::ModuleGraphController* graphController)
{
    if (!node || !node->implementation.childAs<MDLGraphNodeImplementationSelector>())
        return nullptr;
    return new MDLGraphNodeControllerSelector(node, graphController);
}

// Looked up again on each call instead of being kept, so callers must expect null once the node is
// gone or holds another implementation.
MDLGraphNodeImplementationSelector* MDLGraphNodeControllerSelector::implementation() const
{
    const Zel::MDLData::Content::MDLGraphNode* node = getMDLNode();
    return node ? node->implementation.childAs<MDLGraphNodeImplementationSelector>() : nullptr;
}

QString MDLGraphNodeControllerSelector::getIdentifier() const
{
    return selectorText("Selector");
}

MDLGraphNodeController::OutputTypeRecord MDLGraphNodeControllerSelector::getOutputMDLType(int) const
{
    const MDLGraphNodeImplementationSelector* selector = implementation();
    Ptv::IRay::Context* context = currentIRayContext();
    if (!selector || selector->type.value().empty() || !context)
        return {};
    const auto types = context->getTypeMgr().lock();
    const Ptv::IRay::Type::SPtr type =
        types ? types->getType(Ptv::IRay::toMDLDatabaseName(selector->type.value())) : nullptr;
    if (!type)
        return {};
    // Stays 0 when the input is unlinked or fed by something other than an MDL node.
    int modifier = 0;
    const auto& inputs = getInputConnectorControllers();
    if (!inputs.isEmpty() && !inputs.front()->getConnectedNodes().isEmpty()) {
        const auto* source =
            dynamic_cast<const MDLGraphNodeController*>(inputs.front()->getConnectedNodes().front()->getNodeController());
        // A selector feeding itself is left out, as its modifier would depend on its own answer.
        if (source && source != this)
            modifier = source->getOutputTypeModifiers(0);
    }
    // The modifier goes on a clone; the type obtained from the manager is shared and stays as it
    // is.
    return {type->cloneWithModifier(Ptv::IRay::DataFactory(context), static_cast<Ptv::IRay::Type::Modifier>(modifier)),
            nullptr};
}

bool MDLGraphNodeControllerSelector::isParameterTypeCompatible(int parameterIndex,
                                                               const Ptv::IRay::Type::SPtr& type) const
{
    // The cast of a null type is null too, so an untyped source is refused.
    return parameterIndex == 0 && std::dynamic_pointer_cast<Ptv::IRay::MDLTypeStruct>(type) != nullptr;
}

void MDLGraphNodeControllerSelector::onNodeMessage(const Ptv::Data::DataMessage& message)
{
    updateSelection(message);
}

void MDLGraphNodeControllerSelector::onDownstreamConnectionChanged(const Ptv::Data::DataMessage& message)
{
    updateSelection(message);
}

// Keeps the current member while it still fits, otherwise takes the first that does, in
// declaration order. With members a (float) and b (color), a stored and only a color input
// downstream, a is refused at index 0 and b is chosen. If nothing fits, the stored values stay
// untouched.
void MDLGraphNodeControllerSelector::updateSelection(const Ptv::Data::DataMessage& message)
{
    MDLGraphNodeImplementationSelector* selector = implementation();
    Ptv::Data::ModificationContext* context = Ptv::Data::ModificationContext::ofCommand(message.context);
    // Undo and redo bring the selection back themselves.
    if (!selector || !context)
        return;
    const auto& inputs = getInputConnectorControllers();
    // An unlinked input leaves the old selection in place, so the output keeps its type.
    if (inputs.isEmpty() || inputs.front()->getConnectedNodes().isEmpty())
        return;
    std::vector<FedInput> downstream;
    const auto& outputs = getOutputConnectorControllers();
    if (!outputs.isEmpty()) {
        for (const Ptv::MVXDataControl::ConnectorController* link : outputs.front()->getConnectedNodes()) {
            // Links to other kinds of nodes are not collected; if there are no others, the output
            // counts as unlinked below.
            if (const auto* target = dynamic_cast<const MDLGraphNodeController*>(link->getNodeController()))
                downstream.push_back({target, target->getInputConnectorIndex(link->getIdentifier())});
        }
    }
    const Ptv::MVXDataControl::ConnectorController* feed = inputs.front()->getConnectedNodes().front();
    const auto* source = dynamic_cast<const MDLGraphNodeController*>(feed->getNodeController());
    const auto structure = std::dynamic_pointer_cast<Ptv::IRay::MDLTypeStruct>(
        source && source != this ? source->getOutputMDLType(0).type : nullptr);
    if (!structure || structure->getMembers().empty())
        return;
    // One accepting input is enough. An empty list gives false, which is why the callers test for
    // it separately.
    const auto accepted = [&downstream](const Ptv::IRay::Type::SPtr& type) {
        for (const FedInput& input : downstream) {
            if (input.node->isParameterTypeCompatible(input.index, type))
                return true;
        }
        return false;
    };
    // The stored member can be kept only for the same struct: another struct may use the same
    // member name for a different type.
    if (selector->structType.value() == structure->getName().str()) {
        if (downstream.empty())
            return;
        const std::int32_t current = structure->getMemberIndex(selector->name.value());
        // The index is negative when the struct has no member of the stored name.
        if (current >= 0 && accepted(structure->getMembers()[std::size_t(current)].type))
            return;
    }
    const Ptv::IRay::MDLTypeStruct::Member* chosen = nullptr;
    for (const Ptv::IRay::MDLTypeStruct::Member& member : structure->getMembers()) {
        if (downstream.empty() || accepted(member.type)) {
            chosen = &member;
            break;
        }
    }
    if (!chosen || !chosen->type)
        return;
    // The type is written last because the listener watches it: whoever hears of the change finds
    // struct and name already matching.
    selector->structType.setValue(*context, structure->getName().str());
    selector->name.setValue(*context, chosen->name);
    selector->type.setValue(*context, chosen->type->getName().str());
}

// Everything is checked before the edit begins, so a bad path or member name starts no edit. The
// path is looked up as given, without conversion to a database name.
void MDLGraphNodeControllerSelector::setSelectorValues(const Ptv::IRay::MDLPath& structTypePath,
                                                       const std::string& memberName)
{
    Ptv::IRay::Context* context = currentIRayContext();
    const auto types = context ? context->getTypeMgr().lock() : nullptr;
    const auto structure =
        std::dynamic_pointer_cast<Ptv::IRay::MDLTypeStruct>(types ? types->getType(structTypePath.str()) : nullptr);
    if (!structure || !implementation())
        return;
    const std::int32_t index = structure->getMemberIndex(memberName);
    if (index < 0 || !structure->getMembers()[std::size_t(index)].type)
        return;
    const std::string structName = structure->getName().str();
    const std::string typeName = structure->getMembers()[std::size_t(index)].type->getName().str();
    // The edit reaches the implementation through this box and asks it again inside, so one that
    // has gone is skipped; the names are captured as copies.
    const Ptv::Data::DataPointerBox<MDLGraphNodeImplementationSelector> box(implementation());
    Ptv::MVXDataControl::GraphEdits::run(
        [box, structName, memberName, typeName](Ptv::Data::ModificationContext& edit) {
            MDLGraphNodeImplementationSelector* target = box.get();
            if (!target)
                return false;
            target->structType.setValue(edit, structName);
            target->name.setValue(edit, memberName);
            target->type.setValue(edit, typeName);
            return true;
        },
        selectorText("Set Selector value"));
}

} // namespace Zel::MDLDataControl
