/*
 * Shares ownership of the manager it is given, keeping it alive at least as long as this
 * parentless object.
 */
#include "image/core/CachedSurfaceMgrComponent.h"

#include "image/core/CachedSurfaceMgr.h"

namespace Ptv::Image::Core {

CachedSurfaceMgrComponent::CachedSurfaceMgrComponent(std::shared_ptr<CachedSurfaceMgr> manager)
    : QObject(nullptr), m_manager(std::move(manager))
{
}

CachedSurfaceMgrComponent::~CachedSurfaceMgrComponent() = default;

} // namespace Ptv::Image::Core
