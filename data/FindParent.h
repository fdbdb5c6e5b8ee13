#pragma once

#include "data/BaseObject.h"

namespace Ptv::Data {

/// The object itself when it is a T, else the nearest ancestor that is one
/// (following the parent links); null when there is none or for null.
template <typename T>
T* findParent(const BaseObject* object)
{
    for (const BaseObject* current = object; current; current = current->parent()) {
        if (auto* found = dynamic_cast<const T*>(current))
            return const_cast<T*>(found);
    }
    return nullptr;
}

/// Whether the object's direct parent exists and is a T.
template <typename T>
bool isParentOfType(const BaseObject* object)
{
    return object && object->parent() && dynamic_cast<const T*>(object->parent()) != nullptr;
}

} // namespace Ptv::Data
