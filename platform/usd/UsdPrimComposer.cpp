#include "platform/usd/UsdPrimComposer.h"

#include "platform/usd/UsdCompositionWork.h"

#include "platform/usd/SdfFieldKeys.h"
#include "platform/usd/SdfLayer.h"
#include "platform/usd/TfDiagnostic.h"
#include "platform/usd/UsdLoadRules.h"
#include "platform/usd/UsdPrimChildNames.h"
#include "platform/usd/UsdPrimFlags.h"

#include <string>
#include <vector>

namespace Ptv::Usd::Detail {

namespace {

std::string siteText(const SdfLayer* layer, const SdfPath& path)
{
    return "@" + (layer ? layer->GetIdentifier() : std::string()) + "@<" + path.GetString() + ">";
}

} // namespace

PrimComposer::PrimComposer(UsdArcDependencies& dependencies, const UsdLoadRules& loadRules, PrimChildNames& names)
    : m_dependencies(dependencies)
    , m_loadRules(loadRules)
    , m_names(names)
{
}

std::string PrimComposer::cycleText(const PrimEntry& entry, const PrimNode& node, const UsdArcDependencies::Arc& arc)
{
    return "Composition cycle at <" + entry.path.GetString() + ">: the " + (arc.payload ? "payload" : "reference") + " of "
        + siteText(node.stack->root(), node.path) + " to " + siteText(arc.stack->root(), arc.target)
        + " composes the prim into its own namespace; the arc is left out.";
}

const UsdArcDependencies::Arcs* PrimComposer::arcsOf(PrimEntry& entry, uint32_t index) const
{
    const PrimNode& node = entry.nodes[index];
    bool payloads = false;
    const UsdArcDependencies::Arcs* arcs = m_dependencies.arcsAt(node.range, node.path, &payloads);
    // At the depth limit the bookkeeping lists no site: payloads there still
    // make the prim one that has payloads.
    if (!arcs)
        payloads = node.stack->hasArcSite(node.path)
            && !node.stack->composedListOp(node.path, &PrimSpecData::payloads).empty();
    entry.setPayloads(index, payloads);
    return arcs;
}

bool PrimComposer::makesNode(const PrimEntry& entry, const PrimNode& from, const UsdArcDependencies::Arc& arc,
                             std::vector<std::string>* cycles)
{
    if (!arc.resolved || !arc.stack->hasPrimSpec(arc.target))
        return false;
    if (arc.cycle || intoOwnChain(entry, from, arc)) {
        if (cycles)
            cycles->push_back(cycleText(entry, from, arc));
        else
            TfWarn(cycleText(entry, from, arc));
        return false;
    }
    // A chain of arcs ends at the depth limit.
    return arc.range != 0;
}

bool PrimComposer::intoOwnChain(const PrimEntry& entry, const PrimNode& from, const UsdArcDependencies::Arc& arc)
{
    // The bookkeeping counts the chains that reach the first range of the
    // node's place, which may be shorter than the chain that made the node:
    // the nodes whose arcs made it, in this prim and, through the nodes
    // carried down, in the prims above (their paths moved down to this
    // prim), are asked too. A node whose chain reached each place at its
    // first range's depth is one of those chains, which the arc's own cycle
    // test weighed.
    if (!from.offChain)
        return false;
    const SdfLayer* layer = arc.stack->root();
    const PrimEntry* prim = &entry;
    // The names from the prim walked in down to the entry, innermost first.
    std::vector<TfToken> below;
    for (const PrimNode* node = &from;;) {
        countCompositionWork();
        if (node->stack && node->stack->root() == layer && relates(node->path, below, arc.target))
            return true;
        if (node->madeBy >= 0) {
            node = &prim->nodes[size_t(node->madeBy)];
            continue;
        }
        if (node->carriedFrom == PrimNode::none || !prim->parent)
            return false;
        below.push_back(prim->path.GetNameToken());
        node = &prim->parent->nodes[node->carriedFrom];
        prim = prim->parent;
    }
}

bool PrimComposer::relates(const SdfPath& path, const std::vector<TfToken>& below, const SdfPath& target)
{
    if (path.HasPrefix(target))
        return true;
    if (!target.HasPrefix(path))
        return false;
    SdfPath moved = path;
    for (auto name = below.rbegin(); name != below.rend(); ++name)
        moved = moved.AppendChild(*name);
    return moved.HasPrefix(target) || target.HasPrefix(moved);
}

PrimNode PrimComposer::arcNode(const PrimEntry& entry, uint32_t from, const UsdArcDependencies::Arc& arc)
{
    PrimNode node{arc.stack, arc.target, arc.target, entry.path, arc.range, int32_t(from)};
    node.arc = arc.serial;
    node.offChain = entry.nodes[from].offChain || arc.linked != arc.range;
    return node;
}

uint32_t PrimComposer::expandArcs(uint32_t index, PrimEntry& entry) const
{
    const UsdArcDependencies::Arcs* arcs = arcsOf(entry, index);
    if (!arcs)
        return 0;
    // A copy: the nodes may move as arcs add more.
    const PrimNode node = entry.nodes[index];
    uint32_t added = 0;
    for (const UsdArcDependencies::Arc& arc : *arcs) {
        if (!makesNode(entry, node, arc))
            continue;
        // A place reached already is held by the node that reached it first.
        PrimNode made = arcNode(entry, index, arc);
        made.inert = entry.reached.count(NodeKey{arc.stack->root(), arc.target}) > 0;
        const uint32_t id = entry.appendNode(std::move(made));
        entry.noteReach(id);
        if (entry.nodes[id].inert)
            continue;
        ++added;
        // As deep as the arc depth limit, which bounds the recursion.
        expandArcs(id, entry);
    }
    return added;
}

namespace {

/// Takes from `data`, a record of the entry's node `index`, each opinion
/// `wanted` names and `open` says is still to be taken (given where the
/// entry's opinion of that kind comes from, -1 for nowhere).
template <typename Open>
void takeOpinions(PrimEntry& entry, size_t index, const PrimSpecData& data, OpinionSet wanted, const Open& open)
{
    if (wanted.specifier && open(entry.specifierFrom) && data.specifier != SdfSpecifierOver) {
        entry.specifier = data.specifier;
        entry.specifierFrom = int32_t(index);
    }
    if (wanted.type && open(entry.typeFrom) && !data.typeName.IsEmpty()) {
        entry.typeName = data.typeName;
        entry.typeFrom = int32_t(index);
    }
    if (wanted.active && open(entry.activeFrom)) {
        if (const VtValue* active = data.field(SdfFieldKeys->Active); active && active->IsHolding<bool>()) {
            entry.activeOwn = active->UncheckedGet<bool>();
            entry.activeFrom = int32_t(index);
        }
    }
    if (wanted.instanceable && open(entry.instanceableFrom)) {
        if (const VtValue* value = data.field(SdfFieldKeys->Instanceable); value && value->IsHolding<bool>()) {
            entry.instanceable = value->UncheckedGet<bool>();
            entry.instanceableFrom = int32_t(index);
        }
    }
}

} // namespace

void PrimComposer::readOpinions(PrimEntry& entry, uint32_t from, OpinionSet wanted)
{
    // Only the opinions wanted that are still missing are looked for, and
    // the nodes are read until those are found.
    const auto missing = [&entry, wanted]() {
        return (wanted.specifier && entry.specifierFrom < 0) || (wanted.type && entry.typeFrom < 0)
            || (wanted.active && entry.activeFrom < 0) || (wanted.instanceable && entry.instanceableFrom < 0);
    };
    for (uint32_t i = from; i != PrimNode::none && missing(); i = entry.nodes[i].next) {
        countCompositionWork();
        const PrimNode& node = entry.nodes[i];
        if (node.passive())
            continue;
        for (auto layer = node.stack->layers.begin(); layer != node.stack->layers.end() && missing(); ++layer) {
            const PrimSpecData* data = (*layer)->GetPrimData(node.path);
            if (!data)
                continue;
            takeOpinions(entry, i, *data, wanted, [](int32_t from) { return from < 0; });
        }
    }
}

uint32_t PrimComposer::stateFlags(const PrimEntry& entry) const
{
    const uint32_t parentFlags = entry.parent ? entry.parent->flags : 0;
    uint32_t flags = 0;
    if (entry.activeOwn && (parentFlags & Usd_PrimActiveFlag))
        flags |= Usd_PrimActiveFlag;
    const bool loadedOwn = !entry.hasPayload() || m_loadRules.isLoaded(entry.path);
    if (loadedOwn && (parentFlags & Usd_PrimLoadedFlag))
        flags |= Usd_PrimLoadedFlag;
    if (entry.specifier != SdfSpecifierOver) {
        flags |= Usd_PrimHasDefiningSpecifierFlag;
        if (parentFlags & Usd_PrimDefinedFlag)
            flags |= Usd_PrimDefinedFlag;
    }
    if (entry.specifier == SdfSpecifierClass || (parentFlags & Usd_PrimAbstractFlag))
        flags |= Usd_PrimAbstractFlag;
    if (entry.instanceable && entry.directArcs > 0)
        flags |= Usd_PrimInstanceFlag;
    if (entry.hasPayload())
        flags |= Usd_PrimHasPayloadFlag;
    if (parentFlags & (Usd_PrimInstanceFlag | Usd_PrimInstanceProxyFlag))
        flags |= Usd_PrimInstanceProxyFlag;
    return flags;
}

void PrimComposer::compose(PrimEntry& child, PrimEntry& parent)
{
    if (!parent.exists || !parent.activeOwn)
        return;
    const TfToken& name = child.path.GetNameToken();
    // The parent's nodes whose records hold the child, strongest first,
    // kept with the parent's child names: those are made once and then
    // kept up to date edit by edit, so that composing each of many
    // children costs what its own nodes cost.
    if (!parent.childrenValid)
        m_names.of(parent);
    const auto kept = parent.childSources.find(name);
    if (kept == parent.childSources.end())
        return;
    const std::vector<uint32_t> sources = kept->second;
    // The places the nodes reach are noted as the nodes are made; a prim
    // whose arcs made nodes keeps them (with the node of each arc), so that
    // an arc edit of it costs what it changes rather than a pass over its
    // nodes, and one without lets them go.
    size_t carriedNodes = 0;
    for (const uint32_t index : sources) {
        const PrimNode& parentNode = parent.nodes[index];
        if (parentNode.passive())
            continue;
        PrimNode made{parentNode.stack, parentNode.path.AppendChild(name), parentNode.sourceRoot,
                      parentNode.targetRoot, parentNode.range};
        made.carriedFrom = index;
        made.offChain = parentNode.offChain;
        const uint32_t carried = child.appendNode(std::move(made));
        ++carriedNodes;
        child.noteReach(carried);
        child.directArcs += expandArcs(carried, child);
    }
    if (child.nodes.size() > carriedNodes)
        child.reachKept = true;
    else
        child.reached = {};
    child.exists = !child.nodes.empty();
    if (!child.exists)
        return;
    readOpinions(child, child.firstNode);
    child.flags = stateFlags(child);
}

void PrimComposer::overrideOpinions(PrimEntry& entry, uint32_t begin, uint32_t end)
{
    // The opinions found at or after the end, or not found, are the ones the
    // nodes in between may override; the first of them authoring one wins.
    const auto open = [&entry, end](int32_t from) {
        return from < 0 || (end != PrimNode::none && !entry.stronger(uint32_t(from), end));
    };
    for (uint32_t i = begin; i != end; i = entry.nodes[i].next) {
        countCompositionWork();
        const PrimNode& node = entry.nodes[i];
        if (node.passive())
            continue;
        for (const SdfLayerRefPtr& layer : node.stack->layers) {
            const PrimSpecData* data = layer->GetPrimData(node.path);
            if (!data)
                continue;
            takeOpinions(entry, i, *data, OpinionSet(), open);
        }
    }
}

} // namespace Ptv::Usd::Detail
