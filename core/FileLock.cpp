#include "core/FileLock.h"

#include "core/FileDoor.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ptv::Core {

bool FileLock::lockFileOf(const std::string& filePath, std::string& lockFile, std::string& reason)
{
    std::string resolved;
    if (!FileDoor::resolveSaveTarget(filePath, resolved, reason))
        return false;
    const std::size_t slash = resolved.rfind('/');
    lockFile = resolved.substr(0, slash + 1) + "." + resolved.substr(slash + 1) + ".lock";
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

FileLock::FileLock(const std::string& lockFilePath, const std::function<void()>& onWait)
    : m_path(lockFilePath)
{
    const char* name = m_path.c_str();
    bool told = false;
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
        int locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
        if (locked != 0 && errno == EWOULDBLOCK) {
            if (onWait && !told)
                onWait();
            told = true;
            do
                locked = ::flock(descriptor, LOCK_EX);
            while (locked != 0 && errno == EINTR);
        }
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

FileLock::~FileLock()
{
    if (m_descriptor >= 0) {
        if (m_removeAtRelease)
            ::unlink(m_path.c_str());
        ::close(m_descriptor);
    }
}

} // namespace Ptv::Core
