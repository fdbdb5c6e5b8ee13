/*
 * Edits a compositing node's list of input values and keeps a copy of their identifiers in list
 * order. Edits go through GraphEdits::run without touching the copy; the list's message then
 * reaches onListMessage, which replays the structural changes on the copy, announces each step and
 * ends with inputValuesChanged. The copy also reveals renames: an entry that differs from the
 * value's current identifier still holds the old name, which is needed to find the node's
 * connections and rename them too.
 */
#include "mvxdatacontrol/graph/InputValueListController.h"

#include <string>
#include <utility>

#include <QCoreApplication>
#include <QObject>
#include <QScopeGuard>

#include "core/LifeGuard.h"
#include "data/ChildChangeList.h"
#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompInputValue.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdatacontrol/data/ListKeyIndex.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/data/TakenIdentifiers.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompInputValue;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Connection;

namespace {

// Getters that return a reference need an empty string that outlives the call.
const std::string& emptyInputValueText()
{
    static const std::string empty;
    return empty;
}

// A value can exist without being attached to the root; the getters and removeInputValue then
// treat it like a missing one.
bool isLiveInputValue(const CompInputValue* value)
{
    return value && value->isAttachedToRoot();
}

/// Writes the new identifier into every connection of the list that plugs
/// into the old one.
void renameConnectionsOf(Ptv::Data::ContainerListBase& connections, const std::string& from, const std::string& to,
                         Ptv::Data::ModificationContext& context)
{
    for (Ptv::Data::BaseObject* child : connections) {
        auto* connection = static_cast<Connection*>(child);
        if (connection->identifier.value() == from)
            connection->identifier.setValue(context, to);
    }
}

// Removes every matching connection, not just the first. The index stays put after an erase
// because the next connection moves into that place: with matches at 1 and 2, both are erased at
// index 1.
void eraseConnectionsOf(Ptv::Data::ContainerListBase& connections, const std::string& identifier,
                        Ptv::Data::ModificationContext& context)
{
    std::size_t index = 0;
    while (index < connections.size()) {
        if (static_cast<Connection*>(connections.at(index))->identifier.value() == identifier)
            connections.eraseRange(context, index, 1);
        else
            ++index;
    }
}

} // namespace

InputValueListController::InputValueListController(const Ptv::Data::DataPointerBox<InputValueList>& list)
    : m_list(list)
    , m_sequence(identifierSteps())
{
    m_listener.connect(this, &InputValueListController::onListMessage);
    // The copy must start with one entry per value, as the replayed steps address it by position.
    // A null list leaves it empty.
    if (InputValueList* values = m_list.get()) {
        values->addListener(m_listener);
        m_identifiers.reserve(values->size());
        for (Ptv::Data::BaseObject* child : *values)
            m_identifiers.push_back(static_cast<CompInputValue*>(child)->identifier.value());
    }
}

InputValueListController::~InputValueListController() = default;

std::uint64_t InputValueListController::getInputValueCount() const
{
    InputValueList* values = m_list.get();
    return values ? values->size() : 0;
}

InputValueListController::InputValueBox InputValueListController::getInputValue(std::uint64_t index) const
{
    InputValueList* values = m_list.get();
    if (!values || index >= values->size())
        return {};
    return InputValueBox(static_cast<CompInputValue*>(values->at(std::size_t(index))));
}

const std::string& InputValueListController::getInputValueIdentifier(const InputValueBox& value) const
{
    return isLiveInputValue(value.get()) ? value->identifier.value() : emptyInputValueText();
}

std::uint32_t InputValueListController::getInputValueType(const InputValueBox& value) const
{
    return isLiveInputValue(value.get()) ? value->type.value() : 0u;
}

InputValueListController::InputValueBox
InputValueListController::findInputValueByIdentifier(const std::string& identifier) const
{
    if (InputValueList* values = m_list.get()) {
        for (Ptv::Data::BaseObject* child : *values) {
            auto* value = static_cast<CompInputValue*>(child);
            if (value->identifier.value() == identifier)
                return InputValueBox(value);
        }
    }
    return {};
}

// Answers from the copy, not the list: while inputValueRemoved is being emitted the removed
// value's entry is still there, so a handler can ask which identifier went away.
const std::string& InputValueListController::getMirroredIdentifier(std::uint64_t index) const
{
    return index < m_identifiers.size() ? m_identifiers[std::size_t(index)] : emptyInputValueText();
}

