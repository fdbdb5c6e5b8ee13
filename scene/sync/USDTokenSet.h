#pragma once

#include <atomic>

namespace Ptv::SceneGraph {

/// Access to a process-wide token set, built on first use from any thread:
/// a thread that finds the set missing builds one and publishes it with a
/// compare-and-swap; a thread that loses the race frees its copy and takes
/// the published one. The set is never destroyed or rebuilt.
template <class TokenSet>
class USDTokenSetAccess
{
public:
    const TokenSet* operator->() const { return get(); }
    const TokenSet& operator*() const { return *get(); }

    static const TokenSet* get()
    {
        const TokenSet* current = instance().load(std::memory_order_acquire);
        if (current)
            return current;
        const TokenSet* made = new TokenSet();
        const TokenSet* expected = nullptr;
        if (instance().compare_exchange_strong(expected, made, std::memory_order_acq_rel))
            return made;
        delete made;
        return expected;
    }

private:
    static std::atomic<const TokenSet*>& instance()
    {
        static std::atomic<const TokenSet*> published{nullptr};
        return published;
    }
};

} // namespace Ptv::SceneGraph
