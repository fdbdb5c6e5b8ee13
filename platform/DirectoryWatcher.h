#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

namespace Ptv::Platform {

/// Watches folders, one platform watch per folder, and reports changes of
/// the entries inside them: created, deleted, renamed, written or with new
/// attributes. Where the platform names the entry (Linux inotify), the
/// report carries its name; otherwise the whole folder is reported as
/// changed. A file inside a watched folder therefore needs no watch of its
/// own. Notifications are delivered on the thread that owns the watcher; a
/// receiver may delete the watcher, which then reports nothing more.
class DirectoryWatcher : public QObject
{
    Q_OBJECT
public:
    explicit DirectoryWatcher(QObject* parent = nullptr);
    ~DirectoryWatcher() override;

    /// Starts watching an existing folder (the path is used as given);
    /// false when it cannot be watched. Watching a folder twice, or through
    /// two paths (a folder and a link to it), is one watch, and each path is
    /// told of its changes. A path added again that leads to another folder
    /// now (a link pointed elsewhere) is moved to that folder.
    bool addDirectory(const QString& path);
    void removeDirectory(const QString& path);
    /// The folders watched now.
    QStringList directories() const;

Q_SIGNALS:
    /// Something happened to the entry of that name inside the folder.
    void entryChanged(const QString& directory, const QString& name);
    /// The folder changed in a way that names no entry, or went away (its
    /// watch then ends).
    void directoryChanged(const QString& directory);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Ptv::Platform
