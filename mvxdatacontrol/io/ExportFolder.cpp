#include "mvxdatacontrol/io/ExportFolder.h"

#include "core/AdvisoryLock.h"
#include "core/FileDoorPaths.h"
#include "core/FileDoorQt.h"
#include "core/FileTree.h"
#include "core/FolderPath.h"
#include "core/JournalFile.h"
#include "core/Log.h"
#include "core/OutputFile.h"
#include "core/OwnedDescriptor.h"
#include "core/PathNames.h"
#include "core/PathStatus.h"
#include "core/UrlUtils.h"
#include "mvxdatacontrol/package/PackageFilePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <map>

namespace Ptv::MVXDataControl {

/// What the journal's notes of this process said, for the export's own
/// take-back: a note is added once it is on disk, from any thread a save
/// of the export runs on.
struct ExportFolder::Noted
{
    std::mutex lock;
    QHash<QString, Ptv::Core::FileDoor::FileIdentity> files;
};

namespace {

// First line of a marker. A marker of the first version holds one name a
// line as it is; the second writes each name through `encodedName`, so
// that a name holding a newline is one name.
const QByteArray& exportMarkerSignature()
{
    static const QByteArray signature = QByteArrayLiteral("kestrune export 2");
    return signature;
}

const QByteArray& firstExportMarkerSignature()
{
    static const QByteArray signature = QByteArrayLiteral("kestrune export 1");
    return signature;
}

// The largest marker read: one relative path a line of every file of an
// export.
constexpr qint64 MaxExportMarkerBytes = qint64(64) << 20;

// First line of a journal; then one line a file written: device, number,
// size, seconds and nanoseconds of its last change and of its birth,
// relative path (in the second version through `encodedName`, in the
// first as it is).
const QByteArray& exportJournalSignature()
{
    static const QByteArray signature = QByteArrayLiteral("kestrune export journal 2");
    return signature;
}

const QByteArray& firstExportJournalSignature()
{
    static const QByteArray signature = QByteArrayLiteral("kestrune export journal 1");
    return signature;
}

// A journal notes each file once, with its identity.
constexpr qint64 MaxExportJournalBytes = MaxExportMarkerBytes * 2;

// The version of a marker or journal text (1 or 2) by its first line; 0
// when it has neither signature.
int versionOf(const QByteArray& text, const QByteArray& first, const QByteArray& second)
{
    for (const auto& [signature, version] : {std::pair{&second, 2}, std::pair{&first, 1}}) {
        if (text.startsWith(*signature + '\n') || text == *signature)
            return version;
    }
    return 0;
}

// The bytes the system takes for a path (the door's lossless encoding).
std::string encoded(const QString& path)
{
    return Ptv::Core::FileDoorQt::encodedPath(path);
}

// A relative path as a line of a marker or journal: the bytes the system
// takes for it, a backslash written "\\" and a newline "\n", so that any
// name fits on one line and reads back whole.
QByteArray encodedName(const QString& name)
{
    // Backslashes first: the newlines' escapes are not escaped again.
    QByteArray line = QByteArray::fromStdString(encoded(name));
    line.replace('\\', QByteArrayLiteral("\\\\"));
    line.replace('\n', QByteArrayLiteral("\\n"));
    return line;
}

// The name a line of `encodedName` holds; false for a line it cannot have
// written. A line of a first version is the name as it is.
bool decodedName(QByteArrayView line, int version, QString& name)
{
    if (version < 2) {
        name = QString::fromUtf8(line);
        return true;
    }
    QByteArray bytes;
    bytes.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) != '\\') {
            bytes += line.at(i);
            continue;
        }
        if (++i == line.size())
            return false;
        if (line.at(i) == '\\')
            bytes += '\\';
        else if (line.at(i) == 'n')
            bytes += '\n';
        else
            return false;
    }
    name = Ptv::Core::FileDoorQt::decodedPath(bytes.toStdString());
    return true;
}

// Calls `line` with each line of the text after the first and, when `complete` is set, not with a last one that no newline
// ends. Views into the text: a file of empty lines costs no more than its
// bytes.
template <typename Line>
void forEachLine(const QByteArray& text, bool complete, Line line)
{
    qsizetype end = text.indexOf('\n');
    while (end >= 0) {
        const qsizetype start = end + 1;
        end = text.indexOf('\n', start);
        if (end < 0 && complete)
            break;
        line(QByteArrayView(text).sliced(start, (end < 0 ? text.size() : end) - start));
    }
}

using Ptv::Core::FileDoor::Below;
using Ptv::Core::FileDoor::Kind;

} // namespace

QString ExportFolder::resolvedPath(const QString& path)
{
    // Resolved as the system walks it: ".." after a link goes up from
    // where the link points.
    return resolvedLocalFilePath(path);
}

bool ExportFolder::contains(const QString& folder, const QString& path)
{
    return Ptv::Core::UrlUtils::isSubPath(Ptv::Core::UrlUtils::normalizeDriveLetter(path),
                                          Ptv::Core::UrlUtils::normalizeDriveLetter(folder));
}

QString ExportFolder::markerFileName()
{
    return QStringLiteral(".kestrune-export");
}

QString ExportFolder::earlierExportFolderName()
{
    return QStringLiteral(".kestrune-export-earlier");
}

QString ExportFolder::replacedFlagName()
{
    return QStringLiteral(".kestrune-export-replaced");
}

QString ExportFolder::underWayFlagName()
{
    return QStringLiteral(".kestrune-export-under-way");
}

QString ExportFolder::journalFileName()
{
    return QStringLiteral(".kestrune-export-written");
}

QString ExportFolder::setAsidePath(const QString& relative)
{
    return earlierExportFolderName() + QLatin1Char('/') + relative;
}

QStringList ExportFolder::missingFolders(const QString& path)
{
    return Ptv::Core::FolderPath::missing(resolvedPath(path));
}

bool ExportFolder::makeFolder(const QString& path, Ptv::Core::FileDoor::Folder& held,
                              Ptv::Core::FileDoor::MadeFolders& made, QString& reason)
{
    std::string why;
    const bool opened = held.make(encoded(QDir::cleanPath(QFileInfo(path).absoluteFilePath())), made, why);
    if (!opened)
        reason = Ptv::Core::PathNames::text(why);
    return opened;
}

void ExportFolder::removeMadeFolders(const QString& path, const Ptv::Core::FileDoor::MadeFolders& made)
{
    Ptv::Core::FileDoor::removeMadeFolders(encoded(QDir::cleanPath(QFileInfo(path).absoluteFilePath())), made);
}

ExportFolder::ExportFolder(const QString& path)
    : m_path(QDir::cleanPath(path))
{
}

ExportFolder::~ExportFolder()
{
    unlock();
}

QString ExportFolder::lockFilePathOf(const QString& folder)
{
    const QFileInfo info(folder);
    return info.path() + QLatin1Char('/')
        + Ptv::Core::AdvisoryLock::lockFileNameOf(info.fileName() + QStringLiteral(".kestrune-export"));
}

namespace {

// The export folders whose locks threads of this process hold (by lock
// file), each with its thread: a thread waiting for a lock it holds itself
// would wait for ever. A lock lent to the thread by its driver is used by
// one export at a time.
struct HeldExportFolders
{
    struct Holder
    {
        std::thread::id thread;
        bool lent = false;
        bool inUse = true;
        /// The lock file's name, which tells the export folder's name.
        QString name;
        /// The lock file's path as it was lent (lent locks only).
        QString path;
    };
    /// By the lock file's device and inode: a lock is found whatever path
    /// names its file, and whatever stands at the path it was taken by.
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    std::mutex mutex;
    std::map<Key, Holder> holders;
};

HeldExportFolders& heldExportFolders()
{
    static HeldExportFolders held;
    return held;
}

const QString& exportFolderCategory()
{
    static const QString category = QStringLiteral("PackageExporter");
    return category;
}

} // namespace

