#include "platform/DirectoryWatcher.h"
#include "core/PathNames.h"

#include "core/FirstFailure.h"
#include "core/LifeGuard.h"

#include <QFile>
#include <QHash>

#if defined(Q_OS_LINUX)
#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <sys/inotify.h>
#include <unistd.h>
#else
#include <QFileSystemWatcher>
#endif

namespace Ptv::Platform {

#if defined(Q_OS_LINUX)

struct DirectoryWatcher::Impl
{
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    /// The kernel keeps one watch per folder, however many paths lead to it
    /// (a folder and a link to it): every one of them is told of its events.
    QHash<int, QStringList> pathsByWatch;
    QHash<QString, int> watchByPath;

    ~Impl()
    {
        notifier.reset();
        if (fd >= 0)
            ::close(fd);
    }

    /// Drops a watch the kernel has ended.
    void forget(int wd)
    {
        const auto found = pathsByWatch.find(wd);
        if (found == pathsByWatch.end())
            return;
        for (const QString& path : std::as_const(found.value()))
            watchByPath.remove(path);
        pathsByWatch.erase(found);
    }

    /// Takes the path off its watch; the watch ends with its last path.
    void release(const QString& path)
    {
        const auto found = watchByPath.find(path);
        if (found == watchByPath.end())
            return;
        const int wd = found.value();
        watchByPath.erase(found);
        const auto paths = pathsByWatch.find(wd);
        if (paths != pathsByWatch.end()) {
            paths->removeAll(path);
            if (!paths->isEmpty())
                return;
            pathsByWatch.erase(paths);
        }
        ::inotify_rm_watch(fd, wd);
    }
};

DirectoryWatcher::DirectoryWatcher(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>())
{
    d->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (d->fd < 0)
        return;
    d->notifier = std::make_unique<QSocketNotifier>(d->fd, QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this, [this] {
        // Events are read whole: the buffer holds at least one event with
        // the longest name.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = ::read(d->fd, buffer, sizeof(buffer));
            if (length <= 0)
                break;
            // Folders of the entries reported, then the whole-folder reports;
            // signals go out after the buffer is parsed (receivers may add
            // or remove watches).
            QList<QPair<QString, QString>> entries;
            QStringList folders;
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                offset += ssize_t(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    for (const QStringList& paths : std::as_const(d->pathsByWatch))
                        folders.append(paths);
                    continue;
                }
                const QStringList paths = d->pathsByWatch.value(event->wd);
                if (paths.isEmpty())
                    continue;
                if (event->len > 0 && event->name[0] != '\0') {
                    const QString name = Ptv::Core::PathNames::text(event->name);
                    for (const QString& folder : paths)
                        entries.append({folder, name});
                    continue;
                }
                if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                    if (event->mask & IN_IGNORED)
                        d->forget(event->wd);
                    else if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                        // The folder is gone (or elsewhere): its watch ends.
                        ::inotify_rm_watch(d->fd, event->wd);
                        d->forget(event->wd);
                    }
                }
                folders.append(paths);
            }
            // A receiver may end the watcher: nothing of it is read after.
            // One that throws silences no later announcement; the first
            // exception leaves at the end.
            const Ptv::Core::LifeGuard alive(this);
            Ptv::Core::FirstFailure failure;
            for (const auto& entry : std::as_const(entries)) {
                failure.run([&] { Q_EMIT entryChanged(entry.first, entry.second); });
                if (!alive)
                    return failure.rethrow();
            }
            folders.removeDuplicates();
            for (const QString& folder : std::as_const(folders)) {
                failure.run([&] { Q_EMIT directoryChanged(folder); });
                if (!alive)
                    break;
            }
            failure.rethrow();
        }
    });
}

DirectoryWatcher::~DirectoryWatcher() = default;

bool DirectoryWatcher::addDirectory(const QString& path)
{
    if (d->fd < 0 || path.isEmpty())
        return false;
    const uint32_t mask = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                          IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    // Asked again for a path it watches, the kernel answers the same watch
    // while the path leads to the same folder, and a new one once it leads
    // to another (a link pointed elsewhere): the path moves to that one.
    const int wd = ::inotify_add_watch(d->fd, Ptv::Core::PathNames::bytes(path).c_str(), mask);
    const auto known = d->watchByPath.constFind(path);
    if (known != d->watchByPath.cend() && known.value() == wd)
        return true;
    d->release(path);
    if (wd < 0)
        return false;
    d->pathsByWatch[wd].append(path);
    d->watchByPath.insert(path, wd);
    return true;
}

void DirectoryWatcher::removeDirectory(const QString& path)
{
    d->release(path);
}

QStringList DirectoryWatcher::directories() const
{
    return d->watchByPath.keys();
}

#else

// Elsewhere Qt's watcher reports a folder as a whole; Windows groups the
// watches of one folder into one handle already.
struct DirectoryWatcher::Impl
{
    QFileSystemWatcher watcher;
};

DirectoryWatcher::DirectoryWatcher(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>())
{
    connect(&d->watcher, &QFileSystemWatcher::directoryChanged, this, &DirectoryWatcher::directoryChanged);
}

DirectoryWatcher::~DirectoryWatcher() = default;

bool DirectoryWatcher::addDirectory(const QString& path)
{
    if (path.isEmpty())
        return false;
    return d->watcher.directories().contains(path) || d->watcher.addPath(path);
}

void DirectoryWatcher::removeDirectory(const QString& path)
{
    d->watcher.removePath(path);
}

QStringList DirectoryWatcher::directories() const
{
    return d->watcher.directories();
}

#endif

} // namespace Ptv::Platform
