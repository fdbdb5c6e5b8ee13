#include "mvxdatacontrol/io/PackageExporter.h"

#include "archive/WriteArchiveFromFiles.h"
#include "core/ApplicationSettings.h"
#include "core/FileDoorQt.h"
#include "core/FilePathMgr.h"
#include "core/Log.h"
#include "core/PathNames.h"
#include "core/PathStatus.h"
#include "core/ProgressTask.h"
#include "core/System.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/ExportFolder.h"
#include "mvxdatacontrol/io/PackageExportJob.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace Ptv::MVXDataControl {

namespace {
const QString kPackageExporterCategory = QStringLiteral("PackageExporter");

} // namespace

PackageExporter::PackageExporter(const Ptv::Core::UrlAliases& aliases,
                                 QSharedPointer<PackagesListManager> packagesList,
                                 std::shared_ptr<Ptv::Core::FilePathMgr> filePathMgr,
                                 Ptv::Core::ProgressTask* progressTask)
    : m_aliases(aliases)
    , m_packagesList(std::move(packagesList))
    , m_filePathMgr(filePathMgr ? std::move(filePathMgr) : std::make_shared<Ptv::Core::FilePathMgr>())
    , m_progressTask(progressTask)
{
}

PackageExporter::~PackageExporter() = default;

int PackageExporter::exportPackages(const PackageBox& package, const Destination& destination,
                                    const QStringList& preservedAliases, Result* result)
{
    if (!m_packagesList)
        return NoPackagesList;

    return inWorkingFolder(destination, [&](const QString& workingFolder) {
        Result outcome;
        int code = ExportFailed;
        if (!exportPackage(package, workingFolder, preservedAliases, destination.keepIncomplete, outcome)) {
            if (!outcome.missingFiles.isEmpty())
                code = ExportIncomplete;
        } else {
            code = outcome.missingFiles.isEmpty() ? Exported : ExportIncomplete;
            if (destination.buildArchive) {
                QString archive;
                if (buildArchive(workingFolder, {outcome}, archive))
                    outcome.archive = archive;
                else
                    code = ArchiveFailed;
            }
        }
        if (result)
            *result = outcome;
        return code;
    });
}

int PackageExporter::exportPackageList(const QList<PackageBox>& packages, const Destination& destination,
                                       const QStringList& preservedAliases, QList<Result>* results)
{
    return inWorkingFolder(destination, [&](const QString& workingFolder) {
        QList<Result> outcomes;
        for (const PackageBox& package : packages) {
            Result outcome;
            exportPackage(package, workingFolder, preservedAliases, destination.keepIncomplete, outcome);
            outcomes.append(outcome);
        }

        int code = Exported;
        if (destination.buildArchive) {
            QString archive;
            if (buildArchive(workingFolder, outcomes, archive)) {
                for (Result& outcome : outcomes)
                    outcome.archive = archive;
            } else {
                code = ArchiveFailed;
            }
        }
        if (results)
            *results = outcomes;
        return code;
    });
}

bool PackageExporter::exportPackage(const PackageBox& package, const QString& workingFolder,
                                    const QStringList& preservedAliases, bool keepIncomplete, Result& result)
{
    result = Result();
    if (!m_packagesList)
        return false;

    const QString filePath = m_packagesList->getPackageFilePath(package);
    if (filePath.isEmpty())
        return false;

    const QString savedMessage = m_progressTask ? m_progressTask->message() : QString();
    if (m_progressTask)
        m_progressTask->setMessage(QStringLiteral("[%1] Collect Dependencies...").arg(QFileInfo(filePath).fileName()));

    bool exported = false;
    {
        // The job reads every package from its file: the copies are the
        // packages as they are on disk, not as loading left them in memory.
        PackageExportJob job(m_aliases, m_filePathMgr, m_progressTask);
        job.setKeepIncomplete(keepIncomplete);
        // The packages of the list were loaded (and their warnings shown)
        // by the caller.
        const QSharedPointer<PackagesListManager> list = m_packagesList;
        job.setReadReported([list](const QString& path) { return bool(list->findPackageByFilePath(path)); });
        QString exportFolder;
        exported = job.exportToFolder(filePath, workingFolder, preservedAliases, &exportFolder);
        if (exported) {
            result.exported = true;
            result.directory = exportFolder;
            result.missingFiles = job.problems();
            result.missingCauses = job.problemCauses();
            result.files = job.writtenFiles();
        } else if (job.undoneAsIncomplete()) {
            result.missingFiles = job.problems();
            result.missingCauses = job.problemCauses();
        }
    }

    if (m_progressTask)
        m_progressTask->setMessage(savedMessage);
    return exported;
}

