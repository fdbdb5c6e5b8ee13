#pragma once

#include "mvxdatacontrol/updaters/PackageUpdater.h"

namespace Ptv::MVXDataControl {

/// Package updater 1.1.0.20173: the baking settings older packages stored
/// as Base64 streams become plain options. A scene resource's set-up
/// ("BakingSceneResourceOptions") becomes options named by paths
/// ("bakingresourcemodel/converters/1/identifier", ...); each resource a
/// baking produced ("BakingResourceOptions") gets the identifier of the
/// baker that produced it, paired by converter id with the bakers of the
/// scene resources, in document order. A value that cannot be decoded is
/// left as it is.
class PackageUpdater20173 : public PackageUpdater
{
public:
    PackageUpdater20173(const Ptv::Core::Extensions::DataVersion& version, quint8 options);

    /// The text of a real option: "%f" (six decimals), or the shortest
    /// exact form when six decimals would change the value.
    static QString realOptionText(double value);

protected:
    bool updatePackage(Ptv::MVXData::Content::Package* package, const QString& url,
                       const QSharedPointer<Ptv::Core::Msg>& report) const override;
};

} // namespace Ptv::MVXDataControl
