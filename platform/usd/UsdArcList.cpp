/*
 * Edits the reference or payload list op of one prim in the stage's edit layer. Each arc edit
 * hands a callback to `edit`, which checks the stage and the prim, opens a change block, makes
 * sure of the prim spec and then runs the callback. The callbacks reach the layer through
 * `ArcListField`, which picks the layer's functions by arc type, so each edit is written once for
 * both kinds.
 */
#include "platform/usd/UsdArcList.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/SdfPayload.h"
#include "platform/usd/SdfReference.h"
#include "platform/usd/UsdStage.h"

namespace Ptv::Usd {

namespace {

/// How a layer replaces the list op of an arc kind, or edits it in place.
template <class Arc>
struct ArcListField;

template <>
struct ArcListField<SdfReference>
{
    static void set(SdfLayer& layer, const SdfPath& path, const SdfListOp<SdfReference>& listOp)
    {
        layer.SetReferenceListOp(path, listOp);
    }
    template <class Edit>
    static void editInPlace(SdfLayer& layer, const SdfPath& path, const Edit& edit)
    {
        layer.EditReferenceListOp(path, edit);
    }
};

template <>
struct ArcListField<SdfPayload>
{
    static void set(SdfLayer& layer, const SdfPath& path, const SdfListOp<SdfPayload>& listOp)
    {
        layer.SetPayloadListOp(path, listOp);
    }
    template <class Edit>
    static void editInPlace(SdfLayer& layer, const SdfPath& path, const Edit& edit)
    {
        layer.EditPayloadListOp(path, edit);
    }
};

} // namespace

template <class Arc>
template <class Edit>
bool UsdArcList<Arc>::edit(Edit change) const
{
    TfWeakPtr<UsdStage> stage = m_prim.GetStage();
    // The stage is tested first because `editLayer` is called through it below.
    if (!stage || !m_prim.IsValid() || m_prim.IsPseudoRoot())
        return false;
    SdfLayer& layer = stage->editLayer();
    // Stands until the return, so the spec's creation and the list's change fall into one block.
    SdfChangeBlock block;
    // Must come before the change, which needs a spec to write to. On failure the callback doesn't
    // run.
    if (!layer.CreatePrimSpec(m_prim.GetPath(), SdfSpecifierOver))
        return false;
    change(layer);
    // Tells that the change ran, not that the list differs: removing an arc the list lacks gives
    // true as well.
    return true;
}

template <class Arc>
bool UsdArcList<Arc>::addArc(const Arc& arc, UsdListPosition position) const
{
    // Edited in place, step by step: one arc added to a long list costs
    // what the list's search costs, not a copy of it.
    return edit([&](SdfLayer& layer) {
        ArcListField<Arc>::editInPlace(layer, m_prim.GetPath(),
                                       [&](SdfListOp<Arc>& listOp, typename SdfListOp<Arc>::Steps* steps) {
                                           listOp.Add(arc, position, steps);
                                       });
    });
}

template <class Arc>
bool UsdArcList<Arc>::removeArc(const Arc& arc) const
{
    return edit([&](SdfLayer& layer) {
        ArcListField<Arc>::editInPlace(layer, m_prim.GetPath(),
                                       [&](SdfListOp<Arc>& listOp, typename SdfListOp<Arc>::Steps* steps) {
                                           listOp.Remove(arc, steps);
                                       });
    });
}

template <class Arc>
bool UsdArcList<Arc>::clearArcs() const
{
    // A fresh list op is not an explicit one, unlike the result of `setArcs` with an empty vector.
    // Since this goes through `edit`, clearing also creates the prim's spec.
    return edit([this](SdfLayer& layer) { ArcListField<Arc>::set(layer, m_prim.GetPath(), SdfListOp<Arc>()); });
}

template <class Arc>
bool UsdArcList<Arc>::setArcs(const std::vector<Arc>& arcs) const
{
    return edit([&](SdfLayer& layer) {
        SdfListOp<Arc> listOp;
        listOp.SetExplicitItems(arcs);
        ArcListField<Arc>::set(layer, m_prim.GetPath(), listOp);
    });
}

// The member templates are defined in this source file, so other sources can link only to these
// two. Another arc type needs its own `ArcListField` specialization and a line here.
template class UsdArcList<SdfReference>;
template class UsdArcList<SdfPayload>;

} // namespace Ptv::Usd
