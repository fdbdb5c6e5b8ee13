#pragma once

#include <QString>

namespace Ptv::Archive {

class IArchive;

/// What an archive calls when something inside it changes.
class IArchiveListener
{
public:
    virtual ~IArchiveListener() = default;
    /// The path inside the archive changed.
    virtual void archiveChanged(IArchive* archive, const QString& path) = 0;
};

} // namespace Ptv::Archive
