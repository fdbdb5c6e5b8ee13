#include "core/InputFile.h"

#include <cstring>

#include "core/FileDoorPaths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ptv::Core {

namespace {

constexpr std::size_t InputChunkSize = std::size_t(1) << 16;

} // namespace

InputFile::~InputFile()
{
    close();
}

void InputFile::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    m_size = 0;
    m_permissions = 0;
    m_readFromFile = 0;
    m_buffer.clear();
    m_position = 0;
    m_failed = false;
}

bool InputFile::open(const std::string& path, std::string& reason)
{
    return openAt(AT_FDCWD, path, path, reason);
}

bool InputFile::openIn(int folder, const std::string& name, const std::string& shown, std::string& reason)
{
    if (folder < 0 || name.empty() || name.find('/') != std::string::npos) {
        close();
        m_path = shown;
        reason = FileDoorPaths::quoted(shown) + " cannot be read";
        return false;
    }
    return openAt(folder, name, shown, reason);
}

bool InputFile::openAt(int folder, const std::string& name, const std::string& shown, std::string& reason)
{
    close();
    m_path = shown;
    // Non-blocking, so that a FIFO without a writer does not hold the open;
    // the kind is then read from the opened file.
    const int descriptor = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        // With the system's reason: a missing file, a process out of
        // descriptors, a file it may not read.
        reason = FileDoorPaths::quoted(shown) + " cannot be read: " + std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        reason = FileDoorPaths::quoted(shown) + " cannot be looked at: " + std::strerror(errno);
        ::close(descriptor);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = FileDoorPaths::quoted(shown) + " is not a regular file";
        ::close(descriptor);
        return false;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    m_descriptor = descriptor;
    m_size = static_cast<std::uint64_t>(status.st_size);
    m_permissions = static_cast<unsigned>(status.st_mode & 07777);
    return true;
}

std::int64_t InputFile::read(char* into, std::size_t size)
{
    if (m_descriptor < 0)
        return -1;
    // What a line read buffered comes first.
    if (m_position < m_buffer.size()) {
        const std::size_t taken = std::min(size, m_buffer.size() - m_position);
        m_buffer.copy(into, taken, m_position);
        m_position += taken;
        return std::int64_t(taken);
    }
    ssize_t count = 0;
    do {
        count = ::read(m_descriptor, into, size);
    } while (count < 0 && errno == EINTR);
    if (count > 0)
        m_readFromFile += std::uint64_t(count);
    return count;
}

std::int64_t InputFile::readAt(std::uint64_t offset, char* into, std::size_t size) const
{
    if (m_descriptor < 0)
        return -1;
    ssize_t count = 0;
    do {
        count = ::pread(m_descriptor, into, size, off_t(offset));
    } while (count < 0 && errno == EINTR);
    return count;
}

InputFile::Whole InputFile::readInto(std::uint64_t maxBytes, const std::function<char*(std::size_t)>& grow,
                                     std::size_t& length, std::string& reason)
{
    length = 0;
    // With the system's reason, or that the file ended before its size.
    const auto failed = [&](const char* why) {
        reason = FileDoorPaths::quoted(m_path) + " cannot be read: " + why;
        return Whole::Failed;
    };
    const auto tooLarge = [&] {
        reason = FileDoorPaths::quoted(m_path) + " holds more than " + std::to_string(maxBytes) + " bytes";
        return Whole::TooLarge;
    };
    if (m_descriptor < 0)
        return failed("it is not open");
    const std::size_t buffered = m_buffer.size() - m_position;
    // Where the rest starts: what was handed out before is not read again.
    const std::uint64_t start = m_readFromFile - buffered;
    const std::uint64_t expected = m_size > start ? m_size - start : 0;
    if (expected > maxBytes)
        return tooLarge();
    std::size_t capacity = std::size_t(std::max<std::uint64_t>(expected, buffered));
    char* data = grow(capacity);
    m_buffer.copy(data, buffered, m_position);
    length = buffered;
    m_buffer.clear();
    m_position = 0;
    while (true) {
        if (length == capacity) {
            // Full: the file may have grown since it was opened. A byte
            // more says so before room is made for the rest, so that what
            // is read keeps no room it does not fill (many small files read
            // whole would each hold a chunk they never use).
            char probe = 0;
            const std::int64_t more = read(&probe, 1);
            if (more < 0)
                return failed(std::strerror(errno));
            if (more == 0)
                break;
            if (capacity >= maxBytes)
                return tooLarge();
            capacity = std::size_t(std::min<std::uint64_t>(maxBytes, std::uint64_t(capacity) * 2 + InputChunkSize));
            data = grow(capacity);
            data[length++] = probe;
            continue;
        }
        const std::int64_t count = read(data + length, capacity - length);
        if (count < 0)
            return failed(std::strerror(errno));
        if (count == 0)
            break;
        length += std::size_t(count);
    }
    if (length < expected)
        return failed("it ended before its size");
    return Whole::Read;
}

bool InputFile::fill()
{
    if (m_descriptor < 0 || m_failed)
        return false;
    m_buffer.erase(0, m_position);
    m_position = 0;
    char chunk[InputChunkSize];
    ssize_t count = 0;
    do {
        count = ::read(m_descriptor, chunk, sizeof chunk);
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        m_failed = true;
    if (count <= 0)
        return false;
    m_readFromFile += std::uint64_t(count);
    m_buffer.append(chunk, std::size_t(count));
    return true;
}

InputFile::Line InputFile::readLine(std::size_t maxLength, std::string& line)
{
    line.clear();
    std::size_t searched = m_position;
    while (true) {
        const std::size_t end = m_buffer.find('\n', searched);
        if (end != std::string::npos) {
            line.assign(m_buffer, m_position, end - m_position);
            m_position = end + 1;
            break;
        }
        if (m_buffer.size() - m_position > maxLength)
            return Line::TooLong;
        const std::size_t kept = m_buffer.size() - m_position;
        if (!fill()) {
            if (m_failed)
                return Line::Failed;
            if (kept == 0)
                return Line::End;
            line.assign(m_buffer, m_position, std::string::npos);
            m_position = m_buffer.size();
            break;
        }
        searched = kept; // fill moved the kept part to the front
    }
    if (line.size() > maxLength)
        return Line::TooLong;
    return Line::Read;
}

} // namespace Ptv::Core
