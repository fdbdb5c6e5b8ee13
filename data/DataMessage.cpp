#include "data/DataMessage.h"

#include <utility>

#include "data/ModificationContext.h"
#include "data/ObjectAccess.h"

namespace Ptv::Data {

void DataMessage::merge(std::int32_t otherKind, const ChildChangeList& otherChanges,
                        const std::vector<const ModificationItem*>& otherItems)
{
    kind = combineMessageKinds(kind, otherKind);
    changes.merge(otherChanges);
    items.insert(items.end(), otherItems.begin(), otherItems.end());
}

namespace {

/// Queues the description on the object. When `pathChild` is given, the
/// description is the one travelling up from that child and the child's
/// index is marked modified in its change list, computed only when some
/// listener of the object takes the message.
void queueOn(BaseObject* object, ModificationContext& context, DataMessageDescription& description,
             const BaseObject* pathChild)
{
    ListenerTable* table = Private::ObjectAccess::listeners(*object);
    if (!table || table->entries.empty())
        return;
    const bool deletion = description.kind == MessageKind::AboutToBeDeleted;
    bool noted = false;
    // Some listener reads the message itself (or its own part of it).
    bool read = false;
    for (ListenerEntry& entry : table->entries) {
        if (deletion) {
            entry.interested = false;
            noted = true;
        }
        if (!entry.interested && entry.listener)
            entry.interested = (entry.interest & description.kind) != 0;
        if (entry.interested)
            noted = true;
        if (entry.interested || entry.ownMessage)
            read = true;
    }
    if (!noted)
        return;

    PendingSlot& pending = table->pending;
    if (deletion && !read && !pathChild && description.changes.isEmpty() && description.items.empty() &&
        (!pending || pending.isDeletionNote())) {
        // Nobody reads this deletion: a note does what a record would.
        if (!pending)
            Private::ObjectAccess::pendingObjects(context).push_back(object);
        pending.setDeletionNote(&context);
        return;
    }

    if (pathChild) {
        const std::int64_t index = object->childIndex(pathChild);
        if (index >= 0)
            description.changes.markModified(index, 1);
    }

    PendingRecord* record = pending.record();
    if (!record) {
        const bool noteHeld = pending.isDeletionNote();
        if (!noteHeld)
            Private::ObjectAccess::pendingObjects(context).push_back(object);
        record = PendingRecord::make(object, &context);
        pending.setRecord(record);
        // The deletion the note stood for comes first, as it was queued.
        if (noteHeld)
            record->message.kind = MessageKind::AboutToBeDeleted;
    } else {
        record->message.context = &context;
    }
    record->message.merge(description.kind, description.changes, description.items);

    for (ListenerEntry& entry : table->entries) {
        if (!entry.ownMessage)
            continue;
        if (!entry.ownAccumulated)
            entry.ownAccumulated = std::make_unique<DataMessage>(object, &context);
        else
            entry.ownAccumulated->context = &context;
        entry.ownAccumulated->merge(description.kind, description.changes, description.items);
    }
}

} // namespace

void queueDataMessage(BaseObject* object, ModificationContext& context, const DataMessageDescription& description)
{
    // Most objects of a branch about to be deleted have no listener: they
    // cost no copy of the description.
    const ListenerTable* table = Private::ObjectAccess::listeners(*object);
    if (!table || table->entries.empty())
        return;
    DataMessageDescription copy = description;
    queueOn(object, context, copy, nullptr);
}

void changeDataMessageToUp(DataMessageDescription& description, const BaseObject* object)
{
    if (description.kind & MessageKind::OwnChanges)
        description.kind = (description.kind & ~MessageKind::OwnChanges) | MessageKind::DescendantChanged;
    description.changes.clear();
    const BaseObject* parent = object->parent();
    if (parent && (description.kind & MessageKind::DescendantChanged)) {
        const std::int64_t index = parent->childIndex(object);
        if (index >= 0)
            description.changes.markModified(index, 1);
    }
}

void postDataMessage(BaseObject* object, ModificationContext& context, std::int32_t kind,
                     std::span<const ModificationItem* const> items, const ChildChangeList* changes)
{
    DataMessageDescription description;
    description.kind = kind;
    if (changes)
        description.changes = *changes;
    description.items.assign(items.begin(), items.end());

    const BaseObject* pathChild = nullptr;
    for (BaseObject* current = object; current; current = current->parent()) {
        queueOn(current, context, description, pathChild);
        // Up one level: own changes become "something below changed"; the
        // child on the path is marked modified lazily in queueOn.
        if (description.kind & MessageKind::OwnChanges)
            description.kind = (description.kind & ~MessageKind::OwnChanges) | MessageKind::DescendantChanged;
        description.changes.clear();
        pathChild = (description.kind & MessageKind::DescendantChanged) ? current : nullptr;
    }
}

void changeDataMessageToUp(BaseObject* object, ModificationContext& context, std::int32_t kind,
                           std::span<const ModificationItem* const> items, const ChildChangeList* changes)
{
    postDataMessage(object, context, kind, items, changes);
}

namespace Private {

void clearPendingState(BaseObject& object)
{
    ListenerTable* table = ObjectAccess::listeners(object);
    if (!table)
        return;
    table->pending.reset();
    table->sweepDeadEntries();
    ListenerEntries& entries = table->entries;
    for (ListenerEntry& entry : entries) {
        entry.ownAccumulated.reset();
        entry.interested = false;
    }
    // A table made only to keep the message when the listeners were cleared
    // (it has no room for an entry) goes with the message.
    if (entries.capacity() == 0)
        ObjectAccess::releaseListenerTableIfEmpty(object);
}

} // namespace Private
} // namespace Ptv::Data
