#include "scene/usdtools/PrimTests.h"

#include "platform/usd/UsdGeomCamera.h"
#include "platform/usd/UsdGeomImageable.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomSubset.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdImagingTokens.h"
#include "platform/usd/UsdLuxDomeLight.h"
#include "platform/usd/UsdLuxSphereLight.h"
#include "platform/usd/UsdShadeShader.h"
#include "platform/usd/UsdStage.h"

#include <string>
#include <vector>

namespace Ptv::USDTools {

bool isUSDGeomCamera(const UsdPrim& prim)
{
    return prim.IsValid() && prim.IsA<UsdGeomCamera>();
}

bool isUSDLuxDomeLight(const UsdPrim& prim)
{
    return prim.IsValid() && prim.IsA<UsdLuxDomeLight>();
}

bool isUSDGeomMesh(const UsdPrim& prim)
{
    return prim.IsValid() && (prim.IsA<UsdGeomMesh>() || prim.IsA<UsdGeomSubset>());
}

bool isUSDLuxSphereLight(const UsdPrim& prim)
{
    return prim.IsValid() && prim.IsA<UsdLuxSphereLight>();
}

bool isUSDGeomImageable(const UsdPrim& prim)
{
    return prim.IsValid() && prim.IsA<UsdGeomImageable>();
}

bool isUSDUVTexture(const UsdPrim& prim)
{
    if (!prim.IsValid() || !prim.IsA<UsdShadeShader>())
        return false;
    const UsdAttribute id = UsdShadeShader(prim).GetIdAttr();
    TfToken token;
    return id.IsValid() && id.Get(&token, UsdTimeCode::Default()) && token == UsdImagingTokens->UsdUVTexture;
}

std::optional<bool> isTypedOver(const UsdPrim& prim)
{
    if (!prim.IsValid() || prim.GetSpecifier() != SdfSpecifierOver)
        return std::nullopt;
    return !prim.GetTypeName().IsEmpty();
}

VisibilityState toVisibilityState(const TfToken& token)
{
    if (token == UsdGeomTokens->invisible)
        return VisibilityState::Invisible;
    if (token == UsdGeomTokens->inherited)
        return VisibilityState::Inherited;
    return VisibilityState::Visible;
}

std::optional<VisibilityInfo> getVisibility(const UsdPrim& prim, UsdTimeCode time)
{
    if (!isUSDGeomImageable(prim))
        return std::nullopt;
    const UsdGeomImageable imageable(prim);
    VisibilityInfo info;
    TfToken visibility;
    info.authored = imageable.GetVisibilityAttr().Get(&visibility, time) ? toVisibilityState(visibility)
                                                                         : VisibilityState::Inherited;
    TfToken purpose;
    if (!imageable.GetPurposeAttr().Get(&purpose, time))
        purpose = TfToken();
    info.effective = toVisibilityState(imageable.ComputeEffectiveVisibility(purpose, time));
    return info;
}

bool setVisible(const UsdPrim& prim, UsdTimeCode time, bool visible)
{
    if (!isUSDGeomImageable(prim))
        return false;
    const UsdGeomImageable imageable(prim);
    if (visible)
        imageable.MakeVisible(time);
    else
        imageable.MakeInvisible(time);
    return true;
}

bool clearVisibility(const UsdPrim& prim)
{
    if (!isUSDGeomImageable(prim))
        return false;
    const UsdAttribute visibility = UsdGeomImageable(prim).GetVisibilityAttr();
    if (!visibility.HasValue())
        return true;
    return prim.RemoveProperty(visibility.GetName());
}

bool forAllDescendantPrims(const UsdPrim& prim, const std::function<bool(const UsdPrim&)>& callback)
{
    // Depth first, a prim before its children, on a stack of its own: the
    // walk goes as deep as the namespace does. A prim's children are taken
    // when the walk reaches the prim.
    struct Level
    {
        UsdPrimSiblingRange children;
        size_t next = 0;
    };
    std::vector<Level> levels;
    levels.push_back({prim.GetChildren()});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.children.size()) {
            levels.pop_back();
            continue;
        }
        const UsdPrim child = level.children[level.next++];
        if (!callback(child))
            return false;
        levels.push_back({child.GetChildren()});
    }
    return true;
}

std::vector<SdfPath> getAllChildrenPaths(const UsdPrim& prim)
{
    std::vector<SdfPath> paths;
    forAllDescendantPrims(prim, [&paths](const UsdPrim& descendant) {
        paths.push_back(descendant.GetPath());
        return true;
    });
    return paths;
}

bool hasValidChildren(const UsdPrim& prim)
{
    if (!prim.IsValid())
        return false;
    const TfWeakPtr<UsdStage> stage = prim.GetStage();
    if (!stage)
        return false;
    const SdfLayerHandle rootLayer = stage->GetRootLayer();
    if (!rootLayer)
        return false;
    const SdfPrimSpecHandle spec = rootLayer->GetPrimAtPath(prim.GetPath());
    if (!spec || spec->GetNameChildren().empty())
        return false;
    bool found = false;
    forAllDescendantPrims(prim, [&found](const UsdPrim& descendant) {
        if (descendant.IsValid() && descendant.GetSpecifier() == SdfSpecifierOver && descendant.GetTypeName().IsEmpty())
            return true;
        found = true;
        return false;
    });
    return found;
}

SdfPath makeUniqueChildPath(const UsdPrim& prim, const TfToken& name)
{
    if (!prim.IsValid() || name.IsEmpty())
        return SdfPath();
    TfToken candidate = name;
    uint32_t counter = 0;
    while (prim.GetChild(candidate).IsValid()) {
        candidate = TfToken(name.GetString() + std::to_string(counter));
        ++counter;
    }
    return prim.GetPath().AppendElementToken(candidate);
}

} // namespace Ptv::USDTools
