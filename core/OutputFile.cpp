#include "core/OutputFile.h"

#include "core/InputFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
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

} // namespace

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
}

bool OutputFile::open(const std::string& path, std::string& reason, FileDoor::Existing existing)
{
    discard();
    struct stat status {};
    // What is kept is also a link at the path, whether or not it names
    // anything.
    if (existing == FileDoor::Existing::Keep && ::lstat(path.c_str(), &status) == 0) {
        reason = "'" + path + "' exists already";
        return false;
    }
    std::string resolved;
    if (!FileDoor::resolveSaveTarget(path, resolved, reason))
        return false;
    bool existed = false;
    unsigned mode = 0;
    if (::lstat(resolved.c_str(), &status) == 0) {
        // Resolved, the target is no link any more; one that is has just
        // been put there.
        if (!S_ISREG(status.st_mode)) {
            reason = "'" + path + "' is not a regular file";
            return false;
        }
        if (existing == FileDoor::Existing::Keep) {
            reason = "'" + path + "' exists already";
            return false;
        }
        existed = true;
        mode = unsigned(status.st_mode & 07777);
    } else if (errno != ENOENT) {
        reason = "cannot write '" + path + "': " + outputErrorText(errno);
        return false;
    }

    const std::size_t slash = resolved.rfind('/');
    const std::string folder = resolved.substr(0, slash + 1);
    const std::string name = resolved.substr(slash + 1, OutputKeptNameBytes);
    int descriptor = -1;
    std::string temporary;
    for (int attempt = 0; descriptor < 0 && attempt < OutputNameAttempts; ++attempt) {
        temporary = folder + "." + name + "." + outputRandomPart() + ".tmp";
        // Exclusive: a link or anything else already at the name fails the
        // open instead of receiving the bytes.
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (descriptor < 0 && errno != EEXIST) {
            reason = "cannot write '" + path + "': " + outputErrorText(errno);
            return false;
        }
    }
    if (descriptor < 0) {
        reason = "cannot write '" + path + "': no free temporary name beside it";
        return false;
    }
    m_descriptor = descriptor;
    m_name = path;
    m_target = resolved;
    m_temporary = temporary;
    m_existing = existing;
    m_targetExisted = existed;
    if (existed && !setPermissions(mode)) {
        reason = m_failure;
        discard();
        return false;
    }
    return true;
}

bool OutputFile::fail(const std::string& what, int error)
{
    if (m_failure.empty())
        m_failure = "cannot " + what + " '" + m_name + "'" + (error ? ": " + outputErrorText(error) : std::string());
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
            reason = "'" + input.path() + "' cannot be read";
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
    if (m_descriptor >= 0) {
        // Linux closes the descriptor also when close reports an
        // interruption.
        if (::close(m_descriptor) != 0 && errno != EINTR)
            fail("write", errno);
        m_descriptor = -1;
    }
    if (!m_failure.empty()) {
        reason = m_failure;
        discard();
        return false;
    }
    m_finished = true;
    return true;
}

bool OutputFile::commit(std::string& reason)
{
    if (!finish(reason))
        return false;
    const auto refuse = [&](const std::string& why) {
        reason = why;
        discard();
        return false;
    };
    if (m_existing == FileDoor::Existing::Keep || !m_targetExisted) {
        // Where nothing was, nothing that appeared meanwhile is replaced
        // unseen.
        int renamed = ::renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE);
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without that rename: a second name fails as
            // well when the target exists.
            renamed = ::link(m_temporary.c_str(), m_target.c_str());
            if (renamed == 0)
                ::unlink(m_temporary.c_str());
            else if (errno != EEXIST && m_existing == FileDoor::Existing::Replace)
                renamed = ::rename(m_temporary.c_str(), m_target.c_str());
        }
        if (renamed != 0 && errno != EEXIST)
            return refuse("cannot write '" + m_name + "': " + outputErrorText(errno));
        if (renamed != 0 && m_existing == FileDoor::Existing::Keep)
            return refuse("'" + m_name + "' exists already");
        if (renamed == 0) {
            reset();
            return true;
        }
    }
    struct stat status {};
    if (::lstat(m_target.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return refuse("'" + m_name + "' is not a regular file");
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return refuse("cannot write '" + m_name + "': " + outputErrorText(errno));
    reset();
    return true;
}

void OutputFile::discard()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    reset();
}

} // namespace Ptv::Core
