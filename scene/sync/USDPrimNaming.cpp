/*
 * Picks paths for new prims and edits prims on a stage. Counted names come from the stage's shared
 * `USDPrimPathNames`, while child names are probed directly on the parent prim. The rebased
 * variants only translate the path under a base and then pass it on, removal ending in the same
 * clean-up of empty ancestors.
 */
#include "scene/sync/USDPrimNaming.h"

#include "scene/sync/USDPrimPathNames.h"

#include "scene/usdtools/CustomData.h"
#include "scene/usdtools/PathUtils.h"
#include "scene/usdtools/PrimTests.h"

namespace Ptv::SceneGraph {

SdfPath makeUniqueUSDPrimPath(UsdStage& stage, const SdfPath& parent, const std::string& name)
{
    // `find` reserves nothing: a second call before a prim is defined at the returned path yields
    // that path again.
    return USDPrimPathNames::of(stage).find(parent, name);
}

SdfPath makeUniqueUSDPrimPath(UsdStage& stage, const SdfPath& parent, const std::string& name,
                              const std::function<bool(const SdfPath&)>& isTaken)
{
    return USDPrimPathNames::of(stage).find(parent, name, isTaken);
}

SdfPath makeUniqueUSDChildPath(UsdStage& stage, const SdfPath& parent, const TfToken& name)
{
    const UsdPrim prim = stage.GetPrimAtPath(parent);
    if (!prim.IsValid())
        return SdfPath();
    return USDTools::makeUniqueChildPath(prim, name);
}

UsdPrim overrideRebasedUSDPrim(const TfRefPtr<UsdStage>& stage, const SdfPath& base, const SdfPath& path)
{
    return stage->OverridePrim(USDTools::appendPathBelowRoot(base, path));
}

bool removeRebasedUSDPrim(const TfRefPtr<UsdStage>& stage, const SdfPath& base, const SdfPath& path)
{
    return removeUSDPrimAndEmptyParents(*stage, USDTools::appendPathBelowRoot(base, path));
}

bool removeUSDPrimAndEmptyParents(UsdStage& stage, const SdfPath& path)
{
    if (path.IsEmpty() || path.IsAbsoluteRootPath())
        return false;
    const UsdPrim defaultPrim = stage.GetDefaultPrim();
    const SdfPath defaultPath = defaultPrim.IsValid() ? defaultPrim.GetPath() : SdfPath();
    // Without a valid default prim `defaultPath` stays empty, and neither this test nor the loop's
    // can match it.
    if (!defaultPath.IsEmpty() && path == defaultPath)
        return false;
    if (!stage.RemovePrim(path))
        return false;
    // Up the ancestors, one at a time, while each is left without valid
    // children. The default prim stays whatever it holds: it is not even
    // looked into (a walk of all its children per removal).
    for (SdfPath parent = path.GetParentPath();
         !parent.IsEmpty() && !parent.IsAbsoluteRootPath() && parent != defaultPath; parent = parent.GetParentPath()) {
        // With default prim /World, removing /World/A/B also removes /World/A if B was its last
        // valid child, then stops at /World. A failed ancestor removal ends the climb, but the
        // result stays true because the prim itself is gone.
        if (USDTools::hasValidChildren(stage.GetPrimAtPath(parent)) || !stage.RemovePrim(parent))
            break;
    }
    return true;
}

SdfPath appendUSDPathName(const SdfPath& path, const SdfPath& named)
{
    // Appending /A/B to /X/Y gives /X/Y/B.
    return path.AppendChild(named.GetNameToken());
}

} // namespace Ptv::SceneGraph
