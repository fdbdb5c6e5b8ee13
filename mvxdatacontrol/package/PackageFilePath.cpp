#include "mvxdatacontrol/package/PackageFilePath.h"

#include <QDir>
#include <QFileInfo>

#include "core/UrlUtils.h"
#include "mvxdatacontrol/package/CanonicalPathCache.h"

namespace Ptv::MVXDataControl {

QString canonicalPackageFilePath(const QString& path)
{
    if (path.isEmpty())
        return {};
    QString local = Ptv::Core::UrlUtils::normalizeDriveLetter(path);
    if (Ptv::Core::UrlUtils::hasScheme(local)) {
        if (!Ptv::Core::UrlUtils::isFileScheme(local))
            return local;
        local = Ptv::Core::UrlUtils::toLocalFile(local);
        if (local.isEmpty())
            return Ptv::Core::UrlUtils::normalizeDriveLetter(path);
    }
    const QString canonical = CanonicalPathCache::canonicalFilePath(local);
    if (!canonical.isEmpty())
        return Ptv::Core::UrlUtils::normalizeDriveLetter(canonical);
    return Ptv::Core::UrlUtils::normalizeDriveLetter(QDir::cleanPath(QFileInfo(local).absoluteFilePath()));
}

bool isSamePackageFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return a == b || canonicalPackageFilePath(a) == canonicalPackageFilePath(b);
}

} // namespace Ptv::MVXDataControl
