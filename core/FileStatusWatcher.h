#pragma once

#include <memory>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Ptv::Core {

/// Tells its owner when one file changes on disk: when it starts or stops
/// existing, becomes writable or read-only, gets a new modification time or
/// a new size, with one signal per changed property and a summary signal
/// for changed content. It watches the file and its folder, re-reads the
/// status on the global thread pool after every notification and compares
/// on its own thread; results of older readings never replace newer ones.
class FileStatusWatcher : public QObject
{
    Q_OBJECT
public:
    explicit FileStatusWatcher(const QString& filePath, QObject* parent = nullptr);
    explicit FileStatusWatcher(QObject* parent = nullptr);
    ~FileStatusWatcher() override;

    QString filePath() const;
    /// Watches another file; its status is taken at once, with no signal.
    void setFilePath(const QString& path);

    /// True while no status has been taken.
    bool exists() const;
    /// True while no status has been taken.
    bool isWritable() const;
    /// Invalid while no status has been taken.
    QDateTime lastModified() const;
    /// -1 while no status has been taken.
    qint64 fileSize() const;

    /// Delay in milliseconds between a notification and its evaluation.
    void setInterval(int milliseconds);
    /// Stops watching the file and its folder (the path stays).
    void removeWatchedPaths();

    /// The file's absolute path, then its ancestors up to the first one that
    /// is an existing folder (or the root); empty for an empty path.
    static QStringList getWatchedPaths(const QString& path);

Q_SIGNALS:
    void lastModifiedChanged();
    void existChanged(bool exists);
    void isWritableChanged(bool writable);
    void fileSizeChanged(qint64 size);
    void fileContentChanged();

private Q_SLOTS:
    void onEvalFileStatusFinished();
    void onFileChanged(const QString& filePath);
    void onDirectoryChanged(const QString& directoryPath);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Ptv::Core
