#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <memory>

namespace Ptv::Core {

class AbstractFileSystemWatcher;

/// Process-wide owner of the one platform file-system watcher.
///
/// Shares the watch of each path between all clients (`FileSystemWatcher`)
/// through a reference-counted handle, re-arms watches that the platform
/// watcher has dropped or that are left on what a path led to before (a link
/// replaced by a file, or pointed elsewhere) and forwards every notification
/// to all clients, for every watched path that leads to the file or folder
/// that changed. It is registered in the component table on first use.
class FileSystemWatcherMgr : public QObject
{
    Q_OBJECT
public:
    class Impl;
    /// The manager's lock and its state, shared with the handles it issued.
    struct Shared;

    /// Watch of one path, shared by every client that watches it. The path
    /// leaves the platform watcher when the last handle goes. A handle may
    /// go on any thread and outlive the manager: the manager's end waits
    /// for a handle that is going, and a handle going later does nothing.
    struct PathHandle
    {
        PathHandle(std::shared_ptr<Shared> shared, const QString& path);
        ~PathHandle();
        PathHandle(const PathHandle&) = delete;
        PathHandle& operator=(const PathHandle&) = delete;

        QString path;

    private:
        std::shared_ptr<Shared> m_shared;
    };

    /// A manager over the given watcher implementation, or over a
    /// `DefaultFileSystemWatcher` when none is given.
    explicit FileSystemWatcherMgr(QSharedPointer<AbstractFileSystemWatcher> watcher = {});
    ~FileSystemWatcherMgr() override;

    /// The registered manager, created and registered on first use.
    static QSharedPointer<FileSystemWatcherMgr> instance();

    /// The shared handle of a path, arming the path on first request; a
    /// fresh one while the path's previous handle is being destroyed (on
    /// another thread). Never null.
    QSharedPointer<PathHandle> watchPath(const QString& path);
    /// Drops the path from the table and the platform watcher; handles
    /// already issued stay valid.
    void removePath(const QString& path);

Q_SIGNALS:
    void directoryChanged(const QString& path);
    void fileChanged(const QString& path);

private:
    std::unique_ptr<Impl> impl;
};

} // namespace Ptv::Core
