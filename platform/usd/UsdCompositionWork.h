#pragma once

// The composition work done on the calling thread (library internal): the
// nodes of prims made and read for opinions, the prims composed and
// dropped, the arcs and chain sites the bookkeeping of a stage works over,
// the layers its stacks take; and apart from it the nodes and names read
// when child names are worked out whole. Deterministic counts (a stage and
// its layers are used by one thread at a time), which the stand-in's tests
// read around an edit to bound what it costs.

#include <cstdint>

namespace Ptv::Usd::Detail {

inline thread_local uint64_t compositionWorkDone = 0;
inline thread_local uint64_t childNameWorkDone = 0;

/// The count on this thread since it began.
inline uint64_t compositionWork()
{
    return compositionWorkDone;
}

/// Counts work done.
inline void countCompositionWork(uint64_t units = 1)
{
    compositionWorkDone += units;
}

/// The nodes and names read on this thread to work child names out whole.
inline uint64_t childNameWork()
{
    return childNameWorkDone;
}

inline void countChildNameWork(uint64_t units = 1)
{
    childNameWorkDone += units;
}

} // namespace Ptv::Usd::Detail
