#include "core/OutputFile.h"

#include "core/FileDoorPaths.h"
#include "core/HeldFolder.h"
#include "core/InputFile.h"
#include "core/SaveTemporaries.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Ptv::Core {

namespace {

/// Bytes gathered before they are written.
constexpr std::size_t OutputBufferSize = std::size_t(1) << 16;

/// Bytes a copy moves at a time.
constexpr std::size_t OutputCopyBlock = std::size_t(1) << 20;

/// Tries at a temporary name before giving up.
constexpr int OutputNameAttempts = 100;

std::string outputErrorText(int error)
{
    char buffer[256] = {};
    // The GNU form answers the text, which may or may not be the buffer.
    return std::string(::strerror_r(error, buffer, sizeof buffer));
}

std::atomic<bool> outputUnnamedAllowed{true};
std::atomic<void (*)(const std::string&)> outputExchangeHook{nullptr};
std::atomic<void (*)(const std::string&)> outputNoticeReporter{nullptr};

/// Tells what a commit has to say beside its success to the reporter set,
/// or on standard error.
void reportNotice(const std::string& notice)
{
    if (const auto reporter = outputNoticeReporter.load()) {
        reporter(notice);
        return;
    }
    std::fprintf(stderr, "%s\n", notice.c_str());
}

/// Descriptors that finished files keep until their commits, at most: past
/// that a finished file is given its temporary name and closed, so that
/// many files finished before their commits cannot use up the descriptors
/// of the process. A file holds its own and the one of the file it
/// replaces; the folder they are in is counted once, whatever number of
/// files it holds. Under a low limit of open files the bound is a quarter
/// of that limit, so that finished files leave most descriptors to the
/// saves still to be opened and to the rest of the process.
constexpr int OutputHeldFinishedMost = 128;
std::atomic<int> outputHeldFinished{0};

int outputHeldFinishedBound()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return OutputHeldFinishedMost;
    return int(std::min<rlim_t>(OutputHeldFinishedMost, limit.rlim_cur / 4));
}

/// Counts `count` more descriptors kept by finished files when the bound
/// allows it.
bool outputKeepDescriptors(int count)
{
    if (outputHeldFinished.fetch_add(count) + count <= outputHeldFinishedBound())
        return true;
    outputHeldFinished.fetch_sub(count);
    return false;
}

/// Puts a file of this process at a free name beside the target, marked so:
/// `place` tries one name (in the target's folder) and fails with errno
/// EEXIST where it is taken, which moves on to another. Answers the name
/// taken, or an empty one with the reason (`shown` is the target as the
/// caller named it).
template <typename Place>
std::string placeBeside(const std::string& name, const std::string& shown, std::string_view mark, Place&& place,
                        std::string& reason)
{
    for (int attempt = 0; attempt < OutputNameAttempts; ++attempt) {
        std::string candidate = SaveTemporaries::markedName(name, mark);
        if (place(candidate))
            return candidate;
        if (errno != EEXIST) {
            reason = "cannot write " + FileDoorPaths::quoted(shown) + ": " + outputErrorText(errno);
            return std::string();
        }
    }
    reason = "cannot write " + FileDoorPaths::quoted(shown) + ": no free temporary name beside it";
    return std::string();
}

/// Whether a file without a name can be given one later: through its
/// descriptor's entry in /proc (naming it through the descriptor itself
/// takes a privilege even the super-user may lack in a container). Asked
/// at every save: /proc may be there for one and not for the next.
bool canNameUnnamed()
{
    return ::access("/proc/self/fd", X_OK) == 0;
}

/// The entry in /proc that names the file open at the descriptor itself.
std::string outputDescriptorEntry(int descriptor)
{
    return "/proc/self/fd/" + std::to_string(descriptor);
}

