/*
 * Turns a path into the list of its absent folders, then creates them from the top down. The list
 * comes deepest first, so creation walks it backwards, and each mkdir finds its parent in place.
 * The path itself is checked once more at the end, since an empty list does not prove that a
 * folder stands there.
 */
#include "core/FolderPath.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "core/FileDoor.h"
#include "core/PathNames.h"

namespace Ptv::Core {

// The folders are named by their bytes (PathNames), whatever they are.
QStringList FolderPath::missing(const QString& path)
{
    QStringList folders;
    const auto present = [](const QString& folder) {
        struct stat status;
        return ::lstat(PathNames::bytes(folder).c_str(), &status) == 0;
    };
    // With only /a present, /a/b/c gives /a/b/c, then /a/b.
    for (QString folder = PathNames::absolute(path); !present(folder); folder = QFileInfo(folder).path()) {
        folders.append(folder);
        // A path that is its own parent, as "/" is, ends the climb.
        if (QFileInfo(folder).path() == folder)
            break;
    }
    return folders;
}

bool FolderPath::make(const QString& path, QString* reason)
{
    const QStringList folders = missing(path);
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder) {
        if (::mkdir(PathNames::bytes(*folder).c_str(), 0777) == 0) // file door: folder-path
            continue;
        // Kept at once, since the look that follows may change errno.
        const int error = errno;
        // One there already is as good; one that cannot be looked at is
        // not known to be one.
        std::string cannotLook;
        if (FileDoor::kindOf(PathNames::bytes(*folder), &cannotLook) == FileDoor::Kind::Folder)
            continue;
        if (reason)
            *reason = QStringLiteral("cannot create folder %1: %2")
                          .arg(*folder, cannotLook.empty() || error != EEXIST
                                            ? QString::fromLocal8Bit(std::strerror(error))
                                            : QStringLiteral("it cannot be looked at: ") + QString::fromLocal8Bit(cannotLook));
        return false;
    }
    // A file or a dangling link at the path passes lstat, so the loop had nothing to make and only
    // this look notices it.
    std::string cannotLook;
    if (FileDoor::kindOf(PathNames::bytes(path), &cannotLook) == FileDoor::Kind::Folder)
        return true;
    if (reason)
        *reason = cannotLook.empty() ? QStringLiteral("cannot create folder %1: a file is in its way").arg(path)
                                     : QStringLiteral("cannot create folder %1: it cannot be looked at: %2")
                                           .arg(path, QString::fromLocal8Bit(cannotLook));
    return false;
}

} // namespace Ptv::Core
