#pragma once

// The file door's walk of folder trees: every layer lists, copies and
// removes whole trees through these functions. Plain C++ over POSIX, as
// FileDoor.h beside it, whose saves the tree copy makes.
//
// A walk takes any depth: the folders still to list wait on a work list of
// its own, no frame is taken per level, and it keeps a name per level, not
// a path, so that its memory and its work grow with the depth, not with its
// square; at most a few hundred folders are held open, those further up
// closed and opened again on the way back. It meets each folder once, known
// by device and inode, so that links can neither make it loop nor walk a
// shared folder again and again: a folder met again is reported to the
// visitor and not listed a second time (a folder the walk is in, reached
// through a link below it, is a loop). A copy resolves its destination
// through the nearest folder of it that exists (links resolved) and refuses
// a destination that is the source, lies inside it or holds it.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/FileDoor.h"

namespace Ptv::Core::FileTree {

/// What an entry is, links followed: `Missing` for a link to nothing.
enum class Kind { File, Folder, Other, Missing };

/// One entry a walk meets, as the visitor is given it (the walk builds the
/// next one in its place: a visitor keeps a copy of what it needs).
struct Entry
{
    /// Where the walk reached it: the root as given, then "/" and the names
    /// below it.
    std::string path;
    /// Its path below the root ("a/b"); empty for the root.
    std::string relative;
    std::string name;
    /// How many folders below the root it lies: 0 for the root, 1 for an
    /// entry of the root.
    std::size_t depth = 0;
    /// During the visit, the open folder whose listing gave it, for calls
    /// relative to it (a path may be too long for the system): -1 for the
    /// root, a folder left and an entry given again (`replayed`).
    int at = -1;
    Kind kind = Kind::Missing;
    /// The entry itself is a symbolic link.
    bool link = false;
    /// A folder the walk met before (by device and inode): not listed
    /// again. `loop` when the walk is inside it (a link back up the tree).
    bool again = false;
    bool loop = false;
    /// For a folder being entered: how many entries it holds.
    std::size_t entries = 0;
    /// The entry is given again from the record of a folder met before
    /// (`Repeats::Replay`), not read from the disk now.
    bool replayed = false;
};

/// The order of a folder's entries: each in listing order with its tree
/// before the next (`InTurn`), or the folder's own non-folders first and
/// then each subfolder's tree (`FilesFirst`).
enum class Order { InTurn, FilesFirst };

/// What the walk does with a folder met again that it is not inside: it is
/// only reported (`Skip`), or what the walk met below it the first time is
/// given again below its new place (`Replay`), from a record, without
/// reading the disk again. Folders met again below folders met again multiply
/// what is given again: past 65,536 entries given again plus 64 for each
/// entry read from the disk the walk gives no more and answers false.
enum class Repeats { Skip, Replay };

/// The visitor's answer: go on (enter a folder), leave a folder out, or end
/// the walk.
enum class Step { Go, Skip, Stop };

struct WalkOptions
{
    Order order = Order::InTurn;
    /// Enter folders reached through links; else a link to a folder is met
    /// as an entry (`kind` Folder, `link` true) and never entered.
    bool followLinks = true;
    Repeats repeats = Repeats::Skip;
};

using Visit = std::function<Step(const Entry&)>;
using Leave = std::function<void(const Entry&)>;

/// Walks the tree at `root` (a file is an entry alone), depth first:
/// `visit` gets the root and every entry below it, a folder before its
/// entries (its `entries` counted; `Step::Skip` leaves them out), a folder
/// met again in its place (never entered); `leave` gets each folder entered
/// once its entries are done (not one given again by `Repeats::Replay`).
/// Each folder is opened from the folder that lists it (any depth, no path
/// length limit) and must be the folder listed there. A folder that cannot
/// be opened or listed is given as empty and makes the walk answer false.
/// False also when the root does not exist or the visitor stopped the walk.
bool walk(const std::string& root, const WalkOptions& options, const Visit& visit, const Leave& leave = {});

/// Whether the user may read the entry, asked during its visit in the
/// folder that listed it where that is open (its path, which may be longer
/// than the system takes, is not resolved again), else by its path.
bool isReadable(const Entry& entry);

/// The absolute path with every part of it that exists resolved, links
/// included, and the rest appended as it is written ("." dropped, ".."
/// taking back a part): where a path that does not exist yet would be made.
std::string resolveThroughExisting(const std::string& path);

/// Whether `inner` is `outer` or lies below it, comparing parts.
bool isWithin(const std::string& inner, const std::string& outer);

/// Whether a tree at `source` can be written to `destination` without
/// meeting its own copy or writing over itself: false with a reason when,
/// both resolved (`resolveThroughExisting`), the destination is the source,
/// lies inside it or holds it.
bool separate(const std::string& source, const std::string& destination, std::string& reason);

/// A failure of a copy that goes on past failures.
struct CopyFailure
{
    enum class What { Folder, File };
    What what = What::File;
    /// The source entry (empty for a folder) and the destination.
    std::string from;
    std::string to;
    std::string reason;
};

struct CopyOptions
{
    FileDoor::Existing existing = FileDoor::Existing::Replace;
    /// End at the first failure; else every entry is tried and each
    /// failure reported to `failed`.
    bool stopAtFailure = true;
    /// A link back to a folder the copy is in fails the copy; else it is
    /// left out.
    bool loopsFail = false;
    /// Make a folder of the copy only for a file copied into it (a folder
    /// without files makes nothing); else each folder that holds entries is
    /// made before them.
    bool foldersForFilesOnly = false;
    /// The entries to copy (a folder left out is not entered); all when
    /// empty.
    std::function<bool(const Entry&)> take;
    std::function<void(const CopyFailure&)> failed;
};

/// Copies a regular file, or a folder's tree to the destination folder
/// (made with its missing parents; a folder without entries makes
/// nothing, see `foldersForFilesOnly`). Each file is a save of the file
/// door (OutputFile) into its destination folder, with the door's rules: a
/// read-only file is not replaced, a file replaced keeps its owner, group
/// and extended attributes and takes the source's permissions, the new
/// file is complete on disk before it takes the name, and a killed copy's
/// temporary files go at the next save into their folder. Each destination
/// folder is opened from the one holding it, never through a link, and a
/// link in the destination where a file or a folder of the copy goes is
/// replaced (with `Existing::Replace`), never written through; a
/// destination folder that is a folder of the source, or lies inside it or
/// holds it where it is opened, fails the copy. A folder met again through
/// links is copied once, where it was met first. Only regular files are
/// copied: anything else fails the copy, as does a destination that is not
/// separate from the source (`separate`) or a link in the source to a
/// folder the copy writes into. False with the reason of the first failure;
/// a copy that stops there (`stopAtFailure`) first takes back what it made:
/// the files it put where nothing was and the folders it made, once empty
/// (a file it replaced keeps the new content); the reason then names one
/// that stays (the deepest), where one cannot be taken back. A folder made
/// is flushed into the one holding it before anything goes into it; where
/// that fails, it goes again at once.
bool copy(const std::string& source, const std::string& destination, const CopyOptions& options,
          std::string& reason);

/// Appends the paths of the folder's files (regular files, links to them
/// included), as the walk reaches them, whose names end in "." and one of
/// the extensions, compared without regard to ASCII case (any file when
/// none is given); with `recursive` those of every subfolder too, a folder
/// met again listed once. False for a folder that does not exist.
bool listFiles(const std::string& folder, const std::vector<std::string>& extensions, bool recursive, Order order,
               std::vector<std::string>& files);

/// Removes the folder and everything below it, a folder once its entries
/// are gone; a link is removed, never followed. Each folder is opened from
/// the folder holding it (never through a link) and must be the folder
/// listed there, so that a folder exchanged for a link during the removal
/// is not entered. Goes on past a failure; true when nothing is left (also
/// when nothing was there), false with the reason of the first failure
/// otherwise. The root is taken as written, a trailing "/" or "/." not
/// resolving it: a root that is a link, not a folder, or that names no
/// entry by a name of its own ("x/..") is refused.
bool remove(const std::string& folder, std::string& reason);

/// Removes the folder `relative` names below the held folder (`shown` its
/// path, for reasons) and everything below it, as `remove` does, the way
/// from the held folder down opened through no link: what is removed lies
/// in the folder held, whatever is put at its name (or at the name of a
/// folder on the way) meanwhile. True also when nothing is there; false
/// with a reason when a link stands on the way or at the name, or
/// `relative` names no folder below it by its own names (absolute, with an
/// empty part as "a/" or "a//b" have, "." or ".." parts).
bool remove(const FileDoor::Folder& folder, const std::string& shown, const std::string& relative, std::string& reason);

/// Removes everything below the held folder, as `remove` does, whatever is
/// put at its name meanwhile, and then the folder itself at the absolute
/// path when the path still names it (see FileDoor::Folder::removeIfEmptyAt):
/// a folder or a link put at its name is left as it is. True when the held
/// folder was emptied and is gone from the path or no longer stands there;
/// false with the reason otherwise.
bool remove(const FileDoor::Folder& folder, const std::string& path, std::string& reason);

} // namespace Ptv::Core::FileTree
