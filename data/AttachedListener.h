#pragma once

#include <concepts>
#include <cstddef>
#include <utility>

#include "data/ListenerBase.h"
#include "data/BaseObject.h"
#include "data/DataPointerBox.h"

namespace Ptv::Data {

/// A listener class all of whose listeners have one priority, which it
/// names (the classes derived from `ListenerSimple`).
template <typename T>
concept FixedPriorityListener = requires {
    { T::kPriority } -> std::convertible_to<ListenerPriority>;
};

/// The position of the first entry of the object's listener table whose
/// priority is not below the given one (the table is in ascending priority
/// order), found by halves; entries whose listener died are passed over.
inline std::size_t firstListenerOfPriority(const BaseObject& object, ListenerPriority priority)
{
    std::size_t low = 0;
    std::size_t high = object.listenerCount();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        std::size_t probe = middle;
        const ListenerBase* listener = nullptr;
        while (probe < high && !(listener = object.listenerAt(probe)))
            ++probe;
        if (listener && listener->priority() < priority)
            low = probe + 1;
        else
            high = middle;
    }
    return low;
}

/// The first listener of the object's listener table that is a T, in table
/// order; null when there is none or for null. For a class of one priority
/// only the entries of that priority are looked at: the listeners that many
/// clients register on one object (every instance of a graph on the graph)
/// stand elsewhere in the table.
template <typename T>
T* findAttachedListener(const BaseObject* object)
{
    if (!object)
        return nullptr;
    const std::size_t count = object->listenerCount();
    std::size_t first = 0;
    if constexpr (FixedPriorityListener<T>)
        first = firstListenerOfPriority(*object, T::kPriority);
    for (std::size_t i = first; i < count; ++i) {
        ListenerBase* listener = object->listenerAt(i);
        if (!listener)
            continue;
        if constexpr (FixedPriorityListener<T>) {
            if (listener->priority() != T::kPriority)
                return nullptr;
        }
        if (auto* found = dynamic_cast<T*>(listener))
            return found;
    }
    return nullptr;
}

/// The object's T listener, or a new one made by `create` and registered on
/// the object when it has none, then handed to `attached` (a listener that
/// starts work once it is the object's: whoever looks for it meanwhile finds
/// this one); null for null, and null when the work of `attached` ended the
/// new listener (a slot deleted the object that owns it).
template <typename T, typename Create, typename Attached>
T* findOrAttachListener(BaseObject* object, Create&& create, Attached&& attached)
{
    if (!object)
        return nullptr;
    if (T* existing = findAttachedListener<T>(object))
        return existing;
    T* listener = create();
    object->addListener(*listener);
    const DataPointerBox<T> kept(listener);
    attached(*listener);
    return kept.get();
}

/// The object's T listener, or a new one made by `create` and registered on
/// the object when it has none; null for null.
template <typename T, typename Create>
T* findOrAttachListener(BaseObject* object, Create&& create)
{
    return findOrAttachListener<T>(object, std::forward<Create>(create), [](T&) {});
}

} // namespace Ptv::Data
