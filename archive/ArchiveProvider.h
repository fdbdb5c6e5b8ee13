#pragma once

#include <memory>

#include <QString>

namespace Ptv::Archive {

class IArchive;

/// Creates archives over files found inside other archives (or at the top
/// of the URL space); the archive manager asks its providers in order.
class ArchiveProvider
{
public:
    virtual ~ArchiveProvider() = default;
    /// Whether the provider opens the path inside the parent archive (null
    /// for the top level).
    virtual bool canOpen(const std::shared_ptr<IArchive>& parent, const QString& path) = 0;
    /// A new archive over the path, to be registered under `url`; null when
    /// it cannot be made.
    virtual std::shared_ptr<IArchive> open(const std::shared_ptr<IArchive>& parent, const QString& path,
                                           const QString& url, int flags) = 0;
};

} // namespace Ptv::Archive
