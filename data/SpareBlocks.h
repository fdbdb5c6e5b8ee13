#pragma once

#include <cstddef>
#include <new>

namespace Ptv::Data {

/// Raw memory blocks that the modification machinery (item records,
/// delivery queues) gives back when a modification ends, kept by the thread
/// for the next one instead of being freed. A large edit then neither
/// faults in fresh pages for its records each time nor frees long runs of
/// blocks at its end. Blocks are kept per size (up to eight sizes) and up to
/// a bound per size; beyond it, and after the thread's store is gone, they
/// are freed as usual.
class SpareBlocks
{
public:
    /// A block of `size` bytes (aligned for any fundamental type), reused
    /// when one is kept.
    static void* take(std::size_t size);
    /// Hands back a block that `take` gave for the same size.
    static void give(void* block, std::size_t size) noexcept;
    /// The number of blocks of the size kept now (for tests).
    static std::size_t keptCount(std::size_t size);
};

/// Allocator of single objects from `SpareBlocks` (for `std::allocate_shared`
/// of the records a modification makes by the thousand).
template <typename T>
class SpareBlockAllocator
{
public:
    using value_type = T;

    SpareBlockAllocator() = default;
    template <typename U>
    SpareBlockAllocator(const SpareBlockAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count != 1)
            return static_cast<T*>(::operator new(count * sizeof(T)));
        return static_cast<T*>(SpareBlocks::take(sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept
    {
        if (count != 1) {
            ::operator delete(block);
            return;
        }
        SpareBlocks::give(block, sizeof(T));
    }

    template <typename U>
    bool operator==(const SpareBlockAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace Ptv::Data
