#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "data/DataPointerBox.h"
#include "data/SmallObjectPool.h"
#include "data/XmlName.h"

namespace Ptv::Data {

class DataMessage;
class ListenerBase;
class ModificationContext;
struct ListenerTable;

/// Listener priority: smaller values are notified first.
using ListenerPriority = std::int32_t;

namespace Private {
struct ObjectAccess;
}

/// Node of a data tree: a parent link, an ordered table of data listeners,
/// the record of data messages waiting for delivery in the running
/// modification, and an initialised flag. Containers, attributes and the
/// content classes of packages derive from it. A parent owns its children.
/// Trees hold many of these and few are ever listened to, so the object
/// stays four words: the listener table, made on the first registration,
/// also keeps the waiting message and the tracked pointers' list head.
class BaseObject : public SecuredObject
{
public:
    using ChildFunction = std::function<bool(BaseObject*)>;

    /// What a data object is, for code that walks trees generically.
    enum class Kind : std::uint8_t { Other, Attribute, Struct, List, Union };

    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;
    ~BaseObject() override;

    /// Data objects live in the small-object pool (the deleting destructor
    /// hands back the size of the object's own class).
    static void* operator new(std::size_t size) { return SmallObjectPool::allocateObject(size); }
    static void operator delete(void* block, std::size_t size) noexcept
    {
        SmallObjectPool::releaseObject(block, size);
    }
    /// Construction in place, in storage of the caller's.
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    /// True only for the root of the live tree (the packages list).
    virtual bool isRoot() const { return false; }
    /// Calls the function on each direct child in order; stops at the first
    /// call that returns true.
    virtual void forEachChild(const ChildFunction& function) const = 0;
    /// The element-name record of this object.
    virtual const XmlName& xmlName() const = 0;
    /// Whether the object holds anything worth writing.
    virtual bool isDefined() const = 0;

    BaseObject* parent() const { return m_parent; }
    Kind kind() const { return static_cast<Kind>(m_kind); }
    bool isAttribute() const { return kind() == Kind::Attribute; }
    bool isStruct() const { return kind() == Kind::Struct; }
    bool isList() const { return kind() == Kind::List; }
    bool isUnion() const { return kind() == Kind::Union; }

    /// Whether the topmost ancestor (the object itself without a parent) is
    /// the root of the live tree.
    bool isAttachedToRoot() const;
    /// The topmost ancestor (the object itself when it has no parent).
    BaseObject* topmostAncestor() const;
    /// Position of the given direct child among this object's children, or
    /// -1 when it is not one.
    virtual std::int64_t childIndex(const BaseObject* child) const;

    /// Registers a listener, after those of lower or equal priority. The
    /// same listener may be registered twice (two entries). The running
    /// modification delivers the messages when it ends. A listener may
    /// delete the object (or let go of the tree holding it): no later
    /// listener hears that message, nor any other about it. A listener's
    /// exception does not stop the delivery: the other listeners still hear
    /// their messages, and the first exception reaches whoever ends the
    /// modification (a command's caller); one ended by its destructor logs
    /// it.
    void addListener(ListenerBase& listener);
    /// Erases the first entry of the listener; false when there is none.
    bool removeListener(const ListenerBase* listener);
    bool hasListener(const ListenerBase* listener) const;
    /// Number of entries in the listener table (dead ones included).
    std::size_t listenerCount() const;
    /// The listener of entry i, null when it has died.
    ListenerBase* listenerAt(std::size_t index) const;
    /// Deletes the listeners the object owns and empties the table.
    void clearListeners();
    /// Erases the entries of listeners that died and deletes the table once
    /// it holds neither an entry nor a waiting message, so that what
    /// listened to the object and is gone costs nothing (a table otherwise
    /// stays for the next registration). Not while the object's listeners
    /// are being called.
    void dropDeadListeners();

    /// Whether a message for this object waits for delivery.
    bool hasPendingMessage() const;

    /// Whether the observer of the live tree (the data notifier) has handed
    /// the object to its behaviour factories since it last entered the tree.
    /// Set by that observer; cleared when a removed branch is parked in the
    /// undo history, so that an undo that brings it back announces it again.
    bool isAnnounced() const { return m_announced != 0; }
    void setAnnounced(bool announced) { m_announced = announced ? 1 : 0; }

    bool isInitialized() const { return m_initialized != 0; }

    /// True from the start of this class's destructor: the object's own
    /// members are gone already, and the listeners it owns are dying with it.
    bool isBeingDestroyed() const { return m_destroying != 0; }
    /// Sets the initialised flag on the object and its whole branch.
    void propagateInitializationFinishedToChildren();

    /// Announces (kind 4) that the object and its whole branch are about to
    /// be deleted, parents before children.
    static void prepareBranchToDeletion(ModificationContext& context, BaseObject* object);

protected:
    explicit BaseObject(Kind kind = Kind::Other);
    static_assert(std::uint8_t(Kind::Union) < 8, "the kind fits its three bits");

    /// Sets a child's parent link; used by the container operations.
    static void setParentLink(BaseObject* child, BaseObject* parent) { child->m_parent = parent; }
    /// Adopts a detached child: takes over the initialised flag, sets the
    /// parent link.
    void adoptChild(BaseObject* child);

    /// Position of a child in its container as the container last recorded
    /// it (a hint that the container checks before trusting it). Positions
    /// from `kNoPositionHint` on are all recorded as that value, which then
    /// fails the container's check unless it happens to be right.
    static std::uint32_t positionHint(const BaseObject* child) { return child->m_positionHint; }
    static void setPositionHint(BaseObject* child, std::uint32_t position)
    {
        child->m_positionHint = position < kNoPositionHint ? position : kNoPositionHint;
    }
    static constexpr std::uint32_t kNoPositionHint = (1u << 24) - 1;

private:
    friend struct Private::ObjectAccess;

    /// The listener table, which also holds the pending message and the
    /// head of the tracked-pointer list: made on the first registration,
    /// deleted when the listeners are cleared or the object dies. Most
    /// objects never have one.
    ListenerTable* listenerTable() const { return reinterpret_cast<ListenerTable*>(securedRecord()); }
    /// The table with room for one more entry (made or grown as needed).
    ListenerTable* listenerTableWithRoom();
    /// Detaches the table (the tracked pointers move back into the object).
    std::unique_ptr<ListenerTable> takeListenerTable();
    /// Deletes the table when it holds neither entries nor a message.
    void releaseListenerTableIfEmpty();

    BaseObject* m_parent = nullptr;
    // One word with the flags: the value of a small attribute fills the
    // four bytes after it.
    std::uint32_t m_positionHint : 24 = 0;
    std::uint32_t m_kind : 3 = 0;
    std::uint32_t m_initialized : 1 = 0;
    std::uint32_t m_announced : 1 = 0;
    std::uint32_t m_destroying : 1 = 0;
};

/// The target of a box as a bare data object, without the cast to T: what
/// the listeners a data object owns may read while they die with it, from
/// this class's destructor, when it is no longer a T.
template <typename T>
BaseObject* baseTarget(const DataPointerBox<T>& box)
{
    static_assert(std::is_base_of_v<BaseObject, T>, "a box of data objects");
    return static_cast<BaseObject*>(box.securedTarget());
}

} // namespace Ptv::Data
