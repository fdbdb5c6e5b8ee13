/*
 * Binds a material on an override stage and prepares the affected mesh on a destination stage;
 * separately, it reports which faces carry user material definitions. Binding leads into
 * processUSDPrimMesh, which finds the mesh behind a mesh or subset prim and has it prepared at a
 * single time code. The binding is authored before any preparation, so it stands even when the
 * mesh is then skipped. Face collection walks the subsets with a visitor that looks up each prim's
 * path in the scene.
 */
#include "scene/usd/USDMeshProcessing.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/SceneGraph/UserMaterialDefinition.h"
#include "scene/meshprocessing/MaterialSubsetTransfer.h"
#include "scene/meshprocessing/USDMeshPreparation.h"
#include "scene/sync/USDPrimNaming.h"
#include "scene/sync/USDStageReferences.h"
#include "scene/usd/MeshQueries.h"
#include "scene/usdtools/TransformUtils.h"

#include "core/Log.h"

#include "platform/usd/UsdShadeMaterialBindingAPI.h"
#include "platform/usd/UsdShadeTokens.h"

namespace Ptv::SceneGraph {

namespace {

void processUSDGeomMesh(const UsdGeomMesh& source, UsdGeomMesh destination,
                        const TfRefPtr<UsdStage>& destinationStage, const SdfPath& targetRootPath, bool forceTangents,
                        const std::optional<TimeInfo>& timeInfo,
                        const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress)
{
    // Tested before anything is written, so a refused mesh leaves the destination stage untouched
    // by this function.
    if (hasTimeSampledPrimvars(source)) {
        Ptv::Core::Log::warning(
            getSceneGraphLogCategory(),
            QStringLiteral("Mesh processing of Mesh that contains primVars with time samples is not yet supported."));
        return;
    }
    // Each source subset is paired with the prim at its rebased path on the destination stage.
    // Targets that do not turn out to be subsets are left out, so there may be fewer pairs than
    // source subsets; without a destination stage there are none and the mesh is still prepared.
    MeshProcessing::SubsetPairs pairs;
    if (destinationStage) {
        for (const UsdGeomSubset& subset : MeshProcessing::getMaterialBindSubsets(source)) {
            const UsdPrim target = overrideRebasedUSDPrim(destinationStage, targetRootPath, subset.GetPath());
            if (target.IsValid() && target.IsA<UsdGeomSubset>())
                pairs.emplace_back(subset, UsdGeomSubset(target));
        }
    }
    const auto prepare = [&](UsdTimeCode time) {
        MeshProcessing::prepareMeshForUSD(source, destination, pairs, forceTangents, time, progress);
    };
    if (!timeInfo) {
        prepare(UsdTimeCode::Default());
        return;
    }
    // The first time code of the range (the default one when the range is
    // not valid): the mesh is prepared once.
    forAllTimeCodes(*timeInfo, [&](double time) {
        prepare(UsdTimeCode(time));
        // Returning false ends the iteration: for a range of 1 to 24 the mesh is prepared at 1 and
        // no further.
        return false;
    });
}

/// Collects the faces of the meshes and subsets bound to user materials.
class MaterialFacesCollector : public USDMaterialBindSubsetVisitor
{
public:
    explicit MaterialFacesCollector(const Scene& scene)
        : scene(scene)
    {
    }

    void visitMesh(const UsdGeomMesh& mesh, const VtArray<int>& faceIndices) override
    {
        // The list arrives empty from forAllUSDMaterialBindSubsets, so the true flag, not the
        // indices, says that the entry covers the whole mesh.
        add(mesh.GetPrim(), faceIndices, true);
    }
    void visitSubset(const UsdGeomSubset& subset, const VtArray<int>& faceIndices) override
    {
        add(subset.GetPrim(), faceIndices, false);
    }

    std::vector<USDMaterialFaces> entries;

private:
    void add(const UsdPrim& prim, const VtArray<int>& faceIndices, bool wholeMesh)
    {
        const SdfPath path = prim.IsValid() ? prim.GetPath() : SdfPath();
        // The cast is the filter: a prim with no definition, or with one of another kind, gives
        // null and adds no entry.
        auto user = std::dynamic_pointer_cast<UserMaterialDefinition>(scene.getMaterialDefinition(path));
        if (user)
            entries.push_back({path, std::move(user), faceIndices, wholeMesh});
    }