/// Gives the file of the descriptor (made without a name) the name in the
/// folder; errno tells why not.
bool linkDescriptor(int descriptor, int folder, const std::string& name)
{
    if (::linkat(AT_FDCWD, outputDescriptorEntry(descriptor).c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != ENOENT && errno != EPERM && errno != EACCES)
        return false;
    const int error = errno;
    if (::linkat(descriptor, "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    // The first reason counts unless the second is a name taken.
    if (errno != EEXIST)
        errno = error;
    return false;
}

/// Renames `from` to `to` in the folder where nothing is at `to`; errno
/// EEXIST when something is.
bool renameWhereNothingIs(int folder, const std::string& from, const std::string& to)
{
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a second name fails as well when
    // the target exists; then the first name goes.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0) {
        ::unlinkat(folder, from.c_str(), 0);
        return true;
    }
    if (errno == EEXIST)
        return false;
    // Nor second names: looked at just before the rename.
    // A look that fails tells nothing of what is there: no rename.
    struct stat status {};
    if (::fstatat(folder, to.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT)
        return false;
    return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

} // namespace

namespace {

/// The held folder of a finished file counted among the descriptors
/// finished files keep (once a folder, see HeldFolder::countOnce).
bool outputKeepFolder()
{
    return outputKeepDescriptors(1);
}

void outputGiveBackFolder()
{
    outputHeldFinished.fetch_sub(1);
}

} // namespace

namespace {

/// Bytes of a file's list of extended attribute names, and of one value, at
/// most: the system's own bounds.
constexpr std::size_t OutputAttributeBytes = 65536;

/// Whether an extended attribute the user may not set, or one the file
/// system does not take, is why it was not given: left out quietly.
bool attributeRefused(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM || error == EACCES;
}

/// The extended attributes that belong to the replaced content, not to the
/// file: its capabilities, granted to that program (the system takes them
/// away whenever a file is written or given to another owner), and the
/// measure and signature of its bytes.
bool attributeOfContent(const std::string& name)
{
    return name == "security.capability" || name == "security.ima" || name == "security.evm";
}

/// The access control list of a file, beyond its permission bits.
constexpr const char* OutputAccessList = "system.posix_acl_access";

/// Gives the new file (`to`, open for writing) the extended attributes of
/// the file open at `from` (the file it replaces, held by a descriptor
/// that only names it, or the file a move copies) at `fromPath`: what the
/// user set on the file, its access control list
/// ("system.posix_acl_access") among them; "security.*" and "trusted.*"
/// where the user may, but none of its content's. A list the new file was
/// given by its folder's default goes where that file had none.
/// False with errno when one cannot be read or given for another reason
/// than the file system or the user's rights.
bool copyAttributes(int from, const std::string& fromPath, int to)
{
    // Through the descriptor where it reads; one that only names the file
    // takes no attribute calls, but its entry in /proc names the file
    // itself; without /proc, the path.
    enum class Through { Descriptor, Entry, Path };
    const std::string entry = "/proc/self/fd/" + std::to_string(from);
    std::vector<char> names(OutputAttributeBytes);
    Through through = Through::Descriptor;
    ssize_t listed = ::flistxattr(from, names.data(), names.size());
    if (listed < 0 && errno == EBADF) {
        through = Through::Entry;
        listed = ::listxattr(entry.c_str(), names.data(), names.size());
    }
    if (listed < 0 && errno == ENOENT) {
        through = Through::Path;
        listed = ::llistxattr(fromPath.c_str(), names.data(), names.size());
    }
    // A list longer than the system hands at once (E2BIG) no one can read:
    // the file is saved without it.
    if (listed < 0)
        return attributeRefused(errno) || errno == E2BIG;
    bool listKept = false;
    for (std::size_t at = 0; at < std::size_t(listed);) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        listKept = listKept || name == OutputAccessList;
    }
    // First, so that the list's room is free for what is copied.
    if (!listKept && ::fremovexattr(to, OutputAccessList) != 0 && errno != ENODATA && !attributeRefused(errno))
        return false;
    std::vector<char> value(OutputAttributeBytes);
    for (std::size_t at = 0; at < std::size_t(listed);) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        if (name.empty() || attributeOfContent(name))
            continue;
        // Through the path, a link put there meanwhile is not followed.
        const ssize_t size = through == Through::Descriptor ? ::fgetxattr(from, name.c_str(), value.data(), value.size())
            : through == Through::Entry                     ? ::getxattr(entry.c_str(), name.c_str(), value.data(), value.size())
                                                            : ::lgetxattr(fromPath.c_str(), name.c_str(), value.data(), value.size());
        if (size < 0) {
            // Gone meanwhile, or not the user's to read.
            if (errno == ENODATA || attributeRefused(errno))
                continue;
            return false;
        }
        if (::fsetxattr(to, name.c_str(), value.data(), std::size_t(size), 0) != 0 && !attributeRefused(errno))
            return false;
    }
    return true;
}

} // namespace

void OutputFile::setUnnamedFiles(bool allowed)
{
    outputUnnamedAllowed.store(allowed, std::memory_order_relaxed);
}

void OutputFile::setExchangeHook(void (*hook)(const std::string& outside))
{
    outputExchangeHook.store(hook);
}

OutputFile::NoticeReporter OutputFile::setNoticeReporter(NoticeReporter reporter)
{
    return outputNoticeReporter.exchange(reporter);
}

void OutputFile::removeStaleTemporaries(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    SaveTemporaries::sweepFolder(descriptor);
    ::close(descriptor);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
{
    *this = std::move(other);
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept
{
    if (this != &other) {
        discard();
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_name = std::move(other.m_name);
        m_target = std::move(other.m_target);
        m_temporary = std::move(other.m_temporary);
        m_folder = std::move(other.m_folder);
        m_folderPath = std::move(other.m_folderPath);
        m_folderDevice = other.m_folderDevice;
        m_folderInode = other.m_folderInode;
        m_leaf = std::move(other.m_leaf);
        m_temporaryLeaf = std::move(other.m_temporaryLeaf);
        m_owner = other.m_owner;
        m_closedIdentity = other.m_closedIdentity;
        m_buffer = std::move(other.m_buffer);
        m_bufferStart = other.m_bufferStart;
        m_position = other.m_position;
        m_size = other.m_size;
        m_failure = std::move(other.m_failure);
        m_notice = std::move(other.m_notice);
        m_noticeTold = other.m_noticeTold;
        m_existing = other.m_existing;
        m_targetExisted = other.m_targetExisted;
        m_finished = other.m_finished;
        m_unnamed = other.m_unnamed;
        m_heldDescriptors = std::exchange(other.m_heldDescriptors, 0);
        m_targetDevice = other.m_targetDevice;
        m_targetInode = other.m_targetInode;
        m_targetBirth = other.m_targetBirth;
        m_targetHold = std::exchange(other.m_targetHold, -1);
        m_beforePlacing = std::move(other.m_beforePlacing);
        other.reset();
    }
    return *this;
}

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::reset()
{
    if (m_heldDescriptors > 0)
        outputHeldFinished.fetch_sub(m_heldDescriptors);
    m_heldDescriptors = 0;
    if (m_targetHold >= 0)
        ::close(m_targetHold);
    m_targetHold = -1;
    m_targetBirth = {};
    m_descriptor = -1;
    m_name.clear();
    m_target.clear();
    m_temporary.clear();
    m_folder.reset();
    m_folderPath.clear();
    m_folderDevice = 0;
    m_folderInode = 0;
    m_leaf.clear();
    m_temporaryLeaf.clear();
    m_closedIdentity = {};
    m_buffer.clear();
    m_bufferStart = 0;
    m_position = 0;
    m_size = 0;
    m_failure.clear();
    m_existing = FileDoor::Existing::Replace;
    m_targetExisted = false;
    m_finished = false;
    m_unnamed = false;
    m_targetDevice = 0;
    m_targetInode = 0;
}

bool OutputFile::open(const std::string& path, std::string& reason, FileDoor::Existing existing)
{
    discard();
    struct stat status {};
    // What is kept is also a link at the path, whether or not it names
    // anything.
    if (existing == FileDoor::Existing::Keep && ::lstat(path.c_str(), &status) == 0) {
        reason = FileDoorPaths::quoted(path) + " exists already";
        return false;
    }
    std::string resolved;
    if (!FileDoor::resolveSaveTarget(path, resolved, reason))
        return false;
    const std::size_t slash = resolved.rfind('/');
    const std::string folderPath = resolved.substr(0, slash + 1);
    // From here on everything is done in the folder held: the file found
    // at the target, the new file, its name, its place.
    std::shared_ptr<HeldFolder> folder = HeldFolder::holdResolved(folderPath);
    if (!folder) {
        reason = "cannot write " + FileDoorPaths::quoted(path) + ": " + outputErrorText(errno);
        return false;
    }
    return openHeld(std::move(folder), folderPath, resolved.substr(slash + 1), path, resolved, reason, existing);
}

bool OutputFile::openIn(int folder, const std::string& name, const std::string& shown, std::string& reason,
                        FileDoor::Existing existing)
{
    discard();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        reason = FileDoorPaths::quoted(shown) + " names no file";
        return false;
    }
    struct stat status {};
    if (existing == FileDoor::Existing::Keep && ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        reason = FileDoorPaths::quoted(shown) + " exists already";
        return false;
    }
    std::shared_ptr<HeldFolder> held = HeldFolder::hold(folder);
    if (!held) {
        reason = "cannot write " + FileDoorPaths::quoted(shown) + ": " + outputErrorText(errno);
        return false;
    }
    return openHeld(std::move(held), shown.substr(0, shown.rfind('/') + 1), name, shown, shown, reason, existing);
}

bool OutputFile::openHeld(std::shared_ptr<HeldFolder> folder, const std::string& folderPath, const std::string& leaf,
                          const std::string& path, const std::string& resolved, std::string& reason,
                          FileDoor::Existing existing)
{
    struct stat status {};
    bool existed = false;
    // The file found is held until the commit, so that its number is not
    // given to another file meanwhile and what is at the target then can
    // be told from it. Resolved, the target is no link any more; one that
    // is has just been put there.
    const int held = ::openat(folder->descriptor(), leaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    const auto release = [held] {
        if (held >= 0)
            ::close(held);
    };
    if (held >= 0 && ::fstat(held, &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            release();
            reason = FileDoorPaths::quoted(path) + " is not a regular file";
            return false;
        }
        if (existing == FileDoor::Existing::Keep) {
            release();
            reason = FileDoorPaths::quoted(path) + " exists already";
            return false;
        }
        // The file held itself, where /proc names it.
        if (!FileDoorPaths::mayWrite(canNameUnnamed() ? outputDescriptorEntry(held) : resolved, unsigned(status.st_mode))) {
            release();
            reason = "cannot write " + FileDoorPaths::quoted(path) + ": it is read-only";
            return false;
        }
        existed = true;
    } else if (errno != ENOENT) {
        const int error = errno;
        release();
        reason = "cannot write " + FileDoorPaths::quoted(path) + ": " + outputErrorText(error);
        return false;
    }

    SaveTemporaries::sweepBeforeSave(folder->descriptor());
    int descriptor = -1;
    std::string temporary;
    if (outputUnnamedAllowed.load(std::memory_order_relaxed) && canNameUnnamed()) {
        // Where the file system refuses a file without a name, a named one
        // follows.
        descriptor = ::openat(folder->descriptor(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    }
    if (descriptor < 0) {
        const int in = folder->descriptor();
        temporary = placeBeside(leaf, path, SaveTemporaries::SaveMark, [&descriptor, in](const std::string& candidate) {
            // Exclusive: a link or anything else already at the name fails
            // the open instead of receiving the bytes.
            descriptor = ::openat(in, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
            if (descriptor < 0)
                return false;
            // Locked while the save runs, so that no sweep takes it; one
            // that took it between its making and the lock leaves the name
            // to a fresh try.
            struct stat opened {};
            struct stat named {};
            const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
            if (!locked && errno == EWOULDBLOCK) {
                // A sweep took it: it goes, another name is tried.
                ::close(descriptor);
                descriptor = -1;
                errno = EEXIST;
                return false;
            }
            const bool examined = locked && ::fstat(descriptor, &opened) == 0
                && ::fstatat(in, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
            if (examined && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
                return true;
            const int error = errno;
            // A lock or a look that failed leaves the file made at the
            // name, which goes while it is still the one made.
            if (!examined && ::fstat(descriptor, &opened) == 0
                && ::fstatat(in, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino
                && named.st_dev == opened.st_dev)
                ::unlinkat(in, candidate.c_str(), 0);
            ::close(descriptor);
            descriptor = -1;
            // Taken meanwhile, another name is tried; a failure is the
            // save's.
            errno = examined ? EEXIST : error;
            return false;
        }, reason);
        if (temporary.empty()) {
            release();
            return false;
        }
    }
    m_descriptor = descriptor;
    m_targetHold = existed ? held : -1;
    if (!existed)
        release();
    m_name = path;
    m_target = resolved;
    m_folderPath = folderPath;
    m_folderDevice = folder->device();
    m_folderInode = folder->inode();
    m_folder = std::move(folder);
    m_leaf = leaf;
    m_temporaryLeaf = temporary;
    m_temporary = temporary.empty() ? std::string() : folderPath + temporary;
    m_unnamed = temporary.empty();
    m_owner = ::getpid();
    m_existing = existing;
    m_targetExisted = existed;
    if (existed) {
        m_targetDevice = std::uint64_t(status.st_dev);
        m_targetInode = std::uint64_t(status.st_ino);
        // A look that fails is no file system without births: the commit
        // could not tell the file found from one given its number since.
        int birthError = 0;
        m_targetBirth = birthOf(held, &birthError);
        if (!FileDoor::lookFailure(birthError).empty()) {
            fail("write", birthError);
            reason = m_failure;
            discard();
            return false;
        }
        // The owner and group of the file replaced.
        takeOwner(unsigned(status.st_uid), unsigned(status.st_gid));
        // The extended attributes (the access control list among them)
        // after the owner, whose change may drop some; the permissions after
        // both: the owner takes away the set-user and set-group bits, and
        // the list carries the group's bits.
        if (!copyAttributes(held, resolved, descriptor)) {
            fail("write", errno);
            reason = m_failure;
            discard();
            return false;
        }
        if (!setPermissions(unsigned(status.st_mode & 07777))) {
            reason = m_failure;
            discard();
            return false;
        }
    }
    return true;
}

bool OutputFile::fail(const std::string& what, int error)
{
    if (m_failure.empty())
        m_failure = "cannot " + what + " " + FileDoorPaths::quoted(m_name) + (error ? ": " + outputErrorText(error) : std::string());
    return false;
}

bool OutputFile::setPermissions(unsigned mode)
{
    if (m_descriptor < 0)
        return fail("write", EBADF);
    if (::fchmod(m_descriptor, mode_t(mode & 07777)) != 0)
        return fail("write", errno);
    return true;
}

bool OutputFile::writeOut(const char* data, std::size_t size, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::pwrite(m_descriptor, data + done, size - done, off_t(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        // A write of nothing is a full disk that says nothing.
        if (count <= 0)
            return fail("write", count < 0 ? errno : ENOSPC);
        done += std::size_t(count);
    }
    return true;
}

bool OutputFile::flushBuffer()
{
    const bool written = writeOut(m_buffer.data(), m_buffer.size(), m_bufferStart);
    m_buffer.clear();
    return written;
}

bool OutputFile::write(const void* data, std::size_t size)
{
    if (m_descriptor < 0 || m_finished)
        return fail("write", EBADF);
    if (!m_failure.empty())
        return false;
    const std::uint64_t at = m_position;
    m_position += size;
    m_size = std::max(m_size, m_position);
    // A large block goes out as it is, after what was gathered before it.
    if (size >= OutputBufferSize)
        return flushBuffer() && writeOut(static_cast<const char*>(data), size, at);
    if (m_buffer.empty())
        m_bufferStart = at;
    m_buffer.append(static_cast<const char*>(data), size);
    return m_buffer.size() < OutputBufferSize || flushBuffer();
}

bool OutputFile::writeFrom(InputFile& input, std::string& reason)
{
    if (!setPermissions(input.permissions())) {
        reason = m_failure;
        return false;
    }
    // What is appended meanwhile is not copied; a file that shrinks fails.
    std::uint64_t left = input.size() - std::min(input.size(), input.position());
    std::vector<char> block(std::size_t(std::min<std::uint64_t>(OutputCopyBlock, std::max<std::uint64_t>(left, 1))));
    while (left > 0) {
        const std::int64_t count = input.read(block.data(), std::size_t(std::min<std::uint64_t>(left, block.size())));
        if (count <= 0) {
            reason = FileDoorPaths::quoted(input.path()) + " cannot be read: "
                + (count < 0 ? std::string(std::strerror(errno)) : std::string("it ended before its size"));
            return false;
        }
        if (!write(block.data(), std::size_t(count))) {
            reason = m_failure;
            return false;
        }
        left -= std::uint64_t(count);
    }
    return true;
}

bool OutputFile::keepRulesOf(const InputFile& input, std::string& reason)
{
    struct stat source {};
    if (m_descriptor < 0 || m_finished || input.descriptor() < 0) {
        fail("write", EBADF);
        reason = m_failure;
        return false;
    }
    if (::fstat(input.descriptor(), &source) != 0) {
        fail("write", errno);
        reason = m_failure;
        return false;
    }
    takeOwner(unsigned(source.st_uid), unsigned(source.st_gid));
    if (!copyAttributes(input.descriptor(), input.path(), m_descriptor)) {
        fail("write", errno);
        reason = m_failure;
        return false;
    }
    if (!setPermissions(unsigned(source.st_mode & 07777))) {
        reason = m_failure;
        return false;
    }
    return true;
}

void OutputFile::takeOwner(unsigned user, unsigned group)
{
    // Where the user may give them (a user who is not the super-user: a
    // group of theirs).
    struct stat made {};
    if (::fstat(m_descriptor, &made) == 0 && (made.st_uid != user || made.st_gid != group)
        && ::fchown(m_descriptor, uid_t(user), gid_t(group)) != 0 && made.st_gid != group) {
        ::fchown(m_descriptor, uid_t(-1), gid_t(group));
    }
}

bool OutputFile::seek(std::uint64_t position)
{
    if (m_descriptor < 0 || m_finished)
        return fail("write", EBADF);
    if (!m_failure.empty() || !flushBuffer())
        return false;
    m_position = position;
    return true;
}

bool OutputFile::finish(std::string& reason)
{
    if (m_finished)
        return true;
    if (m_descriptor < 0)
        fail("write", EBADF);
    else if (m_failure.empty() && flushBuffer() && ::fdatasync(m_descriptor) != 0)
        fail("write", errno);
    if (m_failure.empty())
        keepUntilCommit();
    if (!m_failure.empty()) {
        reason = m_failure;
        discard();
        return false;
    }
    m_finished = true;
    return true;
}

void OutputFile::keepUntilCommit()
{
    // The descriptors stay open until the commit: the file's holds it (or
    // its lock), the folder's the place it goes, the target's the file it
    // replaces. Past the number of those, the file gets its temporary name
    // and is closed, and then the folder too.
    const bool folderKept = m_folder->countOnce(outputKeepFolder, outputGiveBackFolder);
    const int held = m_targetHold >= 0 ? 2 : 1;
    if (folderKept && outputKeepDescriptors(held)) {
        m_heldDescriptors = held;
        return;
    }
    std::string naming;
    if (m_unnamed && !nameUnnamed(naming, SaveTemporaries::SaveMark)) {
        m_failure = naming;
        return;
    }
    // What the commit checks the name against: the file it closes.
    if (!FileDoor::identityOfOpened(m_descriptor, m_closedIdentity)) {
        fail("write", errno);
        return;
    }
    // Linux closes the descriptor also when close reports an interruption.
    if (::close(m_descriptor) != 0 && errno != EINTR)
        fail("write", errno);
    m_descriptor = -1;
    // Nor is the file at the target held: its time of birth tells it from
    // another given its number meanwhile, where the file system keeps one.
    if (m_targetHold >= 0)
        ::close(m_targetHold);
    m_targetHold = -1;
    // Nor the folder: the commit opens it again by its name and places
    // nothing unless that is the folder the save was begun in.
    if (!folderKept)
        m_folder.reset();
}

bool OutputFile::holdFolderAgain(std::string& reason)
{
    if (m_folder)
        return true;
    std::shared_ptr<HeldFolder> folder = HeldFolder::hold(m_folderPath);
    // A folder that cannot be opened or looked at (a failing disk, no
    // descriptor left) may still be the one the save began in.
    if (const std::string cannotLook = folder ? std::string() : FileDoor::lookFailure(errno); !cannotLook.empty()) {
        reason = "cannot write " + FileDoorPaths::quoted(m_name) + ": its folder cannot be opened again: " + cannotLook
            + "; nothing was put there";
        return false;
    }
    if (!folder || folder->device() != m_folderDevice || folder->inode() != m_folderInode) {
        reason = "the folder of " + FileDoorPaths::quoted(m_name) + " was moved or replaced while it was saved; nothing was put there";
        return false;
    }
    m_folder = std::move(folder);
    return true;
}

bool OutputFile::isOwnTemporary(std::string* cannotLook) const
{
    if (m_temporaryLeaf.empty() || !m_folder)
        return false;
    const auto failedLook = [cannotLook] {
        if (cannotLook)
            *cannotLook = FileDoor::lookFailure(errno);
        return false;
    };
    if (m_descriptor < 0) {
        FileDoor::FileIdentity named;
        if (!FileDoor::identityIn(m_folder->descriptor(), m_temporaryLeaf, named))
            return failedLook();
        return named == m_closedIdentity;
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(m_descriptor, &opened) != 0 || ::fstatat(m_folder->descriptor(), m_temporaryLeaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return failedLook();
    return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

bool OutputFile::ownFileWasPlaced(std::string& reason)
{
    if (!FileDoorPaths::isOtherThanFileAt(m_folder->descriptor(), m_leaf))
        return true;
    // Another entry (a link, a FIFO) was put at the temporary file's name
    // after it was looked at, and went to the target, where it would lead
    // later saves elsewhere: it goes back.
    reason = "the new file of " + FileDoorPaths::quoted(m_name) + " was removed or replaced while it was saved";
    if (!renameWhereNothingIs(m_folder->descriptor(), m_leaf, m_temporaryLeaf))
        reason += "; what was put in its place stands at " + FileDoorPaths::quoted(m_name);
    m_temporary.clear();
    m_temporaryLeaf.clear();
    return false;
}

bool OutputFile::nameUnnamed(std::string& reason, std::string_view mark)
{
    const int descriptor = m_descriptor;
    const int folder = m_folder->descriptor();
    std::string named = placeBeside(m_leaf, m_name, mark, [descriptor, folder](const std::string& candidate) {
        return linkDescriptor(descriptor, folder, candidate);
    }, reason);
    if (named.empty())
        return false;
    m_temporary = m_folderPath + named;
    m_temporaryLeaf = std::move(named);
    m_unnamed = false;
    return true;
}

bool OutputFile::placeWhereNothingIs(std::string& reason)
{
    const int folder = m_folder->descriptor();
    const auto refuse = [&](int error) {
        struct stat status {};
        if (error != EEXIST)
            reason = "cannot write " + FileDoorPaths::quoted(m_name) + ": " + outputErrorText(error);
        else if (::fstatat(folder, m_leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(status.st_mode))
            reason = FileDoorPaths::quoted(m_name) + " is not a regular file";
        else if (m_existing == FileDoor::Existing::Keep)
            reason = FileDoorPaths::quoted(m_name) + " exists already";
        else
            reason = FileDoorPaths::quoted(m_name) + " was made by another writer while it was saved; that file is left as it is";
        return false;
    };
    // A name given where one is fails when the target exists.
    const bool placed = m_unnamed ? linkDescriptor(m_descriptor, folder, m_leaf) || refuse(errno)
                                  : renameWhereNothingIs(folder, m_temporaryLeaf, m_leaf) ? ownFileWasPlaced(reason)
                                                                                          : refuse(errno);
    if (!placed)
        return false;
    const int unflushed = FileDoorPaths::flushFolder(folder);
    if (unflushed == 0)
        return true;
    // Not on disk: the name goes again while it is still the new file's,
    // and the save fails.
    reason = unflushedText(unflushed);
    FileDoor::FileIdentity written = m_closedIdentity;
    FileDoor::FileIdentity standing;
    const bool ours = (m_descriptor < 0 || FileDoor::identityOfOpened(m_descriptor, written))
        && FileDoor::identityIn(folder, m_leaf, standing) && standing == written;
    if (ours && (m_unnamed ? ::unlinkat(folder, m_leaf.c_str(), 0) == 0 : renameWhereNothingIs(folder, m_leaf, m_temporaryLeaf))) {
        reason += "; nothing was put there";
        return false;
    }
    reason += "; " + newFileStands();
    m_temporary.clear();
    m_temporaryLeaf.clear();
    return false;
}

std::string OutputFile::unflushedText(int error) const
{
    return "cannot write " + FileDoorPaths::quoted(m_name) + ": its folder cannot be flushed to disk: " + outputErrorText(error);
}

bool OutputFile::targetSavedByAnother() const
{
    FileDoor::FileIdentity written = m_closedIdentity;
    FileDoor::FileIdentity standing;
    if (m_descriptor >= 0 && !FileDoor::identityOfOpened(m_descriptor, written))
        return false;
    // A target that cannot be looked at is taken to hold the new file.
    return FileDoor::identityIn(m_folder->descriptor(), m_leaf, standing) && !(standing == written);
}

std::string OutputFile::newFileStands() const
{
    return "the new file stands at " + FileDoorPaths::quoted(m_name) + ", not known to be on disk";
}

OutputFile::FileBirth OutputFile::birthOf(int descriptor, int* error)
{
    FileBirth birth;
    struct statx status {};
    const bool looked = descriptor >= 0 && ::statx(descriptor, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_BTIME, &status) == 0;
    if (error)
        *error = looked ? 0 : errno;
    if (looked && (status.stx_mask & STATX_BTIME)) {
        birth.seconds = status.stx_btime.tv_sec;
        birth.nanoseconds = status.stx_btime.tv_nsec;
        birth.known = true;
    }
    return birth;
}

bool OutputFile::isOpenedFile(const std::string& name, std::string& cannotLook) const
{
    cannotLook.clear();
    const int folder = m_folder->descriptor();
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        cannotLook = FileDoor::lookFailure(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode) || std::uint64_t(status.st_dev) != m_targetDevice || std::uint64_t(status.st_ino) != m_targetInode)
        return false;
    // Held, the file keeps its number to itself; else only its time of
    // birth tells it from a file given that number since.
    if (m_targetHold >= 0 || !m_targetBirth.known)
        return true;
    const int descriptor = ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    int error = descriptor < 0 ? errno : 0;
    const FileBirth birth = descriptor < 0 ? FileBirth() : birthOf(descriptor, &error);
    if (descriptor >= 0)
        ::close(descriptor);
    cannotLook = FileDoor::lookFailure(error);
    return birth.known && birth.seconds == m_targetBirth.seconds && birth.nanoseconds == m_targetBirth.nanoseconds;
}

bool OutputFile::moveAside(std::string& reason)
{
    if (m_unnamed)
        return nameUnnamed(reason, SaveTemporaries::SwapMark);
    const int folder = m_folder->descriptor();
    const std::string& temporary = m_temporaryLeaf;
    std::string aside = placeBeside(m_leaf, m_name, SaveTemporaries::SwapMark, [folder, &temporary](const std::string& candidate) {
        int moved = ::renameat2(folder, temporary.c_str(), folder, candidate.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without that rename: a second name fails as
            // well where one is.
            moved = ::linkat(folder, temporary.c_str(), folder, candidate.c_str(), 0);
            if (moved == 0)
                ::unlinkat(folder, temporary.c_str(), 0);
        }
        return moved == 0;
    }, reason);
    if (aside.empty())
        return false;
    m_temporary = m_folderPath + aside;
    m_temporaryLeaf = std::move(aside);
    return true;
}

bool OutputFile::placeOverOpened(std::string& reason)
{
    const int folder = m_folder->descriptor();
    const std::string replaced = FileDoorPaths::quoted(m_name) + " was replaced by another writer while it was saved; that file is left as it is";
    // What cannot be looked at is not known to be the file found: it is
    // left as it is.
    const auto unseen = [this](const std::string& cannotLook) {
        return "cannot write " + FileDoorPaths::quoted(m_name) + ": the file at its place cannot be looked at: " + cannotLook
            + "; that file is left as it is";
    };
    // Whether the file found at the open stands at the target: another
    // file there now is left without being touched.
    const auto foundStands = [&]() {
        std::string cannotLook;
        if (isOpenedFile(m_leaf, cannotLook))
            return true;
        reason = cannotLook.empty() ? replaced : unseen(cannotLook);
        return false;
    };
    struct stat status {};
    if (::fstatat(folder, m_leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
        return placeWhereNothingIs(reason);
    if (!foundStands())
        return false;
    // Under a name no sweep takes: what comes out of the exchange stands
    // there, until it goes or is put back.
    if (!moveAside(reason))
        return false;
    // The two swap places in one step; what comes out must be the file
    // found at the open, else it goes back.
    if (::renameat2(folder, m_temporaryLeaf.c_str(), folder, m_leaf.c_str(), RENAME_EXCHANGE) == 0) {
        if (const auto hook = outputExchangeHook.load())
            hook(m_temporary);
        // What went in must be a regular file: another entry put at the
        // temporary file's name since it was looked at (a link) goes back,
        // with what came out.
        if (FileDoorPaths::isOtherThanFileAt(folder, m_leaf)) {
            reason = "the new file of " + FileDoorPaths::quoted(m_name) + " was removed or replaced while it was saved";
            if (::renameat2(folder, m_temporaryLeaf.c_str(), folder, m_leaf.c_str(), RENAME_EXCHANGE) != 0)
                reason += "; what was put in its place stands at " + FileDoorPaths::quoted(m_name)
                    + ", the file it replaced at " + FileDoorPaths::quoted(m_temporary);
            m_temporary.clear();
            m_temporaryLeaf.clear();
            return false;
        }
        // What came out is the file found at the open, or another writer's
        // (or, where it cannot be looked at, not known to be the first).
        std::string cannotLook;
        bool found = isOpenedFile(m_temporaryLeaf, cannotLook);
        // A look that failed (no memory, a passing error of the device) is
        // made once more: it alone stands between a save done and one
        // that must put the file back, and a putting back that fails too
        // would leave the new file at the target of a save answering false.
        if (!found && !cannotLook.empty())
            found = isOpenedFile(m_temporaryLeaf, cannotLook);
        // What came out and is no regular file (a link put at the target or
        // at that name meanwhile) does not go back to the target, where it
        // would lead later saves elsewhere: the new file stays.
        if (!found && FileDoorPaths::isOtherThanFileAt(folder, m_temporaryLeaf)) {
            reason = FileDoorPaths::quoted(m_name) + " holds the new file, but what stood there was replaced meanwhile by "
                + FileDoorPaths::quoted(m_temporary) + ", which is left there";
            m_temporary.clear();
            m_temporaryLeaf.clear();
            return false;
        }
        // The exchange is on disk before the file found goes: where the
        // folder cannot be flushed, that file goes back and the save fails.
        const int unflushed = found ? FileDoorPaths::flushFolder(folder) : 0;
        if (found && unflushed == 0 && ::unlinkat(folder, m_temporaryLeaf.c_str(), 0) == 0) {
            m_temporary.clear();
            m_temporaryLeaf.clear();
            return true;
        }
        const int removeError = errno;
        // The file found cannot be removed (a failing device): the save
        // fails with that reason, and the file goes back to its place.
        const std::string unremovable = !found       ? std::string()
            : unflushed != 0 ? unflushedText(unflushed) + "; the file it replaces is left as it is"
                             : "cannot write " + FileDoorPaths::quoted(m_name) + ": the file it replaces cannot be removed: "
                + outputErrorText(removeError);
        // Put back, tried once more when it fails (a passing failure): a
        // failed save leaves the new file at the target only when neither
        // try could.
        const auto putBack = [&] {
            return ::renameat2(folder, m_temporaryLeaf.c_str(), folder, m_leaf.c_str(), RENAME_EXCHANGE) == 0;
        };
        // Only the new file goes back: another writer's file saved at the
        // target since the exchange stays there, and what came out stays
        // beside it.
        if (targetSavedByAnother()) {
            reason = FileDoorPaths::quoted(m_name) + " was saved by another writer meanwhile; that file stands there, the file "
                + (found ? std::string("it replaced") : std::string("that stood there before")) + " is left as "
                + FileDoorPaths::quoted(m_temporary);
            m_temporary.clear();
            m_temporaryLeaf.clear();
            return false;
        }
        if (!putBack() && !putBack()) {
            if (found && unflushed != 0) {
                reason = unflushedText(unflushed) + ", nor can the file it replaces be put back; " + newFileStands()
                    + ", the file it replaced at " + FileDoorPaths::quoted(m_temporary);
                m_temporary.clear();
                m_temporaryLeaf.clear();
                return false;
            }
            // Nothing can be put back: ours stays at the target, the other
            // beside it. The file found at the open was to go: the save is
            // done (on disk), and says where that file is left. Another
            // writer's is not ours to displace: the save fails saying where
            // it is.
            if (found) {
                SaveTemporaries::leftBehind(folder, m_temporaryLeaf, m_targetDevice, m_targetInode);
                m_notice = FileDoorPaths::quoted(m_name) + " is saved, but the file it replaces cannot be removed: "
                    + outputErrorText(removeError) + "; it is left as " + FileDoorPaths::quoted(m_temporary)
                    + ", which the next save into that folder removes";
                m_temporary.clear();
                m_temporaryLeaf.clear();
                return true;
            }
            reason = cannotLook.empty() ? FileDoorPaths::quoted(m_name) + " was replaced by another writer while it was saved; that file is now "
                    + FileDoorPaths::quoted(m_temporary)
                                        : "cannot write " + FileDoorPaths::quoted(m_name) + ": the file it took the place of cannot be looked at: "
                    + cannotLook + "; that file is now " + FileDoorPaths::quoted(m_temporary);
            m_temporary.clear();
            m_temporaryLeaf.clear();
            return false;
        }
        reason = found ? unremovable : cannotLook.empty() ? replaced : unseen(cannotLook);
        return false;
    }
    if (errno == ENOENT) {
        // Removed meanwhile: nothing of anyone's is replaced.
        if (::fstatat(folder, m_leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return placeWhereNothingIs(reason);
        errno = ENOENT;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        reason = "cannot write " + FileDoorPaths::quoted(m_name) + ": " + outputErrorText(errno);
        return false;
    }
    // A file system without that exchange: looked at just before the
    // rename.
    if (::fstatat(folder, m_leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
        return placeWhereNothingIs(reason);
    if (!foundStands())
        return false;
    if (::renameat(folder, m_temporaryLeaf.c_str(), folder, m_leaf.c_str()) != 0) {
        reason = "cannot write " + FileDoorPaths::quoted(m_name) + ": " + outputErrorText(errno);
        return false;
    }
    m_temporary.clear();
    m_temporaryLeaf.clear();
    // Without the exchange the file replaced is gone already: nothing can
    // go back.
    if (const int unflushed = FileDoorPaths::flushFolder(folder); unflushed != 0) {
        reason = unflushedText(unflushed) + "; " + newFileStands();
        return false;
    }
    return true;
}

bool OutputFile::commit(std::string& reason)
{
    m_notice.clear();
    if (!finish(reason))
        return false;
    // A file closed before its commit: its folder is held again, and its
    // temporary file must be its own still.
    if (!holdFolderAgain(reason)) {
        discard();
        return false;
    }
    std::string cannotLook;
    if (m_descriptor < 0 && !isOwnTemporary(&cannotLook)) {
        // Not known to be another's: the discard takes it when it can tell
        // it is the save's own.
        if (!cannotLook.empty()) {
            reason = "cannot write " + FileDoorPaths::quoted(m_name) + ": its new file cannot be looked at: " + cannotLook
                + "; nothing was put there";
            discard();
            return false;
        }
        reason = "the new file of " + FileDoorPaths::quoted(m_name) + " was removed or replaced while it was saved";
        m_temporary.clear();
        m_temporaryLeaf.clear();
        discard();
        return false;
    }
    if (m_beforePlacing) {
        FileDoor::FileIdentity identity = m_closedIdentity;
        if (m_descriptor >= 0 && !FileDoor::identityOfOpened(m_descriptor, identity)) {
            reason = "cannot examine the new file of " + FileDoorPaths::quoted(m_name) + ": " + outputErrorText(errno);
            discard();
            return false;
        }
        if (!m_beforePlacing(identity, reason)) {
            discard();
            return false;
        }
    }
    bool placed = false;
    {
        const std::lock_guard<std::mutex> guard(m_folder->placing());
        placed = m_targetExisted && m_existing == FileDoor::Existing::Replace ? placeOverOpened(reason)
                                                                             : placeWhereNothingIs(reason);
    }
    if (!placed) {
        if (const std::string left = discardLeaving(); !left.empty())
            reason += "; its new file cannot be removed and is left as " + FileDoorPaths::quoted(left)
                + ", which the next save into that folder removes";
        return false;
    }
    if (!m_unnamed) {
        m_temporary.clear();
        m_temporaryLeaf.clear();
    }
    // Every byte is on disk already; the descriptor only held the file.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    reset();
    if (!m_notice.empty() && !m_noticeTold)
        reportNotice(m_notice);
    return true;
}

void OutputFile::discard()
{
    discardLeaving();
}

std::string OutputFile::discardLeaving()
{
    // The name goes while the file is still held, so that no sweep finds it
    // free meanwhile; only in the folder the save was begun in, and only
    // while it names the save's own file. A process forked while the save
    // was under way shares its file and does not own it: its copy leaves
    // the temporary file to the process that began the save. One that
    // cannot be removed is left to the next save into the folder.
    std::string left;
    if (!m_temporaryLeaf.empty() && m_owner == ::getpid()) {
        std::string ignored;
        std::string cannotLook;
        const bool held = holdFolderAgain(ignored);
        const bool own = held && isOwnTemporary(&cannotLook);
        const bool stays = own ? ::unlinkat(m_folder->descriptor(), m_temporaryLeaf.c_str(), 0) != 0 && errno != ENOENT
                               : held && !cannotLook.empty();
        // Left to the next save into the folder, which takes it while the
        // name names the save's own file still.
        FileDoor::FileIdentity identity = m_closedIdentity;
        if (stays && (m_descriptor < 0 || FileDoor::identityOfOpened(m_descriptor, identity)) && identity.inode != 0) {
            SaveTemporaries::leftBehind(m_folder->descriptor(), m_temporaryLeaf, identity.device, identity.inode);
            left = m_temporary;
        }
    }
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    reset();
    return left;
}

} // namespace Ptv::Core
