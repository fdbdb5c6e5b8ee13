// Copy and paste of content objects: object URLs in MIME data.

#include "mvxdatacontrol/data/DataController.h"
#include "core/UrlUtils.h"

#include <algorithm>

#include <QMimeData>
#include <QUrl>

#include "data/BaseObject.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/resources/ObjectUrlLookup.h"

namespace Ptv::MVXDataControl {

namespace {

/// The object URL as a QUrl whose text comes back unchanged: a "%" that
/// does not start one of the object URLs' own escapes ("%25", "%2F", "%3F",
/// "%23", "%26", "%3D") is written "%25", which the object URLs read back
/// as "%", where QUrl would take "%41" for "A".
QUrl objectUrlAsQUrl(const QString& text)
{
    static const QStringList ownEscapes{QStringLiteral("%25"), QStringLiteral("%2F"), QStringLiteral("%3F"),
                                        QStringLiteral("%23"), QStringLiteral("%26"), QStringLiteral("%3D")};
    QString protectedText;
    protectedText.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool ownEscape = c == u'%'
            && std::any_of(ownEscapes.begin(), ownEscapes.end(), [&](const QString& escape) {
                   return QStringView(text).mid(i, 3).compare(escape, Qt::CaseInsensitive) == 0;
               });
        if (c == u'%' && !ownEscape)
            protectedText += QStringLiteral("%25");
        else
            protectedText += c;
    }
    return QUrl(protectedText, QUrl::TolerantMode);
}

} // namespace

QMimeData* DataController::createMimeData(const QList<ObjectBox>& boxes)
{
    auto* mime = new QMimeData();
    QList<QUrl> urls;
    urls.reserve(boxes.size());
    for (const ObjectBox& box : boxes)
        urls.append(objectUrlAsQUrl(getUrl(box)));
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
            files.append(Ptv::Core::UrlUtils::localFile(url));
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
