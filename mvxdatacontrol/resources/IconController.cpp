/*
 * Turns an image into PNG bytes and then into encoded text on its way into the icon record, and
 * reverses both steps on the way out. Writing prepares all values first and stores them in one
 * modification; reading decodes the text against the stored length before building an image. A
 * listener bridge, attached for the controller's life, turns change messages from the record into
 * the Qt signal, so setImage emits nothing itself.
 */
#include "mvxdatacontrol/resources/IconController.h"

#include <QBuffer>
#include <QCoreApplication>

#include "core/ComponentsTable.h"
#include "core/Log.h"
#include "data/DataMessage.h"
#include "data/DataModifierAsync.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/EmbeddedData.h"
#include "mvxdata/content/Icon.h"

namespace Ptv::MVXDataControl {

namespace {

const QString iconLogCategory = QStringLiteral("MVXDataControl/IconController");

} // namespace

struct IconController::Impl
{
    IconBox icon;
    Ptv::Data::ListenerBridge<7, Ptv::Data::MessageKind::DescendantChanged> bridge;
};

IconController::IconController(const IconBox& icon)
    : QObject(nullptr)
    , m_impl(std::make_unique<Impl>())
{
    m_impl->icon = icon;
    m_impl->bridge.connect([this](const Ptv::Data::DataMessage&) { Q_EMIT iconChangedSignal(); });
    if (Ptv::MVXData::Content::Icon* target = icon.get())
        target->addListener(m_impl->bridge);
}

IconController::~IconController()
{
    // The bridge's callback captures this controller, so it must be detached before m_impl is
    // destroyed; with a null target there is nothing to detach from.
    if (Ptv::MVXData::Content::Icon* target = m_impl->icon.get())
        target->removeListener(&m_impl->bridge);
}

bool IconController::setImage(const QImage& image)
{
    const QSharedPointer<Ptv::Data::DataModifierAsync> modifier =
        Ptv::Core::ComponentsTable::getComponent<Ptv::Data::DataModifierAsync>();
    if (!modifier || !m_impl->icon)
        return false;

    // The PNG file is made before the edit: an image that cannot be written
    // leaves the icon as it was instead of storing an empty icon.
    std::string strdata;
    // A null image skips the encoding below, so empty text, length 0 and an empty format are
    // stored; getImageData reads the empty text as no icon.
    unsigned int datalength = 0;
    std::string format;
    if (!image.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "png", -1) || png.isEmpty()) {
            Ptv::Core::Log::warning(iconLogCategory, QStringLiteral("The icon could not be written as PNG."));
            return false;
        }
        Ptv::MVXData::Content::EmbeddedData::encode(png, strdata, datalength);
        format = "png";
    }

    bool stored = false;
    const IconBox icon = m_impl->icon;
    modifier->executeModification(
        [icon, strdata, datalength, format, &stored](Ptv::Data::ModificationContext& context) {
            // The target is looked up again inside the edit; if it is gone, stored stays false and
            // setImage reports failure.
            Ptv::MVXData::Content::Icon* target = icon.get();
            if (!target)
                return false;
            // Text and length belong together, since getImageData passes both to decode.
            target->strdata.setValue(context, strdata);
            target->datalength.setValue(context, datalength);
            target->format.setValue(context, format);
            stored = true;
            return true;
        },
        QCoreApplication::translate("Ptv::MVXDataControl::IconController", "Change graph icon"), QString());
    return stored;
}

QByteArray IconController::getImageData() const
{
    const Ptv::MVXData::Content::Icon* icon = m_impl->icon.get();
    if (!icon || icon->strdata.value().empty())
        return {};
    // The length prefix of the compressed data must be the recorded length:
    // a damaged or crafted icon cannot make the reader allocate what it
    // claims.
    QByteArray bytes;
    QString error;
    if (!Ptv::MVXData::Content::EmbeddedData::decode(icon->strdata.value(), icon->datalength.value(), bytes,
                                                     &error)) {
        Ptv::Core::Log::warning(iconLogCategory, error);
        return {};
    }
    return bytes;
}

QImage IconController::getImage() const
{
    const QByteArray bytes = getImageData();
    if (bytes.isEmpty())
        return QImage();
    // The recorded format is not consulted: Qt detects it from the bytes.
    return QImage::fromData(bytes);
}

} // namespace Ptv::MVXDataControl
