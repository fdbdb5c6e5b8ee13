/*
 * Edits a prim's payload list op in the stage's edit layer. The public methods build a payload
 * where needed and hand a small edit to editPayloads, which checks the prim, makes sure it has a
 * spec, and applies the edit to a copy of the list op that it then stores.
 */
#include "platform/usd/UsdPayloads.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/UsdStage.h"

namespace Ptv::Usd {

namespace {

/// Applies an edit to the root layer's payload list op of the prim.
template <class Edit>
bool editPayloads(const UsdPrim& prim, Edit edit)
{
    TfWeakPtr<UsdStage> stage = prim.GetStage();
    // The pseudo-root is refused because payloads belong to real prims.
    if (!stage || !prim.IsValid() || prim.IsPseudoRoot())
        return false;
    SdfLayer& layer = stage->editLayer();
    // Groups the possible creation of the over spec and the list op change into one change.
    SdfChangeBlock block;
    if (!layer.CreatePrimSpec(prim.GetPath(), SdfSpecifierOver))
        return false;
    // A copy is edited and stored through the layer's setter, so the layer carries out the change
    // itself. GetPrimData can be dereferenced because CreatePrimSpec has just succeeded.
    SdfListOp<SdfPayload> listOp = layer.GetPrimData(prim.GetPath())->payloads;
    edit(listOp);
    layer.SetPayloadListOp(prim.GetPath(), listOp);
    return true;
}

} // namespace

bool UsdPayloads::AddPayload(const SdfPayload& payload, UsdListPosition position) const
{
    return editPayloads(m_prim, [&](SdfListOp<SdfPayload>& listOp) { listOp.Add(payload, position); });
}

bool UsdPayloads::AddPayload(const std::string& assetPath, const SdfPath& primPath,
                                 const SdfLayerOffset& layerOffset, UsdListPosition position) const
{
    return AddPayload(SdfPayload(assetPath, primPath, layerOffset), position);
}

bool UsdPayloads::AddPayload(const std::string& assetPath, const SdfLayerOffset& layerOffset,
                                 UsdListPosition position) const
{
    // No prim path is given, which in USD means the default prim of the target layer.
    return AddPayload(SdfPayload(assetPath, SdfPath(), layerOffset), position);
}

bool UsdPayloads::AddInternalPayload(const SdfPath& primPath, const SdfLayerOffset& layerOffset,
                                         UsdListPosition position) const
{
    return AddPayload(SdfPayload(std::string(), primPath, layerOffset), position);
}

bool UsdPayloads::RemovePayload(const SdfPayload& payload) const
{
    return editPayloads(m_prim, [&](SdfListOp<SdfPayload>& listOp) { listOp.Remove(payload); });
}

bool UsdPayloads::ClearPayloads() const
{
    // Drops this layer's edits only; payloads authored in other layers still compose.
    return editPayloads(m_prim, [](SdfListOp<SdfPayload>& listOp) { listOp.ClearEdits(); });
}

bool UsdPayloads::SetPayloads(const std::vector<SdfPayload>& payloads) const
{
    // An explicit list replaces weaker layers' payloads instead of adding to them.
    return editPayloads(m_prim, [&](SdfListOp<SdfPayload>& listOp) { listOp.SetExplicitItems(payloads); });
}

} // namespace Ptv::Usd
