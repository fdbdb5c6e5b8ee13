#pragma once

#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Ptv::MVXDataControl {

/// Watches one file on disk for the resource resolvers: it tells when the
/// file starts or stops existing and when its content (size or modification
/// time) changes. The file is watched through the folder that holds it, or
/// through its nearest existing ancestor while that folder is missing, so
/// that a whole UDIM set in one folder costs one platform watch however many
/// tiles are watched. Reports of a burst of changes are merged over the
/// notify interval. A path holding "$(udim)" watches the set of its tile
/// files: it exists while one file of its folder matches it (the variable
/// read as any text), and every change of a matching file is a content
/// change. A root folder is never watched: a file whose nearest existing
/// folder is a root goes unwatched until a folder on its way is made. A file
/// that is a link is also watched through the folder of the file it leads to
/// (its rewrites happen there), and a link pointed at another file is a
/// content change. A watch may start from a status its owner took earlier
/// (when it read the file): what changed since then is reported like any
/// later change. Main thread only.
class ResourceFileWatch : public QObject
{
    Q_OBJECT
public:
    /// What is known of the watched file at one moment. For a tile set only
    /// `exists` counts.
    struct Status
    {
        bool exists = false;
        qint64 size = -1;
        QDateTime lastModified;
        /// The file the path leads to (canonical); empty when it does not
        /// exist.
        QString target;

        bool operator==(const Status& other) const = default;
    };

    /// Starts watching the file, then takes its status (no signal). Given
    /// the status of an earlier moment, a difference from it is reported at
    /// the next merged report, as a change of the file.
    explicit ResourceFileWatch(const QString& filePath, const std::optional<Status>& since = std::nullopt);
    ~ResourceFileWatch() override;

    /// The status of the file (or tile set) of the path now.
    static Status statusOf(const QString& filePath);

    /// The path as given.
    const QString& filePath() const { return m_filePath; }
    /// The folder through which the file is watched now: the file's folder,
    /// or its nearest existing ancestor folder.
    const QString& watchedFolder() const { return m_folder; }
    bool exists() const { return m_status.exists; }

    /// Delay between a change on disk and its report, merging the changes in
    /// between (1000 ms unless set).
    static void setNotifyInterval(int milliseconds);
    static int notifyInterval();
    /// Folders watched on the platform now, and files watched through them.
    static int watchedFolderCount();
    static int watchCount();
    /// The folders the platform watches now (a root folder is never one).
    static QStringList platformWatchedFolders();

Q_SIGNALS:
    /// The file exists and its size or modification time changed (also when
    /// it has just appeared).
    void fileContentChanged();
    void existChanged(bool exists);

private:
    friend class ResourceFolderWatchRegistry;

    static Status readStatus(const QString& absolutePath, bool pattern);
    /// Reads the file's status and emits what changed.
    void refresh();

    QString m_filePath;
    /// Absolute, cleaned form of the path.
    QString m_absolutePath;
    QString m_folder;
    /// The entry of the watched folder that leads to the file (the file's
    /// name, or its missing first folder).
    QString m_entry;
    /// Where the file's links lead, when the file is a link: the folder
    /// (canonical) also watched for it and the target's name there; empty
    /// otherwise.
    QString m_targetFolder;
    QString m_targetEntry;
    /// The status at the last refresh (or the one the watch started from).
    Status m_status;
    /// Waiting in the registry for its merged report.
    bool m_scheduled = false;
    /// The path holds "$(udim)": the file name is a pattern of tile files.
    bool m_pattern = false;
};

} // namespace Ptv::MVXDataControl
