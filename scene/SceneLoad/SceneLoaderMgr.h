#pragma once

#include "core/ISceneFormats.h"
#include "scene/SceneLoad/SceneFormat.h"

#include <QByteArray>
#include <QObject>
#include <QSharedPointer>

#include <memory>
#include <vector>

class QIODevice;

namespace Ptv::Core {
class AbstractProgressManager;
}

namespace Ptv::SceneGraph {
class Scene;
struct Options;
} // namespace Ptv::SceneGraph

namespace Ptv::SceneLoad {

class SceneLoader;

/// Service owning the scene loaders: publishes the formats they read (also
/// to the resource format registry, through the core's `ISceneFormats`) and
/// turns a device into a scene through the first loader that accepts the
/// format. Loaders and formats are fixed at construction, so the manager
/// needs no lock.
class SceneLoaderMgr : public QObject, public Ptv::Core::ISceneFormats
{
public:
    /// Takes ownership of every loader; the formats are collected in loader
    /// order, duplicates kept.
    explicit SceneLoaderMgr(std::vector<SceneLoader*>&& loaders);
    /// Deletes every loader once, in order.
    ~SceneLoaderMgr() override;

    SceneLoaderMgr(const SceneLoaderMgr&) = delete;
    SceneLoaderMgr& operator=(const SceneLoaderMgr&) = delete;

    const std::vector<SceneFormat>& getSupportedFormats() const { return m_formats; }
    /// The same formats, for the resource format registry.
    QList<Ptv::Core::FileFilter::Format> sceneFormats() const override;

    /// The scene read from the (unopened) device by the first loader that
    /// accepts the format; empty when none does or its reader reads nothing.
    std::shared_ptr<Ptv::SceneGraph::Scene> loadScene(
        QIODevice* device, const QByteArray& format, const Ptv::SceneGraph::Options& options,
        const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress) const;

private:
    std::vector<SceneLoader*> m_loaders;
    std::vector<SceneFormat> m_formats;
};

} // namespace Ptv::SceneLoad
