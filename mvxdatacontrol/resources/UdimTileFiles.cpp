#include "mvxdatacontrol/resources/UdimTileFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

namespace Ptv::MVXDataControl {

namespace {

/// A UDIM tile number read from a file name; 0 stands for no valid number.
class UdimNumber
{
public:
    /// The text as a base-10 unsigned 16-bit number above 1000, else 0. Only
    /// the number's own decimal form counts: "01001", "+1001" or " 1001" name
    /// no tile, since expanding the tile's number never gives them back.
    static UdimNumber fromText(const QString& text)
    {
        bool ok = false;
        const ushort value = text.toUShort(&ok, 10);
        if (!ok || text != QString::number(value))
            return UdimNumber(0);
        return UdimNumber(value);
    }

    bool isValid() const { return m_value > 1000; }
    quint16 value() const { return m_value; }
    int getU() const { return isValid() ? (m_value - 1) % 10 : -1; }
    int getV() const { return isValid() ? (m_value - 1001) / 10 : -1; }

private:
    explicit UdimNumber(quint16 value)
        : m_value(value > 1000 ? value : 0)
    {
    }

    quint16 m_value;
};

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
        const QRegularExpressionMatch match = expression.match(it.fileInfo().absoluteFilePath());
        if (!match.hasMatch())
            continue;
        const UdimNumber number = UdimNumber::fromText(match.captured(QStringLiteral("udim")));
        if (number.isValid())
            found.insert(number.value(), Ptv::Core::UVTileCoordinate(number.getU(), number.getV()));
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
