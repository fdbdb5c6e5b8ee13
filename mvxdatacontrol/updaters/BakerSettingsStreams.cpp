/*
 * Turns stored baking settings bytes into baker records, or into one converter id. A scene value
 * holds two nested streams: the outer map gives the bytes of its dialog state, and the map read
 * from those passes through the version steps before it becomes records. The steps must come
 * first, because the record reader looks up only the keys and types of the newest layout. Each
 * stream is opened by one helper that sets the stream version before anything else is read. No
 * state is kept between calls.
 */
#include "mvxdatacontrol/updaters/BakerSettingsStreams.h"

#include <algorithm>
#include <limits>

#include <QDataStream>
#include <QMetaType>
#include <QSize>
#include <QStringList>
#include <QUrl>

#include "core/UrlUtils.h"
#include "mvxdatacontrol/updaters/LegacyVariantReader.h"

namespace Ptv::MVXDataControl {

namespace {

/// Opens the stream on the bytes at the version its first 32 bits give;
/// false when that is no version Qt knows.
bool openBakerStream(QDataStream& stream)
{
    // A qint32 is laid out alike in every stream version, so it can be read before the version is
    // set. Fewer than four bytes leave the status other than Ok.
    qint32 version = 0;
    stream >> version;
    if (stream.status() != QDataStream::Ok || version < QDataStream::Qt_1_0
        || version > QDataStream::Qt_DefaultCompiledVersion)
        return false;
    // Has to precede the reading of any value, since the layout of variants depends on the stream
    // version.
    stream.setVersion(version);
    return true;
}

/// A map read from the stream; false when it cannot be read whole.
bool readBakerMap(QDataStream& stream, QVariantMap& map)
{
    map.clear();
    LegacyVariantReader reader(stream, quint8(LegacyVariantReader::TextListsAndSizes));
    if (reader.readVariantMap(map))
        return true;
    // Drops the entries read before the failure, so a caller never works on half a map.
    map.clear();
    return false;
}

/// The value of the key when it is valid and of exactly that type.
QVariant typedValue(const QVariantMap& map, const QString& key, int type)
{
    // No conversion is tried: a version stored as the text "2" is no Int and gives an invalid
    // variant, which the callers treat like a missing key.
    const auto found = map.constFind(key);
    if (found == map.cend() || !found->isValid() || found->typeId() != type)
        return {};
    return *found;
}

/// A text that names a local file rather than a URL: an absolute path or a
/// drive-letter path ("C:/..." or "C:\...").
bool isLocalBakerPath(const QString& text)
{
    if (text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('\\')))
        return true;
    return text.size() >= 2 && text.at(0).isLetter() && text.at(1) == QLatin1Char(':')
        && (text.size() == 2 || text.at(2) == QLatin1Char('/') || text.at(2) == QLatin1Char('\\'));
}

/// The local path of a file URL; a drive-letter path comes without the
/// slash some platforms put before it ("/C:/out" is "C:/out").
QString bakerLocalPath(const QUrl& url)
{
    QString path = Ptv::Core::UrlUtils::localFile(url);
    if (path.size() >= 3 && path.at(0) == QLatin1Char('/') && path.at(1).isLetter() && path.at(2) == QLatin1Char(':'))
        path.remove(0, 1);
    return path;
}

QString fixedPackageUrl(const QString& text)
{
    if (text.startsWith(QLatin1String("pkg://")) && !text.startsWith(QLatin1String("pkg:///")))
        return QStringLiteral("pkg:///") + text.mid(6);
    return text;
}

} // namespace

// The options are emptied before anything is read, so a false return never leaves the records of
// an earlier call behind.
bool BakerSettingsStreams::readBakingSceneOptions(const QByteArray& bytes, BakingSceneOptions& options)
{
    options.clear();
    QDataStream scene(bytes);
    QVariantMap sceneMap;
    if (!openBakerStream(scene) || !readBakerMap(scene, sceneMap))
        return false;
    // A missing dialog state, or one that is not a byte array, still counts as readable: the
    // result is true with no bakers.
    const QVariant dialogState = typedValue(sceneMap, QStringLiteral("dialogState"), QMetaType::QByteArray);
    if (!dialogState.isValid())
        return true;
    // The inner bytes begin with a version number of their own, which need not equal that of the
    // outer stream.
    const QByteArray dialogBytes = dialogState.toByteArray();
    QDataStream dialog(dialogBytes);
    QVariantMap dialogMap;
    if (!openBakerStream(dialog) || !readBakerMap(dialog, dialogMap))
        return false;
    options = readConverterInfos(upgradeDialogState(dialogMap));
    return true;
}

