#include "core/FileSystemWatcherMgr.h"
#include "core/PathNames.h"

#include "core/ComponentsTable.h"
#include "core/DefaultFileSystemWatcher.h"
#include "core/FirstFailure.h"
#include "core/LifeGuard.h"
#include "core/UrlUtils.h"

#include <QFileInfo>
#include <QHash>
#include <QMultiHash>
#include <QSet>
#include <QWeakPointer>

#include <mutex>

namespace Ptv::Core {

namespace {

/// What a path leads to on disk: the file or folder at the end of its
/// links, and its kind. The platform watcher arms what a path resolves to
/// when it is added (a link's target, not the link): once that changes, the
/// watch is on the wrong object, however long that object lives.
struct PathResolution
{
    /// Empty while nothing exists there (a missing path or a dangling link).
    QString target;
    enum Kind : unsigned char { Missing, File, Folder, Other } kind = Missing;

    static PathResolution of(const QString& path)
    {
        PathResolution resolution;
        const QFileInfo info(path);
        if (!info.exists())
            return resolution;
        resolution.target = Ptv::Core::PathNames::canonical(path);
        resolution.kind = info.isDir() ? Folder : info.isFile() ? File : Other;
        return resolution;
    }

    bool operator==(const PathResolution& other) const { return kind == other.kind && target == other.target; }
};

} // namespace

struct FileSystemWatcherMgr::Shared
{
    /// A standard mutex, whose locking the thread sanitizer sees (it does
    /// not see inside Qt's).
    std::recursive_mutex mutex;
    /// Null once the manager has ended.
    Impl* impl = nullptr;
};

class FileSystemWatcherMgr::Impl : public QObject
{
    Q_OBJECT
public:
    Impl(FileSystemWatcherMgr* owner, QSharedPointer<AbstractFileSystemWatcher> implementation)
        : QObject(nullptr)
        , owner(owner)
        , watcher(implementation ? std::move(implementation)
                                 : QSharedPointer<AbstractFileSystemWatcher>(new DefaultFileSystemWatcher()))
    {
        connect(watcher.data(), &AbstractFileSystemWatcher::fileChanged, this, &Impl::onFileChanged);
        connect(watcher.data(), &AbstractFileSystemWatcher::directoryChanged, this, &Impl::onDirectoryChanged);
        shared->impl = this;
    }

    ~Impl() override
    {
        {
            // Waits for a handle going on another thread; those going later
            // find no manager.
            const std::lock_guard<std::recursive_mutex> lock(shared->mutex);
            shared->impl = nullptr;
        }
        handles.clear();
        watcher.reset();
    }

    /// Arms the path and notes what it resolves to now. Mutex held.
    void arm(const QString& path)
    {
        watcher->addPath(path);
        note(path, PathResolution::of(path));
    }

    /// Disarms the path. Mutex held.
    void disarm(const QString& path)
    {
        forget(path);
        watcher->removePath(path);
    }

    /// The paths the platform watcher holds, as sets: one event looks up
    /// every watched path below a folder in them. Mutex held.
    struct ArmedPaths
    {
        QSet<QString> directories;
        QSet<QString> files;

        bool contains(const QString& path) const { return directories.contains(path) || files.contains(path); }
    };
    ArmedPaths armedPaths() const
    {
        ArmedPaths armed;
        const QStringList directories = watcher->directories();
        const QStringList files = watcher->files();
        armed.directories = QSet<QString>(directories.cbegin(), directories.cend());
        armed.files = QSet<QString>(files.cbegin(), files.cend());
        return armed;
    }

    /// Arms the path again when the platform watcher dropped it, or when it
    /// resolves to another file or folder than when it was armed (a link
    /// replaced by a file, or pointed elsewhere). Mutex held.
    void rearmIfStale(const QString& path, const ArmedPaths& armed)
    {
        if (!armed.contains(path)) {
            arm(path);
            return;
        }
        const auto noted = resolutions.constFind(path);
        const PathResolution now = PathResolution::of(path);
        if (noted != resolutions.cend() && noted.value() == now)
            return;
        watcher->removePath(path);
        watcher->addPath(path);
        note(path, now);
    }

    /// The other watched paths that led to the same file or folder as the
    /// path when they were armed. The platform watcher keeps one watch for
    /// all of them and reports its changes for one path only. Mutex held.
    QStringList sharing(const QString& path) const
    {
        const auto noted = resolutions.constFind(path);
        if (noted == resolutions.cend() || noted->target.isEmpty())
            return {};
        QStringList others;
        for (auto it = pathsByTarget.constFind(noted->target); it != pathsByTarget.cend() && it.key() == noted->target;
             ++it) {
            if (it.value() != path)
                others.append(it.value());
        }
        return others;
    }

    void onFileChanged(const QString& path)
    {
        QStringList reported{path};
        {
            const std::lock_guard<std::recursive_mutex> lock(shared->mutex);
            // A late notification of a path that nobody watches any more
            // arms nothing.
            if (handles.contains(path)) {
                // The watch that fired is the one the paths shared until now.
                reported += sharing(path);
                ArmedPaths armed = armedPaths();
                // A file notification re-arms what the folders hold too.
                armed.directories.clear();
                for (const QString& each : std::as_const(reported))
                    rearmIfStale(each, armed);
            }
        }
        // A receiver may end the manager, or throw: the later paths are
        // announced all the same, and the first exception then leaves.
        const LifeGuard alive(this);
        FirstFailure failure;
        for (const QString& each : std::as_const(reported)) {
            failure.run([&] { Q_EMIT fileChanged(each); });
            if (!alive)
                break;
        }
        failure.rethrow();
    }

