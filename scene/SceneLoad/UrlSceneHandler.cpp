/*
 * Serves the scene of one local file to the registry. A load resolves the URL to a path, takes the
 * format from the file suffix and passes a size-limited device to the loader manager. Meanwhile a
 * file watcher reports changed content, which goes on as `newVersionAvailable`, so that the
 * registry marks its scene stale and loads again on the next request.
 */
#include "scene/SceneLoad/UrlSceneHandler.h"
#include "core/UrlUtils.h"

#include <QFileInfo>

#include "core/AbstractProgressManager.h"
#include "core/FileReadDevice.h"
#include "core/FileStatusWatcher.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneLoad/SceneContentHash.h"
#include "scene/SceneLoad/SceneLoaderMgr.h"

namespace Ptv::SceneLoad {

namespace {

// The largest scene file read; the scene loaders bound what they make of it.
constexpr qint64 MaxUrlSceneFileBytes = qint64(1) << 32;

} // namespace

UrlSceneHandler::UrlSceneHandler(const QUrl& url)
    : m_url(url)
    , m_watcher(new Ptv::Core::FileStatusWatcher(Ptv::Core::UrlUtils::localFile(url), this))
{
    connect(m_watcher, &Ptv::Core::FileStatusWatcher::fileContentChanged, this,
            &UrlSceneHandler::onFileContentChanged);
}

UrlSceneHandler::~UrlSceneHandler() = default;

void UrlSceneHandler::onFileContentChanged()
{
    Q_EMIT newVersionAvailable();
}

std::uint64_t UrlSceneHandler::computeContentHash() const
{
    return computeSceneFileContentHash(QFileInfo(Ptv::Core::UrlUtils::localFile(m_url)).absoluteFilePath());
}

bool UrlSceneHandler::isValid()
{
    // Holds even when the file is gone, so the registry's `invalidateScene` is not stopped here.
    return true;
}

std::shared_ptr<Ptv::SceneGraph::Scene> UrlSceneHandler::loadScene(
    const Ptv::SceneGraph::Options& options, const QSharedPointer<SceneLoaderMgr>& loaderMgr,
    const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress)
{
    if (!loaderMgr)
        return {};
    const QFileInfo info(Ptv::Core::UrlUtils::localFile(m_url));
    // Only the part after the last dot counts, with its case kept: "part.v2.STL" gives "STL".
    const QByteArray format = info.suffix().toLatin1();
    // Only a regular file (or a link to one) is read.
    if (!info.isFile())
        return {};
    Ptv::Core::FileReadDevice file(info.absoluteFilePath(), MaxUrlSceneFileBytes);
    // The device lives on this stack frame, so the scene must not depend on it after the read.
    return loaderMgr->loadScene(&file, format, options, progress);
}

} // namespace Ptv::SceneLoad
