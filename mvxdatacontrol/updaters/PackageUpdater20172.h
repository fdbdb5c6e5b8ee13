#pragma once

#include "mvxdatacontrol/updaters/PackageUpdater.h"

namespace Ptv::MVXDataControl {

/// Package updater 1.1.0.20172: the keys of the curves of curve nodes lose
/// the cached values older versions stored beside their real parameters
/// ("cachedPosition", "cachedLeft", "cachedRight"); one line tells how much
/// went.
class PackageUpdater20172 : public PackageUpdater
{
public:
    PackageUpdater20172(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

protected:
    bool updatePackage(Ptv::MVXData::Content::Package* package, const QString& url,
                       const QSharedPointer<Ptv::Core::Msg>& report) const override;
};

} // namespace Ptv::MVXDataControl
