// The cached surface manager: accounting, unloading the oldest surfaces
// nobody else holds, loading back, reservations, and handles used from
// several threads.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/core/CachedSurface.h"
#include "image/core/CachedSurfaceMgr.h"
#include "image/core/ISurfaceStore.h"

using namespace Ptv::Image::Core;
using namespace Ptv::Surfaces;

namespace {

// Keeps unloaded surfaces in a map; can be told to refuse.
class MemoryStore : public ISurfaceStore
{
public:
    QString store(const std::shared_ptr<Surface>& surface) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (refuseStore)
            return QString();
        const QString key = QStringLiteral("k%1").arg(++m_next);
        m_stored[key] = surface;
        return key;
    }
    std::shared_ptr<Surface> load(const QString& key) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (refuseLoad)
            return nullptr;
        const auto it = m_stored.find(key);
        return it == m_stored.end() ? nullptr : it->second;
    }
    void remove(const QString& key) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stored.erase(key);
        ++removals;
    }
    std::size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stored.size();
    }

    std::atomic<bool> refuseStore{false};
    std::atomic<bool> refuseLoad{false};
    std::atomic<int> removals{0};

private:
    mutable std::mutex m_mutex;
    std::map<QString, std::shared_ptr<Surface>> m_stored;
    int m_next = 0;
};

// A handle of a 10 x 10 Gray8 surface (100 bytes) that only the handle holds.
std::unique_ptr<CachedSurface> handleOf(const std::shared_ptr<CachedSurfaceMgr>& manager, std::uint32_t bytes = 100)
{
    return std::make_unique<CachedSurface>(manager, ImageTests::patternSurface(bytes, 1, Gray8));
}

} // namespace

TEST(CachedSurfaceMgrTest, AccountingAndUnloadingInQueueOrder)
{
    auto store = std::make_shared<MemoryStore>();
    auto manager = std::make_shared<CachedSurfaceMgr>(store);
    std::vector<std::unique_ptr<CachedSurface>> handles;
    for (int i = 0; i < 5; ++i)
        handles.push_back(handleOf(manager));
    auto stats = manager->getStats();
    EXPECT_EQ(stats.maxMemory, ~std::uint64_t(0));
    EXPECT_EQ(stats.usedMemory, 500u);
    EXPECT_EQ(stats.totalMemory, 500u);
    EXPECT_EQ(stats.surfaceCount, 5u);
    EXPECT_EQ(stats.inMemoryCount, 5u);
    EXPECT_EQ(store->size(), 0u); // no limit, nothing unloaded

    // The second surface is held by a caller: skipped, the next one goes.
    const auto held = handles[1]->getSurface(true, true);
    manager->setMaxMemory(300);
    stats = manager->getStats();
    EXPECT_EQ(stats.usedMemory, 300u);
    EXPECT_EQ(stats.swappedMemory, 200u);
    EXPECT_EQ(stats.inMemoryCount, 3u);
    EXPECT_FALSE(handles[0]->isInMemory());
    EXPECT_TRUE(handles[1]->isInMemory());
    EXPECT_FALSE(handles[2]->isInMemory());
    EXPECT_TRUE(handles[3]->isInMemory());
    EXPECT_EQ(handles[0]->getSurface(false, false), nullptr);
    EXPECT_EQ(handles[0]->desc().width, 100u); // the description stays

    // Loading back: 300 used, limit 300, a 100-byte item frees 100 first.
    const auto back = handles[0]->getSurface(true, true);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->desc.width, 100u);
    stats = manager->getStats();
    EXPECT_EQ(stats.usedMemory, 300u);
    EXPECT_EQ(stats.swappedMemory, 200u);
    EXPECT_TRUE(handles[0]->isInMemory());
    EXPECT_FALSE(handles[3]->isInMemory());

    // Destroying an unloaded handle removes its key from the storage.
    const int removals = store->removals;
    handles[2].reset();
    stats = manager->getStats();
    EXPECT_EQ(store->removals, removals + 1);
    EXPECT_EQ(stats.swappedMemory, 100u);
    EXPECT_EQ(stats.totalMemory, 400u);
    EXPECT_EQ(stats.surfaceCount, 4u);
}

