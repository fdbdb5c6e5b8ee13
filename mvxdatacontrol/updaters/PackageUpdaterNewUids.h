#pragma once

#include "mvxdatacontrol/updaters/PackageUpdater.h"

namespace Ptv::MVXDataControl {

/// Package updater 1.1.0.11829: makes the uids of the package's items
/// (graphs, folders, resources, function graphs, at every folder level)
/// distinct: an item whose uid an earlier item already has gets a fresh one,
/// drawn so that it equals no uid of the package, and each change is
/// reported.
class PackageUpdaterNewUids : public PackageUpdater
{
public:
    PackageUpdaterNewUids(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

protected:
    bool updatePackage(Ptv::MVXData::Content::Package* package, const QString& url,
                       const QSharedPointer<Ptv::Core::Msg>& report) const override;
};

} // namespace Ptv::MVXDataControl
