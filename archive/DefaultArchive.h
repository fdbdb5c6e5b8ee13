#pragma once

#include "archive/IArchive.h"

namespace Ptv::Archive {

/// The archive of plain local files, named by "file" URLs: the archive
/// manager serves every URL no other archive contains through it. Its paths
/// are whole URLs. It keeps no state.
class DefaultArchive : public IArchive
{
public:
    std::shared_ptr<IArchive> parent() const override;
    /// A regular file (or a link to one) opened read-only for a "file" URL;
    /// null otherwise or when it cannot be opened.
    std::shared_ptr<QIODevice> openDevice(const QString& url) override;
    /// Always empty.
    QStringList list(const QString& url) override;
    /// The description of an existing local regular file or folder (links
    /// followed); null for a missing path, anything else (a FIFO, a device,
    /// a socket) or another scheme.
    std::shared_ptr<ArchiveFileInfo> fileInfo(const QString& url) override;
    void setListener(IArchiveListener* listener) override;
};

} // namespace Ptv::Archive
