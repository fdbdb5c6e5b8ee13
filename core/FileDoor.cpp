#include "core/FileDoor.h"

#include "core/FileDoorPaths.h"
#include "core/InputFile.h"
#include "core/OutputFile.h"
#include "core/OwnedDescriptor.h"
#include "core/SaveTemporaries.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Ptv::Core::FileDoor {

namespace {

/// More links on the way than the system itself follows: a loop.
constexpr int DoorMaxLinks = 40;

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

std::string lookFailure(int error)
{
    return error != 0 && error != ENOENT && error != ELOOP && error != ENOTDIR ? std::strerror(error) : std::string();
}

std::string cannotLookAt(const std::string& path, const std::string& failure)
{
    return "cannot look at " + FileDoorPaths::quoted(path) + ": " + failure;
}

Kind kindOf(const std::string& path, std::string* cannotLook)
{
    if (cannotLook)
        cannotLook->clear();
    struct stat status {};
    if (path.empty())
        return Kind::Missing;
    if (::stat(path.c_str(), &status) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return Kind::Missing;
        if (cannotLook)
            *cannotLook = lookFailure(error);
        errno = error;
        return Kind::Other;
    }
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
    std::string current = FileDoorPaths::absolute(path);
    for (int hop = 0;; ++hop) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) {
            // A link that cannot be looked at is not known to be none.
            if (const std::string cannotLook = lookFailure(errno); !cannotLook.empty()) {
                reason = cannotLookAt(current, cannotLook);
                return false;
            }
            break;
        }
        if (!S_ISLNK(status.st_mode))
            break;
        std::string target;
        if (hop == DoorMaxLinks || !doorReadLink(current, target)) {
            reason = FileDoorPaths::quoted(path) + (hop == DoorMaxLinks ? " is a loop of links" : " is a link that cannot be read");
            return false;
        }
        current = target.front() == '/' ? target : doorFolderOf(current) + "/" + target;
    }
    const std::size_t slash = current.rfind('/');
    const std::string name = current.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        reason = FileDoorPaths::quoted(path) + " names no file";
        return false;
    }
    char* folder = ::realpath(doorFolderOf(current).c_str(), nullptr);
    if (!folder) {
        // Missing is one cause; a path too long or a folder that may not
        // be searched are named as the system names them.
        const int error = errno;
        reason = error == ENOENT || error == ENOTDIR
            ? "the folder of " + FileDoorPaths::quoted(path) + " does not exist"
            : "cannot resolve the folder of " + FileDoorPaths::quoted(path) + ": " + std::strerror(error);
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
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return errno != ELOOP;
    return S_ISREG(status.st_mode);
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

bool appendFile(const std::string& path, std::string_view bytes, std::string& reason)
{
    // Without blocking: a FIFO without a reader fails at once, one with a
    // reader is seen for what it is.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    const std::string readOnly = "cannot write " + FileDoorPaths::quoted(path) + ": it is read-only";
    if (descriptor < 0) {
        const int error = errno;
        struct stat existing {};
        // Refused by the file's own bits, as a save says it; another cause
        // (a folder's rule, the system's policy) is named as the system
        // names it.
        if (error == EACCES && ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
            && !FileDoorPaths::mayWrite(path, unsigned(existing.st_mode)))
            reason = readOnly;
        else
            reason = "cannot write " + FileDoorPaths::quoted(path) + ": " + std::strerror(error);
        return false;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        reason = "cannot write " + FileDoorPaths::quoted(path) + ": it cannot be looked at: " + std::strerror(errno);
        ::close(descriptor);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        reason = FileDoorPaths::quoted(path) + " is not a regular file";
        return false;
    }
    // The super-user, whom the system lets write any file, is refused by
    // the permission bits alone, as a save refuses: a file made read-only
    // stays so.
    if (::geteuid() == 0 && !FileDoorPaths::mayWrite(path, unsigned(status.st_mode))) {
        ::close(descriptor);
        reason = readOnly;
        return false;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    bool written = flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
    int error = written ? 0 : errno;
    // One appender at a time, from the size seen to the cut back of a
    // record that failed: a cut back then takes only this record's bytes,
    // never another appender's records written meanwhile. A record lock of
    // the whole file, held by this descriptor alone: a lock of its own
    // kind, which the lock a FileLock takes of the file it guards (flock)
    // does not meet, so that an append never waits for a holder of that
    // lock (this thread included).
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    while (written && ::fcntl(descriptor, F_OFD_SETLKW, &whole) != 0) {
        if (errno != EINTR) {
            error = errno;
            written = false;
        }
    }
    if (written && ::fstat(descriptor, &status) != 0) {
        error = errno;
        written = false;
    }
    std::size_t done = 0;
    while (written && done < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            error = count < 0 ? errno : ENOSPC;
            written = false;
        } else {
            done += std::size_t(count);
        }
    }
    // The record is on disk before the turn ends: a failure to flush it is
    // a failed append, cut back as one; once it is on disk, a close that
    // fails loses nothing, so that a caller that tries again on false
    // never writes the record twice.
    while (written && ::fdatasync(descriptor) != 0) {
        if (errno != EINTR) {
            error = errno;
            written = false;
        }
    }
    bool cutBack = true;
    if (!written && done > 0) {
        // Cut back to what it held, so that no half record stays.
        int cut = 0;
        while ((cut = ::ftruncate(descriptor, status.st_size)) != 0 && errno == EINTR) {
        }
        cutBack = cut == 0;
    }
    ::close(descriptor);
    if (!written)
        reason = "cannot write " + FileDoorPaths::quoted(path) + ": " + std::strerror(error)
            + (cutBack ? "" : "; what was written of the record could not be cut back");
    return written;
}

bool copyFile(const std::string& from, const std::string& to, Existing existing, std::string& reason)
{
    return copyFile(from, to, existing, reason, {});
}

bool copyFile(const std::string& from, const std::string& to, Existing existing, std::string& reason,
              const BeforePlacing& beforePlacing)
{
    InputFile in;
    OutputFile out;
    out.setBeforePlacing(beforePlacing);
    return in.open(from, reason) && out.open(to, reason, existing) && out.writeFrom(in, reason) && out.commit(reason);
}

namespace {

/// The parts of `relative`, a path below `folder`; false with a reason when
/// it names nothing below it (empty, absolute, a "." or ".." part).
bool partsBelow(const std::string& folder, const std::string& relative, std::vector<std::string>& parts,
                std::string& reason)
{
    if (FileDoorPaths::plainPartsOf(relative, parts))
        return true;
    reason = FileDoorPaths::quoted(folder + "/" + relative) + " names no file below " + FileDoorPaths::quoted(folder);
    return false;
}

/// The folder of the entry `parts` names below the folder open at `top`,
/// the way opened through no link (see FileDoorPaths::openFolderBelow); -1
/// with errno.
int folderOfEntryBelow(int top, const std::vector<std::string>& parts, bool makeMissing)
{
    return FileDoorPaths::openFolderBelow(top, std::vector<std::string>(parts.begin(), parts.end() - 1), makeMissing);
}

/// The folder at the path opened from "/" through no link; -1 with errno.
int openedThroughNoLink(const std::string& folder)
{
    return FileDoorPaths::openFolderBelow("/", FileDoorPaths::partsOf(FileDoorPaths::absolute(folder)));
}

/// The folder of the path's last part (the path's folder as it is named,
/// links and all), opened to act in, that part in `leaf` (empty where the
/// path ends in "/"); -1 with errno.
int openFolderOf(const std::string& path, std::string& leaf)
{
    const std::size_t slash = path.rfind('/');
    leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    return ::open(slash == std::string::npos ? "." : path.substr(0, slash + 1).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

/// The reason of a call whose name was given but whose folder could not
/// be flushed.
std::string unflushedReason(const std::string& shown, int error)
{
    return "the folder of " + FileDoorPaths::quoted(shown) + " cannot be flushed to disk: " + std::strerror(error);
}

/// Removes the folder `parts` names below the folder open at `top` when it
/// is empty once the temporary files of killed saves in it are gone, never
/// through a link; true when it went.
bool removeEmptyFolderAt(int top, const std::vector<std::string>& parts)
{
    if (parts.empty())
        return false;
    const OwnedDescriptor above(folderOfEntryBelow(top, parts, false));
    if (!above.isOpen())
        return false;
    const int held = FileDoorPaths::openFolderBelow(above.get(), {parts.back()});
    if (held >= 0) {
        // What killed saves left there does not keep the folder.
        SaveTemporaries::sweepFolder(held);
        ::close(held);
    }
    return held >= 0 && ::unlinkat(above.get(), parts.back().c_str(), AT_REMOVEDIR) == 0;
}

/// Takes back the folders a call made on the way `parts` below the folder
/// open at `top`: those of the parts from `first` on, `made` their
/// identities as the call noted them (see FileDoorPaths::MadeWay), the
/// deepest first, each only while it is the folder made and empty once the
/// temporary files of killed saves in it are gone; never through a link.
/// Stops at the first that stays (another folder put at a name of theirs
/// stays, and so do those above it). True when every one went.
bool removeMadeWayAt(int top, const std::vector<std::string>& parts, std::size_t first,
                     const std::vector<FolderIdentity>& made)
{
    for (std::size_t end = std::min(parts.size(), first + made.size()); end > first; --end) {
        const std::vector<std::string> way(parts.begin(), parts.begin() + long(end));
        const FolderIdentity& identity = made[end - 1 - first];
        const OwnedDescriptor above(folderOfEntryBelow(top, way, false));
        if (!above.isOpen())
            return false;
        // What killed saves left in it does not keep the folder made (and
        // nothing is swept in another).
        const OwnedDescriptor held(FileDoorPaths::openFolderBelow(above.get(), {way.back()}));
        FolderIdentity status;
        if (held.isOpen() && FileDoorPaths::folderIdentityAt(held.get(), "", AT_EMPTY_PATH, status)
            && status == identity)
            SaveTemporaries::sweepFolder(held.get());
        if (FileDoorPaths::removeMadeFolderAt(above.get(), way.back(), identity) != FileDoorPaths::MadeFolderLeft::Gone)
            return false;
    }
    return true;
}

/// What a folder of the way that could not be opened means.
Below belowFailure(int error, const std::string& shown, std::string& reason)
{
    if (error == ELOOP || error == ENOTDIR)
        return Below::ThroughLink;
    if (error == ENOENT)
        return Below::NothingThere;
    reason = "cannot reach " + FileDoorPaths::quoted(shown) + ": " + std::strerror(error);
    return Below::Failed;
}

Below removeBelowAt(int top, const std::string& folder, const std::string& relative, std::string& reason)
{
    std::vector<std::string> parts;
    if (!partsBelow(folder, relative, parts, reason))
        return Below::Failed;
    const std::string shown = folder + "/" + relative;
    const OwnedDescriptor at(folderOfEntryBelow(top, parts, false));
    if (!at.isOpen())
        return belowFailure(errno, shown, reason);
    struct stat status {};
    Below outcome = Below::Done;
    if (::fstatat(at.get(), parts.back().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        outcome = errno == ENOENT ? Below::NothingThere : Below::Failed;
        reason = std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        outcome = Below::NothingThere;
    } else if (::unlinkat(at.get(), parts.back().c_str(), 0) != 0 && errno != ENOENT) {
        outcome = Below::Failed;
        reason = std::strerror(errno);
    }
    return outcome;
}

/// Whether what a move renamed from `from` (in the folder open at
/// `fromAt`) to `to` (in `toAt`) is no folder, as the entry it looked at
/// was not: a folder put at the source's name since goes back, and false
/// with the reason (`shown` names the source).
bool movedNoFolder(int fromAt, const std::string& from, int toAt, const std::string& to, const std::string& shown,
                   std::string& reason)
{
    struct stat status {};
    if (::fstatat(toAt, to.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode))
        return true;
    reason = FileDoorPaths::quoted(shown) + " is a folder";
    if (::renameat2(toAt, to.c_str(), fromAt, from.c_str(), RENAME_NOREPLACE) != 0)
        reason += ", put at its name while it was moved; it was moved, and stands at the target";
    return false;
}

/// How a move in held folders ended.
enum class HeldMove { Done, Failed, NotMoved };

/// Moves the entry `leaf` of the folder open at `sourceFolder` to `place`
/// in the folder open at `targetFolder`, never replacing what is or
/// appears there (on a file system without that rename: a second name,
/// which fails as well where the place is taken, then the first goes);
/// done once the target's folder is on disk, else the file goes back.
/// `NotMoved` with errno where the rename failed, `Failed` with the reason
/// where what was moved is not kept (`shownFrom` and `shownTo` name the
/// two).
HeldMove moveHeld(int sourceFolder, const char* leaf, int targetFolder, const char* place, const std::string& shownFrom,
                  const std::string& shownTo, std::string& reason)
{
    int moved = ::renameat2(sourceFolder, leaf, targetFolder, place, RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
        moved = ::linkat(sourceFolder, leaf, targetFolder, place, 0);
        if (moved == 0)
            ::unlinkat(sourceFolder, leaf, 0);
    }
    if (moved != 0)
        return HeldMove::NotMoved;
    if (!movedNoFolder(sourceFolder, leaf, targetFolder, place, shownFrom, reason))
        return HeldMove::Failed;
    // Done once on disk; else the file goes back, and the move fails.
    const int unflushed = FileDoorPaths::flushFolder(targetFolder);
    if (unflushed == 0)
        return HeldMove::Done;
    reason = unflushedReason(shownTo, unflushed);
    if (::renameat2(targetFolder, place, sourceFolder, leaf, RENAME_NOREPLACE) != 0)
        reason += "; the file stands there, not known to be on disk";
    return HeldMove::Failed;
}

Below moveBelowAt(int top, const std::string& folder, const std::string& from, const std::string& to, std::string& reason)
{
    std::vector<std::string> source;
    std::vector<std::string> target;
    if (!partsBelow(folder, from, source, reason) || !partsBelow(folder, to, target, reason))
        return Below::Failed;
    const OwnedDescriptor sourceHeld(folderOfEntryBelow(top, source, false));
    const int sourceFolder = sourceHeld.get();
    if (sourceFolder < 0)
        return belowFailure(errno, folder + "/" + from, reason);
    struct stat status {};
    if (::fstatat(sourceFolder, source.back().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(status.st_mode)) {
        const int error = errno;
        if (!S_ISDIR(status.st_mode) && error != ENOENT) {
            reason = std::strerror(error);
            return Below::Failed;
        }
        return Below::NothingThere;
    }
    // The folders it makes on the way go again when the move fails.
    const std::vector<std::string> way(target.begin(), target.end() - 1);
    FileDoorPaths::MadeWay madeWay;
    const OwnedDescriptor targetHeld(FileDoorPaths::openFolderBelow(top, way, true, &madeWay));
    const auto failed = [&](const std::string& why) {
        reason = why;
        if (madeWay.first < madeWay.end && !removeMadeWayAt(top, way, madeWay.first, madeWay.folders)) {
            std::string made = folder;
            for (std::size_t i = 0; i <= madeWay.first; ++i)
                made += "/" + way[i];
            reason += FileDoorPaths::madeFolderStands(made);
        }
        return Below::Failed;
    };
    const int targetFolder = targetHeld.get();
    if (targetFolder < 0) {
        const int error = errno;
        return failed(error == ELOOP || error == ENOTDIR ? "the place lies through a link"
                                                         : "cannot make the folder of " + FileDoorPaths::quoted(folder + "/" + to)
                                                               + ": " + std::strerror(error));
    }
    switch (moveHeld(sourceFolder, source.back().c_str(), targetFolder, target.back().c_str(), folder + "/" + from,
                     folder + "/" + to, reason)) {
    case HeldMove::Done: return Below::Done;
    case HeldMove::Failed: return failed(reason);
    case HeldMove::NotMoved: break;
    }
    return failed(errno == EEXIST ? std::string("the place is taken") : std::string(std::strerror(errno)));
}

/// The folder of `relative` below the folder open at `top`, held for a
/// save; -1 with the reason.
int saveFolderBelow(int top, const std::string& folder, const std::string& relative, std::vector<std::string>& parts,
                    std::string& reason)
{
    const std::string shown = folder + "/" + relative;
    if (!partsBelow(folder, relative, parts, reason))
        return -1;
    const int at = top < 0 ? -1 : folderOfEntryBelow(top, parts, false);
    if (at < 0)
        reason = top >= 0 && (errno == ELOOP || errno == ENOTDIR)
            ? FileDoorPaths::quoted(shown) + " is reached through a symbolic link; nothing is written there"
            : "cannot write " + FileDoorPaths::quoted(shown) + ": " + std::strerror(top < 0 ? EBADF : errno);
    return at;
}

bool copyOpenedBelowAt(InputFile& in, int top, const std::string& folder, const std::string& relative, Existing existing,
                       std::string& reason, const BeforePlacing& beforePlacing)
{
    std::vector<std::string> parts;
    // Closed also when the call before placing throws.
    const OwnedDescriptor at(saveFolderBelow(top, folder, relative, parts, reason));
    if (!at.isOpen())
        return false;
    OutputFile out;
    out.setBeforePlacing(beforePlacing);
    return out.openIn(at.get(), parts.back(), folder + "/" + relative, reason, existing) && out.writeFrom(in, reason)
           && out.commit(reason);
}

bool copyBelowAt(const std::string& from, int top, const std::string& folder, const std::string& relative, Existing existing,
                 std::string& reason, const BeforePlacing& beforePlacing)
{
    InputFile in;
    return in.open(from, reason) && copyOpenedBelowAt(in, top, folder, relative, existing, reason, beforePlacing);
}

/// The folder of the entry `relative` names below the held folder, opened
/// through no link, its parts in `parts`; -1 (errno set) when it names
/// nothing below it or cannot be opened.
int entryFolderBelow(const Folder& folder, const std::string& relative, std::vector<std::string>& parts)
{
    std::string reason;
    if (!folder.isOpen() || !partsBelow(std::string(), relative, parts, reason)) {
        errno = EINVAL;
        return -1;
    }
    return folderOfEntryBelow(folder.descriptor(), parts, false);
}

} // namespace

Below removeFileBelow(const std::string& folder, const std::string& relative, std::string& reason)
{
    const OwnedDescriptor top(openedThroughNoLink(folder));
    if (!top.isOpen())
        return belowFailure(errno, folder, reason);
    return removeBelowAt(top.get(), folder, relative, reason);
}

Below moveFileBelow(const std::string& folder, const std::string& from, const std::string& to, std::string& reason)
{
    const OwnedDescriptor top(openedThroughNoLink(folder));
    if (!top.isOpen())
        return belowFailure(errno, folder + "/" + from, reason);
    return moveBelowAt(top.get(), folder, from, to, reason);
}

bool copyFileBelow(const std::string& from, const std::string& folder, const std::string& relative, Existing existing,
                   std::string& reason, const BeforePlacing& beforePlacing)
{
    // The folder itself by its path, links and all.
    const OwnedDescriptor top(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!top.isOpen()) {
        reason = "cannot write " + FileDoorPaths::quoted(folder + "/" + relative) + ": " + std::strerror(errno);
        return false;
    }
    return copyBelowAt(from, top.get(), folder, relative, existing, reason, beforePlacing);
}

Folder::Folder(Folder&& other) noexcept
{
    *this = std::move(other);
}

Folder& Folder::operator=(Folder&& other) noexcept
{
    if (this != &other) {
        close();
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

Folder::~Folder()
{
    close();
}

bool Folder::adopt(int descriptor, int error, const std::string& throughLink, const std::string& failed,
                   std::string& reason)
{
    struct stat status {};
    if (descriptor >= 0)
        error = ::fstat(descriptor, &status) == 0 ? 0 : errno;
    if (descriptor < 0 || error != 0) {
        if (descriptor >= 0)
            ::close(descriptor);
        reason = error == ELOOP || error == ENOTDIR ? throughLink : failed + ": " + std::strerror(error);
        errno = error;
        return false;
    }
    m_descriptor = descriptor;
    m_device = std::uint64_t(status.st_dev);
    m_inode = std::uint64_t(status.st_ino);
    return true;
}

bool Folder::open(const std::string& path, std::string& reason)
{
    close();
    const int descriptor = openedThroughNoLink(path);
    const int error = errno;
    return adopt(descriptor, error, FileDoorPaths::quoted(path) + " is reached through a symbolic link (or is no folder)",
                 "cannot open " + FileDoorPaths::quoted(path), reason);
}

bool Folder::make(const std::string& path, MadeFolders& made, std::string& reason)
{
    close();
    made = {};
    const std::string absolute = FileDoorPaths::absolute(path);
    const std::vector<std::string> parts = FileDoorPaths::partsOf(absolute);
    FileDoorPaths::MadeWay way{parts.size(), parts.size(), {}};
    const int top = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int descriptor = top < 0 ? -1 : FileDoorPaths::openFolderBelow(top, parts, true, &way);
    const int error = errno;
    if (top >= 0)
        ::close(top);
    for (std::size_t i = 0; way.first < parts.size() && i <= way.first; ++i)
        made.outermost += "/" + parts[i];
    made.folders = way.folders;
    if (adopt(descriptor, error,
              FileDoorPaths::quoted(absolute) + " is reached through a symbolic link (or a file stands on its way)",
              "cannot make the folder " + FileDoorPaths::quoted(absolute), reason))
        return true;
    const int failure = errno;
    reason += FileDoorPaths::madeFolderStands(made.outermost);
    errno = failure;
    return false;
}

void Folder::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    m_device = 0;
    m_inode = 0;
}

bool Folder::standsAt(const std::string& path) const
{
    if (m_descriptor < 0)
        return false;
    const int descriptor = openedThroughNoLink(path);
    if (descriptor < 0)
        return false;
    struct stat status {};
    const bool looked = ::fstat(descriptor, &status) == 0;
    const int error = looked ? 0 : errno;
    const bool same = looked && std::uint64_t(status.st_dev) == m_device && std::uint64_t(status.st_ino) == m_inode;
    ::close(descriptor);
    errno = error;
    return same;
}

bool Folder::removeIfEmptyAt(const std::string& path) const
{
    const std::string absolute = FileDoorPaths::absolute(path);
    std::vector<std::string> parts = FileDoorPaths::partsOf(absolute);
    if (m_descriptor < 0 || parts.empty())
        return false;
    const int above = FileDoorPaths::openFolderBelow("/", std::vector<std::string>(parts.begin(), parts.end() - 1));
    if (above < 0)
        return false;
    struct stat status {};
    const bool removed = ::fstatat(above, parts.back().c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
                         && S_ISDIR(status.st_mode) && std::uint64_t(status.st_dev) == m_device
                         && std::uint64_t(status.st_ino) == m_inode
                         && ::unlinkat(above, parts.back().c_str(), AT_REMOVEDIR) == 0;
    ::close(above);
    return removed;
}

Below removeFileBelow(const Folder& folder, const std::string& shown, const std::string& relative, std::string& reason)
{
    if (!folder.isOpen()) {
        reason = FileDoorPaths::quoted(shown) + " is not open";
        return Below::Failed;
    }
    return removeBelowAt(folder.descriptor(), shown, relative, reason);
}

Below moveFileBelow(const Folder& folder, const std::string& shown, const std::string& from, const std::string& to,
                    std::string& reason)
{
    if (!folder.isOpen()) {
        reason = FileDoorPaths::quoted(shown) + " is not open";
        return Below::Failed;
    }
    return moveBelowAt(folder.descriptor(), shown, from, to, reason);
}

bool copyFileBelow(const std::string& from, const Folder& folder, const std::string& shown, const std::string& relative,
                   Existing existing, std::string& reason, const BeforePlacing& beforePlacing)
{
    return copyBelowAt(from, folder.descriptor(), shown, relative, existing, reason, beforePlacing);
}

bool writeFileBelow(const Folder& folder, const std::string& shown, const std::string& relative, std::string_view bytes,
                    Existing existing, std::string& reason, const BeforePlacing& beforePlacing, std::string* notice)
{
    if (notice)
        notice->clear();
    std::vector<std::string> parts;
    const OwnedDescriptor at(saveFolderBelow(folder.descriptor(), shown, relative, parts, reason));
    if (!at.isOpen())
        return false;
    OutputFile out;
    out.setBeforePlacing(beforePlacing);
    if (notice)
        out.tellNoticeItself();
    bool written = out.openIn(at.get(), parts.back(), shown + "/" + relative, reason, existing);
    if (written && !out.write(bytes)) {
        reason = out.failure();
        written = false;
    }
    written = written && out.commit(reason);
    if (written && notice)
        *notice = out.notice();
    return written;
}

bool readFileBelow(const Folder& folder, const std::string& shown, const std::string& relative, std::uint64_t maxBytes,
                   std::string& bytes, std::string& reason)
{
    std::vector<std::string> parts;
    if (!partsBelow(shown, relative, parts, reason))
        return false;
    const std::string path = shown + "/" + relative;
    const int at = folder.isOpen() ? folderOfEntryBelow(folder.descriptor(), parts, false) : -1;
    int error = folder.isOpen() && at < 0 ? errno : 0;
    struct stat status {};
    // The file itself: a link at its name is none. A look that failed (a
    // failing disk, no descriptor left) says so.
    if (at >= 0 && ::fstatat(at, parts.back().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        error = errno;
    if (at < 0 || error != 0 || !S_ISREG(status.st_mode)) {
        if (at >= 0)
            ::close(at);
        const std::string cannotLook = lookFailure(error);
        reason = cannotLook.empty() ? FileDoorPaths::quoted(path) + " is not a regular file"
                                    : cannotLookAt(path, cannotLook);
        errno = error;
        return false;
    }
    InputFile in;
    const bool read = in.openIn(at, parts.back(), path, reason) && in.readAll(maxBytes, bytes, reason) == InputFile::Whole::Read;
    ::close(at);
    return read;
}

Kind kindBelow(const Folder& folder, const std::string& relative)
{
    std::vector<std::string> parts;
    const int at = entryFolderBelow(folder, relative, parts);
    if (at < 0)
        return errno == ENOENT ? Kind::Missing : Kind::Other;
    struct stat status {};
    Kind kind = Kind::Other;
    int error = 0;
    if (::fstatat(at, parts.back().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno == ENOENT ? 0 : errno;
        kind = error == 0 ? Kind::Missing : Kind::Other;
    } else if (S_ISREG(status.st_mode)) {
        kind = Kind::Regular;
    } else if (S_ISDIR(status.st_mode)) {
        kind = Kind::Folder;
    }
    ::close(at);
    errno = error;
    return kind;
}

bool identityBelow(const Folder& folder, const std::string& relative, FileIdentity& identity)
{
    std::vector<std::string> parts;
    const int at = entryFolderBelow(folder, relative, parts);
    if (at < 0)
        return false;
    const bool found = identityIn(at, parts.back(), identity);
    const int error = found ? 0 : errno;
    ::close(at);
    errno = error;
    return found;
}

bool standsBelow(const Folder& folder, const std::string& relative, const FileIdentity& identity)
{
    FileIdentity standing;
    if (!identityBelow(folder, relative, standing))
        return false;
    errno = 0;
    return standing == identity;
}

bool namesBelow(const Folder& folder, const std::string& relative, std::vector<std::string>& names)
{
    names.clear();
    if (!folder.isOpen()) {
        errno = EBADF;
        return false;
    }
    const int at = FileDoorPaths::openFolderBelow(folder.descriptor(), FileDoorPaths::partsOf(relative));
    if (at < 0)
        return false;
    // Listed through a descriptor of its own that reads it.
    const int listed = ::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int error = listed < 0 ? errno : 0;
    ::close(at);
    DIR* entries = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!entries) {
        if (listed >= 0) {
            error = errno;
            ::close(listed);
        }
        errno = error;
        return false;
    }
    for (;;) {
        // A listing cut short by a failing read is no listing.
        errno = 0;
        const dirent* entry = ::readdir(entries);
        if (!entry) {
            error = errno;
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(entries);
    if (error != 0)
        names.clear();
    errno = error;
    return error == 0;
}

bool makeFoldersBelow(const Folder& folder, const std::string& shown, const std::string& relative, MadeFolders& made,
                      std::string& reason)
{
    made = {};
    std::vector<std::string> parts;
    if (!partsBelow(shown, relative, parts, reason))
        return false;
    // The way a move below the folder makes for its target.
    FileDoorPaths::MadeWay way{parts.size(), parts.size(), {}};
    const int at = folder.isOpen() ? FileDoorPaths::openFolderBelow(folder.descriptor(), parts, true, &way) : -1;
    const int error = folder.isOpen() ? errno : EBADF;
    for (std::size_t i = 0; way.first < parts.size() && i <= way.first; ++i)
        made.outermost += (i == 0 ? "" : "/") + parts[i];
    made.folders = way.folders;
    if (at < 0) {
        reason = error == ELOOP || error == ENOTDIR
            ? FileDoorPaths::quoted(shown + "/" + relative) + " is reached through a symbolic link (or a file stands on its way)"
            : "cannot make the folder " + FileDoorPaths::quoted(shown + "/" + relative) + ": " + std::strerror(error);
        reason += FileDoorPaths::madeFolderStands(made.outermost.empty() ? std::string() : shown + "/" + made.outermost);
        return false;
    }
    ::close(at);
    return true;
}

void removeStaleTemporariesIn(const Folder& folder)
{
    if (folder.isOpen())
        SaveTemporaries::sweepFolder(folder.descriptor());
}

bool removeEmptyFolderBelow(const Folder& folder, const std::string& relative)
{
    std::vector<std::string> parts;
    std::string reason;
    return folder.isOpen() && partsBelow(std::string(), relative, parts, reason)
           && removeEmptyFolderAt(folder.descriptor(), parts);
}

void removeMadeFoldersBelow(const Folder& folder, const std::string& relative, const MadeFolders& made)
{
    std::vector<std::string> madeParts;
    std::vector<std::string> parts;
    if (!folder.isOpen() || !FileDoorPaths::plainPartsOf(made.outermost, madeParts)
        || !FileDoorPaths::plainPartsOf(relative, parts) || parts.size() < madeParts.size()
        || !std::equal(madeParts.begin(), madeParts.end(), parts.begin()))
        return;
    removeMadeWayAt(folder.descriptor(), parts, madeParts.size() - 1, made.folders);
}

void removeMadeFolders(const std::string& path, const MadeFolders& made)
{
    const std::vector<std::string> madeParts = FileDoorPaths::partsOf(made.outermost);
    const std::vector<std::string> parts = FileDoorPaths::partsOf(FileDoorPaths::absolute(path));
    if (madeParts.empty() || parts.size() < madeParts.size()
        || !std::equal(madeParts.begin(), madeParts.end(), parts.begin()))
        return;
    std::string above;
    for (std::size_t i = 0; i + 1 < madeParts.size(); ++i)
        above += "/" + madeParts[i];
    Folder held;
    std::string reason;
    if (!held.open(above.empty() ? std::string("/") : above, reason))
        return;
    std::string relative;
    for (std::size_t i = madeParts.size() - 1; i < parts.size(); ++i)
        relative += (relative.empty() ? "" : "/") + parts[i];
    removeMadeFoldersBelow(held, relative, MadeFolders{madeParts.back(), made.folders});
}

namespace {

bool identityAt(int folder, const char* path, int flags, FileIdentity& identity)
{
    struct statx status {};
    if (::statx(folder, path, flags | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &status) != 0)
        return false;
    // Something else than a regular file: no failed look.
    if (!(status.stx_mask & STATX_TYPE) || !S_ISREG(status.stx_mode)) {
        errno = 0;
        return false;
    }
    identity = {};
    identity.device = std::uint64_t(makedev(status.stx_dev_major, status.stx_dev_minor));
    identity.inode = std::uint64_t(status.stx_ino);
    identity.size = std::uint64_t(status.stx_size);
    identity.modifiedSeconds = std::int64_t(status.stx_mtime.tv_sec);
    identity.modifiedNanoseconds = std::uint32_t(status.stx_mtime.tv_nsec);
    if (status.stx_mask & STATX_BTIME) {
        identity.bornSeconds = std::int64_t(status.stx_btime.tv_sec);
        identity.bornNanoseconds = std::uint32_t(status.stx_btime.tv_nsec);
    }
    return true;
}

} // namespace

bool identityOf(const std::string& path, FileIdentity& identity)
{
    return identityAt(AT_FDCWD, path.c_str(), 0, identity);
}

bool identityOfOpened(int descriptor, FileIdentity& identity)
{
    return descriptor >= 0 && identityAt(descriptor, "", AT_EMPTY_PATH, identity);
}

bool identityIn(int folder, const std::string& name, FileIdentity& identity)
{
    return folder >= 0 && !name.empty() && identityAt(folder, name.c_str(), 0, identity);
}

Below removeFileBelowIf(const Folder& folder, const std::string& shown, const std::string& relative,
                        const FileIdentity& written, std::string& reason)
{
    if (!folder.isOpen()) {
        reason = FileDoorPaths::quoted(shown) + " is not open";
        return Below::Failed;
    }
    std::vector<std::string> parts;
    if (!partsBelow(shown, relative, parts, reason))
        return Below::Failed;
    const int at = folderOfEntryBelow(folder.descriptor(), parts, false);
    if (at < 0)
        return belowFailure(errno, shown + "/" + relative, reason);
    const char* leaf = parts.back().c_str();
    Below outcome = Below::Done;
    FileIdentity standing;
    errno = 0;
    if (!identityAt(at, leaf, 0, standing)) {
        // Nothing there, or no regular file: a link, a folder, a FIFO put
        // at the name is none of the file written.
        struct stat status {};
        if (errno == 0 || ::fstatat(at, leaf, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            outcome = Below::Another;
        } else if (errno == ENOENT) {
            outcome = Below::NothingThere;
        } else {
            outcome = Below::Failed;
            reason = cannotLookAt(shown + "/" + relative, std::strerror(errno));
        }
    } else if (!(standing == written)) {
        outcome = Below::Another;
    } else if (::unlinkat(at, leaf, 0) != 0) {
        outcome = errno == ENOENT ? Below::NothingThere : Below::Failed;
        if (outcome == Below::Failed)
            reason = "cannot remove " + FileDoorPaths::quoted(shown + "/" + relative) + ": " + std::strerror(errno);
    }
    ::close(at);
    return outcome;
}

namespace {

/// Moves the regular file `leaf` of the folder open at `sourceFolder` to
/// `place` in the folder open at `targetFolder`, on another file system: a
/// copy with the source's rules (owner where the user may give it,
/// extended attributes, permissions), then the source goes, only while its
/// name still names the file copied, unchanged since; else the copy goes
/// again. Every step is done in the two folders held, whatever is put at
/// their names meanwhile; `from` and `to` name the two in reasons.
bool moveByCopy(int sourceFolder, const std::string& leaf, int targetFolder, const std::string& place,
                const std::string& from, const std::string& to, std::string& reason)
{
    InputFile in;
    OutputFile out;
    FileIdentity source;
    FileIdentity placed;
    out.setBeforePlacing([&placed](const FileIdentity& identity, std::string&) {
        placed = identity;
        return true;
    });
    // Whether the source's name still names the file copied, and (with
    // `opened`) the file opened is unchanged; the reason where not, a look
    // that failed telling its own.
    const auto stillTheSource = [&](bool opened) {
        FileIdentity now;
        errno = 0;
        bool same = identityIn(sourceFolder, leaf, now) && now == source;
        if (same && opened) {
            errno = 0;
            same = identityOfOpened(in.descriptor(), now) && now == source;
        }
        const std::string cannotLook = same ? std::string() : lookFailure(errno);
        if (!same)
            reason = (cannotLook.empty() ? FileDoorPaths::quoted(from) + " changed while it was moved" : cannotLookAt(from, cannotLook))
                     + "; it was left where it was";
        return same;
    };
    if (!in.openIn(sourceFolder, leaf, from, reason) || !identityOfOpened(in.descriptor(), source)) {
        if (reason.empty())
            reason = "cannot examine " + FileDoorPaths::quoted(from);
        return false;
    }
    if (!stillTheSource(false))
        return false;
    if (!out.openIn(targetFolder, place, to, reason, Existing::Keep) || !out.keepRulesOf(in, reason)
        || !out.writeFrom(in, reason) || !out.commit(reason))
        return false;
    if (stillTheSource(true)) {
        if (::unlinkat(sourceFolder, leaf.c_str(), 0) == 0)
            return true;
        reason = "cannot move " + FileDoorPaths::quoted(from) + ": it cannot be removed: " + std::strerror(errno)
            + "; it was left where it was";
    }
    // Written or replaced while it was copied (or not known to be
    // unchanged), or not removable: the copy is not the file moved; where
    // it cannot be taken back, the reason says that it stands.
    FileIdentity copied;
    errno = 0;
    const bool ours = identityIn(targetFolder, place, copied) && copied == placed;
    if (ours ? ::unlinkat(targetFolder, place.c_str(), 0) != 0 && errno != ENOENT : !lookFailure(errno).empty())
        reason += "; its copy stands at " + FileDoorPaths::quoted(to);
    return false;
}

} // namespace

bool moveFile(const std::string& from, const std::string& to, std::string& reason)
{
    // The source and the target are acted on in their folders, held from
    // the first step: a folder on their way put in another's place
    // meanwhile (a link at its name) leads no step to another folder's
    // file.
    std::string leaf;
    const OwnedDescriptor sourceFolder(openFolderOf(from, leaf));
    struct stat status {};
    if (!sourceFolder.isOpen()
        || ::fstatat(sourceFolder.get(), leaf.empty() ? "." : leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        const std::string cannotLook = lookFailure(errno);
        reason = cannotLook.empty() ? FileDoorPaths::quoted(from) + " does not exist"
                                    : "cannot move " + FileDoorPaths::quoted(from) + ": it cannot be looked at: " + cannotLook;
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        reason = FileDoorPaths::quoted(from) + " is a folder";
        return false;
    }
    std::string place;
    const OwnedDescriptor targetFolder(openFolderOf(to, place));
    const HeldMove moved = targetFolder.isOpen()
        ? moveHeld(sourceFolder.get(), leaf.c_str(), targetFolder.get(), place.c_str(), from, to, reason)
        : HeldMove::NotMoved;
    if (moved != HeldMove::NotMoved)
        return moved == HeldMove::Done;
    if (errno == EEXIST) {
        reason = FileDoorPaths::quoted(to) + " exists already";
        return false;
    }
    if (errno != EXDEV || !S_ISREG(status.st_mode)) {
        reason = "cannot move " + FileDoorPaths::quoted(from) + " to " + FileDoorPaths::quoted(to) + ": " + std::strerror(errno);
        return false;
    }
    return moveByCopy(sourceFolder.get(), leaf, targetFolder.get(), place, from, to, reason);
}

namespace {

/// A second name `name` (in the folder open at `to`) for the file `file`
/// (in `from`): a hard link, else a copy with `Existing::Keep`; `shownFile`
/// and `shownName` for the reason. What killed saves left in the name's
/// folder goes first.
bool addNameAt(int from, const std::string& file, int to, const std::string& name, const std::string& shownFile,
               const std::string& shownName, std::string& reason)
{
    // The copy this falls back on is a save: a killed copy's temporary
    // would otherwise stay while later names are links.
    SaveTemporaries::sweepFolder(to);
    if (::linkat(from, file.c_str(), to, name.c_str(), 0) == 0) {
        // Given once on disk; else the name goes again, and the call fails.
        const int unflushed = FileDoorPaths::flushFolder(to);
        if (unflushed == 0)
            return true;
        reason = unflushedReason(shownName, unflushed);
        struct stat named {};
        struct stat given {};
        if (::fstatat(from, file.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0
            || ::fstatat(to, name.c_str(), &given, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != given.st_dev
            || named.st_ino != given.st_ino || ::unlinkat(to, name.c_str(), 0) != 0)
            reason += "; the name stands, not known to be on disk";
        return false;
    }
    if (errno == EEXIST) {
        reason = FileDoorPaths::quoted(shownName) + " exists already";
        return false;
    }
    InputFile in;
    OutputFile out;
    return in.openIn(from, file, shownFile, reason) && out.openIn(to, name, shownName, reason, Existing::Keep)
           && out.writeFrom(in, reason) && out.commit(reason);
}

/// Whether the entry `name` in the folder open at `at` is itself the file
/// of that status (by device and number). A look that fails (no memory, a
/// passing error of the device) is made once more: it decides whether a
/// rename that is done stays or must be put back.
bool entryIs(int at, const std::string& name, const struct stat& file)
{
    struct stat status {};
    const auto look = [&] { return ::fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW); };
    const bool looked = look() == 0 || (errno != ENOENT && look() == 0);
    return looked && status.st_dev == file.st_dev && status.st_ino == file.st_ino;
}

/// Renames `from` (in the folder open at `fromAt`) over `leaf` in the
/// folder open at `folder`, as `renameOver` says (whether the user may
/// write the target is asked in that folder); `shownFrom` and `shownTo`
/// the names the reasons show. What is found is looked at, and the rename
/// replaces only that: over a file it swaps the two in one step and looks
/// at what came out (another file put at the target after the look goes
/// back, and the call fails), where nothing was it replaces nothing that
/// appeared; the file put in place must be the source looked at.
bool renameOverAt(int fromAt, const std::string& from, int folder, const std::string& leaf, const std::string& shownFrom,
                  const std::string& shownTo, std::string& reason)
{
    const auto failed = [&](int error) {
        reason = "cannot move " + FileDoorPaths::quoted(shownFrom) + " to " + FileDoorPaths::quoted(shownTo) + ": "
            + std::strerror(error);
        return false;
    };
    const std::string replaced = FileDoorPaths::quoted(shownTo) + " was replaced while it was moved over; that file is left";
    const std::string sourceReplaced = FileDoorPaths::quoted(shownFrom) + " was replaced while it was moved; what stands at its name is left there";
    // Done once the folder's record is on disk: where nothing was, the file
    // goes back where the folder cannot be flushed, and the call fails.
    const auto flushedOrBack = [&](bool back) {
        const int unflushed = FileDoorPaths::flushFolder(folder);
        if (unflushed == 0)
            return true;
        reason = "cannot move " + FileDoorPaths::quoted(shownFrom) + " to " + FileDoorPaths::quoted(shownTo) + ": "
            + unflushedReason(shownTo, unflushed);
        if (!back || ::renameat2(folder, leaf.c_str(), fromAt, from.c_str(), RENAME_NOREPLACE) != 0)
            reason += "; the file stands at " + FileDoorPaths::quoted(shownTo) + ", not known to be on disk";
        return false;
    };
    // Only a regular file goes to a save target: a link put there would
    // lead every later save of the name elsewhere, a FIFO or a device
    // would take what is written to it.
    struct stat source {};
    if (::fstatat(fromAt, from.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0)
        return failed(errno);
    if (!S_ISREG(source.st_mode)) {
        reason = FileDoorPaths::quoted(shownFrom) + " is not a regular file";
        return false;
    }
    // Put where nothing was, the entry moved must be a regular file, as
    // the source looked at was: one put at the source's name since (a link,
    // a FIFO), which would lead later saves elsewhere, goes back.
    const auto placedIsFile = [&] {
        if (!FileDoorPaths::isOtherThanFileAt(folder, leaf))
            return true;
        if (::renameat2(folder, leaf.c_str(), fromAt, from.c_str(), RENAME_NOREPLACE) != 0)
            reason = sourceReplaced + "; what was moved in its place stands at " + FileDoorPaths::quoted(shownTo);
        else
            reason = sourceReplaced;
        return false;
    };
    struct stat status {};
    if (::fstatat(folder, leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return failed(errno);
        // Nothing there: whatever appears meanwhile stays.
        if (::renameat2(fromAt, from.c_str(), folder, leaf.c_str(), RENAME_NOREPLACE) == 0)
            return placedIsFile() && flushedOrBack(true);
        if (errno == EEXIST) {
            reason = replaced;
            return false;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return failed(errno);
        // A file system without that rename: looked at just before it.
        return ::renameat(fromAt, from.c_str(), folder, leaf.c_str()) == 0 ? flushedOrBack(true) : failed(errno);
    }
    // Another name of the file itself: nothing is replaced.
    const bool itself = source.st_dev == status.st_dev && source.st_ino == status.st_ino;
    if (!S_ISREG(status.st_mode)) {
        reason = FileDoorPaths::quoted(shownTo) + " is not a regular file";
        return false;
    }
    // As a save refuses it: a file made read-only stays so.
    if (!itself && !FileDoorPaths::mayWriteIn(folder, leaf, unsigned(status.st_mode))) {
        reason = "cannot write " + FileDoorPaths::quoted(shownTo) + ": it is read-only";
        return false;
    }
    if (!itself && ::renameat2(fromAt, from.c_str(), folder, leaf.c_str(), RENAME_EXCHANGE) == 0) {
        // What went in must be a regular file, else both go back.
        if (FileDoorPaths::isOtherThanFileAt(folder, leaf)) {
            if (::renameat2(fromAt, from.c_str(), folder, leaf.c_str(), RENAME_EXCHANGE) != 0) {
                reason = sourceReplaced + "; what was moved in its place stands at " + FileDoorPaths::quoted(shownTo)
                    + ", the file replaced at " + FileDoorPaths::quoted(shownFrom);
                return false;
            }
            reason = sourceReplaced;
            return false;
        }
        // What came out must be the file looked at; another goes back.
        // It goes once the exchange is on disk: where the folder cannot be
        // flushed, the two are exchanged back and the call fails.
        if (entryIs(fromAt, from, status)) {
            const int unflushed = FileDoorPaths::flushFolder(folder);
            if (unflushed == 0 && ::unlinkat(fromAt, from.c_str(), 0) == 0)
                return true;
            const int error = errno;
            // Only the file moved goes back: another file saved at the
            // target since stays there.
            struct stat standing {};
            if (::fstatat(folder, leaf.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(standing.st_mode)
                && (standing.st_dev != source.st_dev || standing.st_ino != source.st_ino)) {
                reason = FileDoorPaths::quoted(shownTo) + " was saved by another writer while it was moved over; that file stands there, the file it replaced at "
                    + FileDoorPaths::quoted(shownFrom);
                return false;
            }
            const bool back = ::renameat2(fromAt, from.c_str(), folder, leaf.c_str(), RENAME_EXCHANGE) == 0;
            if (unflushed == 0)
                return failed(error);
            reason = "cannot move " + FileDoorPaths::quoted(shownFrom) + " to " + FileDoorPaths::quoted(shownTo) + ": "
                + unflushedReason(shownTo, unflushed)
                + (back ? std::string("; both are left as they were")
                        : "; the file moved stands at " + FileDoorPaths::quoted(shownTo) + ", not known to be on disk, the file it replaced at "
                            + FileDoorPaths::quoted(shownFrom));
            return false;
        }
        // Unless it is no regular file (a link put at the target or at the
        // source's name meanwhile), which at the target would lead later
        // saves elsewhere: the source stays there.
        if (FileDoorPaths::isOtherThanFileAt(fromAt, from)) {
            reason = FileDoorPaths::quoted(shownTo) + " holds " + FileDoorPaths::quoted(shownFrom)
                + ", but what stood there was replaced meanwhile by what is now at " + FileDoorPaths::quoted(shownFrom);
            return false;
        }
        if (::renameat2(fromAt, from.c_str(), folder, leaf.c_str(), RENAME_EXCHANGE) != 0) {
            reason = replaced + " at " + FileDoorPaths::quoted(shownFrom);
            return false;
        }
        reason = replaced;
        return false;
    }
    if (!itself && errno == ENOENT && ::fstatat(folder, leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0
        && errno == ENOENT) {
        // Taken away meanwhile: nothing that appears is replaced.
        if (::renameat2(fromAt, from.c_str(), folder, leaf.c_str(), RENAME_NOREPLACE) == 0)
            return placedIsFile() && flushedOrBack(true);
        return errno == EEXIST ? (reason = replaced, false) : failed(errno);
    }
    if (!itself && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return failed(errno);
    // A file system without that exchange, or two names of one file:
    // looked at just before the rename (the file replaced is gone then).
    return ::renameat(fromAt, from.c_str(), folder, leaf.c_str()) == 0 ? flushedOrBack(false) : failed(errno);
}

/// The single name `name` of an entry of a held folder; false with a
/// reason when it is empty, ".", ".." or holds a "/".
bool plainNameIn(const Folder& folder, const std::string& shown, const std::string& name, std::string& reason)
{
    if (!folder.isOpen()) {
        reason = FileDoorPaths::quoted(shown) + " is not open";
        return false;
    }
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        reason = FileDoorPaths::quoted(shown + "/" + name) + " names no entry of " + FileDoorPaths::quoted(shown);
        return false;
    }
    return true;
}

} // namespace

bool addName(const std::string& file, const std::string& name, std::string& reason)
{
    // The file and the name are acted on in their folders, held first, at
    // every step: a folder on their way put in another's place meanwhile
    // (a link at its name) leads no step to another folder's file.
    std::string fileLeaf;
    std::string leaf;
    const OwnedDescriptor from(openFolderOf(file, fileLeaf));
    const OwnedDescriptor to(from.isOpen() ? openFolderOf(name, leaf) : -1);
    if (!to.isOpen()) {
        reason = "cannot give " + FileDoorPaths::quoted(file) + " the name " + FileDoorPaths::quoted(name) + ": "
            + std::strerror(errno);
        return false;
    }
    return addNameAt(from.get(), fileLeaf, to.get(), leaf, file, name, reason);
}

bool addName(const Folder& folder, const std::string& shown, const std::string& file, const std::string& name,
             std::string& reason)
{
    if (!plainNameIn(folder, shown, file, reason) || !plainNameIn(folder, shown, name, reason))
        return false;
    const int at = folder.descriptor();
    return addNameAt(at, file, at, name, shown + "/" + file, shown + "/" + name, reason);
}

bool renameOver(const std::string& from, const std::string& to, std::string& reason)
{
    // The source is acted on in its folder, held first, at every step: a
    // folder on its way put in another's place meanwhile (a link at its
    // name) leads no step to another folder's file.
    const std::size_t fromSlash = from.rfind('/');
    const std::string fromLeaf = fromSlash == std::string::npos ? from : from.substr(fromSlash + 1);
    const OwnedDescriptor fromFolder(::open(fromSlash == std::string::npos ? "." : from.substr(0, fromSlash + 1).c_str(),
                                            O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (fromLeaf.empty() || !fromFolder.isOpen()) {
        reason = "cannot move " + FileDoorPaths::quoted(from) + " to " + FileDoorPaths::quoted(to) + ": "
            + std::strerror(fromLeaf.empty() ? EISDIR : errno);
        return false;
    }
    std::string resolved;
    if (!resolveSaveTarget(to, resolved, reason))
        return false;
    // The check and the rename in the one folder held.
    const std::size_t slash = resolved.rfind('/');
    const std::string leaf = resolved.substr(slash + 1);
    const OwnedDescriptor folder(::open(resolved.substr(0, slash + 1).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        reason = "cannot move " + FileDoorPaths::quoted(from) + " to " + FileDoorPaths::quoted(to) + ": " + std::strerror(errno);
        return false;
    }
    return renameOverAt(fromFolder.get(), fromLeaf, folder.get(), leaf, from, to, reason);
}

bool renameOver(const Folder& folder, const std::string& shown, const std::string& from, const std::string& to,
                std::string& reason)
{
    return plainNameIn(folder, shown, from, reason) && plainNameIn(folder, shown, to, reason)
           && renameOverAt(folder.descriptor(), from, folder.descriptor(), to, shown + "/" + from, shown + "/" + to, reason);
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