bool BakerSettingsStreams::readBakingResourceConverterId(const QByteArray& bytes, QString& converterId)
{
    converterId.clear();
    QDataStream stream(bytes);
    if (!openBakerStream(stream))
        return false;
    QString text;
    qint32 number = 0;
    QByteArray id;
    // The text and the number are read only to reach the id behind them. One check after the three
    // reads is enough, because a stream keeps its first error status.
    stream >> text >> number >> id;
    if (stream.status() != QDataStream::Ok)
        return false;
    converterId = QString::fromUtf8(id);
    return true;
}

// A map without an integer version comes back untouched and without a version number; its
// converters are then read as they stand.
QVariantMap BakerSettingsStreams::upgradeDialogState(QVariantMap map)
{
    const QVariant version = typedValue(map, QStringLiteral("version"), QMetaType::Int);
    if (!version.isValid())
        return map;
    // The steps from the stored version on: a version from before the first
    // (as low as the file says) runs every step once, not one turn per
    // number below it.
    for (int i = std::max(version.toInt(), 1); i <= 3; ++i) {
        // A stored 3 matches neither branch, so only its number moves on to 4; a stored -7 starts
        // at 1 and runs both steps once.
        if (i == 1)
            map = upgradeDialogStateTo2(map);
        else if (i == 2)
            map = upgradeDialogStateTo3(map);
    }
    map.insert(QStringLiteral("version"), 4);
    return map;
}

// Elements that are not maps are dropped here, and the others keep their order.
QVariantMap BakerSettingsStreams::upgradeDialogStateTo2(QVariantMap map)
{
    const QVariant converters = typedValue(map, QStringLiteral("converters"), QMetaType::QVariantList);
    if (!converters.isValid())
        return map;
    QVariantList upgraded;
    for (const QVariant& element : converters.toList()) {
        if (!element.isValid() || element.typeId() != QMetaType::QVariantMap)
            continue;
        QVariantMap converter = element.toMap();
        const QVariant path = typedValue(converter, QStringLiteral("resourceFilePath"), QMetaType::QString);
        if (path.isValid()) {
            const QString text = path.toString();
            // An empty path gives no URL, yet its old key is removed all the same. A path that is
            // not a text was skipped above and keeps its old key.
            if (!text.isEmpty()) {
                const QString normalised = Ptv::Core::UrlUtils::normalizeDriveLetter(text);
                // "C:/bake/out" read as a URL would take "c" for its scheme
                // and lose the folder.
                converter.insert(QStringLiteral("resourceFileUrl"),
                                 isLocalBakerPath(normalised) ? Ptv::Core::UrlUtils::fileUrl(normalised)
                                                              : QUrl(normalised, QUrl::TolerantMode));
            }
            converter.remove(QStringLiteral("resourceFilePath"));
        }
        upgraded.append(converter);
    }
    map.insert(QStringLiteral("converters"), upgraded);
    return map;
}

// An element that is no map turns into a map with nothing but empty properties, which
// readConverterInfos later skips for want of an identifier. A map without converters leaves with
// an empty list.
QVariantMap BakerSettingsStreams::upgradeDialogStateTo3(QVariantMap map)
{
    QVariantList upgraded;
    for (const QVariant& element : map.value(QStringLiteral("converters")).toList()) {
        QVariantMap converter = element.toMap();
        QVariantMap properties = converter[QStringLiteral("properties")].toMap();
        const auto size = properties.find(QStringLiteral("AbstractMapBaker.OutputSize"));
        // The sum is taken in 64 bits and then capped: a stored 10 gives QSize(15, 15), while
        // 2147483647 stays at that value instead of overflowing int.
        if (size != properties.end()) {
            // The new size counts 5 more, as far as a size goes.
            const int n = int(std::min<qint64>(qint64(size->toInt()) + 5, std::numeric_limits<int>::max()));
            *size = QSize(n, n);
        }
        // The properties are a copy of the nested map, so the new size reaches the converter only
        // through this insert.
        converter.insert(QStringLiteral("properties"), properties);
        upgraded.append(converter);
    }
    map.insert(QStringLiteral("converters"), upgraded);
    return map;
}