// Builds the callbacks that m_sequence runs for each structural change. They capture `this` and
// change m_identifiers by position, so each must keep the copy in step with the list.
Ptv::Data::ChildChangeSequence::Steps InputValueListController::identifierSteps()
{
    Ptv::Data::ChildChangeSequence::Steps steps;
    steps.insert = [this](std::size_t at, std::size_t, Ptv::Data::BaseObject* child) {
        const auto* value = static_cast<const CompInputValue*>(child);
        // A null child still gets an entry, an empty one, so that later positions keep matching.
        m_identifiers.insert(m_identifiers.begin() + std::ptrdiff_t(at),
                             value ? value->identifier.value() : std::string());
        inputValueInserted(at);
    };
    steps.remove = [this](std::size_t at) {
        if (at >= m_identifiers.size())
            return;
        // A handler of inputValueRemoved may destroy this controller; the guard then keeps the
        // clean-up from touching m_identifiers.
        const Ptv::Core::LifeGuard alive(m_life);
        // The entry goes after the announcement, also when a slot of it
        // throws.
        const auto drop = qScopeGuard([this, &alive, at] {
            if (alive)
                m_identifiers.erase(m_identifiers.begin() + std::ptrdiff_t(at));
        });
        inputValueRemoved(at);
    };
    steps.move = [this](std::size_t from, std::size_t to) {
        if (from >= m_identifiers.size() || to >= m_identifiers.size())
            return;
        // `to` is the position after the removal: with [a, b, c], from 0 and to 2, the erase
        // leaves [b, c] and the insert at 2 gives [b, c, a].
        std::string moved = std::move(m_identifiers[from]);
        m_identifiers.erase(m_identifiers.begin() + std::ptrdiff_t(from));
        m_identifiers.insert(m_identifiers.begin() + std::ptrdiff_t(to), std::move(moved));
        inputValueMoved(from, to);
    };
    return steps;
}

void InputValueListController::onListMessage(const Ptv::Data::DataMessage& message)
{
    InputValueList* values = m_list.get();
    if (!values)
        return;
    // The flag is a member, not a local, because the replay below may return early; the call that
    // completes it must still know that a rename check is due.
    for (const Ptv::Data::ChildChangeList::Run& run : message.changes) {
        if (run.type == Ptv::Data::ChildChangeList::Modified || run.type == Ptv::Data::ChildChangeList::MovedHere)
            m_mayBeRenamed = true;
    }
    // A change that a slot makes meanwhile waits for this one; the replay
    // that brings it in finishes for both.
    if (m_sequence.replay(*values, message.changes) != Ptv::Data::ChildChangeSequence::Replayed)
        return;
    // The flag is cleared before the check, so messages caused by the renaming can set it again. A
    // false result means the controller was destroyed meanwhile, so no member may be used, not
    // even to emit the signal.
    if (std::exchange(m_mayBeRenamed, false) && !followRenamedValues(*values, message.context))
        return;
    inputValuesChanged();
}

// Compares list and copy position by position, so it relies on a completed replay. If the copy
// holds #a, #b and the list #a, #c, the second entry becomes #c and connections to #b are renamed
// to #c.
bool InputValueListController::followRenamedValues(InputValueList& values, Ptv::Data::ModificationContext* context)
{
    // The renamed connections are heard by their listeners at once.
    const Ptv::Core::LifeGuard alive(m_life);
    std::size_t index = 0;
    CompNode* node = nullptr;
    for (Ptv::Data::BaseObject* child : values) {
        if (index >= m_identifiers.size())
            break;
        const std::string& now = static_cast<CompInputValue*>(child)->identifier.value();
        std::string& mirrored = m_identifiers[index++];
        if (now == mirrored)
            continue;
        // The mirror first: the connections are renamed from a copy.
        const std::string old = std::exchange(mirrored, now);
        // Looked up only at the first rename found, so an unchanged list costs no more than the
        // comparisons.
        if (!node)
            node = Ptv::Data::findParent<CompNode>(&values);
        // Without a modification context the copy is still updated, but the connections keep the
        // old name.
        if (node && context) {
            renameConnectionsOf(node->connections, old, now, *context);
            renameConnectionsOf(node->guiConnections, old, now, *context);
            if (!alive)
                return false;
        }
    }
    return true;
}

