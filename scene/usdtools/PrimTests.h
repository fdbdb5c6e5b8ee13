#pragma once

// Schema tests of prims, their visibility, and walks over their
// descendants.

#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfPath.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdTimeCode.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Ptv::USDTools {

/// A visibility token as a code.
enum class VisibilityState : int32_t
{
    Visible = 0,
    Invisible = 1,
    Inherited = 2
};

/// A prim's own visibility and its effective one.
struct VisibilityInfo
{
    VisibilityState authored = VisibilityState::Inherited;
    VisibilityState effective = VisibilityState::Visible;

    bool isVisible() const { return effective != VisibilityState::Invisible; }
    bool isInvisible() const { return effective == VisibilityState::Invisible; }
};

bool isUSDGeomCamera(const UsdPrim& prim);
bool isUSDLuxDomeLight(const UsdPrim& prim);
/// A mesh or a geometry subset.
bool isUSDGeomMesh(const UsdPrim& prim);
bool isUSDLuxSphereLight(const UsdPrim& prim);
bool isUSDGeomImageable(const UsdPrim& prim);
/// A shader whose identifier is "UsdUVTexture".
bool isUSDUVTexture(const UsdPrim& prim);
/// For an over: whether it has a type; empty for any other specifier.
std::optional<bool> isTypedOver(const UsdPrim& prim);

/// "invisible" 1, "inherited" 2, anything else 0.
VisibilityState toVisibilityState(const TfToken& token);
/// Empty unless the prim is a valid imageable.
std::optional<VisibilityInfo> getVisibility(const UsdPrim& prim, UsdTimeCode time);
bool setVisible(const UsdPrim& prim, UsdTimeCode time, bool visible);
/// Removes the prim's visibility property when it has a value.
bool clearVisibility(const UsdPrim& prim);

/// Pre-order walk of the descendants under the default predicate; stops at
/// the first false and answers false then.
bool forAllDescendantPrims(const UsdPrim& prim, const std::function<bool(const UsdPrim&)>& callback);
std::vector<SdfPath> getAllChildrenPaths(const UsdPrim& prim);
/// Whether the root layer authors children for the prim and, among its
/// descendants, one that is not an untyped over.
bool hasValidChildren(const UsdPrim& prim);
/// The prim's path with the first of name, name0, name1, ... that names no
/// valid child; empty for an invalid prim or an empty name.
SdfPath makeUniqueChildPath(const UsdPrim& prim, const TfToken& name);

} // namespace Ptv::USDTools
