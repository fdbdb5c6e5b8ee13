#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "core/FileDoor.h"

namespace Ptv::Core {
class AdvisoryLock;
class JournalFile;
} // namespace Ptv::Core

namespace Ptv::MVXDataControl {

/// The folder one export writes into, guarded so that an export never
/// destroys what it did not write. A marker file at its top lists, one
/// relative path a line (a backslash and a newline in a name written "\\"
/// and "\n"), every file the export writes there; it is written
/// before the first of them, so that a later export can take back what an
/// interrupted one left. An existing folder is reused only when it is empty
/// or carries a marker, and then only the files listed are replaced; files
/// of the user's are never removed or overwritten. Links are never
/// followed: the folder itself must not be a link, and nothing is written
/// or removed through a link inside it.
///
/// `prepare` opens the folder (through no link from "/") and holds it until
/// `commit` or `rollBack` ends the export: the marker, the journal, the
/// files set aside and put back, the removals, the files `copyFileInto`
/// and `writeFileInto` write and the folders made empty are all done in
/// that folder, whatever is put at its name meanwhile. A folder moved away from its name with
/// another folder or a link put there keeps the export, and nothing is
/// written to or removed from what stands at the name: `commit` then
/// refuses to make the export complete (see `commit`), and `rollBack` puts
/// the folder held back as it was.
///
/// An export either completes or leaves the folder as it found it: the files
/// of an earlier export are set aside (into a hidden folder inside) while
/// the new ones are written; `commit` then drops them, `rollBack` removes
/// what the new export wrote and puts them back. The marker tells at every
/// step where the earlier export is, so that after an export killed at any
/// point the next one first puts the earlier export back whole (or, when
/// the killed one was complete, keeps that) and only then begins; the
/// earlier export is given up only once a new one is complete.
///
/// While an export runs its marker says so, and a journal beside it notes
/// each file the export writes, with the file's identity, before the file
/// appears at its name: an export killed on its way is taken back file by
/// file, only where its own file stands, never a file put at one of its
/// names afterwards. A marker of an earlier version, which has no such
/// word, is taken back by its names as before; a marker or journal of the
/// first version, whose names are written as they are, is read as such.
///
/// One export at a time writes into the folder, whoever drives it: `prepare`
/// waits for and takes the folder's lock (a lock file beside the folder,
/// see Ptv::Core::AdvisoryLock, distinct from the lock a program takes on
/// the folder as its output), held until `commit` or `rollBack` ends the
/// export (or the object goes). A waiting export says so once, as a
/// warning in the log category "PackageExporter". A thread that prepares
/// a folder it is writing already is refused: it would wait for itself.
/// A driver that holds locks of its own takes the folder's lock together
/// with them, never waiting while it holds any, and lends it to its
/// exports (`LentLock`).
class ExportFolder
{
public:
    /// The folder's lock, taken by whoever drives exports into the folder
    /// together with locks of its own (see
    /// Ptv::Core::AdvisoryLock::takeTogether, which never waits while it
    /// holds any): while the object lives, `prepare` of this thread's
    /// exports into the folder takes its turn through it rather than
    /// waiting for the lock again, which would be waiting while holding
    /// the driver's locks. One export at a time uses it; the object
    /// outlives them.
    class LentLock
    {
    public:
        /// `folder` in resolved form; `lock` taken on `lockFilePathOf`
        /// it (a lock that is not held lends nothing).
        LentLock(const QString& folder, std::unique_ptr<Ptv::Core::AdvisoryLock> lock);
        ~LentLock();

        LentLock(const LentLock&) = delete;
        LentLock& operator=(const LentLock&) = delete;

    private:
        /// The lock file held, by its device and inode.
        std::uint64_t m_device = 0;
        std::uint64_t m_inode = 0;
        bool m_lent = false;
        std::unique_ptr<Ptv::Core::AdvisoryLock> m_lock;
    };

