#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "archive/ArchiveFileInfo.h"

class QIODevice;

namespace Ptv::Archive {

class IArchiveListener;

/// An archive that describes, lists and opens the paths inside it. Paths
/// are the part of a URL behind the archive's own registered URL.
class IArchive
{
public:
    virtual ~IArchive() = default;
    /// The archive this archive lies in; null for a top-level archive.
    virtual std::shared_ptr<IArchive> parent() const = 0;
    /// A device open for reading on the path; null when it cannot be opened.
    virtual std::shared_ptr<QIODevice> openDevice(const QString& path) = 0;
    /// The names of the entries of the folder at the path.
    virtual QStringList list(const QString& path) = 0;
    /// The description of the path; null when nothing is there.
    virtual std::shared_ptr<ArchiveFileInfo> fileInfo(const QString& path) = 0;
    /// The listener to call on changes.
    virtual void setListener(IArchiveListener* listener) = 0;
    /// Whether something is at the path.
    virtual bool exists(const QString& path) { return fileInfo(path) != nullptr; }
};

} // namespace Ptv::Archive
