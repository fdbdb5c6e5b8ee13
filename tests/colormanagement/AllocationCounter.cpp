// Counts the allocations of the test process, so that tests can check that
// an operation gives back every block it took.
#include <cstdlib>
#include <new>

#include "ColorTestSupport.h"

std::atomic<long long> ColorTests::AllocationCounter::allocations{0};
std::atomic<long long> ColorTests::AllocationCounter::releases{0};
std::atomic<std::size_t> ColorTests::AllocationCounter::lastSize{0};

void* operator new(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    ++ColorTests::AllocationCounter::allocations;
    ColorTests::AllocationCounter::lastSize = size;
    return block;
}

void operator delete(void* block) noexcept
{
    if (!block)
        return;
    ++ColorTests::AllocationCounter::releases;
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

// The array and non-throwing forms go through the same pair: a runtime that
// provides its own (AddressSanitizer does) would otherwise allocate blocks
// the counting delete then frees.
void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete[](void* block) noexcept
{
    operator delete(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    operator delete(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    operator delete(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    operator delete(block);
}
