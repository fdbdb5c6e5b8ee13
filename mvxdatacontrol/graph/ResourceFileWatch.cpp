#include "mvxdatacontrol/graph/ResourceFileWatch.h"
#include "core/PathNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include "core/LifeGuard.h"
#include "platform/DirectoryWatcher.h"

namespace Ptv::MVXDataControl {

/// The folders watched for the resource file watches, each once, and the
/// watches waiting for their merged report.
class ResourceFolderWatchRegistry : public QObject
{
public:
    static ResourceFolderWatchRegistry* instance(bool create)
    {
        static QPointer<ResourceFolderWatchRegistry> registry;
        if (!registry && create)
            registry = new ResourceFolderWatchRegistry();
        return registry.data();
    }

    static int& interval()
    {
        static int milliseconds = 1000;
        return milliseconds;
    }

    void add(ResourceFileWatch* watch)
    {
        ++watchCount;
        place(watch);
    }

    void remove(ResourceFileWatch* watch)
    {
        --watchCount;
        if (watch->m_scheduled)
            pending.removeOne(watch);
        unplace(watch);
    }

    /// Puts the watch in the queue of the next merged report.
    void schedule(ResourceFileWatch* watch)
    {
        if (!watch->m_scheduled) {
            watch->m_scheduled = true;
            pending.append(watch);
        }
        if (!timer.isActive())
            timer.start(interval());
    }

    int folderCount() const { return int(folders.size()); }
    QStringList platformFolders() const { return directories.directories(); }
    int watchCount = 0;

    /// Whether a file name matches a tile file name pattern ("$(udim)" read
    /// as any text).
    static bool tileNameMatches(const QString& pattern, const QString& name)
    {
        QString expression = QRegularExpression::escape(pattern);
        expression.replace(QRegularExpression::escape(QStringLiteral("$(udim)")), QStringLiteral(".*"));
        return QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(name).hasMatch();
    }