// One bad element costs only its own record: it is skipped when it is no map or lacks an
// identifier or a mesh converter id, and the loop goes on.
QList<BakerConverterInfo> BakerSettingsStreams::readConverterInfos(const QVariantMap& map)
{
    QList<BakerConverterInfo> infos;
    const QVariant converters = typedValue(map, QStringLiteral("converters"), QMetaType::QVariantList);
    if (!converters.isValid())
        return infos;
    for (const QVariant& element : converters.toList()) {
        if (!element.isValid() || element.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap converter = element.toMap();
        const auto text = [&converter](const char* key) {
            return typedValue(converter, QLatin1String(key), QMetaType::QString).toString();
        };
        // Writes the field only when a bool is stored, so a missing flag keeps the default from
        // BakerConverterInfo.
        const auto flag = [&converter](const char* key, bool& field) {
            const QVariant value = typedValue(converter, QLatin1String(key), QMetaType::Bool);
            if (value.isValid())
                field = value.toBool();
        };
        BakerConverterInfo info;
        info.identifier = text("identifier");
        if (info.identifier.isEmpty())
            continue;
        info.meshConverterID
            = typedValue(converter, QStringLiteral("meshConverterID"), QMetaType::QByteArray).toByteArray();
        if (info.meshConverterID.isEmpty())
            continue;
        info.resourceName = text("resourceName");
        // The scheme decides how the file is written: none keeps the whole text, "file" gives the
        // local path, and a single letter is a drive. QUrl lowers the case of schemes, so
        // "C:/bake/out" parsed as a URL has scheme "c" and path "/bake/out", and is put together
        // again as "C:/bake/out". Any other scheme leaves resourceFile empty.
        const QUrl file = typedValue(converter, QStringLiteral("resourceFileUrl"), QMetaType::QUrl).toUrl();
        if (!file.isEmpty()) {
            if (file.scheme().isEmpty())
                info.resourceFile = file.toString();
            else if (file.scheme() == QLatin1String("file"))
                info.resourceFile = bakerLocalPath(file);
            else if (file.scheme().size() == 1)
                // A drive-letter path stored as a URL: the letter is no
                // scheme.
                info.resourceFile = file.scheme().toUpper() + QLatin1Char(':') + file.path();
        }
        info.format = text("format");
        flag("inSubFolder", info.inSubFolder);
        flag("overrideOutputFileParams", info.overrideOutputFileParams);
        flag("overrideParamsCommonToAllBakers", info.overrideParamsCommonToAllBakers);
        flag("overrideBakersParams", info.overrideBakersParams);
        const QVariant method = typedValue(converter, QStringLiteral("resourceMethod"), QMetaType::Int);
        if (method.isValid())
            info.resourceMethod = method.toInt();
        flag("isSelected", info.isSelected);
        const QVariant properties = typedValue(converter, QStringLiteral("properties"), QMetaType::QVariantMap);
        if (properties.isValid())
            info.properties = fixPackageUrls(properties.toMap());
        infos.append(info);
    }
    return infos;
}

QVariantMap BakerSettingsStreams::fixPackageUrls(const QVariantMap& properties)
{
    QVariantMap fixed;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QVariant& value = it.value();
        if (!value.isValid() || value.isNull())
            continue;
        if (value.typeId() == QMetaType::QString) {
            fixed.insert(it.key(), fixedPackageUrl(value.toString()));
        } else if (value.typeId() == QMetaType::QStringList
                   || (value.typeId() == QMetaType::QVariantList && value.canConvert<QStringList>())) {
            // Both kinds of list come out as a QStringList with each text corrected on its own, so
            // a variant list changes its type here.
            QStringList texts = value.toStringList();
            for (QString& text : texts)
                text = fixedPackageUrl(text);
            fixed.insert(it.key(), texts);
        } else {
            fixed.insert(it.key(), value);
        }
    }
    return fixed;
}

} // namespace Ptv::MVXDataControl
