#include "archive/DefaultArchive.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "core/UrlUtils.h"

namespace Ptv::Archive {

std::shared_ptr<IArchive> DefaultArchive::parent() const
{
    return nullptr;
}

std::shared_ptr<QIODevice> DefaultArchive::openDevice(const QString& url)
{
    const QString normalized = Ptv::Core::UrlUtils::normalizeDriveLetter(url);
    if (!Ptv::Core::UrlUtils::isFileScheme(normalized))
        return nullptr;
    auto file = std::make_shared<QFile>(Ptv::Core::UrlUtils::toLocalFile(normalized));
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

QStringList DefaultArchive::list(const QString&)
{
    return {};
}

std::shared_ptr<ArchiveFileInfo> DefaultArchive::fileInfo(const QString& url)
{
    const QString normalized = Ptv::Core::UrlUtils::normalizeDriveLetter(url);
    if (!Ptv::Core::UrlUtils::isFileScheme(normalized))
        return nullptr;
    const QString path = Ptv::Core::UrlUtils::toLocalFile(normalized);
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        return nullptr;
    auto info = std::make_shared<ArchiveFileInfo>();
    info->isFile = !file.isDir();
    info->name = info->isFile ? file.completeBaseName() : file.fileName();
    info->suffix = info->isFile ? file.suffix() : QString();
    info->time = QDateTime::currentSecsSinceEpoch();
    return info;
}

void DefaultArchive::setListener(IArchiveListener*)
{
}

} // namespace Ptv::Archive
