#pragma once

#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Ptv::Core {

/// Values an object builds per key when first asked for each, once and
/// whole whichever threads ask first: the first request of a key builds its
/// value, threads asking meanwhile wait and get it, and the value of a key
/// never changes once built, so the reference answered holds as long as the
/// owner. The keyed form of `BuiltOnce`, with the same rules: the owner's
/// recursive mutex is handed to each request, a request for a key made from
/// inside that key's own build answers the empty value, and a build that
/// throws leaves its key unbuilt.
template<class Key, class Value, class Hash = std::hash<Key>>
class BuiltOnceMap
{
public:
    BuiltOnceMap() = default;
    BuiltOnceMap(const BuiltOnceMap&) = delete;
    BuiltOnceMap& operator=(const BuiltOnceMap&) = delete;

    /// The value of the key, built by `build()` (which answers a `Value`)
    /// on the key's first request.
    template<class Build>
    const Value& get(std::recursive_mutex& mutex, const Key& key, Build&& build) const
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex);
        if (const auto found = m_values.find(key); found != m_values.end())
            return found->second;
        if (!m_building.insert(key).second)
            return empty();
        const struct Done
        {
            std::unordered_set<Key, Hash>& building;
            const Key& key;
            ~Done() { building.erase(key); }
        } done{m_building, key};
        Value value = std::forward<Build>(build)();
        // Nodes keep their place when the table grows: the reference holds.
        return m_values.emplace(key, std::move(value)).first->second;
    }

private:
    static const Value& empty()
    {
        static const Value none{};
        return none;
    }

    // Read and written under the owner's mutex only.
    mutable std::unordered_map<Key, Value, Hash> m_values;
    mutable std::unordered_set<Key, Hash> m_building;
};

} // namespace Ptv::Core
