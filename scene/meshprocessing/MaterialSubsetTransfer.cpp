/*
 * Moves subset membership between USD index lists and a per-facet number. `assignSubsetIDs` stores
 * a subset's list position on its facets, the mesh may then be split into other facets, and
 * `getMaterialSubsetFacets` turns the numbers back into one index list per position, which
 * `writeSubsetIndices` puts on the USD subsets. The numbers mean nothing without the list, so the
 * list used for reading back must match the first one in length and order.
 */
#include "scene/meshprocessing/MaterialSubsetTransfer.h"

#include "scene/usdtools/TransformUtils.h"

#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"

#include <algorithm>

namespace Ptv::MeshProcessing {

namespace {

// The subset-number attribute as a facet attribute of one int channel.
template <class MeshT>
auto& subsetNumberAttribute(MeshT& mesh, const std::string& attributeName)
{
    const MeshProc::AttributeId id = mesh.get_attribute_id(attributeName);
    if (id == MeshProc::invalid_attribute_id)
        throw MeshProc::Error("no facet attribute named " + attributeName);
    // A const mesh gets the reading accessor and a mutable one the writing accessor, so both
    // directions share the checks around it.
    auto& attribute = [&]() -> auto& {
        if constexpr (std::is_const_v<MeshT>)
            return mesh.template get_attribute<int32_t>(id);
        else
            return mesh.template ref_attribute<int32_t>(id);
    }();
    // Callers use the facet number directly as the index into the values, which holds only for one
    // value per facet.
    if (attribute.get_element_type() != MeshProc::AttributeElement::Facet || attribute.get_num_channels() != 1)
        throw MeshProc::Error(attributeName + " is not a facet attribute of one channel");
    return attribute;
}

bool isFaceSubset(const UsdGeomSubset& subset, UsdTimeCode time)
{
    TfToken elementType;
    // A subset whose element type yields no value counts as not being a face subset.
    return subset.GetElementTypeAttr().Get(&elementType, time) && elementType == UsdGeomTokens->face;
}

} // namespace

std::vector<UsdGeomSubset> getMaterialBindSubsets(const UsdGeomMesh& mesh)
{
    return UsdShadeMaterialBindingAPI(mesh.GetPrim()).GetMaterialBindSubsets();
}

void assignSubsetIDs(MeshProc::SurfaceMesh32f& mesh, const std::string& attributeName, const UsdGeomMesh& usdMesh,
                     const std::vector<UsdGeomSubset>& subsets, UsdTimeCode time)
{
    auto& attribute = subsetNumberAttribute(mesh, attributeName);
    const auto counts = USDTools::getUSDAttributeValue<VtArray<int>>(usdMesh.GetFaceVertexCountsAttr(), time);
    // The smaller count bounds every write below. With 6 face counts but 5 facets, face index 5 is
    // skipped instead of landing past the end of the values.
    const size_t faces = std::min<size_t>(counts.size(), attribute.get_num_elements());

    // Every facet starts in no subset, so that a subset passed over never
    // leaves its facets looking like subset 0's.
    auto values = attribute.ref_all();
    std::fill(values.begin(), values.end(), -1);

    for (size_t position = 0; position < subsets.size(); ++position) {
        const UsdGeomSubset& subset = subsets[position];
        if (!isFaceSubset(subset, time))
            continue;
        const auto indices = USDTools::getUSDAttributeValue<VtArray<int>>(subset.GetIndicesAttr(), time);
        // A facet holds one number, so the later subset wins an overlap: a face listed at
        // positions 0 and 1 ends up with 1.
        for (int face : indices)
            if (face >= 0 && size_t(face) < faces)
                values[size_t(face)] = int(position);
    }
}

MaterialSubsetFacets getMaterialSubsetFacets(const MeshProc::SurfaceMesh32f& mesh, const std::string& attributeName,
                                             const std::vector<UsdGeomSubset>& subsets)
{
    const auto& attribute = subsetNumberAttribute(mesh, attributeName);
    const auto numbers = attribute.matrix_view().col(0);
    const Eigen::Index facets = numbers.size();
    const size_t subsetCount = subsets.size();
    // The sign is tested before the cast, as -1 would turn into a huge `size_t`.
    const auto isSubsetNumber = [&](int number) { return number >= 0 && size_t(number) < subsetCount; };

    // The first pass only counts, so that each list is reserved once at its final size before the
    // second pass fills it.
    std::vector<size_t> counts(subsetCount, 0);
    size_t unassigned = 0;
    for (Eigen::Index f = 0; f < facets; ++f) {
        if (isSubsetNumber(numbers[f]))
            ++counts[size_t(numbers[f])];
        else
            ++unassigned;
    }

    MaterialSubsetFacets result;
    result.facetIndices.resize(subsetCount);
    result.subsetPaths.reserve(subsetCount);
    result.unassignedFacets.reserve(unassigned);
    for (size_t s = 0; s < subsetCount; ++s) {
        result.facetIndices[s].reserve(counts[s]);
        result.subsetPaths.push_back(subsets[s].GetPath());
    }
    // With two subsets and the numbers 1, -1, 0, 1, subset 0 gets facet 2, subset 1 gets facets 0
    // and 3, and facet 1 is unassigned. Walking the facets upwards is what keeps the lists sorted.
    for (Eigen::Index f = 0; f < facets; ++f) {
        if (isSubsetNumber(numbers[f]))
            result.facetIndices[size_t(numbers[f])].push_back(int(f));
        else
            result.unassignedFacets.push_back(int(f));
    }
    return result;
}

void writeSubsetIndices(const std::vector<UsdGeomSubset>& subsets, const MaterialSubsetFacets& facets,
                        UsdTimeCode time)
{
    // Stops at the shorter list; subsets beyond it keep the indices they have. A face subset left
    // without facets is still written, with an empty list.
    for (size_t s = 0; s < subsets.size() && s < facets.facetIndices.size(); ++s) {
        TfToken elementType;
        if (subsets[s].GetElementTypeAttr().Get(&elementType, time) && elementType != UsdGeomTokens->face)
            continue;
        subsets[s].GetIndicesAttr().Set(facets.facetIndices[s], time);
    }
}

void updateSubsetIndices(const std::vector<UsdGeomSubset>& subsets, const MeshProc::SurfaceMesh32f& mesh,
                         const std::string& attributeName, UsdTimeCode time)
{
    writeSubsetIndices(subsets, getMaterialSubsetFacets(mesh, attributeName, subsets), time);
}

} // namespace Ptv::MeshProcessing
