#pragma once

#include <optional>

#include <QList>
#include <QSharedPointer>
#include <QString>

#include "mvxdatacontrol/io/IDataFormatUpdater.h"
#include "mvxdatacontrol/io/IFeatureUpdater.h"
#include "mvxdatacontrol/io/IPackageUpdater.h"
#include "mvxdatacontrol/io/IVessiumDataImporter.h"
#include "mvxdatacontrol/io/PackageReader.h"

namespace Ptv::MVXDataControl {

/// The steps of the package reader, each working only on its arguments and
/// on the components registered in the component table.
class PackageReader::Impl
{
public:
    using ImporterPtr = QSharedPointer<IVessiumDataImporter>;
    using FormatUpdaterList = QList<QSharedPointer<Ptv::Core::Extensions::IDataFormatUpdater>>;
    using PackageUpdaterList = QList<QSharedPointer<IPackageUpdater>>;
    using FeatureUpdaterList = QList<QSharedPointer<IFeatureUpdater>>;
    using DataVersion = Ptv::Core::Extensions::DataVersion;

    Ptv::MVXData::Content::Package* read(const QUrl& url, const QSharedPointer<Ptv::Core::Msg>& report,
                                         Ptv::Core::ProgressCB* progress, const ConfirmCallback& confirm,
                                         const Converters* converters, bool* updated, int flags) const;

    /// The registered importer that reads the URL (highest version not above
    /// the application's, first registered among equals), or null.
    ImporterPtr findImporter(const QUrl& url) const;
    /// The format updaters applicable to the importer and newer than the
    /// version, ascending; empty for 0.0.0.0.
    FormatUpdaterList getFormatUpdaters(const ImporterPtr& importer, const DataVersion& version) const;
    /// The package updaters newer than the version, ascending; empty for
    /// 0.0.0.0.
    PackageUpdaterList getPackageUpdaters(const DataVersion& version) const;
    /// Format and package updaters newer than the version, ascending; empty
    /// for a null importer.
    UpdaterList getUpdaters(const ImporterPtr& importer, const DataVersion& version) const;
    QSharedPointer<Ptv::Core::Extensions::IUpdater> getLatestUpdater(const ImporterPtr& importer) const;
    QSharedPointer<Ptv::Core::Extensions::IUpdater> getLatestUpdater(const QUrl& url) const;
    /// The last non-zero format version of the list, 0.0.0.0 when none.
    static DataVersion lastFormatVersion(const UpdaterList& updaters);
    DataVersion getCurrentFormatVersion(const QUrl& url) const;
    DataVersion getCurrentFormatVersion(const ImporterPtr& importer) const;

    /// Runs the format updaters over the device in order, each under its
    /// trace entry; false at the first failure (reported).
    static bool applyFormatUpdaters(const FormatUpdaterList& updaters, QIODevice* device,
                                    const QSharedPointer<Ptv::Core::Msg>& report, Ptv::Core::ProgressCB* progress);
    /// Runs the package updaters for one stage, merging each trace entry
    /// with an entry of the same text already in the report; false at the
    /// first failure.
    static bool applyPackageUpdaters(IPackageUpdater::Stage stage, const PackageUpdaterList& updaters,
                                     Ptv::MVXData::Content::Package* package, const QString& url,
                                     const QSharedPointer<Ptv::Core::Msg>& report, Ptv::Core::ProgressCB* progress);
    /// The feature updaters the package's feature versions need, or nothing
    /// when a feature or a version of it is not supported (reported).
    std::optional<FeatureUpdaterList> checkFeatureVersions(Ptv::MVXData::Content::Package* package,
                                                           const QSharedPointer<Ptv::Core::Msg>& report) const;
    static bool applyFeatureUpdaters(const FeatureUpdaterList& updaters, Ptv::MVXData::Content::Package* package,
                                     const QSharedPointer<Ptv::Core::Msg>& report, Ptv::Core::ProgressCB* progress);

    /// The trace text of an updater: its version, " : ", its title.
    static QString traceText(const Ptv::Core::Extensions::IUpdater& updater);
};

} // namespace Ptv::MVXDataControl
