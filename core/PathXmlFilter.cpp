/*
 * Both filters resolve values against the folder that holds the package file, not against the
 * working folder.
 */
#include "core/PathXmlFilter.h"

#include <QDir>
#include <QFileInfo>

#include "core/FilePathMgr.h"
#include "core/UrlUtils.h"

namespace Ptv::Core::PathXmlFilter {

QString toRelativeIfExists(const QString& packageFilePath, const QString& value,
                           const std::shared_ptr<FilePathMgr>& filePathMgr)
{
    if (value.isEmpty())
        return QString();
    // Tested before the disk lookup, so a URL is not looked up as a file name.
    if (UrlUtils::hasScheme(value))
        return value;
    const QString folder = QFileInfo(packageFilePath).absolutePath();
    // A relative value is looked up under folder, an absolute one as it stands.
    if (!QDir(folder).exists(value))
        return value;
    if (filePathMgr)
        return filePathMgr->makeRelativeFilePath(value, folder);
    return FilePathMgr().makeRelativeFilePath(value, folder);
}

QString toAbsolute(const QString& packageFilePath, const QString& value)
{
    if (value.isEmpty())
        return QString();
    return QDir::cleanPath(QDir(QFileInfo(packageFilePath).absolutePath()).absoluteFilePath(value));
}

} // namespace Ptv::Core::PathXmlFilter