    /// Whether a file of the folder matches the tile file name pattern.
    static bool tileFileExists(const QString& folder, const QString& pattern)
    {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System); // file door: watched-folder
        for (const QString& name : names) {
            if (tileNameMatches(pattern, name))
                return true;
        }
        return false;
    }

private:
    ResourceFolderWatchRegistry()
        : QObject(QCoreApplication::instance())
    {
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, [this] { flush(); });
        connect(&directories, &Ptv::Platform::DirectoryWatcher::entryChanged, this,
                [this](const QString& folder, const QString& name) {
                    const auto found = folders.constFind(folder);
                    if (found == folders.cend())
                        return;
                    const QList<ResourceFileWatch*> watches = found->values(name);
                    for (ResourceFileWatch* watch : watches)
                        schedule(watch);
                    const auto patterns = patternWatches.constFind(folder);
                    if (patterns == patternWatches.cend())
                        return;
                    const QList<ResourceFileWatch*> matching = *patterns;
                    for (ResourceFileWatch* watch : matching) {
                        if (tileNameMatches(watch->m_entry, name))
                            schedule(watch);
                    }
                });
        connect(&directories, &Ptv::Platform::DirectoryWatcher::directoryChanged, this, [this](const QString& folder) {
            const auto found = folders.constFind(folder);
            if (found == folders.cend())
                return;
            const QList<ResourceFileWatch*> watches = found->values();
            for (ResourceFileWatch* watch : watches)
                schedule(watch);
        });
    }

    /// The nearest existing folder above the absolute path, and the entry of
    /// it that leads to the path.
    static void anchor(const QString& absolutePath, QString& folder, QString& entry)
    {
        QString current = absolutePath;
        for (;;) {
            const QString parent = QFileInfo(current).absolutePath();
            if (parent == current || QFileInfo(parent).isDir()) {
                folder = parent;
                entry = QFileInfo(current).fileName();
                return;
            }
            current = parent;
        }
    }

    /// The folder (canonical) and the name of the file a link leads to,
    /// when the path is a link to an existing file; empty otherwise. A file
    /// reached through linked folders only is not a link: the folder's
    /// platform watch follows those.
    static void linkTarget(const QString& absolutePath, const QString& folder, const QString& entry,
                           QString& targetFolder, QString& targetEntry)
    {
        targetFolder.clear();
        targetEntry.clear();
        const QString target = Ptv::Core::PathNames::canonical(absolutePath);
        if (target.isEmpty())
            return;
        const QString canonicalFolder = Ptv::Core::PathNames::canonical(folder);
        if (!canonicalFolder.isEmpty() && target == QDir(canonicalFolder).filePath(entry))
            return;
        const QFileInfo info(target);
        targetFolder = info.absolutePath();
        targetEntry = info.fileName();
    }

    void enter(const QString& folder, const QString& entry, ResourceFileWatch* watch)
    {
        auto found = folders.find(folder);
        if (found == folders.end())
            found = folders.insert(folder, {});
        found->insert(entry, watch);
        // Also when the folder was known: its platform watch may have ended
        // with a folder that was removed and made again.
        watchFolder(folder);
    }

    void leave(const QString& folder, const QString& entry, ResourceFileWatch* watch)
    {
        const auto found = folders.find(folder);
        if (found == folders.end())
            return;
        found->remove(entry, watch);
        if (found->isEmpty()) {
            directories.removeDirectory(folder);
            folders.erase(found);
        }
    }

    void place(ResourceFileWatch* watch)
    {
        anchor(watch->m_absolutePath, watch->m_folder, watch->m_entry);
        if (watch->m_pattern && watch->m_entry.contains(QLatin1String("$(udim)")))
            patternWatches[watch->m_folder].append(watch);
        enter(watch->m_folder, watch->m_entry, watch);
        if (!watch->m_pattern)
            linkTarget(watch->m_absolutePath, watch->m_folder, watch->m_entry, watch->m_targetFolder,
                       watch->m_targetEntry);
        if (!watch->m_targetFolder.isEmpty())
            enter(watch->m_targetFolder, watch->m_targetEntry, watch);
    }

    /// A root folder is never watched: every change anywhere on the volume
    /// would wake the watches (a deep path of missing folders would lead
    /// there).
    void watchFolder(const QString& folder)
    {
        if (!QDir(folder).isRoot())
            directories.addDirectory(folder);
    }

    void unplace(ResourceFileWatch* watch)
    {
        const auto patterns = patternWatches.find(watch->m_folder);
        if (patterns != patternWatches.end()) {
            patterns->removeAll(watch);
            if (patterns->isEmpty())
                patternWatches.erase(patterns);
        }
        if (!watch->m_targetFolder.isEmpty())
            leave(watch->m_targetFolder, watch->m_targetEntry, watch);
        watch->m_targetFolder.clear();
        watch->m_targetEntry.clear();
        leave(watch->m_folder, watch->m_entry, watch);
    }

    void flush()
    {
        QList<QPointer<ResourceFileWatch>> watches;
        watches.reserve(pending.size());
        for (ResourceFileWatch* watch : std::as_const(pending)) {
            watch->m_scheduled = false;
            watches.append(watch);
        }
        pending.clear();
        for (const QPointer<ResourceFileWatch>& watch : std::as_const(watches)) {
            // A receiver woken by an earlier report may have deleted it.
            if (!watch)
                continue;
            // A folder on the way may have appeared or gone: watch through
            // the nearest existing one. A link may lead elsewhere now, or
            // the file may have become a link or stopped being one.
            QString folder;
            QString entry;
            anchor(watch->m_absolutePath, folder, entry);
            QString targetFolder;
            QString targetEntry;
            if (!watch->m_pattern)
                linkTarget(watch->m_absolutePath, folder, entry, targetFolder, targetEntry);
            if (folder != watch->m_folder || entry != watch->m_entry || targetFolder != watch->m_targetFolder ||
                targetEntry != watch->m_targetEntry) {
                unplace(watch);
                place(watch);
            } else {
                watchFolder(folder);
                if (!targetFolder.isEmpty())
                    watchFolder(targetFolder);
            }
            watch->refresh();
        }
    }

    Ptv::Platform::DirectoryWatcher directories;
    /// Watched folder -> (entry name -> watches).
    QHash<QString, QMultiHash<QString, ResourceFileWatch*>> folders;
    /// Watched folder -> the tile pattern watches placed in it.
    QHash<QString, QList<ResourceFileWatch*>> patternWatches;
    QList<ResourceFileWatch*> pending;
    QTimer timer;
};

