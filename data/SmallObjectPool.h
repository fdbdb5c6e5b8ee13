#pragma once

#include <cstddef>
#include <new>

#include "core/Sanitizers.h"

// Builds with a memory sanitizer give data objects the general allocator.
#if defined(KESTRUNE_SANITIZER)
#define PTV_DATA_OBJECTS_FROM_POOL 0
#endif
#ifndef PTV_DATA_OBJECTS_FROM_POOL
#define PTV_DATA_OBJECTS_FROM_POOL 1
#endif

namespace Ptv::Data {

/// Memory of data objects and of list links. A tree holds a great many
/// small blocks, all allocated as it is read and freed together with it:
/// here blocks of one size (a multiple of 8 bytes, up to `LargestBlock`)
/// are cut from slabs of their own, without the per-block header of the
/// general allocator, and a freed block serves the next one of its size.
/// Slabs stay with the process. Thread-safe.
///
/// Data objects and list links take their memory through `allocateObject`
/// and `releaseObject`: from the pool, except in builds with
/// AddressSanitizer (and the other memory sanitizers), where they come from
/// the general allocator, whose checks of freed and overrun memory the pool
/// would hide.
class SmallObjectPool
{
public:
    /// Blocks larger than this come from the general allocator.
    static constexpr std::size_t LargestBlock = 1024;

    /// A block of at least `size` bytes, aligned for any object of that
    /// size; throws std::bad_alloc when no memory is left.
    static void* allocate(std::size_t size);
    /// Returns a block allocated with the same `size`.
    static void release(void* block, std::size_t size) noexcept;

    /// Whether data objects and list links come from the pool in this build.
    static constexpr bool servesObjects() { return PTV_DATA_OBJECTS_FROM_POOL != 0; }
    /// The memory of a data object or list link, and its return.
    static void* allocateObject(std::size_t size)
    {
        if constexpr (servesObjects())
            return allocate(size);
        else
            return ::operator new(size);
    }
    static void releaseObject(void* block, std::size_t size) noexcept
    {
        if constexpr (servesObjects())
            release(block, size);
        else
            ::operator delete(block);
    }
};

} // namespace Ptv::Data
