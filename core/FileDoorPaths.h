#pragma once

// The small path helpers the file door and its tree walk share: how a path
// is shown in a message, how a relative one is made absolute and whether the
// user may write the file at one. Internal to
// core/ (the door's sources alone include it); plain C++ over POSIX as they
// are.

#include <string>

namespace Ptv::Core::FileDoorPaths {

/// The path as messages show it: between single quotes, its control
/// characters escaped ("\n", "\t", "\x1b").
std::string quoted(const std::string& path);

/// The path made absolute against the working folder; the path itself when
/// it is absolute already or the working folder cannot be told.
std::string absolute(const std::string& path);

/// Whether the user may write the file at the path, whose permission bits
/// (`mode`) are given: from those bits alone for the super-user, whom the
/// system lets write any file, so that a file made read-only stays so for
/// every save and every record appended.
bool mayWrite(const std::string& path, unsigned mode);

} // namespace Ptv::Core::FileDoorPaths
