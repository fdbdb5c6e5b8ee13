/*
 * Gives the generic arc list its payload-specific names: each method forwards to a protected-style
 * helper of UsdArcList, and the overloads differ only in how the payload is described. The methods
 * are const because they change the stage, not the handle.
 */
#pragma once

#include "platform/usd/SdfPayload.h"
#include "platform/usd/UsdArcList.h"

namespace Ptv::Usd {

/// Edits the payloads of a prim in the stage's root layer.
class UsdPayloads : public UsdArcList<SdfPayload>
{
public:
    using UsdArcList::UsdArcList;

    bool AddPayload(const SdfPayload& payload, UsdListPosition position = UsdListPositionBackOfPrependList) const
    {
        return addArc(payload, position);
    }
    // primPath has no default, so a call with an asset path alone goes to the overload that takes
    // a layer offset next.
    bool AddPayload(const std::string& assetPath, const SdfPath& primPath,
                    const SdfLayerOffset& layerOffset = SdfLayerOffset(),
                    UsdListPosition position = UsdListPositionBackOfPrependList) const
    {
        return addArc(assetPath, primPath, layerOffset, position);
    }
    bool AddPayload(const std::string& assetPath, const SdfLayerOffset& layerOffset = SdfLayerOffset(),
                    UsdListPosition position = UsdListPositionBackOfPrependList) const
    {
        return addArc(assetPath, SdfPath(), layerOffset, position);
    }
    // Targets a prim without an asset path, which in USD means one in the same layer stack.
    bool AddInternalPayload(const SdfPath& primPath, const SdfLayerOffset& layerOffset = SdfLayerOffset(),
                            UsdListPosition position = UsdListPositionBackOfPrependList) const
    {
        return addArc(std::string(), primPath, layerOffset, position);
    }
    bool RemovePayload(const SdfPayload& payload) const { return removeArc(payload); }
    bool ClearPayloads() const { return clearArcs(); }
    bool SetPayloads(const std::vector<SdfPayload>& payloads) const { return setArcs(payloads); }
};

} // namespace Ptv::Usd