ExportFolder::LentLock::LentLock(const QString& folder, std::unique_ptr<Ptv::Core::AdvisoryLock> lock)
    : m_lock(std::move(lock))
{
    if (!m_lock || !m_lock->isLocked() || !m_lock->heldFile(m_device, m_inode))
        return;
    HeldExportFolders& held = heldExportFolders();
    const std::lock_guard<std::mutex> guard(held.mutex);
    m_lent = held.holders
                 .emplace(HeldExportFolders::Key{m_device, m_inode},
                          HeldExportFolders::Holder{std::this_thread::get_id(), true, false,
                                                    QFileInfo(lockFilePathOf(folder)).fileName(),
                                                    lockFilePathOf(folder)})
                 .second;
}

ExportFolder::LentLock::~LentLock()
{
    if (m_lent) {
        HeldExportFolders& held = heldExportFolders();
        const std::lock_guard<std::mutex> guard(held.mutex);
        held.holders.erase(HeldExportFolders::Key{m_device, m_inode});
    }
    m_lock.reset();
}

bool ExportFolder::lock(QString* error)
{
    if (m_lock || m_borrowedLock)
        return true;
    const QString path = lockFilePathOf(m_path);
    const QString folder = QFileInfo(path).path();
    {
        // The lock file standing at the path now, known by its identity: a
        // lock this thread holds on it is found whatever path it was taken
        // by (the names on the way may lead elsewhere since).
        Ptv::Core::FileDoor::FileIdentity standing;
        // A look that failed (a failing disk, no descriptor left) is no
        // lock file missing: waiting for a lock this thread may hold would
        // be waiting for ever.
        const auto cannotLook = [&](const QString& lockFile) {
            const QString failure = Ptv::Core::FileDoorQt::lookFailure(errno);
            if (!failure.isEmpty() && error)
                *error = QStringLiteral("Export folder %1 cannot be looked at: its lock file %2 cannot be looked at: "
                                        "%3; it is left untouched")
                             .arg(m_path, lockFile, failure);
            return !failure.isEmpty();
        };
        errno = 0;
        const bool stands = Ptv::Core::FileDoor::identityOf(encoded(path), standing);
        if (!stands && cannotLook(path))
            return false;
        HeldExportFolders& held = heldExportFolders();
        const std::lock_guard<std::mutex> guard(held.mutex);
        const auto holder = stands ? held.holders.find(HeldExportFolders::Key{standing.device, standing.inode})
                                   : held.holders.end();
        if (holder != held.holders.end() && holder->second.thread == std::this_thread::get_id()) {
            // Lent by the driver, which took it together with its own
            // locks: waiting for it here would be waiting while holding
            // them.
            if (holder->second.lent && !holder->second.inUse) {
                holder->second.inUse = true;
                m_borrowedLock = true;
                m_lockDevice = holder->first.first;
                m_lockInode = holder->first.second;
                return true;
            }
            if (error)
                *error = QStringLiteral("Export folder %1 is being written by another export of this thread; it is "
                                        "left untouched")
                             .arg(m_path);
            return false;
        }
        // Lent for the folder of this name, whose lock file no longer
        // stands at the path it was lent by: the folder (or one above it)
        // was moved or replaced since the driver locked it, and the lock at
        // this path may be its own. (Lent for a folder of this name that
        // stands where it was locked, this one is another folder, as an
        // archive's export into a working folder of its own is.)
        const QString name = QFileInfo(path).fileName();
        for (const auto& [key, other] : held.holders) {
            if (!other.lent || other.thread != std::this_thread::get_id() || other.name != name)
                continue;
            Ptv::Core::FileDoor::FileIdentity lent;
            errno = 0;
            const bool looked = Ptv::Core::FileDoor::identityOf(encoded(other.path), lent);
            if (!looked && cannotLook(other.path))
                return false;
            const bool standsWhereLent = looked && lent.device == key.first && lent.inode == key.second;
            if (!standsWhereLent) {
                if (error)
                    *error = QStringLiteral("Export folder %1 is not the folder locked for this run: it (or a folder "
                                            "above it) was moved or replaced since; it is left untouched")
                                 .arg(m_path);
                return false;
            }
        }
    }
    QString reason;
    // The folder of the lock file may go while we wait: an export that
    // made it removes it as it ends, when it is left empty. We then make it
    // again and wait on.
    constexpr int MaxTries = 16;
    bool told = false;
    for (int tries = 0; tries < MaxTries; ++tries) {
        Ptv::Core::FileDoor::MadeFolders created;
        Ptv::Core::FileDoor::Folder lockFolder;
        if (!makeFolder(folder, lockFolder, created, reason)) {
            removeMadeFolders(folder, created);
            break;
        }
        auto held = std::make_unique<Ptv::Core::AdvisoryLock>(path, [this, &told] {
            if (!told)
                Ptv::Core::Log::warning(exportFolderCategory(),
                                        QStringLiteral("Waiting for another export into %1...").arg(m_path));
            told = true;
        });
        if (held->isLocked() && held->heldFile(m_lockDevice, m_lockInode)) {
            m_lock = std::move(held);
            m_lockFolders = created;
            m_lockFolderPath = folder;
            HeldExportFolders& folders = heldExportFolders();
            const std::lock_guard<std::mutex> guard(folders.mutex);
            folders.holders[HeldExportFolders::Key{m_lockDevice, m_lockInode}] =
                HeldExportFolders::Holder{std::this_thread::get_id(), false, true, QFileInfo(path).fileName(), QString()};
            return true;
        }
        reason = held->errorString();
        held.reset();
        if (Ptv::Core::PathStatus(folder).isDir())
            break;
    }
    if (error)
        *error = QStringLiteral("Export folder %1 cannot be locked: %2; it is left untouched").arg(m_path, reason);
    return false;
}

void ExportFolder::unlock()
{
    if (m_borrowedLock) {
        // The lender keeps the lock; the next export of its thread uses it.
        HeldExportFolders& held = heldExportFolders();
        const std::lock_guard<std::mutex> guard(held.mutex);
        const auto holder = held.holders.find(HeldExportFolders::Key{m_lockDevice, m_lockInode});
        if (holder != held.holders.end() && holder->second.lent)
            holder->second.inUse = false;
        m_borrowedLock = false;
        return;
    }
    if (!m_lock)
        return;
    {
        HeldExportFolders& held = heldExportFolders();
        const std::lock_guard<std::mutex> guard(held.mutex);
        held.holders.erase(HeldExportFolders::Key{m_lockDevice, m_lockInode});
    }
    m_lock.reset();
    removeMadeFolders(m_lockFolderPath, m_lockFolders);
    m_lockFolders = {};
}

bool ExportFolder::prepare(const QStringList& plannedFiles, QString* error)
{
    // Whoever drives the export, one export at a time writes into the
    // folder, from here to its commit or roll-back: another one's prepare
    // would take an export under way for a killed one and take it back.
    if (!lock(error))
        return false;
    const bool prepared = prepareLocked(plannedFiles, error);
    if (!prepared) {
        m_folder.close();
        unlock();
    }
    return prepared;
}

