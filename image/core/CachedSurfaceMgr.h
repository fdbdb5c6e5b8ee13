#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include <QString>

namespace Ptv::Surfaces {
class Surface;
}

namespace Ptv::Image::Core {

class CachedSurface;
class ISurfaceStore;

/// Keeps the memory of the cached surfaces it knows under a limit: when the
/// limit is exceeded it unloads the oldest loaded surfaces that nobody else
/// holds to a storage, and loads them back when they are asked for.
class CachedSurfaceMgr
{
public:
    /// The accounting of the manager; all ones in `maxMemory` means no limit.
    struct Stats
    {
        std::uint64_t maxMemory = ~std::uint64_t(0);
        std::uint64_t usedMemory = 0;
        std::uint64_t totalMemory = 0;
        std::uint64_t swappedMemory = 0;
        std::uint64_t surfaceCount = 0;
        std::uint64_t inMemoryCount = 0;
    };

    /// One registered cached surface.
    struct CacheItem
    {
        CachedSurface* owner = nullptr;
        std::uint64_t size = 0;
        /// Empty while loaded; the storage's key while unloaded.
        QString key;
        std::uint64_t peekCount = 0;
        std::uint64_t useCount = 0;
        std::uint64_t loadCount = 0;
        std::uint64_t unloadCount = 0;
    };

    /// What a reservation reaches its manager through: the manager clears it
    /// when it goes, so a reservation that outlives it gives back nothing.
    struct Link
    {
        std::mutex mutex;
        CachedSurfaceMgr* manager = nullptr;
    };

    /// Memory reserved for something other than a surface while it lives.
    class DummyMemory
    {
    public:
        DummyMemory(std::shared_ptr<Link> link, std::uint64_t size);
        ~DummyMemory();
        DummyMemory(const DummyMemory&) = delete;
        DummyMemory& operator=(const DummyMemory&) = delete;
        std::uint64_t size() const { return m_size; }

    private:
        std::shared_ptr<Link> m_link;
        std::uint64_t m_size;
    };

    explicit CachedSurfaceMgr(std::shared_ptr<ISurfaceStore> storage);
    ~CachedSurfaceMgr();
    CachedSurfaceMgr(const CachedSurfaceMgr&) = delete;
    CachedSurfaceMgr& operator=(const CachedSurfaceMgr&) = delete;

    std::shared_ptr<CacheItem> registerSurface(CachedSurface* owner);
    bool unregisterSurface(const std::shared_ptr<CacheItem>& item);
    /// Brings an unloaded item back from the storage into `surface`.
    bool loadSurface(std::shared_ptr<Ptv::Surfaces::Surface>& surface, const std::shared_ptr<CacheItem>& item);
    /// Sets the limit and frees memory down to it at once.
    void setMaxMemory(std::uint64_t bytes);
    Stats getStats() const;
    /// A reservation counted in the used memory until it is destroyed; it may
    /// outlive the manager.
    std::shared_ptr<DummyMemory> allocateDummyMemory(std::uint64_t bytes);
    /// Gives back bytes and one count taken by other means.
    void releaseMemory(std::uint64_t bytes);

private:
    friend class CachedSurface;

    // All called with the lock held.
    void freeMemory(std::uint64_t bytes);
    void enforceLimit();
    bool unloadItem(const std::shared_ptr<CacheItem>& item);
    void purgeExpired();

    /// The handle whose lock this thread holds while it asks the manager for
    /// something; the manager never tries to take that lock again.
    static thread_local const CachedSurface* s_heldHandle;

    mutable std::mutex m_mutex;
    const std::shared_ptr<Link> m_link;
    std::shared_ptr<ISurfaceStore> m_storage;
    std::list<std::weak_ptr<CacheItem>> m_queue;
    Stats m_stats;
};

} // namespace Ptv::Image::Core