    /// The lock file of the export folder at the path (in resolved form):
    /// beside it, ".<name>.kestrune-export.lock" (shortened as lock files
    /// are), apart from the lock file a program takes of it as its output.
    static QString lockFilePathOf(const QString& folder);
    /// The path given, made absolute with every existing part of it
    /// resolved (links, "." and ".."); a folder that does not exist yet is
    /// named as it will be once created.
    static QString resolvedPath(const QString& path);
    /// Whether `path` is `folder` or lies below it, both in resolved form.
    static bool contains(const QString& folder, const QString& path);
    /// Name of the marker file at the top of an export folder.
    static QString markerFileName();
    /// Name of the folder, at the top of an export folder, that holds the
    /// earlier export while a new one is written.
    static QString earlierExportFolderName();
    /// Name of the journal, at the top of an export folder, of the files
    /// an export under way has written.
    static QString journalFileName();
    /// The folders of the path that do not exist yet, deepest first (empty
    /// when it exists).
    static QStringList missingFolders(const QString& path);
    /// Makes the folder at the path (in resolved form) with the folders of
    /// its way that are missing, each made and opened in the one above it
    /// from "/" through no link, and holds it in `held` (see
    /// FileDoor::Folder::make): a link put on the way meanwhile fails it,
    /// never leads it. What it made is in `made` (for `removeMadeFolders`),
    /// also when it fails; false with the reason otherwise.
    static bool makeFolder(const QString& path, Ptv::Core::FileDoor::Folder& held,
                           Ptv::Core::FileDoor::MadeFolders& made, QString& reason);
    /// Takes back the folders `makeFolder` made for the path, the deepest
    /// first, each only while it is the folder made and empty (see
    /// FileDoor::removeMadeFolders): another folder put at one of their
    /// names since stays, and so do those above it.
    static void removeMadeFolders(const QString& path, const Ptv::Core::FileDoor::MadeFolders& made);

    /// `path` is used as given: pass it in resolved form.
    explicit ExportFolder(const QString& path);
    /// Releases the folder's lock when an export still holds it.
    ~ExportFolder();

    ExportFolder(const ExportFolder&) = delete;
    ExportFolder& operator=(const ExportFolder&) = delete;

    const QString& path() const { return m_path; }

    /// Makes the folder ready to receive the planned files (paths relative
    /// to the folder), once its lock is taken (waiting for another export
    /// into it): refuses a link, a file, a non-empty folder without a
    /// marker and a planned file that exists but is not listed by the
    /// marker; otherwise puts back what an interrupted export had set aside,
    /// writes the marker, sets the files the marker listed aside, removes
    /// the folders they leave empty, and creates the folder when missing.
    /// False with `error` set when it refuses or fails (or the lock cannot
    /// be taken); the folder is then as it was, or holds the earlier export
    /// put back, and the lock is released.
    bool prepare(const QStringList& plannedFiles, QString* error);
    /// After a `prepare` that failed: whether what it made could not all be
    /// taken back (its journal, the marker it wrote or swapped out), so that
    /// it stays for the next export into the folder to take away.
    bool preparedLeftForNext() const { return m_leftForNext; }
    /// The export is complete: the marker names the planned files as a
    /// complete export, then the earlier export set aside is removed and
    /// the lock released. False with `error` set when the export cannot be
    /// made complete (the marker cannot be written, as on a full disk, or
    /// the path no longer names the folder `prepare` held, which the error
    /// names; moved away after that look, the export is made complete in
    /// the folder held):
    /// nothing has changed then, the export is still under way, and
    /// `rollBack` takes it back (the next export does, when that fails
    /// too). Once true, the export stands; what could not be tidied (the
    /// earlier export, when its files cannot be removed, its emptied
    /// folder, the marker's rewriting, the journal) is named in `leftOver`
    /// and goes at the next export into the folder.
    bool commit(QString* error, QString* leftOver = nullptr);
    /// The export failed: removes the planned files written since
    /// `prepare`, puts the earlier export back with its marker (or removes
    /// the marker and the folders `prepare` created). False with `error` set
    /// when something could not be put back; the marker then names it.
    /// With no export under way (none prepared, or one ended) it does
    /// nothing.
    bool rollBack(QString* error);
    /// The same for an export that knows what it wrote: of the planned
    /// files only those written (relative paths) are removed, so that a
    /// failed export never takes away a file it did not write; one its
    /// journal noted only while it is still the file noted (another put at
    /// its name since stays, see FileDoor::removeFileBelowIf).
    bool rollBack(const QStringList& written, QString* error);

