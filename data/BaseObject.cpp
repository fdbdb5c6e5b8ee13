#include "data/BaseObject.h"

#include <algorithm>

#include "data/DataMessage.h"
#include "data/ListenerBase.h"
#include "data/ModificationContext.h"
#include "data/ObjectAccess.h"

namespace Ptv::Data {

namespace {

/// Deletes the listeners the entries' objects own. The table has already
/// been taken from its object, so listeners that unregister themselves while
/// dying find nothing to change.
void deleteOwnedListeners(std::unique_ptr<ListenerTable> table)
{
    if (!table)
        return;
    for (std::size_t i = 0; i < table->entries.size(); ++i) {
        ListenerBase* listener = table->entries[i].listener.get();
        if (listener && listener->isOwnedByObject())
            delete listener;
    }
}

} // namespace

BaseObject::BaseObject(Kind kind)
    : m_kind(kind)
{
}

BaseObject::~BaseObject()
{
    deleteOwnedListeners(std::move(m_listeners));
    if (m_pending) {
        // Deleted while a modification still has a message for it (only the
        // no-history operations can do that): the modification must forget
        // it rather than touch a dead object when it ends.
        if (ModificationContext* context = m_pending->context) {
            std::vector<BaseObject*>& objects = Private::ObjectAccess::pendingObjects(*context);
            objects.erase(std::remove(objects.begin(), objects.end(), this), objects.end());
        }
        m_pending.reset();
    }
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
    if (!m_listeners)
        m_listeners = std::make_unique<ListenerTable>();
    ListenerTable::Entries& entries = m_listeners->entries;
    std::size_t insertAt = entries.size();
    bool chosen = false;
    for (std::size_t i = 0; i < entries.size();) {
        ListenerBase* current = entries[i].listener.get();
        if (!current) {
            entries.erase(entries.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (!chosen && current->priority() > priority) {
            insertAt = i;
            chosen = true;
        }
        ++i;
    }
    if (!chosen)
        insertAt = entries.size();
    ListenerEntry entry;
    entry.priority = priority;
    entry.interest = listener.interest();
    entry.listener = &listener;
    entry.ownMessage = m_pending != nullptr;
    entries.insert(entries.begin() + std::ptrdiff_t(insertAt), std::move(entry));
}

bool BaseObject::removeListener(const ListenerBase* listener)
{
    if (!m_listeners || !listener)
        return false;
    ListenerTable::Entries& entries = m_listeners->entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->listener.get() == listener) {
            entries.erase(it);
            return true;
        }
    }
    return false;
}

bool BaseObject::hasListener(const ListenerBase* listener) const
{
    if (!m_listeners || !listener)
        return false;
    for (const ListenerEntry& entry : m_listeners->entries) {
        if (entry.listener.get() == listener)
            return true;
    }
    return false;
}

std::size_t BaseObject::listenerCount() const
{
    return m_listeners ? m_listeners->entries.size() : 0;
}

ListenerBase* BaseObject::listenerAt(std::size_t index) const
{
    if (!m_listeners || index >= m_listeners->entries.size())
        return nullptr;
    return m_listeners->entries[index].listener.get();
}

void BaseObject::clearListeners()
{
    deleteOwnedListeners(std::move(m_listeners));
}

void BaseObject::propagateInitializationFinishedToChildren()
{
    m_initialized = true;
    forEachChild([](BaseObject* child) {
        child->propagateInitializationFinishedToChildren();
        return false;
    });
}

void BaseObject::adoptChild(BaseObject* child)
{
    if (child->m_initialized != m_initialized)
        child->propagateInitializationFinishedToChildren();
    child->m_parent = this;
}

namespace {

void queueDeletion(ModificationContext& context, BaseObject* object, const DataMessageDescription& description)
{
    queueDataMessage(object, context, description);
    object->forEachChild([&](BaseObject* child) {
        queueDeletion(context, child, description);
        return false;
    });
}

} // namespace

void BaseObject::prepareBranchToDeletion(ModificationContext& context, BaseObject* object)
{
    if (!object)
        return;
    DataMessageDescription description;
    description.kind = MessageKind::AboutToBeDeleted;
    queueDeletion(context, object, description);
}

} // namespace Ptv::Data
