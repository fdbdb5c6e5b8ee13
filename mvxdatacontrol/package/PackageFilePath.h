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

/// A local path made absolute and resolved as the system walks it: one
/// part after the other from the working folder (or the root), every link
/// followed where it stands, so that ".." after a link goes up from where
/// the link leads, not from where it lies. The parts that do not exist yet
/// are named as they will be once created. Empty for an empty path.
QString resolvedLocalFilePath(const QString& path);

/// A local path made absolute, with "." and ".." taken out of its text
/// unless that would name another place than the system reaches (".."
/// after a link): then it is made absolute as it is, for the system to
/// walk. Empty for an empty path.
QString absoluteLocalFilePath(const QString& path);

/// Whether both paths are non-empty and name the same package file.
bool isSamePackageFile(const QString& a, const QString& b);

} // namespace Ptv::MVXDataControl
