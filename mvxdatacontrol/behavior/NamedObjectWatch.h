#pragma once

#include <functional>

#include "data/DataMessage.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXDataControl::Behavior {

/// Tells when what a path names may have changed. A path names the first
/// object of its identifier in the list holding it: another of that name
/// coming before it, one of them moving, being renamed to the name or away
/// from it, or the named one leaving makes another the named one. The watch
/// hears the list holding the object resolved last (its insertions,
/// removals and moves, and the changes of its items' own attributes) and
/// calls its function, which resolves the path again; deleting the list
/// calls nothing.
class NamedObjectWatch
{
public:
    explicit NamedObjectWatch(std::function<void()> changed);
    ~NamedObjectWatch();
    NamedObjectWatch(const NamedObjectWatch&) = delete;
    NamedObjectWatch& operator=(const NamedObjectWatch&) = delete;

    /// Hears the list holding the object (nothing for null or an object
    /// held by no list), no longer the one heard before.
    void watch(Ptv::Data::BaseObject* object);
    /// Hears nothing.
    void clear();

private:
    void onSiblingsChanged(const Ptv::Data::DataMessage& message);

    std::function<void()> m_changed;
    Ptv::Data::ListenerBridge<1, Ptv::Data::MessageKind::ChildrenInserted | Ptv::Data::MessageKind::ChildrenRemoved
                                     | Ptv::Data::MessageKind::ChildMoved | Ptv::Data::MessageKind::DescendantChanged>
        m_listener;
    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> m_siblings;
};

} // namespace Ptv::MVXDataControl::Behavior
