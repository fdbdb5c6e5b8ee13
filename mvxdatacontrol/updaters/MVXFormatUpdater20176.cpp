/*
 * Unpacks the binary "qfxExporter" options it can read into text options that stand in the same
 * place. convertQfxExporterOptions decodes the Base64 stream into a settings map and passes it to
 * generateQfxOptions, which has the flatten methods turn the nested maps into one flat map and
 * then writes options from its entries. Each flatten method handles one nesting level, extends the
 * path prefix and inserts into the same FlatMap, so a later insert under an equal path replaces
 * the earlier one.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater20176.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QUrl>

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"
#include "mvxdatacontrol/updaters/LegacyVariantReader.h"

namespace Ptv::MVXDataControl {

MVXFormatUpdater20176::MVXFormatUpdater20176(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {"Zel::Core::MVXFormatUpdater20176", nullptr,
                        QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater20176",
                                          "Change format of options stored on graph for the QFX exporter"),
                        QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater20176",
                                          "Convert 'qfxExporter' option from binary format to 'qfx' option as human "
                                          "readable format")},
                       0)
{
}

bool MVXFormatUpdater20176::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                   Ptv::Core::ProgressCB* progress) const
{
    return UpdaterTools::runDomUpdate(device, report, progress, legacyFrame(UpdaterTools::DomUpdateVariant::B),
                                      &MVXFormatUpdater20176::convertQfxExporterOptions);
}

// An option with an unsupported type stays untouched and does not count as found. One without a
// "value" child, or whose stream fails in another way, is removed with nothing put in its place,
// so the result can be true although no option was generated.
bool MVXFormatUpdater20176::convertQfxExporterOptions(UpdaterDocument& document,
                                                      const QSharedPointer<Ptv::Core::Msg>& report)
{
    bool found = false;
    const FormatUpdaterDom::ElementList options = FormatUpdaterDom::getChildElements(
        FormatUpdaterDom::getContentElement(document), QStringLiteral("option"), true);
    for (const UpdaterElement& option : options) {
        if (FormatUpdaterDom::getChildValue(option, QStringLiteral("name")) != QLatin1String("qfxExporter"))
            continue;
        UpdaterElement parent = option.parentElement();
        int generated = 0;
        const UpdaterElement value = option.firstChildElement(QStringLiteral("value"));
        if (!value.isNull()) {
            const QByteArray data = QByteArray::fromBase64(FormatUpdaterDom::getValue(value).toUtf8());
            QDataStream in(data);
            // Must be set before the reader takes its first byte, because the version decides how
            // Qt types are laid out in the stream.
            in.setVersion(LegacyVariantReader::StreamVersion);
            LegacyVariantReader reader(in, true);
            QVariant settings;
            reader.readVariant(settings);
            if (reader.status() == LegacyVariantReader::Unsupported) {
                // Settings this program does not read are kept as they are
                // rather than dropped.
                if (report) {
                    report->addChild(QStringLiteral("The 'qfxExporter' option was kept: it holds a value of type %1, "
                                                    "which is not converted")
                                         .arg(reader.unsupportedType()),
                                     Ptv::Core::Msg::Warning);
                }
                // Skips the removal below and leaves found as it was; if this is the only
                // "qfxExporter" option, the method answers false.
                continue;
            }
            // After any other failure a partly read value is discarded, so toMap() below gives an
            // empty map and no options come from it.
            if (reader.status() != LegacyVariantReader::Ok)
                settings = QVariant();
            generated = generateQfxOptions(document, parent, option, settings.toMap());
        }
        if (report && generated != 0) {
            report->addChild(QStringLiteral("%1 'qfx' options have been generated").arg(generated),
                             Ptv::Core::Msg::AutoChange);
        }
        // Has to come after generateQfxOptions, which inserts the new options before this one and
        // so needs it still under the parent.
        parent.removeChild(option);
        found = true;
    }
    return found;
}

// Each option goes directly before the old one, so the options end up in the key order of the flat
// map. Keys compare as text: "layerStack/layers/10/..." comes before "layerStack/layers/2/...".
int MVXFormatUpdater20176::generateQfxOptions(UpdaterDocument& document, UpdaterElement parent,
                                              const UpdaterElement& oldOption, const QVariantMap& settings)
{
    const FlatMap flat = flattenQfxSettings(settings);
    int count = 0;
    for (auto entry = flat.cbegin(); entry != flat.cend(); ++entry) {
        QString text;
        // Byte arrays, such as the previews from flattenImageData, are written as Base64 even when
        // empty. Any other value needs a non-empty text to get an option; false and 0 pass, as
        // "false" and "0".
        if (entry.value().typeId() == QMetaType::QByteArray) {
            text = QString::fromLatin1(entry.value().toByteArray().toBase64());
        } else {
            text = entry.value().toString();
            if (text.isEmpty())
                continue;
        }
        UpdaterElement option = document.createElement(QStringLiteral("option"));
        FormatUpdaterDom::appendValueElement(option, QStringLiteral("name"), QStringLiteral("qfx/") + entry.key());
        FormatUpdaterDom::appendValueElement(option, QStringLiteral("value"), text);
        parent.insertBefore(option, oldOption);
        ++count;
    }
    return count;
}

// Only "layerStack" is opened up at this level; other values go in under their own key. "version"
// entries are left out here, in the stack and in the layer data, but flattenLayer and
// flattenImageData have no such exception.
MVXFormatUpdater20176::FlatMap MVXFormatUpdater20176::flattenQfxSettings(const QVariantMap& settings)
{
    FlatMap flat;
    for (auto entry = settings.cbegin(); entry != settings.cend(); ++entry) {
        const QString& key = entry.key();
        if (key == QLatin1String("layerStack"))
            flattenLayerStack(flat, entry.value().toMap(), QStringLiteral("layerStack"));
        else if (key == QLatin1String("version"))
            continue;
        else if (key == QLatin1String("fileName"))
            flat.insert(key, entry.value().toUrl().toString());
        else
            flat.insert(key, entry.value());
    }
    return flat;
}

// Layers move below a common "layers" path, with "layerCount" becoming "layers/size" beside them.
// With the prefix "layerStack", a count of 2 is stored as "layerStack/layers/size" = 2.
void MVXFormatUpdater20176::flattenLayerStack(FlatMap& flat, const QVariantMap& stack, const QString& prefix)
{
    static const QString layerPrefix = QStringLiteral("layer_");
    const QString layers = joinKey(prefix, QStringLiteral("layers"));
    for (auto entry = stack.cbegin(); entry != stack.cend(); ++entry) {
        const QString& key = entry.key();
        if (key == QLatin1String("compositePreview")) {
            flattenImageData(flat, entry.value().toMap(), joinKey(prefix, key));
        } else if (key == QLatin1String("version")) {
            continue;
        } else if (key == QLatin1String("layerCount")) {
            flat.insert(joinKey(layers, QStringLiteral("size")), entry.value());
        } else if (key.startsWith(layerPrefix)) {
            // Layer numbers start at 0 in the old keys and at 1 in the new paths: "layer_0" gives
            // index 0 and the path "layerStack/layers/1". The sum is done in 64 bits so that the
            // largest int cannot overflow.
            const int index = key.mid(layerPrefix.size()).toInt();
            flattenLayer(flat, entry.value().toMap(), joinKey(layers, QString::number(qint64(index) + 1)));
        } else {
            flat.insert(joinKey(prefix, key), entry.value());
        }
    }
}

// Only "data" holds a nested map here; its entries land below, for example,
// "layerStack/layers/1/data".
void MVXFormatUpdater20176::flattenLayer(FlatMap& flat, const QVariantMap& layer, const QString& prefix)
{
    for (auto entry = layer.cbegin(); entry != layer.cend(); ++entry) {
        if (entry.key() == QLatin1String("data"))
            flattenLayerData(flat, entry.value().toMap(), joinKey(prefix, entry.key()));
        else
            flat.insert(joinKey(prefix, entry.key()), entry.value());
    }
}

// Shortens "imgData" and "maskData" to "img" and "mask", so the first layer's image entries get
// paths such as "layerStack/layers/1/data/img/preview".
void MVXFormatUpdater20176::flattenLayerData(FlatMap& flat, const QVariantMap& data, const QString& prefix)
{
    for (auto entry = data.cbegin(); entry != data.cend(); ++entry) {
        const QString& key = entry.key();
        if (key == QLatin1String("imgData"))
            flattenImageData(flat, entry.value().toMap(), joinKey(prefix, QStringLiteral("img")));
        else if (key == QLatin1String("maskData"))
            flattenImageData(flat, entry.value().toMap(), joinKey(prefix, QStringLiteral("mask")));
        else if (key == QLatin1String("version"))
            continue;
        else
            flat.insert(joinKey(prefix, key), entry.value());
    }
}

// Serves the composite preview as well as layer images and masks; the prefix alone tells them
// apart.
void MVXFormatUpdater20176::flattenImageData(FlatMap& flat, const QVariantMap& image, const QString& prefix)
{
    for (auto entry = image.cbegin(); entry != image.cend(); ++entry) {
        const QString& key = entry.key();
        if (key == QLatin1String("preview")) {
            QByteArray bytes;
            // The image is stored as a Qt data stream, in the same stream version as the old
            // option. Being a QByteArray, it takes the Base64 branch in generateQfxOptions.
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(LegacyVariantReader::StreamVersion);
            out << entry.value().value<QImage>();
            flat.insert(joinKey(prefix, key), bytes);
        } else if (key == QLatin1String("dataUrl")) {
            // Only the part after the last slash is kept: "dir/a.png" has its slash at 3, so
            // "a.png" is stored. A URL that is empty or has no slash adds nothing.
            const QString url = entry.value().toUrl().toString();
            const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
            if (url.isEmpty() || slash < 0)
                continue;
            flat.insert(joinKey(prefix, QStringLiteral("graphRelativeDataUrl")), url.mid(slash + 1));
        } else if (key == QLatin1String("graphRelativeDataUrl")) {
            // QVariantMap iterates in key order, so "dataUrl" has been handled before this key. A
            // non-empty value here therefore replaces the name derived from the URL, while an
            // empty one is skipped so that the derived name survives.
            if (entry.value().toString().isEmpty())
                continue;
            flat.insert(joinKey(prefix, key), entry.value());
        } else {
            flat.insert(joinKey(prefix, key), entry.value());
        }
    }
}

QString MVXFormatUpdater20176::joinKey(const QString& prefix, const QString& name)
{
    return prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name;
}

} // namespace Ptv::MVXDataControl
