#pragma once

// Walks over the records of a composed prim (library internal).

#include "platform/usd/SdfLayer.h"
#include "platform/usd/UsdPrimCache.h"
#include "platform/usd/UsdSchemaRegistry.h"

namespace Ptv::Usd::Detail {

/// Calls `visit(node, layer, record)` for each prim record of the prim,
/// strongest first, until it answers false.
template <class Visit>
void forEachPrimSpec(const PrimEntry& entry, Visit visit)
{
    for (uint32_t i = entry.firstNode; i != PrimNode::none; i = entry.nodes[i].next) {
        const PrimNode& node = entry.nodes[i];
        if (node.passive())
            continue;
        for (const SdfLayerRefPtr& layer : node.stack->layers) {
            if (const PrimSpecData* spec = layer->GetPrimData(node.path)) {
                if (!visit(node, *layer, *spec))
                    return;
            }
        }
    }
}

/// Calls `visit(node, layer, record)` for each record of the named property of
/// the prim, strongest first, until it answers false.
template <class Visit>
void forEachPropertySpec(const PrimEntry& entry, const TfToken& name, Visit visit)
{
    forEachPrimSpec(entry, [&](const PrimNode& node, const SdfLayer& layer, const PrimSpecData& prim) {
        auto found = prim.properties.find(name);
        if (found == prim.properties.end())
            return true;
        return visit(node, layer, found->second);
    });
}

/// The property the prim's schema declares under the name, or null.
inline const SchemaProperty* schemaProperty(const PrimEntry& entry, const TfToken& name)
{
    return SchemaRegistry::instance().findProperty(entry.typeName, name);
}

} // namespace Ptv::Usd::Detail
