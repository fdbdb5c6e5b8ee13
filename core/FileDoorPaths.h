#pragma once

// The small path helpers the file door and its tree walk share: how a path
// is shown in a message, how a relative one is made absolute, whether the
// user may write the file at one and how a folder is opened through no link
// below a point. Internal to
// core/ (the door's sources alone include it); plain C++ over POSIX as they
// are.

#include "core/FolderIdentity.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
/// The same for the entry `name` of the folder open at `folder`, asked in
/// that folder whatever its path names now.
bool mayWriteIn(int folder, const std::string& name, unsigned mode);

/// The parts of the path between its slashes, without the empty ones (of a
/// leading, trailing or doubled "/").
std::vector<std::string> partsOf(const std::string& path);

/// The parts of a path below a folder, between its slashes; false when one
/// is empty (a leading, trailing or doubled "/"), "." or "..": such a path
/// names nothing below the folder by its own names.
bool plainPartsOf(const std::string& relative, std::vector<std::string>& parts);

/// Opens the folder `top` by its path (links and all) and then each folder
/// of `parts` from the one above it, never through a link (one missing is
/// made there first when `makeMissing`): a descriptor that only names the
/// last folder (O_PATH), which the caller closes, or -1 with errno (ELOOP
/// or ENOTDIR where a link or no folder stands on the way). What is done in
/// the folder through the descriptor is done in the folder opened, whatever
/// is put at the name of one on the way afterwards.
int openFolderBelow(const std::string& top, const std::vector<std::string>& parts, bool makeMissing = false);
/// The same from the folder open at the descriptor `top` (which stays the
/// caller's; with no parts, a new descriptor of it).
int openFolderBelow(int top, const std::vector<std::string>& parts, bool makeMissing = false);
/// Looks at the folder at `name` of the folder open at `at` (with
/// AT_EMPTY_PATH in `flags` and an empty name: the folder open at `at`
/// itself), never through a link. False when the look failed (errno tells
/// why) or it is not a folder (errno ENOTDIR).
bool folderIdentityAt(int at, const char* name, int flags, FolderIdentity& identity);
/// What a call that opened a way making what was missing made of it.
struct MadeWay
{
    /// The index of the first part it made that stands (the size of the
    /// parts when none does).
    std::size_t first = 0;
    /// One past the last part that stands as the folder it made (the size
    /// of the parts when the way was opened whole).
    std::size_t end = 0;
    /// The identities of the folders of the parts from `first` to `end`,
    /// each as noted when it was made; an unknown one for one it did not
    /// make (a folder another made there first) or could not look at.
    std::vector<FolderIdentity> folders;
};
/// The same, `made` (when given) telling what it made: only the folders of
/// the parts from `made->first` to `made->end` are the call's to take back
/// (see removeMadeFolderAt). A folder made that cannot be flushed into the
/// one holding it fails the way and is removed again (while it is the
/// folder made, empty); where that fails too it stands, and `made` says so.
/// Another folder put at its name meanwhile is not the call's: it stays,
/// and is not counted as made.
int openFolderBelow(int top, const std::vector<std::string>& parts, bool makeMissing, MadeWay* made);
/// What the take-back of a folder a call made found at its name.
enum class MadeFolderLeft { Gone, Another, Stands };
/// Removes the entry `name` of the folder open at `at` when it is the
/// folder `made` (as MadeWay noted it) and empty, looked at right before
/// the removal: `Gone` when it went or nothing is there, `Another` when
/// something else stands at the name (it is left), `Stands` when it stays
/// (not empty, or the look or the removal failed; errno tells why).
MadeFolderLeft removeMadeFolderAt(int at, const std::string& name, const FolderIdentity& made);
/// Opens the entry `name` of the folder (AT_FDCWD: a path) to lock it,
/// with `flags` besides: for reading, or, where this user may not read it,
/// for writing when it is a regular file (neither made nor truncated: the
/// open changes nothing in it). -1 with errno when it can be opened neither
/// way.
int openToLock(int folder, const std::string& name, int flags);
/// Whether the entry `name` of the folder is there and is no regular file
/// (a link is not followed): what a rename put at a save target must never
/// be, since it would lead later saves elsewhere.
bool isOtherThanFileAt(int folder, const std::string& name);
/// Puts the entries of the folder open at the descriptor (which may only
/// name it) on disk: what a rename or a new name did there is not done
/// until then. 0 when done, else the error; a folder the process may not
/// read (no way to flush it is given then) and a file system that keeps
/// nothing to flush count as done.
int flushFolder(int folder);
/// What a failed call adds to its reason of a file or folder it made that
/// stands still (`made` its path as shown): nothing when `made` is empty.
std::string madeStands(const std::string& made, bool folder);
/// The same of a folder.
std::string madeFolderStands(const std::string& made);

} // namespace Ptv::Core::FileDoorPaths