    // Held by reference, so the scene must outlive the collector.
    const Scene& scene;
};

} // namespace

UsdPrim bindUSDMaterialAndProcessMesh(const SdfPath& sourcePrimPath, const TfRefPtr<UsdStage>& overrideStage,
                                      const SdfPath& targetRootPath, const UsdShadeMaterial& material,
                                      const TfRefPtr<UsdStage>& sourceStage,
                                      const TfRefPtr<UsdStage>& destinationStage, bool forceTangents,
                                      const std::optional<TimeInfo>& timeInfo,
                                      const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress)
{
    if (!overrideStage)
        return UsdPrim();
    const UsdPrim overridePrim = overrideRebasedUSDPrim(overrideStage, targetRootPath, sourcePrimPath);
    // Fallback strength lets bindings on descendants win: binding a mesh does not change a subset
    // beneath it that has its own binding.
    UsdShadeMaterialBindingAPI::Apply(overridePrim).Bind(material, UsdShadeTokens->fallbackStrength,
                                                         UsdShadeTokens->allPurpose);
    const UsdPrim source = sourceStage ? sourceStage->GetPrimAtPath(sourcePrimPath) : UsdPrim();
    // Without a source prim or a destination stage only the binding is made, and the override prim
    // is still returned as the result.
    if (!source.IsValid() || !destinationStage)
        return overridePrim;
    // Looked up by the override prim's path rather than sourcePrimPath, because the override was
    // placed under targetRootPath. The prim may be missing, in which case the stage passed in is
    // used below.
    const UsdPrim destination = destinationStage->GetPrimAtPath(overridePrim.GetPath());
    const TfRefPtr<UsdStage> destinationHandle =
        destination.IsValid() ? destination.GetStage().Lock() : destinationStage;
    processUSDPrimMesh(source, destination, destinationHandle, targetRootPath, forceTangents, timeInfo, progress);
    return overridePrim;
}

void processUSDPrimMesh(const UsdPrim& source, const UsdPrim& destination, const TfRefPtr<UsdStage>& destinationStage,
                        const SdfPath& targetRootPath, bool forceTangents, const std::optional<TimeInfo>& timeInfo,
                        const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress)
{
    if (source.IsA<UsdGeomMesh>()) {
        processUSDGeomMesh(UsdGeomMesh(source), UsdGeomMesh(destination), destinationStage, targetRootPath,
                           forceTangents, timeInfo, progress);
    } else if (source.IsA<UsdGeomSubset>()) {
        // Preparation works on whole meshes, so a subset stands for its parent, and binding one
        // subset prepares all of that mesh. Both parents must be meshes; otherwise, as for other
        // prim types, nothing is done.
        const UsdPrim sourceParent = source.GetParent();
        const UsdPrim destinationParent = destination.GetParent();
        if (sourceParent.IsA<UsdGeomMesh>() && destinationParent.IsA<UsdGeomMesh>())
            processUSDGeomMesh(UsdGeomMesh(sourceParent), UsdGeomMesh(destinationParent), destinationStage,
                               targetRootPath, forceTangents, timeInfo, progress);
    }
}

void forAllUSDMaterialBindSubsets(const UsdGeomMesh& mesh, UsdTimeCode time, USDMaterialBindSubsetVisitor& visitor)
{
    const std::vector<UsdGeomSubset> subsets = MeshProcessing::getMaterialBindSubsets(mesh);
    if (subsets.empty()) {
        // A mesh without subsets is reported once with an empty index list, which here means no
        // subset list rather than no faces.
        visitor.visitMesh(mesh, VtArray<int>());
        return;
    }
    USDTools::getUSDAttributeValue<VtArray<int>>(mesh.GetFaceVertexCountsAttr(), time);
    for (const UsdGeomSubset& subset : subsets)
        visitor.visitSubset(subset, USDTools::getUSDAttributeValue<VtArray<int>>(subset.GetIndicesAttr(), time));
}

std::vector<USDMaterialFaces> collectUSDMaterialBindSubsetFaces(const UsdGeomMesh& mesh, const Scene& scene,
                                                                UsdTimeCode time)
{
    MaterialFacesCollector collector(scene);
    forAllUSDMaterialBindSubsets(mesh, time, collector);
    // The explicit move is needed because entries is a member of the local collector, and
    // returning a member would otherwise copy the vector.
    return std::move(collector.entries);
}

bool removeUSDStageReference(const TfRefPtr<UsdStage>& target, const SdfPath& path, const TfRefPtr<UsdStage>& source)
{
    return removeReferenceUSDStage(target, path, source);
}

bool removeUSDStageReference(const TfRefPtr<UsdStage>& target, const SdfPath& path, const TfRefPtr<UsdStage>& source,
                             const USDRootPrimNames& names)
{
    // Hands the caller's root prim names to the removal, where the overload above calls it without
    // any; both return its result unchanged.
    return removeReferenceUSDStage(target, path, source, names);
}

} // namespace Ptv::SceneGraph
