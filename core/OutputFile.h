#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/FileDoor.h"

namespace Ptv::Core {

class InputFile;

/// A file being saved through the file door (see FileDoor.h): the bytes go
/// to a uniquely named temporary file in the target's folder, created
/// exclusively and never through a link, which `commit` flushes to disk,
/// checks and renames over the target. The target must be a regular file
/// or absent; a link to a regular file is followed and the file it names
/// replaced, keeping its permissions. Until the commit succeeds the target
/// is left whole; a failed or abandoned save removes the temporary file.
///
/// Writes are buffered; the first failure (a full disk, a file-size limit)
/// sticks: every later write and the commit fail with its reason.
class OutputFile
{
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    /// Discards the save when it was not committed.
    ~OutputFile();

    /// Starts a save to the path; false with a reason when the target is not
    /// a regular file (a FIFO or a device, named directly or through a
    /// link), its folder does not exist, or no temporary file can be made
    /// there; with `Existing::Keep`, also when something is at the target.
    bool open(const std::string& path, std::string& reason, FileDoor::Existing existing = FileDoor::Existing::Replace);
    bool isOpen() const { return m_descriptor >= 0; }
    /// The file the commit replaces or makes (links followed).
    const std::string& target() const { return m_target; }
    /// The temporary file, while the save lasts.
    const std::string& temporaryPath() const { return m_temporary; }

    /// Appends the bytes at the position; false after any failure.
    bool write(const void* data, std::size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    /// Appends what is left of the input file up to the size it had when
    /// opened, in blocks, and takes its permissions; false with a reason
    /// when a read fails or the file ends before that size.
    bool writeFrom(InputFile& input, std::string& reason);
    /// Moves the position (a later write there overwrites what it covers).
    bool seek(std::uint64_t position);
    std::uint64_t position() const { return m_position; }
    /// The size of what was written so far.
    std::uint64_t size() const { return m_size; }
    /// The permissions the file gets (the target's when it exists, else the
    /// default of a new file).
    bool setPermissions(unsigned mode);

    /// Writes what is buffered, flushes the file to disk and closes it; false
    /// with a reason when any of that failed. The target is not touched yet:
    /// several files can be finished before any replaces its target.
    bool finish(std::string& reason);
    /// Finishes the file when not done yet and renames it over the target.
    bool commit(std::string& reason);
    /// Abandons the save: the temporary file goes, the target stays.
    void discard();
    /// Why the save failed; empty while it has not.
    const std::string& failure() const { return m_failure; }

private:
    bool writeOut(const char* data, std::size_t size, std::uint64_t offset);
    bool flushBuffer();
    bool fail(const std::string& what, int error);
    void reset();

    int m_descriptor = -1;
    std::string m_name;
    std::string m_target;
    std::string m_temporary;
    std::string m_buffer;
    std::uint64_t m_bufferStart = 0;
    std::uint64_t m_position = 0;
    std::uint64_t m_size = 0;
    std::string m_failure;
    FileDoor::Existing m_existing = FileDoor::Existing::Replace;
    bool m_targetExisted = false;
    bool m_finished = false;
};

} // namespace Ptv::Core
