/*
 * Turns the export dialog state that a graph keeps as one binary option into separate options with
 * readable names and values. The walk goes through graphs and their option lists, and hands a
 * matching option to a decoder that reads its Base64 text as a Qt data stream. Decoding is
 * finished before the document is touched, so a record that cannot be read leaves its option as it
 * was. The new options are built detached and then placed in front of the old one, which is
 * removed last.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater201803.h"

#include <QDataStream>

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"
#include "mvxdatacontrol/updaters/LegacyVariantReader.h"

namespace Ptv::MVXDataControl {

MVXFormatUpdater201803::MVXFormatUpdater201803(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(
        version, {}, options, true,
        {"Zel::Core::MVXFormatUpdater201803", nullptr,
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater201803", "Change the format of export options stored on graphs"),
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater201803",
                           "The export options are now stored in a human-readable format.")},
        0)
{
}

bool MVXFormatUpdater201803::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                    Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = legacyFrame(UpdaterTools::DomUpdateVariant::C);
    settings.summary = exportOptionsChanged();
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return convertExportOptions(document);
                                      });
}

bool MVXFormatUpdater201803::convertExportOptions(UpdaterDocument& document)
{
    bool converted = false;
    for (const UpdaterElement& graph : document.elementsByTagName(QStringLiteral("graph"))) {
        for (const UpdaterElement& options : graph.elementsByTagName(QStringLiteral("options"))) {
            for (const UpdaterElement& option : options.elementsByTagName(QStringLiteral("option"))) {
                // An option already replaced (met again through a nested
                // graph or options element) is gone from the document.
                if (!option.isAttached())
                    continue;
                // The replacements are named "export/fromGraph/...", so they do not match here
                // when a nested list brings them up again.
                if (FormatUpdaterDom::getChildValue(option, QStringLiteral("name"))
                    != QLatin1String("export/dialogState"))
                    continue;
                // Stays false when no record could be decoded, since nothing in the document has
                // changed then.
                if (convertDialogState(document, option))
                    converted = true;
            }
        }
    }
    return converted;
}

bool MVXFormatUpdater201803::convertDialogState(UpdaterDocument& document, const UpdaterElement& option)
{
    // An empty text decodes to no bytes; the first read then fails and the record is refused by
    // the status check below.
    const QByteArray data
        = QByteArray::fromBase64(FormatUpdaterDom::getChildValue(option, QStringLiteral("value")).toUtf8());
    QDataStream in(data);
    // Must come before the first read, because the stream version decides how strings and variants
    // are decoded.
    in.setVersion(LegacyVariantReader::StreamVersion);
    // The stream carries no field names, so the order of the reads is the format. A failed read
    // leaves its mark in the status, which is why one check after the whole chain is enough.
    qint32 version = 0;
    QString destination;
    QString pattern;
    qint32 extension = 0;
    in >> version >> destination >> pattern >> extension;
    QVariantMap extra;
    LegacyVariantReader reader(in);
    // Records below version 2 are not read any further: the map stays empty, so they become four
    // options, with "autoExport" false and no outputs. A version 2 record with two outputs becomes
    // six.
    if (in.status() == QDataStream::Ok && version >= 2)
        reader.readVariantMap(extra);
    // Both are checked because the plain fields fail through the stream and the map can also fail
    // in the reader.
    if (in.status() != QDataStream::Ok || reader.status() != LegacyVariantReader::Ok)
        return false;

    bool autoExport = false;
    if (extra.contains(QStringLiteral("autoExport")))
        autoExport = extra.value(QStringLiteral("autoExport")).toBool();
    QList<std::pair<QString, bool>> outputs;
    const QVariant outputList = extra.value(QStringLiteral("outputs"));
    // A missing "outputs" key gives an invalid variant, which fails this test and leaves the list
    // empty.
    if (outputList.typeId() == QMetaType::QVariantList) {
        for (const QVariant& entry : outputList.toList()) {
            if (entry.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariantMap output = entry.toMap();
            outputs.append({output.value(QStringLiteral("identifier")).toString(),
                            output.value(QStringLiteral("isEnabled")).toBool()});
        }
    }

    // The new options take the old one's place, in its own parent.
    UpdaterElement parent = option.parentElement();
    // Each call inserts directly before the old option, so the order of the calls below is the
    // order in the document.
    auto insert = [&](const QString& name, const QString& value) {
        parent.insertBefore(makeOption(document, QStringLiteral("export/fromGraph/") + name, value), option);
    };
    insert(QStringLiteral("autoExport"), boolText(autoExport));
    insert(QStringLiteral("destination"), destination);
    insert(QStringLiteral("extension"), extensionName(extension));
    for (const auto& [identifier, enabled] : std::as_const(outputs))
        insert(QStringLiteral("outputs/") + identifier, boolText(enabled));
    insert(QStringLiteral("pattern"), pattern);
    // Last, because the insertions above need the old option as their position in the parent.
    parent.removeChild(option);
    return true;
}

UpdaterElement MVXFormatUpdater201803::makeOption(UpdaterDocument& document, const QString& name, const QString& value)
{
    UpdaterElement option = document.createElement(QStringLiteral("option"));
    FormatUpdaterDom::appendValueElement(option, QStringLiteral("name"), name);
    FormatUpdaterDom::appendValueElement(option, QStringLiteral("value"), value);
    return option;
}

QString MVXFormatUpdater201803::boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString MVXFormatUpdater201803::extensionName(qint32 index)
{
    // The position is the stored index, 0 for "qfx" and 8 for "png", so reordering the entries
    // would change the meaning of existing records.
    static const char* const names[] = {"qfx", "dds",     "webp", "hdr", "exr", "jpg", "jxr", "jp2",
                                        "png", "surface", "tif",  "tga", "ico", "bmp", "wap"};
    // The index comes straight from the record; 15 is already past the end of the 15 names and
    // gives an empty text.
    if (index < 0 || index >= qint32(std::size(names)))
        return {};
    return QString::fromLatin1(names[index]);
}

} // namespace Ptv::MVXDataControl
