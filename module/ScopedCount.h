#pragma once

#include <atomic>
#include <memory>

namespace Ptv::Module {

/// Counts one more for as long as it lives: marks an emission (or any other
/// run) under way, so that what it reaches can tell it is inside one. Given
/// the life mark of the object that holds the count, it counts back only
/// while that object lives: a listener of the emission may end the object.
/// The count is a plain `int`, or a `std::atomic<int>` where runs may be
/// under way on several threads at once (a read that counts itself).
template<class Count>
class ScopedCount
{
public:
    explicit ScopedCount(Count& count, const std::shared_ptr<const void>& ownerLife = nullptr)
        : m_count(count)
        , m_ownerLife(ownerLife)
        , m_watchesOwner(ownerLife != nullptr)
    {
        ++m_count;
    }
    ~ScopedCount()
    {
        if (!m_watchesOwner || !m_ownerLife.expired())
            --m_count;
    }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    Count& m_count;
    std::weak_ptr<const void> m_ownerLife;
    bool m_watchesOwner;
};

} // namespace Ptv::Module
