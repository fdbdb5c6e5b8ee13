#pragma once

// Internal to the data framework: listener tables, pending message records
// and the parts of a modification context that message delivery works on.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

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

/// The message waiting on an object for delivery. It lives in a shared
/// block that keeps itself alive while the object holds it, so that the
/// last listener reading it can take the block as is instead of a copy.
class PendingRecord
{
public:
    /// A new record for the object, owned by the caller until released or
    /// taken.
    static PendingRecord* make(BaseObject* object, ModificationContext* context)
    {
        auto block = std::make_shared<PendingRecord>(object, context);
        PendingRecord* record = block.get();
        record->m_self = std::move(block);
        return record;
    }
    /// Destroys the record (nothing when null).
    static void release(PendingRecord* record)
    {
        if (record) {
            // The last reference leaves the record before it dies.
            std::shared_ptr<PendingRecord> last = std::move(record->m_self);
        }
    }
    /// The message, shared: the record is no longer the caller's.
    static std::shared_ptr<DataMessage> take(PendingRecord* record)
    {
        return std::shared_ptr<DataMessage>(std::move(record->m_self), &record->message);
    }

    PendingRecord(BaseObject* object, ModificationContext* context)
        : message(object, context)
    {
    }
    PendingRecord(const PendingRecord&) = delete;
    PendingRecord& operator=(const PendingRecord&) = delete;

    DataMessage message;

private:
    std::shared_ptr<PendingRecord> m_self;
};

/// What an object holds for the running modification: nothing, the record
/// of its waiting message (owned), or only a note that it is about to be
/// deleted. The note stands for a deletion message that none of the
/// object's listeners takes: all it still does at delivery is to cancel the
/// messages waiting for them, so it needs no record, only the modification
/// (a removed branch has many such objects). Another message queued on the
/// object turns the note into a record holding the deletion.
class PendingSlot
{
public:
    PendingSlot() = default;
    PendingSlot(const PendingSlot&) = delete;
    PendingSlot& operator=(const PendingSlot&) = delete;
    /// Takes what the other slot holds; this one must hold nothing.
    PendingSlot(PendingSlot&& other) noexcept
        : m_bits(std::exchange(other.m_bits, 0))
    {
    }
    PendingSlot& operator=(PendingSlot&& other) noexcept
    {
        m_bits = std::exchange(other.m_bits, 0);
        return *this;
    }

    /// Whether the object has a message waiting (a record or a note).
    explicit operator bool() const { return m_bits != 0; }
    bool isDeletionNote() const { return (m_bits & NoteBit) != 0; }
    /// The record, null when there is none (also for a note).
    PendingRecord* record() const
    {
        return isDeletionNote() ? nullptr : reinterpret_cast<PendingRecord*>(m_bits);
    }
    /// The modification of the waiting message, null when there is none.
    ModificationContext* context() const
    {
        if (isDeletionNote())
            return reinterpret_cast<ModificationContext*>(m_bits & ~NoteBit);
        const PendingRecord* held = record();
        return held ? held->message.context : nullptr;
    }

    /// Holds the record (the slot must hold nothing).
    void setRecord(PendingRecord* held) { m_bits = reinterpret_cast<std::uintptr_t>(held); }
    /// Holds a deletion note of the modification (the slot must hold nothing
    /// or a note).
    void setDeletionNote(ModificationContext* context)
    {
        m_bits = reinterpret_cast<std::uintptr_t>(context) | NoteBit;
    }
    /// The record, no longer held; a note is dropped (null).
    PendingRecord* takeRecord()
    {
        PendingRecord* held = record();
        m_bits = 0;
        return held;
    }
    /// Destroys the record or drops the note.
    void reset() { PendingRecord::release(takeRecord()); }

private:
    static constexpr std::uintptr_t NoteBit = 1;
    static_assert(alignof(ModificationContext) > NoteBit && alignof(PendingRecord) > NoteBit);

    std::uintptr_t m_bits = 0;
};

