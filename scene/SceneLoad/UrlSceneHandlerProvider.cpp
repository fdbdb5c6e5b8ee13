#include "scene/SceneLoad/UrlSceneHandlerProvider.h"
#include "core/UrlUtils.h"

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
    const QFileInfo info = parsed.isLocalFile() ? QFileInfo(Ptv::Core::UrlUtils::localFile(parsed)) : QFileInfo(text);
    // Only a regular file (or a link to one) is a scene file: not a folder,
    // nor a FIFO or a device, which would block or never end.
    if (!info.isFile())
        return {};
    return std::make_shared<UrlSceneHandler>(Ptv::Core::UrlUtils::fileUrl(info.absoluteFilePath()));
}

} // namespace Ptv::SceneLoad
