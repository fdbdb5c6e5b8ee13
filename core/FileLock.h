#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ptv::Core {

class HeldFolder;

/// An exclusive advisory lock between processes and threads, taken through
/// the file door (see FileDoor.h) on a lock file and held for the life of
/// the object: whoever takes the lock of a file held by another waits for
/// it, another process as another thread or another lock of the same
/// thread (a lock is not recursive). The lock file is made when missing and
/// removed when the lock is released; the system drops the lock of a
/// process that ends without releasing it, so a killed holder blocks no one
/// (its lock file stays and is taken over). A lock file that is a link or
/// not a regular file is refused, never followed. The lock file's folder
/// (its links resolved, then opened through no link) is held from the take
/// to the release, one descriptor of it shared by every lock of this
/// process whose lock file lies in it: the lock file is made, examined and
/// removed in that folder, whatever is put at its name meanwhile. A file
/// another puts at the lock file's name once the lock file is locked and
/// found there is never removed: the release, once a look finds the file
/// locked at the name, moves what stands there then to the lock's own name
/// beside it, ".<lock file's name>.released" (see `releasedNameOf`;
/// whatever stands at that name, which only a release killed before its
/// end leaves, is replaced), and removes it there only when it is the file
/// locked. Another file found there is put back at its name or, when the
/// name has been taken again in that instant, left beside it under the
/// released name followed by "." and the process's number; a file there
/// that cannot be looked at stays under the released name. Given the file it
/// guards, the lock also locks that file itself when it exists, so that
/// the names of one file that do not resolve to one path (hard links)
/// share one lock, whatever the file's permissions allow this user: a file
/// it may read or write is opened to be locked (for writing only when it
/// may not read it, which changes nothing in the file), and a file it may
/// neither read nor write (or that is not a regular file) is guarded by
/// the lock file alone, so that its names do not share a lock. Only the
/// locks taken together (`takeTogether`) through several names of one file
/// share it among themselves. A taking never waits for a
/// lock while it holds another of its own (it lets go of what it holds,
/// waits, and takes it all again), so that takers of crossed files, in
/// whatever order their saves renumber the files, never wait for each
/// other for ever; a holder that needs several files takes them together,
/// since one that waits for a lock while it holds an earlier one can wait
/// for ever. Plain C++; AdvisoryLock is its Qt face.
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
    /// The name a release moves the lock file `name` to before it removes
    /// it: ".<name>.released", shortened as `lockFileNameOf` shortens.
    static std::string releasedNameOf(const std::string& name, std::size_t limit = 255);

    /// A lock no one can be waiting for, on a new lock file: made at the
    /// passing path (beside it, in the folder held as a lock's) exclusively,
    /// locked, then renamed to the lock file's name where nothing is, so
    /// that whoever finds the lock file finds it held. Null when a step
    /// failed, a lock file stands at the name already (it stays, its
    /// holder's), or the passing path lies in another folder; nothing is
    /// left then. Released without removing
    /// the lock file (the folder it marks goes with it). A publishing killed
    /// part way leaves its file at the passing name, which fails the next
    /// publishing there: the folder it marks is the one a killed holder
    /// leaves, whose sweep takes it.
    static std::unique_ptr<FileLock> publishHeld(const std::string& lockFilePath, const std::string& passingPath);
    /// The lock of the lock file `name` in the folder of the descriptor,
    /// taken without waiting: only when it is a regular file (not a link) of
    /// the user `owner` that nobody holds, its holder having ended. Null
    /// otherwise. Released without removing the lock file.
    static std::unique_ptr<FileLock> takeAbandoned(int folderDescriptor, const std::string& name, unsigned owner);

    /// Waits until the lock of the lock file is free and takes it;
    /// `isLocked` tells whether that worked. `onWait` (when given) is called
    /// once before waiting for another holder. With `guardedFile`, the
    /// regular file there (links followed) is locked as well, when it
    /// exists; where the file cannot be opened or looked at for another
    /// reason than its permissions or its absence (a failing disk, no
    /// memory or descriptor left), the lock is not taken, `errorText`
    /// saying why.
    explicit FileLock(const std::string& lockFilePath, const std::function<void()>& onWait = {},
                      const std::string& guardedFile = {});

    /// A lock to take together with others: its lock file and the file it
    /// guards (none when empty).
    struct Wanted
    {
        std::string lockFilePath;
        std::string guardedFile;
    };
    /// Descriptors a lock keeps open at most besides its lock file's
    /// folder's: its lock file's and its guarded file's. The locks and the
    /// saves (OutputFile) of the process in one folder share one descriptor
    /// of it (HeldFolder).
    static constexpr std::size_t descriptorsPerLock = 2;
    /// Waits until each wanted lock is free and takes them all, one lock
    /// object for each (in the order given): one that cannot be taken (its
    /// `errorText` says why) leaves the others to be taken. It never waits
    /// while it holds any: a busy lock is waited for with everything
    /// released, then the others are taken again. The wanted locks whose
    /// guarded files are one file share its lock. `onWait` (when given) is
    /// called with the index of a wanted lock once, before the first wait
    /// for another holder of it. The process's soft limit of open files is
    /// raised, as far as its hard limit allows, so that the locks
    /// (`descriptorsPerLock` each, and one for each folder of their lock
    /// files) fit beside the descriptors open now and
    /// `reserve` more (at most a quarter of what the hard limit leaves
    /// beside those open, so that a low limit still takes a few locks); the
    /// locks past what the limit leaves room for are not taken, their error
    /// naming the limit.
    static std::vector<std::unique_ptr<FileLock>> takeTogether(const std::vector<Wanted>& wanted,
                                                               const std::function<void(std::size_t)>& onWait = {},
                                                               std::size_t reserve = 0);
    /// Releases the lock: the lock file is removed while still held, so that
    /// a process waiting on it starts over on a fresh one. In a process
    /// forked while it was held, which shares the lock with the process that
    /// took it, the copy only lets go of its descriptors: the lock file and
    /// the lock stay the taker's.
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool isLocked() const { return m_descriptor >= 0; }
    const std::string& lockFilePath() const { return m_path; }
    /// Why the lock could not be taken; empty when it is held.
    const std::string& errorText() const { return m_error; }
    /// Whether the lock was not taken because a look at (or an opening of)
    /// its lock file, their folder or the file it guards failed as
    /// `isLookFailure` tells: unlike a lock file this process may not make,
    /// nothing then says that another process cannot take the lock.
    bool failedToLook() const { return m_failedToLook; }
    /// Whether a call that failed with the error failed to look at what
    /// is there (a failing disk, no memory left): neither what stands
    /// there, nor the rights of the process, nor its limit of open files
    /// stopped it.
    static bool isLookFailure(int error);
    /// Whether the lock was not taken because its lock file may not be
    /// made or is no lock file (no right to make it, a read-only file
    /// system, a link or a folder at its name): another process fails as
    /// this one did. After any other failure (a failed look, no descriptor
    /// left, a lock the system refused, the limit of locks at once) another
    /// process may take the lock.
    bool noneMayTake() const { return m_noneMayTake; }
    /// Whether a making or opening of the lock file (or its folder) that
    /// failed with the error fails for every process alike (see
    /// `noneMayTake`).
    static bool stopsEveryTaker(int error);
    /// The device and inode of the lock file held (whatever its path names
    /// now); false when the lock is not held.
    bool heldFile(std::uint64_t& device, std::uint64_t& inode) const;