    /// Whether a file may be written at the absolute path: it lies below the
    /// folder, the folders on its way are no links and the folder's path
    /// still names the folder held. Call it once the file's folder exists.
    /// A file written by its path goes through `journalOf`, whose note is
    /// refused once the folder is no longer at its path.
    bool isSafeTarget(const QString& filePath, QString* why = nullptr) const;
    /// Makes the folders on the way to the file at the absolute path below
    /// the folder held (each made and opened in the one above it, never
    /// through a link), so that nothing is made outside the folder whatever
    /// stands at its name or on the way. False with `error` set naming the
    /// cause when the file is not inside, a folder cannot be made, or the
    /// folder's path no longer names the folder held.
    bool makeFolderOf(const QString& filePath, QString* error) const;

    /// What a save of a file of the export calls right before the file is
    /// put at its absolute path: it notes the file in the journal (see
    /// Ptv::Core::FileDoor::BeforePlacing), the note on disk when it
    /// returns. Every file an export writes goes through it, so that a
    /// killed export is taken back. The journal is the file `prepare` made
    /// and holds open; once another file or a link stands at its name (or
    /// a link at the folder's) the note is refused (see `journalReplaced`),
    /// and so is every note before `prepare` or after `commit` or
    /// `rollBack`, which close the journal.
    Ptv::Core::FileDoor::BeforePlacing journalOf(const QString& filePath) const;
    /// Whether a note found the journal replaced: the export is then to be
    /// taken back, whatever else it wrote.
    bool journalReplaced() const;
    /// What a user is told of a journal found replaced: the folder moved or
    /// replaced at its path (the journal's path with it), or the journal
    /// itself replaced.
    QString journalReplacedWhy() const;
    /// `copyFile` of a file of the export, noted in the journal: `to` below
    /// the folder's path names the place below the folder held.
    bool copyFileInto(const QString& from, const QString& to, QString* error) const;
    /// Saves the bytes as a new file of the export at `to` (below the
    /// folder's path), by the same road as `copyFileInto` and noted in the
    /// journal as it is: done once its last byte and its name are on disk;
    /// false with `error` set when something stands at `to` already, a
    /// link stands on its way below the folder held, or the save fails.
    bool writeFileInto(const QString& to, const QByteArray& bytes, QString* error) const;

    /// Copies a regular file to a path where nothing exists yet, with the
    /// source's permissions. The copy appears only once complete: a failed
    /// write (a full disk, a file-size limit) leaves nothing. False with
    /// `error` set when the source is missing or not a regular file (a FIFO
    /// or a device, which would block or never end), the target exists, or
    /// reading or writing fails.
    static bool copyFile(const QString& from, const QString& to, QString* error);

