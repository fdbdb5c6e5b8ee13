#pragma once

// The file door: every layer reads and writes files through these functions
// and the classes beside them (InputFile, OutputFile, FileLock,
// JournalFile), the stand-ins of platform/ included, which compile these
// sources in. Plain C++ over POSIX, so that what links nothing of ours can
// use it too; the Qt layers call it through FileDoorQt, FileReadDevice and
// FileSaveDevice. Names are bytes: every call keeps a name's bytes as
// they are, whatever they are.
//
// Reading takes only regular files (links resolved): a FIFO or a device is
// refused without blocking, and the caller names how much it reads at most.
// Writing goes to a new file in the target's folder (without a name until
// it is complete where the file system allows, else a uniquely named
// temporary file, made exclusively and never through a link and locked
// while its save runs), written, flushed to disk and checked, then put at
// the target, which must be a regular file the user may write, or absent
// (a link to a regular file: the file it names is replaced, keeping its
// permissions, owner and group). Only the file found at the target when
// the save began is replaced; one put there meanwhile is left and the save
// fails. The target's folder is held from the start of the save to its
// end: the file goes into the folder the save began in, whatever is put at
// that folder's name meanwhile. A failed write leaves the target whole and
// nothing beside it (where the removal of its temporary file fails as
// well, that file stays until the next save into the folder); the
// temporary files of killed saves go at the next save into their folder.
// A save, a copy and an append answer true only once their bytes are
// flushed to disk, a new file's before it takes its name; a save, a copy,
// a rename over a file, a move and a second name answer true only once
// the folder's record of the name is on disk too (the folder is flushed
// after the name is given; a folder the process may not read gives no
// way to, and is not). Where that flush fails the name is taken back (a
// save puts back the file it replaced), and the call fails; where it
// cannot be taken back either, the reason says what stands where.
//
// Failures come back as false with a reason, a short English text naming
// the path.

#include "core/FolderIdentity.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Ptv::Core::FileDoor {

/// What a path names, links resolved.
enum class Kind { Missing, Regular, Folder, Other };

/// The system's reason where a look at a file or folder failed with the
/// error (a failing disk, no descriptor or memory left); empty where the
/// error only tells what stands there (nothing, a link, a file on the way)
/// or is none. A look that failed says nothing of what is there: neither
/// that it moved, was replaced or is missing.
std::string lookFailure(int error);
/// The message of a failed look at the path: "cannot look at '<path>':
/// <failure>" (the path shown as the door's messages show it).
std::string cannotLookAt(const std::string& path, const std::string& failure);

/// What the path names, links followed; `Missing` also for a link to
/// nothing. Where the look itself failed (a failing disk, no memory or
/// descriptor left, a folder on the way that may not be searched):
/// `Other`, and `cannotLook` (when given) the system's reason, which is
/// emptied otherwise (see lookFailure; a loop of links is `Other` without
/// one).
Kind kindOf(const std::string& path, std::string* cannotLook = nullptr);

/// The file a save to the path replaces or makes: the path made absolute,
/// its last part's links followed (a link to nothing names the place the
/// file is made at) and its folder resolved. False with a reason when the
/// folder does not exist or cannot be resolved (the reason then names the
/// system's error, as for a path longer than the system takes), the links
/// loop or the path names no file (ends in "/", "." or "..").
bool resolveSaveTarget(const std::string& path, std::string& resolved, std::string& reason);

/// Whether a save may put a file at the path: what it resolves to is a
/// regular file or nothing. A save renames its new file over what it finds,
/// so a device, a FIFO, a socket or a folder, named directly or through a
/// link, is never a target. A path that cannot be examined for another
/// reason (a name too long, a folder that may not be searched) is left to
/// the save, which fails saying why.
bool isSaveTarget(const std::string& path);

/// The whole file; false with a reason when it is not a regular file,
/// holds more than `maxBytes` or cannot be read completely.
bool readFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes, std::string& reason);

/// Replaces the file by the bytes (see OutputFile).
bool writeFile(const std::string& path, std::string_view bytes, std::string& reason);