private:
    struct Guard;
    enum class Outcome { Held, Busy, Failed };

    /// A lock not taken yet (or held on the descriptor); the lock file is
    /// removed at release when `removeAtRelease`.
    FileLock(std::string path, int descriptor, bool removeAtRelease);
    /// Takes the locks (of the guarded files given, empty for none), never
    /// waiting while it holds any.
    static void takeAll(const std::vector<FileLock*>& locks, const std::vector<std::string>& guardedFiles,
                        const std::function<void(std::size_t)>& onWait);
    /// Holds the lock file's folder (when it is not held yet); false with
    /// `m_error` set when it cannot be opened.
    bool holdFolder();
    /// Locks the lock file in the folder held, waiting for another holder
    /// when `wait`.
    Outcome takeLockFile(bool wait);
    /// Locks the regular file at the path when there is one (sharing the
    /// lock of one of `together` that holds that file), waiting for
    /// another holder when `wait`.
    Outcome takeGuard(const std::string& path, bool wait, const std::vector<FileLock*>& together);
    /// Lets go of what is held, the lock file removed (while still held, and
    /// only while its name names it) when `removeAtRelease`.
    void release();
    /// Removes the lock file held from the folder held, through its
    /// released name (see the class).
    void removeLockFile() const;

    std::string m_path;
    std::string m_error;
    bool m_failedToLook = false;
    bool m_noneMayTake = false;
    int m_descriptor = -1;
    bool m_removeAtRelease = true;
    /// The process that made the lock: only it removes the lock file.
    int m_owner = 0;
    /// The lock file's folder (O_PATH, shared by the locks and saves of
    /// this process in it) and the lock file's name in it, held with the lock file, and
    /// the lock file's device and number.
    std::shared_ptr<HeldFolder> m_folder;
    std::string m_name;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
    /// The guarded file's lock, when it is held: shared by the locks taken
    /// together through several names of that file.
    std::shared_ptr<Guard> m_guard;
};

} // namespace Ptv::Core
