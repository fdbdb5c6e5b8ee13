#pragma once

#include "core/DataVersion.h"

namespace Ptv::MVXDataControl {

/// The application's own data version, 3.0.0.0: no importer or updater of a
/// higher version is ever chosen, and the importers and version readers
/// answer it as theirs.
constexpr Ptv::Core::Extensions::DataVersion currentDataVersion()
{
    return Ptv::Core::Extensions::DataVersion(3, 0, 0, 0);
}

} // namespace Ptv::MVXDataControl
