#include "platform/usd/UsdArcList.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/SdfPayload.h"
#include "platform/usd/SdfReference.h"
#include "platform/usd/UsdStage.h"

namespace Ptv::Usd {

namespace {

/// Where a prim record keeps the list op of an arc kind, and how a layer
/// replaces it.
template <class Arc>
struct ArcListField;

template <>
struct ArcListField<SdfReference>
{
    static const SdfListOp<SdfReference>& of(const Detail::PrimSpecData& data) { return data.references; }
    static void set(SdfLayer& layer, const SdfPath& path, const SdfListOp<SdfReference>& listOp)
    {
        layer.SetReferenceListOp(path, listOp);
    }
};

template <>
struct ArcListField<SdfPayload>
{
    static const SdfListOp<SdfPayload>& of(const Detail::PrimSpecData& data) { return data.payloads; }
    static void set(SdfLayer& layer, const SdfPath& path, const SdfListOp<SdfPayload>& listOp)
    {
        layer.SetPayloadListOp(path, listOp);
    }
};

} // namespace

template <class Arc>
template <class Edit>
bool UsdArcList<Arc>::edit(Edit change) const
{
    TfWeakPtr<UsdStage> stage = m_prim.GetStage();
    if (!stage || !m_prim.IsValid() || m_prim.IsPseudoRoot())
        return false;
    SdfLayer& layer = stage->editLayer();
    SdfChangeBlock block;
    if (!layer.CreatePrimSpec(m_prim.GetPath(), SdfSpecifierOver))
        return false;
    SdfListOp<Arc> listOp = ArcListField<Arc>::of(*layer.GetPrimData(m_prim.GetPath()));
    change(listOp);
    ArcListField<Arc>::set(layer, m_prim.GetPath(), listOp);
    return true;
}

template <class Arc>
bool UsdArcList<Arc>::addArc(const Arc& arc, UsdListPosition position) const
{
    return edit([&](SdfListOp<Arc>& listOp) { listOp.Add(arc, position); });
}

template <class Arc>
bool UsdArcList<Arc>::removeArc(const Arc& arc) const
{
    return edit([&](SdfListOp<Arc>& listOp) { listOp.Remove(arc); });
}

template <class Arc>
bool UsdArcList<Arc>::clearArcs() const
{
    return edit([](SdfListOp<Arc>& listOp) { listOp.ClearEdits(); });
}

template <class Arc>
bool UsdArcList<Arc>::setArcs(const std::vector<Arc>& arcs) const
{
    return edit([&](SdfListOp<Arc>& listOp) { listOp.SetExplicitItems(arcs); });
}

template class UsdArcList<SdfReference>;
template class UsdArcList<SdfPayload>;

} // namespace Ptv::Usd
