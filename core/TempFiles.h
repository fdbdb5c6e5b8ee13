#pragma once

#include "core/LazySignal.h"

#include <QString>

#include <memory>

namespace Ptv::Core {

class FileLock;

/// Owner of the process's temporary directory.
///
/// Each process works in a private folder of its own (owner-only access,
/// unpredictable name) made at start inside the application's temporary
/// folder (system temporary folder / organisation / application). The
/// process holds a lock on a file in its folder while it lives; at start the
/// folders of runs that ended without removing theirs (killed) are removed:
/// only real folders of this user, never through a link, and never one whose
/// lock is still held by a live run. At exit only this process's folder is
/// removed. The directory can be moved elsewhere by a client;
/// sub-folders and time-stamped file paths are handed out inside it. Logs
/// under "TempFiles".
class TempFiles
{
public:
    /// Makes a private folder inside the given application temporary folder.
    /// The process uses `instance`; tests may build their own.
    explicit TempFiles(const QString& applicationTempDir = defaultTempDirPath());
    ~TempFiles();

    TempFiles(const TempFiles&) = delete;
    TempFiles& operator=(const TempFiles&) = delete;

    /// The process-wide object, built on first use.
    static TempFiles& instance();

    /// The application's temporary folder: the system temporary folder, the
    /// organisation name, then the application name.
    static QString defaultTempDirPath();

    /// The private folder made at construction (removed at exit).
    QString processTempDirPath() const { return defaultDir; }
    /// The temporary directory in use.
    QString tempDirPath() const { return currentDir; }

    /// The folder `name` inside the current directory, created when missing
    /// (an empty name is the current directory itself); empty on failure.
    QString createTempDir(const QString& name);
    /// A path for `fileName` inside the folder `dirName` (created when
    /// missing), the first "%TIMESTAMP%" replaced by the time in hexadecimal
    /// milliseconds. The file itself is not created.
    QString createTempFilePath(const QString& fileName, const QString& dirName);
    /// Makes the path the current directory when it is a writable folder or
    /// can be created; false (and nothing changed) otherwise.
    bool setTempDir(const QString& path);
    /// Removes a folder with everything in it, with log lines.
    bool deleteDirectory(const QString& path);

    /// Emitted whenever the temporary directory changes, once the change is
    /// made. A slot may destroy this object: no further slot is called. A
    /// slot's exception reaches the caller of `setTempDir` (which answered
    /// true had it returned) and ends the emission: the later slots do not
    /// hear that change.
    LazySignal<void()> tempDirChanged;

private:
    class MakingClaim;
    /// Makes the private folder; `making` takes the run's claim on the
    /// application folder, when the folder is made there.
    QString makePrivateDir(const QString& applicationTempDir, std::unique_ptr<MakingClaim>& making);
    /// Takes the lock of the private folder for the life of this object.
    void lockPrivateDir();
    /// Removes the run folders in the application folder whose lock nobody
    /// holds and, when `sweepCutShort` and no other run is making its
    /// folder there, those a run killed between the making of its folder
    /// and its lock left (holding nothing, or the lock file under its
    /// passing name).
    void removeEndedRunDirs(const QString& applicationDir, bool sweepCutShort);

    /// The application temporary folder asked for, for messages.
    QString applicationDir;
    QString defaultDir;
    QString currentDir;
    /// The process that made the run's folder, which alone removes it.
    long long ownerProcess = 0;
    std::unique_ptr<FileLock> runLock;
};

} // namespace Ptv::Core
