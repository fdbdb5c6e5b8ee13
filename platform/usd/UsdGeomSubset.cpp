/*
 * Creates, lists and checks geometry subsets, which are child prims holding element indices of
 * their parent geometry. Creation defines the child, authors its attributes and may record the
 * family type on the parent. Queries walk the parent's children again on each call and filter by
 * the attributes read from them. The two index checks work only on the list of subsets and the
 * element count passed in, so the caller must supply a count that matches the geometry.
 */
#include "platform/usd/UsdGeomSubset.h"

#include "platform/usd/SdfChangeBlock.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace Ptv::Usd {

namespace {

// For a family named "parts" this gives "subsetFamily:parts:familyType". SetFamilyType and
// GetFamilyType both build the name here, so they cannot drift apart.
TfToken familyTypeAttributeName(const TfToken& familyName)
{
    return TfToken("subsetFamily:" + familyName.GetString() + ":familyType");
}

void authorSubset(const UsdGeomSubset& subset, const TfToken& elementType, const VtArray<int>& indices,
                  const TfToken& familyName)
{
    subset.CreateElementTypeAttr().Set(elementType);
    subset.CreateIndicesAttr().Set(indices);
    // With an empty family name, a subset that already existed keeps the family it had.
    if (!familyName.IsEmpty())
        subset.CreateFamilyNameAttr().Set(familyName);
}

} // namespace

UsdGeomSubset UsdGeomSubset::CreateGeomSubset(const UsdGeomImageable& geom, const TfToken& subsetName,
                                              const TfToken& elementType, const VtArray<int>& indices,
                                              const TfToken& familyName, const TfToken& familyType)
{
    const UsdPrim& prim = geom.GetPrim();
    const SdfPath path = prim.GetPath().AppendChild(subsetName);
    if (!prim.IsValid() || path.IsEmpty())
        return UsdGeomSubset();
    // Declared outside the block so that the change block has closed, and its batched notices are
    // released, before the subset is returned on the normal path.
    UsdGeomSubset subset;
    {
        SdfChangeBlock block;
        subset = Define(prim.GetStage(), path);
        if (!subset)
            return subset;
        authorSubset(subset, elementType, indices, familyName);
        // Both must be given: a family name without a type leaves any recorded family type as it
        // is.
        if (!familyName.IsEmpty() && !familyType.IsEmpty())
            SetFamilyType(geom, familyName, familyType);
    }
    return subset;
}

UsdGeomSubset UsdGeomSubset::CreateUniqueGeomSubset(const UsdGeomImageable& geom, const TfToken& subsetName,
                                                    const TfToken& elementType, const VtArray<int>& indices,
                                                    const TfToken& familyName, const TfToken& familyType)
{
    const UsdPrim& prim = geom.GetPrim();
    if (!prim.IsValid())
        return UsdGeomSubset();
    TfToken name = subsetName;
    // Each candidate is built from the original name, so suffixes do not pile up. With "a" and
    // "a_1" taken, the loop tries "a", then "a_1", and stops at "a_2".
    for (int n = 1; prim.GetChild(name).IsValid(); ++n)
        name = TfToken(subsetName.GetString() + "_" + std::to_string(n));
    return CreateGeomSubset(geom, name, elementType, indices, familyName, familyType);
}

std::vector<UsdGeomSubset> UsdGeomSubset::GetAllGeomSubsets(const UsdGeomImageable& geom)
{
    std::vector<UsdGeomSubset> subsets;
    // Looks at direct children only; subsets nested deeper are not found.
    for (const UsdPrim& child : geom.GetPrim().GetChildren()) {
        if (child.IsA<UsdGeomSubset>())
            subsets.emplace_back(child);
    }
    return subsets;
}

std::vector<UsdGeomSubset> UsdGeomSubset::GetGeomSubsets(const UsdGeomImageable& geom, const TfToken& elementType,
                                                         const TfToken& familyName)
{
    std::vector<UsdGeomSubset> subsets;
    for (const UsdGeomSubset& subset : GetAllGeomSubsets(geom)) {
        // Fresh tokens for each subset, so an attribute without a value reads as empty instead of
        // keeping the previous subset's value. An empty filter matches everything, but a non-empty
        // one rejects such a subset.
        TfToken type;
        TfToken family;
        subset.GetElementTypeAttr().Get(&type);
        subset.GetFamilyNameAttr().Get(&family);
        if ((elementType.IsEmpty() || type == elementType) && (familyName.IsEmpty() || family == familyName))
            subsets.push_back(subset);
    }
    return subsets;
}

