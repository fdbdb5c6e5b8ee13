#pragma once

// Free prim paths for new prims, overrides at paths moved under a base, and
// removal of prims with the ancestors the removal leaves empty.

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfRefPtr.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdStage.h"

#include <functional>
#include <string>

namespace Ptv::SceneGraph {

/// The parent's child path name_0, name_1, ... of the first counter whose
/// prim is missing or marked predefined (a name that is not an identifier
/// becomes "_" + name with other bytes than letters and digits made "_").
/// Repeated calls for one parent and name take linear time over all of
/// them (`USDPrimPathNames` of the stage remembers where to go on).
SdfPath makeUniqueUSDPrimPath(UsdStage& stage, const SdfPath& parent, const std::string& name);
/// The same, passing over the paths that `isTaken` claims as well.
SdfPath makeUniqueUSDPrimPath(UsdStage& stage, const SdfPath& parent, const std::string& name,
                              const std::function<bool(const SdfPath&)>& isTaken);
/// The first of name, name0, name1, ... that names no valid child of the
/// parent prim; empty when the parent prim is not valid or the name empty.
SdfPath makeUniqueUSDChildPath(UsdStage& stage, const SdfPath& parent, const TfToken& name);
/// `OverridePrim` at the path moved under the base.
UsdPrim overrideRebasedUSDPrim(const TfRefPtr<UsdStage>& stage, const SdfPath& base, const SdfPath& path);
/// `removeUSDPrimAndEmptyParents` at the path moved under the base.
bool removeRebasedUSDPrim(const TfRefPtr<UsdStage>& stage, const SdfPath& base, const SdfPath& path);
/// Removes the prim, then each ancestor left without valid children, up to
/// (not including) the default prim and the root; false when the path is
/// empty, the root, the default prim or had no record to remove.
bool removeUSDPrimAndEmptyParents(UsdStage& stage, const SdfPath& path);
/// The path with the other path's last element appended.
SdfPath appendUSDPathName(const SdfPath& path, const SdfPath& named);

} // namespace Ptv::SceneGraph
