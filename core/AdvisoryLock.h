#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

#include <functional>
#include <memory>
#include <vector>

namespace Ptv::Core {

class FileLock;

/// An exclusive advisory lock between processes, taken on a lock file and
/// held for the life of the object: processes that take the lock of the
/// same file run one after the other. The lock file is made when missing
/// and removed when the lock is released; the system drops the lock of a
/// process that ends without releasing it, so a killed holder blocks no one
/// (its lock file stays and is taken over). A lock file that is a link or
/// not a regular file is refused, never followed. Given the file it
/// guards, the lock also locks that file itself, so that its names that
/// resolve to different paths (hard links) share one lock, between
/// processes as between threads; the locks taken together share it among
/// themselves. The Qt face of the file door's FileLock.
class AdvisoryLock
{
public:
    /// The lock file of a file (".<name>.lock" beside the file its links
    /// resolve to): every spelling of one file gives one lock file. Empty when the
    /// path cannot be resolved (its folder does not exist).
    static QString lockFilePathOf(const QString& filePath);
    /// The name of the lock file of a file of that name (".<name>.lock",
    /// shortened with a hash where past the limit of a name).
    static QString lockFileNameOf(const QString& fileName);

    /// Waits until the lock of the file is free and takes it; `isLocked`
    /// tells whether that worked. `onWait` (when given) is called once
    /// before waiting for another holder. With `guardedFile` (the file the
    /// lock file is of), that file is locked as well when it exists.
    explicit AdvisoryLock(const QString& lockFilePath, const std::function<void()>& onWait = {},
                          const QString& guardedFile = QString());
    /// Waits until each lock file's lock (with the file it guards, at the
    /// same index, none when empty) is free and takes them all together,
    /// never waiting while it holds any (see FileLock::takeTogether): one
    /// lock for each, in order. `onWait` is called with the index of a lock
    /// once, before the first wait for another holder of it; `reserve`
    /// descriptors are left room for beside the locks.
    static std::vector<std::unique_ptr<AdvisoryLock>> takeTogether(const QStringList& lockFilePaths,
                                                                   const QStringList& guardedFiles,
                                                                   const std::function<void(qsizetype)>& onWait = {},
                                                                   std::size_t reserve = 0);
    /// Releases the lock: the lock file is removed while still held, so
    /// that a process waiting on it starts over on a fresh one.
    ~AdvisoryLock();

    AdvisoryLock(const AdvisoryLock&) = delete;
    AdvisoryLock& operator=(const AdvisoryLock&) = delete;

    bool isLocked() const;
    const QString& lockFilePath() const { return m_path; }
    /// Why the lock could not be taken; empty when it is held.
    const QString& errorString() const { return m_error; }
    /// Whether it was not taken because a look failed (see
    /// FileLock::failedToLook).
    bool failedToLook() const;
    /// Whether it was not taken for a reason that stops every process
    /// alike (see FileLock::noneMayTake).
    bool noneMayTake() const;
    /// The device and inode of the lock file held (see FileLock::heldFile).
    bool heldFile(std::uint64_t& device, std::uint64_t& inode) const;

private:
    AdvisoryLock(const QString& lockFilePath, std::unique_ptr<FileLock> lock);

    QString m_path;
    QString m_error;
    std::unique_ptr<FileLock> m_lock;
};

} // namespace Ptv::Core
