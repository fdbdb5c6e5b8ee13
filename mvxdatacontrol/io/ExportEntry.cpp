/*
 * Links the files of an export into a tree whose nodes are keyed by a cleaned absolute source
 * path, fixed at construction, while destination paths are derived anew at each call because the
 * destination is assigned later.
 */
#include "mvxdatacontrol/io/ExportEntry.h"

#include <QDir>
#include <QFileInfo>

namespace Ptv::MVXDataControl {

QString ExportEntry::absoluteCleaned(const QString& path)
{
    // Links are not resolved, so a file and a link to it count as two paths.
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

ExportEntry::ExportEntry(const QString& path)
    : source(path)
    , m_sourceFilePath(absoluteCleaned(path))
{
    // Files served from a registered virtual archive would be exported as
    // their archive file; this program registers no virtual archive, so a
    // path always stands for itself.
}

bool ExportEntry::addChild(const SPtr& child)
{
    // Children with an empty source share the empty path, so only the first is appended.
    if (!child || m_childPaths.contains(child->sourceFilePath()))
        return false;
    m_childPaths.insert(child->sourceFilePath());
    children.append(child);
    return true;
}

ExportEntry::SPtr ExportEntry::findChild(const QList<SPtr>& entries, const QString& path)
{
    for (const SPtr& entry : entries) {
        // Exact comparison: pass a path through `absoluteCleaned` first. Children of the entries
        // are not searched.
        if (entry && entry->sourceFilePath() == path)
            return entry;
    }
    return {};
}

QString ExportEntry::sourceFilePath() const
{
    return m_sourceFilePath;
}

QString ExportEntry::sourceFileName() const
{
    return source.isEmpty() ? QString() : QFileInfo(source).fileName();
}

QString ExportEntry::sourceBaseName() const
{
    return source.isEmpty() ? QString() : QFileInfo(source).baseName();
}

QString ExportEntry::destinationFilePath() const
{
    return absoluteCleaned(destination);
}

QString ExportEntry::destinationFolder() const
{
    return destination.isEmpty() ? QString() : QFileInfo(destinationFilePath()).path();
}

QString ExportEntry::resourcesFolder() const
{
    if (destination.isEmpty())
        return QString();
    // Source "/in/car.v2.pkg" with destination "/out/copy.pkg" gives "/out/car.resources".
    return destinationFolder() + QLatin1Char('/') + sourceBaseName() + QStringLiteral(".resources");
}

} // namespace Ptv::MVXDataControl
