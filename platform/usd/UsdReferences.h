#pragma once

#include "platform/usd/SdfReference.h"
#include "platform/usd/UsdArcList.h"

namespace Ptv::Usd {

/// Edits the references of a prim in the stage's root layer.
class UsdReferences : public UsdArcList<SdfReference>
{
public:
    using UsdArcList::UsdArcList;

    bool AddReference(const SdfReference& reference, UsdListPosition position = UsdListPositionBackOfPrependList) const
    {
        return addArc(reference, position);
    }
    bool AddReference(const std::string& assetPath, const SdfPath& primPath,
                      const SdfLayerOffset& layerOffset = SdfLayerOffset(),
                      UsdListPosition position = UsdListPositionBackOfPrependList) const
    {
        return addArc(assetPath, primPath, layerOffset, position);
    }
    bool AddReference(const std::string& assetPath, const SdfLayerOffset& layerOffset = SdfLayerOffset(),
                      UsdListPosition position = UsdListPositionBackOfPrependList) const
    {
        return addArc(assetPath, SdfPath(), layerOffset, position);
    }
    bool AddInternalReference(const SdfPath& primPath, const SdfLayerOffset& layerOffset = SdfLayerOffset(),
                              UsdListPosition position = UsdListPositionBackOfPrependList) const
    {
        return addArc(std::string(), primPath, layerOffset, position);
    }
    /// Removes the reference from the root layer's lists (and deletes it
    /// from weaker opinions); true when the prim is valid.
    bool RemoveReference(const SdfReference& reference) const { return removeArc(reference); }
    /// Removes the root layer's reference opinion.
    bool ClearReferences() const { return clearArcs(); }
    /// Replaces the root layer's opinion by an explicit list.
    bool SetReferences(const std::vector<SdfReference>& references) const { return setArcs(references); }
};

} // namespace Ptv::Usd
