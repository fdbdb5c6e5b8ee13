#include "app/OutputLock.h"

#include "core/AdvisoryLock.h"
#include "core/FileDoor.h"
#include "core/FileDoorQt.h"
#include "core/FileLock.h"
#include "mvxdatacontrol/io/ExportFolder.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace ProgramCommand {

QString OutputLock::lockFilePath(const QString& outputPath)
{
    // Resolved: two runs that name one file through different links take
    // the same lock.
    const QFileInfo output(Ptv::MVXDataControl::ExportFolder::resolvedPath(outputPath));
    return output.absolutePath() + QLatin1Char('/') + Ptv::Core::AdvisoryLock::lockFileNameOf(output.fileName());
}

namespace {

/// The descriptors a run needs besides its locks.
constexpr std::size_t otherDescriptors = 256;

/// Why the output folder's lock is not the one where the folder was made:
/// the folder moved or was replaced, or, where the look failed with the
/// error (a failing disk, no descriptor left), that it could not be looked
/// at, which tells nothing of a move.
QString notWhereMade(const QString& folder, int error)
{
    const QString cannotLook = Ptv::Core::FileDoorQt::lookFailure(error);
    return cannotLook.isEmpty()
        ? QStringLiteral("Output folder %1 was moved or replaced while it was being locked; it is left untouched").arg(folder)
        : QStringLiteral("Output folder %1 cannot be looked at while it is being locked: %2; it is left untouched")
              .arg(folder, cannotLook);
}

} // namespace

bool OutputLock::makeFolderOf(const QString& lockFile)
{
    // Made from "/" through no link: a link put on the way meanwhile fails
    // the lock, never leads the folders made elsewhere.
    m_folderPath = QFileInfo(lockFile).absolutePath();
    m_lockName = QFileInfo(lockFile).fileName();
    errno = 0;
    if (Ptv::MVXDataControl::ExportFolder::makeFolder(m_folderPath, m_folder, m_createdFolders, m_error))
        return true;
    const int error = errno;
    m_failedToLook = Ptv::Core::FileLock::isLookFailure(error);
    m_noneMayTake = Ptv::Core::FileLock::stopsEveryTaker(error);
    Ptv::MVXDataControl::ExportFolder::removeMadeFolders(m_folderPath, m_createdFolders);
    m_createdFolders = {};
    return false;
}

bool OutputLock::lockedWhereMade()
{
    const Ptv::Core::FileDoor::Folder folder = std::move(m_folder);
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    Ptv::Core::FileDoor::FileIdentity standing;
    // The error of the look that failed, if one did.
    int error = 0;
    const auto looked = [&error](const auto& look) {
        errno = 0;
        const bool found = look();
        error = found ? 0 : errno;
        return found;
    };
    if (m_lock && looked([&] { return m_lock->heldFile(device, inode); }) && looked([&] {
            return Ptv::Core::FileDoor::identityBelow(folder, Ptv::Core::FileDoorQt::encodedPath(m_lockName), standing);
        })
        && standing.device == device && standing.inode == inode
        && looked([&] { return folder.standsAt(Ptv::Core::FileDoorQt::encodedPath(m_folderPath)); }))
        return true;
    m_error = notWhereMade(m_folderPath, error);
    m_failedToLook = Ptv::Core::FileLock::isLookFailure(error);
    m_lock.reset();
    return false;
}

OutputLock::OutputLock(const QString& outputPath, const std::function<void()>& onWait)
{
    const QString path = lockFilePath(outputPath);
    if (!makeFolderOf(path))
        return;
    m_lock = std::make_unique<Ptv::Core::AdvisoryLock>(path, onWait, outputPath);
    if (!m_lock->isLocked()) {
        m_error = m_lock->errorString();
        m_failedToLook = m_lock->failedToLook();
        m_noneMayTake = m_lock->noneMayTake();
    } else {
        lockedWhereMade();
    }
}

