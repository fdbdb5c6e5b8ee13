#include "data/SmallObjectPool.h"

#include <mutex>
#include <new>

namespace Ptv::Data {

namespace {

constexpr std::size_t kPoolGranule = 8;
constexpr std::size_t kPoolClasses = SmallObjectPool::LargestBlock / kPoolGranule;
constexpr std::size_t kPoolSlabBytes = 64 * 1024;
// Each slab starts with the address of the slab made before it, so that
// every slab stays reachable from its start (a leak checker sees the slabs
// as kept, not as lost), and its blocks follow, 16-aligned.
constexpr std::size_t kPoolSlabHeader = 16;

struct FreeBlock
{
    FreeBlock* next;
};

// The blocks of one size: those freed, then the rest of the newest slab.
// The slab starts 16-aligned, so blocks of a multiple of 16 bytes are too;
// the others hold nothing that needs more than 8.
struct PoolSizeClass
{
    std::mutex mutex;
    FreeBlock* freed = nullptr;
    unsigned char* cursor = nullptr;
    unsigned char* end = nullptr;
    unsigned char* newestSlab = nullptr;
};

// Never destroyed: objects may die after every static object of the
// program has.
PoolSizeClass* poolSizeClasses()
{
    static PoolSizeClass* const classes = new PoolSizeClass[kPoolClasses];
    return classes;
}

std::size_t poolClassIndex(std::size_t size)
{
    return size == 0 ? 0 : (size - 1) / kPoolGranule;
}

} // namespace

void* SmallObjectPool::allocate(std::size_t size)
{
    if (size <= LargestBlock) {
        const std::size_t index = poolClassIndex(size);
        const std::size_t blockSize = (index + 1) * kPoolGranule;
        PoolSizeClass& sizeClass = poolSizeClasses()[index];
        const std::lock_guard<std::mutex> lock(sizeClass.mutex);
        if (FreeBlock* block = sizeClass.freed) {
            sizeClass.freed = block->next;
            return block;
        }
        if (sizeClass.cursor == nullptr || std::size_t(sizeClass.end - sizeClass.cursor) < blockSize) {
            auto* slab = static_cast<unsigned char*>(::operator new(kPoolSlabBytes));
            *reinterpret_cast<unsigned char**>(slab) = sizeClass.newestSlab;
            sizeClass.newestSlab = slab;
            sizeClass.cursor = slab + kPoolSlabHeader;
            sizeClass.end = slab + kPoolSlabBytes;
        }
        void* block = sizeClass.cursor;
        sizeClass.cursor += blockSize;
        return block;
    }
    return ::operator new(size);
}

void SmallObjectPool::release(void* block, std::size_t size) noexcept
{
    if (block == nullptr)
        return;
    if (size <= LargestBlock) {
        PoolSizeClass& sizeClass = poolSizeClasses()[poolClassIndex(size)];
        const std::lock_guard<std::mutex> lock(sizeClass.mutex);
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = sizeClass.freed;
        sizeClass.freed = freed;
        return;
    }
    ::operator delete(block);
}

} // namespace Ptv::Data
