/*
 * Computes the world bound of a prim by walking its subtree and uniting the world-aligned boxes of
 * the boundable prims that are visible and of an included purpose. Bounds and world transforms are
 * cached by path, and hold for one stage, time and set of purposes; a change of any of these drops
 * both. Nothing here watches the stage for edits, so `Clear` must be called after one.
 */
#include "platform/usd/UsdGeomBBoxCache.h"

#include "platform/usd/UsdGeomBoundable.h"
#include "platform/usd/UsdGeomPointBased.h"
#include "platform/usd/UsdPrimRange.h"
#include "platform/usd/UsdStage.h"
#include "platform/usd/VtArray.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Ptv::Usd {

namespace {

/// The local extent of a boundable prim: its authored extent, else the
/// bounds of its points.
GfRange3d localExtent(const UsdPrim& prim, UsdTimeCode time)
{
    GfRange3d range;
    VtArray<GfVec3f> extent;
    // An extent without exactly two corners is passed over for the points. Uniting both corners
    // makes their order irrelevant: (1,1,1), (0,0,0) still spans 0 to 1.
    if (UsdGeomBoundable(prim).GetExtentAttr().Get(&extent, time) && extent.size() == 2) {
        range.UnionWith(GfVec3d(extent[0]));
        range.UnionWith(GfVec3d(extent[1]));
        return range;
    }
    VtArray<GfVec3f> points;
    if (prim.isA(UsdGeomPointBased::schemaTypeName()) && UsdGeomPointBased(prim).GetPointsAttr().Get(&points, time)) {
        for (const GfVec3f& point : points)
            range.UnionWith(GfVec3d(point));
    }
    // Still empty for a boundable prim with neither extent nor points, which the caller skips.
    return range;
}

} // namespace

UsdGeomBBoxCache::UsdGeomBBoxCache(UsdTimeCode time, TfTokenVector includedPurposes, bool useExtentsHint,
                                   bool ignoreVisibility)
    : m_time(time)
    , m_purposes(std::move(includedPurposes))
    , m_useExtentsHint(useExtentsHint)
    , m_ignoreVisibility(ignoreVisibility)
{
}

void UsdGeomBBoxCache::Clear()
{
    m_bounds.clear();
    m_transforms.clear();
}

void UsdGeomBBoxCache::SetTime(UsdTimeCode time)
{
    if (time == m_time)
        return;
    m_time = time;
    Clear();
}

void UsdGeomBBoxCache::SetIncludedPurposes(const TfTokenVector& purposes)
{
    m_purposes = purposes;
    Clear();
}

bool UsdGeomBBoxCache::isIncluded(const TfToken& purpose) const
{
    // With no purposes given nothing is included, and bounds come out empty.
    return std::find(m_purposes.begin(), m_purposes.end(), purpose) != m_purposes.end();
}

const GfMatrix4d& UsdGeomBBoxCache::worldTransform(const UsdPrim& prim)
{
    // The reference returned points into the cache and does not outlast `Clear`.
    auto found = m_transforms.find(prim.GetPath());
    if (found != m_transforms.end())
        return found->second;
    // Up to an ancestor known, the root or a prim that resets the stack,
    // keeping the local transforms met; then down, each world transform the
    // local one times its parent's: a loop rather than a call per ancestor.
    std::vector<std::pair<SdfPath, GfMatrix4d>> below;
    GfMatrix4d world(1.0);
    for (UsdPrim at = prim;; at = at.GetParent()) {
        if (const auto known = m_transforms.find(at.GetPath()); known != m_transforms.end()) {
            world = known->second;
            break;
        }
        // The end of the climb is stored too, so that the lookup in the last line finds the prim
        // even when it is the root itself.
        if (!at.IsValid() || at.IsPseudoRoot()) {
            m_transforms.emplace(at.GetPath(), world);
            break;
        }
        GfMatrix4d local(1.0);
        bool resets = false;
        if (at.isA(UsdGeomXformable::schemaTypeName()))
            UsdGeomXformable(at).GetLocalTransformation(&local, &resets, m_time);
        // A reset makes the local transform the world one. It is stored at once and kept out of
        // `below`, or it would be multiplied in twice.
        if (resets) {
            world = local;
            m_transforms.emplace(at.GetPath(), world);
            break;
        }
        below.emplace_back(at.GetPath(), local);
    }
    // `below` holds the deepest prim first. For /A/B with nothing known it is B, A; read
    // backwards, A's world is made first and B's is then its local times that.
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
        world = it->second * world;
        m_transforms.emplace(it->first, world);
    }
    return m_transforms.find(prim.GetPath())->second;
}

