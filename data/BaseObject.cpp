#include "data/BaseObject.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "data/BranchWalk.h"
#include "data/DataMessage.h"
#include "data/ListenerBase.h"
#include "data/ModificationContext.h"
#include "data/ObjectAccess.h"

namespace Ptv::Data {

namespace {

/// Deletes the listeners the entries' objects own. The table has already
/// been taken from its object, so listeners that unregister themselves while
/// dying find nothing to change.
void deleteOwnedListeners(ListenerTable& table)
{
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
        ListenerBase* listener = table.entries[i].listener.get();
        if (listener && listener->isOwnedByObject())
            delete listener;
    }
}

} // namespace

// ---- Listener tables ---------------------------------------------------------------

static_assert(std::is_standard_layout_v<ListenerTable> && offsetof(ListenerTable, secured) == 0,
              "the record header lies at the start of its table");
static_assert(sizeof(ListenerTable) % alignof(ListenerEntry) == 0 &&
                  alignof(ListenerEntry) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
              "the entries that follow a table are aligned");

void ListenerEntries::erase(ListenerEntry* position)
{
    ListenerEntry* last = end() - 1;
    for (ListenerEntry* at = position; at != last; ++at)
        *at = std::move(*(at + 1));
    last->~ListenerEntry();
    --m_size;
}

void ListenerEntries::eraseDead()
{
    ListenerEntry* first = data();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_size; ++i) {
        if (!first[i].listener.get())
            continue;
        if (kept != i)
            first[kept] = std::move(first[i]);
        ++kept;
    }
    for (std::size_t i = kept; i < m_size; ++i)
        first[i].~ListenerEntry();
    m_size = std::uint32_t(kept);
}

void ListenerEntries::insert(std::size_t index, ListenerEntry&& entry)
{
    ListenerEntry* first = data();
    if (index >= m_size) {
        new (first + m_size) ListenerEntry(std::move(entry));
        ++m_size;
        return;
    }
    new (first + m_size) ListenerEntry(std::move(first[m_size - 1]));
    ++m_size;
    for (std::size_t i = m_size - 2; i > index; --i)
        first[i] = std::move(first[i - 1]);
    first[index] = std::move(entry);
}

void ListenerEntries::clearWithoutRoom()
{
    ListenerEntry* first = data();
    for (std::size_t i = 0; i < m_size; ++i)
        first[i].~ListenerEntry();
    m_size = 0;
    m_capacity = 0;
}

std::unique_ptr<ListenerTable> ListenerTable::make(std::size_t capacity)
{
    void* block = ::operator new(sizeof(ListenerTable) + capacity * sizeof(ListenerEntry));
    std::unique_ptr<ListenerTable> table(new (block) ListenerTable());
    table->entries.m_capacity = std::uint32_t(capacity);
    table->deathsWhenSwept = ListenerBase::deathCount();
    return table;
}

void ListenerTable::sweepDeadEntries()
{
    // A table of thousands of entries (every instance of a graph listens
    // to it) is searched only when some listener has died meanwhile.
    const std::uint64_t deaths = ListenerBase::deathCount();
    if (deaths == deathsWhenSwept)
        return;
    entries.eraseDead();
    deathsWhenSwept = deaths;
}

std::unique_ptr<ListenerTable> ListenerTable::moved(ListenerTable& table, std::size_t capacity)
{
    std::unique_ptr<ListenerTable> larger = make(capacity);
    const std::size_t size = table.entries.size();
    for (std::size_t i = 0; i < size; ++i) {
        new (larger->entries.data() + i) ListenerEntry(std::move(table.entries[i]));
        larger->entries.m_size = std::uint32_t(i + 1);
    }
    larger->pending = std::move(table.pending);
    larger->deathsWhenSwept = table.deathsWhenSwept;
    return larger;
}

ListenerTable::~ListenerTable()
{
    ListenerEntry* first = entries.data();
    for (std::size_t i = 0; i < entries.size(); ++i)
        first[i].~ListenerEntry();
    pending.reset();
}

// ---- Base object ---------------------------------------------------------------------

// Every node of every tree pays for these: a table pointer, a parent and one
// word of hint and flags after the virtual table pointer.
static_assert(sizeof(void*) != 8 || sizeof(BaseObject) == 32, "a data object takes four words");

BaseObject::BaseObject(Kind kind)
    : m_kind(std::uint32_t(kind))
{
}

BaseObject::~BaseObject()
{
    m_destroying = 1;
    if (!listenerTable())
        return;
    // Owned listeners die first, with the message still recorded (a new
    // table holds it while they do).
    clearListeners();
    std::unique_ptr<ListenerTable> table = takeListenerTable();
    if (!table)
        return;
    if (table->pending) {
        // Deleted while a modification still has a message for it (only the
        // no-history operations can do that): the modification must forget
        // it rather than touch a dead object when it ends.
        if (ModificationContext* context = table->pending.context()) {
            std::vector<BaseObject*>& objects = Private::ObjectAccess::pendingObjects(*context);
            objects.erase(std::remove(objects.begin(), objects.end(), this), objects.end());
        }
    }
}

