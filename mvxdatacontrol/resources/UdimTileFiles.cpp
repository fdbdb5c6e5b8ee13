#include "mvxdatacontrol/resources/UdimTileFiles.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include "core/FileTree.h"
#include "core/PathNames.h"
#include "core/PathStatus.h"
#include "core/UdimNumber.h"

#include <string>
#include <vector>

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

/// The pattern of a cleaned path: its first "$(udim)" stands for the
/// number, every later one must repeat that same number (as expanding a
/// tile writes it everywhere). Matched as text, not as a regular
/// expression, so that a name holding bytes that are not UTF-8 (kept as
/// lone surrogates, which no regular expression takes) matches as well.
struct UdimTilePattern
{
    explicit UdimTilePattern(const QString& cleaned)
        : parts(cleaned.split(QStringLiteral("$(udim)")))
    {
    }
    bool tiled() const { return parts.size() > 1; }

    /// Whether the file matches, its number in `number`: the run of digits
    /// in place of the first variable is tried longest first, as a greedy
    /// expression would.
    bool match(const QString& file, QString& number) const
    {
        if (!file.startsWith(parts.first()))
            return false;
        const qsizetype start = parts.first().size();
        qsizetype end = start;
        while (end < file.size() && file.at(end) >= QLatin1Char('0') && file.at(end) <= QLatin1Char('9'))
            ++end;
        for (; end > start; --end) {
            number = file.mid(start, end - start);
            if (restMatches(file, end, number))
                return true;
        }
        return false;
    }

private:
    bool restMatches(const QString& file, qsizetype at, const QString& number) const
    {
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (i > 1) {
                if (QStringView(file).mid(at, number.size()) != number)
                    return false;
                at += number.size();
            }
            if (QStringView(file).mid(at, parts.at(i).size()) != parts.at(i))
                return false;
            at += parts.at(i).size();
        }
        return at == file.size();
    }

    QStringList parts;
};

/// The absolute paths of the regular files lying directly in the folder
/// (links that end at one included: a dangling or looping link, a folder or
/// a device holds no tile), their names' bytes kept whatever they are.
QStringList regularFilesIn(const QString& folder)
{
    std::vector<std::string> found;
    Ptv::Core::FileTree::listFiles(Ptv::Core::PathNames::bytes(Ptv::Core::PathNames::absolute(folder)), {}, false,
                                   Ptv::Core::FileTree::Order::FilesFirst, found);
    QStringList files;
    files.reserve(qsizetype(found.size()));
    for (const std::string& file : found)
        files.append(QDir::cleanPath(Ptv::Core::PathNames::text(file)));
    return files;
}

/// The tiles of the files that match a path's expression, by number (v,
/// then u), whatever order the files came in, so that everything built from
/// a listing is the same on every run.
class UdimTilesFound
{
public:
    void add(const UdimTilePattern& pattern, const QString& file)
    {
        QString text;
        if (!pattern.match(file, text))
            return;
        const Ptv::Core::UdimNumber number = udimNumberOfFileText(text);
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
    const UdimTilePattern pattern(QDir::cleanPath(path));

    QList<Ptv::Core::UVTileCoordinate> tiles;
    if (!pattern.tiled()) {
        if (Ptv::Core::PathStatus(path).exists())
            tiles.append(Ptv::Core::UVTileCoordinate::undefined);
        return tiles;
    }

    UdimTilesFound found;
    for (const QString& file : regularFilesIn(QFileInfo(path).path()))
        found.add(pattern, file);
    return found.tiles();
}

const QStringList& UdimFolderListings::sortedFiles(const QString& folder)
{
    const auto kept = m_listings.constFind(folder);
    if (kept != m_listings.constEnd())
        return *kept;
    QStringList files = regularFilesIn(folder);
    files.sort();
    return *m_listings.insert(folder, files);
}

QList<Ptv::Core::UVTileCoordinate> findUdimTileFiles(const QString& path, UdimFolderListings& listings)
{
    const QString cleaned = QDir::cleanPath(path);
    const UdimTilePattern pattern(cleaned);
    if (!pattern.tiled())
        return findUdimTileFiles(path);

    // A matching file begins with the text before the first variable: in
    // the sorted listing those files stand together.
    const QString prefix = cleaned.left(cleaned.indexOf(QStringLiteral("$(udim)")));
    const QStringList& files = listings.sortedFiles(QFileInfo(path).path());
    UdimTilesFound found;
    for (auto file = std::lower_bound(files.begin(), files.end(), prefix);
         file != files.end() && file->startsWith(prefix); ++file)
        found.add(pattern, *file);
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
