#include "core/OutputFile.h"

#include "core/FileDoorPaths.h"
#include "core/InputFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <mutex>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Ptv::Core {

namespace {

/// Bytes gathered before they are written.
constexpr std::size_t OutputBufferSize = std::size_t(1) << 16;

/// Bytes of the target's name kept in the temporary file's name, which
/// adds a few of its own and must stay within the system's name limit.
constexpr std::size_t OutputKeptNameBytes = 200;

/// Bytes a copy moves at a time.
constexpr std::size_t OutputCopyBlock = std::size_t(1) << 20;

/// Tries at a temporary name before giving up.
constexpr int OutputNameAttempts = 100;

/// Six letters or digits, different at every call of the process and
/// unlikely in another process.
std::string outputRandomPart()
{
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t value = counter.fetch_add(1, std::memory_order_relaxed)
        ^ (std::uint64_t(::getpid()) << 32)
        ^ std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    // splitmix64: every bit of the input reaches every letter.
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    value ^= value >> 31;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string part;
    for (int i = 0; i < 6; ++i) {
        part += letters[value % 36];
        value /= 36;
    }
    return part;
}

std::string outputErrorText(int error)
{
    char buffer[256] = {};
    // The GNU form answers the text, which may or may not be the buffer.
    return std::string(::strerror_r(error, buffer, sizeof buffer));
}

std::atomic<bool> outputUnnamedAllowed{true};
std::atomic<void (*)(const std::string&)> outputExchangeHook{nullptr};

/// Finished files that keep their descriptor until their commit, at most:
/// past that a finished file is given its temporary name and closed, so
/// that many files finished before their commits cannot use up the
/// descriptors of the process.
/// Counted in descriptors: a file holds its own and the one of the file it
/// replaces.
constexpr int OutputHeldFinishedMost = 128;
std::atomic<int> outputHeldFinished{0};

/// The marks of the door's own files in a name: a save's temporary file is
/// ".<name>.kestrune-save-<pid>-<six letters or digits>.tmp"; at its
/// commit it becomes ".<name>.kestrune-swap-<pid>-<six>.tmp", the name the
/// file it replaces comes out under. A sweep removes both kinds once their
/// process has ended: a commit killed after its exchange leaves there the
/// file it replaced, which the commit was to remove (a commit refuses
/// before the exchange a target that is not the file it found at open, so
/// only another writer's file put there in the instant between that check
/// and the exchange could stand there instead).
constexpr std::string_view SaveMark = ".kestrune-save-";
constexpr std::string_view SwapMark = ".kestrune-swap-";

/// The name of a file of this process beside the target.
std::string markedName(const std::string& folder, const std::string& name, std::string_view mark)
{
    return folder + "." + name + std::string(mark) + std::to_string(::getpid()) + "-" + outputRandomPart() + ".tmp";
}

/// Puts a file of this process at a free name beside the target, marked so:
/// `place` tries one name and fails with errno EEXIST where it is taken,
/// which moves on to another. Answers the name taken, or an empty one with
/// the reason (`shown` is the target as the caller named it).
template <typename Place>
std::string placeBeside(const std::string& target, const std::string& shown, std::string_view mark, Place&& place,
                        std::string& reason)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = target.substr(0, slash + 1);
    const std::string name = target.substr(slash + 1, OutputKeptNameBytes);
    for (int attempt = 0; attempt < OutputNameAttempts; ++attempt) {
        std::string candidate = markedName(folder, name, mark);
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

/// The process of a save's temporary file named so, 0 when the name is not
/// one of those.
pid_t temporaryNameProcess(std::string_view name)
{
    constexpr std::string_view suffix = ".tmp";
    if (name.size() < 2 + SaveMark.size() + 2 + 6 + suffix.size() || name.front() != '.' || !name.ends_with(suffix))
        return 0;
    name.remove_suffix(suffix.size());
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return 0;
    }
    name.remove_suffix(6);
    if (name.back() != '-')
        return 0;
    name.remove_suffix(1);
    std::size_t digits = 0;
    while (digits < name.size() && digits <= 10 && name[name.size() - 1 - digits] >= '0' && name[name.size() - 1 - digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 10)
        return 0;
    const std::string_view number = name.substr(name.size() - digits);
    name.remove_suffix(digits);
    // A name of one byte at least before the mark.
    if ((!name.ends_with(SaveMark) && !name.ends_with(SwapMark)) || name.size() < 1 + 1 + SaveMark.size())
        return 0;
    long long pid = 0;
    for (const char c : number)
        pid = pid * 10 + (c - '0');
    return pid > 0 && pid <= 0x7fffffff ? pid_t(pid) : 0;
}

/// Whether the process may still run: any answer but "no such process"
/// (one of another user's says so by refusing the signal).
bool processMayRun(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

/// Removes the temporary files in the folder whose saves no longer run: a
/// save's process has ended, and nothing holds its file locked. With `once`, a folder already swept
/// by this process is left: every temporary file a save of this process
/// makes is locked while the save runs and removed when it ends, so only
/// a process that ended since can have left one there.
void sweepTemporaries(const std::string& folder, bool once)
{
    const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0)
        return;
    struct stat folderStatus {};
    if (once) {
        static std::mutex sweptLock;
        static std::set<std::string> swept;
        if (::fstat(folderDescriptor, &folderStatus) != 0) {
            ::close(folderDescriptor);
            return;
        }
        const std::string key = std::to_string(folderStatus.st_dev) + ":" + std::to_string(folderStatus.st_ino) + ":" + folder;
        const std::lock_guard<std::mutex> guard(sweptLock);
        if (!swept.insert(key).second) {
            ::close(folderDescriptor);
            return;
        }
    }
    // The listing has a descriptor of its own; the folder's stays for the
    // calls relative to it.
    const int listed = ::dup(folderDescriptor);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0)
            ::close(listed);
        ::close(folderDescriptor);
        return;
    }
    const uid_t user = ::geteuid();
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        // Only the door's own files whose process ended.
        const pid_t process = temporaryNameProcess(entry->d_name);
        if (process > 0 && !processMayRun(process))
            names.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    for (const std::string& name : names) {
        const int descriptor = ::openat(folderDescriptor, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (descriptor < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        // Only a file of the user's (also for the super-user: a file
        // another user owns is left to that user's saves) that no save
        // holds, still under that name.
        if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == user
            && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(folderDescriptor, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(folderDescriptor, name.c_str(), 0);
        ::close(descriptor);
    }
    ::close(folderDescriptor);
}

/// Whether a file without a name can be given one later: through its
/// descriptor's entry in /proc (naming it through the descriptor itself
/// takes a privilege even the super-user may lack in a container).
bool canNameUnnamed()
{
    static const bool possible = ::access("/proc/self/fd", X_OK) == 0;
    return possible;
}

/// Gives the file of the descriptor (made without a name) the name; errno
/// tells why not.
bool linkDescriptor(int descriptor, const std::string& name)
{
    const std::string entry = "/proc/self/fd/" + std::to_string(descriptor);
    if (::linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != ENOENT && errno != EPERM && errno != EACCES)
        return false;
    const int error = errno;
    if (::linkat(descriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    // The first reason counts unless the second is a name taken.
    if (errno != EEXIST)
        errno = error;
    return false;
}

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
/// the file it replaces, held by `from` (a descriptor that only names it) at
/// `fromPath`: what the user set on the file, its access control list
/// ("system.posix_acl_access") among them; "security.*" and "trusted.*"
/// where the user may, but none of its content's. A list the new file was
/// given by its folder's default goes where the replaced file had none.
/// False with errno when one cannot be read or given for another reason
/// than the file system or the user's rights.
bool copyAttributes(int from, const std::string& fromPath, int to)
{
    // A descriptor that only names the file takes no attribute calls: its
    // entry in /proc names the file itself.
    const std::string entry = "/proc/self/fd/" + std::to_string(from);
    std::vector<char> names(OutputAttributeBytes);
    std::string source = entry;
    ssize_t listed = ::listxattr(source.c_str(), names.data(), names.size());
    if (listed < 0 && errno == ENOENT) {
        source = fromPath;
        listed = ::llistxattr(source.c_str(), names.data(), names.size());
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
        const ssize_t size = source == entry ? ::getxattr(source.c_str(), name.c_str(), value.data(), value.size())
                                             : ::lgetxattr(source.c_str(), name.c_str(), value.data(), value.size());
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

void OutputFile::removeStaleTemporaries(const std::string& folder)
{
    sweepTemporaries(folder, false);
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
        m_buffer = std::move(other.m_buffer);
        m_bufferStart = other.m_bufferStart;
        m_position = other.m_position;
        m_size = other.m_size;
        m_failure = std::move(other.m_failure);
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
    bool existed = false;
    // The file found is held until the commit, so that its number is not
    // given to another file meanwhile and what is at the target then can
    // be told from it. Resolved, the target is no link any more; one that
    // is has just been put there.
    const int held = ::open(resolved.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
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
        if (!FileDoorPaths::mayWrite(resolved, unsigned(status.st_mode))) {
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

    const std::size_t slash = resolved.rfind('/');
    const std::string folder = resolved.substr(0, slash + 1);
    sweepTemporaries(folder, true);
    int descriptor = -1;
    std::string temporary;
    if (outputUnnamedAllowed.load(std::memory_order_relaxed) && canNameUnnamed()) {
        // Where the file system refuses a file without a name, a named one
        // follows.
        descriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    }
    if (descriptor < 0) {
        temporary = placeBeside(resolved, path, SaveMark, [&descriptor](const std::string& candidate) {
            // Exclusive: a link or anything else already at the name fails
            // the open instead of receiving the bytes.
            descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
            if (descriptor < 0)
                return false;
            // Locked while the save runs, so that no sweep takes it; one
            // that took it between its making and the lock leaves the name
            // to a fresh try.
            struct stat opened {};
            struct stat named {};
            if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::fstat(descriptor, &opened) == 0
                && ::lstat(candidate.c_str(), &named) == 0 && named.st_ino == opened.st_ino
                && named.st_dev == opened.st_dev)
                return true;
            ::close(descriptor);
            descriptor = -1;
            errno = EEXIST;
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
    m_temporary = temporary;
    m_unnamed = temporary.empty();
    m_existing = existing;
    m_targetExisted = existed;
    if (existed) {
        m_targetDevice = std::uint64_t(status.st_dev);
        m_targetInode = std::uint64_t(status.st_ino);
        m_targetBirth = birthOf(held);
        // The owner and group of the file replaced, where the user may give
        // them (a user who is not the super-user: a group of theirs).
        struct stat made {};
        if (::fstat(descriptor, &made) == 0 && (made.st_uid != status.st_uid || made.st_gid != status.st_gid)
            && ::fchown(descriptor, status.st_uid, status.st_gid) != 0 && made.st_gid != status.st_gid) {
            ::fchown(descriptor, uid_t(-1), status.st_gid);
        }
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
            reason = FileDoorPaths::quoted(input.path()) + " cannot be read";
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
    // The descriptor stays open until the commit: it holds the file (or
    // its lock) until then. Past the number of those, the file gets its
    // temporary name and is closed.
    const int held = m_targetHold >= 0 ? 2 : 1;
    if (m_failure.empty() && outputHeldFinished.fetch_add(held) + held <= OutputHeldFinishedMost) {
        m_heldDescriptors = held;
    } else if (m_failure.empty()) {
        outputHeldFinished.fetch_sub(held);
        std::string naming;
        if (m_unnamed && !nameUnnamed(naming, SaveMark))
            m_failure = naming;
        // Linux closes the descriptor also when close reports an
        // interruption.
        if (::close(m_descriptor) != 0 && errno != EINTR)
            fail("write", errno);
        m_descriptor = -1;
        // Nor is the file at the target held: its time of birth tells it
        // from another given its number meanwhile, where the file system
        // keeps one.
        if (m_targetHold >= 0)
            ::close(m_targetHold);
        m_targetHold = -1;
    }
    if (!m_failure.empty()) {
        reason = m_failure;
        discard();
        return false;
    }
    m_finished = true;
    return true;
}

bool OutputFile::nameUnnamed(std::string& reason, std::string_view mark)
{
    const int descriptor = m_descriptor;
    std::string named = placeBeside(m_target, m_name, mark, [descriptor](const std::string& candidate) {
        return linkDescriptor(descriptor, candidate);
    }, reason);
    if (named.empty())
        return false;
    m_temporary = std::move(named);
    m_unnamed = false;
    return true;
}

bool OutputFile::placeWhereNothingIs(std::string& reason)
{
    const auto refuse = [&](int error) {
        struct stat status {};
        if (error != EEXIST)
            reason = "cannot write " + FileDoorPaths::quoted(m_name) + ": " + outputErrorText(error);
        else if (::lstat(m_target.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            reason = FileDoorPaths::quoted(m_name) + " is not a regular file";
        else if (m_existing == FileDoor::Existing::Keep)
            reason = FileDoorPaths::quoted(m_name) + " exists already";
        else
            reason = FileDoorPaths::quoted(m_name) + " was made by another writer while it was saved; that file is left as it is";
        return false;
    };
    if (m_unnamed) {
        // A name given where one is fails when the target exists.
        if (linkDescriptor(m_descriptor, m_target))
            return true;
        return refuse(errno);
    }
    int renamed = ::renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE);
    if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without that rename: a second name fails as well
        // when the target exists.
        renamed = ::link(m_temporary.c_str(), m_target.c_str());
        if (renamed == 0) {
            ::unlink(m_temporary.c_str());
        } else if (errno != EEXIST) {
            // Nor second names: looked at just before the rename.
            struct stat status {};
            if (::lstat(m_target.c_str(), &status) == 0)
                errno = EEXIST;
            else
                renamed = ::rename(m_temporary.c_str(), m_target.c_str());
        }
    }
    if (renamed == 0)
        return true;
    return refuse(errno);
}

OutputFile::FileBirth OutputFile::birthOf(int descriptor)
{
    FileBirth birth;
    struct statx status {};
    if (descriptor >= 0 && ::statx(descriptor, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_BTIME, &status) == 0
        && (status.stx_mask & STATX_BTIME)) {
        birth.seconds = status.stx_btime.tv_sec;
        birth.nanoseconds = status.stx_btime.tv_nsec;
        birth.known = true;
    }
    return birth;
}

bool OutputFile::isOpenedFile(const std::string& path) const
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)
        || std::uint64_t(status.st_dev) != m_targetDevice || std::uint64_t(status.st_ino) != m_targetInode)
        return false;
    // Held, the file keeps its number to itself; else only its time of
    // birth tells it from a file given that number since.
    if (m_targetHold >= 0 || !m_targetBirth.known)
        return true;
    const int descriptor = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    const FileBirth birth = birthOf(descriptor);
    if (descriptor >= 0)
        ::close(descriptor);
    return birth.known && birth.seconds == m_targetBirth.seconds && birth.nanoseconds == m_targetBirth.nanoseconds;
}

bool OutputFile::moveAside(std::string& reason)
{
    if (m_unnamed)
        return nameUnnamed(reason, SwapMark);
    const std::string& temporary = m_temporary;
    std::string aside = placeBeside(m_target, m_name, SwapMark, [&temporary](const std::string& candidate) {
        int moved = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without that rename: a second name fails as
            // well where one is.
            moved = ::link(temporary.c_str(), candidate.c_str());
            if (moved == 0)
                ::unlink(temporary.c_str());
        }
        return moved == 0;
    }, reason);
    if (aside.empty())
        return false;
    m_temporary = std::move(aside);
    return true;
}

bool OutputFile::placeOverOpened(std::string& reason)
{
    const std::string replaced = FileDoorPaths::quoted(m_name) + " was replaced by another writer while it was saved; that file is left as it is";
    // Another file there now is left without being touched.
    struct stat status {};
    if (::lstat(m_target.c_str(), &status) != 0 && errno == ENOENT)
        return placeWhereNothingIs(reason);
    if (!isOpenedFile(m_target)) {
        reason = replaced;
        return false;
    }
    // Under a name no sweep takes: what comes out of the exchange stands
    // there, until it goes or is put back.
    if (!moveAside(reason))
        return false;
    // The two swap places in one step; what comes out must be the file
    // found at the open, else it goes back.
    if (::renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, m_target.c_str(), RENAME_EXCHANGE) == 0) {
        if (const auto hook = outputExchangeHook.load())
            hook(m_temporary);
        // What came out is the file found at the open, or another writer's.
        const bool found = isOpenedFile(m_temporary);
        if (found && ::unlink(m_temporary.c_str()) == 0) {
            m_temporary.clear();
            return true;
        }
        // The file found cannot be removed (a failing device): the save
        // fails with that reason, and the file goes back to its place.
        const std::string unremovable = found ? "cannot write " + FileDoorPaths::quoted(m_name)
                + ": the file it replaces cannot be removed: " + outputErrorText(errno)
                                               : std::string();
        if (::renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, m_target.c_str(), RENAME_EXCHANGE) != 0) {
            // Nothing can be put back: ours stays at the target, the other
            // beside it, and the save fails saying where.
            reason = (found ? unremovable + "; it is now "
                            : FileDoorPaths::quoted(m_name) + " was replaced by another writer while it was saved; that file is now ")
                + FileDoorPaths::quoted(m_temporary);
            m_temporary.clear();
            return false;
        }
        reason = found ? unremovable : replaced;
        return false;
    }
    if (errno == ENOENT) {
        // Removed meanwhile: nothing of anyone's is replaced.
        if (::lstat(m_target.c_str(), &status) != 0 && errno == ENOENT)
            return placeWhereNothingIs(reason);
        errno = ENOENT;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        reason = "cannot write " + FileDoorPaths::quoted(m_name) + ": " + outputErrorText(errno);
        return false;
    }
    // A file system without that exchange: looked at just before the
    // rename.
    if (::lstat(m_target.c_str(), &status) != 0 && errno == ENOENT)
        return placeWhereNothingIs(reason);
    if (!isOpenedFile(m_target)) {
        reason = replaced;
        return false;
    }
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        reason = "cannot write " + FileDoorPaths::quoted(m_name) + ": " + outputErrorText(errno);
        return false;
    }
    m_temporary.clear();
    return true;
}

bool OutputFile::commit(std::string& reason)
{
    if (!finish(reason))
        return false;
    if (m_beforePlacing) {
        FileDoor::FileIdentity identity;
        if (!FileDoor::identityOfOpened(m_descriptor, identity)) {
            reason = "cannot examine the new file of '" + m_name + "': " + outputErrorText(errno);
            discard();
            return false;
        }
        if (!m_beforePlacing(identity, reason)) {
            discard();
            return false;
        }
    }
    const bool placed = m_targetExisted && m_existing == FileDoor::Existing::Replace ? placeOverOpened(reason)
                                                                                    : placeWhereNothingIs(reason);
    if (!placed) {
        discard();
        return false;
    }
    if (!m_unnamed)
        m_temporary.clear();
    // Every byte is on disk already; the descriptor only held the file.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    reset();
    return true;
}

void OutputFile::discard()
{
    // The name goes while the file is still held, so that no sweep finds it
    // free meanwhile.
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    reset();
}

} // namespace Ptv::Core
