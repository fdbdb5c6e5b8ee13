#pragma once

#include <QString>
#include <QStringList>

namespace Ptv::Core {

/// Folders made one level at a time, so that a failure names the folder
/// that could not be made and why. Every layer makes folders it reports on
/// through here.
class FolderPath
{
public:
    /// The folders of `path` (itself included) that do not exist, the
    /// deepest first; a link, even to nothing, counts as existing.
    static QStringList missing(const QString& path);

    /// Makes the folder and the folders above it that are missing. False,
    /// with the reason in `reason` ("cannot create folder <f>: <why>")
    /// where one cannot be made, or where a file or a link to nothing
    /// stands at `path`; a folder made meanwhile by another is no failure.
    static bool make(const QString& path, QString* reason = nullptr);
};

} // namespace Ptv::Core