    void onDirectoryChanged(const QString& path)
    {
        QStringList reported{path};
        {
            const std::lock_guard<std::recursive_mutex> lock(shared->mutex);
            const ArmedPaths armed = armedPaths();
            if (handles.contains(path))
                reported += sharing(path);
            if (!armed.directories.contains(path)) {
                if (handles.contains(path))
                    arm(path);
                else
                    watcher->addPath(path);
            }

            // Paths that vanished with the folder and exist again are armed
            // again (the platform watcher drops a deleted file for good), and
            // so are paths that lead elsewhere now: a link replaced or
            // pointed at another file leaves the old watch on the old target,
            // which still exists, and every later change of what the path
            // names would go unseen.
            for (const QString& each : std::as_const(reported)) {
                const QString folder = UrlUtils::normalizeDriveLetter(each);
                for (auto it = handles.cbegin(); it != handles.cend(); ++it) {
                    if (UrlUtils::isSubPath(UrlUtils::normalizeDriveLetter(it.key()), folder))
                        rearmIfStale(it.key(), armed);
                }
            }
        }
        const LifeGuard alive(this);
        FirstFailure failure;
        for (const QString& each : std::as_const(reported)) {
            failure.run([&] { Q_EMIT directoryChanged(each); });
            if (!alive)
                break;
        }
        failure.rethrow();
    }

    FileSystemWatcherMgr* owner;
    const std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    QSharedPointer<AbstractFileSystemWatcher> watcher;
    QHash<QString, QWeakPointer<PathHandle>> handles;
    /// What each armed path resolved to when it was armed.
    QHash<QString, PathResolution> resolutions;
    /// The armed paths by the file or folder they resolved to.
    QMultiHash<QString, QString> pathsByTarget;

private:
    /// Notes what the path resolves to. Mutex held.
    void note(const QString& path, const PathResolution& resolution)
    {
        forget(path);
        resolutions.insert(path, resolution);
        if (!resolution.target.isEmpty())
            pathsByTarget.insert(resolution.target, path);
    }

    void forget(const QString& path)
    {
        const auto noted = resolutions.constFind(path);
        if (noted == resolutions.cend())
            return;
        if (!noted->target.isEmpty())
            pathsByTarget.remove(noted->target, path);
        resolutions.erase(noted);
    }

Q_SIGNALS:
    void directoryChanged(const QString& path);
    void fileChanged(const QString& path);
};

FileSystemWatcherMgr::PathHandle::PathHandle(std::shared_ptr<Shared> shared, const QString& path)
    : path(path)
    , m_shared(std::move(shared))
{
}

FileSystemWatcherMgr::PathHandle::~PathHandle()
{
    const std::lock_guard<std::recursive_mutex> lock(m_shared->mutex);
    Impl* impl = m_shared->impl;
    if (!impl)
        return;
    // The manager may have dropped the path and issued a new handle for it
    // since; that watch is not ours to end.
    const auto found = impl->handles.constFind(path);
    if (found != impl->handles.cend()) {
        if (!found.value().toStrongRef().isNull())
            return;
        impl->handles.erase(found);
    }
    impl->disarm(path);
}

FileSystemWatcherMgr::FileSystemWatcherMgr(QSharedPointer<AbstractFileSystemWatcher> watcher)
    : QObject(nullptr)
    , impl(std::make_unique<Impl>(this, std::move(watcher)))
{
    connect(impl.get(), &Impl::fileChanged, this, &FileSystemWatcherMgr::fileChanged);
    connect(impl.get(), &Impl::directoryChanged, this, &FileSystemWatcherMgr::directoryChanged);
}

FileSystemWatcherMgr::~FileSystemWatcherMgr() = default;

QSharedPointer<FileSystemWatcherMgr> FileSystemWatcherMgr::instance()
{
    // One manager, also when several threads ask first.
    return ComponentsTable::getOrAddComponent<FileSystemWatcherMgr>([] { return new FileSystemWatcherMgr(); });
}

QSharedPointer<FileSystemWatcherMgr::PathHandle> FileSystemWatcherMgr::watchPath(const QString& path)
{
    const std::lock_guard<std::recursive_mutex> lock(impl->shared->mutex);
    const auto found = impl->handles.constFind(path);
    if (found != impl->handles.cend()) {
        if (QSharedPointer<PathHandle> live = found.value().toStrongRef())
            return live;
        // The last handle is going (its destructor waits for the mutex on
        // another thread): a fresh one takes the watch over, and the going
        // one, finding it, leaves the path armed.
    }
    impl->arm(path);
    QSharedPointer<PathHandle> handle(new PathHandle(impl->shared, path));
    impl->handles.insert(path, handle.toWeakRef());
    return handle;
}

void FileSystemWatcherMgr::removePath(const QString& path)
{
    const std::lock_guard<std::recursive_mutex> lock(impl->shared->mutex);
    impl->handles.remove(path);
    impl->disarm(path);
}

} // namespace Ptv::Core

#include "FileSystemWatcherMgr.moc"
