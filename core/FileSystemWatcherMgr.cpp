#include "core/FileSystemWatcherMgr.h"

#include "core/ComponentsTable.h"
#include "core/DefaultFileSystemWatcher.h"
#include "core/UrlUtils.h"

#include <QHash>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QWeakPointer>

namespace Ptv::Core {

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
    }

    ~Impl() override
    {
        {
            QMutexLocker lock(&mutex);
            for (const QWeakPointer<PathHandle>& weak : std::as_const(handles)) {
                if (const QSharedPointer<PathHandle> handle = weak.toStrongRef())
                    handle->manager = nullptr;
            }
        }
        handles.clear();
        watcher.reset();
    }

    void onFileChanged(const QString& path)
    {
        {
            QMutexLocker lock(&mutex);
            if (!watcher->files().contains(path))
                watcher->addPath(path);
        }
        Q_EMIT fileChanged(path);
    }

    void onDirectoryChanged(const QString& path)
    {
        {
            QMutexLocker lock(&mutex);
            const QStringList directories = watcher->directories();
            const QStringList files = watcher->files();
            if (!directories.contains(path))
                watcher->addPath(path);

            // Paths that vanished with the folder and exist again are armed
            // again (the platform watcher drops a deleted file for good).
            const QString folder = UrlUtils::normalizeDriveLetter(path);
            for (auto it = handles.cbegin(); it != handles.cend(); ++it) {
                const QString& key = it.key();
                if (!UrlUtils::isSubPath(UrlUtils::normalizeDriveLetter(key), folder))
                    continue;
                if (!directories.contains(key) && !files.contains(key))
                    watcher->addPath(key);
            }
        }
        Q_EMIT directoryChanged(path);
    }

    FileSystemWatcherMgr* owner;
    QRecursiveMutex mutex;
    QSharedPointer<AbstractFileSystemWatcher> watcher;
    QHash<QString, QWeakPointer<PathHandle>> handles;

Q_SIGNALS:
    void directoryChanged(const QString& path);
    void fileChanged(const QString& path);
};

FileSystemWatcherMgr::PathHandle::PathHandle(FileSystemWatcherMgr* manager, const QString& path)
    : manager(manager)
    , path(path)
{
}

FileSystemWatcherMgr::PathHandle::~PathHandle()
{
    if (!manager)
        return;
    Impl* impl = manager->impl.get();
    QMutexLocker lock(&impl->mutex);
    // The manager may have dropped the path and issued a new handle for it
    // since; that watch is not ours to end.
    const auto found = impl->handles.constFind(path);
    if (found != impl->handles.cend()) {
        if (!found.value().toStrongRef().isNull())
            return;
        impl->handles.erase(found);
    }
    impl->watcher->removePath(path);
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
    if (QSharedPointer<FileSystemWatcherMgr> existing = ComponentsTable::getComponent<FileSystemWatcherMgr>())
        return existing;
    return ComponentsTable::addComponent(new FileSystemWatcherMgr());
}

QSharedPointer<FileSystemWatcherMgr::PathHandle> FileSystemWatcherMgr::watchPath(const QString& path)
{
    QMutexLocker lock(&impl->mutex);
    const auto found = impl->handles.constFind(path);
    if (found != impl->handles.cend())
        return found.value().toStrongRef();

    impl->watcher->addPath(path);
    QSharedPointer<PathHandle> handle(new PathHandle(this, path));
    impl->handles.insert(path, handle.toWeakRef());
    return handle;
}

void FileSystemWatcherMgr::removePath(const QString& path)
{
    QMutexLocker lock(&impl->mutex);
    impl->handles.remove(path);
    impl->watcher->removePath(path);
}

} // namespace Ptv::Core

#include "FileSystemWatcherMgr.moc"
