#pragma once

#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "mvxdatacontrol/graph/ResourceFileWatch.h"
#include "mvxdatacontrol/resources/Resolver.h"

namespace Ptv::MVXDataControl {

class ResourceListener;

/// The bytes of one resource of a package for one UV tile: the linked file
/// (with "$(udim)" expanded for the tile) or the data embedded in the
/// package. The bytes are loaded on first demand and kept; a linked file is
/// watched on disk so that a change reloads the bytes and tells the users
/// (`changed`); new bytes are written back by `commit`, to the linked file
/// (atomically) or into the embedded data as an undoable modification.
/// Created and shared per tile by the resource's `ResourceListener`.
class ResourceResolver : public QObject, public Resolver
{
    Q_OBJECT
public:
    ResourceResolver(const ResourceBox& resource, const Ptv::Core::UVTileCoordinate& tile);
    ~ResourceResolver() override;

    /// The bytes, loaded first when none are held; empty (with the warning
    /// "Unreachable resource") when nothing can be read.
    QByteArray getContent();
    /// Whether bytes are held; loads nothing.
    bool hasContent() const { return !m_content.isEmpty(); }
    /// Replaces the held bytes, to be written by `commit`; emits nothing.
    void setContent(const QByteArray& content);
    /// Drops the held bytes, emitting `changed` when there were some and
    /// `notify` is set. Always true.
    bool clearContent(bool notify);
    /// Reads the bytes again; emits `changed` and answers true when bytes
    /// came back.
    bool reload();
    /// Writes bytes set by `setContent` back to where they came from; true
    /// when there was nothing to write or the write reached its end, false
    /// (the bytes staying to be written) when it failed or was refused.
    bool commit();

    /// The path of the linked file for the tile; empty for embedded data
    /// and once the resource is gone.
    QString getFilePath() const;
    /// Whether a file or folder exists at that path.
    bool resolvedFileExists() const;
    /// Whether the resource's bytes exist: its file for a linked resource,
    /// non-empty embedded data otherwise; false once the resource is gone.
    bool fileExists() const;
    /// The resource's listener (attached when absent); null once the
    /// resource is gone.
    ResourceListener* getResourceListener() const;
    /// True unless the bytes are embedded in the package.
    bool isNotEmbedded() const;

    /// Rebuilds the file watching at the next event-loop pass (1 ms coarse
    /// timer; one pending at most). Embedded data is not watched. The file's
    /// status is taken now, and the watch starts from it: a change before
    /// the loop comes round (it may be busy for long) is reported too.
    void scheduleWatcherUpdate();
    void stopWatcherTimer();
    /// The folder through which the file is watched now; empty while
    /// nothing is watched.
    QString getWatchedFolder() const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int sourceKind() const;
    bool loadContent();
    void updateWatchers();
    /// Keeps the status of the file at the resolved path for the watch to
    /// come, unless that path is watched already or its status is kept.
    void noteFileStatus();
    void onFileContentChanged();
    void onFileExistChanged(bool exists);
    bool commitToFile();
    bool commitEmbedded();

    QByteArray m_content;
    bool m_dirty = false;
    /// Where the bytes set by `setContent` belong: the resolved path at that
    /// moment. They are never written elsewhere.
    QString m_dirtyPath;
    int m_dirtyKind = 0;
    std::shared_ptr<ResourceFileWatch> m_watch;
    /// The path whose status was kept for the watch to come (empty: none),
    /// and that status: the earliest taken since that path was last armed.
    QString m_seenPath;
    ResourceFileWatch::Status m_seenStatus;
    int m_watcherTimer = 0;
};

} // namespace Ptv::MVXDataControl
