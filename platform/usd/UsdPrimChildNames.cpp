#include "platform/usd/UsdPrimChildNames.h"

#include "platform/usd/UsdCompositionWork.h"

#include "platform/usd/SdfLayer.h"
#include "platform/usd/UsdArcDependencies.h"

#include <algorithm>
#include <vector>

namespace Ptv::Usd::Detail {

PrimChildNames::PrimChildNames(const UsdArcDependencies& dependencies)
    : m_dependencies(dependencies)
{
}

std::vector<TfToken> PrimChildNames::nodeChildNames(const PrimNode& node)
{
    std::vector<TfToken> names;
    if (node.passive())
        return names;
    for (const SdfLayerRefPtr& layer : node.stack->layers) {
        if (const PrimSpecData* data = layer->GetPrimData(node.path))
            names.insert(names.end(), data->children.begin(), data->children.end());
    }
    return names;
}

bool PrimChildNames::nodeListsChild(const PrimNode& node, const TfToken& name)
{
    if (node.passive())
        return false;
    for (const SdfLayerRefPtr& layer : node.stack->layers) {
        if (const PrimSpecData* data = layer->GetPrimData(node.path); data && data->children.contains(name))
            return true;
    }
    return false;
}

const OrderedTokenSet& PrimChildNames::of(PrimEntry& entry)
{
    if (entry.childrenValid && entry.childOrderValid)
        return entry.childNames;
    entry.childNames.clear();
    entry.childSources.clear();
    if (entry.exists && entry.activeOwn) {
        for (uint32_t i = entry.firstNode; i != PrimNode::none; i = entry.nodes[i].next) {
            countChildNameWork();
            for (const TfToken& name : nodeChildNames(entry.nodes[i])) {
                countChildNameWork();
                entry.childNames.insert(name);
                std::vector<uint32_t>& sources = entry.childSources[name];
                if (sources.empty() || sources.back() != i)
                    sources.push_back(uint32_t(i));
            }
        }
    }
    entry.childrenValid = true;
    entry.childOrderValid = true;
    return entry.childNames;
}

bool PrimChildNames::listsLast(const PrimNode& node, const TfToken& name)
{
    if (node.passive())
        return false;
    bool listed = false;
    for (const SdfLayerRefPtr& layer : node.stack->layers) {
        const PrimSpecData* data = layer->GetPrimData(node.path);
        if (!data || data->children.empty())
            continue;
        if (listed)
            return false; // a weaker record lists more names
        if (data->children.back() != name)
            return false;
        listed = true;
    }
    return listed;
}

void PrimChildNames::update(PrimEntry& parent, const TfToken& name, const SdfLayer* layer,
                            const SdfPath& parentRecordPath)
{
    if (!parent.childrenValid || !parent.exists || !parent.activeOwn)
        return; // not kept, or lists no names whatever its records say
    // The nodes whose records the edit touched list the name or not now;
    // the others list it as before.
    const std::vector<uint32_t> touched = parent.nodesHolding(layer, parentRecordPath, m_dependencies.rangesOf(layer));
    std::vector<uint32_t>& sources = parent.childSources[name];
    const uint32_t frontBefore = sources.empty() ? UINT32_MAX : sources.front();
    const auto stronger = [&parent](uint32_t a, uint32_t b) { return parent.stronger(a, b); };
    for (const uint32_t i : touched) {
        const auto at = std::lower_bound(sources.begin(), sources.end(), i, stronger);
        const bool had = at != sources.end() && *at == i;
        const bool lists = nodeListsChild(parent.nodes[i], name);
        if (lists && !had)
            sources.insert(at, i);
        else if (!lists && had)
            sources.erase(at);
    }
    if (sources.empty()) {
        // Gone from every record: the others keep their order.
        parent.childSources.erase(name);
        parent.childNames.erase(name);
        return;
    }
    if (!parent.childOrderValid)
        return;
    const uint32_t front = sources.front();
    if (!parent.childNames.contains(name)) {
        // A new name goes last when the strongest node listing it lists it
        // last and no weaker node adds a name of its own.
        bool last = parent.childNames.empty();
        if (!last) {
            const auto lastSources = parent.childSources.find(parent.childNames.back());
            last = lastSources != parent.childSources.end() && !lastSources->second.empty()
                && !parent.stronger(front, lastSources->second.front());
        }
        if (last && listsLast(parent.nodes[front], name)) {
            parent.childNames.insert(name);
            return;
        }
        parent.childOrderValid = false;
        return;
    }
    // A name keeps its place while the strongest node listing it stays and
    // the edit did not touch it; else the order is made again when asked
    // for (the nodes of each name are kept).
    if (front != frontBefore || std::binary_search(touched.begin(), touched.end(), front, stronger))
        parent.childOrderValid = false;
}

} // namespace Ptv::Usd::Detail