bool ExportFolder::prepareLocked(const QStringList& plannedFiles, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    m_earlier.clear();
    m_hadMarker = false;
    m_prepared = false;
    m_leftForNext = false;
    m_setAside.clear();
    m_planned = plannedFiles;
    m_createdFolders = {};

    const QString setAsidePrefix = earlierExportFolderName() + QLatin1Char('/');
    for (const QString& file : plannedFiles) {
        if (file == earlierExportFolderName() || file.startsWith(setAsidePrefix) || file == replacedFlagName()
            || file == underWayFlagName() || file == journalFileName())
            return fail(QStringLiteral("Export folder %1 cannot receive %2: that name is kept for an earlier export")
                            .arg(m_path, file));
    }

    const Ptv::Core::PathStatus info(m_path);
    if (info.isSymLink())
        return fail(QStringLiteral("Export folder %1 is a symbolic link; it is left untouched").arg(m_path));

    // From here on every step of the export is done in the folder opened
    // here, through no link, whatever is put at its name meanwhile.
    const auto hold = [&] {
        std::string reason;
        if (m_folder.open(encoded(m_path), reason))
            return true;
        const int openError = errno;
        removeCreatedFolders();
        if (openError == ELOOP || openError == ENOTDIR)
            return fail(QStringLiteral("Export folder %1 is reached through a symbolic link; it is left untouched")
                            .arg(m_path));
        return fail(QStringLiteral("Export folder %1 cannot be opened: %2; it is left untouched")
                        .arg(m_path, Ptv::Core::PathNames::text(reason)));
    };
    // A look that fails (a failing disk, no descriptor left) tells nothing
    // of what is there: neither that the folder is missing, to be made
    // anew as if no earlier export were there, nor what else stands there.
    QString cannotLook;
    const Kind kind = Ptv::Core::FileDoorQt::kindOf(m_path, &cannotLook);
    if (!cannotLook.isEmpty())
        return fail(QStringLiteral("Export folder %1 cannot be looked at: %2; it is left untouched").arg(m_path, cannotLook));
    QStringList listed;
    if (kind != Kind::Missing) {
        if (kind != Kind::Folder)
            return fail(QStringLiteral("Export folder %1 exists and is not a folder").arg(m_path));
        if (!hold())
            return false;
        QString unreadable;
        m_hadMarker = readMarker(listed, &unreadable);
        // A marker that cannot be read (a failing disk, no descriptor
        // left) is no folder without one.
        if (!unreadable.isEmpty())
            return fail(QStringLiteral("Export folder %1 cannot be looked at: its marker cannot be read: %2; the "
                                       "folder is left untouched")
                            .arg(m_path, unreadable));
        if (!m_hadMarker) {
            // An export killed while it wrote its first marker leaves only
            // its journal and the temporary of that marker: the folder is
            // still its own.
            // A listing that failed is no empty folder.
            QString cannotList;
            const auto entries = [this, &cannotList] {
                std::vector<std::string> names;
                if (!Ptv::Core::FileDoor::namesBelow(m_folder, std::string(), names) && cannotList.isEmpty())
                    cannotList = Ptv::Core::FileDoorQt::lookFailure(errno);
                QStringList found;
                for (const std::string& name : names)
                    found.append(Ptv::Core::FileDoorQt::decodedPath(name));
                return found;
            };
            const QStringList found = entries();
            if (!cannotList.isEmpty())
                return fail(QStringLiteral("Export folder %1 cannot be looked at: %2; it is left untouched")
                                .arg(m_path, cannotList));
            const auto killedFirst = [](const QString& entry) {
                return isStaleMarkerTemporary(entry) || isOwnDoorFile(entry) || entry == journalFileName();
            };
            const bool takenAway =
                !found.isEmpty() && std::all_of(found.cbegin(), found.cend(), killedFirst);
            QString removalError;
            if (takenAway) {
                removeStaleTemporaries({});
                if (Ptv::Core::FileDoor::kindBelow(m_folder, encoded(journalFileName())) == Kind::Regular)
                    removeJournal(&removalError);
            }
            const QStringList left = entries();
            if (!cannotList.isEmpty())
                return fail(QStringLiteral("Export folder %1 cannot be looked at: %2; it is left untouched")
                                .arg(m_path, cannotList));
            if (!left.isEmpty()) {
                // The folder is still the killed export's: what stops this
                // one is the removal, and its reason is the failure's.
                if (takenAway && std::all_of(left.cbegin(), left.cend(), killedFirst))
                    return fail(QStringLiteral("Export folder %1 holds what an interrupted export left, which cannot "
                                               "be taken away%2")
                                    .arg(m_path, removalError.isEmpty() ? QString() : QStringLiteral(": ") + removalError));
                return fail(QStringLiteral("Export folder %1 already exists and was not written by an export; it is "
                                           "left untouched")
                                .arg(m_path));
            }
        }
    } else {
        // Made and held in one walk from "/", through no link.
        QString reason;
        if (!makeFolder(m_path, m_folder, m_createdFolders, reason)) {
            removeMadeFolders(m_path, m_createdFolders);
            m_createdFolders = {};
            return fail(QStringLiteral("Fail to create directory %1: %2").arg(m_path, reason));
        }
    }

    // What an export killed on its way left: its temporary files go, and
    // the earlier export it had begun to set aside is whole again in its
    // place (or, killed once complete, its own files are the earlier
    // export), before anything else is touched.
    if (m_hadMarker) {
        removeStaleTemporaries(listed);
        if (!recoverInterrupted(listed, error)) {
            removeCreatedFolders();
            return false;
        }
        // An interrupted first export taken back leaves no export.
        if (!looksBelow(markerFileName(), m_hadMarker, error)) {
            removeCreatedFolders();
            return false;
        }
    }
    m_earlier = listed;

    // A planned file that is there and was not written by an export is the
    // user's: it must neither be overwritten nor, through the new marker,
    // be removed by a later export. Asked once what an interrupted export
    // set aside is back in its place, so that its files count as an
    // export's wherever the killed one had left them.
    {
        const QSet<QString> earlier(listed.cbegin(), listed.cend());
        for (const QString& file : plannedFiles) {
            if (earlier.contains(file))
                continue;
            errno = 0;
            const Kind kind = Ptv::Core::FileDoor::kindBelow(m_folder, encoded(file));
            const QString cannotLook = kind == Kind::Other ? Ptv::Core::FileDoorQt::lookFailure(errno) : QString();
            if (kind != Kind::Missing) {
                removeCreatedFolders();
                if (!cannotLook.isEmpty())
                    return fail(QStringLiteral("Export folder %1 cannot be looked at (%2): %3; the folder is left untouched")
                                    .arg(m_path, file, cannotLook));
                return fail(QStringLiteral("Export folder %1 holds %2, which no earlier export wrote; the folder is "
                                           "left untouched")
                                .arg(m_path, file));
            }
        }
    }

    // The journal starts empty before a marker says that this export is
    // under way: what an earlier export noted there is never taken for
    // this one's. The marker comes first and names what is to be set aside,
    // where it goes, and what is to be written: an export killed at any
    // point leaves nothing that a later export would not take back, and of
    // the files it names only those it wrote go.
    if (!resetJournal(error)) {
        QString left;
        if (!tidiedAtTop(&left)) {
            m_leftForNext = true;
            if (error)
                *error += QStringLiteral("; ") + left;
        }
        removeCreatedFolders();
        return false;
    }
    if (!listed.isEmpty()) {
        QStringList all = listed;
        for (const QString& file : std::as_const(m_earlier))
            all.append(setAsidePath(file));
        QSet<QString> inAll(all.cbegin(), all.cend());
        for (const QString& file : plannedFiles) {
            if (!inAll.contains(file)) {
                inAll.insert(file);
                all.append(file);
            }
        }
        if (!writeMarker(all, error, true))
            return takeBackPrepared(error);
        for (const QString& file : std::as_const(m_earlier)) {
            bool moved = false;
            const bool done = moveListed(file, setAsidePath(file), &moved, error);
            // Set aside also where the move failed after it was made: the
            // take-back puts it back in its place.
            if (moved)
                m_setAside.append(file);
            if (!done)
                return takeBackPrepared(error);
        }
        removeEmptyFoldersOf(m_earlier);
    }
    QStringList marked;
    for (const QString& file : std::as_const(m_setAside))
        marked.append(setAsidePath(file));
    marked.append(plannedFiles);
    if (!writeMarker(marked, error, true))
        return takeBackPrepared(error);
    m_prepared = true;
    return true;
}

bool ExportFolder::takeBackPrepared(QString* error)
{
    // What this prepare set aside comes back, and the journal and folders
    // it made go; what cannot is named after the failure that stopped it.
    QString undone;
    m_leftForNext = !rollBack(&undone);
    if (m_leftForNext && error)
        *error += QStringLiteral("; taking the export back failed too: %1; what is left goes at the next export into "
                                 "the folder")
                      .arg(undone);
    return false;
}