/// Appends the bytes to a regular file (links followed; made when
/// missing), for logs that grow record by record; false with a reason when
/// the path names something else (a FIFO is refused without waiting for a
/// reader) or not every byte was written and flushed to disk, the file then
/// cut back to what it held before (the reason says so where that too
/// failed); true once the record is on disk. Appenders through here take their turns (an advisory record
/// lock of the whole file from the size seen to the cut back), so that the
/// cut back of a failed record never takes another appender's records; that
/// lock is apart from the one a FileLock takes of the file it guards, so
/// that an append never waits for the holder of such a lock.
bool appendFile(const std::string& path, std::string_view bytes, std::string& reason);

/// Whether a copy or a save may replace a file that is already there.
enum class Existing { Replace, Keep };

/// What tells one file from another put at the same name later: its device
/// and number, its size, its time of last change and its time of birth to
/// the second and nanosecond (the file's own, which a rename or a new name
/// leaves as it was). A number freed by a removed file is given to the next
/// file made, which may be given the same size and time of change: its
/// birth, which nothing sets, tells it apart (0 where the file system does
/// not keep it).
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::uint32_t modifiedNanoseconds = 0;
    std::int64_t bornSeconds = 0;
    std::uint32_t bornNanoseconds = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// The identity of the regular file at the path itself (a link is not
/// followed); false for anything else (errno 0) or nothing, or where the
/// look failed (errno tells why).
bool identityOf(const std::string& path, FileIdentity& identity);
/// The identity of the regular file open at the descriptor.
bool identityOfOpened(int descriptor, FileIdentity& identity);
/// The identity of the regular file at the name itself (a link is not
/// followed) in the folder open at the descriptor (which may only name it).
bool identityIn(int folder, const std::string& name, FileIdentity& identity);

/// Called by a save once its new file is complete and on disk, right before
/// it is put at its target, with that file's identity (which it keeps
/// there): what notes down that it made the file does so before the file
/// can be found. False (with a reason) stops the save, which then leaves
/// nothing.
using BeforePlacing = std::function<bool(const FileIdentity& identity, std::string& reason)>;

/// Copies a regular file, with its permissions, through a temporary file
/// beside the target, in blocks (the source's size bounds nothing). With
/// `Existing::Keep` the copy fails when something is at the target, also
/// when it appears there while the copy is written.
bool copyFile(const std::string& from, const std::string& to, Existing existing, std::string& reason);
/// The same, `beforePlacing` called (when set) once the copy is complete,
/// before it is put at the target.
bool copyFile(const std::string& from, const std::string& to, Existing existing, std::string& reason,
              const BeforePlacing& beforePlacing);

/// Copies a regular file as `copyFile` does to the path `relative` names
/// below the folder, never through a link below it: each folder on the way
/// is opened from the one above it without following a link (the folder
/// itself is opened by its path, links and all), and the copy is saved into
/// the last of them, held from the open to the commit (see
/// OutputFile::openIn), so that a link put on the way, whether it stays or
/// is taken back before the copy is placed, fails the copy or is not
/// followed. False with a reason also when `relative` is empty, absolute or
/// holds a "." or ".." part.
bool copyFileBelow(const std::string& from, const std::string& folder, const std::string& relative, Existing existing,
                   std::string& reason, const BeforePlacing& beforePlacing = {});

/// What a removal or a move below a folder found: it was done; nothing was
/// to be done (nothing or a folder stands at the name); a link (or no
/// folder) stands on the way, and nothing was done; it failed, saying why;
/// another entry than the file asked for stands at the name, and was left
/// (`removeFileBelowIf`).
enum class Below { Done, NothingThere, ThroughLink, Failed, Another };

/// Removes the entry `relative` names below the folder (a link itself,
/// never what it names; a folder is left), never through a link: the
/// folder's path and each folder on the way below it are opened through
/// none, and the entry is looked at and removed in the last of them,
/// whatever is put at the name of one of them meanwhile. `relative` as for
/// `copyFileBelow`.
Below removeFileBelow(const std::string& folder, const std::string& relative, std::string& reason);