    /// Moves a regular file to a path where nothing exists yet: in one step
    /// on the same file system (never replacing what appears there
    /// meanwhile), across file systems as the door's move does; a link to a
    /// regular file is taken aside in its folder, held from there, the file
    /// it names copied as `copyFile` does and the link removed in that
    /// folder (put back when the copy fails), whatever is put at the
    /// folder's name meanwhile.
    static bool moveFile(const QString& from, const QString& to, QString* error);

private:
    /// Waits for the folder's lock and takes it (or uses the lock lent to
    /// this thread); false with `error` set when it cannot be taken.
    bool lock(QString* error);
    /// Releases the lock (when held) and removes the folders made for its
    /// file, when left empty.
    void unlock();
    /// `prepare` once the lock is held.
    bool prepareLocked(const QStringList& plannedFiles, QString* error);
    /// The path `to` names below the folder held, as `relative`, where
    /// nothing stands yet; false with `error` set otherwise (outside the
    /// folder, something there, a look that failed).
    bool freeTargetBelow(const QString& to, QString& relative, QString* error) const;
    /// Whether `from` is a regular file to copy; false with `error` set.
    static bool checkSource(const QString& from, QString* error);
    /// The relative paths the marker lists; false when there is no readable
    /// marker of an export, with `unreadable` the reason where a marker may
    /// be there but cannot be read or looked at (a failing disk, no
    /// descriptor left).
    bool readMarker(QStringList& listed, QString* unreadable) const;
    /// Whether the folder held still stands at its path; where the look
    /// itself failed, `cannotLook` takes the system's reason.
    bool standsWhereHeld(QString* cannotLook) const;
    /// What a write refused once the folder held no longer stands at its
    /// path says (`cannotLook`: the look at it failed, saying why).
    QString notWhereHeld(const QString& cannotLook) const;
    /// Writes the marker; `underWay` says that the export writing it is not
    /// complete, so that what it wrote is taken back through the journal.
    /// A write whose new marker stands is done; where the marker it
    /// replaced stays beside it, `leftBeside` (when given) gets the door's
    /// words naming that file, else the door's reporter tells them.
    bool writeMarker(const QStringList& files, QString* error, bool underWay = false,
                     QStringList* leftBeside = nullptr) const;
    /// Starts an empty journal (over what an earlier export left) and
    /// keeps it open for the export's notes.
    bool resetJournal(QString* error);
    /// Removes the journal; false (with the reason when asked) when it
    /// stays.
    bool removeJournal(QString* reason = nullptr) const;
    /// A prepare that failed after its journal: rolled back, the roll-back's
    /// own failure added to `error`. False.
    bool takeBackPrepared(QString* error);
    /// Removes the marker; false with `error` set when it stays.
    bool removeMarker(QString* error) const;
    /// Removes the file (or link) of that name at the top of the folder
    /// held; false with the reason when it stays.
    bool removeTop(const QString& name, QString* reason) const;
    /// Whether anything (a link included) stands at the relative path in
    /// the folder held: `stands` tells it. False where the look failed (a
    /// failing disk, no descriptor left), with `error` saying it cannot look
    /// there: a look that failed says nothing of what stands there.
    bool looksBelow(const QString& relative, bool& stands, QString* error) const;
    /// Removes the folders `prepare` created, when left empty: the folder
    /// itself only while it is the one held.
    void removeCreatedFolders();
    /// Of the files standing at the relative paths, with their identities,
    /// those the journal notes as written by the export under way.
    QSet<QString> notedInJournal(const QHash<QString, Ptv::Core::FileDoor::FileIdentity>& standing) const;
    /// Removes the listed files that are safely inside the folder, then the
    /// folders left empty; false when a file stays.
    bool removeListed(const QStringList& listed, QString* error) const;
    /// Removes the file at the relative path only while it is still the
    /// file of that identity (see FileDoor::removeFileBelowIf): another put
    /// at its name stays. False with `error` set when the removal failed.
    bool removeIfStill(const QString& relative, const Ptv::Core::FileDoor::FileIdentity& identity, QString* error) const;
    /// Removes the files this export wrote (relative paths): each one its
    /// journal noted only while it is still the file noted, one written
    /// without a note by its name (see `removeListed`). False when one
    /// stays.
    bool removeWritten(const QStringList& written, QString* error) const;
    /// Moves a listed file from `from` to `to` (both relative); true when
    /// there was nothing to move, false when the move failed. Files reached
    /// through a link are left alone. `moved` tells whether the file went
    /// to `to`, also where the move failed after that (its folders could
    /// not be flushed).
    bool moveListed(const QString& from, const QString& to, bool* moved, QString* error) const;
    /// Removes the folders of the listed paths that are left empty, deepest
    /// first, never the folder itself.
    void removeEmptyFoldersOf(const QStringList& listed) const;
    /// Undoes what an export killed on its way left, before a new one
    /// starts: the earlier export it was setting aside is put back in its
    /// place, what it wrote itself is removed, or, when it was complete,
    /// its set-aside earlier export goes. `listed` (the marker's list)
    /// becomes the files of the earlier export, which the marker then
    /// names alone. False with `error` set when a file cannot be removed
    /// or put back; the marker then still tells where every file is.
    bool recoverInterrupted(QStringList& listed, QString* error) const;
    /// Removes the temporary files that a killed export left beside the
    /// listed files and the marker.
    void removeStaleTemporaries(const QStringList& listed) const;
    /// Whether a name in the folder is the temporary file of a marker that
    /// an export was writing when it was killed.
    static bool isStaleMarkerTemporary(const QString& entry);
    /// Whether a name at the folder's top is one of the door's files of a
    /// write of the marker or the journal (a save's temporary, or what its
    /// commit swapped out).
    static bool isOwnDoorFile(const QString& entry);
    /// Whether nothing the export made at the folder's top stands once it
    /// is taken back (its journal, the set-aside folder, the door's files
    /// of the marker and the journal); else false, `reason` naming what is
    /// left for the next export into the folder to remove.
    bool tidiedAtTop(QString* reason) const;
    /// The line of a marker that says the export was complete when it was
    /// written; the files set aside that it names are then to be removed.
    static QString replacedFlagName();
    /// The line of a marker that says the export writing it was under way:
    /// of the files it names only those the journal notes, where they still
    /// stand, are that export's.
    static QString underWayFlagName();
    /// The relative path of a file set aside.
    static QString setAsidePath(const QString& relative);
    /// Whether the relative path stays inside the folder as text (no
    /// absolute path, no "..").
    static bool isPlainRelativePath(const QString& relative);