bool PackageExporter::buildArchive(const QString& workingFolder, const QList<Result>& results, QString& archivePath)
{
    // Exactly the files each export wrote, whatever their names (a name
    // that begins with a dot included): the folder's marker stays out.
    QList<Ptv::Archive::ArchiveFolder> folders;
    for (const Result& result : results) {
        if (result.exported)
            folders.append({result.directory, result.files});
    }
    if (folders.isEmpty())
        return false;

    const QString stem = QStringLiteral("%1_%2")
                             .arg(results.size() == 1 ? QFileInfo(folders.first().path).fileName()
                                                      : QStringLiteral("packages"),
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh-mm-ss")));
    const QString name = stem + QStringLiteral(".7z");
    if (m_progressTask)
        m_progressTask->setMessage(QStringLiteral("Build Archive '%1' ...").arg(name));

    const QString workingArchive = QDir(workingFolder).absoluteFilePath(name);
    QString why;
    if (!Ptv::Archive::writeArchiveOfFiles(folders, workingArchive, m_progressTask, &why)) {
        Ptv::Core::Log::error(kPackageExporterCategory,
                              QStringLiteral("Fail to write archive %1: %2").arg(workingArchive, why));
        return false;
    }

    for (const Ptv::Archive::ArchiveFolder& folder : std::as_const(folders))
        Ptv::Core::System::removeDirectoryRecursively(folder.path); // file door: export-working-folders

    // Into the output folder held since the run began: the name of the
    // output may lead elsewhere by now.
    const std::string output = Ptv::Core::FileDoorQt::encodedPath(m_archiveOutput);
    // A copy into another file system goes through the file door's
    // temporary file: what a killed copy left there goes now.
    Ptv::Core::FileDoor::removeStaleTemporariesIn(m_archiveFolder);
    // Never over an existing file; a copy appears only once complete. An
    // archive of the same name made within the same second (an export
    // just before) is kept, and this one takes the next free name with
    // "_2", "_3" and so on after the date.
    constexpr int MaxArchiveNames = 1000;
    for (int number = 1; number <= MaxArchiveNames; ++number) {
        const QString fileName = number == 1 ? name : QStringLiteral("%1_%2.7z").arg(stem, QString::number(number));
        const std::string relative = Ptv::Core::FileDoorQt::encodedPath(fileName);
        const QString target = m_archiveOutput + QLatin1Char('/') + fileName;
        // A name that cannot be looked at (a failing disk, no descriptor
        // left) is not taken: the copy, which replaces nothing, says why
        // it fails there.
        const auto taken = [&] {
            errno = 0;
            const Ptv::Core::FileDoor::Kind kind = Ptv::Core::FileDoor::kindBelow(m_archiveFolder, relative);
            return kind != Ptv::Core::FileDoor::Kind::Missing
                && (kind != Ptv::Core::FileDoor::Kind::Other || Ptv::Core::FileDoorQt::lookFailure(errno).isEmpty());
        };
        if (taken() && number < MaxArchiveNames)
            continue;
        std::string reason;
        std::optional<Ptv::Core::FileDoor::FileIdentity> written;
        const auto note = [&written](const Ptv::Core::FileDoor::FileIdentity& identity, std::string&) {
            written = identity;
            return true;
        };
        if (Ptv::Core::FileDoor::copyFileBelow(Ptv::Core::FileDoorQt::encodedPath(workingArchive), m_archiveFolder,
                                               output, relative, Ptv::Core::FileDoor::Existing::Keep, reason, note)) {
            m_archivePlaced = true;
            errno = 0;
            if (!m_archiveFolder.standsAt(output)) {
                // A look that failed (a failing disk, no descriptor left)
                // tells nothing of a move.
                const QString cannotLook = Ptv::Core::FileDoorQt::lookFailure(errno);
                Ptv::Core::Log::error(
                    kPackageExporterCategory,
                    cannotLook.isEmpty()
                        ? QStringLiteral("Output folder %1 was moved or replaced while the export ran: the archive %2 "
                                         "is in the folder that stood there, not at that name")
                              .arg(m_archiveOutput, fileName)
                        : QStringLiteral("Output folder %1 cannot be looked at: %2; the archive %3 is in the folder "
                                         "the export was begun in, which may no longer stand at that name")
                              .arg(m_archiveOutput, cannotLook, fileName));
                return false;
            }
            archivePath = target;
            return true;
        }
        // Its own copy standing at the name once its commit failed (and
        // was not taken back) is no other archive to pass by: it is taken
        // back, and the export fails rather than leave it beside another
        // copy under the next name.
        Ptv::Core::FileDoor::FileIdentity standing;
        const bool ownStands =
            written && Ptv::Core::FileDoor::identityBelow(m_archiveFolder, relative, standing) && standing == *written;
        if (ownStands) {
            std::string more;
            if (Ptv::Core::FileDoor::removeFileBelowIf(m_archiveFolder, output, relative, *written, more)
                == Ptv::Core::FileDoor::Below::Done)
                reason += "; it is taken back since";
            else if (!more.empty())
                reason += "; " + more;
        }
        if (!ownStands && taken() && number < MaxArchiveNames)
            continue;
        Ptv::Core::Log::error(kPackageExporterCategory,
                              QStringLiteral("Fail to copy file %1 to %2: %3")
                                  .arg(workingArchive, target, Ptv::Core::PathNames::text(reason)));
        break;
    }
    return false;
}

int PackageExporter::inWorkingFolder(const Destination& destination,
                                     const std::function<int(const QString& workingFolder)>& work)
{
    if (!destination.buildArchive)
        return work(destination.directory);

    // The folder the system reaches (".." after a link goes up from where
    // the link leads), made and held now. A failure leaves nothing of this
    // export, not even the folders it made.
    m_archiveOutput = ExportFolder::resolvedPath(destination.directory);
    m_archivePlaced = false;
    Ptv::Core::FileDoor::MadeFolders created;
    QString reason;
    if (!ExportFolder::makeFolder(m_archiveOutput, m_archiveFolder, created, reason)) {
        Ptv::Core::Log::error(kPackageExporterCategory, reason);
        ExportFolder::removeMadeFolders(m_archiveOutput, created);
        return ArchiveFailed;
    }
    bool ok = false;
    const QDir folder = Ptv::Core::ApplicationSettings::instance().createUniqueTempDir(QStringLiteral("pkg_export"), &ok);
    int code = ArchiveFailed;
    if (ok) {
        const QString temporaryFolder = folder.absolutePath();
        code = work(temporaryFolder);
        Ptv::Core::System::removeDirectoryRecursively(temporaryFolder); // file door: export-working-folders
    }
    m_archiveFolder.close();
    if (!m_archivePlaced)
        ExportFolder::removeMadeFolders(m_archiveOutput, created);
    return code;
}

} // namespace Ptv::MVXDataControl