GfBBox3d UsdGeomBBoxCache::ComputeWorldBound(const UsdPrim& prim)
{
    if (!prim.IsValid())
        return GfBBox3d();
    const TfWeakPtr<UsdStage> stage = prim.GetStage();
    // Paths may be alike in two stages, so this must come before the lookup by path.
    if (stage.GetUniqueIdentifier() != m_stage.get()) {
        Clear();
        m_stage = stage.GetLivenessRecord();
    }
    auto cached = m_bounds.find(prim.GetPath());
    if (cached != m_bounds.end())
        return cached->second;

    GfRange3d range;
    // The start prim's visibility takes its ancestors into account. Further down each prim's own
    // attribute is enough, since an invisible one cuts off its subtree.
    const bool startVisible = m_ignoreVisibility || !prim.isA(UsdGeomImageable::schemaTypeName())
        || UsdGeomImageable(prim).ComputeVisibility(m_time) != UsdGeomTokens->invisible;
    if (startVisible) {
        // Purposes inherit down the walk: a prim's own authored purpose, else
        // its parent's.
        std::vector<std::pair<SdfPath, TfToken>> purposes;
        const TfToken startPurpose = prim.isA(UsdGeomImageable::schemaTypeName())
            ? UsdGeomImageable(prim).ComputePurpose()
            : UsdGeomTokens->default_;
        // Instance proxies are walked so that geometry inside instances counts towards the bound.
        UsdPrimRange walk(prim, UsdTraverseInstanceProxies(UsdPrimDefaultPredicate));
        for (auto it = walk.begin(); it != walk.end(); ++it) {
            const UsdPrim& current = *it;
            // Drops the branches already left: moving from /W/A/X to /W/B pops X and A and leaves
            // /W on top.
            while (!purposes.empty() && !current.GetPath().HasPrefix(purposes.back().first))
                purposes.pop_back();
            TfToken purpose = purposes.empty() ? startPurpose : purposes.back().second;
            const bool imageable = current.isA(UsdGeomImageable::schemaTypeName());
            if (imageable && current != prim) {
                const UsdAttribute purposeAttribute = UsdGeomImageable(current).GetPurposeAttr();
                // Asks for an authored value because the schema's fallback would otherwise replace
                // the inherited purpose.
                if (purposeAttribute.HasAuthoredValue())
                    purposeAttribute.Get(&purpose);
                TfToken visibility;
                if (!m_ignoreVisibility && UsdGeomImageable(current).GetVisibilityAttr().Get(&visibility, m_time)
                    && visibility == UsdGeomTokens->invisible) {
                    it.PruneChildren();
                    continue;
                }
            }
            // Pushed before the purpose test: a prim of an excluded purpose is not pruned, as one
            // below it may author an included purpose.
            purposes.emplace_back(current.GetPath(), purpose);
            if (!isIncluded(purpose) || !current.isA(UsdGeomBoundable::schemaTypeName()))
                continue;
            const GfRange3d extent = localExtent(current, m_time);
            // Each box is turned into world axes before uniting: a unit cube rotated 45 degrees
            // about z adds a width of about 1.41.
            if (!extent.IsEmpty())
                range.UnionWith(GfBBox3d(extent, worldTransform(current)).ComputeAlignedRange());
        }
    }
    // The range is already in world space, so the box needs no matrix. The bound is kept for the
    // prim asked about, not for those walked below it.
    const GfBBox3d bound(range);
    m_bounds.emplace(prim.GetPath(), bound);
    return bound;
}

} // namespace Ptv::Usd
