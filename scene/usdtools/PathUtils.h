#pragma once

// Moving paths between namespaces, identifiers and asset paths.

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/UsdObject.h"

#include <functional>
#include <string>

namespace Ptv::USDTools {

/// The path moved from below the old root to below the new root (the
/// absolute root when the new root is empty).
SdfPath remapPath(const SdfPath& path, const SdfPath& oldRoot, const SdfPath& newRoot);
SdfPath rerootPath(const SdfPath& oldRoot, const SdfPath& newRoot, const SdfPath& path);
SdfPath rerootPathBack(const SdfPath& oldRoot, const SdfPath& newRoot, const SdfPath& path);
/// The path moved from below the root to below the object's path; the path
/// itself when the object is not valid.
SdfPath rerootPathOntoPrim(const SdfPath& root, const UsdObject& object, const SdfPath& path);
/// The path moved from below the object's path to below the root; the path
/// itself when the object is not valid.
SdfPath rerootPathFromPrim(const SdfPath& root, const UsdObject& object, const SdfPath& path);
/// The base with the path appended, less the path's first element when it
/// has two or more (/World/Geo under /Scene/Ref gives /Scene/Ref/Geo;
/// /World gives /Scene/Ref/World).
SdfPath appendPathBelowRoot(const SdfPath& base, const SdfPath& path);
SdfPath appendChildPath(const SdfPath& parent, const std::string& name);
SdfPath appendChildPath(const SdfPath& parent, const TfToken& name);
/// Strictly below the ancestor, by text ("/A.attr" is not below "/A").
bool isDescendantPath(const SdfPath& path, const SdfPath& ancestor);
bool isSameOrDescendantPath(const SdfPath& path, const SdfPath& ancestor);
bool isValidIdentifier(const std::string& name);
/// Every byte that is not an ASCII letter or digit replaced by "_" (a
/// leading digit stays).
std::string makeValidIdentifier(std::string name);
/// Calls the function with each ancestor of an absolute path, nearest first,
/// the absolute root last.
void forAllAncestorPaths(const SdfPath& path, const std::function<void(const SdfPath&)>& function);
/// The resolved path, else what the resolver makes of the authored path.
std::string getResolvedAssetPath(const SdfAssetPath& assetPath);

} // namespace Ptv::USDTools
