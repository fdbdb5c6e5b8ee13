#pragma once

#include <QSharedPointer>
#include <QString>

namespace Ptv::Core {
class Msg;
class ProgressCB;
} // namespace Ptv::Core

namespace Ptv::MVXData::Content {
class Option;
class Package;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

/// Knows one optional package feature: whether a version of it that a
/// package declares is supported, and how to update a package for it.
/// Registered in the component table; this program registers none.
class IFeatureUpdater
{
public:
    /// Verdicts of `check`.
    enum Verdict : int {
        /// The option does not concern this updater.
        NotConcerned = 0,
        /// The option names this feature in a version that is not supported.
        Unsupported = 1,
        /// Supported without change.
        Supported = 2,
        /// Supported once the package has been updated.
        NeedsUpdate = 3,
    };

    /// The feature's name, used in messages.
    virtual QString name() const = 0;
    /// The verdict on one option of the package's feature versions (name:
    /// the feature, value: its version).
    virtual int check(const Ptv::MVXData::Content::Option* option) const = 0;
    /// False when the update failed.
    virtual bool update(Ptv::MVXData::Content::Package* package, const QSharedPointer<Ptv::Core::Msg>& report,
                        Ptv::Core::ProgressCB* progress) const = 0;

protected:
    IFeatureUpdater() = default;
    IFeatureUpdater(const IFeatureUpdater&) = default;
    IFeatureUpdater& operator=(const IFeatureUpdater&) = default;
    ~IFeatureUpdater() = default;
};

} // namespace Ptv::MVXDataControl
