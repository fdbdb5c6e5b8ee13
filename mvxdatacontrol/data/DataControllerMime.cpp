// Copy and paste of content objects: object URLs in MIME data.

#include "mvxdatacontrol/data/DataController.h"

#include <algorithm>

#include <QMimeData>
#include <QUrl>

#include "data/BaseObject.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/resources/ObjectUrlLookup.h"

namespace Ptv::MVXDataControl {

QMimeData* DataController::createMimeData(const QList<ObjectBox>& boxes)
{
    auto* mime = new QMimeData();
    QList<QUrl> urls;
    urls.reserve(boxes.size());
    for (const ObjectBox& box : boxes)
        urls.append(QUrl(getUrl(box), QUrl::TolerantMode));
    mime->setUrls(urls);
    return mime;
}

DataController::ObjectBox DataController::getObjectFromQUrl(const QUrl& url)
{
    return ObjectBox(getObjectFromUrl(url.toString()));
}

QList<DataController::ObjectBox> DataController::getBoxesFromUrls(const QList<QUrl>& urls)
{
    QList<ObjectBox> boxes;
    for (const QUrl& url : urls) {
        if (ObjectBox box = getObjectFromQUrl(url))
            boxes.append(box);
    }
    return boxes;
}

QList<DataController::ObjectBox> DataController::getBoxesFromMimeData(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    return getBoxesFromUrls(mime->urls());
}

QStringList DataController::getLocalFilesFromMimeData(const QMimeData* mime)
{
    QStringList files;
    if (!mime || !mime->hasFormat(QStringLiteral("text/uri-list")))
        return files;
    for (const QUrl& url : mime->urls()) {
        if (url.scheme() == QLatin1String("file"))
            files.append(url.toLocalFile());
    }
    return files;
}

bool DataController::hasPackageFile(const QMimeData* mime)
{
    const QStringList files = getLocalFilesFromMimeData(mime);
    return std::any_of(files.begin(), files.end(),
                       [](const QString& file) { return file.endsWith(QLatin1String(".mvx"), Qt::CaseSensitive); });
}

QString DataController::getUrl(const ObjectBox& box)
{
    return getUrlFromObject(box);
}

QString DataController::getItemUrl(const ObjectBox& box)
{
    return UrlTools::getObjectUrl(box.get());
}

} // namespace Ptv::MVXDataControl
