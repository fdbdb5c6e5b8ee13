#include "mvxdatacontrol/data/DataInContext.h"

#include <QMimeData>
#include <QStringList>

#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/resources/ObjectUrlLookup.h"

namespace Ptv::MVXDataControl {

namespace {

const QString& dataContextFormat()
{
    static const QString format = QStringLiteral("DataContext");
    return format;
}

const QString& editionContextFormat()
{
    static const QString format = QStringLiteral("EditionContext");
    return format;
}

/// Separates the context URLs (U+0013).
constexpr char16_t kContextSeparator = u'\u0013';

} // namespace

DataInContext::DataInContext(const ObjectBox& data, std::vector<ObjectBox> dataContext, ObjectBox editionContext)
    : data(data)
    , dataContext(std::move(dataContext))
    , editionContext(std::move(editionContext))
{
}

QMimeData* DataInContext::toMimeData() const
{
    QMimeData* mime = DataController::createMimeData({data});
    QStringList context;
    for (const ObjectBox& box : dataContext)
        context.append(DataController::getUrl(box));
    // UTF-8: identifiers outside Latin-1 must come back as they went.
    mime->setData(dataContextFormat(), context.join(QChar(kContextSeparator)).toUtf8());
    mime->setData(editionContextFormat(), DataController::getUrl(editionContext).toUtf8());
    return mime;
}

DataInContext DataInContext::fromMimeData(const QMimeData* mime)
{
    if (!mime)
        return {};
    const QList<ObjectBox> objects = DataController::getBoxesFromMimeData(mime);
    if (objects.size() != 1)
        return {};

    std::vector<ObjectBox> context;
    const QString contextText = QString::fromUtf8(mime->data(dataContextFormat()));
    // The entries are resolved as the texts they are: a QUrl would rewrite
    // some of them (a "%41" in an identifier would come back as "A").
    for (const QString& part : contextText.split(QChar(kContextSeparator), Qt::KeepEmptyParts, Qt::CaseSensitive)) {
        if (part.isEmpty())
            continue;
        if (ObjectBox box = ObjectBox(getObjectFromUrl(part)))
            context.push_back(box);
    }

    ObjectBox edition;
    const QString editionText = QString::fromUtf8(mime->data(editionContextFormat()));
    if (!editionText.isEmpty())
        edition = ObjectBox(getObjectFromUrl(editionText));
    return DataInContext(objects.first(), std::move(context), std::move(edition));
}

} // namespace Ptv::MVXDataControl
