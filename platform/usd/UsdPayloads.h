#pragma once

#include "platform/usd/SdfLayerOffset.h"
#include "platform/usd/SdfListOp.h"
#include "platform/usd/SdfPayload.h"
#include "platform/usd/UsdPrim.h"

#include <string>
#include <vector>

namespace Ptv::Usd {

/// Edits the payloads of a prim in the stage's root layer.
class UsdPayloads
{
public:
    explicit UsdPayloads(const UsdPrim& prim)
        : m_prim(prim)
    {
    }

    bool AddPayload(const SdfPayload& payload, UsdListPosition position = UsdListPositionBackOfPrependList) const;
    bool AddPayload(const std::string& assetPath, const SdfPath& primPath,
                    const SdfLayerOffset& layerOffset = SdfLayerOffset(),
                    UsdListPosition position = UsdListPositionBackOfPrependList) const;
    bool AddPayload(const std::string& assetPath, const SdfLayerOffset& layerOffset = SdfLayerOffset(),
                    UsdListPosition position = UsdListPositionBackOfPrependList) const;
    bool AddInternalPayload(const SdfPath& primPath, const SdfLayerOffset& layerOffset = SdfLayerOffset(),
                            UsdListPosition position = UsdListPositionBackOfPrependList) const;
    bool RemovePayload(const SdfPayload& payload) const;
    bool ClearPayloads() const;
    bool SetPayloads(const std::vector<SdfPayload>& payloads) const;

    const UsdPrim& GetPrim() const { return m_prim; }
    explicit operator bool() const { return m_prim.IsValid(); }

private:
    UsdPrim m_prim;
};

} // namespace Ptv::Usd