TEST(CachedSurfaceMgrTest, HeldSurfacesReservationsAndRefusals)
{
    auto store = std::make_shared<MemoryStore>();
    auto manager = std::make_shared<CachedSurfaceMgr>(store);
    auto a = handleOf(manager);
    auto held = a->getSurface(true, true);
    manager->setMaxMemory(50);
    EXPECT_TRUE(a->isInMemory()); // held by this test: never unloaded
    held.reset();
    auto reservation = manager->allocateDummyMemory(10); // the next freeing may unload it now
    EXPECT_FALSE(a->isInMemory());
    auto stats = manager->getStats();
    EXPECT_EQ(stats.usedMemory, 10u);
    EXPECT_EQ(stats.inMemoryCount, 1u);
    reservation.reset();
    stats = manager->getStats();
    EXPECT_EQ(stats.usedMemory, 0u);
    EXPECT_EQ(stats.inMemoryCount, 0u);

    // A storage that cannot load leaves the item unloaded; one that cannot
    // store leaves it loaded; the numbers stay consistent.
    store->refuseLoad = true;
    EXPECT_EQ(a->getSurface(true, true), nullptr);
    EXPECT_FALSE(a->isInMemory());
    store->refuseLoad = false;
    store->refuseStore = true;
    manager->setMaxMemory(~std::uint64_t(0));
    EXPECT_NE(a->getSurface(true, true), nullptr);
    auto b = handleOf(manager);
    manager->setMaxMemory(0);
    EXPECT_TRUE(b->isInMemory());
    stats = manager->getStats();
    EXPECT_EQ(stats.usedMemory, 200u);
    EXPECT_EQ(stats.swappedMemory, 0u);

    // A handle whose description has no width never loads.
    CachedSurface empty(manager, nullptr);
    EXPECT_EQ(empty.getSurface(true, true), nullptr);
    EXPECT_TRUE(empty.isInMemory());
    // Without a manager a handle simply holds its surface.
    CachedSurface plain(nullptr, ImageTests::patternSurface(3, 3, RGBA8));
    EXPECT_NE(plain.getSurface(false, false), nullptr);
    EXPECT_EQ(plain.byteSize(), 36u);
    plain.clear();
    EXPECT_EQ(plain.getSurface(true, true), nullptr);
    EXPECT_EQ(plain.desc().width, 0u);
}

TEST(CachedSurfaceMgrTest, ThreadsLoadingWhileTheLimitMoves)
{
    // Handles loaded back on several threads while another thread moves the
    // limit: no thread waits on another for ever, and the books balance.
    auto store = std::make_shared<MemoryStore>();
    auto manager = std::make_shared<CachedSurfaceMgr>(store);
    std::vector<std::unique_ptr<CachedSurface>> handles;
    for (int i = 0; i < 16; ++i)
        handles.push_back(handleOf(manager));
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2000; ++round) {
                auto surface = handles[std::size_t((round * 7 + t) % 16)]->getSurface(true, true);
                if (surface) {
                    EXPECT_EQ(surface->desc.width, 100u);
                }
            }
        });
    }
    threads.emplace_back([&] {
        for (int round = 0; !stop; ++round)
            manager->setMaxMemory(std::uint64_t(200 + (round % 10) * 100));
    });
    for (std::size_t t = 0; t < 4; ++t)
        threads[t].join();
    stop = true;
    threads.back().join();
    const auto stats = manager->getStats();
    EXPECT_EQ(stats.totalMemory, 1600u);
    EXPECT_EQ(stats.usedMemory + stats.swappedMemory, 1600u);
    EXPECT_EQ(stats.surfaceCount, 16u);
    handles.clear();
    EXPECT_EQ(manager->getStats().totalMemory, 0u);
    EXPECT_EQ(store->size(), 0u);
}

