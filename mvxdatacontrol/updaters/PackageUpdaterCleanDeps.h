#pragma once

#include "mvxdatacontrol/updaters/PackageUpdater.h"

namespace Ptv::MVXDataControl {

/// Package updater 1.1.0.11517: removes the dependencies that no object URL
/// of the package uses. A URL that names a dependency by uid decides for
/// that dependency alone; a URL without one keeps every dependency in which
/// it designates an object (a dependency that cannot be read is kept).
class PackageUpdaterCleanDeps : public PackageUpdater
{
public:
    PackageUpdaterCleanDeps(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

protected:
    bool updatePackage(Ptv::MVXData::Content::Package* package, const QString& url,
                       const QSharedPointer<Ptv::Core::Msg>& report) const override;
};

} // namespace Ptv::MVXDataControl
