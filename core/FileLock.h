#pragma once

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
/// refused, never followed. Plain C++; AdvisoryLock is its Qt face.
class FileLock
{
public:
    /// The lock file of the file at the path: ".<name>.lock" beside the file
    /// its links resolve to, so that every name of one file gives one lock.
    /// False with a reason when the path cannot be resolved (its folder
    /// does not exist, its links loop).
    static bool lockFileOf(const std::string& filePath, std::string& lockFile, std::string& reason);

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
    /// once before waiting for another holder.
    explicit FileLock(const std::string& lockFilePath, const std::function<void()>& onWait = {});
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

    std::string m_path;
    std::string m_error;
    int m_descriptor = -1;
    bool m_removeAtRelease = true;
};

} // namespace Ptv::Core
