#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ptv::Core {

/// Client of the process-wide file-system watcher.
///
/// Keeps its own set of paths, lets through only the notifications that
/// concern them and, with a non-zero interval, coalesces a burst of
/// notifications for one path into one signal emitted `interval`
/// milliseconds after the last notification.
class FileSystemWatcher : public QObject
{
    Q_OBJECT
public:
    struct PathEntry;

    explicit FileSystemWatcher(QObject* parent = nullptr);
    ~FileSystemWatcher() override;

    /// Watches a path (used exactly as given); true when it is watched, also
    /// when it was already. A path that does not exist yet is accepted.
    bool addPath(const QString& path);
    void addPaths(const QStringList& paths);
    /// Forgets a path; a pending coalesced notification of it is dropped.
    void removePath(const QString& path);
    void removePaths(const QStringList& paths);
    /// The watched paths.
    QStringList paths() const;
    /// Coalescing interval in milliseconds for later notifications; 0 emits
    /// every notification at once.
    void setInterval(int milliseconds);

Q_SIGNALS:
    void directoryChanged(const QString& path);
    void fileChanged(const QString& path);

protected:
    void timerEvent(QTimerEvent* event) override;

private Q_SLOTS:
    void onFileChanged(const QString& filePath);
    void onDirectoryChanged(const QString& directoryPath);

private:
    struct Private;
    void notify(const QString& path, int kind);
    void emitKind(const QString& path, int kind);

    std::unique_ptr<Private> d;
};

} // namespace Ptv::Core
