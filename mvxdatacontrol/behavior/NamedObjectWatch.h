#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "data/DataMessage.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBase.h"

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXDataControl::Behavior {

/// Tells when what a path names may have changed. A path names the first
/// item of its identifier in the list holding it, whatever the item's kind
/// (a folder or a resource before a graph of the name hides the graph):
/// another of that name coming before it, one of them moving, being renamed
/// to the name or away from it, or the named one leaving makes another the
/// named one. The watch hears the list holding the object resolved last
/// (its insertions, removals and moves, and the changes of its items' own
/// attributes) and calls its function, which resolves the path again;
/// deleting the list calls nothing. It hears the list at the priority it is
/// made with: a controller that reads what a behaviour writes on the same
/// change hears after it.
class NamedObjectWatch
{
public:
    explicit NamedObjectWatch(std::function<void()> changed, Ptv::Data::ListenerPriority priority = 1);
    ~NamedObjectWatch();
    NamedObjectWatch(const NamedObjectWatch&) = delete;
    NamedObjectWatch& operator=(const NamedObjectWatch&) = delete;

    /// Hears the list holding the object (nothing for null or an object
    /// held by no list), no longer the one heard before.
    void watch(Ptv::Data::BaseObject* object);
    /// Takes the object (of any kind) as the one the path names now and
    /// hears the list holding it; null (the path names nothing) keeps the
    /// list heard, which hears an item of the name coming back. With the
    /// URL and the root it is resolved below, a watch hearing no list yet
    /// hears the one the URL's last item is looked for in (its package's
    /// items or its folder's), so that an item coming to the name there
    /// is heard.
    void follow(Ptv::Data::BaseObject* named, Ptv::Data::BaseObject* root = nullptr, const QString& url = QString());
    /// Whether the path, resolved again to the object, names another object
    /// than the one followed last: false when it names nothing.
    bool namesAnother(const Ptv::Data::BaseObject* now) const { return now && now != m_named.get(); }
    /// Hears nothing.
    void clear();

private:
    /// Hears the list for the watch, at the watch's priority.
    class Listener final : public Ptv::Data::ListenerBase
    {
    public:
        Listener(NamedObjectWatch& watch, Ptv::Data::ListenerPriority priority)
            : m_watch(watch)
            , m_priority(priority)
        {
        }
        bool isOwnedByObject() const override { return false; }
        Ptv::Data::ListenerPriority priority() const override { return m_priority; }
        std::int32_t interest() const override
        {
            return Ptv::Data::MessageKind::ChildrenInserted | Ptv::Data::MessageKind::ChildrenRemoved
                   | Ptv::Data::MessageKind::ChildMoved | Ptv::Data::MessageKind::DescendantChanged;
        }
        void notify(const Ptv::Data::DataMessage& message) override { m_watch.onSiblingsChanged(message); }

    private:
        NamedObjectWatch& m_watch;
        const Ptv::Data::ListenerPriority m_priority;
    };

    void onSiblingsChanged(const Ptv::Data::DataMessage& message);
    /// Hears the list, no longer the one heard before.
    void hear(Ptv::Data::BaseObject* siblings);

    std::function<void()> m_changed;
    Listener m_listener;
    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> m_siblings;
    /// The object followed last.
    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> m_named;
};

} // namespace Ptv::MVXDataControl::Behavior
