#include "platform/usd/UsdPrimArcSteps.h"

#include "platform/usd/SdfLayer.h"
#include "platform/usd/UsdPrimChildNames.h"
#include "platform/usd/UsdPrimComposer.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Ptv::Usd::Detail {

PrimArcSteps::PrimArcSteps(UsdArcDependencies& dependencies, PrimComposer& composer,
                           std::function<void(PrimEntry&)> forget)
    : m_dependencies(dependencies)
    , m_composer(composer)
    , m_forget(std::move(forget))
{
}

bool PrimArcSteps::update(PrimEntry& entry, const SdfLayer* layer, const SdfPath& recordPath)
{
    if (!entry.exists || entry.reachedTwice || entry.instanceable || !entry.parent)
        return false;
    // The one node whose records hold the list edited.
    const std::vector<uint32_t> holders = entry.nodesHolding(layer, recordPath, m_dependencies.rangesOf(layer));
    if (holders.size() != 1)
        return false;
    const size_t holder = holders.front();
    const PrimNode node = entry.nodes[holder];
    const UsdArcDependencies::SiteEdit* stepped = m_dependencies.steppedEdit(node.range, node.path);
    // Arcs matched against the nodes are added last: they are the weakest
    // opinions when the holder's arcs come last (as those of the last node
    // carried down from the parent do). Arcs put in step by step go where
    // they are told.
    if (!stepped && holder != entry.lastCarried && entry.arcsEnd(uint32_t(holder)) != PrimNode::none)
        return false;
    bool payloads = false;
    const UsdArcDependencies::Arcs* arcs = m_dependencies.arcsAt(node.range, node.path, &payloads);
    if (payloads != node.payloads)
        return false;
    if (entry.reached.empty()) {
        for (const PrimNode& kept : entry.nodes) {
            if (!kept.removed())
                entry.reached.insert(NodeKey{kept.stack->root(), kept.path});
        }
    }
    static const UsdArcDependencies::Arcs none;
    if (!arcs)
        arcs = &none;
    const auto makesNode = [](const UsdArcDependencies::Arc& arc) {
        return arc.resolved && !arc.cycle && arc.range != 0 && arc.stack->hasPrimSpec(arc.target);
    };
    std::vector<size_t> gone;
    size_t next = 0;
    // The places of the arcs put in, told step by step, in order.
    std::vector<size_t> inserted;
    if (stepped) {
        // Told step by step: the nodes of the arcs taken out go, and the
        // arcs put in go where they are now.
        inserted = stepped->insertedAt;
        std::sort(inserted.begin(), inserted.end());
        if (!inserted.empty() && inserted.back() >= arcs->size())
            return false;
        next = arcs->size();
        for (const uint64_t range : stepped->erasedRanges) {
            const size_t made = range == 0 ? entry.nodes.size() : entry.nodeOf(range);
            if (made == entry.nodes.size())
                continue; // its arc made no node
            if (entry.nodes[made].madeBy != int32_t(holder))
                return false;
            gone.push_back(made);
        }
        std::sort(gone.begin(), gone.end(),
                  [&entry](size_t a, size_t b) { return entry.stronger(uint32_t(a), uint32_t(b)); });
    } else {
        // The holder's own arc nodes against the arcs now followed, in
        // order: a node whose arc is not the next one followed went with its
        // arc; the arcs left after the last node kept are added.
        for (uint32_t i = entry.nodes[holder].next; i != PrimNode::none; i = entry.nodes[i].next) {
            const PrimNode& arcNode = entry.nodes[i];
            if (arcNode.removed() || arcNode.madeBy != int32_t(holder))
                continue;
            while (next < arcs->size() && (*arcs)[next].range != arcNode.range && !makesNode((*arcs)[next]))
                ++next;
            if (next < arcs->size() && (*arcs)[next].range == arcNode.range)
                ++next;
            else
                gone.push_back(i);
        }
    }
    const SdfSpecifier specifier = entry.specifier;
    const TfToken typeName = entry.typeName;
    const bool active = entry.activeOwn;
    const bool instanceable = entry.instanceable;
    const bool hasPayload = entry.hasPayload;
    std::vector<TfToken> namesGone;
    for (const size_t first : gone) {
        const uint32_t end = entry.arcsEnd(uint32_t(first));
        for (uint32_t i = uint32_t(first); i != end; i = entry.nodes[i].next) {
            PrimNode& taken = entry.nodes[i];
            if (taken.removed())
                continue;
            if (taken.payloads)
                return false; // whether the prim has payloads changes
            for (TfToken& name : PrimChildNames::nodeChildNames(taken))
                namesGone.push_back(std::move(name));
            entry.reached.erase(NodeKey{taken.stack->root(), taken.path});
            entry.takeOutNode(i);
        }
    }
    // The arcs added: those left after the last node kept, or those put in
    // step by step. Each arc's nodes go before the node of the next arc of
    // the holder that has one (after the holder's arcs for none), and
    // override the opinions of the nodes after them only where they author
    // some; the new nodes are the blocks `added` tells (the id of the
    // first node and the count: a block's ids follow each other).
    std::vector<std::pair<uint32_t, uint32_t>> added;
    const auto addArc = [&](size_t at) {
        const UsdArcDependencies::Arc& arc = (*arcs)[at];
        if (arc.cycle && arc.resolved && arc.stack->hasPrimSpec(arc.target))
            PrimComposer::warnCycle(entry, node, arc);
        if (!makesNode(arc))
            return true;
        // The node the new ones go before; none: after the last one.
        uint32_t place = PrimNode::none;
        if (stepped) {
            // The arcs after it that are still to be put in have no node.
            bool found = false;
            for (size_t later = at + 1; later < arcs->size() && !found; ++later) {
                const uint64_t range = (*arcs)[later].range;
                if (range == 0 || !makesNode((*arcs)[later])
                    || std::binary_search(inserted.begin(), inserted.end(), later))
                    continue;
                const size_t made = entry.nodeOf(range);
                if (made < entry.nodes.size() && entry.nodes[made].madeBy == int32_t(holder)) {
                    place = uint32_t(made);
                    found = true;
                }
            }
            if (!found && holder != entry.lastCarried)
                place = entry.arcsEnd(uint32_t(holder));
        }
        const uint32_t before = uint32_t(entry.nodes.size());
        // A place reached already is left to the node reaching it first:
        // when that may come after the new nodes, the prim is composed
        // afresh.
        if (!entry.reached.insert(NodeKey{arc.stack->root(), arc.target}).second) {
            entry.reachedTwice = true;
            return place == PrimNode::none;
        }
        entry.appendNode(PrimNode{arc.stack, arc.target, arc.target, entry.path, arc.range, int32_t(holder)});
        m_composer.expandArcs(entry.nodes.size() - 1, entry);
        if (place != PrimNode::none) {
            if (entry.reachedTwice)
                return false;
            entry.moveNodes(before, place);
        }
        const uint32_t count = uint32_t(entry.nodes.size()) - before;
        PrimComposer::overrideOpinions(entry, before, place);
        added.emplace_back(before, count);
        return true;
    };
    if (stepped) {
        for (const size_t at : inserted) {
            if (!addArc(at))
                return false;
        }
    } else {
        for (; next < arcs->size(); ++next)
            addArc(next);
    }
    // The opinions of the nodes taken out are read again from the next
    // nodes on (the ones before held none), those of the new nodes where
    // none was found; neither may change what the prim is.
    uint32_t readFrom = PrimNode::none;
    const auto takenOut = [&entry, &readFrom](int32_t& from) {
        if (from < 0 || !entry.nodes[size_t(from)].removed())
            return false;
        if (readFrom == PrimNode::none || entry.stronger(uint32_t(from), readFrom))
            readFrom = uint32_t(from);
        from = -1;
        return true;
    };
    OpinionSet reset{false, false, false, false};
    if ((reset.specifier = takenOut(entry.specifierFrom)))
        entry.specifier = SdfSpecifierOver;
    if ((reset.type = takenOut(entry.typeFrom)))
        entry.typeName = TfToken();
    if ((reset.active = takenOut(entry.activeFrom)))
        entry.activeOwn = true;
    if ((reset.instanceable = takenOut(entry.instanceableFrom)))
        entry.instanceable = false;
    PrimComposer::readOpinions(entry, readFrom, reset);
    if (entry.specifier != specifier || entry.typeName != typeName || entry.activeOwn != active
        || entry.instanceable != instanceable || entry.hasPayload != hasPayload)
        return false;
    // The children whose nodes changed are composed again; the child names
    // follow the nodes that list them (the new nodes are the weakest).
    const auto dropChild = [&entry, this](const TfToken& name) {
        const auto child = entry.children.find(name);
        if (child != entry.children.end()) {
            m_forget(*child->second);
            entry.children.erase(child);
        }
    };
    for (const TfToken& name : namesGone) {
        dropChild(name);
        if (!entry.childrenValid)
            continue;
        std::vector<uint32_t>& sources = entry.childSources[name];
        const uint32_t first = sources.empty() ? 0 : sources.front();
        sources.erase(std::remove_if(sources.begin(), sources.end(),
                                     [&entry](uint32_t i) { return entry.nodes[i].removed(); }),
                      sources.end());
        if (sources.empty()) {
            entry.childSources.erase(name);
            entry.childNames.erase(name);
        } else if (sources.front() != first) {
            // A name goes where its strongest listing puts it: that moved.
            entry.childOrderValid = false;
        }
    }
    // The new nodes that every node after them is new too are the weakest:
    // their new names go last. A name that a node put before others lists
    // first, or lists before the node that listed it first, makes the
    // order be worked out again when asked for.
    uint32_t tail = PrimNode::none;
    for (auto block = added.rbegin();
         block != added.rend() && entry.nodes[block->first + block->second - 1].next == tail; ++block)
        tail = block->first;
    const auto stronger = [&entry](uint32_t a, uint32_t b) { return entry.stronger(a, b); };
    for (const auto& [firstAdded, count] : added) {
        for (uint32_t i = firstAdded; i < firstAdded + count; ++i) {
            for (const TfToken& name : PrimChildNames::nodeChildNames(entry.nodes[i])) {
                dropChild(name);
                if (!entry.childrenValid)
                    continue;
                std::vector<uint32_t>& sources = entry.childSources[name];
                const auto at = std::lower_bound(sources.begin(), sources.end(), i, stronger);
                if (at != sources.end() && *at == i)
                    continue;
                const bool first = at == sources.begin();
                const bool known = !sources.empty();
                sources.insert(at, i);
                if ((tail == PrimNode::none || entry.stronger(i, tail)) && first)
                    entry.childOrderValid = false;
                if (!known)
                    entry.childNames.insert(name);
            }
        }
    }
    // Nodes taken out are closed up by composing afresh once they outnumber
    // the others.
    return entry.removedNodes <= entry.nodes.size() / 2 + 8;
}

} // namespace Ptv::Usd::Detail
