#include "core/FileLock.h"

#include "core/FileDoor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ptv::Core {

namespace {

/// Locks the descriptor, waiting for another holder; `onWait` is called
/// before the first wait of the lock (`told` remembers it across the
/// locks of one taking). 0 or -1 with errno, as flock answers.
int flockWaiting(int descriptor, const std::function<void()>& onWait, bool& told)
{
    int locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    if (locked != 0 && errno == EWOULDBLOCK) {
        if (onWait && !told)
            onWait();
        told = true;
        do
            locked = ::flock(descriptor, LOCK_EX);
        while (locked != 0 && errno == EINTR);
    }
    return locked;
}

/// The guarded files this process holds locked, by device and inode: one
/// descriptor holds the lock of each, shared by the locks taken through
/// its several names.
struct GuardedFiles
{
    struct Held
    {
        int descriptor = -1;
        int users = 0;
    };
    std::mutex mutex;
    std::map<std::pair<std::uint64_t, std::uint64_t>, Held> held;
};

GuardedFiles& guardedFiles()
{
    static GuardedFiles* files = new GuardedFiles;
    return *files;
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

} // namespace

std::string FileLock::lockFileNameOf(const std::string& name, std::size_t limit)
{
    const std::string whole = "." + name + ".lock";
    // ".", the start, ".", 16 digits, ".lock".
    constexpr std::size_t added = 1 + 1 + 16 + 5;
    if (whole.size() <= limit || limit <= added)
        return whole;
    std::size_t kept = std::min(name.size(), limit - added);
    // Never half a character of UTF-8.
    while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
        --kept;
    char digits[17] = {};
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(lockNameHash(name)));
    return "." + name.substr(0, kept) + "." + digits + ".lock";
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
{
}

std::unique_ptr<FileLock> FileLock::publishHeld(const std::string& lockFilePath, const std::string& passingPath)
{
    const int descriptor = ::open(passingPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return nullptr;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 || ::rename(passingPath.c_str(), lockFilePath.c_str()) != 0) {
        ::close(descriptor);
        ::unlink(passingPath.c_str());
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(lockFilePath, descriptor, false));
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
{
    bool told = false;
    // The file first, then its lock file: a run that holds the file through
    // one name never waits for the lock file of another name while a run
    // that holds that lock file waits for the file.
    if (!guardedFile.empty())
        lockGuardedFile(guardedFile, onWait, told);
    lockLockFile(onWait, told);
    if (m_descriptor < 0)
        releaseGuardedFile();
}

void FileLock::lockLockFile(const std::function<void()>& onWait, bool& told)
{
    const char* name = m_path.c_str();
    while (true) {
        // Never through a link; without blocking on a FIFO.
        const int descriptor = ::open(name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
        if (descriptor < 0) {
            m_error = errno == ELOOP ? "the lock file is a symbolic link" : std::strerror(errno);
            return;
        }
        struct stat opened {};
        if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(descriptor);
            m_error = "the lock file is not a regular file";
            return;
        }
        const int locked = flockWaiting(descriptor, onWait, told);
        if (locked != 0) {
            const int error = errno;
            ::close(descriptor);
            m_error = std::strerror(error);
            return;
        }
        // The holder before us removes the file it locked once it is done:
        // a lock on a file that no longer has the name locks nothing.
        struct stat named {};
        if (::lstat(name, &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            m_descriptor = descriptor;
            return;
        }
        ::close(descriptor);
    }
}

void FileLock::lockGuardedFile(const std::string& path, const std::function<void()>& onWait, bool& told)
{
    GuardedFiles& files = guardedFiles();
    while (true) {
        // Nothing there (or nothing this user may read): the lock file
        // alone guards it.
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (descriptor < 0)
            return;
        struct stat opened {};
        if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(descriptor);
            return;
        }
        const std::pair<std::uint64_t, std::uint64_t> key(std::uint64_t(opened.st_dev), std::uint64_t(opened.st_ino));
        {
            const std::lock_guard<std::mutex> guard(files.mutex);
            const auto found = files.held.find(key);
            if (found != files.held.end()) {
                // Held by this process through another name.
                ++found->second.users;
                ::close(descriptor);
                m_guardLocked = true;
                m_guardDevice = key.first;
                m_guardInode = key.second;
                return;
            }
        }
        const int locked = flockWaiting(descriptor, onWait, told);
        if (locked != 0) {
            ::close(descriptor);
            return;
        }
        // The holder before us may have saved over the name meanwhile: the
        // file there now is the one to lock.
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
            ::close(descriptor);
            continue;
        }
        const std::lock_guard<std::mutex> guard(files.mutex);
        GuardedFiles::Held& held = files.held[key];
        if (held.users++ == 0)
            held.descriptor = descriptor;
        else
            ::close(descriptor);
        m_guardLocked = true;
        m_guardDevice = key.first;
        m_guardInode = key.second;
        return;
    }
}

void FileLock::releaseGuardedFile()
{
    if (!m_guardLocked)
        return;
    m_guardLocked = false;
    GuardedFiles& files = guardedFiles();
    const std::lock_guard<std::mutex> guard(files.mutex);
    const auto found = files.held.find({m_guardDevice, m_guardInode});
    if (found != files.held.end() && --found->second.users == 0) {
        ::close(found->second.descriptor);
        files.held.erase(found);
    }
}

FileLock::~FileLock()
{
    releaseGuardedFile();
    if (m_descriptor >= 0) {
        if (m_removeAtRelease)
            ::unlink(m_path.c_str());
        ::close(m_descriptor);
    }
}

} // namespace Ptv::Core