// The result starts with '#': an empty request becomes #input, and mask becomes #mask. If that is
// taken, an underscore and a free number counted from 1 follow, for example #mask_1.
std::string InputValueListController::makeUniqueIdentifier(const std::string& requested) const
{
    std::string base = requested.empty() ? std::string("#input") : requested;
    if (base.front() != '#')
        base.insert(base.begin(), '#');
    const std::string head = base + "_";
    // Through the list's identifier index when it answers (values added
    // one after another ask once each); else in one pass over the list.
    InputValueList* values = m_list.get();
    TakenIdentifiers read;
    // Points to the local set unless a current index takes its place. With no list the set stays
    // empty and the base name is returned unchanged.
    TakenIdentifiers* held = &read;
    if (ListKeyIndex* index = values ? ListKeyIndex::of(*values) : nullptr; index && index->isCurrent()) {
        held = &index->identifiers();
    } else if (values) {
        for (const CompInputValue* value : values->items())
            read.add(value->identifier.value());
    }
    if (!held->isTaken(base))
        return base;
    return head + std::to_string(held->firstFreeNumber(head, 1));
}

bool InputValueListController::addInputValue(std::uint32_t type, const std::string& requestedIdentifier)
{
    const Ptv::Data::DataPointerBox<InputValueList> list = m_list;
    if (!list || !list->isAttachedToRoot())
        return false;
    // Stored, an identifier the package cannot hold would fail every later
    // save: refused before anything changes.
    if (!isStorableText(requestedIdentifier)) {
        warnUnstorable(QStringLiteral("The identifier given to a new input value"));
        return false;
    }
    const std::string identifier = makeUniqueIdentifier(requestedIdentifier);
    return GraphEdits::run(
        [list, identifier, type](Ptv::Data::ModificationContext& context) {
            InputValueList* values = list.get();
            if (!values)
                return false;
            auto* value = new CompInputValue;
            // The new value is in no list yet, so its fields are set without history; pushBack is
            // the one change made through the context.
            value->identifier.setValueNoHistory(identifier);
            value->type.setValueNoHistory(type);
            values->pushBack(context, value);
            return true;
        },
        QCoreApplication::translate("Ptv::MVXDataControl::InputValueListController", "Add Input Value"));
}

void InputValueListController::moveInputValue(std::uint64_t from, std::uint64_t to)
{
    const std::uint64_t count = getInputValueCount();
    if (from >= count || to >= count || from == to)
        return;
    const Ptv::Data::DataPointerBox<InputValueList> list = m_list;
    // The list's move takes a signed distance instead of a target: from 4 to 1 gives -3, from 1 to
    // 4 gives 3.
    const std::int32_t offset = std::int32_t(std::uint32_t(to)) - std::int32_t(std::uint32_t(from));
    GraphEdits::run(
        [list, from, offset](Ptv::Data::ModificationContext& context) {
            InputValueList* values = list.get();
            if (!values)
                return false;
            values->move(context, std::size_t(from), offset);
            return true;
        },
        QObject::tr("Move an input value"));
}

bool InputValueListController::removeInputValue(const InputValueBox& value)
{
    // A value that belongs to another list is refused as well, since its identifier would match
    // this node's connections by name alone.
    if (!isLiveInputValue(value.get()) || value->parent() != m_list.get())
        return false;
    const Ptv::Data::DataPointerBox<InputValueList> list = m_list;
    return GraphEdits::run(
        [list, value](Ptv::Data::ModificationContext& context) {
            InputValueList* values = list.get();
            CompInputValue* target = value.get();
            if (!values || !target)
                return false;
            // Copied because it is matched against both connection lists before the value itself
            // is removed.
            const std::string identifier = target->identifier.value();
            if (auto* node = Ptv::Data::findParent<CompNode>(values)) {
                eraseConnectionsOf(node->connections, identifier, context);
                // GUI connections that plug into the value go with it too:
                // left behind they would point at an input that is gone.
                eraseConnectionsOf(node->guiConnections, identifier, context);
            }
            return values->remove(context, target);
        },
        QCoreApplication::translate("Ptv::MVXDataControl::InputValueListController", "Remove Input Value"));
}

} // namespace Ptv::MVXDataControl
