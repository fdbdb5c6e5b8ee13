#pragma once

// Walks over the prims of a stage, geometry and texture-coordinate tests,
// and bounding boxes of stages, prim lists, prims and geometry subsets.

#include "scene/entities/BBox.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/GfRange.h"
#include "platform/usd/UsdGeomBBoxCache.h"
#include "platform/usd/UsdGeomSubset.h"
#include "platform/usd/UsdPrimFlags.h"
#include "platform/usd/UsdPrimRange.h"
#include "platform/usd/UsdStage.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Ptv::SceneGraph {

using USDPrimPredicate = std::function<bool(const UsdPrim&)>;

/// Calls the predicate for each prim of the schema that `UsdStage::Traverse`
/// yields with the default predicate widened to instance proxies (so meshes
/// inside instances are met), in pre-order; stops at the first false.
template <class Schema>
void forAllUSDPrimsOfSchema(UsdStage& stage, const USDPrimPredicate& predicate)
{
    for (const UsdPrim& prim : stage.Traverse(UsdTraverseInstanceProxies(UsdPrimDefaultPredicate))) {
        if (prim.IsA<Schema>() && !predicate(prim))
            return;
    }
}

/// Every prim of `UsdStage::TraverseAll` (inactive, unloaded, undefined and
/// abstract ones included); stops at the first false.
void forAllUSDPrims(UsdStage& stage, const USDPrimPredicate& predicate);
/// `forAllUSDPrims` filtered to cameras, meshes and subsets, dome lights.
void forAllUSDGeomCameraPrims(UsdStage& stage, const USDPrimPredicate& predicate);
void forAllUSDGeomPrims(UsdStage& stage, const USDPrimPredicate& predicate);
void forAllUSDLuxDomeLightPrims(UsdStage& stage, const USDPrimPredicate& predicate);
/// Schema walks (see `forAllUSDPrimsOfSchema`) of gprims and meshes.
void forAllUSDGeomGprims(UsdStage& stage, const USDPrimPredicate& predicate);
void forAllUSDGeomMeshPrims(UsdStage& stage, const USDPrimPredicate& predicate);
/// The root prim specs of the stage's root layer, each looked up on the
/// stage (prims only sublayers define are not met).
void forAllRootUSDPrims(UsdStage& stage, const std::function<void(const UsdPrim&, const SdfPath&)>& callback);

bool hasUSDGeomGprim(UsdStage& stage);
/// Whether a mesh of the stage has texture coordinates.
bool hasUVs(UsdStage& stage);

/// A cache for the purposes "default" and "render", and the default prim's
/// own purpose when it is another one.
std::unique_ptr<UsdGeomBBoxCache> createUSDGeomBBoxCache(UsdStage& stage, UsdTimeCode time);
/// The union of the boxes of the gprims of the schema walk.
Maths::BBox computeUSDStageBBox(UsdStage& stage, UsdGeomBBoxCache& cache);
Maths::BBox computeUSDPrimsBBox(UsdStage& stage, UsdGeomBBoxCache& cache, const std::vector<SdfPath>& paths);
/// The world box of a prim; a subset is measured by its faces (its parent
/// mesh when that gives nothing).
Maths::BBox computeUSDPrimBBox(const UsdPrim& prim, UsdGeomBBoxCache& cache);
Maths::BBox computeUSDGeomSubsetBBox(const UsdGeomSubset& subset, UsdGeomBBoxCache& cache);
/// The local range of the points of the subset's faces (face indices
/// outside the mesh and point indices outside the points are skipped);
/// absent when the subset is not a face subset of a mesh with readable
/// topology.
std::optional<GfRange3f> computeUSDGeomSubsetRange(const UsdGeomSubset& subset, UsdGeomBBoxCache& cache);

} // namespace Ptv::SceneGraph
