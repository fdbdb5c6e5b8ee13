#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/FileDoor.h"

namespace Ptv::Core {

class InputFile;
class HeldFolder;

/// A file being saved through the file door (see FileDoor.h): the bytes go
/// to a new file in the target's folder, which `commit` flushes to disk,
/// checks and puts at the target. Where the file system allows, that file
/// has no name until the commit, so that a save killed meanwhile leaves
/// nothing; elsewhere it is a uniquely named hidden temporary file
/// (".<name>.kestrune-save-<pid>-XXXXXX.tmp"), made exclusively and never
/// through a link, which holds an advisory lock while its save runs: every
/// save into a folder first removes the temporary files there whose
/// process has ended (another process's killed save's too), at a cost that
/// does not grow with the folder once the process has listed it at its
/// first save there (see SaveTemporaries.h). The target's folder and the
/// file found at the target are held from the open to the commit: the new
/// file goes into the folder the save was begun in, whatever is put at that
/// folder's name meanwhile (another folder, a link), and no other file made
/// at the target's name meanwhile is taken for the one found. The saves of
/// one process into one folder put their files in place one at a time.
///
/// The target must be a regular file the user may write, or absent; a link
/// to a regular file is followed and the file it names replaced, keeping its
/// permissions and, where the user may set them, its owner and group. A
/// commit replaces only the file the save found at its target when it
/// began: another file put there meanwhile (or, where there was none, any
/// file that appeared) is left, and the commit fails naming the path. Until
/// the commit succeeds the target is left whole; a failed or abandoned save
/// leaves nothing beside it (but see `finish` for a folder moved away; a
/// temporary file whose removal fails too stays until the next save into
/// the folder).
///
/// Writes are buffered; the first failure (a full disk, a file-size limit)
/// sticks: every later write and the commit fail with its reason. (Past a
/// file-size limit the system ends a process that does not ignore SIGXFSZ,
/// as the program does, before the write can fail.)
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
    /// link) or one the user may not write (for the super-user: none of its
    /// write bits is set), its folder does not exist, or no file can be
    /// made there; with `Existing::Keep`, also when something is at the
    /// target.
    bool open(const std::string& path, std::string& reason, FileDoor::Existing existing = FileDoor::Existing::Replace);
    /// Starts a save to the entry of that name (a name, not a path) in the
    /// folder open at the descriptor, which the save holds from now on, as
    /// `open` does the folder of its path: for a walk that holds its
    /// folders open, whatever their path (which may be longer than the
    /// system takes). The name itself is the target (a link there is not
    /// followed: it is no regular file); `shown` names it in reasons.
    bool openIn(int folder, const std::string& name, const std::string& shown, std::string& reason,
                FileDoor::Existing existing = FileDoor::Existing::Replace);
    /// Whether a save is under way (opened, not committed nor discarded).
    bool isOpen() const { return m_descriptor >= 0 || m_finished; }
    /// The file the commit replaces or makes (links followed), as named at
    /// the open.
    const std::string& target() const { return m_target; }
    /// Whether the open found a file at the target, which the commit then
    /// replaces (else it puts the new file where nothing was, or fails).
    bool replacesAFile() const { return m_targetExisted; }
    /// The temporary file, while the save lasts; empty while the new file
    /// has no name.
    const std::string& temporaryPath() const { return m_temporary; }

    /// Whether saves may make their new file without a name where the file
    /// system can (the default); off, every save uses a named temporary
    /// file. For the tests of both forms.
    static void setUnnamedFiles(bool allowed);
    /// Removes the temporary files of saves in the folder that no longer
    /// run (a killed save's): those of the door's name whose process has
    /// ended (or whose number a process begun since their last change now
    /// has), that the user owns and nobody holds locked, and what their
    /// commits cut short swapped out (".<name>.kestrune-swap-<pid>-
    /// XXXXXX.tmp"); no other file. Every save into a folder does this by
    /// itself; this lists the whole folder.
    static void removeStaleTemporaries(const std::string& folder);
    /// For the tests of a commit cut short: called (when set) right after
    /// a commit has swapped its file with the target's, before it looks at
    /// what came out; the argument is the name that now stands under.
    static void setExchangeHook(void (*hook)(const std::string& outside));

