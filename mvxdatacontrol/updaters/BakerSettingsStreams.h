#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace Ptv::MVXDataControl {

/// One baker of a stored baking set-up.
struct BakerConverterInfo
{
    QVariantMap properties;
    QByteArray meshConverterID;
    QString resourceName;
    QString identifier;
    QString resourceFile;
    QString format;
    qint32 resourceMethod = 0;
    bool inSubFolder = false;
    bool isSelected = false;
    bool overrideOutputFileParams = false;
    bool overrideParamsCommonToAllBakers = false;
    bool overrideBakersParams = false;
};

/// The bakers of one stored baking set-up, in order.
using BakingSceneOptions = QList<BakerConverterInfo>;

/// Reads the baking settings older packages stored in resource options as
/// Base64 Qt data streams: the set-up of a baked scene resource
/// ("BakingSceneResourceOptions", a map whose "dialogState" holds a second
/// stream with the dialog map, migrated here to its version 4) and the
/// converter id of a produced resource ("BakingResourceOptions").
///
/// The streams come from the file: they are read without
/// `QDataStream >> QVariant`, through `LegacyVariantReader` (listed value
/// types only, counts bounded by the data), and a stream version outside
/// the versions Qt knows makes the value unreadable. Nothing here reports;
/// an unreadable value gives fewer records or none.
class BakerSettingsStreams
{
public:
    /// The bakers of a "BakingSceneResourceOptions" value (its bytes after
    /// Base64 decoding); false when the streams cannot be read (a readable
    /// set-up may hold no baker).
    static bool readBakingSceneOptions(const QByteArray& bytes, BakingSceneOptions& options);
    /// The converter id of a "BakingResourceOptions" value (its bytes after
    /// Base64 decoding); false when the stream cannot be read to its end.
    static bool readBakingResourceConverterId(const QByteArray& bytes, QString& converterId);

    /// The dialog map at version 4: version 1 (or 0) gets both steps,
    /// version 2 the second, a map without "version" nothing.
    static QVariantMap upgradeDialogState(QVariantMap map);
    /// "resourceFilePath" texts become "resourceFileUrl" URLs; a local path
    /// (a drive-letter path included) becomes a file URL.
    static QVariantMap upgradeDialogStateTo2(QVariantMap map);
    /// An integer "AbstractMapBaker.OutputSize" n becomes the size
    /// (n + 5, n + 5).
    static QVariantMap upgradeDialogStateTo3(QVariantMap map);
    /// The records of the converters of a dialog map.
    static QList<BakerConverterInfo> readConverterInfos(const QVariantMap& map);
    /// The properties without null values, "pkg://x" texts written
    /// "pkg:///x".
    static QVariantMap fixPackageUrls(const QVariantMap& properties);
};

} // namespace Ptv::MVXDataControl
