#pragma once

// What this machine itself gives for the two simplest linear loops, so that
// a scaling figure of ours can be read against the hardware's own: page
// faults, allocator bookkeeping and cache misses all grow when a working
// set outgrows the caches, whatever the code does.

#include <cstddef>

namespace Ptv::Bench {

/// Times (best of five, seconds) of plain loops over n objects of a given
/// size, and of the same loops over 10n.
class MachineBaseline
{
public:
    /// Measures both loops at n and 10n objects of objectBytes bytes.
    MachineBaseline(int n, std::size_t objectBytes);

    /// n fresh heap blocks, each written once (its first cache line), then
    /// freed: what allocating the objects of an edit costs at least.
    double allocationRatio() const { return m_allocateLarge / m_allocateSmall; }
    /// One cache line read from each of n blocks already allocated: what
    /// walking the objects of a list costs at least.
    double walkRatio() const { return m_walkLarge / m_walkSmall; }

    /// One line on standard output: the two ratios with their times.
    void print() const;

private:
    int m_n;
    std::size_t m_objectBytes;
    double m_allocateSmall = 0;
    double m_allocateLarge = 0;
    double m_walkSmall = 0;
    double m_walkLarge = 0;
};

} // namespace Ptv::Bench
