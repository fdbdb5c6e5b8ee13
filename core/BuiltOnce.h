#pragma once

#include <atomic>
#include <mutex>
#include <utility>

namespace Ptv::Core {

/// A value an object builds when first asked for it, once and whole
/// whichever threads ask first: the first request builds it, threads that
/// ask meanwhile wait for the build and get the built value, and once built
/// it never changes, so the reference answered holds as long as its owner.
///
/// The values of one object share one recursive mutex, handed to each
/// request: the build of one value may ask for another of the same object.
/// A request made from inside the value's own build, on the building
/// thread, answers the empty value (a `T` made by default) rather than
/// wait for itself. A build that throws leaves the value unbuilt, and the
/// next request builds again. The build runs under the owner's mutex: it
/// must not ask for a value of another owner whose builds ask for this
/// owner's (the two mutexes would be taken in both orders), nor wait for
/// another thread that may ask for a value of this owner.
template<class T>
class BuiltOnce
{
public:
    BuiltOnce() = default;
    BuiltOnce(const BuiltOnce&) = delete;
    BuiltOnce& operator=(const BuiltOnce&) = delete;

    /// The value, built by `build()` (which answers a `T`) on the first
    /// request; `mutex` is the owner's, the same for every request.
    template<class Build>
    const T& get(std::recursive_mutex& mutex, Build&& build) const
    {
        if (m_built.load(std::memory_order_acquire))
            return m_value;
        const std::lock_guard<std::recursive_mutex> lock(mutex);
        if (m_built.load(std::memory_order_relaxed))
            return m_value;
        if (m_building)
            return empty();
        m_building = true;
        const struct Done
        {
            bool& building;
            ~Done() { building = false; }
        } done{m_building};
        m_value = std::forward<Build>(build)();
        m_built.store(true, std::memory_order_release);
        return m_value;
    }

    /// Whether the value has been built.
    bool isBuilt() const { return m_built.load(std::memory_order_acquire); }

private:
    static const T& empty()
    {
        static const T none{};
        return none;
    }

    // Written once, under the owner's mutex, before `m_built` is set.
    mutable T m_value{};
    mutable std::atomic<bool> m_built{false};
    // Read and written under the owner's mutex only.
    mutable bool m_building = false;
};

} // namespace Ptv::Core
