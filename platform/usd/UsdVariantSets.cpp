/*
 * Reads and edits a prim's variant sets and selections, which live in two metadata dictionaries
 * keyed by set name. An edit reads the whole dictionary, changes one entry in the copy and writes
 * the whole back through the prim. A set has to be recorded with AddVariantSet before variants or
 * a selection can be given to it, since the editing methods of UsdVariantSet refuse an invalid
 * set.
 */
#include "platform/usd/UsdVariantSets.h"

#include "platform/usd/SdfFieldKeys.h"
#include "platform/usd/VtArray.h"
#include "platform/usd/VtDictionary.h"

#include <algorithm>

namespace Ptv::Usd {

namespace {

/// Variant sets are recorded as a dictionary from set name to the list of
/// its variant names.
VtDictionary variantSetsOf(const UsdPrim& prim)
{
    // Stays empty when the prim has no such field, so callers need no separate check for failure.
    VtDictionary sets;
    prim.GetMetadata(SdfFieldKeys->VariantSetNames, &sets);
    return sets;
}

VtDictionary variantSelectionsOf(const UsdPrim& prim)
{
    VtDictionary selections;
    prim.GetMetadata(SdfFieldKeys->VariantSelection, &selections);
    return selections;
}

} // namespace

bool UsdVariantSet::IsValid() const
{
    // Looked up on each call, so a handle becomes valid as soon as its set is recorded.
    return m_prim.IsValid() && !m_name.empty() && variantSetsOf(m_prim).count(m_name) > 0;
}

bool UsdVariantSet::AddVariant(const std::string& variantName) const
{
    if (!IsValid() || variantName.empty())
        return false;
    VtDictionary sets = variantSetsOf(m_prim);
    VtArray<std::string> names = sets[m_name].GetWithDefault<VtArray<std::string>>();
    // Adding blue to a set holding red gives red, blue. Adding red again leaves the list as it is
    // and still succeeds.
    if (std::find(names.begin(), names.end(), variantName) == names.end())
        names.push_back(variantName);
    sets[m_name] = VtValue(names);
    return m_prim.SetMetadata(SdfFieldKeys->VariantSetNames, VtValue(sets));
}

std::vector<std::string> UsdVariantSet::GetVariantNames() const
{
    const VtDictionary sets = variantSetsOf(m_prim);
    auto found = sets.find(m_name);
    if (found == sets.end())
        return {};
    const VtArray<std::string> names = found->second.GetWithDefault<VtArray<std::string>>();
    return std::vector<std::string>(names.begin(), names.end());
}

bool UsdVariantSet::HasAuthoredVariant(const std::string& variantName) const
{
    const std::vector<std::string> names = GetVariantNames();
    return std::find(names.begin(), names.end(), variantName) != names.end();
}

std::string UsdVariantSet::GetVariantSelection() const
{
    std::string selection;
    // The result is ignored: an empty string stands for no selection.
    HasAuthoredVariantSelection(&selection);
    return selection;
}

bool UsdVariantSet::HasAuthoredVariantSelection(std::string* selection) const
{
    const VtDictionary selections = variantSelectionsOf(m_prim);
    auto found = selections.find(m_name);
    // An entry that holds something other than a string counts as no selection.
    if (found == selections.end() || !found->second.IsHolding<std::string>())
        return false;
    if (selection)
        *selection = found->second.UncheckedGet<std::string>();
    return true;
}

bool UsdVariantSet::SetVariantSelection(const std::string& variantName) const
{
    if (!IsValid())
        return false;
    VtDictionary selections = variantSelectionsOf(m_prim);
    // The name isn't checked against the set's variants, so a selection may come before its
    // variant is added.
    selections[m_name] = VtValue(variantName);
    return m_prim.SetMetadata(SdfFieldKeys->VariantSelection, VtValue(selections));
}

bool UsdVariantSet::ClearVariantSelection() const
{
    if (!IsValid())
        return false;
    VtDictionary selections = variantSelectionsOf(m_prim);
    selections.erase(m_name);
    // When the last selection goes, the field itself is cleared rather than left holding an empty
    // dictionary.
    if (selections.empty())
        return m_prim.ClearMetadata(SdfFieldKeys->VariantSelection);
    return m_prim.SetMetadata(SdfFieldKeys->VariantSelection, VtValue(selections));
}

UsdVariantSet UsdVariantSets::AddVariantSet(const std::string& name) const
{
    // A set that exists is left alone; writing it again would replace its variants with an empty
    // list.
    if (m_prim.IsValid() && !name.empty() && !HasVariantSet(name)) {
        VtDictionary sets = variantSetsOf(m_prim);
        sets[name] = VtValue(VtArray<std::string>());
        m_prim.SetMetadata(SdfFieldKeys->VariantSetNames, VtValue(sets));
    }
    // Handed back even when nothing was recorded, for example for an empty name; IsValid tells.
    return UsdVariantSet(m_prim, name);
}

std::vector<std::string> UsdVariantSets::GetNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, variants] : variantSetsOf(m_prim))
        names.push_back(name);
    return names;
}

bool UsdVariantSets::HasVariantSet(const std::string& name) const
{
    return variantSetsOf(m_prim).count(name) > 0;
}

bool UsdVariantSets::SetSelection(const std::string& setName, const std::string& variantName) const
{
    // Fails for a set that isn't recorded; it doesn't make one.
    return GetVariantSet(setName).SetVariantSelection(variantName);
}

std::string UsdVariantSets::GetVariantSelection(const std::string& setName) const
{
    return GetVariantSet(setName).GetVariantSelection();
}

} // namespace Ptv::Usd
