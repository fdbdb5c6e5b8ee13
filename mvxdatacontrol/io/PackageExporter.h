#pragma once

#include "core/FileDoor.h"
#include "core/UrlAliases.h"
#include "data/DataPointerBox.h"

#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ptv::Core {
class FilePathMgr;
class ProgressTask;
} // namespace Ptv::Core

namespace Ptv::MVXData::Content {
class Package;
}

namespace Ptv::MVXDataControl {

class PackagesListManager;

/// Copies loaded packages with everything they refer to (dependency
/// packages, resource files) into self-contained folders, one export job
/// per package, and optionally packs them into a 7z archive "%1_%2.7z" in
/// the destination folder (%1 the export folder's name, or "packages" for
/// several; %2 the local date and time "yyyy_MM_dd_hh-mm-ss").
class PackageExporter
{
public:
    using PackageBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>;

    /// Result codes of `exportPackages`.
    enum Code : int {
        Exported = 0,
        NoPackagesList = 1,
        ExportFailed = 2,
        ArchiveFailed = 3,
        /// Referenced files are missing from the export;
        /// `Result::missingFiles` names them. The export is there (and
        /// archived when asked) unless `Destination::keepIncomplete` is
        /// false: then nothing of it is (`Result::exported` is false).
        ExportIncomplete = 4,
    };

    struct Destination
    {
        QString directory;
        bool buildArchive = false;
        /// Whether an export with missing files is kept; when not, what it
        /// wrote is removed and an earlier export it replaced comes back.
        bool keepIncomplete = true;
    };

    struct Result
    {
        bool exported = false;
        /// Absolute path of the folder holding the exported package.
        QString directory;
        /// Absolute path of the archive in the destination folder; empty
        /// without an archive.
        QString archive;
        /// Referenced files that could not be exported.
        QStringList missingFiles;
        /// Why, for those of `missingFiles` whose copy failed (a file that
        /// is not there has none).
        QHash<QString, QString> missingCauses;
        /// The files the export wrote into `directory`, relative to it (its
        /// marker file is not one of them): what an archive of it holds.
        QStringList files;
    };

    /// A null file-path manager gives a default one (every reference
    /// written relative); the progress task is not owned and may be null.
    PackageExporter(const Ptv::Core::UrlAliases& aliases, QSharedPointer<PackagesListManager> packagesList,
                    std::shared_ptr<Ptv::Core::FilePathMgr> filePathMgr, Ptv::Core::ProgressTask* progressTask);
    ~PackageExporter();

    PackageExporter(const PackageExporter&) = delete;
    PackageExporter& operator=(const PackageExporter&) = delete;

    /// Exports one package; one of the codes above. With an archive the
    /// export goes through a temporary folder that is removed afterwards,
    /// and the destination folder receives only the archive. A failed
    /// export leaves nothing in the destination folder (an earlier export
    /// of the same folder stays as it was).
    int exportPackages(const PackageBox& package, const Destination& destination,
                       const QStringList& preservedAliases, Result* result);
    /// Exports every package into the same destination, one result each;
    /// with an archive, one archive over all exported folders. 0, or 3 when
    /// the archive failed; single failures show in the results.
    int exportPackageList(const QList<PackageBox>& packages, const Destination& destination,
                          const QStringList& preservedAliases, QList<Result>* results);

private:
    /// One package into the working folder; with `keepIncomplete` false an
    /// export with missing files is removed again (false, with
    /// `missingFiles` set).
    bool exportPackage(const PackageBox& package, const QString& workingFolder,
                       const QStringList& preservedAliases, bool keepIncomplete, Result& result);
    /// The archive of the results' files, placed in the output folder held.
    bool buildArchive(const QString& workingFolder, const QList<Result>& results, QString& archivePath);
    /// Runs `work` in the folder the export writes to: the destination
    /// itself, or with an archive a temporary folder removed afterwards
    /// (ArchiveFailed when it cannot be created). Answers what `work` answers.
    /// With an archive, the output folder is made where missing and held
    /// (`m_archiveFolder`) before `work` runs, and the archive is placed in
    /// it, whatever is put at its name meanwhile.
    int inWorkingFolder(const Destination& destination,
                        const std::function<int(const QString& workingFolder)>& work);

    Ptv::Core::UrlAliases m_aliases;
    QSharedPointer<PackagesListManager> m_packagesList;
    std::shared_ptr<Ptv::Core::FilePathMgr> m_filePathMgr;
    Ptv::Core::ProgressTask* m_progressTask;
    /// The output folder of an archive, its path in resolved form and
    /// whether the archive was placed in it, while `inWorkingFolder` runs.
    Ptv::Core::FileDoor::Folder m_archiveFolder;
    QString m_archiveOutput;
    bool m_archivePlaced = false;
};

} // namespace Ptv::MVXDataControl