TEST(CachedSurfaceMgrTest, AnUnregisteredItemIsNeverUnloaded)
{
    // An item unregistered while someone still holds it stays in the queue
    // until it expires: the walk that frees memory meets it, and must
    // neither unload its former owner (whose handle may be gone) nor
    // account for it a second time.
    auto store = std::make_shared<MemoryStore>();
    auto manager = std::make_shared<CachedSurfaceMgr>(store);
    CachedSurface owner(nullptr, ImageTests::patternSurface(100, 1, Gray8));
    const std::shared_ptr<CachedSurfaceMgr::CacheItem> item = manager->registerSurface(&owner);
    ASSERT_EQ(item->owner, &owner);
    EXPECT_EQ(manager->getStats().usedMemory, 100u);
    ASSERT_TRUE(manager->unregisterSurface(item));
    EXPECT_EQ(item->owner, nullptr);

    manager->setMaxMemory(0);
    const auto stats = manager->getStats();
    EXPECT_EQ(stats.usedMemory, 0u);
    EXPECT_EQ(stats.swappedMemory, 0u);
    EXPECT_EQ(stats.inMemoryCount, 0u);
    EXPECT_EQ(store->size(), 0u);
    EXPECT_TRUE(item->key.isEmpty());
    EXPECT_NE(owner.getSurface(false, false), nullptr);
}

namespace {

// Blocks an allocator gave back, kept zeroed until the end of a test: what
// writes into an object after its end shows there.
struct KeptBlocks
{
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    ~KeptBlocks()
    {
        for (const auto& [block, size] : blocks)
            ::operator delete(block);
    }
    bool allZero() const
    {
        for (const auto& [block, size] : blocks) {
            if (std::any_of(block, block + size, [](unsigned char b) { return b != 0; }))
                return false;
        }
        return true;
    }
};

template <typename T>
struct KeepingAllocator
{
    using value_type = T;
    explicit KeepingAllocator(KeptBlocks* kept) : kept(kept) {}
    template <typename U>
    KeepingAllocator(const KeepingAllocator<U>& other) : kept(other.kept)
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n)
    {
        // A zeroed mutex is an unlocked one: a late locker does not hang.
        std::memset(static_cast<void*>(p), 0, n * sizeof(T));
        kept->blocks.push_back({reinterpret_cast<unsigned char*>(p), n * sizeof(T)});
    }
    template <typename U>
    bool operator==(const KeepingAllocator<U>& other) const
    {
        return kept == other.kept;
    }
    KeptBlocks* kept;
};

} // namespace

TEST(CachedSurfaceMgrTest, AReservationOutlivingItsManagerGivesBackNothing)
{
    KeptBlocks kept;
    auto manager = std::allocate_shared<CachedSurfaceMgr>(KeepingAllocator<CachedSurfaceMgr>(&kept), nullptr);
    auto early = manager->allocateDummyMemory(7);
    auto late = manager->allocateDummyMemory(10);
    early.reset();
    EXPECT_EQ(manager->getStats().usedMemory, 10u);
    EXPECT_EQ(manager->getStats().inMemoryCount, 1u);

    manager.reset();
    ASSERT_EQ(kept.blocks.size(), 1u);
    late.reset();
    EXPECT_TRUE(kept.allZero());
}

TEST(CachedSurfaceMgrTest, ReservationsEndingOnAnotherThreadWhileTheManagerGoes)
{
    // One thread drops the last holder of the manager while another ends
    // its reservations: each either gives its memory back before the
    // manager goes or finds none, and nothing is read after it has gone.
    for (int round = 0; round < 50; ++round) {
        auto manager = std::make_shared<CachedSurfaceMgr>(nullptr);
        std::vector<std::shared_ptr<CachedSurfaceMgr::DummyMemory>> reservations;
        for (int i = 0; i < 64; ++i)
            reservations.push_back(manager->allocateDummyMemory(std::uint64_t(i + 1)));
        std::atomic<bool> go{false};
        std::thread ending([&] {
            while (!go.load())
                std::this_thread::yield();
            for (auto& reservation : reservations)
                reservation.reset();
        });
        go.store(true);
        for (int i = 0; i < round % 8; ++i)
            std::this_thread::yield();
        manager.reset();
        ending.join();
    }
}
