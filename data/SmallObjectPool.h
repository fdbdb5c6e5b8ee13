#pragma once

#include <cstddef>

namespace Ptv::Data {

/// Memory of data objects and of list links. A tree holds a great many
/// small blocks, all allocated as it is read and freed together with it:
/// here blocks of one size (a multiple of 8 bytes, up to `LargestBlock`)
/// are cut from slabs of their own, without the per-block header of the
/// general allocator, and a freed block serves the next one of its size.
/// Slabs stay with the process. Thread-safe.
///
/// In builds with AddressSanitizer (and the other memory sanitizers) every
/// block comes from the general allocator, whose checks of freed and
/// overrun memory the pool would hide.
class SmallObjectPool
{
public:
    /// Blocks larger than this come from the general allocator.
    static constexpr std::size_t LargestBlock = 1024;

    /// Whether blocks come from the pool in this build.
    static bool isActive();

    /// A block of at least `size` bytes, aligned for any object of that
    /// size; throws std::bad_alloc when no memory is left.
    static void* allocate(std::size_t size);
    /// Returns a block allocated with the same `size`.
    static void release(void* block, std::size_t size) noexcept;
};

} // namespace Ptv::Data
