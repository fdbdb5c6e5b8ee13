#pragma once

#include "mvxdatacontrol/updaters/PackageUpdater.h"

namespace Ptv::MVXDataControl {

/// Package updater 1.1.0.15151 ("Engine V4"): blend nodes get their
/// opacity as "opacitymult" (or lose it when the opacity input is
/// connected), FX-map quadrants that use an input image get the pattern
/// type 1 and the image index apart, and the sampler functions "samplelum"
/// and "samplecol" keep their data as an integer pair. Each of the three
/// passes reports how many objects it changed.
class PackageUpdaterEngineV4 : public PackageUpdater
{
public:
    PackageUpdaterEngineV4(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

protected:
    bool updatePackage(Ptv::MVXData::Content::Package* package, const QString& url,
                       const QSharedPointer<Ptv::Core::Msg>& report) const override;
};

} // namespace Ptv::MVXDataControl
