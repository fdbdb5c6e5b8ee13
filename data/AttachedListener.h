#pragma once

#include <cstddef>
#include <utility>

#include "data/BaseObject.h"
#include "data/DataPointerBox.h"

namespace Ptv::Data {

/// The first listener of the object's listener table that is a T, in table
/// order; null when there is none or for null.
template <typename T>
T* findAttachedListener(const BaseObject* object)
{
    if (!object)
        return nullptr;
    const std::size_t count = object->listenerCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (auto* listener = dynamic_cast<T*>(object->listenerAt(i)))
            return listener;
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
