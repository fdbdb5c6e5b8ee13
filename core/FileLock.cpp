#include "core/FileLock.h"

#include "core/FileDoor.h"
#include "core/FileDoorPaths.h"
#include "core/HeldFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ptv::Core {

namespace {

/// Locks the descriptor, waiting for another holder when `wait`: 0, or -1
/// with errno (EWOULDBLOCK: held by another), as flock answers.
int lockDescriptor(int descriptor, bool wait)
{
    int locked = -1;
    do
        locked = ::flock(descriptor, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (locked != 0 && errno == EINTR);
    return locked;
}

/// The soft limit of open files of the process, and what it can be raised
/// to.
struct OpenFileLimit
{
    rlim_t soft = RLIM_INFINITY;
    rlim_t hard = RLIM_INFINITY;
};

OpenFileLimit openFileLimit()
{
    OpenFileLimit limit;
    struct rlimit now {};
    if (::getrlimit(RLIMIT_NOFILE, &now) == 0) {
        limit.soft = now.rlim_cur;
        limit.hard = now.rlim_max;
    }
    return limit;
}

std::string limitText(rlim_t limit)
{
    return limit == RLIM_INFINITY ? std::string("none") : std::to_string(static_cast<unsigned long long>(limit));
}

/// Why a file could not be opened, naming the limit where a limit of open
/// files stopped it.
std::string openErrorText(int error)
{
    if (error == EMFILE)
        return std::string(std::strerror(error)) + " (the limit of open files of a process, ulimit -n, is "
            + limitText(openFileLimit().soft) + ")";
    if (error == ENFILE)
        return std::string(std::strerror(error)) + " (the system's limit of open files is reached)";
    return std::strerror(error);
}

/// The descriptors the process has open, as far as /proc tells (0 when it
/// does not).
std::size_t openDescriptors()
{
    DIR* listing = ::opendir("/proc/self/fd");
    if (!listing)
        return 0;
    std::size_t count = 0;
    while (const dirent* entry = ::readdir(listing))
        if (entry->d_name[0] != '.')
            ++count;
    ::closedir(listing);
    // The listing's own.
    return count > 0 ? count - 1 : 0;
}

/// Raises the soft limit of open files so that `needed` more descriptors
/// than are open now fit, as far as the hard limit allows; the number of
/// them that fit.
std::size_t makeRoomFor(std::size_t needed)
{
    const std::size_t open = openDescriptors();
    OpenFileLimit limit = openFileLimit();
    if (limit.soft == RLIM_INFINITY)
        return needed;
    const rlim_t wanted = rlim_t(open + needed);
    if (limit.soft < wanted) {
        struct rlimit raised {};
        raised.rlim_max = limit.hard;
        raised.rlim_cur = (limit.hard == RLIM_INFINITY || limit.hard > wanted) ? wanted : limit.hard;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit.soft = raised.rlim_cur;
    }
    return limit.soft >= wanted ? needed : limit.soft > open ? std::size_t(limit.soft) - open : 0;
}

/// Renames `from` to `to` in the folder where nothing is at `to`.
bool renameToFree(int folder, const char* from, const char* to)
{
    if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0)
        return true;
    // Where the file system has no such rename, a second name fails as
    // well when `to` is taken; `from` is the lock's own.
    return (errno == EINVAL || errno == ENOSYS) && ::linkat(folder, from, folder, to, 0) == 0
        && ::unlinkat(folder, from, 0) == 0;
}

/// Whether the entry `name` of the folder is the file of the device and
/// number (not through a link).
bool isFile(int folder, const char* name, std::uint64_t device, std::uint64_t inode)
{
    struct stat named {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // Another file there: no failed look.
    errno = 0;
    return std::uint64_t(named.st_dev) == device && std::uint64_t(named.st_ino) == inode;
}

/// FNV-1a, 64 bits.
std::uint64_t lockNameHash(const std::string& text)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

/// The name of `name` with `suffix`, behind a ".", where it fits `limit`
/// bytes; else the start of the name that fits, "." and a hash of the
/// whole name in 16 hexadecimal digits take the name's place.
std::string nameWithin(const std::string& name, const std::string& suffix, std::size_t limit)
{
    const std::string whole = "." + name + suffix;
    // ".", the start, ".", 16 digits, the suffix.
    const std::size_t added = 1 + 1 + 16 + suffix.size();
    if (whole.size() <= limit || limit <= added)
        return whole;
    std::size_t kept = std::min(name.size(), limit - added);
    // Never half a character of UTF-8.
    while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
        --kept;
    char digits[17] = {};
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(lockNameHash(name)));
    return "." + name.substr(0, kept) + "." + digits + suffix;
}

} // namespace