ResourceFileWatch::ResourceFileWatch(const QString& filePath, const std::optional<Status>& since)
    : m_filePath(filePath)
    , m_absolutePath(QDir::cleanPath(QFileInfo(filePath).absoluteFilePath()))
    , m_pattern(QFileInfo(filePath).fileName().contains(QLatin1String("$(udim)")))
{
    // Watched before the status is taken: a change in between is reported.
    ResourceFolderWatchRegistry* registry = ResourceFolderWatchRegistry::instance(true);
    registry->add(this);
    m_status = readStatus(m_absolutePath, m_pattern);
    // What changed since the owner's status is told like a later change.
    if (since && *since != m_status) {
        m_status = *since;
        registry->schedule(this);
    }
}

ResourceFileWatch::~ResourceFileWatch()
{
    if (ResourceFolderWatchRegistry* registry = ResourceFolderWatchRegistry::instance(false))
        registry->remove(this);
}

ResourceFileWatch::Status ResourceFileWatch::statusOf(const QString& filePath)
{
    return readStatus(QDir::cleanPath(QFileInfo(filePath).absoluteFilePath()),
                      QFileInfo(filePath).fileName().contains(QLatin1String("$(udim)")));
}

ResourceFileWatch::Status ResourceFileWatch::readStatus(const QString& absolutePath, bool pattern)
{
    Status status;
    const QFileInfo info(absolutePath);
    if (pattern) {
        status.exists = ResourceFolderWatchRegistry::tileFileExists(info.absolutePath(), info.fileName());
        return status;
    }
    status.exists = info.exists();
    if (status.exists) {
        status.size = info.size();
        status.lastModified = info.lastModified();
        status.target = Ptv::Core::PathNames::canonical(absolutePath);
    }
    return status;
}

void ResourceFileWatch::refresh()
{
    const Status status = readStatus(m_absolutePath, m_pattern);
    const bool existenceChanged = status.exists != m_status.exists;
    // A tile set is scheduled for a change of a matching file (or of the way
    // to its folder): a content change while one exists. A link pointed at
    // another file changes the content even when both files have the same
    // size and time.
    const bool contentChanged = status.exists && (m_pattern || status != m_status);
    m_status = status;

    const Ptv::Core::LifeGuard alive(this);
    if (existenceChanged)
        Q_EMIT existChanged(status.exists);
    if (alive && contentChanged)
        Q_EMIT fileContentChanged();
}

void ResourceFileWatch::setNotifyInterval(int milliseconds)
{
    ResourceFolderWatchRegistry::interval() = qMax(0, milliseconds);
}

int ResourceFileWatch::notifyInterval()
{
    return ResourceFolderWatchRegistry::interval();
}

int ResourceFileWatch::watchedFolderCount()
{
    const ResourceFolderWatchRegistry* registry = ResourceFolderWatchRegistry::instance(false);
    return registry ? registry->folderCount() : 0;
}

QStringList ResourceFileWatch::platformWatchedFolders()
{
    const ResourceFolderWatchRegistry* registry = ResourceFolderWatchRegistry::instance(false);
    return registry ? registry->platformFolders() : QStringList();
}

int ResourceFileWatch::watchCount()
{
    const ResourceFolderWatchRegistry* registry = ResourceFolderWatchRegistry::instance(false);
    return registry ? registry->watchCount : 0;
}

} // namespace Ptv::MVXDataControl
