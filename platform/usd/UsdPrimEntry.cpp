#include "platform/usd/UsdPrimEntry.h"

#include "platform/usd/UsdCompositionWork.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Ptv::Usd::Detail {

PrimEntry::~PrimEntry()
{
    // The descendants go before the prim, each before its parent, without
    // recursion: the hierarchy may be deeper than the stack. Taken out in
    // pre-order, destroyed in reverse.
    std::vector<std::unique_ptr<PrimEntry>> descendants;
    const auto takeChildren = [&descendants](PrimEntry& entry) {
        for (auto& [name, child] : entry.children) {
            if (child)
                descendants.push_back(std::move(child));
        }
    };
    takeChildren(*this);
    for (size_t i = 0; i < descendants.size(); ++i)
        takeChildren(*descendants[i]);
    while (!descendants.empty())
        descendants.pop_back();
}

size_t NodeKeyHash::operator()(const NodeKey& key) const
{
    return std::hash<const void*>()(key.layer) * 31 + key.path.GetHash();
}

bool StrongerNode::operator()(uint32_t a, uint32_t b) const
{
    return entry->stronger(a, b);
}

void PrimEntry::linkNodeAfter(uint32_t after, uint32_t node)
{
    PrimEntry& entry = *this;
    // Order keys lie in (0, end); a node put in between two others takes
    // the middle of their keys. When they leave no room, the nodes after
    // `after` are spread over the room up to the first node far enough:
    // the j-th one whose key lies more than j * j past `after`'s (taking
    // the end of the keys for the node after the last). That touches, in
    // all, a number of keys in the order of the logarithm of the nodes per
    // node put in, wherever the nodes go.
    constexpr uint64_t end = uint64_t(1) << 62;
    const auto keyOf = [&entry](uint32_t i) { return i == PrimNode::none ? end : entry.nodes[i].order; };
    const auto following = [&entry](uint32_t i) { return i == PrimNode::none ? entry.firstNode : entry.nodes[i].next; };
    const uint64_t base = after == PrimNode::none ? 0 : entry.nodes[after].order;
    const uint32_t first = following(after);
    if (keyOf(first) - base < 2) {
        uint64_t j = 1;
        uint32_t reach = first;
        for (;;) {
            const uint64_t room = keyOf(reach) - base;
            if (room > j * j) {
                uint32_t spread = first;
                for (uint64_t k = 1; k < j; ++k, spread = entry.nodes[spread].next)
                    entry.nodes[spread].order = base + uint64_t((unsigned __int128)room * k / j);
                break;
            }
            if (reach == PrimNode::none) {
                // No room up to the end: every key is made again, evenly.
                const uint64_t step = end / (entry.nodes.size() + 2);
                uint64_t key = 0;
                for (uint32_t i = entry.firstNode; i != PrimNode::none; i = entry.nodes[i].next)
                    entry.nodes[i].order = (key += step);
                linkNodeAfter(after, node);
                return;
            }
            reach = entry.nodes[reach].next;
            ++j;
        }
    }
    PrimNode& linked = entry.nodes[node];
    linked.order = base + (keyOf(first) - base) / 2;
    linked.previous = after;
    linked.next = first;
    if (after == PrimNode::none)
        entry.firstNode = node;
    else
        entry.nodes[after].next = node;
    if (first == PrimNode::none)
        entry.lastNode = node;
    else
        entry.nodes[first].previous = node;
}

void PrimEntry::moveNodeAfter(uint32_t node, uint32_t after)
{
    countCompositionWork();
    PrimNode& moved = nodes[node];
    if (moved.previous == PrimNode::none)
        firstNode = moved.next;
    else
        nodes[moved.previous].next = moved.next;
    if (moved.next == PrimNode::none)
        lastNode = moved.previous;
    else
        nodes[moved.next].previous = moved.previous;
    moved.previous = moved.next = PrimNode::none;
    linkNodeAfter(after, node);
}

uint32_t PrimEntry::appendNode(PrimNode node)
{
    countCompositionWork();
    PrimEntry& entry = *this;
    if (node.madeBy < 0)
        entry.lastCarried = entry.nodes.size();
    entry.nodes.push_back(std::move(node));
    // Appended with room after the last key, so that nodes appended one by
    // one spread no keys.
    constexpr uint64_t appendGap = uint64_t(1) << 20;
    const uint32_t id = uint32_t(entry.nodes.size() - 1);
    const uint32_t last = entry.lastNode;
    if (last == PrimNode::none || entry.nodes[last].order < (uint64_t(1) << 61)) {
        PrimNode& appended = entry.nodes.back();
        appended.order = (last == PrimNode::none ? 0 : entry.nodes[last].order) + appendGap;
        appended.previous = last;
        appended.next = PrimNode::none;
        if (last == PrimNode::none)
            entry.firstNode = id;
        else
            entry.nodes[last].next = id;
        entry.lastNode = id;
    } else {
        linkNodeAfter(last, id);
    }
    if (!entry.nodes.back().inert)
        setInert(id, false);
    return id;
}

uint32_t PrimEntry::insertNode(PrimNode node, uint32_t after)
{
    if (after == lastNode)
        return appendNode(std::move(node));
    countCompositionWork();
    if (node.madeBy < 0)
        lastCarried = nodes.size();
    nodes.push_back(std::move(node));
    const uint32_t id = uint32_t(nodes.size() - 1);
    linkNodeAfter(after, id);
    if (!nodes.back().inert)
        setInert(id, false);
    return id;
}

