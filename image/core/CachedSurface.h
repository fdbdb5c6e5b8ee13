#pragma once

#include <memory>
#include <mutex>

#include "image/core/CachedSurfaceMgr.h"
#include "image/surfaces/SurfaceDesc.h"

namespace Ptv::Surfaces {
class Surface;
}

namespace Ptv::Image::Core {

/// A handle holding one image, in memory or unloaded by its manager, and its
/// description. Without a manager it simply holds its surface.
class CachedSurface
{
public:
    CachedSurface(std::shared_ptr<CachedSurfaceMgr> manager, std::shared_ptr<Ptv::Surfaces::Surface> surface);
    ~CachedSurface();
    CachedSurface(const CachedSurface&) = delete;
    CachedSurface& operator=(const CachedSurface&) = delete;

    /// The surface (null while unloaded); with `load` an unloaded surface is
    /// brought back first. `use` counts a use, else a peek.
    std::shared_ptr<Ptv::Surfaces::Surface> getSurface(bool use, bool load);
    /// Unregisters and empties the handle.
    void clear();
    bool isInMemory() const;
    /// Forgets the loaded surface without telling the manager.
    void dropSurface();
    std::uint64_t byteSize() const;
    Ptv::Surfaces::SurfaceDesc desc() const;

private:
    friend class CachedSurfaceMgr;
    void releaseLocked();

    mutable std::mutex m_mutex;
    std::shared_ptr<CachedSurfaceMgr> m_manager;
    std::shared_ptr<Ptv::Surfaces::Surface> m_surface;
    Ptv::Surfaces::SurfaceDesc m_desc;
    std::shared_ptr<CachedSurfaceMgr::CacheItem> m_item;
};

} // namespace Ptv::Image::Core
