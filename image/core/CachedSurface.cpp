/*
 * Guards one surface with a mutex and reports its use to the manager. The description is a copy
 * kept apart from the surface, so size and format remain known while the pixels are unloaded.
 * Calls that load or unregister run with the mutex held and the handle marked as held by this
 * thread; the mutex is not recursive, so such a call must not re-enter a locking method of the
 * same handle.
 */
#include "image/core/CachedSurface.h"

#include "image/surfaces/Surface.h"

namespace Ptv::Image::Core {

namespace {

// Marks, for the duration of a scope, the handle whose lock this thread holds.
class HeldHandleScope
{
public:
    HeldHandleScope(const CachedSurface*& slot, const CachedSurface* handle)
        : m_slot(slot), m_previous(slot)
    {
        // The earlier mark is saved and later restored, so that scopes for different handles can
        // nest.
        m_slot = handle;
    }
    ~HeldHandleScope() { m_slot = m_previous; }

private:
    const CachedSurface*& m_slot;
    const CachedSurface* m_previous;
};

} // namespace

CachedSurface::CachedSurface(std::shared_ptr<CachedSurfaceMgr> manager,
                             std::shared_ptr<Ptv::Surfaces::Surface> surface)
    : m_manager(std::move(manager)), m_surface(std::move(surface))
{
    if (!m_surface)
        return;
    // Copied before registering, because the manager receives this handle during that call.
    m_desc = m_surface->desc;
    if (m_manager)
        m_item = m_manager->registerSurface(this);
}

CachedSurface::~CachedSurface()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Declared after the lock and therefore destroyed before it, so the mark never outlasts the
    // held mutex.
    const HeldHandleScope held(CachedSurfaceMgr::s_heldHandle, this);
    releaseLocked();
}

std::shared_ptr<Ptv::Surfaces::Surface> CachedSurface::getSurface(bool use, bool load)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const HeldHandleScope held(CachedSurfaceMgr::s_heldHandle, this);
    // Loading needs a non-empty description and a registered item; otherwise the pointer stays
    // null and is returned so.
    if (load && !m_surface && m_desc.width != 0 && m_desc.height != 0 && m_manager && m_item)
        m_manager->loadSurface(m_surface, m_item);
    if (m_item) {
        if (use)
            m_item->useCount += 1;
        else
            m_item->peekCount += 1;
    }
    return m_surface;
}

void CachedSurface::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const HeldHandleScope held(CachedSurfaceMgr::s_heldHandle, this);
    releaseLocked();
}

void CachedSurface::releaseLocked()
{
    // The caller must hold m_mutex. The item is unregistered before it is dropped, and a second
    // call, as from the destructor after clear, finds none and skips this.
    if (m_manager && m_item)
        m_manager->unregisterSurface(m_item);
    m_item.reset();
    m_surface.reset();
    m_desc = Ptv::Surfaces::SurfaceDesc();
}

bool CachedSurface::isInMemory() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Decided by the item's key, not by m_surface: a handle without an item, even an empty one,
    // counts as in memory.
    return !m_item || m_item->key.isEmpty();
}

void CachedSurface::dropSurface()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Item and description stay, so getSurface can still load it again; other owners of the
    // pointer keep their surface.
    m_surface.reset();
}

std::uint64_t CachedSurface::byteSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::int64_t stride = m_desc.stride;
    // The sign of the stride does not matter: -400 with height 10 gives 4000 bytes.
    return std::uint64_t(stride < 0 ? -stride : stride) * m_desc.height;
}

Ptv::Surfaces::SurfaceDesc CachedSurface::desc() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_desc;
}

} // namespace Ptv::Image::Core
