#include "core/FileDoorPaths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Ptv::Core::FileDoorPaths {

std::string quoted(const std::string& path)
{
    // A name's control characters (a line break above all, which would
    // make a log line of its own) are shown escaped.
    static const char digits[] = "0123456789abcdef";
    std::string shown = "'";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n')
            shown += "\\n";
        else if (byte == '\t')
            shown += "\\t";
        else if (byte < 0x20 || byte == 0x7f)
            shown += std::string("\\x") + digits[byte >> 4] + digits[byte & 0xf];
        else
            shown += c;
    }
    return shown + "'";
}

std::string absolute(const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    std::vector<char> buffer(PATH_MAX);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return path;
        buffer.resize(buffer.size() * 2);
    }
    std::string folder(buffer.data());
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + path;
}

bool mayWrite(const std::string& path, unsigned mode)
{
    if (::geteuid() == 0)
        return (mode & 0222) != 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

bool mayWriteIn(int folder, const std::string& name, unsigned mode)
{
    if (::geteuid() == 0)
        return (mode & 0222) != 0;
    return ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

std::vector<std::string> partsOf(const std::string& path)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

bool plainPartsOf(const std::string& relative, std::vector<std::string>& parts)
{
    parts.clear();
    for (std::size_t start = 0; start <= relative.size();) {
        const std::size_t slash = std::min(relative.find('/', start), relative.size());
        parts.push_back(relative.substr(start, slash - start));
        start = slash + 1;
    }
    for (const std::string& part : parts)
        if (part.empty() || part == "." || part == "..")
            return false;
    return true;
}

int openFolderBelow(const std::string& top, const std::vector<std::string>& parts, bool makeMissing)
{
    const int at = ::open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at < 0)
        return -1;
    const int below = openFolderBelow(at, parts, makeMissing);
    const int error = errno;
    ::close(at);
    errno = error;
    return below;
}

int openFolderBelow(int top, const std::vector<std::string>& parts, bool makeMissing)
{
    return openFolderBelow(top, parts, makeMissing, nullptr);
}

bool folderIdentityAt(int at, const char* name, int flags, FolderIdentity& identity)
{
    struct statx status {};
    if (::statx(at, name, flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &status) != 0)
        return false;
    if (!(status.stx_mask & STATX_TYPE) || !S_ISDIR(status.stx_mode)) {
        errno = ENOTDIR;
        return false;
    }
    identity = {};
    identity.device = std::uint64_t(makedev(status.stx_dev_major, status.stx_dev_minor));
    identity.inode = std::uint64_t(status.stx_ino);
    if (status.stx_mask & STATX_BTIME) {
        identity.born = true;
        identity.bornSeconds = std::int64_t(status.stx_btime.tv_sec);
        identity.bornNanoseconds = std::uint32_t(status.stx_btime.tv_nsec);
    }
    // The handle, where the file system gives one (a failed look at it
    // leaves the others to tell the folder).
    static_assert(MAX_HANDLE_SZ <= sizeof(identity.handle));
    alignas(struct file_handle) unsigned char buffer[sizeof(struct file_handle) + MAX_HANDLE_SZ] = {};
    struct file_handle* handle = reinterpret_cast<struct file_handle*>(buffer);
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mount = 0;
    const int error = errno;
    if (::name_to_handle_at(at, name, handle, &mount, flags & AT_EMPTY_PATH) == 0 && handle->handle_bytes <= MAX_HANDLE_SZ) {
        identity.handleType = handle->handle_type;
        identity.handleSize = handle->handle_bytes;
        const unsigned char* bytes = buffer + sizeof(struct file_handle);
        std::copy(bytes, bytes + handle->handle_bytes, identity.handle.begin());
    }
    errno = error;
    return true;
}

MadeFolderLeft removeMadeFolderAt(int at, const std::string& name, const FolderIdentity& made)
{
    FolderIdentity named;
    if (!folderIdentityAt(at, name.c_str(), 0, named))
        return errno == ENOENT ? MadeFolderLeft::Gone : errno == ENOTDIR ? MadeFolderLeft::Another : MadeFolderLeft::Stands;
    if (!made.known() || !(named == made))
        return MadeFolderLeft::Another;
    if (::unlinkat(at, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
        return MadeFolderLeft::Gone;
    return MadeFolderLeft::Stands;
}

int openFolderBelow(int top, const std::vector<std::string>& parts, bool makeMissing, MadeWay* made)
{
    int at = top < 0 ? -1 : ::openat(top, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (made)
        *made = MadeWay{parts.size(), parts.size(), {}};
    for (std::size_t i = 0; at >= 0 && i < parts.size(); ++i) {
        // Whether the folder of this part, where the way fails at it, is
        // one this call made that stands.
        bool madeStands = false;
        int below = ::openat(at, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (below < 0 && errno == ENOENT && makeMissing) {
            const bool madeHere = ::mkdirat(at, parts[i].c_str(), 0777) == 0;
            madeStands = madeHere;
            if (madeHere && made && made->first == parts.size())
                made->first = i;
            if (madeHere || errno == EEXIST)
                below = ::openat(at, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // The folder made, as it is noted for its take-back (one that
            // cannot be looked at is not known, and stays).
            FolderIdentity identity;
            if (madeHere
                && !(below >= 0 ? folderIdentityAt(below, "", AT_EMPTY_PATH, identity)
                                : folderIdentityAt(at, parts[i].c_str(), 0, identity)))
                identity = {};
            // A folder made is on disk in the one holding it before
            // anything is put into it; else the way fails there, and the
            // folder made goes again while it is still that folder, empty.
            if (const int unflushed = madeHere && below >= 0 ? flushFolder(at) : 0; unflushed != 0) {
                ::close(below);
                below = -1;
                // Gone, or known to be another folder than the one made:
                // nothing made stands there; one not looked at may.
                madeStands = identity.known()
                    ? removeMadeFolderAt(at, parts[i], identity) == MadeFolderLeft::Stands
                    : true;
                if (!madeStands && made && made->first == i)
                    made->first = parts.size();
                errno = unflushed;
            }
            if (made && made->first <= i && (below >= 0 || madeStands))
                made->folders.push_back(madeHere ? identity : FolderIdentity{});
        } else if (made && made->first < i && below >= 0) {
            // A folder another made below one this call made.
            made->folders.push_back(FolderIdentity{});
        }
        if (below < 0 && made)
            made->end = madeStands ? i + 1 : i;
        const int error = errno;
        ::close(at);
        at = below;
        errno = error;
    }
    return at;
}

int openToLock(int folder, const std::string& name, int flags)
{
    const int descriptor = ::openat(folder, name.c_str(), O_RDONLY | flags);
    if (descriptor >= 0 || errno != EACCES)
        return descriptor;
    // A look that fails keeps its own reason: it tells nothing of the
    // file's permissions.
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, (flags & O_NOFOLLOW) ? AT_SYMLINK_NOFOLLOW : 0) != 0)
        return -1;
    if (!S_ISREG(status.st_mode)) {
        errno = EACCES;
        return -1;
    }
    return ::openat(folder, name.c_str(), O_WRONLY | flags);
}

bool isOtherThanFileAt(int folder, const std::string& name)
{
    struct stat status {};
    return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(status.st_mode);
}

int flushFolder(int folder)
{
    // The folder may be held through a descriptor that only names it,
    // which cannot be flushed: one that reads it is opened for the flush.
    const int readable = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0)
        return errno == EACCES || errno == EPERM ? 0 : errno;
    int flushed = 0;
    while ((flushed = ::fsync(readable)) != 0 && errno == EINTR) {
    }
    const int error = flushed == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
    ::close(readable);
    return error;
}

std::string madeStands(const std::string& made, bool folder)
{
    return made.empty() ? std::string() : std::string("; the ") + (folder ? "folder " : "file ") + quoted(made) + " it made stands";
}

std::string madeFolderStands(const std::string& made)
{
    return madeStands(made, true);
}

} // namespace Ptv::Core::FileDoorPaths
