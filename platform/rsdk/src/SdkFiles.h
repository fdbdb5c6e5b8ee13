#pragma once

// Files the stand-in reads and writes at paths it is given, through the
// file door of core/ (compiled into this library): only regular files (or
// links to them) are read, a FIFO or a device refused without blocking;
// a file is written beside its target and renamed over it once every byte
// is on disk, so a failed write leaves an earlier file whole.

#include <cstdint>
#include <string>

namespace rsdk::impl {

/// The whole file; false with a reason ("'<path>' is not a regular file",
/// "'<path>' cannot be read", "'<path>' is too large to import") otherwise.
bool readSdkFile(const std::string& path, std::uint64_t maxBytes, std::string& text, std::string& reason);

/// Replaces the file by the bytes; false with the reason "cannot write file
/// '<path>'" when the path names something else than a regular file or
/// nothing, or a write fails.
bool writeSdkFile(const std::string& path, const std::string& bytes, std::string& reason);

} // namespace rsdk::impl
