#include "core/FolderPath.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace Ptv::Core {

QStringList FolderPath::missing(const QString& path)
{
    QStringList folders;
    for (QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
         !QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink(); folder = QFileInfo(folder).path()) {
        folders.append(folder);
        if (QFileInfo(folder).path() == folder)
            break;
    }
    return folders;
}

bool FolderPath::make(const QString& path, QString* reason)
{
    const QStringList folders = missing(path);
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder) {
        if (QDir().mkdir(*folder))
            continue;
        const int error = errno;
        if (QFileInfo(*folder).isDir())
            continue;
        if (reason)
            *reason = QStringLiteral("cannot create folder %1: %2").arg(*folder, QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    if (QFileInfo(path).isDir())
        return true;
    if (reason)
        *reason = QStringLiteral("cannot create folder %1: a file is in its way").arg(path);
    return false;
}

} // namespace Ptv::Core
