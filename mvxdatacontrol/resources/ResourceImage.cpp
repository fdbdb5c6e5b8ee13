/*
 * Guards one cached surface and one profile text with a single mutex, so that threads can publish
 * and read them concurrently. Each getter locks separately, so two calls in a row may describe
 * different images if setSurface runs between them.
 */
#include "mvxdatacontrol/resources/ResourceImage.h"

#include "image/core/CachedSurface.h"
#include "image/surfaces/Surface.h"

namespace Ptv::Resource {

ResourceImage::ResourceImage()
    : QObject(nullptr)
{
}

ResourceImage::~ResourceImage() = default;

void ResourceImage::setSurface(std::shared_ptr<Ptv::Image::Core::CachedSurface> surface)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Pointers are compared, not pixels: publishing the same cached surface again emits
        // nothing.
        if (surface == m_surface)
            return;
        // The previous image goes here, under the lock: no reader gets it
        // once the new one is published.
        m_surface = std::move(surface);
    }
    // The mutex is not recursive, so a directly connected slot that calls a getter would deadlock
    // if this ran under the lock.
    Q_EMIT modified();
}

std::shared_ptr<Ptv::Image::Core::CachedSurface> ResourceImage::getCachedSurface() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The returned copy shares ownership, so the surface outlives a later replacement here.
    return m_surface;
}

std::shared_ptr<Ptv::Surfaces::Surface> ResourceImage::getSurface() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_surface ? m_surface->getSurface(true, true) : nullptr;
}

Ptv::Surfaces::SurfaceDesc ResourceImage::getImageInfo() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_surface ? m_surface->desc() : Ptv::Surfaces::SurfaceDesc();
}

QSize ResourceImage::getSize() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_surface)
        return QSize();
    const Ptv::Surfaces::SurfaceDesc desc = m_surface->desc();
    return QSize(int(desc.width), int(desc.height));
}

bool ResourceImage::isLoaded() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_surface)
        return false;
    const Ptv::Surfaces::SurfaceDesc desc = m_surface->desc();
    // Both sides must be non-zero: a 1024 by 0 description counts as not loaded.
    return desc.width != 0 && desc.height != 0;
}

void ResourceImage::setProfileDescription(const QString& description)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_profileDescription = description;
}

QString ResourceImage::getProfileDescription() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_profileDescription;
}

} // namespace Ptv::Resource