/// Moves the entry `from` names below the folder (a file or a link itself;
/// a folder is left) to `to` below it, where nothing is, in one step and
/// never replacing what appears there meanwhile, never through a link: as
/// `removeFileBelow`, the folders on the way of `to` made where missing
/// (and taken back, once empty, when the move fails; the reason names one
/// that stays). A link or no folder on the way of `to`, or something at
/// `to`, fails the move.
Below moveFileBelow(const std::string& folder, const std::string& from, const std::string& to, std::string& reason);

/// A folder held open from `open` to the object's end, through a
/// descriptor that only names it: what is done below it through the
/// `...Below` forms taking it is done in the folder opened, whatever is put
/// at its name (or at the name of a folder above it) meanwhile.
/// The folders a call made on a way (`Folder::make`, `makeFoldersBelow`),
/// for their take-back: the path of the outermost it made (absolute for
/// `Folder::make`, below the held folder for `makeFoldersBelow`; empty when
/// it made none), and the identity of each folder it made from there down
/// (device, inode and birth time), noted as it made them (an unknown one
/// for one it did not make or could not look at), so that a take-back
/// removes these folders alone, not another put at one of their names
/// since, even one given the same inode.
struct MadeFolders
{
    std::string outermost;
    std::vector<FolderIdentity> folders;
};

class Folder
{
public:
    Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    ~Folder();

    /// Opens the folder at the absolute path from "/" one part at a time,
    /// never through a link (the folder itself no link either); false with
    /// a reason naming the path (and errno set) otherwise ("reached
    /// through a symbolic link" where a link or no folder stands on the
    /// way: ELOOP or ENOTDIR).
    bool open(const std::string& path, std::string& reason);
    /// Opens the folder as `open` does, making first the folders of its
    /// way that are missing (itself among them), each in the folder opened
    /// above it, never through a link; `made` gets what it made (the
    /// outermost's absolute path; empty when it made none), which stays when a
    /// later step fails. False with a reason naming the path otherwise
    /// (errno set: ELOOP or ENOTDIR where a link or no folder stands on the
    /// way), and `made` where it stands. A folder made is flushed into the
    /// one holding it before the next is made in it; where that fails the
    /// folder goes again (see FileDoorPaths::openFolderBelow).
    bool make(const std::string& path, MadeFolders& made, std::string& reason);
    void close();
    bool isOpen() const { return m_descriptor >= 0; }
    /// The descriptor (O_PATH), -1 when not open; it stays the object's.
    int descriptor() const { return m_descriptor; }
    /// Whether the absolute path, opened as `open` does, still names this
    /// folder; where not, errno tells a look that failed (see lookFailure),
    /// 0 or the error of an answer (nothing there, a link on the way)
    /// otherwise.
    bool standsAt(const std::string& path) const;
    /// Removes the folder at the absolute path when it is this one and
    /// empty, looked at and removed in the folder above it (opened as
    /// `open` does); true when it went.
    bool removeIfEmptyAt(const std::string& path) const;

private:
    /// Keeps the folder open at the descriptor (-1: it could not be opened,
    /// `error` telling why), or fails with `throughLink` as the reason where
    /// a link or no folder stands on the way, `failed` and the error's text
    /// otherwise.
    bool adopt(int descriptor, int error, const std::string& throughLink, const std::string& failed,
               std::string& reason);

    int m_descriptor = -1;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
};

/// The forms below a held folder (`shown` its path, for reasons): as the
/// forms above taking a folder's path, the way from the held folder down
/// opened through no link.
Below removeFileBelow(const Folder& folder, const std::string& shown, const std::string& relative, std::string& reason);
/// Removes the regular file `relative` names below the held folder only
/// while it is still the file `written` (as a save's `BeforePlacing` gave
/// it): for a take-back of what an operation wrote, which must not take a
/// file another put at its name since. The entry is looked at in its
/// folder, opened from the held one through no link, and unlinked there
/// right after, only when its whole identity (see FileIdentity) is the
/// one given; anything else there (another file, the file written since
/// changed, a link, a folder) is left, and the answer is `Below::Another`.
/// What remains is the instant between that look and the unlink: a file
/// renamed onto the name within it is removed in the written file's place
/// (the system has no removal conditional on the file).
Below removeFileBelowIf(const Folder& folder, const std::string& shown, const std::string& relative,
                        const FileIdentity& written, std::string& reason);
