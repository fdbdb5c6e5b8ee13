#pragma once

#include "mvxdatacontrol/updaters/PackageUpdater.h"

namespace Ptv::MVXData::Content {
class Options;
}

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

    /// Appends an option of that name and value text at the end of the
    /// list, one form per kind of value: text, "true"/"false", a 32-bit
    /// integer, a count, a real (`realOptionText`).
    static void addOption(Ptv::MVXData::Content::Options& options, const QString& name, const QString& value);
    static void addOption(Ptv::MVXData::Content::Options& options, const QString& name, bool value);
    static void addOption(Ptv::MVXData::Content::Options& options, const QString& name, qint32 value);
    static void addOption(Ptv::MVXData::Content::Options& options, const QString& name, qint64 value);
    static void addOption(Ptv::MVXData::Content::Options& options, const QString& name, double value);

protected:
    bool updatePackage(Ptv::MVXData::Content::Package* package, const QString& url,
                       const QSharedPointer<Ptv::Core::Msg>& report) const override;
};

} // namespace Ptv::MVXDataControl
