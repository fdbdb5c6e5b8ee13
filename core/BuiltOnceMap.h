#pragma once

#include "core/BuiltOnce.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace Ptv::Core {

/// Values an object builds per key when first asked for each, once and
/// whole whichever threads ask first: a `BuiltOnce` per key, made on the
/// key's first request, with its rules (the owner's recursive mutex handed
/// to each request, the empty value answered to a request for a key from
/// inside that key's own build, a build that throws leaving its key
/// unbuilt). The reference answered holds as long as the owner.
template<class Key, class Value, class Hash = std::hash<Key>>
class BuiltOnceMap
{
public:
    /// The value of the key, built by `build()` (which answers a `Value`)
    /// on the key's first request.
    template<class Build>
    const Value& get(std::recursive_mutex& mutex, const Key& key, Build&& build) const
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex);
        // Nodes keep their place when the table grows (a build may ask for
        // other keys): the slot holds.
        std::unique_ptr<BuiltOnce<Value>>& slot = m_values[key];
        if (!slot)
            slot = std::make_unique<BuiltOnce<Value>>();
        return slot->get(mutex, std::forward<Build>(build));
    }

private:
    // Read and written under the owner's mutex only.
    mutable std::unordered_map<Key, std::unique_ptr<BuiltOnce<Value>>, Hash> m_values;
};

} // namespace Ptv::Core