Below moveFileBelow(const Folder& folder, const std::string& shown, const std::string& from, const std::string& to,
                    std::string& reason);
bool copyFileBelow(const std::string& from, const Folder& folder, const std::string& shown, const std::string& relative,
                   Existing existing, std::string& reason, const BeforePlacing& beforePlacing = {});
/// Saves the bytes to the file `relative` names below the held folder, as
/// `writeFile` does (with `Existing::Keep` failing when something is at the
/// name, also when it appears there while the file is written), saved into
/// the folder of its way held from the open to the commit; the name itself
/// is the target (a link there is no regular file, and fails the save).
/// `beforePlacing` (when set) is called once the file is complete, before
/// it is put at its name, as `copyFile`'s.
/// `notice` (when given) gets what the save has to say beside a success,
/// for the caller to tell: the file it replaced stays beside it, named
/// there (see `OutputFile::notice`); it is cleared otherwise. Without it,
/// the door's reporter tells it.
bool writeFileBelow(const Folder& folder, const std::string& shown, const std::string& relative, std::string_view bytes,
                    Existing existing, std::string& reason, const BeforePlacing& beforePlacing = {},
                    std::string* notice = nullptr);
/// The whole regular file `relative` names below the held folder, the file
/// itself (a link is not followed), at most `maxBytes`; false with a
/// reason otherwise.
bool readFileBelow(const Folder& folder, const std::string& shown, const std::string& relative, std::uint64_t maxBytes,
                   std::string& bytes, std::string& reason);
/// What the entry `relative` names below the held folder is itself: a link
/// (never followed) is `Kind::Other`, and so is an entry whose way holds a
/// link or cannot be opened; `Missing` only when nothing is there. The
/// look's failure is left in errno (0 for an answer that tells what is
/// there; see lookFailure): a failed look is `Other` with errno telling why.
/// The same holds for identityBelow and namesBelow where they answer false.
Kind kindBelow(const Folder& folder, const std::string& relative);
/// The identity of the regular file `relative` names below the held folder
/// (no link followed); false for anything else or nothing (errno 0, or a
/// link's ELOOP or ENOTDIR on the way), or where the look failed (errno
/// tells why; see lookFailure).
bool identityBelow(const Folder& folder, const std::string& relative, FileIdentity& identity);
/// Whether the entry `relative` names below the held folder is the regular
/// file of that identity, noted before (by a call before placing, say): a
/// call's own file standing where its failed commit or move left it, not
/// another put there. False for another file, anything else or nothing,
/// or where the look failed (errno tells which; see lookFailure).
bool standsBelow(const Folder& folder, const std::string& relative, const FileIdentity& identity);
/// The names in the folder `relative` names below the held folder (empty:
/// the held folder itself), "." and ".." left out; false when it cannot be
/// opened through no link or listed, errno telling why (see lookFailure:
/// a failed look or listing, not a missing folder or a link on the way).
bool namesBelow(const Folder& folder, const std::string& relative, std::vector<std::string>& names);
/// Makes the folder `relative` names below the held folder with the
/// folders of its way that are missing, never through a link; `made` gets
/// the outermost it made (its path below the held folder; empty when it
/// made none). False with a reason when a link or no folder stands on the
/// way or a folder cannot be made (what it made then stays, named in
/// `made` and in the reason; a folder made whose flush into the one holding
/// it failed goes again, as `Folder::make`'s).
bool makeFoldersBelow(const Folder& folder, const std::string& shown, const std::string& relative, MadeFolders& made,
                      std::string& reason);
