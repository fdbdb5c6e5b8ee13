#pragma once

#include <QString>

namespace Ptv::Core {

/// The rule that decides whether a referenced file is stored relative to the
/// folder of the file that refers to it, or stored unchanged. One rule for
/// paths inside that folder, one for paths outside; 0 means relative.
class FilePathMgr
{
public:
    /// The path to store for a file referenced from the base folder.
    QString makeRelativeFilePath(const QString& filePath, const QString& baseDir) const;

    qint32 getPathModeInside() const { return pathModeInside; }
    qint32 getPathModeOutside() const { return pathModeOutside; }
    void setPathModeInside(qint32 mode) { pathModeInside = mode; }
    void setPathModeOutside(qint32 mode) { pathModeOutside = mode; }

private:
    qint32 pathModeInside = 0;
    qint32 pathModeOutside = 0;
};

} // namespace Ptv::Core
