/*
 * Resolves which materials are bound to a mesh, as one result for the whole mesh or, if it has
 * material-bind subsets, one per subset. Bindings are computed through caches that a caller can
 * share across meshes, and each bound material is then reduced to a plain description. The subset
 * branch also checks whether the subsets partition the faces.
 */
#include "scene/usd/USDMeshMaterialInfo.h"

#include "scene/usd/MeshQueries.h"
#include "scene/usd/USDMaterialDisplay.h"

#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdShadeTokens.h"

namespace Ptv::SceneGraph {

namespace {

UsdShadeMaterial computeBoundMaterial(const UsdPrim& prim, UsdShadeMaterialBindingAPI::BindingsCache* bindingsCache,
                                      UsdShadeMaterialBindingAPI::CollectionQueryCache* collectionQueryCache)
{
    // The null argument means the binding relationship is not wanted back; the final true also
    // honours bindings on prims where the binding API schema was not applied.
    return UsdShadeMaterialBindingAPI(prim).ComputeBoundMaterial(bindingsCache, collectionQueryCache,
                                                                 UsdShadeTokens->allPurpose, nullptr, true);
}

const TfToken& displayColorPrimvarName()
{
    static const TfToken name("primvars:displayColor");
    return name;
}

} // namespace

USDMeshMaterialInfo collectUSDMeshMaterialInfo(const UsdPrim& mesh, const VtArray<int>& faces,
                                               UsdShadeMaterialBindingAPI::BindingsCache* bindingsCache,
                                               UsdShadeMaterialBindingAPI::CollectionQueryCache* collectionQueryCache)
{
    USDMeshMaterialInfo info;
    const std::vector<UsdGeomSubset> subsets = getMaterialBindSubsets(mesh);
    if (subsets.empty()) {
        const std::optional<Module::ColorRGBA> displayColor =
            getUSDDisplayColor(UsdGeomPrimvarsAPI(mesh), UsdTimeCode::Default());
        const UsdShadeMaterial material = computeBoundMaterial(mesh, bindingsCache, collectionQueryCache);
        if (material) {
            info.material = getUSDMaterialDescription(material);
            // Set after the description is assigned, which would overwrite it. Without a bound
            // material the display colour is dropped and the description stays empty.
            info.material.displayColor = displayColor;
        }
        info.materialName = info.material.name;
        info.primMaterials.push_back({mesh.GetPath(), info.material});
        return info;
    }

    info.subsetMaterials.reserve(subsets.size());
    // With 6 faces and subsets {0,1,2} and {3,4}, validation fails and face 5 is reported as
    // unassigned. Overlapping subsets that cover all faces fail too but leave the list empty, so
    // the reason string, not the list, tells of a failure.
    if (!UsdGeomSubset::ValidateSubsets(subsets, faces.size(), UsdGeomTokens->partition,
                                        &info.subsetsValidationReason))
        info.unassignedFaceIndices =
            UsdGeomSubset::GetUnassignedIndices(subsets, faces.size(), UsdTimeCode::EarliestTime());
    for (const UsdGeomSubset& subset : subsets) {
        // Bindings are inherited down the hierarchy, so a subset without its own gets the mesh's
        // material.
        const UsdShadeMaterial material = computeBoundMaterial(subset.GetPrim(), bindingsCache, collectionQueryCache);
        USDMaterialDescription description = getUSDMaterialDescription(material);
        if (material)
            info.subsetMaterials.push_back(
                {description.name, getUSDAttributeValue(subset.GetIndicesAttr(), UsdTimeCode::Default())});
        // Comes last because it moves the description whose name was copied above. Unbound subsets
        // are listed here but not in subsetMaterials, so the two lists cannot be paired by index.
        info.primMaterials.push_back({subset.GetPath(), std::move(description)});
    }
    return info;
}

USDMeshMaterialInfo collectUSDMeshMaterialInfo(const UsdPrim& mesh)
{
    UsdShadeMaterialBindingAPI::BindingsCache bindingsCache;
    UsdShadeMaterialBindingAPI::CollectionQueryCache collectionQueryCache;
    // The empty array makes the face count 0, so the validation reason and unassigned faces from
    // this overload do not reflect the mesh's real faces.
    return collectUSDMeshMaterialInfo(mesh, VtArray<int>(), &bindingsCache, &collectionQueryCache);
}

USDMaterialDescription getUSDMaterialDescription(const UsdShadeMaterial& material)
{
    USDMaterialDescription description;
    if (!material)
        return description;
    description.name = material.GetPath().GetName();
    description.materialColor = getUSDMaterialDisplayColor(material);
    description.displayName = getUSDMaterialDisplayName(material);
    description.path = material.GetPath();
    return description;
}

std::optional<Module::ColorRGBA> getUSDDisplayColor(const UsdGeomPrimvarsAPI& primvars, UsdTimeCode time)
{
    const UsdGeomPrimvar primvar = primvars.GetPrimvar(displayColorPrimvarName());
    VtValue value;
    // Only an array of float triples is accepted; a missing primvar, one without a value at this
    // time or one of another type gives no colour.
    if (!UsdGeomPrimvar::IsPrimvar(primvar.GetAttr()) || !primvar.Get(&value, time)
        || !value.IsHolding<VtArray<GfVec3f>>())
        return std::nullopt;
    const VtArray<GfVec3f>& colors = value.UncheckedGet<VtArray<GfVec3f>>();
    if (colors.empty())
        return std::nullopt;
    // Interpolation is ignored: per-vertex colours (1,0,0), (0,1,0) give opaque red.
    return Module::ColorRGBA(colors[0][0], colors[0][1], colors[0][2], 1.0f);
}

std::size_t getMaterialBindSubsetCount(const UsdPrim& prim)
{
    // Builds the full subset list just to count it, so a caller that needs both can fetch the list
    // once.
    return getMaterialBindSubsets(prim).size();
}

std::vector<UsdGeomSubset> getMaterialBindSubsets(const UsdPrim& prim)
{
    return UsdShadeMaterialBindingAPI(prim).GetMaterialBindSubsets();
}

} // namespace Ptv::SceneGraph
