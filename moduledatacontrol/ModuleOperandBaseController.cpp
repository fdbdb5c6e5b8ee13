/*
 * Listens to the attributes of one operand and passes their data messages on as Qt signals, and
 * turns edits of its name and flags into undoable changes. Reads go straight to the operand data,
 * so nothing is cached that could fall behind. Both flag setters share one helper that opens the
 * undo group and writes the flag; the setter then ends the group, which lets further edits join
 * the same undo step. The listeners attached in the constructor run during such an edit, so code
 * after an edit has to expect changed state.
 */
#include "moduledatacontrol/ModuleOperandBaseController.h"

#include <QCoreApplication>
#include <QString>

#include "core/LifeGuard.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mdldata/content/MDLGraphNode.h"
#include "mdldata/content/MDLOperandArray.h"
#include "mdldata/content/MDLOperandList.h"
#include "mdldata/content/MDLOperandStruct.h"
#include "mdldata/content/MDLOperandValue.h"
#include "moduledatacontrol/ModuleNodeController.h"
#include "moduledatacontrol/ValueOperand.h"
#include "core/CommandGroupBlock.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"

namespace Zel::ModuleDataControl {

using Zel::MDLData::Content::MDLOperandArray;
using Zel::MDLData::Content::MDLOperandBase;
using Zel::MDLData::Content::MDLOperandList;
using Zel::MDLData::Content::MDLOperandMetaData;
using Zel::MDLData::Content::MDLOperandStruct;
using Zel::MDLData::Content::MDLOperandValue;

namespace {

/// The member list of a structure or the item list of an array; null else.
const MDLOperandList* operandChildren(const MDLOperandBase* operand)
{
    if (const auto* structure = dynamic_cast<const MDLOperandStruct*>(operand))
        return &structure->members;
    if (const auto* array = dynamic_cast<const MDLOperandArray*>(operand))
        return &array->items;
    return nullptr;
}

} // namespace

// Connects the listeners first and attaches them afterwards. With a null operand it stops in
// between, which leaves a controller that sends no signals.
ModuleOperandBaseController::ModuleOperandBaseController(const OperandBox& operand)
    : m_operand(operand)
{
    m_valueListener.connect([this](const Ptv::Data::DataMessage&) { Q_EMIT signalValueChanged(); });
    m_nameListener.connect([this](const Ptv::Data::DataMessage&) { Q_EMIT signalNameChanged(); });
    m_typeListener.connect([this](const Ptv::Data::DataMessage&) { Q_EMIT signalTypeChanged(); });
    m_acceptConnectionListener.connect(
        [this](const Ptv::Data::DataMessage&) { Q_EMIT signalAcceptConnectionChanged(); });
    // Unlike the other signals this one carries the new state, read from the attribute in the
    // message; if the message holds no bool attribute, the operand itself is asked.
    m_isDefaultValueListener.connect([this](const Ptv::Data::DataMessage& message) {
        const auto* flag = dynamic_cast<const Ptv::Data::Attribute<bool>*>(message.object.get());
        Q_EMIT signalIsDefaultValueChanged(flag ? flag->value() : getIsDefaultValue());
    });
    MDLOperandBase* data = m_operand.get();
    if (!data)
        return;
    data->name.addListener(m_nameListener);
    data->type.addListener(m_typeListener);
    data->metaData.acceptConnection.addListener(m_acceptConnectionListener);
    // What counts as the value depends on the kind of operand: the value text for a plain one, the
    // child list for a structure or an array. Adding a member to a structure's list is therefore
    // reported through signalValueChanged too.
    if (auto* value = dynamic_cast<MDLOperandValue*>(data))
        value->value.addListener(m_valueListener);
    else if (auto* structure = dynamic_cast<MDLOperandStruct*>(data))
        structure->members.addListener(m_valueListener);
    else if (auto* array = dynamic_cast<MDLOperandArray*>(data))
        array->items.addListener(m_valueListener);
    data->metaData.isDefaultValue.addListener(m_isDefaultValueListener);
}

ModuleOperandBaseController::~ModuleOperandBaseController() = default;

const std::string& ModuleOperandBaseController::getName() const
{
    // Dereferences the box unchecked, as do the two flag getters below, so the operand must still
    // exist; setAcceptConnection tests m_operand before it calls them.
    return m_operand->name.value();
}

bool ModuleOperandBaseController::getAcceptConnection() const
{
    return m_operand->metaData.acceptConnection.value();
}

bool ModuleOperandBaseController::getIsDefaultValue() const
{
    return m_operand->metaData.isDefaultValue.value();
}

std::size_t ModuleOperandBaseController::getItemCount() const
{
    const MDLOperandList* children = operandChildren(m_operand.get());
    return children ? children->size() : 0;
}

ModuleOperandBaseController::OperandBox ModuleOperandBaseController::getItem(std::size_t index) const
{
    const MDLOperandList* children = operandChildren(m_operand.get());
    // An index equal to the size is already out of range: with 3 children, 2 is the last valid
    // index and 3 gives an empty box.
    if (!children || index >= children->size())
        return {};
    // The list's array of children: reading every item by its index stays
    // one pass over the list.
    return OperandBox(static_cast<MDLOperandBase*>(children->childArray()[index]));
}

std::vector<ModuleOperandBaseController::OperandBox> ModuleOperandBaseController::getItems() const
{
    std::vector<OperandBox> items;
    if (const MDLOperandList* children = operandChildren(m_operand.get())) {
        items.reserve(children->size());
        for (MDLOperandBase* child : children->items())
            items.emplace_back(child);
    }
    return items;
}

ModuleOperandBaseController::OperandBox ModuleOperandBaseController::getParentOperand() const
{
    // The holder sits two levels up: the operand's parent is the child list, and the list's parent
    // is the structure or array. A list owned by something that is not an operand, such as a
    // node's parameter list, fails the last cast and gives an empty box.
    const MDLOperandBase* operand = m_operand.get();
    auto* list = operand ? dynamic_cast<MDLOperandList*>(operand->parent()) : nullptr;
    Ptv::Data::BaseObject* holder = list ? list->parent() : nullptr;
    return OperandBox(dynamic_cast<MDLOperandBase*>(holder));
}

ModuleNodeController* ModuleOperandBaseController::getNodeController() const
{
    // Climbs the parent chain until a graph node turns up, so an operand nested in several
    // structures finds the same node as its outermost holder. The loop ends on a node or on null,
    // which is why the static_cast below is enough.
    Ptv::Data::BaseObject* object = m_operand.get();
    while (object && !dynamic_cast<Zel::MDLData::Content::MDLGraphNode*>(object))
        object = object->parent();
    auto* node = static_cast<Zel::MDLData::Content::MDLGraphNode*>(object);
    return node ? ModuleNodeController::findController(ModuleNodeController::MDLNodeBox(node)) : nullptr;
}

MDLOperandMetaData* ModuleOperandBaseController::getOperandMetaData(const OperandBox& operand)
{
    return operand ? &operand->metaData : nullptr;
}

void ModuleOperandBaseController::setName(const std::string& name)
{
    // A name that a package cannot hold as it is would fail every later
    // save, or read back as another name.
    if (!isStorableText(name))
        return;
    // The edit captures a copy of the box instead of this, and looks the operand up again when it
    // runs; an operand that is gone by then is left alone.
    OperandBox operand = m_operand;
    Ptv::MVXDataControl::GraphEdits::run(
        [operand, name](Ptv::Data::ModificationContext& context) {
            if (MDLOperandBase* data = operand.get())
                data->name.setValue(context, name);
            return true;
        },
        QCoreApplication::translate("QObject", "Set Constant Node Name"));
}

std::unique_ptr<Ptv::Core::CommandGroupBlock>
ModuleOperandBaseController::beginFlagEdit(bool acceptConnection, bool value, const QString& text)
{
    MDLOperandBase* data = m_operand.get();
    if (!data)
        return nullptr;
    // The casts bring both attributes to their common base, so that one reference serves the
    // checks for either flag.
    auto& flag = acceptConnection ? static_cast<Ptv::Data::Attribute<bool>&>(data->metaData.acceptConnection)
                                  : static_cast<Ptv::Data::Attribute<bool>&>(data->metaData.isDefaultValue);
    // Asking for the state the flag already has must not leave an empty undo step. Setting
    // accept-connection to true when it is true returns null here, before a group is opened.
    if (flag.value() == value || !flag.isAttachedToRoot())
        return nullptr;
    // The group has to be open before the edit runs; only then do the flag change and whatever the
    // caller adds later undo together.
    auto group = std::make_unique<Ptv::Core::CommandGroupBlock>(text);
    OperandBox operand = m_operand;
    Ptv::MVXDataControl::GraphEdits::run(
        [operand, acceptConnection, value](Ptv::Data::ModificationContext& context) {
            MDLOperandBase* target = operand.get();
            if (!target)
                return true;
            if (acceptConnection)
                target->metaData.acceptConnection.setValue(context, value);
            else
                target->metaData.isDefaultValue.setValue(context, value);
            return true;
        },
        text);
    // Only locals are used after the edit, so returning the group works even if a listener has
    // ended this controller.
    return group;
}

void ModuleOperandBaseController::setAcceptConnection(bool accept)
{
    const QString text = accept ? QCoreApplication::translate("QObject", "Set Accept Connection")
                                : QCoreApplication::translate("QObject", "Reset Accept Connection");
    // A listener of the change may end this controller.
    const Ptv::Core::LifeGuard alive(this);
    const auto group = beginFlagEdit(true, accept, text);
    if (!group)
        return;
    // The flag is read again instead of trusting the argument, because a listener may have set it
    // back. For true to false, the flag reads false and the input's links are cut; for false to
    // true, it reads true and the links stay. The alive test must come first, since the other two
    // read members.
    if (alive && m_operand && !getAcceptConnection()) {
        if (ModuleNodeController* node = getNodeController()) {
            if (auto* input = node->getInputConnectorController(getName()))
                input->disconnect();
        }
    }
    // The group is a local, so it can be ended even when the controller no longer exists.
    group->end();
}

void ModuleOperandBaseController::setIsDefaultValue(bool isDefault)
{
    const QString text = isDefault ? QCoreApplication::translate("QObject", "Set Is Default Value")
                                   : QCoreApplication::translate("QObject", "Reset Is Default Value");
    // No life guard is needed here: after the edit only the local group is used.
    if (const auto group = beginFlagEdit(false, isDefault, text))
        group->end();
}

} // namespace Zel::ModuleDataControl
