#include "scene/SceneLoad/UrlSceneHandlerProvider.h"

#include <QFileInfo>
#include <QUrl>

#include "scene/SceneLoad/UrlSceneHandler.h"

namespace Ptv::SceneLoad {

std::shared_ptr<SceneHandler> UrlSceneHandlerProvider::createSceneHandler(const std::string& url)
{
    if (url.size() < 5 || url.compare(0, 5, "file:") != 0)
        return {};
    const QString text = QString::fromUtf8(url.data(), qsizetype(url.size()));
    const QUrl parsed(text, QUrl::TolerantMode);
    const QFileInfo info = parsed.isLocalFile() ? QFileInfo(parsed.toLocalFile()) : QFileInfo(text);
    // A folder is no scene file.
    if (!info.exists() || info.isDir())
        return {};
    return std::make_shared<UrlSceneHandler>(QUrl::fromLocalFile(info.absoluteFilePath()));
}

} // namespace Ptv::SceneLoad
