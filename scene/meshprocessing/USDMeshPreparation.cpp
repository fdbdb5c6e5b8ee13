/*
 * Takes a USD mesh through preparation and delivers it either to a target USD mesh or as a
 * `RenderMesh` in memory. Both paths convert the mesh, number its facets by subset if there are
 * subsets, run `prepareLagrangeMesh`, read the regrouped facets back and delete the helper
 * attribute. The USD path also records the tangent primvar names and a mark on the target, which
 * let a later call see that the work is done. Exceptions on either path end in the log and do not
 * reach the caller.
 */
#include "scene/meshprocessing/USDMeshPreparation.h"

#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/meshprocessing/MeshPreparation.h"
#include "scene/sync/USDMaterialTokens.h"
#include "scene/usdtools/CustomData.h"
#include "scene/usdtools/TransformUtils.h"

#include "core/AbstractProgressManager.h"
#include "core/Log.h"
#include "core/ProgressScope.h"

#include "platform/meshproc/UsdMeshConversion.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/UsdGeomPrimvarsAPI.h"

#include <exception>

namespace Ptv::MeshProcessing {

namespace {

// Creating, filling, reading and deleting the helper attribute all go through this one name. Like
// the two constants below, it is built on first use and not during static initialisation.
const std::string& subsetIDName()
{
    static const std::string name = "subsetID";
    return name;
}

const TfToken& customTangentKey()
{
    static const TfToken key("custom_tangent");
    return key;
}

const std::string& customTangentValue()
{
    static const std::string value = "1";
    return value;
}

// `hasCustomTangents` and `setCustomTangents` must use the same namespace, or the mark that one
// writes is not found by the other.
constexpr USDTools::CustomDataNamespace runtimeNamespace = 1;

void createSubsetIDAttribute(MeshProc::SurfaceMesh32f& mesh)
{
    // The element, the `int32_t` type and the single channel are what `assignSubsetIDs` and
    // `getMaterialSubsetFacets` rely on; the latter two throw or misread nothing only while these
    // agree.
    mesh.create_attribute<int32_t>(subsetIDName(), MeshProc::AttributeElement::Facet, MeshProc::AttributeUsage::Vector,
                                   1, {}, {}, MeshProc::AttributeCreatePolicy::ErrorIfReserved);
}

void logMeshError(const std::string& text)
{
    Ptv::Core::Log::error(SceneGraph::getMeshProcessingLogCategory(), QString::fromStdString(text));
}

} // namespace

void prepareMeshForUSD(const UsdGeomMesh& source, UsdGeomMesh& target, const SubsetPairs& subsetPairs,
                       bool forceTangents, UsdTimeCode time,
                       const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress)
{
    Ptv::Core::ProgressScope scope(tr("Preparing mesh"), progress.data());
    const std::string path = source.GetPath().GetString();
    try {
        // These checks sit inside the `try` because `hasTangentPrimvars` throws when a name
        // primvar has no value. A source that already names existing tangents leaves the target
        // untouched unless tangents are forced.
        if (hasTangentPrimvars(source) && !forceTangents)
            return;
        // The target was prepared by an earlier call. `forceTangents` is not consulted here, so a
        // marked target stays as it is even when tangents are forced.
        if (hasTangentPrimvars(target) && hasCustomTangents(target))
            return;
        if (!scope.update(0.1f, QString()))
            return;
        MeshProc::SurfaceMesh32f mesh = MeshProc::usd::usd_to_lagrange(source);

        std::vector<UsdGeomSubset> sourceSubsets;
        std::vector<UsdGeomSubset> targetSubsets;
        sourceSubsets.reserve(subsetPairs.size());
        targetSubsets.reserve(subsetPairs.size());
        // Both lists are filled in step, so a position stands for the same pair in each. That is
        // what allows numbering by source subsets and reading back by target subsets.
        for (const auto& [sourceSubset, targetSubset] : subsetPairs) {
            sourceSubsets.push_back(sourceSubset);
            targetSubsets.push_back(targetSubset);
        }
        if (!scope.update(0.8f, QString()))
            return;
        if (!subsetPairs.empty()) {
            createSubsetIDAttribute(mesh);
            // The numbering must precede preparation: the source's indices refer to its original
            // faces, and triangulation renumbers them. If a quad of subset 0 is split, both
            // triangles carry 0.
            assignSubsetIDs(mesh, subsetIDName(), source, sourceSubsets, time);
        }
        if (!scope.update(0.8f, tr("Computing tangent and binormals")))
            return;
        // The index buffer is not unified here, so normals, UVs and tangents stay indexed for the
        // conversion back to USD.
        const auto [tangentName, bitangentName] =
            prepareLagrangeMesh(mesh, false, forceTangents, progress, source.GetPath().GetAsString());

        // The target's subsets, mesh and names are written together, after
        // the last chance to cancel, and the subsets only once the mesh is
        // in: a target never holds subsets of a mesh it does not hold.
        MaterialSubsetFacets facets;
        if (!subsetPairs.empty()) {
            facets = getMaterialSubsetFacets(mesh, subsetIDName(), targetSubsets);
            // Deleted after the facets are read and before the conversion, so that the helper
            // attribute does not reach the target.
            mesh.delete_attribute(subsetIDName(), MeshProc::AttributeDeletePolicy::ErrorIfReserved);
        }
        if (!scope.update(1.0f, tr("Converting mesh")))
            return;
        // On failure nothing further is written: the target gets neither new subset indices nor
        // the mark, and a later call does not take it for prepared on account of this one.
        if (!MeshProc::usd::lagrange_to_usd(mesh, target)) {
            logMeshError("Fail to prepare " + path + " for USD. The prepared mesh could not be written.");
            return;
        }
        if (!subsetPairs.empty())
            writeSubsetIndices(targetSubsets, facets, time);
        // The names are empty when the mesh has neither UVs nor tangents, so the target is asked
        // for the primvars themselves. Names and mark are written only if both are there.
        if (hasPrimvars(target, tangentName, bitangentName)) {
            setTangentPrimvarNames(target, tangentName, bitangentName);
            setCustomTangents(target);
        }
        scope.setProgress(1.0f);
    } catch (const std::exception& e) {
        logMeshError("Fail to prepare " + path + " for USD. " + e.what());
    } catch (...) {
        logMeshError("Fail to prepare " + path + " for USD.");
    }
}

RenderMesh prepareMeshForRendering(const UsdGeomMesh& usdMesh, bool forceTangents, UsdTimeCode time)
{
    try {
        MeshProc::SurfaceMesh32f mesh = MeshProc::usd::usd_to_lagrange(usdMesh);
        const std::vector<UsdGeomSubset> subsets = getMaterialBindSubsets(usdMesh);
        // Without subsets no helper attribute is created, so the reading and deleting below must
        // depend on the same condition.
        if (!subsets.empty()) {
            createSubsetIDAttribute(mesh);
            assignSubsetIDs(mesh, subsetIDName(), usdMesh, subsets, time);
        }
        // Preparation unifies the index buffer here and runs without a progress manager. The
        // returned tangent names are not needed, since the attributes travel inside the mesh.
        prepareLagrangeMesh(mesh, true, forceTangents, {}, usdMesh.GetPath().GetAsString());
        MaterialSubsetFacets facets;
        if (!subsets.empty()) {
            facets = getMaterialSubsetFacets(mesh, subsetIDName(), subsets);
            mesh.delete_attribute(subsetIDName(), MeshProc::AttributeDeletePolicy::ErrorIfReserved);
        }
        // Both parts are moved to avoid copying the buffers; neither local may be used afterwards.
        return RenderMesh(std::move(mesh), std::move(facets));
    } catch (const std::exception& e) {
        logMeshError(std::string("Fail to prepare mesh for rendering. ") + e.what());
    } catch (...) {
        logMeshError("Fail to prepare mesh for rendering.");
    }
    // A half-prepared mesh is not handed out as if it were ready.
    return RenderMesh();
}

bool hasTangentPrimvars(const UsdGeomMesh& mesh)
{
    const UsdGeomPrimvarsAPI api(mesh.GetPrim());
    const TfToken& tangentKey = SceneGraph::USDMaterialTokens->tangentPrimvarName;
    const TfToken& bitangentKey = SceneGraph::USDMaterialTokens->bitangentPrimvarName;
    // The lookup has two levels: these two primvars hold strings, and the strings name the
    // primvars with the actual data. Both levels must exist for the result to be true.
    if (!api.HasPrimvar(tangentKey) || !api.HasPrimvar(bitangentKey))
        return false;
    // Read at the default time, which is where `setTangentPrimvarNames` writes the names.
    const auto tangentName =
        USDTools::getUSDAttributeValue<std::string>(api.GetPrimvar(tangentKey).GetAttr(), UsdTimeCode::Default());
    const auto bitangentName =
        USDTools::getUSDAttributeValue<std::string>(api.GetPrimvar(bitangentKey).GetAttr(), UsdTimeCode::Default());
    return api.HasPrimvar(TfToken(tangentName)) && api.HasPrimvar(TfToken(bitangentName));
}

bool hasPrimvars(const UsdGeomMesh& mesh, const std::string& first, const std::string& second)
{
    const UsdGeomPrimvarsAPI api(mesh.GetPrim());
    return api.HasPrimvar(TfToken(first)) && api.HasPrimvar(TfToken(second));
}

void setTangentPrimvarNames(const UsdGeomMesh& mesh, const std::string& tangentName, const std::string& bitangentName)
{
    const UsdGeomPrimvarsAPI api(mesh.GetPrim());
    // The empty token and -1 are the API's defaults and leave interpolation and element size
    // unauthored.
    const UsdGeomPrimvar tangent = api.CreatePrimvar(SceneGraph::USDMaterialTokens->tangentPrimvarName,
                                                     SdfValueTypeNames->String, TfToken(), -1);
    const UsdGeomPrimvar bitangent = api.CreatePrimvar(SceneGraph::USDMaterialTokens->bitangentPrimvarName,
                                                       SdfValueTypeNames->String, TfToken(), -1);
    tangent.Set(tangentName, UsdTimeCode::Default());
    bitangent.Set(bitangentName, UsdTimeCode::Default());
}

bool hasCustomTangents(const UsdGeomMesh& mesh)
{
    const auto value = USDTools::getCustomData(mesh.GetPrim(), runtimeNamespace, customTangentKey());
    // A missing entry and one with another value both count as not marked.
    return value && *value == customTangentValue();
}

void setCustomTangents(const UsdGeomMesh& mesh)
{
    USDTools::setCustomData(mesh.GetPrim(), runtimeNamespace, customTangentKey(), customTangentValue());
}

} // namespace Ptv::MeshProcessing
