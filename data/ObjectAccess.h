#pragma once

// Internal to the data framework: listener tables, pending message records
// and the parts of a modification context that message delivery works on.

#include <memory>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "data/BaseObject.h"
#include "data/DataMessage.h"
#include "data/ListenerBase.h"
#include "data/ModificationContext.h"

namespace Ptv::Data {

/// One registration of a listener on an object.
struct ListenerEntry
{
    ListenerPriority priority = 0;
    /// The listener's interest, read once at registration (as the priority
    /// is), so that queueing a message does not visit the listener.
    std::int32_t interest = 0;
    DataPointerBox<ListenerBase> listener;
    /// The listener wants what was queued on the object (decided once per
    /// entry per modification).
    bool interested = false;
    /// Registered while the object had a pending record: the listener hears
    /// only of what is queued after its registration.
    bool ownMessage = false;
    std::weak_ptr<DataMessage> lastQueued;
    std::unique_ptr<DataMessage> ownAccumulated;
};

/// The listener entries of one object. Most listened objects have a single
/// listener (the controller of the object): its entry lives in the table
/// itself, so that listening costs one allocation, not two.
struct ListenerTable
{
    using Entries = boost::container::small_vector<ListenerEntry, 1>;
    Entries entries;
};

namespace Private {

struct ObjectAccess
{
    static std::unique_ptr<ListenerTable>& listeners(BaseObject& object) { return object.m_listeners; }
    static std::unique_ptr<DataMessage>& pending(BaseObject& object) { return object.m_pending; }
    static std::vector<BaseObject*>& pendingObjects(ModificationContext& context)
    {
        return context.m_pendingObjects;
    }
};

/// Clears an object's pending state: deletes its record, releases the own
/// accumulated messages, clears the interested flags and erases dead entries.
void clearPendingState(BaseObject& object);

} // namespace Private
} // namespace Ptv::Data
