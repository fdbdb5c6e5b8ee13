#include "mvxdatacontrol/resources/UdimTileFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace Ptv::MVXDataControl {

namespace {

/// A UDIM tile number read from a file name; 0 stands for no valid number.
class UdimNumber
{
public:
    /// The text as a base-10 unsigned 16-bit number above 1000, else 0.
    static UdimNumber fromText(const QString& text)
    {
        bool ok = false;
        const ushort value = text.toUShort(&ok, 10);
        return UdimNumber(ok ? value : 0);
    }

    bool isValid() const { return m_value > 1000; }
    int getU() const { return isValid() ? (m_value - 1) % 10 : -1; }
    int getV() const { return isValid() ? (m_value - 1001) / 10 : -1; }

private:
    explicit UdimNumber(quint16 value)
        : m_value(value > 1000 ? value : 0)
    {
    }

    quint16 m_value;
};

} // namespace

QList<Ptv::Core::UVTileCoordinate> findUdimTileFiles(const QString& path)
{
    const QString cleaned = QDir::cleanPath(path);
    QString pattern = QRegularExpression::escape(cleaned);
    pattern.replace(QRegularExpression::escape(QStringLiteral("$(udim)")), QStringLiteral("(?<udim>.*)"));
    const QRegularExpression expression(QStringLiteral("^") + pattern + QStringLiteral("$"));

    QList<Ptv::Core::UVTileCoordinate> tiles;
    if (expression.captureCount() == 0) {
        if (QFileInfo::exists(path))
            tiles.append(Ptv::Core::UVTileCoordinate::undefined);
        return tiles;
    }

    QDirIterator it(QFileInfo(path).path(), QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QRegularExpressionMatch match = expression.match(it.fileInfo().absoluteFilePath());
        if (!match.hasMatch())
            continue;
        const UdimNumber number = UdimNumber::fromText(match.captured(QStringLiteral("udim")));
        if (number.isValid())
            tiles.append(Ptv::Core::UVTileCoordinate(number.getU(), number.getV()));
    }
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
