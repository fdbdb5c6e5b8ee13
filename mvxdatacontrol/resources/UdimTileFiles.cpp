#include "mvxdatacontrol/resources/UdimTileFiles.h"

#include <algorithm>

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

/// What a folder listing for tiles holds.
constexpr QDir::Filters udimListedFiles = QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

/// The tiles of the files that match a path's expression, by number (v,
/// then u), whatever order the files came in, so that everything built from
/// a listing is the same on every run.
class UdimTilesFound
{
public:
    void add(const QRegularExpression& expression, const QString& file)
    {
        const QRegularExpressionMatch match = expression.match(file);
        if (!match.hasMatch())
            return;
        const Ptv::Core::UdimNumber number = udimNumberOfFileText(match.captured(QStringLiteral("udim")));
        if (number.isValid()) {
            const int value = number.value();
            m_found.insert(number.value(), Ptv::Core::UVTileCoordinate((value - 1) % 10, (value - 1001) / 10));
        }
    }

    QList<Ptv::Core::UVTileCoordinate> tiles() const
    {
        QList<Ptv::Core::UVTileCoordinate> result;
        result.reserve(m_found.size());
        for (const Ptv::Core::UVTileCoordinate& tile : m_found)
            result.append(tile);
        return result;
    }

private:
    QMap<quint16, Ptv::Core::UVTileCoordinate> m_found;
};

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

    UdimTilesFound found;
    QDirIterator it(QFileInfo(path).path(), udimListedFiles); // file door: udim-tiles
    while (it.hasNext()) {
        it.next();
        // A tile is a regular file, reached directly or through a link that
        // ends at one: a dangling or looping link, a folder or a device
        // holds no tile.
        if (!it.fileInfo().isFile())
            continue;
        found.add(expression, it.fileInfo().absoluteFilePath());
    }
    return found.tiles();
}

const QStringList& UdimFolderListings::sortedFiles(const QString& folder)
{
    const auto kept = m_listings.constFind(folder);
    if (kept != m_listings.constEnd())
        return *kept;
    QStringList files;
    QDirIterator it(folder, udimListedFiles); // file door: udim-tiles
    while (it.hasNext()) {
        it.next();
        // Regular files only, as a fresh listing takes them.
        if (it.fileInfo().isFile())
            files.append(it.fileInfo().absoluteFilePath());
    }
    files.sort();
    return *m_listings.insert(folder, files);
}

QList<Ptv::Core::UVTileCoordinate> findUdimTileFiles(const QString& path, UdimFolderListings& listings)
{
    const QString cleaned = QDir::cleanPath(path);
    const QRegularExpression expression = udimTilePathExpression(cleaned);
    if (expression.captureCount() == 0 || !expression.isValid())
        return findUdimTileFiles(path);

    // A matching file begins with the text before the first variable: in
    // the sorted listing those files stand together.
    const QString prefix = cleaned.left(cleaned.indexOf(QStringLiteral("$(udim)")));
    const QStringList& files = listings.sortedFiles(QFileInfo(path).path());
    UdimTilesFound found;
    for (auto file = std::lower_bound(files.begin(), files.end(), prefix);
         file != files.end() && file->startsWith(prefix); ++file)
        found.add(expression, *file);
    return found.tiles();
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
