/*
 * Answers questions about one prim by looking its record up in the layer by path on each call.
 * Nothing read is kept, so results follow later edits. A gone layer or absent record gives a
 * fallback value.
 */
#include "platform/usd/SdfPrimSpec.h"

#include "platform/usd/SdfLayer.h"

namespace Ptv::Usd {

// The const is cast away because GetLayer hands out a pointer to a mutable layer.
SdfPrimSpec::SdfPrimSpec(const SdfLayer* layer, const SdfPath& path)
    : m_layer(const_cast<SdfLayer*>(layer))
    , m_path(path)
{
}

bool SdfPrimSpec::IsValid() const
{
    const SdfLayer* layer = m_layer.get();
    return layer && layer->GetPrimData(m_path) != nullptr;
}

SdfSpecifier SdfPrimSpec::GetSpecifier() const
{
    const SdfLayer* layer = m_layer.get();
    const Detail::PrimSpecData* data = layer ? layer->GetPrimData(m_path) : nullptr;
    // A missing record reads as an over, as does a record left at its default; IsValid tells them
    // apart.
    return data ? data->specifier : SdfSpecifierOver;
}

TfToken SdfPrimSpec::GetTypeName() const
{
    const SdfLayer* layer = m_layer.get();
    const Detail::PrimSpecData* data = layer ? layer->GetPrimData(m_path) : nullptr;
    return data ? data->typeName : TfToken();
}

SdfPrimSpecHandleVector SdfPrimSpec::GetNameChildren() const
{
    SdfPrimSpecHandleVector children;
    const SdfLayer* layer = m_layer.get();
    const Detail::PrimSpecData* data = layer ? layer->GetPrimData(m_path) : nullptr;
    if (!data)
        return children;
    children.reserve(data->children.size());
    // Under "/World", the name "Geo" yields a handle to "/World/Geo", in the stored order.
    for (const TfToken& name : data->children)
        children.emplace_back(SdfPrimSpec(layer, m_path.AppendChild(name)));
    return children;
}

TfWeakPtr<SdfLayer> SdfPrimSpec::GetLayer() const
{
    return m_layer;
}

} // namespace Ptv::Usd
