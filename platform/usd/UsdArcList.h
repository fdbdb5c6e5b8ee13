#pragma once

#include "platform/usd/SdfLayerOffset.h"
#include "platform/usd/SdfListOp.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/UsdPrim.h"

#include <string>
#include <vector>

namespace Ptv::Usd {

/// Edits one kind of arc of a prim (references or payloads: `Arc` is
/// `SdfReference` or `SdfPayload`) as the list op of the stage's root layer.
/// Every edit makes sure the root layer has a record for the prim (an over)
/// and is false for an invalid prim, the pseudo-root or a stage that is gone.
/// `UsdReferences` and `UsdPayloads` name its edits as USD does.
template <class Arc>
class UsdArcList
{
public:
    explicit UsdArcList(const UsdPrim& prim)
        : m_prim(prim)
    {
    }

    const UsdPrim& GetPrim() const { return m_prim; }
    explicit operator bool() const { return m_prim.IsValid(); }

protected:
    /// Adds the arc at the position (moving it when the list holds it).
    bool addArc(const Arc& arc, UsdListPosition position) const;
    /// Adds the arc to a layer (empty: this layer stack) at a prim (empty:
    /// the layer's default prim).
    bool addArc(const std::string& assetPath, const SdfPath& primPath, const SdfLayerOffset& layerOffset,
                UsdListPosition position) const
    {
        return addArc(Arc(assetPath, primPath, layerOffset), position);
    }
    /// Removes the arc from the root layer's lists and deletes it from weaker
    /// opinions.
    bool removeArc(const Arc& arc) const;
    /// Removes the root layer's opinion.
    bool clearArcs() const;
    /// Replaces the root layer's opinion by an explicit list.
    bool setArcs(const std::vector<Arc>& arcs) const;

private:
    template <class Edit>
    bool edit(Edit change) const;

    UsdPrim m_prim;
};

} // namespace Ptv::Usd
