/*
 * Picks one of two stored rules by where the file lies, and rewrites its path against the base
 * folder when that rule is 0.
 */
#include "core/FilePathMgr.h"

#include <QDir>

#include "core/UrlUtils.h"

namespace Ptv::Core {

QString FilePathMgr::makeRelativeFilePath(const QString& filePath, const QString& baseDir) const
{
    if (baseDir.isEmpty())
        return filePath;
    const bool inside = UrlUtils::isSubPath(UrlUtils::normalizeDriveLetter(filePath),
                                            UrlUtils::normalizeDriveLetter(baseDir));
    const qint32 rule = inside ? pathModeInside : pathModeOutside;
    // Any rule other than 0 keeps the path as given.
    if (rule == 0)
        return QDir(baseDir).relativeFilePath(filePath);
    return filePath;
}

} // namespace Ptv::Core