    QString m_path;
    /// The folder itself, opened by `prepare` through no link and held
    /// until `commit` or `rollBack` ends the export: every step of the
    /// export is done in it.
    Ptv::Core::FileDoor::Folder m_folder;
    // What `prepare` found and did, for `commit` and `rollBack`: the files
    // the earlier marker listed (still to be put back), whether there was
    // one, whether the planned files may be written, the files set aside,
    // the planned files and the folders created.
    QStringList m_earlier;
    bool m_hadMarker = false;
    bool m_prepared = false;
    bool m_leftForNext = false;
    QStringList m_setAside;
    QStringList m_planned;
    Ptv::Core::FileDoor::MadeFolders m_createdFolders;
    /// The journal of the export under way, made by `prepare`, closed by
    /// `commit` and `rollBack`, and what its notes of this process said:
    /// each file's identity, by its relative path.
    std::shared_ptr<Ptv::Core::JournalFile> m_journal;
    struct Noted;
    std::shared_ptr<Noted> m_noted;
    /// The folder's lock, held from `prepare` to the export's end, and the
    /// folders made for its lock file (made for the path `m_lockFolderPath`).
    std::unique_ptr<Ptv::Core::AdvisoryLock> m_lock;
    Ptv::Core::FileDoor::MadeFolders m_lockFolders;
    QString m_lockFolderPath;
    /// Whether the export uses the lock lent to its thread instead.
    bool m_borrowedLock = false;
    /// The lock file of the lock held or borrowed, by its device and inode.
    std::uint64_t m_lockDevice = 0;
    std::uint64_t m_lockInode = 0;
};

} // namespace Ptv::MVXDataControl
