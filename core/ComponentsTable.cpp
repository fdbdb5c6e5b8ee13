#include "core/ComponentsTable.h"

namespace Ptv::Core {

ComponentsTable::ComponentsTable()
    : entries(QSharedPointer<Entries>::create())
{
}

ComponentsTable::~ComponentsTable()
{
    slots.clear();
    entries.reset();
}

ComponentsTable::Instance* ComponentsTable::instance()
{
    static Instance record;
    return &record;
}

void ComponentsTable::addShared(Instance* record, const QSharedPointer<QObject>& component)
{
    if (!record)
        return;
    const std::lock_guard<std::recursive_mutex> locker(record->mutex);
    record->table.add(component);
}

void ComponentsTable::removeComponent(Instance* record, const QSharedPointer<QObject>& component)
{
    if (!record)
        return;
    // The caller's reference keeps the object alive past the unlock.
    const std::lock_guard<std::recursive_mutex> locker(record->mutex);
    record->table.remove(component);
}

void ComponentsTable::add(const QSharedPointer<QObject>& component)
{
    entries->components.append(component);
    ++entries->generation;
}

void ComponentsTable::remove(const QSharedPointer<QObject>& component)
{
    QList<QSharedPointer<QObject>>& list = entries->components;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).data() == component.data()) {
            list.removeAt(i);
            break;
        }
    }
    ++entries->generation;
}

void ComponentsTable::clear(std::recursive_mutex* mutex)
{
    for (;;) {
        QSharedPointer<QObject> taken;
        {
            if (mutex)
                mutex->lock();
            const bool empty = entries->components.isEmpty();
            if (!empty) {
                taken = entries->components.takeLast();
                ++entries->generation;
            }
            if (mutex)
                mutex->unlock();
            if (empty)
                break;
        }
        // Released with the mutex not held: its destructor may use the table.
        taken.reset();
    }
    if (mutex)
        mutex->lock();
    slots.clear();
    if (mutex)
        mutex->unlock();
}

qsizetype ComponentsTable::size() const
{
    return entries->components.size();
}

} // namespace Ptv::Core
