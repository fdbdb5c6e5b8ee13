#include "platform/DirectoryWatcher.h"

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
    QHash<int, QString> pathByWatch;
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
        const auto found = pathByWatch.find(wd);
        if (found == pathByWatch.end())
            return;
        watchByPath.remove(found.value());
        pathByWatch.erase(found);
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
                    for (const QString& folder : std::as_const(d->pathByWatch))
                        folders.append(folder);
                    continue;
                }
                const QString folder = d->pathByWatch.value(event->wd);
                if (folder.isEmpty())
                    continue;
                if (event->len > 0 && event->name[0] != '\0') {
                    entries.append({folder, QFile::decodeName(event->name)});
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
                folders.append(folder);
            }
            for (const auto& entry : std::as_const(entries))
                Q_EMIT entryChanged(entry.first, entry.second);
            folders.removeDuplicates();
            for (const QString& folder : std::as_const(folders))
                Q_EMIT directoryChanged(folder);
        }
    });
}

DirectoryWatcher::~DirectoryWatcher() = default;

bool DirectoryWatcher::addDirectory(const QString& path)
{
    if (d->fd < 0 || path.isEmpty())
        return false;
    if (d->watchByPath.contains(path))
        return true;
    const uint32_t mask = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                          IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    const int wd = ::inotify_add_watch(d->fd, QFile::encodeName(path).constData(), mask);
    if (wd < 0)
        return false;
    // One folder reached through two paths shares the kernel's watch: the
    // later path names it.
    if (const QString previous = d->pathByWatch.value(wd); !previous.isEmpty())
        d->watchByPath.remove(previous);
    d->pathByWatch.insert(wd, path);
    d->watchByPath.insert(path, wd);
    return true;
}

void DirectoryWatcher::removeDirectory(const QString& path)
{
    const auto found = d->watchByPath.find(path);
    if (found == d->watchByPath.end())
        return;
    const int wd = found.value();
    d->watchByPath.erase(found);
    d->pathByWatch.remove(wd);
    ::inotify_rm_watch(d->fd, wd);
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
