#pragma once

// Files the stand-in reads and writes at paths it is given: only regular
// files (or links to them). A FIFO would block the open or the reads for
// good and a device (/dev/zero) never ends, so both are refused; the check
// is made on the opened file, not on the path before opening it.

#include <cstdint>
#include <string>

namespace rsdk::impl {

/// A regular file open for reading, read whole or line by line.
class RegularFile
{
public:
    enum class Line { Read, End, TooLong, Failed };

    RegularFile() = default;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    /// Opens the file without blocking; false with a reason ("... is not a
    /// regular file", "... cannot be read") for anything else.
    bool open(const std::string& path, std::string& reason);
    /// The size the file had when it was opened.
    std::uint64_t size() const { return m_size; }
    /// The whole file; false with a reason when it holds more than
    /// `maxBytes` or a read fails (a short read is a failure).
    bool readAll(std::uint64_t maxBytes, std::string& text, std::string& reason);
    /// The next line without its '\n'; `End`
    /// once nothing is left, `TooLong` for a line of more than `maxLength`
    /// bytes (the line is not read on).
    Line readLine(std::size_t maxLength, std::string& line);

    /// Writes the bytes to the path, creating or truncating a regular file;
    /// false with a reason when the path names something else (a FIFO is
    /// refused without waiting for a reader) or a write fails.
    static bool write(const std::string& path, const std::string& bytes, std::string& reason);

private:
    /// Refills the buffer; false at the end or on a failure (`m_failed`).
    bool fill();

    int m_descriptor = -1;
    std::string m_path;
    std::uint64_t m_size = 0;
    std::string m_buffer;
    std::size_t m_position = 0;
    bool m_failed = false;
};

} // namespace rsdk::impl
