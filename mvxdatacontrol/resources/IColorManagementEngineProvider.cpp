/*
 * Fetches components from the component table by type: the provider overload without a record
 * passes the process-wide instance to the other overload, so both share one lookup, while the
 * surface cache lookup takes no record at all.
 */
#include "mvxdatacontrol/resources/IColorManagementEngineProvider.h"

#include "image/core/CachedSurfaceMgrComponent.h"

namespace Ptv::MVXDataControl {

QSharedPointer<IColorManagementEngineProvider> getColorManagementEngineProvider()
{
    return getColorManagementEngineProvider(Ptv::Core::ComponentsTable::instance());
}

QSharedPointer<IColorManagementEngineProvider>
getColorManagementEngineProvider(Ptv::Core::ComponentsTable::Instance* record)
{
    return Ptv::Core::ComponentsTable::getComponent<IColorManagementEngineProvider>(record);
}

QSharedPointer<Ptv::Image::Core::CachedSurfaceMgrComponent> getCachedSurfaceMgrComponent()
{
    return Ptv::Core::ComponentsTable::getComponent<Ptv::Image::Core::CachedSurfaceMgrComponent>();
}

} // namespace Ptv::MVXDataControl
