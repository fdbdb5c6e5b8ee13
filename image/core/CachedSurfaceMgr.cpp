/*
 * Counts image memory against a limit and, when use exceeds it, moves pixels from the front of a
 * queue out to the storage. Registering a surface, reserving memory and setting the limit end in
 * enforceLimit, which hands the excess to freeMemory, which tries queued items one by one through
 * unloadItem. An item's key gives its state: empty counts as used memory, non-empty as swapped
 * memory kept under that key. m_mutex guards the figures and the queue; threads may call in
 * holding a handle's lock, so unloading only tries such locks and never waits.
 */
#include "image/core/CachedSurfaceMgr.h"

#include "image/core/CachedSurface.h"
#include "image/core/ISurfaceStore.h"
#include "image/surfaces/Surface.h"

namespace Ptv::Image::Core {

thread_local const CachedSurface* CachedSurfaceMgr::s_heldHandle = nullptr;

CachedSurfaceMgr::DummyMemory::DummyMemory(std::shared_ptr<Link> link, std::uint64_t size)
    : m_link(std::move(link)), m_size(size)
{
}

CachedSurfaceMgr::DummyMemory::~DummyMemory()
{
    // The manager cannot finish going while its link is locked here.
    const std::lock_guard<std::mutex> lock(m_link->mutex);
    if (m_link->manager)
        m_link->manager->releaseMemory(m_size);
}

CachedSurfaceMgr::CachedSurfaceMgr(std::shared_ptr<ISurfaceStore> storage)
    : m_link(std::make_shared<Link>()), m_storage(std::move(storage))
{
    m_link->manager = this;
}

CachedSurfaceMgr::~CachedSurfaceMgr()
{
    // Waits for a reservation that is just giving back its bytes; later ones find a null manager.
    const std::lock_guard<std::mutex> lock(m_link->mutex);
    m_link->manager = nullptr;
}

std::shared_ptr<CachedSurfaceMgr::CacheItem> CachedSurfaceMgr::registerSurface(CachedSurface* owner)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto item = std::make_shared<CacheItem>();
    item->owner = owner;
    if (owner) {
        // The stride may be negative, so its magnitude counts: -4096 over 1080 rows gives 4423680
        // bytes. Without an owner the size stays 0.
        const std::int64_t stride = owner->m_desc.stride;
        item->size = std::uint64_t(stride < 0 ? -stride : stride) * owner->m_desc.height;
    }
    m_stats.totalMemory += item->size;
    m_stats.surfaceCount += 1;
    m_stats.usedMemory += item->size;
    m_stats.inMemoryCount += 1;
    m_queue.push_back(item);
    enforceLimit();
    return item;
}

bool CachedSurfaceMgr::unregisterSurface(const std::shared_ptr<CacheItem>& item)
{
    if (!item)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!item->key.isEmpty()) {
        if (m_storage)
            m_storage->remove(item->key);
        item->key.clear();
        m_stats.swappedMemory -= item->size;
    } else {
        m_stats.usedMemory -= item->size;
        m_stats.inMemoryCount -= 1;
    }
    m_stats.totalMemory -= item->size;
    m_stats.surfaceCount -= 1;
    // The queue may still hold the item (it expires with its last holder):
    // a later walk must find no owner to unload, whose handle may be gone.
    item->owner = nullptr;
    return true;
}

bool CachedSurfaceMgr::loadSurface(std::shared_ptr<Ptv::Surfaces::Surface>& surface,
                                   const std::shared_ptr<CacheItem>& item)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_storage || !item || item->key.isEmpty())
        return false;
    // Room is made before loading, but if too little can be unloaded the load still goes ahead and
    // use may pass the limit.
    if (m_stats.usedMemory + item->size > m_stats.maxMemory)
        freeMemory(item->size);
    std::shared_ptr<Ptv::Surfaces::Surface> loaded = m_storage->load(item->key);
    // On failure the item keeps its key and stays counted as swapped, so a later call can try
    // again.
    if (!loaded)
        return false;
    m_queue.push_back(item);
    m_stats.usedMemory += item->size;
    m_stats.inMemoryCount += 1;
    m_storage->remove(item->key);
    item->key.clear();
    m_stats.swappedMemory -= item->size;
    item->loadCount += 1;
    surface = std::move(loaded);
    return true;
}

