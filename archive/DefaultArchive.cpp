#include "archive/DefaultArchive.h"

#include <QDateTime>
#include <QFileInfo>

#include "core/FileReadDevice.h"
#include "core/UrlUtils.h"

namespace Ptv::Archive {

namespace {

// The largest file served: readers of what it holds bound what they decode.
constexpr qint64 MaxServedFileBytes = qint64(1) << 40;

} // namespace

std::shared_ptr<IArchive> DefaultArchive::parent() const
{
    return nullptr;
}

std::shared_ptr<QIODevice> DefaultArchive::openDevice(const QString& url)
{
    const QString normalized = Ptv::Core::UrlUtils::normalizeDriveLetter(url);
    if (!Ptv::Core::UrlUtils::isFileScheme(normalized))
        return nullptr;
    // Only regular files (or links to them): opening a FIFO blocks, and a
    // device never ends.
    const QString path = Ptv::Core::UrlUtils::toLocalFile(normalized);
    auto file = std::make_shared<Ptv::Core::FileReadDevice>(path, MaxServedFileBytes);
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
    // Anything else than a regular file or a folder is not served.
    if (path.isEmpty() || !(file.isFile() || file.isDir()))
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
