/*
 * Chooses a loader for a format and runs one read with it. The constructor gathers the formats of
 * the loaders once. `loadScene` then asks the loaders in that same order, and the reader made by
 * the first to accept yields a raw scene, which is handed on as a shared one.
 */
#include "scene/SceneLoad/SceneLoaderMgr.h"

#include "core/AbstractProgressManager.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneLoad/SceneLoader.h"
#include "scene/SceneLoad/SceneReader.h"

namespace Ptv::SceneLoad {

SceneLoaderMgr::SceneLoaderMgr(std::vector<SceneLoader*>&& loaders)
    : m_loaders(std::move(loaders))
{
    for (SceneLoader* loader : m_loaders) {
        // A null entry stays in `m_loaders`, so `loadScene` tests for it again; deleting it does
        // nothing.
        if (!loader)
            continue;
        const std::vector<SceneFormat> formats = loader->getSupportedFormats();
        m_formats.insert(m_formats.end(), formats.begin(), formats.end());
    }
}

QList<Ptv::Core::FileFilter::Format> SceneLoaderMgr::sceneFormats() const
{
    return QList<Ptv::Core::FileFilter::Format>(m_formats.begin(), m_formats.end());
}

SceneLoaderMgr::~SceneLoaderMgr()
{
    for (SceneLoader* loader : m_loaders)
        delete loader;
}

std::shared_ptr<Ptv::SceneGraph::Scene> SceneLoaderMgr::loadScene(
    QIODevice* device, const QByteArray& format, const Ptv::SceneGraph::Options& options,
    const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress) const
{
    SceneLoader* chosen = nullptr;
    for (SceneLoader* loader : m_loaders) {
        if (loader && loader->canLoad(format, options)) {
            chosen = loader;
            break;
        }
    }
    if (!chosen)
        return {};

    // Only the first accepting loader is tried.
    std::unique_ptr<SceneReader> reader(chosen->createReader(device, format));
    if (!reader)
        return {};
    // A null result becomes an empty pointer. The reader is destroyed on return, while the
    // caller's device still exists.
    return std::shared_ptr<Ptv::SceneGraph::Scene>(reader->read(options, progress.data()));
}

} // namespace Ptv::SceneLoad
