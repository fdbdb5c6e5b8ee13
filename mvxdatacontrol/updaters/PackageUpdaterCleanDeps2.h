#pragma once

#include "mvxdatacontrol/updaters/PackageUpdaterCleanDeps.h"

namespace Ptv::MVXDataControl {

/// Package updater 1.1.0.15933: the same cleaning once more, for packages
/// saved between the two versions.
class PackageUpdaterCleanDeps2 : public PackageUpdaterCleanDeps
{
public:
    using PackageUpdaterCleanDeps::PackageUpdaterCleanDeps;
};

} // namespace Ptv::MVXDataControl
