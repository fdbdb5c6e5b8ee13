#include "data/SpareBlocks.h"

#include <array>
#include <new>
#include <vector>

namespace Ptv::Data {

namespace {

/// The thread's kept blocks, one list per size.
struct SpareBlockLists
{
    /// At most this many bytes are kept per size.
    static constexpr std::size_t MaxBytesPerSize = std::size_t(1) << 20;
    static constexpr std::size_t Sizes = 8;

    struct List
    {
        std::size_t size = 0;
        std::vector<void*> blocks;
    };

    SpareBlockLists() = default;
    SpareBlockLists(const SpareBlockLists&) = delete;
    SpareBlockLists& operator=(const SpareBlockLists&) = delete;
    ~SpareBlockLists()
    {
        for (List& list : lists) {
            for (void* block : list.blocks)
                ::operator delete(block);
            list.blocks.clear();
        }
        gone = true;
    }

    /// The list of the size; null when every list serves another size.
    List* listFor(std::size_t size)
    {
        for (List& list : lists) {
            if (list.size == size)
                return &list;
            if (list.size == 0) {
                list.size = size;
                list.blocks.reserve(MaxBytesPerSize / size);
                return &list;
            }
        }
        return nullptr;
    }

    /// Set when the thread's lists have been destroyed (at thread exit):
    /// blocks handed back later are freed.
    static thread_local bool gone;

    std::array<List, Sizes> lists;
};

thread_local bool SpareBlockLists::gone = false;

SpareBlockLists* spareBlockLists()
{
    if (SpareBlockLists::gone)
        return nullptr;
    thread_local SpareBlockLists lists;
    return &lists;
}

} // namespace

void* SpareBlocks::take(std::size_t size)
{
    if (SpareBlockLists* lists = spareBlockLists()) {
        if (SpareBlockLists::List* list = lists->listFor(size); list && !list->blocks.empty()) {
            void* block = list->blocks.back();
            list->blocks.pop_back();
            return block;
        }
    }
    return ::operator new(size);
}

void SpareBlocks::give(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    try {
        if (SpareBlockLists* lists = spareBlockLists()) {
            SpareBlockLists::List* list = lists->listFor(size);
            // The list's room is reserved when it is made: keeping a block
            // does not allocate.
            if (list && (list->blocks.size() + 1) * size <= SpareBlockLists::MaxBytesPerSize &&
                list->blocks.size() < list->blocks.capacity()) {
                list->blocks.push_back(block);
                return;
            }
        }
    } catch (...) {
        // No room for the list itself: the block is freed instead.
    }
    ::operator delete(block);
}

std::size_t SpareBlocks::keptCount(std::size_t size)
{
    SpareBlockLists* lists = spareBlockLists();
    SpareBlockLists::List* list = lists ? lists->listFor(size) : nullptr;
    return list ? list->blocks.size() : 0;
}

} // namespace Ptv::Data