std::vector<std::unique_ptr<OutputLock>> OutputLock::takeTogether(const QStringList& outputPaths,
                                                                  const std::function<void(const QString&)>& onWait)
{
    std::vector<std::unique_ptr<OutputLock>> locks;
    QStringList lockFiles;
    QStringList guardedFiles;
    std::vector<std::size_t> taken;
    for (const QString& outputPath : outputPaths) {
        locks.push_back(std::unique_ptr<OutputLock>(new OutputLock));
        const QString path = lockFilePath(outputPath);
        if (!locks.back()->makeFolderOf(path))
            continue;
        // Only the folders made for a lock are held until it is taken: a
        // run of many inputs in folders of their own keeps no descriptor
        // more for each.
        if (locks.back()->m_createdFolders.outermost.empty())
            locks.back()->m_folder.close();
        lockFiles.append(path);
        guardedFiles.append(outputPath);
        taken.push_back(locks.size() - 1);
    }
    std::vector<std::unique_ptr<Ptv::Core::AdvisoryLock>> held = Ptv::Core::AdvisoryLock::takeTogether(
        lockFiles, guardedFiles,
        [&](qsizetype i) {
            if (onWait)
                onWait(guardedFiles[i]);
        },
        otherDescriptors);
    for (std::size_t i = 0; i < held.size(); ++i) {
        OutputLock& lock = *locks[taken[i]];
        lock.m_lock = std::move(held[i]);
        if (!lock.m_lock->isLocked()) {
            lock.m_error = lock.m_lock->errorString();
            lock.m_failedToLook = lock.m_lock->failedToLook();
            lock.m_noneMayTake = lock.m_lock->noneMayTake();
        } else if (lock.m_folder.isOpen()) {
            lock.lockedWhereMade();
        }
    }
    return locks;
}

std::unique_ptr<OutputLock> OutputLock::ofExportFolder(const QString& folder, const std::function<void()>& onWait)
{
    using Ptv::MVXDataControl::ExportFolder;
    std::unique_ptr<OutputLock> lock(new OutputLock);
    const QString path = lockFilePath(folder);
    if (!lock->makeFolderOf(path))
        return lock;
    const QString resolved = ExportFolder::resolvedPath(folder);
    std::vector<std::unique_ptr<Ptv::Core::AdvisoryLock>> held = Ptv::Core::AdvisoryLock::takeTogether(
        {path, ExportFolder::lockFilePathOf(resolved)}, {folder, QString()},
        [&onWait](qsizetype) {
            if (onWait)
                onWait();
        },
        otherDescriptors);
    lock->m_lock = std::move(held[0]);
    if (!lock->m_lock->isLocked()) {
        lock->m_error = lock->m_lock->errorString();
        return lock;
    }
    if (!held[1]->isLocked()) {
        lock->m_error = held[1]->errorString();
        lock->m_lock.reset();
        return lock;
    }
    if (!lock->lockedWhereMade())
        return lock;
    // The export folder's lock file is the one at the path resolved before
    // the locks were taken: a folder on the way moved or replaced meanwhile
    // (a link put at its name) leads the lock and the export elsewhere.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    Ptv::Core::FileDoor::FileIdentity standing;
    errno = 0;
    const bool found = held[1]->heldFile(device, inode)
        && Ptv::Core::FileDoor::identityOf(Ptv::Core::FileDoorQt::encodedPath(ExportFolder::lockFilePathOf(resolved)),
                                           standing);
    const int error = found ? 0 : errno;
    if (!found || standing.device != device || standing.inode != inode || ExportFolder::resolvedPath(folder) != resolved) {
        lock->m_error = notWhereMade(folder, error);
        lock->m_lock.reset();
        return lock;
    }
    lock->m_lent = std::make_unique<ExportFolder::LentLock>(resolved, std::move(held[1]));
    return lock;
}

OutputLock::~OutputLock()
{
    // The export folder's lock first: its lock file goes with it, so that
    // the folder made for the locks is left empty.
    m_lent.reset();
    m_lock.reset();
    Ptv::MVXDataControl::ExportFolder::removeMadeFolders(m_folderPath, m_createdFolders);
}

bool OutputLock::isLocked() const
{
    return m_lock && m_lock->isLocked();
}

QString OutputLock::errorString() const
{
    return m_error;
}

} // namespace ProgramCommand
