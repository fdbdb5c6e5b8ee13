/*
 * Edits a prim's references by copying its list op from the root layer, changing the copy and
 * writing it back. The public methods hand editReferences() a small function that makes the
 * change, and the adding variants first build an SdfReference and meet in one overload. An invalid
 * prim, a lost stage or the pseudo-root gives false with nothing edited.
 */
#include "platform/usd/UsdReferences.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/UsdStage.h"

namespace Ptv::Usd {

namespace {

/// Applies an edit to the root layer's reference list op of the prim.
template <class Edit>
bool editReferences(const UsdPrim& prim, Edit edit)
{
    TfWeakPtr<UsdStage> stage = prim.GetStage();
    if (!stage || !prim.IsValid() || prim.IsPseudoRoot())
        return false;
    SdfLayer& layer = stage->editLayer();
    SdfChangeBlock block;
    // The record must exist before its data is read below. An over holds opinions without defining
    // the prim.
    if (!layer.CreatePrimSpec(prim.GetPath(), SdfSpecifierOver))
        return false;
    SdfListOp<SdfReference> listOp = layer.GetPrimData(prim.GetPath())->references;
    edit(listOp);
    layer.SetReferenceListOp(prim.GetPath(), listOp);
    // True means the list was written, not that the edit changed it.
    return true;
}

} // namespace

bool UsdReferences::AddReference(const SdfReference& reference, UsdListPosition position) const
{
    return editReferences(m_prim, [&](SdfListOp<SdfReference>& listOp) { listOp.Add(reference, position); });
}

bool UsdReferences::AddReference(const std::string& assetPath, const SdfPath& primPath,
                                 const SdfLayerOffset& layerOffset, UsdListPosition position) const
{
    return AddReference(SdfReference(assetPath, primPath, layerOffset), position);
}

bool UsdReferences::AddReference(const std::string& assetPath, const SdfLayerOffset& layerOffset,
                                 UsdListPosition position) const
{
    // An empty prim path names no target, which in USD selects the default prim of the referenced
    // layer.
    return AddReference(SdfReference(assetPath, SdfPath(), layerOffset), position);
}

bool UsdReferences::AddInternalReference(const SdfPath& primPath, const SdfLayerOffset& layerOffset,
                                         UsdListPosition position) const
{
    return AddReference(SdfReference(std::string(), primPath, layerOffset), position);
}

bool UsdReferences::RemoveReference(const SdfReference& reference) const
{
    return editReferences(m_prim, [&](SdfListOp<SdfReference>& listOp) { listOp.Remove(reference); });
}

bool UsdReferences::ClearReferences() const
{
    // Clearing leaves no opinion here, so references from weaker layers show again, whereas an
    // explicit list, even an empty one, replaces them.
    return editReferences(m_prim, [](SdfListOp<SdfReference>& listOp) { listOp.ClearEdits(); });
}

bool UsdReferences::SetReferences(const std::vector<SdfReference>& references) const
{
    return editReferences(m_prim, [&](SdfListOp<SdfReference>& listOp) { listOp.SetExplicitItems(references); });
}

} // namespace Ptv::Usd