void CachedSurfaceMgr::setMaxMemory(std::uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stats.maxMemory = bytes;
    enforceLimit();
}

CachedSurfaceMgr::Stats CachedSurfaceMgr::getStats() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stats;
}

std::shared_ptr<CachedSurfaceMgr::DummyMemory> CachedSurfaceMgr::allocateDummyMemory(std::uint64_t bytes)
{
    // Created before the lock is taken: should a later step throw, the lock is released first and
    // the reservation's destructor can then take m_mutex.
    auto reservation = std::make_shared<DummyMemory>(m_link, bytes);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stats.usedMemory += bytes;
    m_stats.inMemoryCount += 1;
    enforceLimit();
    return reservation;
}

void CachedSurfaceMgr::releaseMemory(std::uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stats.usedMemory -= bytes;
    m_stats.inMemoryCount -= 1;
}

void CachedSurfaceMgr::enforceLimit()
{
    if (m_stats.usedMemory > m_stats.maxMemory)
        freeMemory(m_stats.usedMemory - m_stats.maxMemory);
}

void CachedSurfaceMgr::freeMemory(std::uint64_t bytes)
{
    if (bytes == 0)
        return;
    // Clamped at 0 so the unsigned subtraction cannot wrap. With 100 used and 30 to free the
    // target is 70; items of 20 go until 60 remain.
    const std::uint64_t target = bytes < m_stats.usedMemory ? m_stats.usedMemory - bytes : 0;
    // Expired entries are swept only when they seem many: 7 counted against 10 queued triggers it,
    // 9 does not. Reservations count too but have no entry.
    if (!m_queue.empty() && float(m_stats.inMemoryCount) / float(m_queue.size()) < 0.8f)
        purgeExpired();
    for (auto it = m_queue.begin(); it != m_queue.end() && m_stats.usedMemory > target;) {
        const std::shared_ptr<CacheItem> item = it->lock();
        if (!item) {
            it = m_queue.erase(it);
            continue;
        }
        if (unloadItem(item))
            it = m_queue.erase(it);
        else
            ++it;
    }
}

bool CachedSurfaceMgr::unloadItem(const std::shared_ptr<CacheItem>& item)
{
    if (!m_storage)
        return false;
    CachedSurface* owner = item->owner;
    // A handle whose lock this thread or another holds is in use.
    if (!owner || owner == s_heldHandle)
        return false;
    // Trying a std::mutex this thread already owns is undefined, hence the s_heldHandle test
    // first.
    std::unique_lock<std::mutex> ownerLock(owner->m_mutex, std::try_to_lock);
    if (!ownerLock.owns_lock())
        return false;
    std::shared_ptr<Ptv::Surfaces::Surface> copy = owner->m_surface;
    item->peekCount += 1;
    // The handle and `copy` make two references; a third means someone else is using the pixels.
    if (copy.use_count() > 2)
        return false;
    const QString key = m_storage->store(copy);
    // Nothing but peekCount has changed yet, so a refused store leaves the surface loaded and
    // queued.
    if (key.isEmpty())
        return false;
    copy.reset();
    m_stats.usedMemory -= item->size;
    m_stats.inMemoryCount -= 1;
    m_stats.swappedMemory += item->size;
    item->key = key;
    owner->m_surface.reset();
    item->unloadCount += 1;
    return true;
}

void CachedSurfaceMgr::purgeExpired()
{
    m_queue.remove_if([](const std::weak_ptr<CacheItem>& entry) { return entry.expired(); });
}

} // namespace Ptv::Image::Core
