#pragma once

#include <cstddef>
#include <vector>

namespace Ptv::Platform {

/// The slots one key holds in a list of attaches, the earliest first: the
/// first inline, those of later attaches in a list read from `taken` on. A
/// key attached once costs no allocation besides its table node (a deque
/// would take two, one of 512 bytes, scattered over the heap).
struct SlotPositions
{
    std::size_t first = 0;
    std::vector<std::size_t> later;
    std::size_t taken = 0;

    /// How many slots the key holds.
    std::size_t count() const { return 1 + later.size() - taken; }
    /// The next slot becomes the first; false when there is none.
    bool dropFirst()
    {
        if (taken == later.size())
            return false;
        first = later[taken++];
        if (taken == later.size()) {
            later.clear();
            taken = 0;
        }
        return true;
    }
};

} // namespace Ptv::Platform
