#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QWeakPointer>

#include <mutex>

namespace Ptv::Core {

/// Process-wide registry of service components, found by type.
///
/// Components are Qt objects registered once as shared pointers. A lookup by
/// type T answers the first live component that is a T (dynamic cast, so T
/// may be an interface). Each looked-up type keeps a cached list of matching
/// entries, rebuilt only when the table changed since the last lookup. One
/// recursive mutex, held in the process-wide record beside the table, guards
/// every access that goes through the static helpers.
class ComponentsTable
{
public:
    /// The registered components and the change counter shared by the table
    /// and every type slot.
    struct Entries
    {
        QList<QSharedPointer<QObject>> components;
        qint32 generation = 0;
    };

    /// Common base of the type slots so that the table can hold them all.
    struct SlotBase
    {
        virtual ~SlotBase() = default;
    };

    /// Cached matches of one component type.
    template <typename T>
    struct TypeSlot : SlotBase
    {
        QSharedPointer<Entries> entries;
        qint32 generation = 0;
        QList<QWeakPointer<T>> refs;
    };

    /// The process-wide record: the mutex and the table built together.
    struct Instance;

    ComponentsTable();
    virtual ~ComponentsTable();

    ComponentsTable(const ComponentsTable&) = delete;
    ComponentsTable& operator=(const ComponentsTable&) = delete;

    /// The process-wide record, created on first call.
    static Instance* instance();

    /// First live component of type T in the process-wide table, or null.
    template <typename T>
    static QSharedPointer<T> getComponent()
    {
        return getComponent<T>(instance());
    }

    /// First live component of type T in the given record's table, or null
    /// (also for a null record).
    template <typename T>
    static QSharedPointer<T> getComponent(Instance* record);

    /// Every live component of type T, in registration order.
    template <typename T>
    static QList<QSharedPointer<T>> getComponents(Instance* record = instance());

    /// Takes ownership of a newly created object, registers it and returns
    /// the owning pointer so that the caller may keep a reference.
    template <typename T>
    static QSharedPointer<T> addComponent(Instance* record, T* object);

    /// addComponent on the process-wide record.
    template <typename T>
    static QSharedPointer<T> addComponent(T* object)
    {
        return addComponent<T>(instance(), object);
    }

    /// The first live component of type T in the process-wide table; when
    /// there is none, `make()` (a new T, owned by the table from then on) is
    /// registered. The look-up and the registration hold the table's mutex
    /// together, so that threads asking first register one component, made
    /// whole before any of them gets it.
    template <typename T, typename Make>
    static QSharedPointer<T> getOrAddComponent(Make make);

    /// Registers an object that is already shared, under the record's mutex.
    static void addShared(Instance* record, const QSharedPointer<QObject>& component);

    /// Takes the first registration of the object out of the record's table,
    /// under its mutex.
    static void removeComponent(Instance* record, const QSharedPointer<QObject>& component);

    /// Lookup without locking; the caller holds the mutex.
    template <typename T>
    QSharedPointer<T> findComponent()
    {
        const QSharedPointer<TypeSlot<T>> slot = refreshedSlot<T>();
        for (const QWeakPointer<T>& ref : slot->refs) {
            QSharedPointer<T> strong = ref.toStrongRef();
            if (strong)
                return strong;
        }
        return {};
    }

    /// All live components of type T without locking; the caller holds the
    /// mutex.
    template <typename T>
    QList<QSharedPointer<T>> findComponents()
    {
        const QSharedPointer<TypeSlot<T>> slot = refreshedSlot<T>();
        QList<QSharedPointer<T>> result;
        for (const QWeakPointer<T>& ref : slot->refs) {
            QSharedPointer<T> strong = ref.toStrongRef();
            if (strong)
                result.append(strong);
        }
        return result;
    }

    /// Appends an entry (duplicates allowed); no locking.
    void add(const QSharedPointer<QObject>& component);
    /// Erases the first entry holding the same object; the generation moves
    /// on also when nothing matched. No locking.
    void remove(const QSharedPointer<QObject>& component);
    /// Releases every entry, last registered first, each outside the mutex,
    /// then drops the type slots. The mutex may be null.
    void clear(std::recursive_mutex* mutex);

    /// Number of registered entries (alive or not); no locking.
    qsizetype size() const;

private:
    template <typename T>
    static QWeakPointer<TypeSlot<T>>& slotRef()
    {
        static QWeakPointer<TypeSlot<T>> ref;
        return ref;
    }

    template <typename T>
    QSharedPointer<TypeSlot<T>> slotOf()
    {
        QWeakPointer<TypeSlot<T>>& ref = slotRef<T>();
        QSharedPointer<TypeSlot<T>> slot = ref.toStrongRef();
        // A slot belongs to one table: a slot left by another table (or by
        // this one before it was cleared) is replaced.
        if (!slot || slot->entries != entries) {
            slot = QSharedPointer<TypeSlot<T>>::create();
            slot->entries = entries;
            slots.append(slot);
            ref = slot;
        }
        return slot;
    }

    template <typename T>
    QSharedPointer<TypeSlot<T>> refreshedSlot()
    {
        QSharedPointer<TypeSlot<T>> slot = slotOf<T>();
        if (slot->generation != entries->generation) {
            slot->generation = entries->generation;
            slot->refs.clear();
            for (const QSharedPointer<QObject>& component : std::as_const(entries->components)) {
                QSharedPointer<T> cast = qSharedPointerDynamicCast<T>(component);
                if (cast)
                    slot->refs.append(cast.toWeakRef());
            }
        }
        return slot;
    }

    QSharedPointer<Entries> entries;
    QList<QSharedPointer<SlotBase>> slots;
};

/// The mutex and the table, built together on first use; the table is
/// destroyed before the mutex.
struct ComponentsTable::Instance
{
    /// A standard mutex, whose locking the thread sanitizer sees (it does
    /// not see inside Qt's): components are looked up from any thread.
    std::recursive_mutex mutex;
    ComponentsTable table;
};

template <typename T>
QSharedPointer<T> ComponentsTable::getComponent(Instance* record)
{
    if (!record)
        return {};
    const std::lock_guard<std::recursive_mutex> locker(record->mutex);
    return record->table.findComponent<T>();
}

template <typename T>
QList<QSharedPointer<T>> ComponentsTable::getComponents(Instance* record)
{
    if (!record)
        return {};
    const std::lock_guard<std::recursive_mutex> locker(record->mutex);
    return record->table.findComponents<T>();
}

template <typename T, typename Make>
QSharedPointer<T> ComponentsTable::getOrAddComponent(Make make)
{
    Instance* record = instance();
    const std::lock_guard<std::recursive_mutex> locker(record->mutex);
    if (QSharedPointer<T> existing = record->table.findComponent<T>())
        return existing;
    // Made under the (recursive) mutex: the constructor may look components
    // up on this thread; other threads wait for it.
    QSharedPointer<T> owned(make());
    record->table.add(qSharedPointerCast<QObject>(owned));
    return owned;
}

template <typename T>
QSharedPointer<T> ComponentsTable::addComponent(Instance* record, T* object)
{
    QSharedPointer<T> owned(object);
    if (!record)
        return owned;
    const std::lock_guard<std::recursive_mutex> locker(record->mutex);
    record->table.add(qSharedPointerCast<QObject>(owned));
    return owned;
}

} // namespace Ptv::Core
