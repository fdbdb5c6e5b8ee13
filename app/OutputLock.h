#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "mvxdatacontrol/io/ExportFolder.h"

namespace Ptv::Core {
class AdvisoryLock;
}

namespace ProgramCommand {

/// The lock of a file that a run reads and saves over (an input saved in
/// place, an output merged into) or of a folder that a run writes into (an
/// export folder): held from before the file is read until it is saved, so
/// that runs on one file take their turns and none saves over what another
/// saved meanwhile. Keyed by the resolved path, so that every spelling of
/// one file (a link, "sub/..", an absolute path) takes the same lock. The
/// lock file lies beside the file (".<name>.lock", shortened where past
/// the limit of a name), and the file itself is locked too while it
/// exists, so that its hard links share the lock; the folder is made for
/// it when missing and removed again, when left empty, at release.
class OutputLock
{
public:
    /// Waits for the lock of the output file and takes it; `isLocked`
    /// tells whether that worked. `onWait` (when given) is called once
    /// before waiting for another holder.
    explicit OutputLock(const QString& outputPath, const std::function<void()>& onWait = {});
    /// Waits for the locks of the output files and takes them together,
    /// never waiting while it holds any, so that runs whose outputs cross
    /// cannot wait for each other for ever (see Ptv::Core::FileLock): one
    /// lock for each, in order. `onWait` is called with an output once,
    /// before the first wait for another holder of it. The limit of open
    /// files is raised for the locks, beside what a run needs besides them,
    /// as far as the system allows; the outputs past what it leaves room
    /// for are not locked, their error naming the limit.
    static std::vector<std::unique_ptr<OutputLock>> takeTogether(const QStringList& outputPaths,
                                                                 const std::function<void(const QString&)>& onWait = {});
    /// The lock of an export folder as the run's output, taken together
    /// with the folder's own lock (see Ptv::MVXDataControl::ExportFolder),
    /// never waiting while it holds either; `isLocked` only when both are
    /// held. The folder's lock is lent to this thread's exports into the
    /// folder while this lock lives, so that no export waits for it while
    /// the run holds the other: a run neither waits for itself nor waits
    /// while holding. `onWait` is called once before waiting for another
    /// holder.
    static std::unique_ptr<OutputLock> ofExportFolder(const QString& folder, const std::function<void()>& onWait = {});
    ~OutputLock();

    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

    bool isLocked() const;
    /// Why the lock could not be taken.
    QString errorString() const;
    /// Whether it was not taken because a look at the file, its lock file
    /// or their folder failed (a failing disk, no memory left): nothing
    /// then says that another run cannot take it (as nothing can lock a
    /// file in a folder where no lock file may be made).
    bool failedToLook() const { return m_failedToLook; }
    /// Whether it was not taken for a reason that need not stop another
    /// run: anything but a lock file no run may make (no right to make it,
    /// a read-only file system) or that is no lock file (a link, a folder).
    /// A file another run may lock may be saved over by it meanwhile.
    bool othersMayTake() const { return !isLocked() && !m_noneMayTake; }

    /// The lock file of an output file.
    static QString lockFilePath(const QString& outputPath);

private:
    OutputLock() = default;
    /// Makes the folder of the output's lock file when missing; false (the
    /// error kept) when it cannot be made.
    bool makeFolderOf(const QString& lockFile);
    /// Whether the lock taken is of the lock file in the folder
    /// `makeFolderOf` made or opened, and that folder still stands at its
    /// path: a folder on the way exchanged for a link meanwhile leads the
    /// lock (and the output after it) elsewhere. Otherwise the lock is let
    /// go with the error kept. The folder is let go either way.
    bool lockedWhereMade();

    std::unique_ptr<Ptv::Core::AdvisoryLock> m_lock;
    /// An export folder's own lock, taken with `m_lock` and lent to the
    /// exports into it.
    std::unique_ptr<Ptv::MVXDataControl::ExportFolder::LentLock> m_lent;
    Ptv::Core::FileDoor::MadeFolders m_createdFolders;
    /// The lock file's folder as `makeFolderOf` made or opened it, from
    /// then until the lock is taken, with its path and the lock file's
    /// name.
    Ptv::Core::FileDoor::Folder m_folder;
    QString m_folderPath;
    QString m_lockName;
    QString m_error;
    bool m_failedToLook = false;
    bool m_noneMayTake = false;
};

} // namespace ProgramCommand
