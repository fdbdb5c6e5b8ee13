#include "core/TempFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/file.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/ApplicationVersion.h"
#include "core/FileDoor.h"
#include "core/FileDoorQt.h"
#include "core/FileLock.h"
#include "core/FileTree.h"
#include "core/FolderPath.h"
#include "core/Log.h"
#include "core/System.h"

namespace Ptv::Core {

namespace {

const QString category = QStringLiteral("TempFiles");
const QString runDirPrefix = QStringLiteral("run-");
// The lock file of a run folder; it appears under this name only once its
// lock is held.
const char* const runLockName = ".run.lock";
// Its name while it is made (see `FileLock::publishHeld`).
const char* const passingRunLockName = ".run.lock.new";
// The claims of runs making their folders: a file ".making-<process>-<n>"
// in the application folder, locked by a run from before it makes its
// folder until that folder's lock is taken (see `MakingClaim`).
const char* const makingClaimPrefix = ".making-";

#ifdef Q_OS_UNIX
/// The names in the folder open at the descriptor (not "." and ".."); false
/// when it cannot be listed.
bool namesIn(int folder, std::vector<std::string>& names)
{
    const int listed = ::dup(folder);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr; // file door: run-folder-cut-short
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return false;
    }
    // A read that fails ends the listing as its end does: told apart by errno.
    errno = 0;
    while (const dirent* entry = ::readdir(entries)) { // file door: run-folder-cut-short
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    const bool whole = errno == 0;
    ::closedir(entries);
    return whole;
}

/// Whether the run folder open at the descriptor holds no lock file and
/// nothing but what a run killed while it made its folder leaves: nothing,
/// or the lock file under its passing name.
bool isMakingCutShort(int folder)
{
    std::vector<std::string> names;
    return namesIn(folder, names)
        && std::all_of(names.cbegin(), names.cend(), [](const std::string& name) { return name == passingRunLockName; });
}

/// Whether a run is making its folder in the application folder open at
/// the descriptor now: a claim of one is locked. The claims of runs that
/// ended (killed while they made their folders) are removed.
bool isAnyFolderBeingMade(int parent)
{
    std::vector<std::string> names;
    if (!namesIn(parent, names))
        return true;
    std::vector<std::string> claims;
    for (const std::string& name : names)
        if (name.rfind(makingClaimPrefix, 0) == 0)
            claims.push_back(name);
    bool making = false;
    for (const std::string& claim : claims) {
        const std::unique_ptr<FileLock> ended = FileLock::takeAbandoned(parent, claim, ::getuid());
        if (!ended) {
            // Held, or no claim file of this user: a folder may be on its way.
            making = true;
            continue;
        }
        ::unlinkat(parent, claim.c_str(), 0); // file door: run-folder-claim-removal
    }
    return making;
}

/// Removes the run folder at the path, its lock file last: everything else
/// in it first, the lock file only once all of that is gone, then the
/// folder. A run killed at any point of it, or whose removals fail, leaves
/// what a later sweep takes: the folder with its lock file (nobody holds
/// its lock once the run ended), or an empty folder; never content without
/// a lock file, which no sweep can tell from a folder being made. The
/// folder is held from the start and removed where it is, links inside
/// removed, not followed; with `expected` it must be that folder (the one a
/// sweep looked at and locked), so that a folder put at the name since is
/// left as it is.
bool removeRunFolder(const QString& path, const struct stat* expected = nullptr)
{
    const std::string held = FileTree::resolveThroughExisting(FileDoorQt::encodedPath(path));
    FileDoor::Folder folder;
    std::string reason;
    if (!folder.open(held, reason)) {
        struct stat gone {};
        return ::lstat(held.c_str(), &gone) != 0 && errno == ENOENT;
    }
    struct stat now {};
    if (::fstat(folder.descriptor(), &now) != 0
        || (expected && (now.st_dev != expected->st_dev || now.st_ino != expected->st_ino)))
        return false;
    // Listed through a descriptor that reads: the held folder's own one
    // only finds its way.
    std::vector<std::string> names;
    const int listing = ::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); // file door: run-folder-removal
    bool emptied = listing >= 0 && namesIn(listing, names);
    if (listing >= 0)
        ::close(listing);
    for (const std::string& name : names) {
        if (name == runLockName)
            continue;
        struct stat entry {};
        if (::fstatat(folder.descriptor(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            emptied = emptied && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(entry.st_mode))
            emptied = FileTree::remove(folder, held, name, reason) && emptied;
        else if (::unlinkat(folder.descriptor(), name.c_str(), 0) != 0 && errno != ENOENT) // file door: run-folder-removal
            emptied = false;
    }
    const bool unlocked =
        emptied && (::unlinkat(folder.descriptor(), runLockName, 0) == 0 || errno == ENOENT); // file door: run-folder-removal
    return unlocked && FileTree::remove(folder, held, reason);
}
#endif

} // namespace

/// The claim of a run on the application folder while it makes its own
/// folder there and locks it: a new file locked at once and removed once
/// the folder is locked. A sweep that finds no claim held takes a run
/// folder without a lock file for one whose run was killed while it made
/// it; one that finds a claim held leaves such folders alone.
class TempFiles::MakingClaim
{
public:
    explicit MakingClaim(const QString& applicationDir)
    {
#ifdef Q_OS_UNIX
        m_folder = ::open(FileDoorQt::encodedPath(applicationDir).c_str(), // file door: run-folder-claim
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        for (int attempt = 0; m_folder >= 0 && m_descriptor < 0 && attempt < 100; ++attempt) {
            m_name = std::string(makingClaimPrefix) + std::to_string(::getpid()) + "-" + std::to_string(attempt);
            const int descriptor = ::openat(m_folder, m_name.c_str(), // file door: run-folder-claim
                                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (descriptor < 0) {
                if (errno == EEXIST)
                    continue;
                break;
            }
            // A sweep may have taken the claim for an ended one between its
            // making and its lock: held, it must still stand at its name.
            struct stat held {};
            struct stat standing {};
            if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::fstat(descriptor, &held) == 0
                && ::fstatat(m_folder, m_name.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0
                && held.st_dev == standing.st_dev && held.st_ino == standing.st_ino) {
                m_descriptor = descriptor;
                break;
            }
            ::close(descriptor);
        }
#endif
    }
    ~MakingClaim()
    {
#ifdef Q_OS_UNIX
        if (m_descriptor >= 0) {
            ::unlinkat(m_folder, m_name.c_str(), 0); // file door: run-folder-claim-removal
            ::close(m_descriptor);
        }
        if (m_folder >= 0)
            ::close(m_folder);
#endif
    }
    MakingClaim(const MakingClaim&) = delete;
    MakingClaim& operator=(const MakingClaim&) = delete;

    bool isHeld() const { return m_descriptor >= 0; }

private:
    int m_folder = -1;
    int m_descriptor = -1;
    std::string m_name;
};

namespace {

/// The system temporary folder, absolute; empty when it is not an existing
/// folder (TMPDIR naming nothing, or a file). Qt answers an empty path then,
/// which every join would take for the current folder.
QString systemTempFolder()
{
    const QString path = QDir::tempPath();
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return QString();
    return QFileInfo(path).absoluteFilePath();
}

/// The system temporary folder as configured, existing or not, for
/// messages and the application folder's name: TMPDIR, else /tmp.
QString configuredTempFolder()
{
    const QString configured = qEnvironmentVariable("TMPDIR");
    return QDir::cleanPath(configured.isEmpty() ? QStringLiteral("/tmp") : configured);
}

/// True for a real folder (not a link) that belongs to this user, so that
/// nobody else can swap what lies inside it.
bool isTrustedFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return false;
#ifdef Q_OS_UNIX
    if (info.ownerId() != ::getuid())
        return false;
#endif
    return true;
}

/// Creates the folder level by level below the system temporary folder,
/// refusing any level that is a link or belongs to someone else. A folder
/// outside the system temporary folder is created with its parents and
/// checked itself.
bool makeTrustedFolder(const QString& path)
{
    // Without a system temporary folder nothing is made: a relative level
    // would land in the current folder.
    const QString systemTemp = systemTempFolder();
    if (systemTemp.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QString prefix = systemTemp.endsWith(QLatin1Char('/')) ? systemTemp : systemTemp + QLatin1Char('/');
    if (!path.startsWith(prefix)) {
        QDir().mkpath(path); // file door: run-folder-make
        return isTrustedFolder(path);
    }
    QString folder = systemTemp;
    const QStringList levels = path.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& level : levels) {
        folder = QDir(folder).absoluteFilePath(level);
        const QFileInfo info(folder);
        if (!info.exists() && !info.isSymLink() && !QDir().mkdir(folder) && !QFileInfo(folder).isDir()) // file door: run-folder-make
            return false;
        if (!isTrustedFolder(folder))
            return false;
    }
    return true;
}

} // namespace

TempFiles::TempFiles(const QString& applicationTempDir)
    : applicationDir(QDir::cleanPath(QFileInfo(applicationTempDir).absoluteFilePath()))
    , ownerProcess(static_cast<long long>(::getpid()))
{
    // The folder is made and locked under a claim on the application
    // folder (see `MakingClaim`), let go before the others are swept.
    std::unique_ptr<MakingClaim> making;
    defaultDir = makePrivateDir(applicationTempDir, making);
    if (!defaultDir.isEmpty())
        lockPrivateDir();
    const bool claimed = making && making->isHeld();
    making.reset();
    if (!defaultDir.isEmpty()) {
        const QString parent = QFileInfo(defaultDir).absolutePath();
        if (parent == QFileInfo(applicationTempDir).absoluteFilePath())
            removeEndedRunDirs(parent, claimed);
    }
    setTempDir(defaultDir);
}

TempFiles::~TempFiles()
{
    // Ended in a process forked from the one that made it (which shares
    // its lock): the run's folder and its lock stay that process's.
    if (static_cast<long long>(::getpid()) != ownerProcess) {
        static_cast<void>(runLock.release());
        return;
    }
    if (!defaultDir.isEmpty() && currentDir == defaultDir) {
#ifdef Q_OS_UNIX
        // Its lock file last, while its lock is still held.
        Log::info(category, QStringLiteral("Delete directory '%1'").arg(defaultDir));
        Log::info(category, removeRunFolder(defaultDir) ? QStringLiteral("   Done.") : QStringLiteral("   Failed."));
#else
        deleteDirectory(defaultDir);
#endif
    }
    runLock.reset();
}

void TempFiles::lockPrivateDir()
{
#ifdef Q_OS_UNIX
    // Locked under a passing name, then renamed: whoever sees the lock file
    // under its name finds it locked.
    runLock = FileLock::publishHeld(
        FileDoorQt::encodedPath(QDir(defaultDir).filePath(QString::fromLatin1(runLockName))),
        FileDoorQt::encodedPath(QDir(defaultDir).filePath(QStringLiteral(".run.lock.new"))));
#endif
}

void TempFiles::removeEndedRunDirs(const QString& applicationDir, bool sweepCutShort)
{
#ifdef Q_OS_UNIX
    const int parent = ::open(FileDoorQt::encodedPath(applicationDir).c_str(), // file door: run-folder-sweep
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (parent < 0)
        return;
    const QString own = QFileInfo(defaultDir).fileName();
    const QStringList names = QDir(applicationDir)
                                  .entryList({runDirPrefix + QLatin1Char('*')}, // file door: run-folders
                                             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    // Looked at after the listing: a run making a folder listed holds its
    // claim still, or has locked its folder.
    const bool noneBeingMade = sweepCutShort && !isAnyFolderBeingMade(parent);
    for (const QString& name : names) {
        if (name == own)
            continue;
        const std::string entry = FileDoorQt::encodedPath(name);
        struct stat before {};
        if (::fstatat(parent, entry.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(before.st_mode)
            || before.st_uid != ::getuid())
            continue;
        const int folder = ::openat(parent, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); // file door: run-folder-sweep
        if (folder < 0)
            continue;
        struct stat opened {};
        const bool same = ::fstat(folder, &opened) == 0 && opened.st_dev == before.st_dev
            && opened.st_ino == before.st_ino;
        // A folder without a lock file is one being made, or one of a
        // program that did not lock its folders: left alone, unless no run
        // is making its folder now and it holds nothing but what a making
        // cut short leaves (nothing, or the lock file under its passing
        // name).
        const std::unique_ptr<FileLock> ended = same ? FileLock::takeAbandoned(folder, runLockName, ::getuid()) : nullptr;
        if (ended || (same && noneBeingMade && isMakingCutShort(folder))) {
            // Removed while the lock is held, in the folder looked at and
            // locked: a folder put at its name since is left.
            const QString path = QDir(applicationDir).filePath(name);
            if (removeRunFolder(path, &opened))
                Log::info(category, QStringLiteral("Removed the temporary folder '%1' of a run that ended").arg(path));
        }
        ::close(folder);
    }
    ::close(parent);
#else
    Q_UNUSED(applicationDir);
#endif
}

TempFiles& TempFiles::instance()
{
    static TempFiles files;
    return files;
}

QString TempFiles::defaultTempDirPath()
{
    // Named below the configured folder also when it does not exist: the
    // name then only serves messages, and nothing is made there.
    const QString system = systemTempFolder();
    const QDir temp(system.isEmpty() ? configuredTempFolder() : system);
    const QString organization = temp.absoluteFilePath(ApplicationVersion::organizationName());
    return QDir(organization).absoluteFilePath(ApplicationVersion::applicationName());
}

QString TempFiles::makePrivateDir(const QString& applicationTempDir, std::unique_ptr<MakingClaim>& making)
{
    // The application folder has a predictable name in a shared place: use
    // it only when every level of it below the system temporary folder is a
    // real folder of this user (links are not followed), else fall back to
    // the system temporary folder itself.
    QString parent = QFileInfo(applicationTempDir).absoluteFilePath();
    const QString system = systemTempFolder();
    if (system.isEmpty()) {
        // No folder to make it in (TMPDIR names nothing, or a file): the
        // process has no temporary directory, and nothing is made anywhere
        // else in its place.
        Log::error(category, QStringLiteral("Fail to create directory '%1': the system temporary folder '%2' is not a "
                                            "folder")
                                 .arg(QDir(parent).absoluteFilePath(QStringLiteral("run-XXXXXX")),
                                      configuredTempFolder()));
        return QString();
    }
    if (!makeTrustedFolder(parent)) {
        Log::warning(category, QStringLiteral("Temporary folder '%1' is not a private folder of this user; "
                                              "using '%2' instead")
                                   .arg(parent, system));
        parent = system;
    } else {
        making = std::make_unique<MakingClaim>(parent);
    }

    // mkdtemp: a new folder with an unpredictable name and owner-only
    // access, never an existing one.
    const QString pattern = QDir(parent).absoluteFilePath(QStringLiteral("run-XXXXXX"));
    QTemporaryDir dir(pattern); // file door: run-folder-unique
    if (!dir.isValid()) {
        Log::error(category, QStringLiteral("Fail to create directory '%1': %2").arg(pattern, dir.errorString()));
        return QString();
    }
    dir.setAutoRemove(false);
    return QFileInfo(dir.path()).absoluteFilePath();
}

bool TempFiles::deleteDirectory(const QString& path)
{
    Log::info(category, QStringLiteral("Delete directory '%1'").arg(path));
    const bool removed = System::removeDirectoryRecursively(path); // file door: delete-directory
    Log::info(category, removed ? QStringLiteral("   Done.") : QStringLiteral("   Failed."));
    return removed;
}

bool TempFiles::setTempDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (absolute == currentDir)
        return true;

    const QFileInfo info(absolute);
    if (info.exists()) {
        if (!info.isDir()) {
            Log::warning(category, QStringLiteral("Can't set the file path '%1' as temporary directory").arg(absolute));
            return false;
        }
        if (!info.isWritable()) {
            Log::warning(category,
                         QStringLiteral("Can't set a non writable directory as temporary directory ('%1')").arg(absolute));
            return false;
        }
    } else if (QString reason; !FolderPath::make(absolute, &reason)) { // file door: run-folder-make
        Log::warning(category, QStringLiteral("Fail to create directory '%1': %2").arg(absolute, reason));
        return false;
    }

    currentDir = absolute;
    Log::info(category, QStringLiteral("Set new temporary directory to '%1'").arg(absolute));
    tempDirChanged();
    return true;
}

QString TempFiles::createTempDir(const QString& name)
{
    if (currentDir.isEmpty()) {
        // No temporary directory: nothing is made, least of all in the
        // current folder, which an empty directory would stand for.
        Log::error(category, QStringLiteral("Fail to create temp path '%1': there is no temporary directory")
                                 .arg(QDir(applicationDir).absoluteFilePath(name)));
        return QString();
    }
    const QString path = QDir(currentDir).absoluteFilePath(name);
    if (QFileInfo(path).isDir())
        return path;
    QString reason;
    if (FolderPath::make(path, &reason)) // file door: run-folder-make
        return path;
    Log::error(category, QStringLiteral("Fail to create temp path '%1': %2").arg(path, reason));
    return QString();
}

QString TempFiles::createTempFilePath(const QString& fileName, const QString& dirName)
{
    const QString folder = createTempDir(dirName);
    QString name = fileName;
    const QString marker = QStringLiteral("%TIMESTAMP%");
    const qsizetype at = name.indexOf(marker);
    if (at >= 0)
        name.replace(at, marker.size(), QString::number(QDateTime::currentMSecsSinceEpoch(), 16));
    return QDir(folder).absoluteFilePath(name);
}

} // namespace Ptv::Core