void PrimEntry::setInert(uint32_t node, bool inert)
{
    PrimNode& set = nodes[node];
    set.inert = inert;
    if (nodeIndex != NodeIndex::Kept)
        return;
    if (inert) {
        if (const auto indexed = nodeOfRange.find(set.range); indexed != nodeOfRange.end() && indexed->second == node)
            nodeOfRange.erase(indexed);
    } else if (!nodeOfRange.emplace(set.range, node).second) {
        nodeIndex = NodeIndex::Unusable;
        nodeOfRange.clear();
    }
}

void PrimEntry::setRange(uint32_t node, uint64_t range)
{
    PrimNode& set = nodes[node];
    if (set.range == range)
        return;
    const bool indexed = !set.passive();
    if (indexed)
        setInert(node, true);
    set.range = range;
    if (indexed)
        setInert(node, false);
}

void PrimEntry::takeOutNode(size_t node)
{
    countCompositionWork();
    PrimEntry& entry = *this;
    if (!entry.nodes[node].inert)
        setInert(uint32_t(node), true);
    entry.nodes[node].stack = nullptr;
    ++entry.removedNodes;
}

void PrimEntry::keepReach()
{
    if (reachKept)
        return;
    reachKept = true;
    countCompositionWork(nodes.size());
    for (uint32_t i = firstNode; i != PrimNode::none; i = nodes[i].next) {
        if (!nodes[i].removed())
            noteReach(i);
    }
}

void PrimEntry::noteReach(uint32_t id)
{
    const PrimNode& node = nodes[id];
    Reach& reach = reached.try_emplace(keyOf(id), this).first->second;
    reach.nodes.insert(id);
    if (!node.inert && node.madeBy >= 0)
        reach.holder = id;
    if (node.arc != 0)
        nodeOfArc[node.arc] = id;
}

void PrimEntry::indexNodes()
{
    PrimEntry& entry = *this;
    constexpr size_t fewNodes = 16;
    if (entry.nodeIndex != PrimEntry::NodeIndex::None || entry.nodes.size() <= fewNodes)
        return;
    entry.nodeIndex = PrimEntry::NodeIndex::Kept;
    for (size_t i = 0; i < entry.nodes.size(); ++i) {
        if (!entry.nodes[i].passive() && !entry.nodeOfRange.emplace(entry.nodes[i].range, uint32_t(i)).second) {
            entry.nodeIndex = PrimEntry::NodeIndex::Unusable;
            entry.nodeOfRange.clear();
            return;
        }
    }
}

std::vector<uint32_t> PrimEntry::nodesHolding(const SdfLayer* layer, const SdfPath& path,
                                              const std::unordered_set<uint64_t>* ranges)
{
    PrimEntry& entry = *this;
    std::vector<uint32_t> found;
    const auto holds = [&](size_t i) {
        const PrimNode& node = entry.nodes[i];
        return !node.passive() && node.path == path && node.stack->holds(layer);
    };
    // A node lies in one range of the bookkeeping; on a prim of many nodes
    // the ranges that hold the layer tell its nodes.
    indexNodes();
    if (entry.nodeIndex == PrimEntry::NodeIndex::Kept && (!ranges || ranges->size() < entry.nodes.size())) {
        if (ranges) {
            for (const uint64_t range : *ranges) {
                const auto node = entry.nodeOfRange.find(range);
                if (node != entry.nodeOfRange.end() && holds(node->second))
                    found.push_back(node->second);
            }
        }
        std::sort(found.begin(), found.end(), [&entry](uint32_t a, uint32_t b) { return entry.stronger(a, b); });
        return found;
    }
    for (uint32_t i = entry.firstNode; i != PrimNode::none; i = entry.nodes[i].next) {
        if (holds(i))
            found.push_back(i);
    }
    return found;
}

std::vector<uint32_t> PrimEntry::nodesOfSite(uint64_t range, const SdfPath& path)
{
    std::vector<uint32_t> found;
    const auto holds = [&](uint32_t i) {
        const PrimNode& node = nodes[i];
        return !node.passive() && node.range == range && node.path == path;
    };
    indexNodes();
    if (nodeIndex == NodeIndex::Kept) {
        const auto node = nodeOfRange.find(range);
        if (node != nodeOfRange.end() && holds(node->second))
            found.push_back(node->second);
        return found;
    }
    countCompositionWork(nodes.size());
    for (uint32_t i = firstNode; i != PrimNode::none; i = nodes[i].next) {
        if (holds(i))
            found.push_back(i);
    }
    return found;
}

uint32_t PrimEntry::arcsEnd(uint32_t node) const
{
    const PrimEntry& entry = *this;
    // Depth first, a node's arcs follow it up to the first node made by a
    // node before it (or carried down from the parent).
    uint32_t end = entry.nodes[node].next;
    while (end != PrimNode::none && entry.nodes[end].madeBy >= 0
           && !entry.stronger(uint32_t(entry.nodes[end].madeBy), node))
        end = entry.nodes[end].next;
    return end;
}

} // namespace Ptv::Usd::Detail