/// Removes the folder `relative` names below the held folder when it is
/// empty once the temporary files of killed saves in it are gone (see
/// OutputFile::removeStaleTemporaries); never through a link. True when it
/// went.
bool removeEmptyFolderBelow(const Folder& folder, const std::string& relative);
/// Takes back the folders `Folder::make` made for the absolute `path`: from
/// it up to `made` (as `make` gave it), the deepest first, each only while
/// it is the folder made (its device and inode as `made` noted them) and
/// empty (as `removeEmptyFolderBelow`), below the folder above the
/// outermost reached from "/" through no link; stops at the first that
/// stays (another folder put at a name of theirs stays, and so do those
/// above it). Nothing when `made` is empty or does not hold `path`. What
/// remains is the instant between the look at a folder and its removal: an
/// empty folder renamed onto the name within it goes in the made one's
/// place (the system has no removal conditional on the folder).
void removeMadeFolders(const std::string& path, const MadeFolders& made);
/// The same below the held folder, for the folders `makeFoldersBelow` made
/// for `relative`: from it up to `made` (as `makeFoldersBelow` gave it),
/// the deepest first, each only while it is the folder made and empty,
/// never through a link.
void removeMadeFoldersBelow(const Folder& folder, const std::string& relative, const MadeFolders& made);
/// Removes in the held folder the door's files of saves that no longer run
/// (their temporary files and what their commits swapped out), as a save
/// into it does before it begins (see OutputFile::removeStaleTemporaries).
void removeStaleTemporariesIn(const Folder& folder);

/// Moves a file or a link (the entry itself, never what it names) to a path
/// where nothing is, in one step on one file system, never replacing what
/// appears there meanwhile; across file systems a regular file is copied
/// with its rules (its permissions, its extended attributes and the access
/// control list among them, its owner and group where the user may give
/// them) and the source removed, unless it was written or replaced while
/// it was copied (the copy then goes); the source and the target are
/// acted on in their folders, held from the first step, at every step
/// (the look, the rename, a move taken back, the copy and the source's
/// removal), whatever is put at those folders' names meanwhile. False with
/// a reason otherwise, the source then left where it was. Killed between the copy's placing and the source's removal, the
/// file is whole at both places.
bool moveFile(const std::string& from, const std::string& to, std::string& reason);

/// Gives the file's present contents a second name where nothing is: a hard
/// link where the file system has them (no space needed, so it works on a
/// full disk), else a copy with `Existing::Keep`. What killed saves left
/// in the name's folder goes first, as before a save into it. The file's
/// folder and the name's are held from the first step: every step (the
/// link, a name taken back, the copy) is done in them, whatever is put at
/// their names meanwhile.
bool addName(const std::string& file, const std::string& name, std::string& reason);

/// Renames a regular file (the entry itself: a link, a FIFO or a device is
/// refused) over a save target (links followed, see `resolveSaveTarget`),
/// which must be a regular file the user may write (as a save refuses it:
/// for the super-user, one with a write bit set), or absent, or another
/// name of the file itself (which replaces nothing). Only the file found at
/// the target is replaced: another put there meanwhile is left (where
/// nothing was, whatever appeared), and the call fails. Over a file the
/// two are exchanged in one step and what came out removed: killed in
/// between, the source's name holds the file replaced, the target the new
/// one. The source's folder is held from the first step: every step on
/// the source is done in it, whatever is put at its name meanwhile.
bool renameOver(const std::string& from, const std::string& to, std::string& reason);

/// The forms of `addName` and `renameOver` in a held folder (`shown` its
/// path, for reasons): `file`, `name`, `from` and `to` are names of its
/// entries (no "/"), acted on in the folder held whatever is put at its
/// name meanwhile; the target of `renameOver` is the name itself (a link
/// there is no regular file, and is refused).
bool addName(const Folder& folder, const std::string& shown, const std::string& file, const std::string& name,
             std::string& reason);
bool renameOver(const Folder& folder, const std::string& shown, const std::string& from, const std::string& to,
                std::string& reason);

/// Removes the file (a link itself, never what it names); true when
/// nothing is there afterwards. A folder is refused.
bool removeFile(const std::string& path);

} // namespace Ptv::Core::FileDoor
