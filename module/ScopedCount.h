#pragma once

namespace Ptv::Module {

/// Counts one more for as long as it lives: marks an emission (or any other
/// run) under way, so that what it reaches can tell it is inside one.
class ScopedCount
{
public:
    explicit ScopedCount(int& count)
        : m_count(count)
    {
        ++m_count;
    }
    ~ScopedCount() { --m_count; }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    int& m_count;
};

} // namespace Ptv::Module
