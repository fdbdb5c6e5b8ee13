#pragma once

#include <cstdint>
#include <memory>

#include <QObject>
#include <QSharedPointer>

namespace Ptv::Core {
class AbstractProgressManager;
}

namespace Ptv::SceneGraph {
class Scene;
struct Options;
} // namespace Ptv::SceneGraph

namespace Ptv::SceneLoad {

class SceneLoaderMgr;

/// One scene source for the scene registry (a file, a scene resource of a
/// package, a generated primitive): it fingerprints the source's content,
/// says whether the source can still be loaded, loads a new scene from it
/// and tells when the source has a new version. It holds no scene.
class SceneHandler : public QObject
{
    Q_OBJECT
public:
    SceneHandler();
    ~SceneHandler() override;

    /// A fingerprint of the source's current content; equal sources give
    /// equal values.
    virtual std::uint64_t computeContentHash() const = 0;
    /// Whether the source can still be loaded from.
    virtual bool isValid() = 0;
    /// A new scene from the source (null when it cannot be loaded). The
    /// loader manager may be null. May run on any thread.
    virtual std::shared_ptr<Ptv::SceneGraph::Scene> loadScene(
        const Ptv::SceneGraph::Options& options, const QSharedPointer<SceneLoaderMgr>& loaderMgr,
        const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress) = 0;

Q_SIGNALS:
    /// The source changed: scenes loaded from it are stale.
    void newVersionAvailable();
};

} // namespace Ptv::SceneLoad
