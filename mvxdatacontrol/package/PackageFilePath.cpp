#include "mvxdatacontrol/package/PackageFilePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/FileDoorQt.h"
#include "core/PathNames.h"
#include "core/PathStatus.h"
#include "core/UrlUtils.h"
#include "mvxdatacontrol/package/CanonicalPathCache.h"

namespace Ptv::MVXDataControl {

namespace {

// As many links as the system follows on one path before it gives up.
constexpr int MaxLinksFollowed = 40;

QString absoluteText(const QString& path)
{
    return QDir::isAbsolutePath(path) ? path : Ptv::Core::PathNames::currentFolder() + QLatin1Char('/') + path;
}

// The text a link holds; empty when the path is no link.
QString linkTarget(const QString& path)
{
    std::error_code error;
    const std::filesystem::path link(Ptv::Core::FileDoorQt::encodedPath(path));
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(link, error)))
        return {};
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    return error ? QString() : Ptv::Core::FileDoorQt::decodedPath(target.string());
}

} // namespace

QString resolvedLocalFilePath(const QString& path)
{
    if (path.isEmpty())
        return {};
    // An existing file is resolved by the system itself.
    const QString canonical = Ptv::Core::PathNames::canonical(path);
    if (!canonical.isEmpty())
        return canonical;

    // The parts still to walk, the next one last.
    std::vector<QString> pending;
    const auto push = [&pending](const QString& text) {
        const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (auto part = parts.crbegin(); part != parts.crend(); ++part)
            pending.push_back(*part);
    };
    push(absoluteText(path));
    // The walked part, links resolved; empty for the root.
    QString current;
    int links = 0;
    bool missing = false;
    while (!pending.empty()) {
        const QString part = std::move(pending.back());
        pending.pop_back();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // The walked part holds no link: its parent is its text's.
            current.truncate(std::max<qsizetype>(current.lastIndexOf(QLatin1Char('/')), 0));
            missing = false;
            continue;
        }
        const QString next = current + QLatin1Char('/') + part;
        if (!missing && links < MaxLinksFollowed) {
            const QString target = linkTarget(next);
            if (!target.isEmpty()) {
                ++links;
                if (target.startsWith(QLatin1Char('/')))
                    current.clear();
                push(target);
                continue;
            }
            // Nothing below a missing folder exists: no link to look for
            // until ".." climbs back.
            missing = !Ptv::Core::PathStatus(next).exists();
        }
        current = next;
    }
    return current.isEmpty() ? QStringLiteral("/") : current;
}

QString absoluteLocalFilePath(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QString absolute = absoluteText(path);
    const QString cleaned = QDir::cleanPath(absolute);
    if (!absolute.contains(QStringLiteral("..")) || resolvedLocalFilePath(cleaned) == resolvedLocalFilePath(absolute))
        return cleaned;
    return absolute;
}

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
    return Ptv::Core::UrlUtils::normalizeDriveLetter(resolvedLocalFilePath(local));
}

bool isSamePackageFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return a == b || canonicalPackageFilePath(a) == canonicalPackageFilePath(b);
}

} // namespace Ptv::MVXDataControl