bool ExportFolder::commit(QString* error, QString* leftOver)
{
    if (!m_prepared) {
        if (error)
            *error = QStringLiteral("No export into %1 is under way").arg(m_path);
        return false;
    }
    // Made complete only where it was asked for: a folder moved away from
    // its name (another folder or a link put there) is not the folder the
    // export was to be found in. It is still under way in the folder held,
    // which `rollBack` puts back as it was.
    if (QString cannotLook; !standsWhereHeld(&cannotLook)) {
        if (error)
            *error = cannotLook.isEmpty()
                ? QStringLiteral("Export folder %1 was moved or replaced while the export ran; the export is not "
                                 "made complete, and what stands at that name now is left untouched")
                      .arg(m_path)
                : QStringLiteral("Export folder %1 cannot be looked at: %2; the export is not made complete")
                      .arg(m_path, cannotLook);
        return false;
    }
    QStringList setAside;
    for (const QString& file : std::as_const(m_setAside))
        setAside.append(setAsidePath(file));
    // The one write that makes the export complete: the marker names its
    // files without the word "under way". Until it is on disk nothing has
    // changed, and a failure leaves the export to be taken back (by
    // `rollBack`, or by the next export). With an earlier export set aside
    // the marker says besides that it is replaced: killed while the earlier
    // export goes, this one is not taken for an interrupted one whose
    // earlier export is to come back.
    QStringList marked;
    if (!setAside.isEmpty()) {
        marked.append(replacedFlagName());
        marked.append(setAside);
    }
    marked.append(m_planned);
    // The marker it replaced, where it stays beside this one, is named with
    // what else is left; the next export's sweep takes it away.
    QStringList left;
    if (!writeMarker(marked, error, false, &left))
        return false;

    // Complete: what is left is tidying, which the next export finishes
    // when it cannot be done now.
    m_prepared = false;
    m_setAside.clear();
    m_earlier.clear();
    m_createdFolders = {};
    // Nothing more is noted: the descriptors close.
    m_journal.reset();
    m_noted.reset();
    // (A marker that still names the earlier export's files once they are
    // gone says as much as one without them.)
    QString reason;
    if (!setAside.isEmpty()) {
        if (!removeListed(setAside, &reason)) {
            left.append(QStringLiteral("%1; the earlier export set aside in %2 goes at the next export into the "
                                       "folder")
                            .arg(reason, m_path + QLatin1Char('/') + earlierExportFolderName()));
        } else {
            bool stands = false;
            QString cannotLook;
            if (!looksBelow(earlierExportFolderName(), stands, &cannotLook))
                left.append(cannotLook);
            else if (stands)
                left.append(QStringLiteral("%1 is left").arg(m_path + QLatin1Char('/') + earlierExportFolderName()));
            if (!writeMarker(m_planned, &reason, false, &left))
                left.append(QStringLiteral("the marker still names the earlier export's files: %1").arg(reason));
        }
    }
    // What the export wrote is its marker's: it needs no journal.
    if (!removeJournal(&reason))
        left.append(QStringLiteral("Fail to remove %1: %2").arg(m_path + QLatin1Char('/') + journalFileName(), reason));
    if (leftOver && !left.isEmpty())
        *leftOver = left.join(QStringLiteral("; ")) + QStringLiteral(" (the export is complete; the next export into "
                                                                      "the folder tidies it)");
    m_folder.close();
    unlock();
    return true;
}

bool ExportFolder::rollBack(QString* error)
{
    return rollBack(m_planned, error);
}

bool ExportFolder::rollBack(const QStringList& written, QString* error)
{
    if (!m_folder.isOpen()) {
        // No export under way (none prepared, or ended): nothing is taken
        // back, and nothing is done by the folder's name.
        unlock();
        return true;
    }
    bool complete = true;
    QString reason;
    const auto failed = [&](const QString& text) {
        if (complete && error)
            *error = text;
        complete = false;
    };
    // What this export wrote: once prepared, no planned file was there
    // before it (an earlier export's was set aside, a user's refused).
    if (m_prepared) {
        const QSet<QString> planned(m_planned.cbegin(), m_planned.cend());
        QStringList own;
        for (const QString& file : written) {
            if (planned.contains(file))
                own.append(file);
        }
        if (!removeWritten(own, &reason))
            failed(reason);
        // The folders made for planned files go too, when left empty.
        removeEmptyFoldersOf(m_planned);
    }
    m_prepared = false;

    for (const QString& file : std::as_const(m_setAside)) {
        bool moved = false;
        if (!moveListed(setAsidePath(file), file, &moved, &reason) || !moved)
            failed(reason.isEmpty() ? QStringLiteral("Fail to put %1 of an earlier export back").arg(file) : reason);
    }
    // The folders of the set-aside place are made on the way of each move:
    // those of a move that failed, too, go once empty.
    QStringList setAsidePaths;
    for (const QString& file : std::as_const(m_earlier))
        setAsidePaths.append(setAsidePath(file));
    removeEmptyFoldersOf(setAsidePaths);
    // Put back whole, the earlier export is all the marker names. Else the
    // marker names each of its files in both places, as while they are set
    // aside (those never set aside too: the next export takes the earlier
    // export for what the marker names in its set-aside place), and this
    // export's files besides: the next export finds the earlier export
    // wherever each file of it stayed and takes the rest away.
    QStringList marked = m_earlier;
    if (!complete) {
        marked.append(setAsidePaths);
        const QSet<QString> earlier(m_earlier.cbegin(), m_earlier.cend());
        for (const QString& file : std::as_const(m_planned)) {
            if (!earlier.contains(file))
                marked.append(file);
        }
    }
    m_setAside.clear();

    // Not all put back, the export is still under way, its journal naming
    // what of it may still stand.
    if (m_hadMarker || !complete) {
        if (!writeMarker(marked, &reason, !complete))
            failed(reason);
    } else if (!removeMarker(&reason)) {
        failed(reason);
    }
    if (complete && !removeJournal(&reason))
        failed(QStringLiteral("Fail to remove %1: %2").arg(m_path + QLatin1Char('/') + journalFileName(), reason));
    // Put back as it was, but what the export made at the top may stay
    // (a removal that failed): it is named, and the next export takes it.
    if (complete && !tidiedAtTop(&reason))
        failed(reason);
    // Taken back, the export notes nothing more: the descriptors close (a
    // journal left names what may still stand, read again by the next
    // export).
    m_journal.reset();
    m_noted.reset();
    removeCreatedFolders();
    m_earlier.clear();
    m_folder.close();
    unlock();
    return complete;
}

