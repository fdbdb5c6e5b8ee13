#include "core/FileDoor.h"

#include "core/InputFile.h"
#include "core/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace Ptv::Core::FileDoor {

namespace {

/// More links on the way than the system itself follows: a loop.
constexpr int DoorMaxLinks = 40;

/// Bytes a copy moves at a time.
constexpr std::size_t DoorCopyBlock = std::size_t(1) << 20;

std::string doorQuoted(const std::string& path)
{
    return "'" + path + "'";
}

std::string doorAbsolute(const std::string& path)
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

/// The folder part of an absolute path ("/" for "/x").
std::string doorFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

/// What a link holds; false when it cannot be read.
bool doorReadLink(const std::string& link, std::string& target)
{
    std::vector<char> buffer(256);
    while (true) {
        const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return false;
        if (std::size_t(length) < buffer.size()) {
            target.assign(buffer.data(), std::size_t(length));
            return !target.empty();
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

Kind kindOf(const std::string& path)
{
    struct stat status {};
    if (path.empty())
        return Kind::Missing;
    if (::stat(path.c_str(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Other;
    if (S_ISREG(status.st_mode))
        return Kind::Regular;
    return S_ISDIR(status.st_mode) ? Kind::Folder : Kind::Other;
}

bool resolveSaveTarget(const std::string& path, std::string& resolved, std::string& reason)
{
    if (path.empty()) {
        reason = "an empty path names no file";
        return false;
    }
    std::string current = doorAbsolute(path);
    for (int hop = 0;; ++hop) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        std::string target;
        if (hop == DoorMaxLinks || !doorReadLink(current, target)) {
            reason = doorQuoted(path) + (hop == DoorMaxLinks ? " is a loop of links" : " is a link that cannot be read");
            return false;
        }
        current = target.front() == '/' ? target : doorFolderOf(current) + "/" + target;
    }
    const std::size_t slash = current.rfind('/');
    const std::string name = current.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        reason = doorQuoted(path) + " names no file";
        return false;
    }
    char* folder = ::realpath(doorFolderOf(current).c_str(), nullptr);
    if (!folder) {
        reason = "the folder of " + doorQuoted(path) + " does not exist";
        return false;
    }
    const std::string real(folder);
    std::free(folder);
    resolved = (real == "/" ? std::string() : real) + "/" + name;
    return true;
}

bool isSaveTarget(const std::string& path)
{
    if (path.empty())
        return false;
    const Kind kind = kindOf(path);
    return kind == Kind::Missing || kind == Kind::Regular;
}

bool readFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes, std::string& reason)
{
    InputFile file;
    return file.open(path, reason) && file.readAll(maxBytes, bytes, reason) == InputFile::Whole::Read;
}

bool writeFile(const std::string& path, std::string_view bytes, std::string& reason)
{
    OutputFile file;
    if (!file.open(path, reason))
        return false;
    if (!file.write(bytes)) {
        reason = file.failure();
        return false;
    }
    return file.commit(reason);
}

bool copyFile(const std::string& from, const std::string& to, Existing existing, std::string& reason)
{
    InputFile in;
    if (!in.open(from, reason))
        return false;
    OutputFile out;
    if (!out.open(to, reason, existing))
        return false;
    if (!out.setPermissions(in.permissions())) {
        reason = out.failure();
        return false;
    }
    // The size the source had when opened: what is appended meanwhile is
    // not copied, a source that shrinks fails the copy.
    std::vector<char> block(std::size_t(std::min<std::uint64_t>(DoorCopyBlock, std::max<std::uint64_t>(in.size(), 1))));
    std::uint64_t left = in.size();
    while (left > 0) {
        const std::int64_t count = in.read(block.data(), std::size_t(std::min<std::uint64_t>(left, block.size())));
        if (count <= 0) {
            reason = doorQuoted(from) + " cannot be read";
            return false;
        }
        if (!out.write(block.data(), std::size_t(count))) {
            reason = out.failure();
            return false;
        }
        left -= std::uint64_t(count);
    }
    return out.commit(reason);
}

bool removeFile(const std::string& path)
{
    struct stat status {};
    if (path.empty())
        return false;
    if (::lstat(path.c_str(), &status) != 0)
        return errno == ENOENT;
    if (S_ISDIR(status.st_mode))
        return false;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

} // namespace Ptv::Core::FileDoor
