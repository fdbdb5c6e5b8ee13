#pragma once

// The small path helpers the file door and its tree walk share: how a path
// is shown in a message and how a relative one is made absolute. Internal to
// core/ (the door's sources alone include it); plain C++ over POSIX as they
// are.

#include <string>

namespace Ptv::Core::FileDoorPaths {

/// The path as messages show it: between single quotes.
std::string quoted(const std::string& path);

/// The path made absolute against the working folder; the path itself when
/// it is absolute already or the working folder cannot be told.
std::string absolute(const std::string& path);

} // namespace Ptv::Core::FileDoorPaths
