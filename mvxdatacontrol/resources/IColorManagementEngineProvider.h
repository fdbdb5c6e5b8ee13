#pragma once

#include <memory>

#include <QSharedPointer>

#include "core/ComponentsTable.h"

namespace Ptv::ColorManagement {
class ColorManagementEngine;
}

namespace Ptv::Image::Core {
class CachedSurfaceMgrComponent;
}

namespace Ptv::MVXDataControl {

/// What a component offers to give the resources' images their colour
/// management: the engine whose default colour space images are converted
/// to. A host registers a Qt object implementing it in the component table;
/// without one, images are published as decoded.
class IColorManagementEngineProvider
{
public:
    virtual ~IColorManagementEngineProvider() = default;
    /// The engine; may be empty.
    virtual std::shared_ptr<Ptv::ColorManagement::ColorManagementEngine> getColorManagementEngine() const = 0;
};

/// The first live colour-management provider of the process-wide component
/// table (or of the given record), or null.
QSharedPointer<IColorManagementEngineProvider> getColorManagementEngineProvider();
QSharedPointer<IColorManagementEngineProvider>
getColorManagementEngineProvider(Ptv::Core::ComponentsTable::Instance* record);

/// The first live surface cache component of the process-wide component
/// table, or null.
QSharedPointer<Ptv::Image::Core::CachedSurfaceMgrComponent> getCachedSurfaceMgrComponent();

} // namespace Ptv::MVXDataControl
