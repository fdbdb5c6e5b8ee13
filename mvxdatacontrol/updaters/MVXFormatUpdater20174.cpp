/*
 * Redirects material program URLs stored inside binary settings to the resources folder of the
 * running installation. fixMaterialProgramUrls() finds the "scene" options, decodes each value
 * from Base64 into a map, lets fixSceneMap() edit that map, and encodes it again if something
 * changed. The file system takes part in the decision: a URL is replaced only if the new target
 * exists, so the result depends on the machine that runs the update.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater20174.h"
#include "core/PathStatus.h"
#include "core/UrlUtils.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "core/ApplicationSettings.h"
#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"
#include "mvxdatacontrol/updaters/LegacyVariantReader.h"

namespace Ptv::MVXDataControl {

MVXFormatUpdater20174::MVXFormatUpdater20174(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, false,
                       {"Zel::Core::MVXFormatUpdater20174", nullptr,
                        QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater20174",
                                          "Fix Material program url of the Mesh resource for VF 2017.1"),
                        QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater20174",
                                          "Fix Material program url of the Mesh resource for VF 2017.1")},
                       0)
{
}

bool MVXFormatUpdater20174::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                   Ptv::Core::ProgressCB* progress) const
{
    return UpdaterTools::runDomUpdate(device, report, progress, legacyFrame(UpdaterTools::DomUpdateVariant::B),
                                      &MVXFormatUpdater20174::fixMaterialProgramUrls);
}

bool MVXFormatUpdater20174::fixMaterialProgramUrls(UpdaterDocument& document,
                                                   const QSharedPointer<Ptv::Core::Msg>& report)
{
    bool changed = false;
    const FormatUpdaterDom::ElementList resources = FormatUpdaterDom::getChildElements(
        FormatUpdaterDom::getContentElement(document), QStringLiteral("resource"), true);
    for (const UpdaterElement& resource : resources) {
        const UpdaterElement options = resource.firstChildElement(QStringLiteral("options"));
        for (UpdaterElement option = options.firstChildElement(QStringLiteral("option")); !option.isNull();
             option = option.nextSiblingElement(QStringLiteral("option"))) {
            if (FormatUpdaterDom::getChildValue(option, QStringLiteral("name")) != QLatin1String("scene"))
                continue;
            const UpdaterElement value = option.firstChildElement(QStringLiteral("value"));
            if (value.isNull())
                continue;
            const QByteArray data = QByteArray::fromBase64(FormatUpdaterDom::getValue(value).toUtf8());
            QDataStream in(data);
            // Qt encodes variants differently from one stream version to another. Reading and
            // writing therefore use the same fixed version, so that the rewritten value keeps the
            // layout it had.
            in.setVersion(LegacyVariantReader::StreamVersion);
            QVariantMap map;
            // A map that cannot be read whole is left as it is.
            if (!LegacyVariantReader(in).readVariantMap(map) || !fixSceneMap(map, report))
                continue;
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(LegacyVariantReader::StreamVersion);
            // The map is written by hand as a 32-bit count followed by that many key and value
            // pairs. The count has to match the loop below, or a reader would stop early or run
            // past the end.
            out << qint32(map.size());
            for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
                out << entry.key() << entry.value();
            // Base64 text is pure ASCII, so the Latin-1 conversion loses nothing.
            setValueAttribute(value, QString::fromLatin1(bytes.toBase64()));
            changed = true;
        }
    }
    return changed;
}

bool MVXFormatUpdater20174::fixSceneMap(QVariantMap& map, const QSharedPointer<Ptv::Core::Msg>& report)
{
    static const QString programKey = QStringLiteral("/program/url");
    static const QString oldFolder = QStringLiteral("/resources/view3d/shaders");
    bool changed = false;
    // Values are replaced through the iterator while the keys stay the same, so changing the map
    // during the loop is harmless to the iteration.
    for (auto entry = map.begin(); entry != map.end(); ++entry) {
        if (!entry.key().endsWith(programKey))
            continue;
        const QUrl url = entry.value().toUrl();
        // An empty path covers both an invalid URL and one that yields no local file; such entries
        // keep their value.
        const QString oldPath = url.isValid() ? Ptv::Core::UrlUtils::localFile(url) : QString();
        if (oldPath.isEmpty())
            continue;
        const QFileInfo oldFile(oldPath);
        // absolutePath() is the folder without the file name.
        // "/old/resources/view3d/shaders/metal.fx" passes, while a file in a subfolder of
        // "shaders" does not.
        if (!oldFile.absolutePath().endsWith(oldFolder))
            continue;
        const QDir resources = Ptv::Core::ApplicationSettings::getResourcesDir();
        // Only the file name is carried over: with resources in "/new/resources", the example
        // above becomes "/new/resources/view3d/shaders/metal.fx".
        const QString newPath
            = QFileInfo(resources.filePath(QStringLiteral("view3d/shaders/") + oldFile.fileName())).absoluteFilePath();
        // An entry that already points at this installation is neither reported nor counted as a
        // change, so a repeated run rewrites nothing.
        if (oldPath == newPath)
            continue;
        if (Ptv::Core::PathStatus(newPath).exists()) {
            const QUrl newUrl = Ptv::Core::UrlUtils::fileUrl(newPath);
            // The URL is stored as a string variant, whatever type the entry had before.
            entry.value() = QVariant(newUrl.toString());
            if (report) {
                report->addChild(QStringLiteral("Fix: %1 to %2").arg(url.toString(), newUrl.toString()),
                                 Ptv::Core::Msg::Notice);
            }
            changed = true;
        } else if (report) {
            // The old URL stays in place, and the message names the path that was looked for, not
            // the old one.
            report->addChild(QStringLiteral("Program File not found '%1'").arg(newPath), Ptv::Core::Msg::Notice);
        }
    }
    return changed;
}

} // namespace Ptv::MVXDataControl