ListenerTable* BaseObject::listenerTableWithRoom()
{
    ListenerTable* table = listenerTable();
    if (table && table->entries.size() < table->entries.capacity())
        return table;
    const std::size_t size = table ? table->entries.size() : 0;
    std::unique_ptr<ListenerTable> larger =
        table ? ListenerTable::moved(*table, size == 0 ? 1 : 2 * size) : ListenerTable::make(1);
    // The tracked pointers move to the new table, then the old one goes.
    setSecuredRecord(&larger->secured);
    std::unique_ptr<ListenerTable> old(table);
    return larger.release();
}

std::unique_ptr<ListenerTable> BaseObject::takeListenerTable()
{
    std::unique_ptr<ListenerTable> table(listenerTable());
    if (table)
        setSecuredRecord(nullptr);
    return table;
}

void BaseObject::releaseListenerTableIfEmpty()
{
    ListenerTable* table = listenerTable();
    if (table && table->entries.empty() && !table->pending)
        takeListenerTable();
}

void BaseObject::dropDeadListeners()
{
    ListenerTable* table = listenerTable();
    if (!table || table->pending)
        return;
    table->sweepDeadEntries();
    releaseListenerTableIfEmpty();
}

bool BaseObject::hasPendingMessage() const
{
    const ListenerTable* table = listenerTable();
    return table && table->pending;
}

bool BaseObject::isAttachedToRoot() const
{
    return topmostAncestor()->isRoot();
}

BaseObject* BaseObject::topmostAncestor() const
{
    const BaseObject* object = this;
    while (object->m_parent)
        object = object->m_parent;
    return const_cast<BaseObject*>(object);
}

std::int64_t BaseObject::childIndex(const BaseObject* child) const
{
    std::int64_t index = 0;
    std::int64_t found = -1;
    forEachChild([&](BaseObject* candidate) {
        if (candidate == child) {
            found = index;
            return true;
        }
        ++index;
        return false;
    });
    return found;
}

void BaseObject::addListener(ListenerBase& listener)
{
    const ListenerPriority priority = listener.priority();
    // Entries of listeners that died go first.
    if (ListenerTable* table = listenerTable())
        table->sweepDeadEntries();
    ListenerTable* table = listenerTableWithRoom();
    ListenerEntries& entries = table->entries;
    // After every entry of lower or equal priority. The table is in
    // ascending priority order, so the search is by halves, and most
    // registrations (equal priorities) end at the back at once.
    std::size_t insertAt = entries.size();
    if (insertAt > 0 && entries[insertAt - 1].listener->priority() > priority) {
        std::size_t low = 0;
        std::size_t high = insertAt - 1;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (entries[middle].listener->priority() > priority)
                high = middle;
            else
                low = middle + 1;
        }
        insertAt = low;
    }
    ListenerEntry entry;
    entry.priority = priority;
    entry.interest = listener.interest();
    entry.listener = &listener;
    entry.ownMessage = bool(table->pending);
    entries.insert(insertAt, std::move(entry));
}

bool BaseObject::removeListener(const ListenerBase* listener)
{
    ListenerTable* table = listenerTable();
    if (!table || !listener)
        return false;
    ListenerEntries& entries = table->entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->listener.get() == listener) {
            // The table stays, empty: objects are often listened to again
            // (controllers rebuilt over the same tree).
            entries.erase(it);
            return true;
        }
    }
    return false;
}

bool BaseObject::hasListener(const ListenerBase* listener) const
{
    const ListenerTable* table = listenerTable();
    if (!table || !listener)
        return false;
    for (const ListenerEntry& entry : table->entries) {
        if (entry.listener.get() == listener)
            return true;
    }
    return false;
}

std::size_t BaseObject::listenerCount() const
{
    const ListenerTable* table = listenerTable();
    return table ? table->entries.size() : 0;
}

ListenerBase* BaseObject::listenerAt(std::size_t index) const
{
    const ListenerTable* table = listenerTable();
    if (!table || index >= table->entries.size())
        return nullptr;
    return table->entries[index].listener.get();
}

void BaseObject::clearListeners()
{
    if (!listenerTable())
        return;
    std::unique_ptr<ListenerTable> cleared = takeListenerTable();
    deleteOwnedListeners(*cleared);
    if (!cleared->pending)
        return;
    // The message stays recorded, without allocating (the objects of a
    // removed branch come here by the thousand, the message of their
    // deletion waiting).
    if (ListenerTable* table = listenerTable()) {
        // Registered while an owned listener died, with the message waiting:
        // they hear only what follows.
        for (ListenerEntry& entry : table->entries)
            entry.ownMessage = true;
        table->pending = std::move(cleared->pending);
        return;
    }
    cleared->entries.clearWithoutRoom();
    setSecuredRecord(&cleared.release()->secured);
}

void BaseObject::propagateInitializationFinishedToChildren()
{
    BranchWalk::preOrder(this, [](BaseObject* object) {
        object->m_initialized = 1;
        // Most objects of a tree are attributes, which have no children.
        return !object->isAttribute();
    });
}

void BaseObject::adoptChild(BaseObject* child)
{
    if (child->m_initialized != m_initialized)
        child->propagateInitializationFinishedToChildren();
    child->m_parent = this;
}

void BaseObject::prepareBranchToDeletion(ModificationContext& context, BaseObject* object)
{
    if (!object)
        return;
    DataMessageDescription description;
    description.kind = MessageKind::AboutToBeDeleted;
    BranchWalk::preOrder(object, [&](BaseObject* each) {
        queueDataMessage(each, context, description);
        return true;
    });
}

} // namespace Ptv::Data
