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
    for (QString folder = PathNames::absolute(path); !present(folder); folder = QFileInfo(folder).path()) {
        folders.append(folder);
        if (QFileInfo(folder).path() == folder)
            break;
    }
    return folders;
}

bool FolderPath::make(const QString& path, QString* reason)
{
    const QStringList folders = missing(path);
    const auto isFolder = [](const QString& folder) {
        return FileDoor::kindOf(PathNames::bytes(folder)) == FileDoor::Kind::Folder;
    };
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder) {
        if (::mkdir(PathNames::bytes(*folder).c_str(), 0777) == 0) // file door: folder-path
            continue;
        const int error = errno;
        if (isFolder(*folder))
            continue;
        if (reason)
            *reason = QStringLiteral("cannot create folder %1: %2").arg(*folder, QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    if (isFolder(path))
        return true;
    if (reason)
        *reason = QStringLiteral("cannot create folder %1: a file is in its way").arg(path);
    return false;
}

} // namespace Ptv::Core
