#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace Ptv::Core {

/// Interface of a platform file-system watcher implementation, owned by the
/// process-wide watcher manager.
class AbstractFileSystemWatcher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~AbstractFileSystemWatcher() override = default;

    /// Starts watching a path (a refused path is silently ignored).
    virtual void addPath(const QString& path) = 0;
    /// Stops watching a path.
    virtual void removePath(const QString& path) = 0;
    /// The files being watched.
    virtual QStringList files() const = 0;
    /// The directories being watched.
    virtual QStringList directories() const = 0;

Q_SIGNALS:
    void fileChanged(const QString& path);
    void directoryChanged(const QString& path);
};

} // namespace Ptv::Core
