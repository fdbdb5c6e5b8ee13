#pragma once

#include "mvxdatacontrol/updaters/PackageUpdater.h"

namespace Ptv::MVXDataControl {

/// Package updater 1.1.0.14365: instances of the graphs of a library PBR
/// package (a dependency stored below "mvx://materials/pbr/") read their
/// base colour output under its new name: the output binding "diffuse"
/// becomes "basecolor". Works on the file names as stored in the file.
class PackageUpdaterDiffuseToBaseColor : public PackageUpdater
{
public:
    PackageUpdaterDiffuseToBaseColor(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

protected:
    bool updatePackage(Ptv::MVXData::Content::Package* package, const QString& url,
                       const QSharedPointer<Ptv::Core::Msg>& report) const override;
};

} // namespace Ptv::MVXDataControl
