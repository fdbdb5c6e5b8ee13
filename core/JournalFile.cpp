#include "core/JournalFile.h"

#include "core/FileDoor.h"
#include "core/FileDoorPaths.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ptv::Core {

namespace {

/// Writes every byte; errno is kept for the caller on failure.
bool writeAll(int descriptor, std::string_view bytes, std::size_t& done)
{
    done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            if (count == 0)
                errno = ENOSPC;
            return false;
        }
        done += std::size_t(count);
    }
    return true;
}

bool syncData(int descriptor)
{
    int result = 0;
    while ((result = ::fdatasync(descriptor)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

} // namespace

JournalFile::JournalFile(const std::string& path, std::string_view header)
    : JournalFile(-1, path, header)
{
}

JournalFile::JournalFile(int folderHeld, const std::string& path, std::string_view header)
    : m_path(path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
    m_name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto fail = [&](const std::string& what) {
        m_error = "cannot write " + FileDoorPaths::quoted(path) + ": " + what;
        if (m_descriptor >= 0) {
            // Only the file made goes, from the folder held where it was
            // made, and only while its name there is still that file.
            struct stat made {};
            struct stat there {};
            if (::fstat(m_descriptor, &made) == 0
                && ::fstatat(m_folder, m_name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0
                && made.st_dev == there.st_dev && made.st_ino == there.st_ino)
                ::unlinkat(m_folder, m_name.c_str(), 0);
            ::close(m_descriptor);
            m_descriptor = -1;
        }
        if (m_folder >= 0) {
            ::close(m_folder);
            m_folder = -1;
        }
    };
    if (m_name.empty() || m_name == "." || m_name == "..") {
        fail("it names no file");
        return;
    }
    // The folder itself, never a link put at its name: the journal is made
    // in the folder held here, and only there.
    m_folder = folderHeld >= 0 ? ::openat(folderHeld, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                               : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_folder < 0) {
        fail(std::strerror(errno));
        return;
    }
    // What stands at the name goes, a link itself and never what it names,
    // in the folder held.
    if (::unlinkat(m_folder, m_name.c_str(), 0) != 0 && errno != ENOENT) {
        fail(std::strerror(errno));
        return;
    }
    m_descriptor = ::openat(m_folder, m_name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (m_descriptor < 0) {
        const int error = errno;
        fail(std::strerror(error));
        return;
    }
    struct stat status {};
    if (::fstat(m_descriptor, &status) != 0) {
        fail("it cannot be looked at: " + std::string(std::strerror(errno)));
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        fail("it is not a regular file");
        return;
    }
    m_device = static_cast<unsigned long long>(status.st_dev);
    m_inode = static_cast<unsigned long long>(status.st_ino);
    // Made through the path: the folder held must be the one the path
    // reached (not one put at its name since it was opened).
    if (std::string cannotLook; !isInPlace(cannotLook)) {
        fail(cannotLook.empty() ? "its folder was replaced while it was made" : "it cannot be looked at: " + cannotLook);
        return;
    }
    std::size_t done = 0;
    if (!writeAll(m_descriptor, header, done) || !syncData(m_descriptor)) {
        fail(std::strerror(errno));
        return;
    }
    // The file's name is on disk with its folder, once.
    if (const int error = FileDoorPaths::flushFolder(m_folder); error != 0) {
        fail(std::strerror(error));
        return;
    }
}

JournalFile::~JournalFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    if (m_folder >= 0)
        ::close(m_folder);
}

bool JournalFile::isInPlace(std::string& cannotLook) const
{
    const auto isMade = [this](const struct stat& standing) {
        return S_ISREG(standing.st_mode) && static_cast<unsigned long long>(standing.st_dev) == m_device
               && static_cast<unsigned long long>(standing.st_ino) == m_inode;
    };
    // In the folder held, and through the path too: what is placed beside
    // the journal goes by the path, and a folder moved away with a link put
    // at its name would send it elsewhere.
    struct stat inFolder {};
    struct stat byPath {};
    cannotLook.clear();
    const auto looked = [&cannotLook](int result) {
        if (result != 0)
            cannotLook = FileDoor::lookFailure(errno);
        return result == 0;
    };
    return looked(::fstatat(m_folder, m_name.c_str(), &inFolder, AT_SYMLINK_NOFOLLOW)) && isMade(inFolder)
           && looked(::lstat(m_path.c_str(), &byPath)) && isMade(byPath);
}

bool JournalFile::wasReplaced() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_replaced;
}

bool JournalFile::append(std::string_view bytes, std::string& reason)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_descriptor < 0) {
        reason = m_error.empty() ? "cannot write " + FileDoorPaths::quoted(m_path) + ": it is not open" : m_error;
        return false;
    }
    if (std::string cannotLook; m_replaced || !isInPlace(cannotLook)) {
        // A look that failed tells nothing of a replacement: the next
        // append looks again.
        if (!m_replaced && !cannotLook.empty()) {
            reason = FileDoor::cannotLookAt(m_path, cannotLook) + "; it is not written through";
            return false;
        }
        m_replaced = true;
        reason = FileDoorPaths::quoted(m_path) + " was replaced while it was written; it is not written through";
        return false;
    }
    struct stat status {};
    if (::fstat(m_descriptor, &status) != 0) {
        reason = "cannot write " + FileDoorPaths::quoted(m_path) + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    if (writeAll(m_descriptor, bytes, done) && syncData(m_descriptor))
        return true;
    const int error = errno;
    // Cut back to what it held, so that no half record stays.
    if (done > 0) {
        while (::ftruncate(m_descriptor, status.st_size) != 0 && errno == EINTR) {
        }
    }
    reason = "cannot write " + FileDoorPaths::quoted(m_path) + ": " + std::strerror(error);
    return false;
}

} // namespace Ptv::Core
