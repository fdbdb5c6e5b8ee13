#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Ptv::Core {

/// A regular file open for reading through the file door (see FileDoor.h):
/// read whole, in blocks, at offsets or line by line. Opening does not
/// block, so a FIFO without a writer is refused at once, as are devices,
/// folders and sockets; the kind is read from the opened file, not from the
/// path before opening it. Links are followed.
class InputFile
{
public:
    enum class Line { Read, End, TooLong, Failed };
    enum class Whole { Read, TooLarge, Failed };

    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    /// Opens the file; false with a reason ("'<path>' is not a regular
    /// file", "'<path>' cannot be read") for anything else.
    bool open(const std::string& path, std::string& reason);
    /// Opens the entry of that name in the folder open at the descriptor
    /// (a link there is followed), the same way, whatever the folder's path
    /// is or has become: `shown` names the file in reasons and as `path()`.
    bool openIn(int folder, const std::string& name, const std::string& shown, std::string& reason);
    bool isOpen() const { return m_descriptor >= 0; }
    void close();
    const std::string& path() const { return m_path; }
    /// The size the file had when it was opened.
    std::uint64_t size() const { return m_size; }
    /// Where the next `read` starts.
    std::uint64_t position() const { return m_readFromFile - (m_buffer.size() - m_position); }
    /// The permission bits the file had when it was opened.
    unsigned permissions() const { return m_permissions; }
    /// The descriptor the file is open at (-1 when closed), for the calls
    /// that take the file's rules from it.
    int descriptor() const { return m_descriptor; }

    /// The whole file (what `readLine` left of it) into `bytes`, a
    /// std::string or QByteArray; `TooLarge` when it holds more than
    /// `maxBytes`, `Failed` when a read fails or the file ends before its
    /// size (a short read is a failure), each with a reason and `bytes`
    /// emptied.
    template <class Bytes>
    Whole readAll(std::uint64_t maxBytes, Bytes& bytes, std::string& reason)
    {
        std::size_t length = 0;
        const Whole whole = readInto(
            maxBytes,
            [&bytes](std::size_t size) {
                bytes.resize(static_cast<decltype(bytes.size())>(size));
                return bytes.data();
            },
            length, reason);
        bytes.resize(static_cast<decltype(bytes.size())>(whole == Whole::Read ? length : 0));
        return whole;
    }
    /// Up to `size` bytes from the current position (goes on after an
    /// interruption); 0 at the end, -1 on a failure.
    std::int64_t read(char* into, std::size_t size);
    /// Up to `size` bytes at the offset, the position left alone; 0 at or
    /// past the end, -1 on a failure.
    std::int64_t readAt(std::uint64_t offset, char* into, std::size_t size) const;
    /// The next line without its '\n'; `End` once nothing is left,
    /// `TooLong` for a line of more than `maxLength` bytes (the line is not
    /// read on).
    Line readLine(std::size_t maxLength, std::string& line);

private:
    bool openAt(int folder, const std::string& name, const std::string& shown, std::string& reason);
    /// The whole file into the storage `grow` gives for a size (grown
    /// storage keeps what it held); `length` is what was read.
    Whole readInto(std::uint64_t maxBytes, const std::function<char*(std::size_t)>& grow, std::size_t& length,
                   std::string& reason);
    /// Refills the line buffer; false at the end or on a failure.
    bool fill();

    int m_descriptor = -1;
    std::string m_path;
    std::uint64_t m_size = 0;
    unsigned m_permissions = 0;
    /// Bytes read from the file so far, buffered ones included.
    std::uint64_t m_readFromFile = 0;
    std::string m_buffer;
    std::size_t m_position = 0;
    bool m_failed = false;
};

} // namespace Ptv::Core
