#pragma once

#include "scene/usdtools/USDNamespace.h"

#include "module/ColorRGBA.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/UsdGeomPrimvarsAPI.h"
#include "platform/usd/UsdGeomSubset.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"
#include "platform/usd/UsdTimeCode.h"
#include "platform/usd/VtArray.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Which materials are bound to a mesh: to the whole mesh, or to each of its
// material-bind geometry subsets.
namespace Ptv::SceneGraph {

/// One bound material as the scene graph sees it; all empty when no
/// material is bound.
struct USDMaterialDescription
{
    /// Last element of the material's path.
    std::string name;
    /// The mesh's display colour (whole-mesh bindings only).
    std::optional<Module::ColorRGBA> displayColor;
    /// The material's own colour.
    std::optional<Module::ColorRGBA> materialColor;
    std::string displayName;
    SdfPath path;
};

/// A material-bind subset with a bound material.
struct USDSubsetMaterial
{
    std::string materialName;
    VtArray<int> faceIndices;
};

/// A mesh or subset prim with the material bound to it.
struct USDPrimMaterial
{
    SdfPath primPath;
    USDMaterialDescription material;
};

/// The materials of one mesh.
struct USDMeshMaterialInfo
{
    /// The material of the whole mesh (meshes without material-bind subsets).
    USDMaterialDescription material;
    std::string materialName;
    /// Bound material-bind subsets, in subset order.
    std::vector<USDSubsetMaterial> subsetMaterials;
    /// Faces in no subset, when the subsets are not a partition.
    VtArray<int> unassignedFaceIndices;
    std::string subsetsValidationReason;
    /// The mesh (without subsets) or every material-bind subset, bound or not.
    std::vector<USDPrimMaterial> primMaterials;
};

/// The materials bound to the mesh and its material-bind subsets, resolved
/// through the caches (kept by callers across meshes). Only the size of
/// `faces` is used, as the face count the subsets are checked against.
/// Throws NoAttributeValueException for a bound subset without indices.
USDMeshMaterialInfo collectUSDMeshMaterialInfo(const UsdPrim& mesh, const VtArray<int>& faces,
                                               UsdShadeMaterialBindingAPI::BindingsCache* bindingsCache,
                                               UsdShadeMaterialBindingAPI::CollectionQueryCache* collectionQueryCache);
/// The same with caches made for this call.
USDMeshMaterialInfo collectUSDMeshMaterialInfo(const UsdPrim& mesh);

USDMaterialDescription getUSDMaterialDescription(const UsdShadeMaterial& material);
/// The first element of "primvars:displayColor" (color3f[]) with alpha 1.0.
std::optional<Module::ColorRGBA> getUSDDisplayColor(const UsdGeomPrimvarsAPI& primvars, UsdTimeCode time);
std::size_t getMaterialBindSubsetCount(const UsdPrim& prim);
std::vector<UsdGeomSubset> getMaterialBindSubsets(const UsdPrim& prim);

} // namespace Ptv::SceneGraph