/// A folder of lock files held (O_PATH), shared by the locks of the process
/// whose lock files lie in it and closed with the last of them: the
/// folders held are found by device and number, under a mutex, in a table
/// that holds none of them.
/// The lock of a guarded file: its descriptor, closed (and so released)
/// with the last lock that shares it.
struct FileLock::Guard
{
    int descriptor = -1;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    Guard(int held, std::uint64_t dev, std::uint64_t ino)
        : descriptor(held)
        , device(dev)
        , inode(ino)
    {
    }
    ~Guard() { ::close(descriptor); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

std::string FileLock::lockFileNameOf(const std::string& name, std::size_t limit)
{
    return nameWithin(name, ".lock", limit);
}

std::string FileLock::releasedNameOf(const std::string& name, std::size_t limit)
{
    return nameWithin(name, ".released", limit);
}

bool FileLock::lockFileOf(const std::string& filePath, std::string& lockFile, std::string& reason)
{
    std::string resolved;
    if (!FileDoor::resolveSaveTarget(filePath, resolved, reason))
        return false;
    const std::size_t slash = resolved.rfind('/');
    const std::string folder = resolved.substr(0, slash + 1);
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    lockFile = folder + lockFileNameOf(resolved.substr(slash + 1), limit > 0 ? std::size_t(limit) : 255);
    return true;
}

FileLock::FileLock(std::string path, int descriptor, bool removeAtRelease)
    : m_path(std::move(path))
    , m_descriptor(descriptor)
    , m_removeAtRelease(removeAtRelease)
    , m_owner(::getpid())
{
}

std::unique_ptr<FileLock> FileLock::publishHeld(const std::string& lockFilePath, const std::string& passingPath)
{
    // Made, locked and renamed in the one folder held, which the passing
    // name lies in beside the lock file's.
    std::unique_ptr<FileLock> lock(new FileLock(lockFilePath, -1, false));
    const std::string passing = FileDoorPaths::absolute(passingPath);
    const std::string absolute = FileDoorPaths::absolute(lockFilePath);
    const std::size_t slash = passing.rfind('/');
    if (passing.compare(0, slash + 1, absolute, 0, absolute.rfind('/') + 1) != 0 || !lock->holdFolder())
        return nullptr;
    const std::string passingName = passing.substr(slash + 1);
    const int folder = lock->m_folder->descriptor();
    const int descriptor = ::openat(folder, passingName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return nullptr;
    // The file made is known by its identity before it is renamed, so that
    // a failed look leaves nothing of it.
    struct stat own {};
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 || ::fstat(descriptor, &own) != 0
        || !renameToFree(folder, passingName.c_str(), lock->m_name.c_str())) {
        ::close(descriptor);
        ::unlinkat(folder, passingName.c_str(), 0);
        return nullptr;
    }
    // Never over a lock file that stands (another's, whose holder would
    // hold it with this one). What the rename put at the lock file's name
    // must be the file locked:
    // another entry put at the passing name since it was made (a link)
    // goes back, and nothing is published. Where the look failed, what
    // went back is the file made, found there by a look of its own, and it
    // goes.
    if (!isFile(folder, lock->m_name.c_str(), own.st_dev, own.st_ino)) {
        ::close(descriptor);
        if (renameToFree(folder, lock->m_name.c_str(), passingName.c_str())
            && isFile(folder, passingName.c_str(), own.st_dev, own.st_ino))
            ::unlinkat(folder, passingName.c_str(), 0);
        return nullptr;
    }
    // Released without removing the lock file: the folder is not needed.
    lock->m_folder.reset();
    lock->m_descriptor = descriptor;
    return lock;
}

std::unique_ptr<FileLock> FileLock::takeAbandoned(int folderDescriptor, const std::string& name, unsigned owner)
{
    const int descriptor = ::openat(folderDescriptor, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == owner
        && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        return std::unique_ptr<FileLock>(new FileLock(name, descriptor, false));
    ::close(descriptor);
    return nullptr;
}

FileLock::FileLock(const std::string& lockFilePath, const std::function<void()>& onWait, const std::string& guardedFile)
    : m_path(lockFilePath)
    , m_owner(::getpid())
{
    takeAll({this}, {guardedFile}, [&onWait](std::size_t) {
        if (onWait)
            onWait();
    });
}

std::vector<std::unique_ptr<FileLock>> FileLock::takeTogether(const std::vector<Wanted>& wanted,
                                                              const std::function<void(std::size_t)>& onWait,
                                                              std::size_t reserve)
{
    std::vector<std::unique_ptr<FileLock>> locks;
    if (wanted.empty())
        return locks;
    locks.reserve(wanted.size());
    for (const Wanted& one : wanted)
        locks.push_back(std::unique_ptr<FileLock>(new FileLock(one.lockFilePath, -1, true)));
    // What each lock needs: its own descriptors, and one of its folder
    // when no lock before it is in that folder (told by the folder's path:
    // two spellings of one folder count twice, which leaves more room).
    std::vector<std::size_t> costs;
    std::size_t needed = 0;
    std::set<std::string> folders;
    for (const Wanted& one : wanted) {
        const std::string absolute = FileDoorPaths::absolute(one.lockFilePath);
        costs.push_back(descriptorsPerLock + (folders.insert(absolute.substr(0, absolute.rfind('/') + 1)).second ? 1 : 0));
        needed += costs.back();
    }
    // The reserve is kept as far as the hard limit allows: at most a
    // quarter of what it leaves beside the descriptors open, so that under
    // a low limit (64) a run still takes a few locks, which the rest of its
    // work has room beside.
    const OpenFileLimit limit = openFileLimit();
    if (limit.hard != RLIM_INFINITY) {
        const std::size_t open = openDescriptors();
        const std::size_t left = limit.hard > open ? std::size_t(limit.hard) - open : 0;
        reserve = std::min(reserve, left / 4);
    }
    // What the limit of open files leaves room for, beside the reserve.
    const std::size_t room = makeRoomFor(needed + reserve);
    std::size_t fitting = 0;
    for (std::size_t used = reserve; fitting < wanted.size() && used + costs[fitting] <= room; ++fitting)
        used += costs[fitting];
    std::vector<FileLock*> taken;
    std::vector<std::string> guardedFiles;
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (i >= fitting) {
            locks[i]->m_error = "too many files to lock at once: the limit of open files of a process (ulimit -n, "
                + limitText(openFileLimit().soft) + " here) leaves room for the locks of " + std::to_string(fitting)
                + " of these " + std::to_string(wanted.size()) + " files";
            continue;
        }
        taken.push_back(locks[i].get());
        guardedFiles.push_back(wanted[i].guardedFile);
        indexes.push_back(i);
    }
    takeAll(taken, guardedFiles, [&](std::size_t i) {
        if (onWait)
            onWait(indexes[i]);
    });
    return locks;
}

void FileLock::takeAll(const std::vector<FileLock*>& locks, const std::vector<std::string>& guardedFiles,
                       const std::function<void(std::size_t)>& onWait)
{
    // Each lock is the guarded file's (when there is one) and then its lock
    // file's. Whatever is busy is waited for with nothing else held and kept;
    // then the others are taken again, so that two takers never hold what
    // the other waits for.
    std::vector<bool> guarded(locks.size(), false);
    std::vector<bool> told(locks.size(), false);
    std::size_t i = 0;
    while (i < locks.size()) {
        FileLock& lock = *locks[i];
        const bool done = guarded[i] && lock.m_descriptor >= 0;
        if (done || !lock.m_error.empty()) {
            ++i;
            continue;
        }
        bool guardBusy = false;
        // The folder first: opening it holds the folder above it (and one
        // opened anew, the one held of it) a moment, before the lock's own
        // descriptors are open.
        Outcome outcome = lock.holdFolder() ? Outcome::Held : Outcome::Failed;
        if (outcome == Outcome::Held && !guarded[i]) {
            outcome = guardedFiles[i].empty() ? Outcome::Held : lock.takeGuard(guardedFiles[i], false, locks);
            guarded[i] = outcome == Outcome::Held;
            guardBusy = outcome == Outcome::Busy;
        }
        if (outcome == Outcome::Held && lock.m_descriptor < 0)
            outcome = lock.takeLockFile(false);
        if (outcome != Outcome::Busy) {
            // Held, or failed: a lock that cannot be taken holds nothing and
            // leaves the others to be taken.
            if (outcome == Outcome::Failed)
                lock.release();
            ++i;
            continue;
        }
        for (FileLock* other : locks)
            other->release();
        std::fill(guarded.begin(), guarded.end(), false);
        if (!told[i] && onWait)
            onWait(i);
        told[i] = true;
        outcome = guardBusy ? lock.takeGuard(guardedFiles[i], true, locks) : lock.takeLockFile(true);
        if (outcome == Outcome::Failed)
            lock.release();
        guarded[i] = guardBusy && outcome == Outcome::Held;
        i = 0;
    }
}

bool FileLock::holdFolder()
{
    if (m_folder)
        return true;
    const std::string absolute = FileDoorPaths::absolute(m_path);
    const std::size_t slash = absolute.rfind('/');
    m_name = absolute.substr(slash + 1);
    if (m_name.empty() || m_name == "." || m_name == "..") {
        m_noneMayTake = true;
        m_error = "the path of the lock file names no file";
        return false;
    }
    // The folder's links resolved, it is opened through none: a link put on
    // its way meanwhile fails the lock rather than leading elsewhere.
    char* resolved = ::realpath(slash == 0 ? "/" : absolute.substr(0, slash).c_str(), nullptr);
    if (!resolved) {
        const int error = errno;
        m_failedToLook = isLookFailure(error);
        m_noneMayTake = stopsEveryTaker(error);
        m_error = "the folder of the lock file cannot be opened: " + openErrorText(error);
        return false;
    }
    const std::string folder(resolved);
    std::free(resolved);
    const int opened = FileDoorPaths::openFolderBelow("/", FileDoorPaths::partsOf(folder));
    if (opened >= 0)
        m_folder = HeldFolder::adopt(opened);
    if (!m_folder) {
        const int error = errno;
        m_failedToLook = isLookFailure(error);
        m_noneMayTake = stopsEveryTaker(error);
        m_error = error == ELOOP || error == ENOTDIR
            ? "the folder of the lock file is reached through a symbolic link"
            : "the folder of the lock file cannot be opened: " + openErrorText(error);
        return false;
    }
    return true;
}

FileLock::Outcome FileLock::takeLockFile(bool wait)
{
    if (!holdFolder())
        return Outcome::Failed;
    const char* name = m_name.c_str();
    const int folder = m_folder->descriptor();
    while (true) {
        // Never through a link; without blocking on a FIFO.
        const int descriptor = ::openat(folder, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
        if (descriptor < 0) {
            const int error = errno;
            m_failedToLook = isLookFailure(error);
            m_noneMayTake = stopsEveryTaker(error);
            m_error = error == ELOOP ? "the lock file is a symbolic link" : openErrorText(error);
            return Outcome::Failed;
        }
        struct stat opened {};
        if (::fstat(descriptor, &opened) != 0) {
            m_error = "the lock file cannot be looked at: " + std::string(std::strerror(errno));
            m_failedToLook = true;
            ::close(descriptor);
            return Outcome::Failed;
        }
        if (!S_ISREG(opened.st_mode)) {
            ::close(descriptor);
            m_noneMayTake = true;
            m_error = "the lock file is not a regular file";
            return Outcome::Failed;
        }
        if (lockDescriptor(descriptor, wait) != 0) {
            const int error = errno;
            ::close(descriptor);
            if (error == EWOULDBLOCK)
                return Outcome::Busy;
            m_error = std::strerror(error);
            return Outcome::Failed;
        }
        // The holder before us removes the file it locked once it is done:
        // a lock on a file that no longer has the name locks nothing.
        if (isFile(folder, name, std::uint64_t(opened.st_dev), std::uint64_t(opened.st_ino))) {
            m_descriptor = descriptor;
            m_device = std::uint64_t(opened.st_dev);
            m_inode = std::uint64_t(opened.st_ino);
            return Outcome::Held;
        }
        // A name that cannot be looked at may still name the file locked:
        // no try again (for ever, on a failing disk), a failure.
        const std::string cannotLook = FileDoor::lookFailure(errno);
        ::close(descriptor);
        if (!cannotLook.empty()) {
            m_error = "the lock file cannot be looked at: " + cannotLook;
            m_failedToLook = true;
            return Outcome::Failed;
        }
    }
}

FileLock::Outcome FileLock::takeGuard(const std::string& path, bool wait, const std::vector<FileLock*>& together)
{
    while (true) {
        const int descriptor = FileDoorPaths::openToLock(AT_FDCWD, path, O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (descriptor < 0) {
            // Nothing there (or nothing this user may read or write): the
            // lock file alone guards it. Out of descriptors, or a look that
            // failed, the file is not guarded: a failure.
            const int error = errno;
            if (error == EACCES || FileDoor::lookFailure(error).empty())
                return Outcome::Held;
            m_failedToLook = isLookFailure(error);
            m_error = error == EMFILE || error == ENFILE ? openErrorText(error)
                                                         : "the file cannot be looked at: " + FileDoor::lookFailure(error);
            return Outcome::Failed;
        }
        struct stat opened {};
        if (::fstat(descriptor, &opened) != 0) {
            m_error = "the file cannot be looked at: " + std::string(std::strerror(errno));
            m_failedToLook = true;
            ::close(descriptor);
            return Outcome::Failed;
        }
        if (!S_ISREG(opened.st_mode)) {
            ::close(descriptor);
            return Outcome::Held;
        }
        const std::uint64_t device = std::uint64_t(opened.st_dev);
        const std::uint64_t inode = std::uint64_t(opened.st_ino);
        // Taken together through another name of the file: one lock.
        for (const FileLock* other : together) {
            if (other != this && other->m_guard && other->m_guard->device == device && other->m_guard->inode == inode) {
                ::close(descriptor);
                m_guard = other->m_guard;
                return Outcome::Held;
            }
        }
        if (lockDescriptor(descriptor, wait) != 0) {
            const int error = errno;
            ::close(descriptor);
            if (error == EWOULDBLOCK)
                return Outcome::Busy;
            m_error = "the file cannot be locked: " + std::string(std::strerror(error));
            return Outcome::Failed;
        }
        // The holder before us may have saved over the name meanwhile: the
        // file there now is the one to lock.
        struct stat named {};
        const bool looked = ::stat(path.c_str(), &named) == 0;
        if (!looked || std::uint64_t(named.st_dev) != device || std::uint64_t(named.st_ino) != inode) {
            // A name that cannot be looked at may still name the file
            // locked: no try again (for ever, on a failing disk), a failure.
            const std::string cannotLook = looked ? std::string() : FileDoor::lookFailure(errno);
            ::close(descriptor);
            if (!cannotLook.empty()) {
                m_error = "the file cannot be looked at: " + cannotLook;
                m_failedToLook = true;
                return Outcome::Failed;
            }
            continue;
        }
        m_guard = std::make_shared<Guard>(descriptor, device, inode);
        return Outcome::Held;
    }
}

bool FileLock::isLookFailure(int error)
{
    return !FileDoor::lookFailure(error).empty() && error != EACCES && error != EPERM && error != EROFS
        && error != EMFILE && error != ENFILE;
}

bool FileLock::stopsEveryTaker(int error)
{
    return error != 0 && !isLookFailure(error) && error != EMFILE && error != ENFILE;
}

void FileLock::release()
{
    m_guard.reset();
    if (m_descriptor >= 0) {
        // A process forked while the lock was held shares it with the one
        // that took it: its copy ends without removing the lock file, which
        // the taker still holds.
        if (m_removeAtRelease && m_folder && m_owner == ::getpid())
            removeLockFile();
        ::close(m_descriptor);
        m_descriptor = -1;
    }
    m_folder.reset();
}

void FileLock::removeLockFile() const
{
    // In the folder it was made in, and only while the name names the file
    // locked: what stands there else (another holder's lock file) stays.
    const int folder = m_folder->descriptor();
    const char* name = m_name.c_str();
    if (!isFile(folder, name, m_device, m_inode))
        return;
    // What stands at the name now (the file locked, unless another put a
    // file there since the look) is moved to the lock's own name at once,
    // then looked at there: only the file locked is removed.
    const long limit = ::fpathconf(folder, _PC_NAME_MAX);
    const std::string released = releasedNameOf(m_name, limit > 0 ? std::size_t(limit) : 255);
    if (::renameat(folder, name, folder, released.c_str()) != 0)
        return;
    struct stat moved {};
    const bool looked = ::fstatat(folder, released.c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0;
    if (looked && std::uint64_t(moved.st_dev) == m_device && std::uint64_t(moved.st_ino) == m_inode) {
        ::unlinkat(folder, released.c_str(), 0);
        return;
    }
    // Another's file goes back to its name, or beside it under a name of
    // this process; one that could not be looked at (most likely the file
    // locked) stays under the lock's own name, which the next release takes.
    if (!renameToFree(folder, released.c_str(), name) && looked)
        renameToFree(folder, released.c_str(), (released + "." + std::to_string(::getpid())).c_str());
}

bool FileLock::heldFile(std::uint64_t& device, std::uint64_t& inode) const
{
    if (m_descriptor < 0)
        return false;
    // Known since the lock was taken: no look that may fail.
    if (m_inode != 0) {
        device = m_device;
        inode = m_inode;
        return true;
    }
    struct stat status {};
    if (::fstat(m_descriptor, &status) != 0)
        return false;
    device = status.st_dev;
    inode = status.st_ino;
    return true;
}

FileLock::~FileLock()
{
    release();
}

} // namespace Ptv::Core
