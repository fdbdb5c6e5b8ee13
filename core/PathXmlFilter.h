#pragma once

#include <memory>

#include <QString>

namespace Ptv::Core {

class FilePathMgr;

/// Path filters applied to URL values as a package file is written; each
/// takes the path of the package file and the value.
namespace PathXmlFilter {

/// Values naming an existing file or folder seen from the package's folder
/// go through the file-path rule (a default one when none is given); values
/// with a scheme and missing files come back unchanged.
QString toRelativeIfExists(const QString& packageFilePath, const QString& value,
                           const std::shared_ptr<FilePathMgr>& filePathMgr);

/// The value made absolute against the package's folder.
QString toAbsolute(const QString& packageFilePath, const QString& value);

} // namespace PathXmlFilter
} // namespace Ptv::Core
