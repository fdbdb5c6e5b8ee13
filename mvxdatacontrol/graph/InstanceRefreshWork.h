#pragma once

// The work an instance node's controller did on the calling thread to bring
// its description, connectors and parameter controllers in step with the
// graph it instances (library internal): a whole build counts the outputs
// and inputs it describes, a refresh in place the items it changed, each
// refresh one besides. A deterministic count, which the tests read around
// an edit to bound what following it cost.

#include <cstdint>

namespace Ptv::MVXDataControl::Detail {

inline thread_local std::uint64_t instanceRefreshWorkDone = 0;

/// The count on this thread since it began.
inline std::uint64_t instanceRefreshWork()
{
    return instanceRefreshWorkDone;
}

/// Counts work done.
inline void countInstanceRefreshWork(std::uint64_t units)
{
    instanceRefreshWorkDone += units;
}

} // namespace Ptv::MVXDataControl::Detail
