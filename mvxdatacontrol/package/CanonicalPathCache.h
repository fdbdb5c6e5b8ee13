#pragma once

#include <QString>

namespace Ptv::MVXDataControl {

/// While an instance lives, the canonical forms of local file paths found
/// on this thread are remembered, so that an operation that compares the
/// same few files over and over (loading packages with many dependency
/// records) resolves each path text once instead of once per comparison.
/// Open one only around work during which the files compared are not
/// created, moved or linked anew; scopes nest, and the memory goes with
/// the outermost one.
class CanonicalPathCache
{
public:
    CanonicalPathCache();
    ~CanonicalPathCache();
    CanonicalPathCache(const CanonicalPathCache&) = delete;
    CanonicalPathCache& operator=(const CanonicalPathCache&) = delete;

    /// `QFileInfo::canonicalFilePath` of the local path (empty when no such
    /// file exists), remembered while a scope is open on this thread.
    static QString canonicalFilePath(const QString& localPath);
};

} // namespace Ptv::MVXDataControl
