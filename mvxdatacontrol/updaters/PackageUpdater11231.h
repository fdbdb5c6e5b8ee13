#pragma once

#include "mvxdatacontrol/updaters/PackageUpdater.h"

namespace Ptv::MVXDataControl {

/// Package updater 1.1.0.11231: object URLs that name a graph of a
/// compiled-archive dependency (".mvxar") by its label name it by its
/// identifier, the rest of the URL kept. Each archive is read once to list
/// its graphs; the URLs are matched through a table of label-based URLs.
class PackageUpdater11231 : public PackageUpdater
{
public:
    PackageUpdater11231(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

protected:
    bool updatePackage(Ptv::MVXData::Content::Package* package, const QString& url,
                       const QSharedPointer<Ptv::Core::Msg>& report) const override;
};

} // namespace Ptv::MVXDataControl
