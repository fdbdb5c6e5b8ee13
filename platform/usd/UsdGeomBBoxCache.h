#pragma once

#include "platform/usd/GfBBox3d.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdTimeCode.h"

#include <memory>
#include <unordered_map>

namespace Ptv::Usd {

class UsdPrim;

/// Bounds of prims at one time, cached per prim until the time or the
/// purposes change. A prim's bound is the union of the extents of the
/// boundable prims of its subtree (instance proxies included) whose purpose
/// is included and that are visible (unless visibility is ignored); an
/// extent is the authored "extent" or the bounds of the points.
class UsdGeomBBoxCache
{
public:
    UsdGeomBBoxCache(UsdTimeCode time, TfTokenVector includedPurposes, bool useExtentsHint = false,
                     bool ignoreVisibility = false);

    /// The bound in world space (an axis-aligned range, identity matrix).
    GfBBox3d ComputeWorldBound(const UsdPrim& prim);

    void Clear();
    void SetTime(UsdTimeCode time);
    UsdTimeCode GetTime() const { return m_time; }
    const TfTokenVector& GetIncludedPurposes() const { return m_purposes; }
    void SetIncludedPurposes(const TfTokenVector& purposes);
    bool GetUseExtentsHint() const { return m_useExtentsHint; }
    bool GetIgnoreVisibility() const { return m_ignoreVisibility; }

private:
    const GfMatrix4d& worldTransform(const UsdPrim& prim);
    bool isIncluded(const TfToken& purpose) const;

    UsdTimeCode m_time;
    TfTokenVector m_purposes;
    bool m_useExtentsHint;
    bool m_ignoreVisibility;
    /// The identity of the stage whose bounds are kept; held, so that a
    /// stage made later at the same address is told apart.
    std::shared_ptr<const void> m_stage;
    std::unordered_map<SdfPath, GfBBox3d, SdfPath::Hash> m_bounds;
    std::unordered_map<SdfPath, GfMatrix4d, SdfPath::Hash> m_transforms;
};

} // namespace Ptv::Usd
