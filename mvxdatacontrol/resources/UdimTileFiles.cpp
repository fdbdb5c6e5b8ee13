#include "mvxdatacontrol/resources/UdimTileFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

#include "core/UdimNumber.h"

namespace Ptv::MVXDataControl {

namespace {

/// The UDIM number a file name holds in place of "$(udim)": the text as a
/// base-10 unsigned 16-bit number above 1000, in its own plain decimal form
/// only ("01001", "+1001" or " 1001" name no tile, since expanding the
/// tile's number never gives them back); no number otherwise.
Ptv::Core::UdimNumber udimNumberOfFileText(const QString& text)
{
    bool ok = false;
    const ushort value = text.toUShort(&ok, 10);
    if (!ok || text != QString::number(value))
        return Ptv::Core::UdimNumber::none();
    return Ptv::Core::UdimNumber(value);
}

/// The anchored expression of a cleaned path: its first "$(udim)" captures
/// the number as the group "udim", every later one must repeat that same
/// number (as expanding a tile writes it everywhere).
QRegularExpression udimTilePathExpression(const QString& cleaned)
{
    const QString escapedVariable = QRegularExpression::escape(QStringLiteral("$(udim)"));
    const QStringList parts = QRegularExpression::escape(cleaned).split(escapedVariable);
    QString pattern = QStringLiteral("^") + parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i)
        pattern += (i == 1 ? QStringLiteral("(?<udim>[0-9]+)") : QStringLiteral("\\k<udim>")) + parts.at(i);
    pattern += QStringLiteral("$");
    return QRegularExpression(pattern);
}

} // namespace

QList<Ptv::Core::UVTileCoordinate> findUdimTileFiles(const QString& path)
{
    const QRegularExpression expression = udimTilePathExpression(QDir::cleanPath(path));

    QList<Ptv::Core::UVTileCoordinate> tiles;
    if (expression.captureCount() == 0) {
        if (QFileInfo::exists(path))
            tiles.append(Ptv::Core::UVTileCoordinate::undefined);
        return tiles;
    }
    if (!expression.isValid())
        return tiles;

    // Tiles by number (v, then u), whatever order the folder lists them in,
    // so that everything built from the listing is the same on every run.
    QMap<quint16, Ptv::Core::UVTileCoordinate> found;
    QDirIterator it(QFileInfo(path).path(), QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        // A tile is a regular file, reached directly or through a link that
        // ends at one: a dangling or looping link, a folder or a device
        // holds no tile.
        if (!it.fileInfo().isFile())
            continue;
        const QRegularExpressionMatch match = expression.match(it.fileInfo().absoluteFilePath());
        if (!match.hasMatch())
            continue;
        const Ptv::Core::UdimNumber number = udimNumberOfFileText(match.captured(QStringLiteral("udim")));
        if (number.isValid()) {
            const int value = number.value();
            found.insert(number.value(), Ptv::Core::UVTileCoordinate((value - 1) % 10, (value - 1001) / 10));
        }
    }
    tiles.reserve(found.size());
    for (const Ptv::Core::UVTileCoordinate& tile : std::as_const(found))
        tiles.append(tile);
    return tiles;
}

QStringList listUdimTileFilePaths(const QString& path)
{
    QStringList paths;
    for (const Ptv::Core::UVTileCoordinate& tile : findUdimTileFiles(path))
        paths.append(Ptv::Core::UVTileCoordinate::expandUdimPattern(tile, path));
    return paths;
}

QRegularExpression getPathVariableRegex()
{
    static const QRegularExpression expression(QStringLiteral("\\$\\(([^)]*)\\)"));
    return expression;
}

} // namespace Ptv::MVXDataControl
