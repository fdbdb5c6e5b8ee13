#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Ptv::Core {

/// An exclusive advisory lock between processes, taken through the file
/// door (see FileDoor.h) on a lock file and held for the life of the
/// object: processes that take the lock of the same file run one after the
/// other. The lock file is made when missing and removed when the lock is
/// released; the system drops the lock of a process that ends without
/// releasing it, so a killed holder blocks no one (its lock file stays and
/// is taken over). A lock file that is a link or not a regular file is
/// refused, never followed. Given the file it guards, the lock also locks
/// that file itself when it exists, so that the names of one file that do
/// not resolve to one path (hard links) share one lock; within a process
/// the locks of one file through several names share that lock instead of
/// waiting for each other. Plain C++; AdvisoryLock is its Qt face.
class FileLock
{
public:
    /// The lock file of the file at the path: ".<name>.lock" (see
    /// `lockFileNameOf`) beside the file its links resolve to, so that every
    /// spelling of one file gives one lock. False with a reason when the
    /// path cannot be resolved (its folder does not exist, its links loop).
    static bool lockFileOf(const std::string& filePath, std::string& lockFile, std::string& reason);
    /// The name of the lock file of a file named `name`: ".<name>.lock";
    /// where that is longer than `limit` bytes (the file system's limit of
    /// a name), the start of the name that fits, "." and a hash of the
    /// whole name in 16 hexadecimal digits take the name's place.
    static std::string lockFileNameOf(const std::string& name, std::size_t limit = 255);

    /// A lock no one can be waiting for, on a new lock file: made at the
    /// passing path (beside it) exclusively, locked, then renamed to the lock
    /// file's path, so that whoever finds the lock file finds it held. Null
    /// when a step failed; nothing is left then. Released without removing
    /// the lock file (the folder it marks goes with it).
    static std::unique_ptr<FileLock> publishHeld(const std::string& lockFilePath, const std::string& passingPath);
    /// The lock of the lock file `name` in the folder of the descriptor,
    /// taken without waiting: only when it is a regular file (not a link) of
    /// the user `owner` that nobody holds, its holder having ended. Null
    /// otherwise. Released without removing the lock file.
    static std::unique_ptr<FileLock> takeAbandoned(int folderDescriptor, const std::string& name, unsigned owner);

    /// Waits until the lock of the lock file is free and takes it;
    /// `isLocked` tells whether that worked. `onWait` (when given) is called
    /// once before waiting for another holder. With `guardedFile`, the
    /// regular file there (links followed) is locked as well, before the
    /// lock file, when it exists.
    explicit FileLock(const std::string& lockFilePath, const std::function<void()>& onWait = {},
                      const std::string& guardedFile = {});
    /// Releases the lock: the lock file is removed while still held, so that
    /// a process waiting on it starts over on a fresh one.
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool isLocked() const { return m_descriptor >= 0; }
    const std::string& lockFilePath() const { return m_path; }
    /// Why the lock could not be taken; empty when it is held.
    const std::string& errorText() const { return m_error; }

private:
    /// A lock held on the descriptor; the lock file is removed at release
    /// when `removeAtRelease`.
    FileLock(std::string path, int descriptor, bool removeAtRelease);
    /// Locks the lock file, waiting for another holder.
    void lockLockFile(const std::function<void()>& onWait, bool& told);
    /// Locks the guarded file, waiting for another process holding it.
    void lockGuardedFile(const std::string& path, const std::function<void()>& onWait, bool& told);
    void releaseGuardedFile();

    std::string m_path;
    std::string m_error;
    int m_descriptor = -1;
    bool m_removeAtRelease = true;
    /// The guarded file locked (device and inode), when it is.
    bool m_guardLocked = false;
    std::uint64_t m_guardDevice = 0;
    std::uint64_t m_guardInode = 0;
};

} // namespace Ptv::Core
