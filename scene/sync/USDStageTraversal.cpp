/*
 * Walks the prims of a stage and measures them. There are two kinds of walk: forAllUSDPrims and
 * its filtered variants meet inactive and undefined prims but not the contents of instances, while
 * the schema walks meet active, defined prims and look inside instances. In both, a predicate
 * returning false ends the walk. The stage and prim-list boxes are unions of computeUSDPrimBBox
 * results, which come from the caller's bounding-box cache or, for a geometry subset, from its own
 * faces. The time of that cache also decides when points and transforms are read.
 */
#include "scene/sync/USDStageTraversal.h"

#include "scene/usd/MeshQueries.h"
#include "scene/usdtools/PrimTests.h"

#include "platform/usd/UsdGeomGprim.h"
#include "platform/usd/UsdGeomImageable.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdGeomXformable.h"

#include <algorithm>
#include <limits>

namespace Ptv::SceneGraph {

namespace {

/// A walk of every prim that calls the predicate for the prims passing the
/// filter (the others are passed over).
void forAllFilteredUSDPrims(UsdStage& stage, bool (*filter)(const UsdPrim&), const USDPrimPredicate& predicate)
{
    // A prim that fails the filter yields true, which keeps the walk going; only the caller's
    // predicate can end it.
    forAllUSDPrims(stage, [&](const UsdPrim& prim) { return !filter(prim) || predicate(prim); });
}

} // namespace

void forAllUSDPrims(UsdStage& stage, const USDPrimPredicate& predicate)
{
    for (const UsdPrim& prim : stage.TraverseAll()) {
        if (!predicate(prim))
            return;
    }
}

void forAllUSDGeomCameraPrims(UsdStage& stage, const USDPrimPredicate& predicate)
{
    forAllFilteredUSDPrims(stage, USDTools::isUSDGeomCamera, predicate);
}

void forAllUSDGeomPrims(UsdStage& stage, const USDPrimPredicate& predicate)
{
    // Differs from forAllUSDGeomMeshPrims in the walk as well as the filter: inactive meshes are
    // met here, meshes inside instances are not.
    forAllFilteredUSDPrims(stage, USDTools::isUSDGeomMesh, predicate);
}

void forAllUSDLuxDomeLightPrims(UsdStage& stage, const USDPrimPredicate& predicate)
{
    forAllFilteredUSDPrims(stage, USDTools::isUSDLuxDomeLight, predicate);
}

void forAllUSDGeomGprims(UsdStage& stage, const USDPrimPredicate& predicate)
{
    forAllUSDPrimsOfSchema<UsdGeomGprim>(stage, predicate);
}

void forAllUSDGeomMeshPrims(UsdStage& stage, const USDPrimPredicate& predicate)
{
    forAllUSDPrimsOfSchema<UsdGeomMesh>(stage, predicate);
}

void forAllRootUSDPrims(UsdStage& stage, const std::function<void(const UsdPrim&, const SdfPath&)>& callback)
{
    const SdfLayerHandle rootLayer = stage.GetRootLayer();
    if (!rootLayer)
        return;
    for (const SdfPrimSpecHandle& spec : rootLayer->GetRootPrims()) {
        const SdfPath path = spec->GetPath();
        const UsdPrim prim = stage.GetPrimAtPath(path);
        // A root spec can lack a prim on the stage, for example when a population mask leaves it
        // out. The callback returns nothing, so it cannot stop the loop.
        if (prim.IsValid())
            callback(prim, path);
    }
}

bool hasUSDGeomGprim(UsdStage& stage)
{
    bool found = false;
    forAllUSDGeomGprims(stage, [&found](const UsdPrim&) {
        found = true;
        // One gprim settles the question, so the walk ends at the first.
        return false;
    });
    return found;
}

bool hasUVs(UsdStage& stage)
{
    bool found = false;
    forAllUSDGeomPrims(stage, [&found](const UsdPrim& prim) {
        // This picks the overload for primvars, not this function again. The flag is overwritten
        // for each prim, but the walk stops as soon as it is true, so a later prim cannot reset
        // it.
        found = hasUVs(UsdGeomPrimvarsAPI(prim));
        return !found;
    });
    return found;
}

std::unique_ptr<UsdGeomBBoxCache> createUSDGeomBBoxCache(UsdStage& stage, UsdTimeCode time)
{
    TfTokenVector purposes{UsdGeomTokens->default_, UsdGeomTokens->render};
    const UsdPrim defaultPrim = stage.GetDefaultPrim();
    if (defaultPrim.IsValid() && defaultPrim.IsA<UsdGeomImageable>()) {
        // Guide and proxy geometry is left out by default. If the default prim itself computes to
        // "proxy", that purpose is added as a third entry, since its geometry would otherwise not
        // be measured.
        const TfToken purpose = UsdGeomImageable(defaultPrim).ComputePurpose();
        if (!purpose.IsEmpty() && std::find(purposes.begin(), purposes.end(), purpose) == purposes.end())
            purposes.push_back(purpose);
    }
    // The two flags mean that authored extents hints are not used and that invisible prims do not
    // count.
    return std::make_unique<UsdGeomBBoxCache>(time, purposes, false, false);
}

Maths::BBox computeUSDStageBBox(UsdStage& stage, UsdGeomBBoxCache& cache)
{
    Maths::BBox box;
    forAllUSDGeomGprims(stage, [&](const UsdPrim& prim) {
        box.extend(computeUSDPrimBBox(prim, cache));
        return true;
    });
    return box;
}

Maths::BBox computeUSDPrimsBBox(UsdStage& stage, UsdGeomBBoxCache& cache, const std::vector<SdfPath>& paths)
{
    Maths::BBox box;
    for (const SdfPath& path : paths) {
        // A path without a prim gives an empty box and adds nothing; a repeated path leaves the
        // union unchanged.
        const Maths::BBox measure = computeUSDPrimBBox(stage.GetPrimAtPath(path), cache);
        if (!measure.isEmpty())
            box.extend(measure);
    }
    return box;
}

Maths::BBox computeUSDPrimBBox(const UsdPrim& prim, UsdGeomBBoxCache& cache)
{
    if (!prim.IsValid())
        return Maths::BBox();
    UsdPrim measured = prim;
    // A subset is not imageable, so the cache cannot measure it directly. If its faces give no
    // box, the parent is measured instead, and the result covers the whole mesh.
    if (prim.IsA<UsdGeomSubset>()) {
        const Maths::BBox subsetBox = computeUSDGeomSubsetBBox(UsdGeomSubset(prim), cache);
        if (!subsetBox.isEmpty())
            return subsetBox;
        measured = prim.GetParent();
        if (!measured.IsValid())
            return Maths::BBox();
    }
    // The cache returns a box with a matrix; the aligned range is its axis-aligned extent in world
    // space.
    return Maths::BBox::fromRange(cache.ComputeWorldBound(measured).ComputeAlignedRange());
}

Maths::BBox computeUSDGeomSubsetBBox(const UsdGeomSubset& subset, UsdGeomBBoxCache& cache)
{
    const std::optional<GfRange3f> range = computeUSDGeomSubsetRange(subset, cache);
    if (!range)
        return Maths::BBox();
    GfBBox3d box(GfRange3d(*range), GfMatrix4d(1.0));
    UsdPrim source;
    // A subset normally has no transform of its own, so the parent mesh supplies it.
    if (subset.GetPrim().IsA<UsdGeomXformable>())
        source = subset.GetPrim();
    else if (subset.GetPrim().GetParent().IsA<UsdGeomXformable>())
        source = subset.GetPrim().GetParent();
    // The range is in mesh space until this matrix is set. With a translation of 5 along x,
    // (0,0,0)-(1,1,1) becomes (5,0,0)-(6,1,1). Under a rotation the box encloses the turned
    // corners and can be looser than the points themselves.
    if (source.IsValid())
        box.SetMatrix(GfMatrix4d(1.0) * UsdGeomXformable(source).ComputeLocalToWorldTransform(cache.GetTime()));
    return Maths::BBox::fromRange(box.ComputeAlignedRange());
}

std::optional<GfRange3f> computeUSDGeomSubsetRange(const UsdGeomSubset& subset, UsdGeomBBoxCache& cache)
{
    if (!subset.GetPrim().IsValid())
        return std::nullopt;
    const UsdPrim parent = subset.GetPrim().GetParent();
    if (!parent.IsValid() || !parent.IsA<UsdGeomMesh>())
        return std::nullopt;
    VtArray<int> faces;
    TfToken elementType;
    // Membership and element type are read at the default time, the mesh data below at the cache's
    // time.
    if (!subset.GetIndicesAttr().Get(&faces, UsdTimeCode::Default())
        || !subset.GetElementTypeAttr().Get(&elementType, UsdTimeCode::Default())
        || elementType != UsdGeomTokens->face)
        return std::nullopt;
    const UsdGeomMesh mesh(parent);
    const UsdTimeCode time = cache.GetTime();
    VtArray<int> faceVertexIndices;
    VtArray<int> faceVertexCounts;
    VtArray<GfVec3f> points;
    if (!mesh.GetFaceVertexIndicesAttr().Get(&faceVertexIndices, time)
        || !mesh.GetFaceVertexCountsAttr().Get(&faceVertexCounts, time) || !mesh.GetPointsAttr().Get(&points, time))
        return std::nullopt;
    // Start of each face in the flat index array: counts 4, 3, 4 give offsets 0, 4, 7, so face 2
    // reads positions 7 to 10.
    std::vector<size_t> offsets;
    offsets.reserve(faceVertexCounts.size());
    size_t offset = 0;
    for (int count : faceVertexCounts) {
        offsets.push_back(offset);
        // A negative count adds nothing, which avoids a wrap to a huge unsigned offset; the loop
        // over its corners does not run either.
        offset += count > 0 ? static_cast<size_t>(count) : 0;
    }
    GfRange3f range;
    for (int face : faces) {
        // Face indices outside the mesh are skipped, as point indices are.
        if (face < 0 || static_cast<size_t>(face) >= faceVertexCounts.size())
            continue;
        const int count = faceVertexCounts[static_cast<size_t>(face)];
        for (int i = 0; i < count; ++i) {
            const size_t position = offsets[static_cast<size_t>(face)] + static_cast<size_t>(i);
            // Later corners of this face lie even further past the end, so the face is abandoned.
            // A bad point index below skips just that corner, as the next may be valid.
            if (position >= faceVertexIndices.size())
                break;
            const int pointIndex = faceVertexIndices[position];
            if (pointIndex < 0 || static_cast<size_t>(pointIndex) >= points.size())
                continue;
            range.UnionWith(points[static_cast<size_t>(pointIndex)]);
        }
    }
    // If no point was accepted, the range is present but empty, which differs from the absent
    // result for unreadable input.
    return range;
}

} // namespace Ptv::SceneGraph
