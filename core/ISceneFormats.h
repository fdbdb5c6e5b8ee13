#pragma once

#include <QList>

#include "core/FileFilter.h"

namespace Ptv::Core {

/// What the resource format registry needs of the scene loading service:
/// the formats scene files can be read from. The scene loader manager
/// implements it and is registered in the component table; the core thus
/// learns of scene formats without depending on the scene library.
class ISceneFormats
{
public:
    virtual ~ISceneFormats() = default;
    /// The formats of every scene loader, in loader order.
    virtual QList<FileFilter::Format> sceneFormats() const = 0;
};

} // namespace Ptv::Core