std::vector<TfToken> UsdGeomSubset::GetAllGeomSubsetFamilyNames(const UsdGeomImageable& geom)
{
    // The set drops duplicates, and its token order becomes the order of the result.
    std::set<TfToken> names;
    for (const UsdGeomSubset& subset : GetAllGeomSubsets(geom)) {
        TfToken family;
        if (subset.GetFamilyNameAttr().Get(&family) && !family.IsEmpty())
            names.insert(family);
    }
    return std::vector<TfToken>(names.begin(), names.end());
}

bool UsdGeomSubset::SetFamilyType(const UsdGeomImageable& geom, const TfToken& familyName, const TfToken& familyType)
{
    const UsdAttribute attribute = geom.GetPrim().CreateAttribute(familyTypeAttributeName(familyName),
                                                                  SdfValueTypeNames->Token, false,
                                                                  SdfVariabilityUniform);
    return attribute.Set(familyType);
}

TfToken UsdGeomSubset::GetFamilyType(const UsdGeomImageable& geom, const TfToken& familyName)
{
    TfToken familyType;
    // An empty recorded type is treated like a missing one.
    if (geom.GetPrim().GetAttribute(familyTypeAttributeName(familyName)).Get(&familyType) && !familyType.IsEmpty())
        return familyType;
    return UsdGeomTokens->unrestricted;
}

VtArray<int> UsdGeomSubset::GetUnassignedIndices(const std::vector<UsdGeomSubset>& subsets, size_t elementCount,
                                                 UsdTimeCode time)
{
    // One flag per element. With 5 elements and subsets {0, 2} and {2, 4}, flags 0, 2 and 4 are
    // set and the result is {1, 3}.
    std::vector<bool> assigned(elementCount, false);
    for (const UsdGeomSubset& subset : subsets) {
        VtArray<int> indices;
        subset.GetIndicesAttr().Get(&indices, time);
        for (int index : indices) {
            // Out-of-range indices are skipped here, since writing them would run past the flags;
            // ValidateSubsets reports them instead.
            if (index >= 0 && static_cast<size_t>(index) < elementCount)
                assigned[static_cast<size_t>(index)] = true;
        }
    }
    VtArray<int> unassigned;
    for (size_t i = 0; i < elementCount; ++i) {
        if (!assigned[i])
            unassigned.push_back(static_cast<int>(i));
    }
    return unassigned;
}

bool UsdGeomSubset::ValidateSubsets(const std::vector<UsdGeomSubset>& subsets, size_t elementCount,
                                   const TfToken& familyType, std::string* reason)
{
    // Writes the reason only on failure, and only if the caller passed a string; on success the
    // string is left alone.
    const auto fail = [reason](const std::string& text) {
        if (reason)
            *reason = text;
        return false;
    };
    if (subsets.empty())
        return true;
    TfToken elementType;
    // Shared by all the subsets, so an index met in an earlier one is recognised in a later one.
    std::unordered_set<int> seen;
    for (const UsdGeomSubset& subset : subsets) {
        TfToken type;
        subset.GetElementTypeAttr().Get(&type);
        if (elementType.IsEmpty())
            elementType = type;
        else if (type != elementType)
            return fail("Subsets have different element types.");
        VtArray<int> indices;
        // Reads at the earliest time only, so index sets authored at later times are not checked.
        subset.GetIndicesAttr().Get(&indices, UsdTimeCode::EarliestTime());
        for (int index : indices) {
            if (index < 0 || static_cast<size_t>(index) >= elementCount)
                return fail("Index " + std::to_string(index) + " is out of range.");
            // insert reports false in second when the index was already there; the unrestricted
            // type permits that.
            if (!seen.insert(index).second && familyType != UsdGeomTokens->unrestricted)
                return fail("Index " + std::to_string(index) + " is in more than one subset.");
        }
    }
    // The range check above lets only valid indices into the set, so comparing sizes is enough to
    // prove full cover. With 4 elements, {0, 1} and {2} give 3 distinct indices and fail.
    if (familyType == UsdGeomTokens->partition && seen.size() != elementCount)
        return fail("Not every element is in a subset.");
    return true;
}

} // namespace Ptv::Usd