/// The entries of a listener table, in registration order: a header that
/// lies at the start of the table's block, the entries right after it.
class ListenerEntries
{
public:
    ListenerEntries() = default;
    ListenerEntries(const ListenerEntries&) = delete;
    ListenerEntries& operator=(const ListenerEntries&) = delete;

    ListenerEntry* begin() { return data(); }
    ListenerEntry* end() { return data() + m_size; }
    const ListenerEntry* begin() const { return data(); }
    const ListenerEntry* end() const { return data() + m_size; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return m_capacity; }
    ListenerEntry& operator[](std::size_t index) { return data()[index]; }
    const ListenerEntry& operator[](std::size_t index) const { return data()[index]; }

    /// Removes the entry; the later ones move up by one.
    void erase(ListenerEntry* position);
    /// Removes the entries of listeners that died, in one pass; the others
    /// keep their order.
    void eraseDead();
    /// Inserts before the index; the table must have room.
    void insert(std::size_t index, ListenerEntry&& entry);
    /// Destroys every entry and leaves no room for another: the table then
    /// only keeps a waiting message, and goes with it.
    void clearWithoutRoom();

private:
    friend struct ListenerTable;
    ListenerEntry* data();
    const ListenerEntry* data() const;

    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
};

/// The listener table of one object: one block holding the header and the
/// entries, so that listening costs one allocation (most listened objects
/// have a single listener, the controller of the object). The same block
/// holds the object's pending message (only listened objects get one) and,
/// while it exists, the head of the object's tracked-pointer list. A table
/// that is full is replaced by a larger one when a listener registers.
struct ListenerTable
{
    /// Attached to the object as its side record: must come first.
    SecuredRecord secured;
    /// The message waiting for delivery in the running modification.
    PendingSlot pending;
    ListenerEntries entries;
    /// The listeners' death count (`ListenerBase::deathCount`) when the
    /// entries were last known to hold no dead one.
    std::uint64_t deathsWhenSwept = 0;

    /// Removes the dead entries unless no listener died since the last
    /// sweep.
    void sweepDeadEntries();

    /// An empty table with room for `capacity` entries.
    static std::unique_ptr<ListenerTable> make(std::size_t capacity);
    /// A table with room for `capacity` entries holding the entries and the
    /// pending message of `table` (moved); `table` is left empty.
    static std::unique_ptr<ListenerTable> moved(ListenerTable& table, std::size_t capacity);

    ~ListenerTable();
    ListenerTable(const ListenerTable&) = delete;
    ListenerTable& operator=(const ListenerTable&) = delete;
    static void operator delete(void* block) { ::operator delete(block); }

private:
    ListenerTable() = default;
};

inline ListenerEntry* ListenerEntries::data()
{
    // The entries follow the table this header is a member of.
    unsigned char* table = reinterpret_cast<unsigned char*>(this) - offsetof(ListenerTable, entries);
    return std::launder(reinterpret_cast<ListenerEntry*>(table + sizeof(ListenerTable)));
}

inline const ListenerEntry* ListenerEntries::data() const
{
    return const_cast<ListenerEntries*>(this)->data();
}

/// Read access to the message waiting for delivery on an object.
class PendingMessageView
{
public:
    explicit PendingMessageView(DataMessage* message)
        : m_message(message)
    {
    }
    DataMessage* get() const { return m_message; }
    DataMessage* operator->() const { return m_message; }
    explicit operator bool() const { return m_message != nullptr; }

private:
    DataMessage* m_message;
};

namespace Private {

struct ObjectAccess
{
    /// The object's listener table, null when it has none.
    static ListenerTable* listeners(BaseObject& object) { return object.listenerTable(); }
    /// The record of the object's waiting message; none for a deletion note.
    static PendingMessageView pending(BaseObject& object)
    {
        ListenerTable* table = object.listenerTable();
        PendingRecord* record = table ? table->pending.record() : nullptr;
        return PendingMessageView(record ? &record->message : nullptr);
    }
    /// Deletes the object's listener table when it holds neither entries
    /// nor a message.
    static void releaseListenerTableIfEmpty(BaseObject& object) { object.releaseListenerTableIfEmpty(); }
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
