#pragma once

// The composition work done on the calling thread (library internal): the
// nodes of prims made and read for opinions, the prims composed and
// dropped, the arcs and chain sites the bookkeeping of a stage works over,
// the layers its stacks take; and apart from it the nodes and names read
// when child names are worked out whole. Deterministic counts (a stage and
// its layers are used by one thread at a time), which the stand-in's tests
// read around an edit to bound what it costs. Apart from them, what the
// roads did with whole prims: the prims composed whole and those the
// stepped arc road took in place, with the arc nodes it put in and took
// out, and (while a test watches) which prims of which stage were composed
// whole and why the stepped road gave one up.

#include "platform/usd/SdfPath.h"

#include <cstdint>
#include <vector>

namespace Ptv::Usd {
class SdfLayer;
}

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

/// What the roads did with whole prims on this thread since it began.
struct PrimRoadWork
{
    /// Prims composed whole (an entry made, the pseudo-root included).
    uint64_t composedWhole = 0;
    /// Prims whose arc edit the stepped road took in place.
    uint64_t stepped = 0;
    /// The nodes the stepped road put in and took out.
    uint64_t arcNodesStepped = 0;
};

/// One prim a stage composed whole, or gave up stepping: the stage by its
/// root layer, and for a prim given up, why (null for a composition).
struct PrimRoadEvent
{
    const SdfLayer* rootLayer = nullptr;
    SdfPath path;
    const char* gaveUp = nullptr;
};

inline thread_local PrimRoadWork primRoadWorkDone;
/// Where the events go while a test watches (null otherwise).
inline thread_local std::vector<PrimRoadEvent>* primRoadEvents = nullptr;

inline const PrimRoadWork& primRoadWork()
{
    return primRoadWorkDone;
}

/// A prim of the stage of that root layer composed whole.
inline void countComposedWhole(const SdfLayer* rootLayer, const SdfPath& path)
{
    ++primRoadWorkDone.composedWhole;
    if (primRoadEvents)
        primRoadEvents->push_back(PrimRoadEvent{rootLayer, path, nullptr});
}

/// The stepped road gave the prim up, to be composed whole when read.
inline void countSteppingGivenUp(const SdfLayer* rootLayer, const SdfPath& path, const char* why)
{
    if (primRoadEvents)
        primRoadEvents->push_back(PrimRoadEvent{rootLayer, path, why});
}

} // namespace Ptv::Usd::Detail