bool ExportFolder::recoverInterrupted(QStringList& listed, QString* error) const
{
    const QString setAsidePrefix = earlierExportFolderName() + QLatin1Char('/');
    QStringList plain;
    QStringList setAside;
    bool replaced = false;
    bool underWay = false;
    for (const QString& file : std::as_const(listed)) {
        if (file == replacedFlagName())
            replaced = true;
        else if (file == underWayFlagName())
            underWay = true;
        else if (file.startsWith(setAsidePrefix))
            setAside.append(file.mid(setAsidePrefix.size()));
        else
            plain.append(file);
    }
    if (!replaced && !underWay && setAside.isEmpty()) {
        // A complete export; a journal beside it was left by one killed
        // as it ended.
        removeJournal();
        return true;
    }
    QStringList setAsidePaths;
    for (const QString& file : std::as_const(setAside))
        setAsidePaths.append(setAsidePath(file));

    if (replaced) {
        // The export that wrote the marker was complete and was removing
        // the earlier export it replaced: its own files are the export now.
        if (!removeListed(setAsidePaths, error))
            return false;
        if (!writeMarker(plain, error))
            return false;
        removeJournal();
        listed = plain;
        return true;
    }

    if (underWay) {
        // Of the names the killed export planned, only those where the
        // file it noted in its journal still stands are its own: a name it
        // had not written yet may hold a file put there since.
        QHash<QString, Ptv::Core::FileDoor::FileIdentity> standing;
        for (const QString& file : std::as_const(plain)) {
            Ptv::Core::FileDoor::FileIdentity identity;
            errno = 0;
            if (Ptv::Core::FileDoor::identityBelow(m_folder, encoded(file), identity)) {
                standing.insert(file, identity);
            } else if (const QString cannotLook = Ptv::Core::FileDoorQt::lookFailure(errno); !cannotLook.isEmpty()) {
                // Neither the killed export's file nor one put there since.
                if (error)
                    *error = Ptv::Core::FileDoorQt::cannotLookAt(m_path + QLatin1Char('/') + file, cannotLook);
                return false;
            }
        }
        // Each removed only while it is still the file noted.
        const QSet<QString> noted = notedInJournal(standing);
        QStringList own;
        for (const QString& file : std::as_const(plain)) {
            if (noted.contains(file)) {
                own.append(file);
                if (!removeIfStill(file, standing.value(file), error))
                    return false;
            }
        }
        removeEmptyFoldersOf(own);
        // Marker and journal stay as they are until every file is back. A
        // file at the place of one set aside that is not the killed
        // export's was put there since: the earlier export stays aside.
        for (const QString& file : std::as_const(setAside)) {
            bool asideStands = false;
            bool placeStands = false;
            if (!looksBelow(setAsidePath(file), asideStands, error) || (asideStands && !looksBelow(file, placeStands, error)))
                return false;
            if (asideStands && placeStands) {
                if (error)
                    *error = QStringLiteral("Export folder %1 holds %2, which no earlier export wrote; the folder is "
                                            "left untouched")
                                 .arg(m_path, file);
                return false;
            }
            bool moved = false;
            if (!moveListed(setAsidePath(file), file, &moved, error))
                return false;
        }
        removeEmptyFoldersOf(setAsidePaths);
        // The folders it made for the files it planned go as well when left
        // empty, written or not: an export failing before it writes a file
        // would leave them, and an unmarked folder holding them is no
        // export's for the next one.
        removeEmptyFoldersOf(plain);
        if (setAside.isEmpty()) {
            // A first export taken back: no export is left.
            if (!removeMarker(error))
                return false;
        } else if (!writeMarker(setAside, error)) {
            return false;
        }
        removeJournal();
        listed = setAside;
        return true;
    }

    // Killed while it set the earlier export aside or wrote its own files:
    // each file of the earlier export is where it was set aside, or, not
    // set aside yet, in its place. Everything else the marker names is the
    // killed export's own, half written, and goes first to free the places.
    const QSet<QString> earlier(setAside.cbegin(), setAside.cend());
    QStringList own;
    for (const QString& file : std::as_const(plain)) {
        bool asideStands = false;
        if (earlier.contains(file) && !looksBelow(setAsidePath(file), asideStands, error))
            return false;
        if (!earlier.contains(file) || asideStands)
            own.append(file);
    }
    if (!removeListed(own, error))
        return false;
    // The marker is left as it is until every file is back: killed on the
    // way, the next export finds each file where this one stopped.
    for (const QString& file : std::as_const(setAside)) {
        bool moved = false;
        if (!moveListed(setAsidePath(file), file, &moved, error))
            return false;
    }
    removeEmptyFoldersOf(setAsidePaths);
    if (!writeMarker(setAside, error))
        return false;
    removeJournal();
    listed = setAside;
    return true;
}

bool ExportFolder::isOwnDoorFile(const QString& entry)
{
    // ".<marker or journal name>.kestrune-save-<pid>-<six>.tmp" and its
    // "-swap-" form, the door's files of a write of either: the folder's
    // lock held, no other write of them runs, in this process or another.
    if (!entry.endsWith(QStringLiteral(".tmp")))
        return false;
    for (const QString& name : {markerFileName(), journalFileName()}) {
        for (const QLatin1String mark : {QLatin1String(".kestrune-save-"), QLatin1String(".kestrune-swap-")}) {
            if (entry.startsWith(QLatin1Char('.') + name + mark))
                return true;
        }
    }
    return false;
}

bool ExportFolder::tidiedAtTop(QString* reason) const
{
    QStringList left;
    QStringList cannotLook;
    for (const QString& name : {journalFileName(), earlierExportFolderName()}) {
        bool stands = false;
        QString failure;
        if (!looksBelow(name, stands, &failure))
            cannotLook.append(failure);
        else if (stands)
            left.append(m_path + QLatin1Char('/') + name);
    }
    std::vector<std::string> names;
    if (!Ptv::Core::FileDoor::namesBelow(m_folder, std::string(), names)) {
        if (const QString failure = Ptv::Core::FileDoorQt::lookFailure(errno); !failure.isEmpty())
            cannotLook.append(Ptv::Core::FileDoorQt::cannotLookAt(m_path, failure));
    }
    for (const std::string& name : names) {
        const QString entry = Ptv::Core::FileDoorQt::decodedPath(name);
        if (isOwnDoorFile(entry))
            left.append(m_path + QLatin1Char('/') + entry);
    }
    if (left.isEmpty() && cannotLook.isEmpty())
        return true;
    if (reason) {
        QStringList said = cannotLook;
        if (!left.isEmpty())
            said.append(QStringLiteral("%1 could not be removed; it is removed at the next export into the folder")
                            .arg(left.join(QStringLiteral(", "))));
        *reason = said.join(QStringLiteral("; "));
    }
    return false;
}

bool ExportFolder::isStaleMarkerTemporary(const QString& entry)
{
    // ".<marker name>.<six letters or digits>.tmp", as the marker is
    // written beside its place.
    const QString prefix = QLatin1Char('.') + markerFileName() + QLatin1Char('.');
    const QString suffix = QStringLiteral(".tmp");
    constexpr qsizetype randomPartSize = 6;
    if (entry.size() != prefix.size() + randomPartSize + suffix.size() || !entry.startsWith(prefix)
        || !entry.endsWith(suffix))
        return false;
    const QString random = entry.mid(prefix.size(), randomPartSize);
    return std::all_of(random.cbegin(), random.cend(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    });
}