    /// Called by `commit` (when set) once the file is complete and on disk,
    /// right before it is put at the target (see FileDoor::BeforePlacing);
    /// its failure fails the commit, which then leaves nothing.
    void setBeforePlacing(FileDoor::BeforePlacing beforePlacing) { m_beforePlacing = std::move(beforePlacing); }

    /// Appends the bytes at the position; false after any failure.
    bool write(const void* data, std::size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    /// Appends what is left of the input file up to the size it had when
    /// opened, in blocks, and takes its permissions; false with a reason
    /// when a read fails or the file ends before that size.
    bool writeFrom(InputFile& input, std::string& reason);
    /// Gives the new file the rules of the input file, as a move that
    /// copies keeps them: its owner and group (where the user may give
    /// them), its extended attributes (the access control list among
    /// them; "security.*" and "trusted.*" where the user may) and its
    /// permissions. False with a reason when one cannot be read or given
    /// for another cause than the file system or the user's rights.
    bool keepRulesOf(const InputFile& input, std::string& reason);
    /// Moves the position (a later write there overwrites what it covers).
    bool seek(std::uint64_t position);
    std::uint64_t position() const { return m_position; }
    /// The size of what was written so far.
    std::uint64_t size() const { return m_size; }
    /// The permissions the file gets (the target's when it exists, else the
    /// default of a new file).
    bool setPermissions(unsigned mode);

    /// Writes what is buffered and flushes the file to disk; false with a
    /// reason when any of that failed. The target is not touched yet:
    /// any number of files can be finished before any replaces its target.
    /// Past a bound of descriptors kept by finished files (for the process:
    /// 128, a quarter of its limit of open files where that is lower)
    /// a finished file is given its temporary name and closed, and its
    /// folder let go unless another finished file keeps it: its commit
    /// opens the folder again by its name and places nothing unless that
    /// is the folder the save was begun in (the save then fails, and its
    /// temporary file stays in the folder moved away until a save there
    /// after this process ended).
    bool finish(std::string& reason);
    /// Finishes the file when not done yet and puts it at the target: over
    /// the file found there at `open` (which must still be there), or where
    /// nothing was (where nothing must still be). True once the file and
    /// then its folder's record of its name are on disk (the folder is
    /// flushed before the file replaced goes). Where the folder cannot be
    /// flushed, what stood at the target goes back and the commit fails;
    /// where that cannot go back either (twice tried; or a file system
    /// without an exchange of two names, where the file replaced is gone
    /// by then), the reason says that the new file stands at the target.
    /// A failed commit whose new file cannot be removed says where it is
    /// left; the next save into that folder (in this process too) takes it.
    bool commit(std::string& reason);
    /// Abandons the save: the temporary file goes, the target stays. In a
    /// process forked while the save was under way, the copy only lets go
    /// of its descriptors: the temporary file stays the saving process's.
    void discard();
    /// What a commit that put the file in place has to say beside it (the
    /// file it replaced could be neither removed nor put back, and stands
    /// beside it under a hidden name until a later save into the folder
    /// removes it); empty otherwise. The commit tells it to the notice
    /// reporter, unless its caller tells it itself.
    const std::string& notice() const { return m_notice; }
    /// The caller tells the user what the commit has to say beside its
    /// success (`notice`): the reporter is not given it.
    void tellNoticeItself() { m_noticeTold = true; }
    /// Who hears what commits have to say beside their success, where
    /// their callers do not tell it themselves: the program's log, where
    /// the program sets one; standard error otherwise. Answers the one
    /// set before.
    using NoticeReporter = void (*)(const std::string& notice);
    static NoticeReporter setNoticeReporter(NoticeReporter reporter);
    /// Why the save failed; empty while it has not.
    const std::string& failure() const { return m_failure; }

private:
    /// The open once the target's folder is held: `leaf` in `folder`, found
    /// at `folderPath`; `path` as the caller named it, `resolved` its path.
    bool openHeld(std::shared_ptr<HeldFolder> folder, const std::string& folderPath, const std::string& leaf,
                  const std::string& path, const std::string& resolved, std::string& reason,
                  FileDoor::Existing existing);
    bool writeOut(const char* data, std::size_t size, std::uint64_t offset);
    bool flushBuffer();
    bool fail(const std::string& what, int error);
    void reset();
    /// A file's time of birth, where its file system keeps one.
    struct FileBirth
    {
        std::int64_t seconds = 0;
        std::uint32_t nanoseconds = 0;
        bool known = false;
    };
    /// `error` (when given): the error of a look that failed, else 0.
    static FileBirth birthOf(int descriptor, int* error = nullptr);
    /// Gives the new file the owner and group, where the user may.
    void takeOwner(unsigned user, unsigned group);
    /// Finished: keeps the descriptors until the commit, or, past the
    /// bound of those, names the file and closes it.
    void keepUntilCommit();
    /// Holds the folder again when a finished file let it go; false with a
    /// reason unless it is the folder the save was begun in.
    bool holdFolderAgain(std::string& reason);
    /// Discards the save (see `discard`); the path of its temporary file
    /// where that could not be removed (noted for the next save into the
    /// folder, see SaveTemporaries::leftBehind), empty otherwise.
    std::string discardLeaving();
    /// Whether the temporary file's name still names the save's own file;
    /// false too where it cannot be looked at, `cannotLook` (when given)
    /// then the system's reason (see FileDoor::lookFailure).
    bool isOwnTemporary(std::string* cannotLook = nullptr) const;
    /// Whether what a rename put at the target is a regular file, as the
    /// save's own is; else it goes back, and false with a reason.
    bool ownFileWasPlaced(std::string& reason);
    bool nameUnnamed(std::string& reason, std::string_view mark);
    bool moveAside(std::string& reason);
    /// Whether the file found at the open stands at the name; false too
    /// where it cannot be looked at, `cannotLook` then the reason.
    bool isOpenedFile(const std::string& name, std::string& cannotLook) const;
    bool placeWhereNothingIs(std::string& reason);
    bool placeOverOpened(std::string& reason);
    /// The reason of a save whose folder could not be flushed once its
    /// file took its name, and what it says when that name stays.
    std::string unflushedText(int error) const;
    std::string newFileStands() const;
    /// Whether another regular file than the new one stands at the target
    /// now (one another writer saved there after the new file was placed).
    bool targetSavedByAnother() const;

    int m_descriptor = -1;
    std::string m_name;
    std::string m_target;
    std::string m_temporary;
    /// The folder of the target, held from the open to the commit (shared
    /// by the saves into it), and what names it: its path at the open (with
    /// a final "/"), its device and number.
    std::shared_ptr<HeldFolder> m_folder;
    std::string m_folderPath;
    std::uint64_t m_folderDevice = 0;
    std::uint64_t m_folderInode = 0;
    /// The names of the target and of the temporary file in that folder.
    std::string m_leaf;
    std::string m_temporaryLeaf;
    /// The identity of the new file when it was closed before its commit.
    FileDoor::FileIdentity m_closedIdentity;
    std::string m_buffer;
    std::uint64_t m_bufferStart = 0;
    std::uint64_t m_position = 0;
    std::uint64_t m_size = 0;
    std::string m_failure;
    std::string m_notice;
    /// The caller tells the notice itself (`tellNoticeItself`).
    bool m_noticeTold = false;
    FileDoor::Existing m_existing = FileDoor::Existing::Replace;
    bool m_targetExisted = false;
    bool m_finished = false;
    /// The file has no name yet (m_temporary empty).
    bool m_unnamed = false;
    /// Finished, the descriptors the file keeps until its commit (its own
    /// and the held target's), counted against a bound for the process.
    int m_heldDescriptors = 0;
    /// The file found at the target at `open`.
    std::uint64_t m_targetDevice = 0;
    std::uint64_t m_targetInode = 0;
    FileBirth m_targetBirth;
    /// The file found at the target, held (O_PATH) until the commit so
    /// that its number goes to no other file meanwhile; -1 when there was
    /// none, or past the bound of finished files held.
    int m_targetHold = -1;
    FileDoor::BeforePlacing m_beforePlacing;
    /// The process that began the save: only it takes its temporary file
    /// away when the save is abandoned.
    int m_owner = 0;
};

} // namespace Ptv::Core
