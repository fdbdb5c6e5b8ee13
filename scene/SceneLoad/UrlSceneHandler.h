#pragma once

#include <QUrl>

#include "scene/SceneLoad/SceneHandler.h"

namespace Ptv::Core {
class FileStatusWatcher;
}

namespace Ptv::SceneLoad {

/// The scene handler of a local scene file: it watches the file, announces
/// `newVersionAvailable` once per change of its size or modification time,
/// fingerprints its bytes and loads it through the loader manager with its
/// suffix as format.
class UrlSceneHandler : public SceneHandler
{
    Q_OBJECT
public:
    /// The URL of a local file (made with `QUrl::fromLocalFile`).
    explicit UrlSceneHandler(const QUrl& url);
    ~UrlSceneHandler() override;

    const QUrl& getUrl() const { return m_url; }

    /// The file's bytes hashed as they are read (see
    /// `computeSceneFileContentHash`): 0 for a missing or unreadable file.
    std::uint64_t computeContentHash() const override;
    /// Always true.
    bool isValid() override;
    /// The scene the loader manager reads from the file, with the file's
    /// suffix (unchanged case, no dot) as format; null without a loader
    /// manager or a file.
    std::shared_ptr<Ptv::SceneGraph::Scene> loadScene(
        const Ptv::SceneGraph::Options& options, const QSharedPointer<SceneLoaderMgr>& loaderMgr,
        const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress) override;

private Q_SLOTS:
    void onFileContentChanged();

private:
    QUrl m_url;
    Ptv::Core::FileStatusWatcher* m_watcher = nullptr;
};

} // namespace Ptv::SceneLoad