void ExportFolder::removeStaleTemporaries(const QStringList& listed) const
{
    // A file is written beside its place as ".<name>.<six letters or
    // digits>.tmp" (the name cut to its first 200 bytes) and renamed once
    // complete: what a killed export left of that form beside a file it
    // was writing is its own. Each folder is listed in the folder held,
    // reached through no link. The door's own files of saves that ended
    // (what a commit cut short swapped out among them) go by its sweep,
    // also when this export then refuses the folder before saving into it.
    Ptv::Core::FileDoor::removeStaleTemporariesIn(m_folder);
    constexpr qsizetype keptNameBytes = 200;
    constexpr qsizetype randomPartBytes = 6;
    QHash<QString, QSet<QByteArray>> namesByFolder;
    const auto add = [&](const QString& relative) {
        const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
        namesByFolder[slash < 0 ? QString() : relative.left(slash)].insert(
            QByteArray::fromStdString(encoded(relative.mid(slash + 1))).left(keptNameBytes));
    };
    add(markerFileName());
    add(journalFileName());
    for (const QString& relative : listed)
        add(relative);
    const QByteArray suffix = QByteArrayLiteral(".tmp");
    for (auto folder = namesByFolder.cbegin(); folder != namesByFolder.cend(); ++folder) {
        std::vector<std::string> entries;
        if (!Ptv::Core::FileDoor::namesBelow(m_folder, encoded(folder.key()), entries))
            continue;
        for (const std::string& entry : entries) {
            // The door's files of the marker and the journal go also when
            // their process still runs (this one): the lock held, no write
            // of them is under way.
            std::string reason;
            if (folder.key().isEmpty() && isOwnDoorFile(Ptv::Core::FileDoorQt::decodedPath(entry))) {
                if (Ptv::Core::FileDoor::kindBelow(m_folder, entry) == Kind::Regular)
                    Ptv::Core::FileDoor::removeFileBelow(m_folder, encoded(m_path), entry, reason);
                continue;
            }
            const QByteArray name = QByteArray::fromStdString(entry);
            const qsizetype kept = name.size() - 1 - 1 - randomPartBytes - suffix.size();
            if (kept <= 0 || !name.startsWith('.') || !name.endsWith(suffix) || name.at(kept + 1) != '.')
                continue;
            const QByteArray random = name.mid(kept + 2, randomPartBytes);
            if (!std::all_of(random.cbegin(), random.cend(),
                             [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
                continue;
            if (!folder.value().contains(name.mid(1, kept)))
                continue;
            const std::string relative = folder.key().isEmpty() ? entry : encoded(folder.key()) + '/' + entry;
            if (Ptv::Core::FileDoor::kindBelow(m_folder, relative) == Kind::Regular)
                Ptv::Core::FileDoor::removeFileBelow(m_folder, encoded(m_path), relative, reason);
        }
    }
}

bool ExportFolder::isSafeTarget(const QString& filePath, QString* why) const
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString cleaned = QDir::cleanPath(filePath);
    if (!contains(m_path, cleaned) || cleaned == m_path)
        return refuse(QStringLiteral("it is not inside the export folder %1").arg(m_path));
    const QString folder = QFileInfo(cleaned).path();
    // A folder that cannot be looked at (a failing disk, no descriptor
    // left) is not one reached through a link: each says so.
    errno = 0;
    const QString resolved = Ptv::Core::PathNames::canonical(folder);
    if (const QString cannotLook = resolved.isEmpty() ? Ptv::Core::FileDoorQt::lookFailure(errno) : QString(); !cannotLook.isEmpty())
        return refuse(QStringLiteral("its folder cannot be looked at: %1").arg(cannotLook));
    // Looked at after the path: a link met on the way is one below the
    // folder held only while the folder still stands at its name, else
    // the folder was moved away (and a link put there) before either look.
    if (QString cannotLook; !standsWhereHeld(&cannotLook))
        return refuse(notWhereHeld(cannotLook));
    if (resolved != folder)
        return refuse(QStringLiteral("the folder is reached through a symbolic link"));
    return true;
}

QString ExportFolder::notWhereHeld(const QString& cannotLook) const
{
    return cannotLook.isEmpty()
        ? QStringLiteral("Export folder %1 was moved or replaced while the export ran; nothing is written "
                         "through what stands at that name now")
              .arg(m_path)
        : QStringLiteral("Export folder %1 cannot be looked at: %2; nothing is written there").arg(m_path, cannotLook);
}

bool ExportFolder::standsWhereHeld(QString* cannotLook) const
{
    errno = 0;
    if (m_folder.standsAt(encoded(m_path)))
        return true;
    // The look failed (a failing disk, no descriptor left), or found
    // nothing there, a link or another folder.
    *cannotLook = Ptv::Core::FileDoorQt::lookFailure(errno);
    return false;
}

bool ExportFolder::makeFolderOf(const QString& filePath, QString* error) const
{
    const QString cleaned = QDir::cleanPath(filePath);
    if (!contains(m_path, cleaned) || cleaned == m_path) {
        if (error)
            *error = QStringLiteral("%1 is not inside the export folder %2").arg(filePath, m_path);
        return false;
    }
    const QString relative = QDir(m_path).relativeFilePath(QFileInfo(cleaned).path());
    std::string reason;
    Ptv::Core::FileDoor::MadeFolders made;
    if (relative != QLatin1String(".")
        && !Ptv::Core::FileDoor::makeFoldersBelow(m_folder, encoded(m_path), encoded(relative), made, reason)) {
        if (error)
            *error = Ptv::Core::PathNames::text(reason);
        return false;
    }
    if (QString cannotLook; !standsWhereHeld(&cannotLook)) {
        if (error)
            *error = notWhereHeld(cannotLook);
        return false;
    }
    return true;
}

Ptv::Core::FileDoor::BeforePlacing ExportFolder::journalOf(const QString& filePath) const
{
    const std::string relative = encodedName(QDir(m_path).relativeFilePath(QDir::cleanPath(filePath))).toStdString();
    // The journal opened when the export began, for as long as a save may
    // call this: each note is on disk before its file is placed.
    std::shared_ptr<Ptv::Core::JournalFile> journal = m_journal;
    const QString path = m_path + QLatin1Char('/') + journalFileName();
    std::shared_ptr<Noted> noted = m_noted;
    const QString written = QDir(m_path).relativeFilePath(QDir::cleanPath(filePath));
    return [journal, noted, written, relative, path](const Ptv::Core::FileDoor::FileIdentity& identity,
                                                     std::string& reason) {
        if (!journal || !noted) {
            reason = QStringLiteral("no export is under way in the folder of %1").arg(path).toStdString();
            return false;
        }
        const std::string line = std::to_string(identity.device) + ' ' + std::to_string(identity.inode) + ' '
            + std::to_string(identity.size) + ' ' + std::to_string(identity.modifiedSeconds) + ' '
            + std::to_string(identity.modifiedNanoseconds) + ' ' + std::to_string(identity.bornSeconds) + ' '
            + std::to_string(identity.bornNanoseconds) + ' ' + relative + '\n';
        if (journal->append(line, reason)) {
            const std::lock_guard<std::mutex> guard(noted->lock);
            noted->files.insert(written, identity);
            return true;
        }
        if (journal->wasReplaced())
            reason = QStringLiteral("the export journal %1 was replaced while the export ran; it is not written "
                                    "through, and the export is taken back")
                         .arg(path)
                         .toStdString();
        return false;
    };
}

bool ExportFolder::journalReplaced() const
{
    return m_journal && m_journal->wasReplaced();
}

QString ExportFolder::journalReplacedWhy() const
{
    // The journal stays in the folder held: found replaced at its path
    // while the folder no longer stands there, it went with the folder.
    if (QString cannotLook; !standsWhereHeld(&cannotLook) && cannotLook.isEmpty())
        return notWhereHeld(cannotLook);
    return QStringLiteral("The journal of the export into %1 was replaced while the export ran").arg(m_path);
}

bool ExportFolder::freeTargetBelow(const QString& to, QString& relative, QString* error) const
{
    const QString cleaned = QDir::cleanPath(to);
    if (!contains(m_path, cleaned) || cleaned == m_path) {
        if (error)
            *error = QStringLiteral("%1 is not inside the export folder %2").arg(to, m_path);
        return false;
    }
    relative = QDir(m_path).relativeFilePath(cleaned);
    bool stands = false;
    if (!looksBelow(relative, stands, error))
        return false;
    if (stands) {
        if (error)
            *error = QStringLiteral("%1 exists already").arg(to);
        return false;
    }
    return true;
}

bool ExportFolder::copyFileInto(const QString& from, const QString& to, QString* error) const
{
    // Into the folder held, through no link below it: the folders on its
    // way are opened from the folder down, so that one exchanged for a
    // link at any moment (and put back before the copy is placed) fails
    // the copy instead of leading it elsewhere.
    QString relative;
    if (!freeTargetBelow(to, relative, error))
        return false;
    std::string reason;
    if (checkSource(from, error)
        && Ptv::Core::FileDoor::copyFileBelow(encoded(from), m_folder, encoded(m_path), encoded(relative),
                                              Ptv::Core::FileDoor::Existing::Keep, reason, journalOf(to)))
        return true;
    if (error && !reason.empty())
        *error = Ptv::Core::PathNames::text(reason);
    return false;
}

bool ExportFolder::writeFileInto(const QString& to, const QByteArray& bytes, QString* error) const
{
    // As `copyFileInto`: saved into the folder of its way, opened from the
    // folder held down through no link and held from the open to the
    // commit.
    QString relative;
    if (!freeTargetBelow(to, relative, error))
        return false;
    std::string reason;
    if (Ptv::Core::FileDoor::writeFileBelow(m_folder, encoded(m_path), encoded(relative),
                                            std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                            Ptv::Core::FileDoor::Existing::Keep, reason, journalOf(to)))
        return true;
    if (error)
        *error = Ptv::Core::PathNames::text(reason);
    return false;
}

bool ExportFolder::resetJournal(QString* error)
{
    // Made new, never through what stood at its name, and held open for
    // the export: every note goes to the file made here.
    const QString path = m_path + QLatin1Char('/') + journalFileName();
    auto journal = std::make_shared<Ptv::Core::JournalFile>(m_folder.descriptor(), encoded(path),
                                                            (exportJournalSignature() + '\n').toStdString());
    if (journal->isOpen()) {
        m_journal = std::move(journal);
        m_noted = std::make_shared<Noted>();
        return true;
    }
    m_journal.reset();
    m_noted.reset();
    if (error)
        *error = QStringLiteral("Fail to write file %1: %2").arg(path, Ptv::Core::PathNames::text(journal->errorText()));
    return false;
}

bool ExportFolder::removeJournal(QString* reason) const
{
    return removeTop(journalFileName(), reason);
}

bool ExportFolder::removeMarker(QString* error) const
{
    QString reason;
    if (removeTop(markerFileName(), &reason))
        return true;
    if (error)
        *error = QStringLiteral("Fail to remove %1: %2").arg(m_path + QLatin1Char('/') + markerFileName(), reason);
    return false;
}

bool ExportFolder::removeTop(const QString& name, QString* reason) const
{
    std::string why;
    if (Ptv::Core::FileDoor::removeFileBelow(m_folder, encoded(m_path), encoded(name), why) != Below::Failed)
        return true;
    if (reason)
        *reason = Ptv::Core::PathNames::text(why);
    return false;
}

bool ExportFolder::looksBelow(const QString& relative, bool& stands, QString* error) const
{
    errno = 0;
    const Kind kind = Ptv::Core::FileDoor::kindBelow(m_folder, encoded(relative));
    const QString cannotLook = kind == Kind::Other ? Ptv::Core::FileDoorQt::lookFailure(errno) : QString();
    stands = kind != Kind::Missing;
    if (cannotLook.isEmpty())
        return true;
    if (error)
        *error = Ptv::Core::FileDoorQt::cannotLookAt(relative.isEmpty() ? m_path : m_path + QLatin1Char('/') + relative,
                                                     cannotLook);
    return false;
}

void ExportFolder::removeCreatedFolders()
{
    // The folder itself and those made above it, each only while it is the
    // folder made (and empty).
    const Ptv::Core::FileDoor::MadeFolders made = std::move(m_createdFolders);
    m_createdFolders = {};
    removeMadeFolders(m_path, made);
}

QSet<QString> ExportFolder::notedInJournal(const QHash<QString, Ptv::Core::FileDoor::FileIdentity>& standing) const
{
    QSet<QString> noted;
    std::string bytes;
    std::string reason;
    if (standing.isEmpty()
        || !Ptv::Core::FileDoor::readFileBelow(m_folder, encoded(m_path), encoded(journalFileName()), MaxExportJournalBytes,
                                               bytes, reason))
        return noted;
    // Read where it was read into: no second copy of a large file.
    const QByteArray text = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    const int version = versionOf(text, firstExportJournalSignature(), exportJournalSignature());
    if (version == 0 || !text.contains('\n'))
        return noted;
    // The last line is complete only when a newline ends it: one cut short
    // by a kill is no note. Only the files that stand at the names asked
    // for are looked up, whatever the journal holds.
    forEachLine(text, true, [&](QByteArrayView line) {
        qsizetype start = 0;
        bool ok = true;
        const auto field = [&] {
            const qsizetype space = line.indexOf(' ', start);
            if (space < 0) {
                ok = false;
                return QByteArrayView();
            }
            const QByteArrayView text = line.sliced(start, space - start);
            start = space + 1;
            return text;
        };
        const auto unsignedField = [&] {
            bool read = false;
            const std::uint64_t number = ok ? field().toULongLong(&read) : 0;
            ok = ok && read;
            return number;
        };
        const auto signedField = [&] {
            bool read = false;
            const std::int64_t number = ok ? field().toLongLong(&read) : 0;
            ok = ok && read;
            return number;
        };
        Ptv::Core::FileDoor::FileIdentity identity;
        identity.device = unsignedField();
        identity.inode = unsignedField();
        identity.size = unsignedField();
        identity.modifiedSeconds = signedField();
        const std::uint64_t modifiedNanoseconds = unsignedField();
        identity.bornSeconds = signedField();
        const std::uint64_t bornNanoseconds = unsignedField();
        identity.modifiedNanoseconds = std::uint32_t(modifiedNanoseconds);
        identity.bornNanoseconds = std::uint32_t(bornNanoseconds);
        QString relative;
        if (!ok || modifiedNanoseconds != identity.modifiedNanoseconds || bornNanoseconds != identity.bornNanoseconds
            || !decodedName(line.sliced(start), version, relative))
            return;
        const auto file = standing.constFind(relative);
        if (file != standing.constEnd() && identity == file.value())
            noted.insert(file.key());
    });
    return noted;
}

bool ExportFolder::copyFile(const QString& from, const QString& to, QString* error)
{
    if (!checkSource(from, error))
        return false;
    const Ptv::Core::PathStatus target(to);
    if (target.exists() || target.isSymLink()) {
        if (error)
            *error = QStringLiteral("%1 exists already").arg(to);
        return false;
    }
    return Ptv::Core::FileDoorQt::copyFile(from, to, Ptv::Core::FileDoor::Existing::Keep, error);
}

bool ExportFolder::checkSource(const QString& from, QString* error)
{
    QString cannotLook;
    const Kind kind = Ptv::Core::FileDoorQt::kindOf(from, &cannotLook);
    if (kind == Kind::Regular)
        return true;
    if (error)
        *error = !cannotLook.isEmpty() ? QStringLiteral("%1 cannot be looked at: %2").arg(from, cannotLook)
            : kind == Kind::Missing   ? QStringLiteral("%1 does not exist").arg(from)
                                      : QStringLiteral("%1 is not a regular file").arg(from);
    return false;
}

bool ExportFolder::moveFile(const QString& from, const QString& to, QString* error)
{
    // Never replacing what appeared at the target since it was checked.
    const Ptv::Core::PathStatus source(from);
    if (source.isFile() && !source.isSymLink()) {
        QString reason;
        if (Ptv::Core::FileDoorQt::moveFile(from, to, &reason)) // file door: moved-file
            return true;
        // The move may have been done still (its folder could not be
        // flushed, nor the move be taken back): the door's reason says
        // where the file stands, the target is not one found taken.
        const Ptv::Core::PathStatus target(to);
        const Ptv::Core::PathStatus left(from);
        const bool taken = (target.exists() || target.isSymLink()) && (left.exists() || left.isSymLink());
        if (error)
            *error = taken ? QStringLiteral("%1 exists already").arg(to) : reason;
        return false;
    }
    // A link to a file: the link is taken aside in the folder it is found
    // in, held from here, the file it names copied and the link removed
    // there (put back when the copy fails), whatever is put at the
    // folder's name meanwhile.
    const QFileInfo link(from);
    const std::string shown = Ptv::Core::FileTree::resolveThroughExisting(encoded(link.absolutePath()));
    const std::string leaf = encoded(link.fileName());
    Ptv::Core::FileDoor::Folder held;
    std::string reason;
    const std::string aside = "." + leaf + ".moving-" + std::to_string(::getpid());
    if (!checkSource(from, error))
        return false;
    if (!held.open(shown, reason)) {
        if (error)
            *error = QStringLiteral("cannot move %1: %2").arg(from, Ptv::Core::PathNames::text(reason));
        return false;
    }
    if (Ptv::Core::FileDoor::moveFileBelow(held, shown, leaf, aside, reason) != Below::Done) {
        // A move that failed may have been done still (its folder could not
        // be flushed, nor the move be taken back): the link goes back to
        // its name, where nothing else took it meanwhile.
        std::string back;
        Ptv::Core::FileDoor::moveFileBelow(held, shown, aside, leaf, back);
        if (error)
            *error = QStringLiteral("cannot move %1: %2").arg(from, Ptv::Core::PathNames::text(reason));
        return false;
    }
    if (!copyFile(Ptv::Core::FileDoorQt::decodedPath(shown + "/" + aside), to, error)) {
        Ptv::Core::FileDoor::moveFileBelow(held, shown, aside, leaf, reason);
        return false;
    }
    Ptv::Core::FileDoor::removeFileBelow(held, shown, aside, reason);
    return true;
}

bool ExportFolder::readMarker(QStringList& listed, QString* unreadable) const
{
    listed.clear();
    // The marker itself, in the folder held: a link at its name is none.
    std::string bytes;
    std::string reason;
    if (!Ptv::Core::FileDoor::readFileBelow(m_folder, encoded(m_path), encoded(markerFileName()), MaxExportMarkerBytes, bytes,
                                            reason)) {
        // Nothing, a link or anything but a file there is no marker; a
        // file that cannot be read, or a name that cannot be looked at, is
        // one unread.
        errno = 0;
        const Kind kind = Ptv::Core::FileDoor::kindBelow(m_folder, encoded(markerFileName()));
        const QString cannotLook = kind == Kind::Other ? Ptv::Core::FileDoorQt::lookFailure(errno) : QString();
        if (kind == Kind::Regular)
            *unreadable = Ptv::Core::PathNames::text(reason);
        else if (!cannotLook.isEmpty())
            *unreadable = cannotLook;
        return false;
    }
    // Read where it was read into: no second copy of a large file.
    const QByteArray text = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    const int version = versionOf(text, firstExportMarkerSignature(), exportMarkerSignature());
    if (version == 0)
        return false;
    QSet<QString> seen;
    forEachLine(text, false, [&](QByteArrayView line) {
        QString relative;
        if (line.isEmpty() || !decodedName(line, version, relative))
            return;
        if (isPlainRelativePath(relative) && !seen.contains(relative)) {
            seen.insert(relative);
            listed.append(relative);
        }
    });
    return true;
}

bool ExportFolder::writeMarker(const QStringList& files, QString* error, bool underWay, QStringList* leftBeside) const
{
    const QString path = m_path + QLatin1Char('/') + markerFileName();
    QByteArray text = exportMarkerSignature() + '\n';
    if (underWay)
        text += encodedName(underWayFlagName()) + '\n';
    for (const QString& file : files)
        text += encodedName(file) + '\n';
    // In the folder held, at the marker's name itself: a link there is no
    // file of the export's, and fails the write.
    std::string reason;
    std::string notice;
    if (Ptv::Core::FileDoor::writeFileBelow(m_folder, encoded(m_path), encoded(markerFileName()), text.toStdString(),
                                            Ptv::Core::FileDoor::Existing::Replace, reason, {},
                                            leftBeside ? &notice : nullptr)) {
        if (leftBeside && !notice.empty())
            leftBeside->append(Ptv::Core::PathNames::text(notice));
        return true;
    }
    if (error)
        *error = QStringLiteral("Fail to write file %1: %2").arg(path, Ptv::Core::PathNames::text(reason));
    return false;
}

bool ExportFolder::removeListed(const QStringList& listed, QString* error) const
{
    const std::string folder = encoded(m_path);
    for (const QString& relative : listed) {
        // Looked at and removed in the folders opened from the folder held
        // through no link: a file reached through a link lies elsewhere and
        // is none of the export's business, whenever the link is put there.
        // A link is removed itself, never what it points to; a folder stays.
        std::string reason;
        if (Ptv::Core::FileDoor::removeFileBelow(m_folder, folder, encoded(relative), reason)
            == Below::Failed) {
            if (error)
                *error = QStringLiteral("Fail to remove %1 of an export: %2")
                             .arg(m_path + QLatin1Char('/') + relative, Ptv::Core::PathNames::text(reason));
            return false;
        }
    }
    removeEmptyFoldersOf(listed);
    return true;
}

bool ExportFolder::removeIfStill(const QString& relative, const Ptv::Core::FileDoor::FileIdentity& identity,
                                 QString* error) const
{
    std::string reason;
    if (Ptv::Core::FileDoor::removeFileBelowIf(m_folder, encoded(m_path), encoded(relative), identity, reason)
        != Below::Failed)
        return true;
    if (error)
        *error = QStringLiteral("Fail to remove %1 of an export: %2")
                     .arg(m_path + QLatin1Char('/') + relative, Ptv::Core::PathNames::text(reason));
    return false;
}

bool ExportFolder::removeWritten(const QStringList& written, QString* error) const
{
    QStringList unnoted;
    for (const QString& file : written) {
        Ptv::Core::FileDoor::FileIdentity identity;
        bool noted = false;
        if (m_noted) {
            const std::lock_guard<std::mutex> guard(m_noted->lock);
            const auto found = m_noted->files.constFind(file);
            noted = found != m_noted->files.constEnd();
            if (noted)
                identity = found.value();
        }
        if (!noted)
            unnoted.append(file);
        else if (!removeIfStill(file, identity, error))
            return false;
    }
    return removeListed(unnoted, error);
}

bool ExportFolder::moveListed(const QString& from, const QString& to, bool* moved, QString* error) const
{
    *moved = false;
    // In one step between folders opened from the folder held through no link (the
    // target's made where missing), replacing nothing: a file reached
    // through a link is left alone, a place taken or reached through one
    // fails the move.
    std::string reason;
    // Who the file is before it leaves: after a failed move only that file
    // at the new place counts as moved, not one another put there.
    Ptv::Core::FileDoor::FileIdentity leaving;
    const bool known = Ptv::Core::FileDoor::identityBelow(m_folder, encoded(from), leaving);
    switch (Ptv::Core::FileDoor::moveFileBelow(m_folder, encoded(m_path), encoded(from), encoded(to), reason)) {
    case Below::Done:
        *moved = true;
        return true;
    case Below::NothingThere:
    case Below::ThroughLink:
    case Below::Another:
        return true;
    case Below::Failed:
        break;
    }
    // A move whose folders could not be flushed after it was made (a
    // failing disk) stands all the same: the file is at its new place, not
    // known to be on disk there, and whoever put it there puts it back.
    // Only the file that left counts (the identity keeps its device, inode
    // and times through a rename); what cannot be told to be it is not.
    bool fromStands = true;
    QString ignored;
    Ptv::Core::FileDoor::FileIdentity arrived;
    *moved = known && looksBelow(from, fromStands, &ignored) && !fromStands
             && Ptv::Core::FileDoor::identityBelow(m_folder, encoded(to), arrived) && arrived == leaving;
    if (error)
        *error = QStringLiteral("Fail to move %1 of an export to %2: %3")
                     .arg(m_path + QLatin1Char('/') + from, m_path + QLatin1Char('/') + to, Ptv::Core::PathNames::text(reason));
    return false;
}

void ExportFolder::removeEmptyFoldersOf(const QStringList& listed) const
{
    QStringList folders;
    QSet<QString> seen;
    for (const QString& relative : listed) {
        for (qsizetype slash = relative.lastIndexOf(QLatin1Char('/')); slash > 0;
             slash = relative.lastIndexOf(QLatin1Char('/'), slash - 1)) {
            const QString folder = relative.left(slash);
            if (seen.contains(folder))
                break; // and so are the folders above it
            seen.insert(folder);
            folders.append(folder);
        }
    }
    // Deepest first; a folder that still holds something stays, and so
    // does one reached through a link. What killed saves left there does
    // not keep a folder.
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/')); });
    for (const QString& folder : std::as_const(folders))
        Ptv::Core::FileDoor::removeEmptyFolderBelow(m_folder, encoded(folder));
}

bool ExportFolder::isPlainRelativePath(const QString& relative)
{
    // No absolute path, resource path or drive letter.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.startsWith(QLatin1Char(':'))
        || (relative.size() > 1 && relative.at(1) == QLatin1Char(':')))
        return false;
    if (QDir::cleanPath(relative) != relative)
        return false;
    const QStringList parts = relative.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral("..")) && !parts.contains(QStringLiteral("."))
        && relative != markerFileName() && relative != journalFileName();
}

} // namespace Ptv::MVXDataControl
