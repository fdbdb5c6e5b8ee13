/*
 * Authors, removes and maps the composition arcs between two stages. Adding first refuses loops,
 * then takes the source's root layer identifier and branches on isUSDStageYUpWithDefaultPrim: one
 * reference for the whole source, or one for each root prim followed by a repair of material
 * bindings. Removal and both path mappings repeat that same test, so they match what was added
 * only while the source's up axis and default prim, and the names passed in, stay as they were.
 * Nothing is remembered here; the arcs in the target stage are the only record.
 */
#include "scene/sync/USDStageReferences.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scene/sync/USDStageSettings.h"
#include "scene/sync/USDStageTraversal.h"
#include "scene/usdtools/PathUtils.h"
#include "scene/usdtools/TransformUtils.h"

#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfLayerOffset.h"
#include "platform/usd/SdfPayload.h"
#include "platform/usd/SdfReference.h"
#include "platform/usd/UsdGeomXformable.h"
#include "platform/usd/UsdPayloads.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"
#include "platform/usd/UsdShadeTokens.h"

namespace Ptv::SceneGraph {

namespace {

using ReferencePathPairs = std::vector<std::pair<SdfPath, SdfPath>>;

/// A source prim with a bound material, and where its copy lives.
struct ReferenceBinding
{
    // Path in the source stage.
    SdfPath source;
    // Path of the same prim's copy in the target stage.
    SdfPath target;
    // The material as found in the source stage; its path is the key for finding the copy.
    UsdShadeMaterial material;
};

std::string referenceRootLayerIdentifier(const UsdStageRefPtr& stage)
{
    const SdfLayerHandle layer = stage->GetRootLayer();
    // An empty string stands for a stage without root layer; callers treat it as failure because
    // an arc without a layer identifier would point into the target itself.
    return layer ? layer->GetIdentifier() : std::string();
}

/// Aims the bindings of the referenced copies at the referenced copies of
/// their materials.
void updateUSDMaterialBindingsPath(const UsdStageRefPtr& target, const UsdStageRefPtr& source,
                                   const ReferencePathPairs& pairs)
{
    // A reference maps only paths beneath the prim it references. If /World/Mesh is bound to
    // /Looks/Red, the reference to /World cannot carry that target along, so the binding has to be
    // authored again. All prims are visited before any is bound, since a material may come after
    // the prims that use it.
    std::vector<ReferenceBinding> bindings;
    std::unordered_map<std::string, SdfPath> materials;
    const auto visit = [&](const SdfPath& sourcePath, const SdfPath& targetPath) {
        const UsdPrim prim = source->GetPrimAtPath(sourcePath);
        // This is the resolved binding, including one inherited from an ancestor. A mesh that
        // takes its material from its parent therefore gets a direct binding on its copy.
        const UsdShadeMaterial material =
            UsdShadeMaterialBindingAPI(prim).ComputeBoundMaterial(UsdShadeTokens->allPurpose, nullptr, true);
        if (material)
            bindings.push_back({sourcePath, targetPath, material});
        if (prim.IsA<UsdShadeMaterial>())
            materials[sourcePath.GetString()] = targetPath;
    };
    for (const auto& [sourceRoot, targetRoot] : pairs) {
        const UsdPrim root = source->GetPrimAtPath(sourceRoot);
        if (!root)
            continue;
        visit(sourceRoot, targetRoot);
        // The descendants do not include the root, which is why it is visited separately. With
        // source root /World and target root /root/World_1, /World/Looks/Red becomes
        // /root/World_1/Looks/Red.
        for (const UsdPrim& descendant : root.GetAllDescendants())
            visit(descendant.GetPath(), targetRoot.AppendPath(descendant.GetPath().MakeRelativePath(sourceRoot)));
    }
    for (const ReferenceBinding& binding : bindings) {
        const auto found = materials.find(binding.material.GetPrim().GetPath().GetString());
        // A material outside the referenced root prims has no copy in the target, so its binding
        // is left alone.
        if (found == materials.end())
            continue;
        const UsdShadeMaterial copy(target->GetPrimAtPath(found->second));
        if (!copy)
            continue;
        // The over holds a local opinion, which is stronger than the binding that arrives through
        // the reference.
        const UsdPrim over = target->OverridePrim(binding.target);
        UsdShadeMaterialBindingAPI(over).Bind(copy, UsdShadeTokens->fallbackStrength, UsdShadeTokens->allPurpose);
    }
}

/// Whether an arc from the target to the source would compose the target
/// into itself: the source is the target, or its composition reaches the
/// target's root layer. (It may reach it at a namespace that would not
/// loop; such an arc is refused as well.)
bool composesUSDStageInto(const UsdStageRefPtr& source, const UsdStageRefPtr& target)
{
    if (source == target)
        return true;
    const SdfLayerHandle targetRoot = target->GetRootLayer();
    const SdfLayerHandleVector used = source->GetUsedLayers();
    return std::find(used.begin(), used.end(), targetRoot) != used.end();
}

bool editPayloadUSDStage(const UsdStageRefPtr& target, const UsdStageRefPtr& source, bool add)
{
    // Only adding is checked for loops; removing an arc cannot create one.
    if (add && composesUSDStageInto(source, target))
        return false;
    const std::string identifier = referenceRootLayerIdentifier(source);
    if (identifier.empty())
        return false;
    UsdPayloads payloads = target->GetDefaultPrim().GetPayloads();
    if (add)
        return payloads.AddPayload(identifier, SdfLayerOffset(), UsdListPositionBackOfPrependList);
    // Removal matches the whole payload, so the empty prim path and identity offset must equal
    // what AddPayload authored above.
    return payloads.RemovePayload(SdfPayload(identifier, SdfPath(), SdfLayerOffset()));
}

} // namespace

bool addReferenceUSDStage(const UsdStageRefPtr& target, const SdfPath& path, const UsdStageRefPtr& source,
                          const USDRootPrimNames& names)
{
    // Tested before the first edit, so a refused arc leaves the target untouched.
    if (!target || !source || composesUSDStageInto(source, target))
        return false;
    const UsdPrim prim = target->OverridePrim(path);
    const std::string identifier = referenceRootLayerIdentifier(source);
    if (identifier.empty())
        return false;
    // Without a prim path the reference resolves to the source's default prim, which this branch
    // guarantees to exist.
    if (isUSDStageYUpWithDefaultPrim(source))
        return prim.GetReferences().AddReference(identifier, SdfLayerOffset(), UsdListPositionBackOfAppendList);

    // A Y-up source without default prim also takes the path below, but its roots get no rotation.
    const bool zUp = isUSDStageZUp(source);
    ReferencePathPairs pairs;
    forAllRootUSDPrims(*source, [&](const UsdPrim& root, const SdfPath& rootPath) {
        const SdfPath targetPath = path.AppendChild(names.nameOf(rootPath));
        const UsdPrim over = target->OverridePrim(targetPath);
        const UsdGeomXformable sourceXformable(root);
        // Ops authored on the over bring their own op order, which hides the referenced one as a
        // whole. The source's ops are therefore copied first; with the rotation alone, the root's
        // own transform would be lost.
        if (zUp && sourceXformable) {
            const UsdGeomXformable targetXformable(over);
            Ptv::USDTools::copyXformOps(sourceXformable, targetXformable);
            Ptv::USDTools::addYUpRotateXOp(targetXformable);
        }
        // Only roots whose reference was added take part in the binding repair.
        if (over.GetReferences().AddReference(identifier, rootPath, SdfLayerOffset(), UsdListPositionBackOfAppendList))
            pairs.emplace_back(rootPath, targetPath);
    });
    // Must follow all the references, because the material copies are looked up as composed prims
    // of the target.
    updateUSDMaterialBindingsPath(target, source, pairs);
    return true;
}

namespace {

/// Removes the reference of a source referenced whole, or calls the
/// removal of the root prims of one referenced root prim by root prim.
bool editRemovedReferenceUSDStage(const UsdStageRefPtr& target, const SdfPath& path, const UsdStageRefPtr& source,
                                  const std::function<void()>& removeRoots)
{
    if (!target || !source)
        return false;
    UsdPrim prim = target->GetPrimAtPath(path);
    if (!prim)
        prim = target->OverridePrim(path);
    const std::string identifier = referenceRootLayerIdentifier(source);
    if (identifier.empty())
        return false;
    // Has to equal the reference authored by addReferenceUSDStage, with no prim path and an
    // identity offset, or it is not found in the list.
    if (isUSDStageYUpWithDefaultPrim(source))
        return prim.GetReferences().RemoveReference(SdfReference(identifier, SdfPath(), SdfLayerOffset()));
    removeRoots();
    return true;
}

} // namespace

bool removeReferenceUSDStage(const UsdStageRefPtr& target, const SdfPath& path, const UsdStageRefPtr& source)
{
    return editRemovedReferenceUSDStage(target, path, source, [&] {
        // Uses the names the roots have in the source, so roots composed under other names need
        // the overload that takes names.
        forAllRootUSDPrims(*source, [&](const UsdPrim& root, const SdfPath&) {
            target->RemovePrim(path.AppendChild(root.GetName()));
        });
    });
}

bool removeReferenceUSDStage(const UsdStageRefPtr& target, const SdfPath& path, const UsdStageRefPtr& source,
                             const USDRootPrimNames& names)
{
    return editRemovedReferenceUSDStage(target, path, source, [&] {
        // Gathered first: the removals' notices may reach listeners.
        std::vector<SdfPath> given;
        names.forAll([&](const SdfPath&, const TfToken& name) { given.push_back(path.AppendChild(name)); });
        for (const SdfPath& prim : given)
            target->RemovePrim(prim);
    });
}

SdfPath toReferencedUSDPath(const UsdStageRefPtr& source, const SdfPath& sourcePath, const SdfPath& path,
                            const USDRootPrimNames& names)
{
    if (isUSDStageYUpWithDefaultPrim(source) || !sourcePath.IsAbsolutePath())
        return Ptv::USDTools::remapPath(sourcePath, getUSDStageNamespaceRoot(source), path);
    // The pseudo-root has no root prim above it to look up; it corresponds to the path itself.
    if (sourcePath == SdfPath::AbsoluteRootPath())
        return path;
    SdfPath rootPrim = sourcePath;
    // Climbs to the root prim, from /World/Geo/Mesh to /World. It can also end at the absolute
    // root or an empty path, which the next test hands to the plain remapping.
    while (!rootPrim.IsEmpty() && rootPrim != SdfPath::AbsoluteRootPath() && !rootPrim.IsRootPrimPath())
        rootPrim = rootPrim.GetParentPath();
    if (!rootPrim.IsRootPrimPath())
        return Ptv::USDTools::remapPath(sourcePath, SdfPath::AbsoluteRootPath(), path);
    // If /World was given the name World_2 and the path is /root, /World/Geo/Mesh becomes
    // /root/World_2/Geo/Mesh.
    return path.AppendChild(names.nameOf(rootPrim)).AppendPath(sourcePath.MakeRelativePath(rootPrim));
}

SdfPath fromReferencedUSDPath(const UsdStageRefPtr& source, const SdfPath& targetPath, const SdfPath& path,
                              const USDRootPrimNames& names)
{
    // Past this test the target path lies strictly beneath the path, which the climb below relies
    // on to reach a child of it and stop.
    if (isUSDStageYUpWithDefaultPrim(source) || targetPath.IsEmpty() || !targetPath.HasPrefix(path)
        || targetPath == path)
        return Ptv::USDTools::remapPath(targetPath, path, getUSDStageNamespaceRoot(source));
    SdfPath top = targetPath;
    while (top.GetParentPath() != path)
        top = top.GetParentPath();
    // The child may be a property of the prim at the path, such as /root.visibility, which belongs
    // to no root prim.
    if (!top.IsPrimPath())
        return Ptv::USDTools::remapPath(targetPath, path, getUSDStageNamespaceRoot(source));
    // Looks the name up in reverse: with World_2 given to /World, /root/World_2/Geo leads back to
    // /World/Geo. An empty result means that no root prim of this source is composed under that
    // name.
    const SdfPath rootPrim = names.rootPrimNamed(top.GetNameToken());
    if (rootPrim.IsEmpty())
        return SdfPath();
    return rootPrim.AppendPath(targetPath.MakeRelativePath(top));
}

bool addPayloadUSDStage(const UsdStageRefPtr& target, const UsdStageRefPtr& source)
{
    return editPayloadUSDStage(target, source, true);
}

bool removePayloadUSDStage(const UsdStageRefPtr& target, const UsdStageRefPtr& source)
{
    return editPayloadUSDStage(target, source, false);
}

bool replaceReferenceUSDStage(const UsdStageRefPtr& target, const SdfPath& path, const UsdStageRefPtr& source)
{
    if (!source || composesUSDStageInto(source, target))
        return false;
    const UsdPrim prim = target->OverridePrim(path);
    const std::string identifier = referenceRootLayerIdentifier(source);
    if (identifier.empty())
        return false;
    UsdReferences references = prim.GetReferences();
    // Clearing comes after every check, so a refused source leaves the old references in place,
    // and before the add, which it would otherwise wipe out. It affects the current edit target
    // only.
    references.ClearReferences();
    return references.AddReference(identifier, SdfLayerOffset(), UsdListPositionBackOfPrependList);
}

UsdStageRefPtr createReferencingUSDStage(const UsdStageRefPtr& source)
{
    UsdStageRefPtr stage = createUSDStage(getUSDStageDefaultMetersPerUnit(), true);
    addReferenceUSDStage(stage, stage->GetDefaultPrim().GetPath(), source);
    copyUSDStageMetadata(source, stage);
    // A source without a render resolution leaves the new stage's setting as it was created.
    if (const std::optional<GfVec2i> resolution = getUSDRenderResolution(source))
        setUSDRenderResolution(stage, *resolution);
    return stage;
}

UsdStageRefPtr getNormalizedUSDStage(const UsdStageRefPtr& source)
{
    // Here the caller gets the source stage itself, so edits to the result change the source. In
    // the other case they go to a new stage that merely references it.
    if (isUSDStageYUpWithDefaultPrim(source))
        return source;
    return createReferencingUSDStage(source);
}

} // namespace Ptv::SceneGraph
