#pragma once

#include <QString>

namespace Ptv::MVXDataControl {

/// The one form in which package file paths are compared: two paths name the
/// same package exactly when their canonical forms are equal. A local path
/// (or "file://" URL) becomes the canonical path of the file when it exists
/// (links resolved), else its cleaned absolute path; a URL of another scheme
/// (an alias URL such as "mvx://lib/a.mvx") is kept as written; an empty
/// text stays empty.
QString canonicalPackageFilePath(const QString& path);

/// Whether both paths are non-empty and name the same package file.
bool isSamePackageFile(const QString& a, const QString& b);

} // namespace Ptv::MVXDataControl
