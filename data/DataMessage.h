#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "data/BaseObject.h"
#include "data/ChildChangeList.h"
#include "data/DataPointerBox.h"
#include "data/ModificationItem.h"

namespace Ptv::Data {

/// Message kinds (bits, combined by OR; a combination holding
/// `AboutToBeDeleted` is exactly `AboutToBeDeleted`).
namespace MessageKind {
enum : std::int32_t {
    DescendantChanged = 1,
    ValueChanged = 2,
    AboutToBeDeleted = 4,
    ChildrenInserted = 8,
    ChildrenRemoved = 16,
    ChildMoved = 128,
    /// The bits that describe a change of the object itself.
    OwnChanges = 0x9e,
    /// The kinds whose messages say through their child change list which
    /// children changed.
    ChildChanges = DescendantChanged | ChildrenInserted | ChildrenRemoved | ChildMoved,
};
}

/// Combines two message kinds: OR, except that deletion wins alone.
inline std::int32_t combineMessageKinds(std::int32_t a, std::int32_t b)
{
    return ((a | b) & MessageKind::AboutToBeDeleted) ? MessageKind::AboutToBeDeleted : (a | b);
}

/// A change as it travels up the tree.
struct DataMessageDescription
{
    std::int32_t kind = 0;
    ChildChangeList changes;
    std::vector<const ModificationItem*> items;
};

/// What a data listener receives: the object the message is about, the
/// modification that produced it, the combined kind, the change list of the
/// object's direct children and the modification items that caused it.
class DataMessage
{
public:
    DataMessage() = default;
    DataMessage(BaseObject* object, ModificationContext* context)
        : object(object)
        , context(context)
    {
    }

    /// Whether the kind shares a bit with the given kinds.
    bool has(std::int32_t kinds) const { return (kind & kinds) != 0; }
    /// Adds a description: kinds combined, change lists merged, items
    /// appended.
    void merge(std::int32_t otherKind, const ChildChangeList& otherChanges,
               const std::vector<const ModificationItem*>& otherItems);
    void merge(const DataMessage& other) { merge(other.kind, other.changes, other.items); }

    DataPointerBox<BaseObject> object;
    ModificationContext* context = nullptr;
    std::int32_t kind = 0;
    ChildChangeList changes;
    std::vector<const ModificationItem*> items;
};

/// Sends a change up the tree: queues it on the object for its listeners
/// and, as "something below changed" (kind 1) with the child on the path
/// marked modified, on every ancestor.
void postDataMessage(BaseObject* object, ModificationContext& context, std::int32_t kind,
                     std::span<const ModificationItem* const> items, const ChildChangeList* changes = nullptr);

/// The same as postDataMessage, for code that writes an attribute directly
/// after recording it (`ModificationContext::pushOldValue`,
/// `HistoryScratch::recordAttribute`).
void changeDataMessageToUp(BaseObject* object, ModificationContext& context, std::int32_t kind,
                           std::span<const ModificationItem* const> items, const ChildChangeList* changes = nullptr);

/// Turns a description queued on the object into the one for its parent.
void changeDataMessageToUp(DataMessageDescription& description, const BaseObject* object);

/// Queues a description for the object's interested listeners.
void queueDataMessage(BaseObject* object, ModificationContext& context, const DataMessageDescription& description);

} // namespace Ptv::Data
