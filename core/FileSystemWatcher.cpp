/*
 * Filters the shared manager's notifications down to the paths this object holds and either passes
 * them on at once or delays them with Qt timers. A manager signal reaches notify(), which drops
 * paths missing from the table, then emits directly or starts a timer whose expiry emits from
 * timerEvent(). Two maps must stay in step: a non-zero timer id in a path's entry has a row in the
 * timers map, which leads from the id back to path and kind.
 */
#include "core/FileSystemWatcher.h"

#include "core/FileSystemWatcherMgr.h"

#include <QCoreApplication>
#include <QHash>
#include <QSharedPointer>
#include <QTimerEvent>

#include <utility>

namespace Ptv::Core {

namespace {
constexpr int FileKind = 0;
constexpr int DirectoryKind = 1;
} // namespace

struct FileSystemWatcher::PathEntry
{
    // Holding this keeps the path watched; erasing the entry gives up only this object's share.
    QSharedPointer<FileSystemWatcherMgr::PathHandle> handle;
    /// Pending timers of the two notification kinds; 0 when none.
    int fileTimerId = 0;
    int directoryTimerId = 0;

    int& timerId(int kind) { return kind == FileKind ? fileTimerId : directoryTimerId; }
};

struct FileSystemWatcher::Private
{
    QHash<QString, QSharedPointer<PathEntry>> table;
    /// The path and kind of every pending timer.
    QHash<int, std::pair<QString, int>> timers;
    int interval = 0;
};

FileSystemWatcher::FileSystemWatcher(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    if (!QCoreApplication::instance())
        return;
    if (const QSharedPointer<FileSystemWatcherMgr> manager = FileSystemWatcherMgr::instance()) {
        connect(manager.data(), &FileSystemWatcherMgr::fileChanged, this, &FileSystemWatcher::onFileChanged);
        connect(manager.data(), &FileSystemWatcherMgr::directoryChanged, this,
                &FileSystemWatcher::onDirectoryChanged);
    }
}

FileSystemWatcher::~FileSystemWatcher() = default;

bool FileSystemWatcher::addPath(const QString& path)
{
    if (d->table.contains(path))
        return true;
    const QSharedPointer<FileSystemWatcherMgr> manager = FileSystemWatcherMgr::instance();
    if (!manager)
        return false;
    QSharedPointer<FileSystemWatcherMgr::PathHandle> handle = manager->watchPath(path);
    if (!handle)
        return false;
    auto entry = QSharedPointer<PathEntry>::create();
    entry->handle = std::move(handle);
    d->table.insert(path, entry);
    return true;
}

void FileSystemWatcher::addPaths(const QStringList& paths)
{
    for (const QString& path : paths)
        addPath(path);
}

void FileSystemWatcher::removePath(const QString& path)
{
    const auto found = d->table.find(path);
    if (found == d->table.end())
        return;
    // Both timers go before the entry that holds their ids: timerEvent() emits for a row in the
    // timers map even when the path has left the table.
    for (int* id : {&found.value()->fileTimerId, &found.value()->directoryTimerId}) {
        if (*id != 0) {
            killTimer(*id);
            d->timers.remove(*id);
            *id = 0;
        }
    }
    d->table.erase(found);
}

void FileSystemWatcher::removePaths(const QStringList& paths)
{
    for (const QString& path : paths)
        removePath(path);
}

QStringList FileSystemWatcher::paths() const
{
    return d->table.keys();
}

void FileSystemWatcher::setInterval(int milliseconds)
{
    d->interval = milliseconds;
}

void FileSystemWatcher::onFileChanged(const QString& filePath)
{
    notify(filePath, FileKind);
}

void FileSystemWatcher::onDirectoryChanged(const QString& directoryPath)
{
    notify(directoryPath, DirectoryKind);
}

void FileSystemWatcher::emitKind(const QString& path, int kind)
{
    if (kind == FileKind)
        Q_EMIT fileChanged(path);
    else
        Q_EMIT directoryChanged(path);
}

void FileSystemWatcher::notify(const QString& path, int kind)
{
    const auto found = d->table.constFind(path);
    if (found == d->table.cend())
        return;
    if (d->interval == 0) {
        emitKind(path, kind);
        return;
    }

    // Each kind has its own timer, so a folder notification does not postpone a file one for the
    // same path. With an interval of 100, file notifications at 0, 60 and 120 ms give one signal
    // at about 220 ms.
    int& id = found.value()->timerId(kind);
    if (id != 0) {
        killTimer(id);
        d->timers.remove(id);
        id = 0;
    }
    id = startTimer(d->interval, Qt::CoarseTimer);
    // Id 0 means that no timer could be started; emitting now keeps the notification from being
    // lost.
    if (id == 0)
        emitKind(path, kind);
    else
        d->timers.insert(id, {path, kind});
}

void FileSystemWatcher::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    const auto timer = d->timers.constFind(id);
    if (timer == d->timers.cend())
        return;
    // Copied, not referenced, because the erase below destroys the row.
    const auto [path, kind] = timer.value();
    d->timers.erase(timer);
    // Qt timers repeat until killed, and this one must fire once.
    killTimer(id);
    // Cleared before emitting, so that a receiver that calls removePath() does not find an id
    // already killed.
    if (const auto found = d->table.constFind(path); found != d->table.cend())
        found.value()->timerId(kind) = 0;
    emitKind(path, kind);
}

} // namespace Ptv::Core
