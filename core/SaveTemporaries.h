#pragma once

// The file door's own files beside a save's target: how they are named and
// how those of saves that no longer run are taken away. Internal to core/
// (the door's sources alone include it); plain C++ over POSIX as they are.
//
// A save's temporary file is ".<name>.kestrune-save-<pid>-<six letters or
// digits>.tmp"; at its commit it becomes ".<name>.kestrune-swap-<pid>-
// <six>.tmp", the name the file it replaces comes out under. Both kinds go
// once their process has ended: a commit killed after its exchange leaves
// there the file it replaced, which the commit was to remove.

#include <cstdint>
#include <string>
#include <string_view>

namespace Ptv::Core::SaveTemporaries {

/// The mark of a save's temporary file in its name.
inline constexpr std::string_view SaveMark = ".kestrune-save-";
/// The mark of the file a commit swapped out.
inline constexpr std::string_view SwapMark = ".kestrune-swap-";

/// Bytes of the target's name kept in the name of a file beside it, which
/// adds a few of its own and must stay within the system's name limit.
inline constexpr std::size_t KeptNameBytes = 200;

/// A name (no folder) for a file of this process beside the target of the
/// name, marked so; another at every call.
std::string markedName(std::string_view name, std::string_view mark);

/// The process of a door's file named so, 0 when the name is not one of
/// those.
long processOf(std::string_view name);

/// Before a save into the folder (open at the descriptor, which may only
/// name it): removes the door's files there whose process has ended (a process
/// of that number begun after their last change is another one), that
/// the user owns and nobody holds locked, still under their name. Each
/// call takes away every such file, also another process's made since the
/// last call; the folder is listed at its first save of the process (and
/// where the system cannot tell this process which names appear there),
/// afterwards only the names of the door's files that appeared since are
/// looked at.
void sweepBeforeSave(int folder);

/// The same at once, listing the whole folder.
void sweepFolder(int folder);

/// Notes the door's file of this process at the name in the folder (open
/// at the descriptor), the file of that device and inode, whose save no
/// longer runs but whose removal failed (or whose look before it): the
/// sweeps above pass over this process's own files, all but those noted
/// so, which the next sweep of that folder in this process removes while
/// the name still names that file.
void leftBehind(int folder, const std::string& name, std::uint64_t device, std::uint64_t inode);

} // namespace Ptv::Core::SaveTemporaries
