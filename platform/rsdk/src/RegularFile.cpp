/*
 * Reads and writes files through POSIX descriptors, accepting a path only after the opened
 * descriptor has proved to be a regular file. After a successful open, the content is taken whole
 * or line by line, both drawing on one buffer with a read position. A failed refill is remembered,
 * which lets the line reader tell an error from the end of the file. Writing is separate and uses
 * no object state.
 */
#include "platform/rsdk/src/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rsdk::impl {

namespace {

constexpr std::size_t ChunkSize = 1 << 16;

/// read(2) that goes on after an interruption.
ssize_t readSome(int descriptor, char* into, std::size_t size)
{
    ssize_t count = 0;
    do {
        count = ::read(descriptor, into, size);
    } while (count < 0 && errno == EINTR);
    return count;
}

} // namespace

RegularFile::~RegularFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool RegularFile::open(const std::string& path, std::string& reason)
{
    // Kept for the messages of readAll.
    m_path = path;
    // Non-blocking, so that a FIFO without a writer does not hold the open;
    // the kind is then read from the opened file.
    m_descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_descriptor < 0) {
        reason = "'" + path + "' cannot be read";
        return false;
    }
    struct stat status {};
    if (::fstat(m_descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = "'" + path + "' is not a regular file";
        ::close(m_descriptor);
        // Keeps the destructor from closing the number again, which by then may belong to another
        // file.
        m_descriptor = -1;
        return false;
    }
    m_size = static_cast<std::uint64_t>(status.st_size);
    // The flag was needed for the open alone; it is taken out while the other status flags stay.
    const int flags = ::fcntl(m_descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(m_descriptor, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

bool RegularFile::readAll(std::uint64_t maxBytes, std::string& text, std::string& reason)
{
    text.clear();
    // Refuses by the size at opening, before anything is read. The loop checks again because the
    // file may have grown since.
    if (m_size > maxBytes) {
        reason = "'" + m_path + "' is too large to import";
        return false;
    }
    // Bytes buffered but not yet handed out come before what the descriptor still gives.
    text.assign(m_buffer, m_position, std::string::npos);
    m_buffer.clear();
    m_position = 0;
    char chunk[ChunkSize];
    while (true) {
        const ssize_t count = readSome(m_descriptor, chunk, sizeof chunk);
        if (count < 0) {
            reason = "'" + m_path + "' cannot be read";
            return false;
        }
        if (count == 0)
            break;
        if (text.size() + std::size_t(count) > maxBytes) {
            reason = "'" + m_path + "' is too large to import";
            return false;
        }
        text.append(chunk, std::size_t(count));
    }
    // Bytes already handed out by readLine count as missing here, so readAll is meant for a file
    // from which no line was taken.
    if (text.size() < m_size) {
        reason = "'" + m_path + "' cannot be read"; // it ended before its size
        return false;
    }
    return true;
}

bool RegularFile::fill()
{
    if (m_descriptor < 0 || m_failed)
        return false;
    // Drops the consumed bytes, so the unread part moves to index 0 and indexes into the buffer
    // taken before the call no longer hold.
    m_buffer.erase(0, m_position);
    m_position = 0;
    char chunk[ChunkSize];
    const ssize_t count = readSome(m_descriptor, chunk, sizeof chunk);
    if (count < 0)
        m_failed = true;
    if (count <= 0)
        return false;
    m_buffer.append(chunk, std::size_t(count));
    return true;
}

RegularFile::Line RegularFile::readLine(std::size_t maxLength, std::string& line)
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
        // Stops before another refill, so a file without line ends cannot fill the memory.
        if (m_buffer.size() - m_position > maxLength)
            return Line::TooLong;
        const std::size_t kept = m_buffer.size() - m_position;
        if (!fill()) {
            if (m_failed)
                return Line::Failed;
            if (kept == 0)
                return Line::End;
            // The last line may lack its '\n'; what is left is returned as a line, and the next
            // call reports the end.
            line.assign(m_buffer, m_position, std::string::npos);
            m_position = m_buffer.size();
            break;
        }
        // With "cd" unread, kept is 2; a refill with "e\n" makes "cde\n", and the search resumes
        // at 2 instead of scanning "cd" again.
        searched = kept; // fill moved the kept part to the front
    }
    // Catches a long line whose '\n' was already in the buffer, which the check in the loop does
    // not see.
    if (line.size() > maxLength)
        return Line::TooLong;
    return Line::Read;
}

bool RegularFile::write(const std::string& path, const std::string& bytes, std::string& reason)
{
    // Opened without blocking: a FIFO without a reader fails at once.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor < 0) {
        reason = "cannot write file '" + path + "'";
        return false;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        reason = "'" + path + "' is not a regular file";
        return false;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    // The file is emptied only now, after the check of its kind, which is why the open does not
    // truncate. A failing step skips the ones after it.
    bool written = flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0
                   && ::ftruncate(descriptor, 0) == 0;
    std::size_t done = 0;
    while (written && done < bytes.size()) {
        // One call may take fewer bytes than asked, so the next starts after those already
        // written.
        const ssize_t count = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            written = false;
        else
            done += std::size_t(count);
    }
    // Some file systems report a write error only at the close, so its result counts too.
    if (::close(descriptor) != 0)
        written = false;
    if (!written)
        reason = "cannot write file '" + path + "'";
    return written;
}

} // namespace rsdk::impl
