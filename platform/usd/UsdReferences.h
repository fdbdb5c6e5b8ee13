#pragma once

#include "platform/usd/SdfLayerOffset.h"
#include "platform/usd/SdfListOp.h"
#include "platform/usd/SdfReference.h"
#include "platform/usd/UsdPrim.h"

#include <string>
#include <vector>

namespace Ptv::Usd {

/// Edits the references of a prim in the stage's root layer.
class UsdReferences
{
public:
    explicit UsdReferences(const UsdPrim& prim)
        : m_prim(prim)
    {
    }

    bool AddReference(const SdfReference& reference, UsdListPosition position = UsdListPositionBackOfPrependList) const;
    bool AddReference(const std::string& assetPath, const SdfPath& primPath,
                      const SdfLayerOffset& layerOffset = SdfLayerOffset(),
                      UsdListPosition position = UsdListPositionBackOfPrependList) const;
    bool AddReference(const std::string& assetPath, const SdfLayerOffset& layerOffset = SdfLayerOffset(),
                      UsdListPosition position = UsdListPositionBackOfPrependList) const;
    bool AddInternalReference(const SdfPath& primPath, const SdfLayerOffset& layerOffset = SdfLayerOffset(),
                              UsdListPosition position = UsdListPositionBackOfPrependList) const;
    /// Removes the reference from the root layer's lists (and deletes it
    /// from weaker opinions); true when the prim is valid.
    bool RemoveReference(const SdfReference& reference) const;
    /// Removes the root layer's reference opinion.
    bool ClearReferences() const;
    /// Replaces the root layer's opinion by an explicit list.
    bool SetReferences(const std::vector<SdfReference>& references) const;

    const UsdPrim& GetPrim() const { return m_prim; }
    explicit operator bool() const { return m_prim.IsValid(); }

private:
    UsdPrim m_prim;
};

} // namespace Ptv::Usd
