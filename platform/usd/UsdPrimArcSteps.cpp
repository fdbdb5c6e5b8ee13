#include "platform/usd/UsdPrimArcSteps.h"

#include "platform/usd/SdfLayer.h"
#include "platform/usd/TfDiagnostic.h"
#include "platform/usd/UsdCompositionWork.h"
#include "platform/usd/UsdPrimChildNames.h"
#include "platform/usd/UsdPrimComposer.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ptv::Usd::Detail {

const char* const PrimArcSteps::noPrim = "no prim to step";
const char* const PrimArcSteps::notStepped = "the bookkeeping did not take the edit step by step";
const char* const PrimArcSteps::pastTheList = "an arc put in past its holder's arcs";
const char* const PrimArcSteps::madeElsewhere = "an arc gone made its node under another holder";
const char* const PrimArcSteps::stateChanged = "the arcs changed what the prim is";
const char* const PrimArcSteps::rangeGone = "a holder's range went while the holder stayed";
const char* const PrimArcSteps::closingUp = "the nodes taken out outnumber the others";

/// One edit of a prim's arcs in the making: nodes put in and taken out, and
/// each place reached held by the strongest node that reaches it, as a
/// fresh composition would have it. A node put in is inert until it holds
/// its place; a place whose strongest node changed is settled in strength
/// order, so that what a node's arcs bring in or take out (further down)
/// is settled after it.
class PrimArcSteps::Edit
{
public:
    Edit(PrimEntry& entry, const PrimComposer& composer, const UsdArcDependencies& dependencies)
        : m_entry(entry)
        , m_composer(composer)
        , m_dependencies(dependencies)
        , m_due(StrongerNode{&entry})
    {
    }

    /// Puts in, inert, the node of the holder's arc after the node `after`.
    uint32_t putIn(uint32_t holder, const UsdArcDependencies::Arc& arc, uint32_t after)
    {
        return putIn(PrimComposer::arcNode(m_entry, holder, arc), after);
    }
    /// Puts the node in, inert, after the node `after`.
    uint32_t putIn(PrimNode made, uint32_t after)
    {
        ++primRoadWorkDone.arcNodesStepped;
        made.inert = true;
        const uint64_t serial = made.arc;
        const uint32_t id = m_entry.insertNode(std::move(made), after);
        m_entry.nodeOfArc[serial] = id;
        PrimEntry::Reach& reach = m_entry.reached.try_emplace(m_entry.keyOf(id), &m_entry).first->second;
        reach.nodes.insert(id);
        if (*reach.nodes.begin() == id)
            m_due.insert(id);
        return id;
    }
    /// Takes the node out with the nodes its arcs made.
    void takeOut(uint32_t node)
    {
        if (!handBack(node))
            takeOutWithArcs(node);
    }
    /// Takes the node out with the nodes its arcs made, none handed over.
    void takeOutWithArcs(uint32_t node)
    {
        const uint32_t end = m_entry.arcsEnd(node);
        for (uint32_t i = node; i != end; i = m_entry.nodes[i].next) {
            if (!m_entry.nodes[i].removed())
                takeOutOne(i);
        }
    }
    /// Gives each place whose strongest node changed to that node.
    void settle()
    {
        while (!m_due.empty()) {
            const uint32_t node = *m_due.begin();
            m_due.erase(m_due.begin());
            if (m_entry.nodes[node].removed())
                continue;
            const auto reach = m_entry.reached.find(m_entry.keyOf(node));
            if (reach == m_entry.reached.end() || *reach->second.nodes.begin() != node)
                continue; // no longer the strongest: the one that is is due
            hold(reach->second, node);
        }
    }

    /// The node of an arc that reaches its place at another range now (the
    /// place took another first range) stays, with the nodes its arcs made,
    /// when the arcs of the new range make the same nodes in the same order:
    /// each stands for the range and the arc it reaches by now, and the
    /// children its opinions reach compose again. False, with nothing
    /// changed, when they do not.
    bool retarget(uint32_t node, const UsdArcDependencies::Arc& arc)
    {
        std::vector<Retarget> plan;
        std::vector<std::string> left;
        const int32_t maker = m_entry.nodes[node].madeBy;
        if (maker < 0 || !planRetarget(node, arc, m_entry.nodes[size_t(maker)].offChain, plan, left))
            return false;
        for (const Retarget& step : plan) {
            PrimNode& retargeted = m_entry.nodes[step.node];
            if (retargeted.arc != step.arc) {
                const auto made = m_entry.nodeOfArc.find(retargeted.arc);
                if (made != m_entry.nodeOfArc.end() && made->second == step.node)
                    m_entry.nodeOfArc.erase(made);
                retargeted.arc = step.arc;
                m_entry.nodeOfArc[step.arc] = step.node;
            }
            retargeted.offChain = step.offChain;
            m_entry.setRange(step.node, step.range);
            if (retargeted.inert)
                continue;
            m_composer.arcsOf(m_entry, step.node);
            for (TfToken& name : PrimChildNames::nodeChildNames(retargeted))
                namesGone.push_back(std::move(name));
        }
        cycles.insert(cycles.end(), left.begin(), left.end());
        return true;
    }

    /// The node of an arc that moved among its holder's arcs goes, with the
    /// nodes its arcs made, after the node `after` (not among them); when
    /// the nodes it passes are fewer, those go the other way instead. The
    /// places the nodes moved reach are settled again.
    void move(uint32_t node, uint32_t after)
    {
        const uint32_t end = m_entry.arcsEnd(node);
        if (after == m_entry.nodes[node].previous)
            return;
        std::vector<uint32_t> block;
        for (uint32_t i = node; i != end; i = m_entry.nodes[i].next)
            block.push_back(i);
        // The nodes passed: from after the node `after` up to the node, or
        // from the end of the block up to the node `after`, counted up to
        // the block's size.
        const bool stronger = m_entry.stronger(after, node);
        std::vector<uint32_t> passed;
        bool complete = false;
        for (uint32_t i = stronger ? m_entry.nodes[after].next : end; i != PrimNode::none && passed.size() < block.size();
             i = m_entry.nodes[i].next) {
            if (stronger && i == node) {
                complete = true;
                break;
            }
            passed.push_back(i);
            if (!stronger && i == after) {
                complete = true;
                break;
            }
        }
        const auto holds = [this](const std::vector<uint32_t>& nodes) {
            return std::any_of(nodes.begin(), nodes.end(), [this](uint32_t i) { return !m_entry.nodes[i].passive(); });
        };
        // The first node of the two runs once they swapped places.
        const uint32_t from = stronger ? node : end;
        const bool movePassed = complete && passed.size() < block.size();
        const std::vector<uint32_t>& moving = movePassed ? passed : block;
        // Nodes holding opinions on both sides change their order: the
        // opinions are read again from where the runs begin, and the names
        // the moving ones list are ordered again.
        if (holds(moving) && (!complete || holds(movePassed ? block : passed))) {
            if (movedFrom == PrimNode::none || m_entry.stronger(from, movedFrom))
                movedFrom = from;
            for (const uint32_t i : moving) {
                if (!m_entry.nodes[i].passive())
                    reordered.push_back(i);
            }
        }
        uint32_t previous = movePassed ? (stronger ? block.back() : m_entry.nodes[node].previous) : after;
        for (const uint32_t i : moving) {
            moveOne(i, previous);
            previous = i;
        }
    }

    /// The nodes that came to hold opinions, and the names the nodes that
    /// ceased to listed.
    std::vector<uint32_t> holding;
    std::vector<TfToken> namesGone;
    /// The nodes holding opinions that moved past others holding some, and
    /// the strongest place where such nodes changed their order (none for
    /// no such move).
    std::vector<uint32_t> reordered;
    uint32_t movedFrom = PrimNode::none;
    /// The warnings of arcs left out as cycles, told once the edit is kept
    /// (a prim composed afresh tells them itself).
    std::vector<std::string> cycles;

private:
    /// A node that stays, standing for another range and arc.
    struct Retarget
    {
        uint32_t node;
        uint64_t range;
        uint64_t arc;
        bool offChain;
    };
    /// Plans the retargeting of the node to the arc, with the nodes its
    /// arcs made (the warnings of the arcs left out as cycles in `left`),
    /// given whether the node that made it is made off its places' first
    /// chains as it will stand: false when the arcs of the new range make
    /// other nodes.
    bool planRetarget(uint32_t node, const UsdArcDependencies::Arc& arc, bool makerOffChain, std::vector<Retarget>& plan,
                      std::vector<std::string>& left) const
    {
        countCompositionWork();
        const PrimNode& old = m_entry.nodes[node];
        if (old.stack != arc.stack || old.path != arc.target)
            return false;
        PrimNode from = old;
        from.range = arc.range;
        from.offChain = makerOffChain || arc.linked != arc.range;
        plan.push_back(Retarget{node, arc.range, arc.serial, from.offChain});
        // An inert node makes no nodes.
        if (old.inert)
            return true;
        std::vector<uint32_t> made;
        const uint32_t end = m_entry.arcsEnd(node);
        for (uint32_t i = old.next; i != end; i = m_entry.nodes[i].next) {
            countCompositionWork();
            if (!m_entry.nodes[i].removed() && m_entry.nodes[i].madeBy == int32_t(node))
                made.push_back(i);
        }
        bool payloads = false;
        const UsdArcDependencies::Arcs* arcs = m_dependencies.arcsAt(arc.range, old.path, &payloads);
        size_t next = 0;
        for (size_t i = 0; arcs && i < arcs->size(); ++i) {
            const UsdArcDependencies::Arc& reaching = (*arcs)[i];
            if (!PrimComposer::makesNode(m_entry, from, reaching, &left))
                continue;
            if (next == made.size() || !planRetarget(made[next], reaching, from.offChain, plan, left))
                return false;
            ++next;
        }
        return next == made.size();
    }
    /// Moves one node after the node `after`, keeping its place among the
    /// nodes reaching its place: a place whose strongest node changed is
    /// due.
    void moveOne(uint32_t node, uint32_t after)
    {
        ++primRoadWorkDone.arcNodesStepped;
        const auto reach = m_entry.nodes[node].removed() ? m_entry.reached.end() : m_entry.reached.find(m_entry.keyOf(node));
        if (reach == m_entry.reached.end()) {
            m_entry.moveNodeAfter(node, after);
            return;
        }
        NodeSet& nodes = reach->second.nodes;
        const uint32_t strongest = *nodes.begin();
        const bool due = m_due.erase(node) > 0;
        nodes.erase(node);
        m_entry.moveNodeAfter(node, after);
        nodes.insert(node);
        if (due)
            m_due.insert(node);
        if (*nodes.begin() != strongest)
            m_due.insert(*nodes.begin());
    }
    /// Gives the place to its strongest node, which holds it unless it was
    /// carried down (a node carried down holds opinions whatever reaches it).
    void hold(PrimEntry::Reach& reach, uint32_t strongest)
    {
        const uint32_t holder = m_entry.nodes[strongest].madeBy >= 0 ? strongest : PrimNode::none;
        if (reach.holder == holder)
            return;
        if (holder != PrimNode::none && handOver(reach, holder))
            return;
        if (reach.holder != PrimNode::none)
            release(reach.holder);
        reach.holder = holder;
        if (holder != PrimNode::none)
            take(holder);
    }
    /// Whether the two nodes, of one place, would make the same nodes and
    /// hold the same opinions and children: they are of one site, made by
    /// arcs of one node.
    bool sameSite(uint32_t a, uint32_t b) const
    {
        const PrimNode& first = m_entry.nodes[a];
        const PrimNode& second = m_entry.nodes[b];
        return first.range == second.range && first.stack == second.stack && first.path == second.path
            && first.madeBy >= 0 && first.madeBy == second.madeBy && m_dependencies.keeps(first.range);
    }
    /// The nodes from `from` up to `to` (none: to the last), nodes taken out
    /// passed over: how many (counted up to `most`), and those made by the
    /// arcs of `maker`.
    size_t nodesUpTo(uint32_t from, uint32_t to, size_t most, int32_t maker, std::vector<uint32_t>* made) const
    {
        size_t count = 0;
        for (uint32_t i = from; i != to && count <= most; i = m_entry.nodes[i].next) {
            if (i == PrimNode::none)
                return SIZE_MAX;
            if (m_entry.nodes[i].removed())
                continue;
            ++count;
            if (made && m_entry.nodes[i].madeBy == maker)
                made->push_back(i);
        }
        return count;
    }
    /// Swaps the arcs two nodes of one site stand for (the first holding
    /// its place, the second inert).
    void swapArcs(uint32_t holding, uint32_t inert)
    {
        countDirect(holding, false);
        PrimNode& first = m_entry.nodes[holding];
        PrimNode& second = m_entry.nodes[inert];
        std::swap(first.arc, second.arc);
        countDirect(holding, true);
        m_entry.nodeOfArc[first.arc] = holding;
        m_entry.nodeOfArc[second.arc] = inert;
    }
    /// Takes out the nodes (made by one node's arcs) with the nodes their
    /// arcs made, and puts them in again, inert and in order, after the
    /// node `after`: their places are settled again where they are now.
    void putAgain(const std::vector<uint32_t>& made, uint32_t after)
    {
        std::vector<PrimNode> again;
        again.reserve(made.size());
        for (const uint32_t node : made) {
            const PrimNode& old = m_entry.nodes[node];
            again.push_back(PrimNode{old.stack, old.path, old.sourceRoot, old.targetRoot, old.range, old.madeBy});
            again.back().arc = old.arc;
            again.back().offChain = old.offChain;
            takeOutWithArcs(node);
        }
        for (PrimNode& node : again)
            after = putIn(std::move(node), after);
    }
    /// An inert node takes its place over from the node holding it, both
    /// made by arcs of one node to one site: the nodes the holder's arcs
    /// made, its opinions and children are what the new node's would be,
    /// so the holder keeps them and stands for the new node's arc from then
    /// on, and the nodes between the two (of the arcs between) go after
    /// them, put in again, with the new node, standing for the holder's
    /// arc, last. When the nodes between are not fewer than the holder's,
    /// the holder moves instead, with the nodes its arcs made, to where the
    /// new node was, as the node of an arc that moved among its holder's
    /// arcs does (the nodes it passes that hold opinions are read again in
    /// their new order), and the new node goes where the holder was. True
    /// when taken.
    bool handOver(PrimEntry::Reach& reach, uint32_t taking)
    {
        const uint32_t held = reach.holder;
        if (held == PrimNode::none || !m_entry.nodes[taking].inert || !sameSite(taking, held))
            return false;
        const uint32_t end = m_entry.arcsEnd(held);
        const size_t kept = nodesUpTo(m_entry.nodes[held].next, end, SIZE_MAX, -1, nullptr);
        std::vector<uint32_t> between;
        if (nodesUpTo(m_entry.nodes[taking].next, held, kept, m_entry.nodes[held].madeBy, &between) >= kept) {
            // The node before the holder, which the new node goes after (the
            // new node itself for neighbours: it stays after the holder's).
            const uint32_t spot = m_entry.nodes[held].previous;
            swapArcs(held, taking);
            move(held, m_entry.nodes[taking].previous);
            if (spot != taking)
                moveOne(taking, spot);
            return true;
        }
        const uint32_t last = end == PrimNode::none ? m_entry.lastNode : m_entry.nodes[end].previous;
        swapArcs(held, taking);
        ++primRoadWorkDone.arcNodesStepped;
        NodeSet& nodes = reach.nodes;
        nodes.erase(taking);
        m_entry.moveNodeAfter(taking, last);
        nodes.insert(taking);
        putAgain(between, last);
        return true;
    }
    /// The node holding its place goes where the next node to reach it is
    /// of the same site, made by arcs of one node: the node and the nodes
    /// its arcs made stay, standing for the next node's arc from then on,
    /// the nodes between them and the next node (of the arcs between) go
    /// before them, put in again, and the next node goes, standing for the
    /// arc that went. When the nodes between are not fewer than those the
    /// node keeps, the node moves instead, with them, to where the next node
    /// was. True when taken.
    bool handBack(uint32_t node)
    {
        if (m_entry.nodes[node].passive())
            return false;
        const auto reach = m_entry.reached.find(m_entry.keyOf(node));
        if (reach == m_entry.reached.end() || reach->second.holder != node)
            return false;
        const NodeSet& nodes = reach->second.nodes;
        auto next = nodes.begin();
        if (next == nodes.end() || *next != node || ++next == nodes.end())
            return false;
        const uint32_t following = *next;
        if (!sameSite(node, following))
            return false;
        const uint32_t end = m_entry.arcsEnd(node);
        const size_t kept = nodesUpTo(m_entry.nodes[node].next, end, SIZE_MAX, -1, nullptr);
        std::vector<uint32_t> between;
        if (nodesUpTo(end, following, kept, m_entry.nodes[node].madeBy, &between) >= kept) {
            // The node moves instead, with the nodes its arcs made, to where
            // the next node is, as the node of an arc that moved does.
            swapArcs(node, following);
            move(node, following);
            takeOutOne(following);
            return true;
        }
        swapArcs(node, following);
        putAgain(between, m_entry.nodes[node].previous);
        takeOutOne(following);
        return true;
    }
    /// An inert node holds its place: its arcs are followed, their nodes
    /// going right after it, depth first. Answers the last node it put in
    /// (the node itself for none).
    uint32_t take(uint32_t node)
    {
        m_entry.setInert(node, false);
        countDirect(node, true);
        holding.push_back(node);
        const UsdArcDependencies::Arcs* arcs = m_composer.arcsOf(m_entry, node);
        if (!arcs)
            return node;
        const PrimNode from = m_entry.nodes[node];
        uint32_t after = node;
        for (const UsdArcDependencies::Arc& arc : *arcs) {
            if (!PrimComposer::makesNode(m_entry, from, arc, &cycles))
                continue;
            const uint32_t made = putIn(node, arc, after);
            after = made;
            // The strongest to reach its place, as this node is: it holds
            // the place at once (a weaker holder lets go of it).
            if (m_due.erase(made) > 0) {
                PrimEntry::Reach& reach = m_entry.reached.find(m_entry.keyOf(made))->second;
                if (reach.holder != PrimNode::none)
                    release(reach.holder);
                reach.holder = made;
                after = take(made);
            }
        }
        return after;
    }
    /// A node holding its place ceases to: the nodes its arcs made go.
    void release(uint32_t node)
    {
        PrimNode& released = m_entry.nodes[node];
        for (TfToken& name : PrimChildNames::nodeChildNames(released))
            namesGone.push_back(std::move(name));
        m_entry.setPayloads(node, false);
        const uint32_t end = m_entry.arcsEnd(node);
        for (uint32_t i = released.next; i != end; i = m_entry.nodes[i].next) {
            if (!m_entry.nodes[i].removed())
                takeOutOne(i);
        }
        m_entry.setInert(node, true);
        countDirect(node, false);
    }
    /// Counts a node made by an arc of a node carried down that comes to
    /// hold opinions, or ceases to.
    void countDirect(uint32_t node, bool holds)
    {
        const int32_t madeBy = m_entry.nodes[node].madeBy;
        if (madeBy >= 0 && m_entry.nodes[size_t(madeBy)].madeBy < 0)
            m_entry.directArcs += holds ? 1 : uint32_t(-1);
    }
    void takeOutOne(uint32_t node)
    {
        ++primRoadWorkDone.arcNodesStepped;
        PrimNode& taken = m_entry.nodes[node];
        if (!taken.inert) {
            for (TfToken& name : PrimChildNames::nodeChildNames(taken))
                namesGone.push_back(std::move(name));
            m_entry.setPayloads(node, false);
            countDirect(node, false);
        }
        const auto reach = m_entry.reached.find(m_entry.keyOf(node));
        if (reach != m_entry.reached.end()) {
            NodeSet& nodes = reach->second.nodes;
            const bool strongest = !nodes.empty() && *nodes.begin() == node;
            nodes.erase(node);
            if (reach->second.holder == node)
                reach->second.holder = PrimNode::none;
            if (nodes.empty())
                m_entry.reached.erase(reach);
            else if (strongest)
                m_due.insert(*nodes.begin());
        }
        if (taken.arc != 0) {
            const auto made = m_entry.nodeOfArc.find(taken.arc);
            if (made != m_entry.nodeOfArc.end() && made->second == node)
                m_entry.nodeOfArc.erase(made);
        }
        m_entry.takeOutNode(node);
    }
    PrimEntry& m_entry;
    const PrimComposer& m_composer;
    const UsdArcDependencies& m_dependencies;
    /// Nodes that became the strongest to reach their places.
    NodeSet m_due;
};

namespace {

/// Where the arc of the serial lies among the arcs, looked for first at the
/// place it had; SIZE_MAX when it is not among them.
size_t arcIndex(const UsdArcDependencies::Arcs& arcs, uint64_t serial, size_t place)
{
    if (place < arcs.size() && arcs[place].serial == serial)
        return place;
    countCompositionWork(arcs.size());
    for (size_t i = 0; i < arcs.size(); ++i) {
        if (arcs[i].serial == serial)
            return i;
    }
    return SIZE_MAX;
}

} // namespace

PrimArcSteps::PrimArcSteps(UsdArcDependencies& dependencies, PrimComposer& composer,
                           std::function<void(PrimEntry&)> forget)
    : m_dependencies(dependencies)
    , m_composer(composer)
    , m_forget(std::move(forget))
{
}

const char* PrimArcSteps::update(PrimEntry& entry, const SdfLayer* layer, const SdfPath& recordPath,
                                 const std::vector<const UsdArcDependencies::ChainSite*>& chains)
{
    if (!entry.exists || !entry.parent)
        return noPrim;
    // The nodes whose records hold the list edited: one, or several where
    // the prim reaches the record through more than one stack (a layer and
    // a stack that lists it as a sublayer), strongest first.
    std::vector<uint32_t> holders =
        layer ? entry.nodesHolding(layer, recordPath, m_dependencies.rangesOf(layer)) : std::vector<uint32_t>();
    // The node index finds holders by the ranges that hold the layer now:
    // those in ranges the edit let go of are looked up by those ranges.
    if (layer && entry.nodeIndex == PrimEntry::NodeIndex::Kept && !m_dependencies.rangesDropped().empty()) {
        for (const uint64_t dropped : m_dependencies.rangesDropped()) {
            for (const uint32_t node : entry.nodesOfSite(dropped, recordPath)) {
                if (entry.nodes[node].stack->holds(layer) && std::find(holders.begin(), holders.end(), node) == holders.end())
                    holders.push_back(node);
            }
        }
        std::sort(holders.begin(), holders.end(), [&entry](uint32_t a, uint32_t b) { return entry.stronger(a, b); });
    }
    // The nodes of the other sites whose followed arcs the chains changed.
    struct ChainNode
    {
        uint32_t node;
        const UsdArcDependencies::ChainSite* site;
    };
    std::vector<ChainNode> chainNodes;
    for (const UsdArcDependencies::ChainSite* site : chains) {
        for (const uint32_t node : entry.nodesOfSite(site->range, site->path))
            chainNodes.push_back(ChainNode{node, site});
    }
    // No node holding opinions reads the record (those that reach it are
    // inert, or its target has no record): its arcs make none of the
    // prim's nodes, and the prim is as it was.
    if (holders.empty() && chainNodes.empty())
        return nullptr;
    const SdfSpecifier specifier = entry.specifier;
    const TfToken typeName = entry.typeName;
    const bool active = entry.activeOwn;
    const bool instanceable = entry.instanceable;
    const bool hasPayload = entry.hasPayload();
    const uint32_t flags = entry.flags;
    static const UsdArcDependencies::Arcs none;
    /// What the bookkeeping did to a holder's site: its arcs now, the
    /// places of the arcs that came and the serials of the holder's arcs
    /// whose nodes go.
    struct HolderEdit
    {
        uint32_t holder;
        const UsdArcDependencies::Arcs* arcs;
        std::vector<size_t> inserted;
        std::vector<uint64_t> gone;
        /// The place of an arc that moved among the holder's arcs, whose
        /// node moves with the nodes its arcs made (SIZE_MAX for none).
        size_t moved = SIZE_MAX;
    };
    std::vector<HolderEdit> holderEdits;
    // Holders in ranges the edit let go lie among the nodes the arcs that
    // went made: a stronger holder's edit takes them out.
    std::vector<uint32_t> holdersGone;
    for (const uint32_t holder : holders) {
        const PrimNode& node = entry.nodes[holder];
        if (!m_dependencies.keeps(node.range)) {
            holdersGone.push_back(holder);
            continue;
        }
        bool payloads = false;
        const UsdArcDependencies::Arcs* arcs = m_dependencies.arcsAt(node.range, node.path, &payloads);
        // Whether the holder's records author payloads may change (its
        // payloads are followed when loaded, with the others).
        entry.setPayloads(holder, payloads);
        const UsdArcDependencies::SiteEdit* siteEdit = m_dependencies.siteEdit(node.range, node.path);
        if (!siteEdit)
            return notStepped;
        HolderEdit& holderEdit = holderEdits.emplace_back(HolderEdit{holder, arcs ? arcs : &none, siteEdit->insertedAt, {}});
        std::sort(holderEdit.inserted.begin(), holderEdit.inserted.end());
        if (!holderEdit.inserted.empty() && holderEdit.inserted.back() >= holderEdit.arcs->size())
            return pastTheList;
    }
    // No holder's arcs came or went, no chain changed the prim's other
    // sites and its holders author payloads as they did: the edit changed
    // lists that compose no arc of the prim (an item a stronger record
    // lists too, one below a stronger explicit list), and the prim is as it
    // was, with nothing to read.
    const auto unchanged = [&]() {
        if (!holdersGone.empty() || !chainNodes.empty() || entry.hasPayload() != hasPayload)
            return false;
        for (const HolderEdit& holderEdit : holderEdits) {
            const PrimNode& node = entry.nodes[holderEdit.holder];
            if (!holderEdit.inserted.empty() || !m_dependencies.siteEdit(node.range, node.path)->erasedArcs.empty())
                return false;
        }
        return true;
    };
    if (unchanged()) {
        ++primRoadWorkDone.stepped;
        return nullptr;
    }
    entry.keepReach();
    for (HolderEdit& holderEdit : holderEdits) {
        const PrimNode& node = entry.nodes[holderEdit.holder];
        for (const uint64_t serial : m_dependencies.siteEdit(node.range, node.path)->erasedArcs) {
            const auto made = entry.nodeOfArc.find(serial);
            if (made == entry.nodeOfArc.end())
                continue; // its arc made no node
            if (entry.nodes[made->second].madeBy != int32_t(holderEdit.holder))
                return madeElsewhere;
            holderEdit.gone.push_back(serial);
        }
        // An arc taken out and put in again (it moved) keeps its node, which
        // moves; more than one such arc of a holder go and come.
        if (holderEdit.gone.empty() || holderEdit.inserted.empty())
            continue;
        std::unordered_map<uint64_t, size_t> gone;
        for (size_t i = 0; i < holderEdit.gone.size(); ++i)
            gone.emplace(holderEdit.gone[i], i);
        size_t moves = 0;
        size_t movedAt = 0;
        for (size_t i = 0; i < holderEdit.inserted.size(); ++i) {
            if (gone.count((*holderEdit.arcs)[holderEdit.inserted[i]].serial) > 0) {
                ++moves;
                movedAt = i;
            }
        }
        if (moves != 1)
            continue;
        holderEdit.moved = holderEdit.inserted[movedAt];
        holderEdit.inserted.erase(holderEdit.inserted.begin() + std::ptrdiff_t(movedAt));
        const size_t at = gone.at((*holderEdit.arcs)[holderEdit.moved].serial);
        holderEdit.gone.erase(holderEdit.gone.begin() + std::ptrdiff_t(at));
    }
    Edit edit(entry, m_composer, m_dependencies);
    // A holder may lie among the nodes a stronger one's arcs made: taken
    // out with them, its own edit goes with it. The node of an arc is
    // looked up when it goes: a node taken out may hand its nodes to
    // another of its site, which then stands for its arc.
    for (const HolderEdit& holderEdit : holderEdits) {
        for (const uint64_t serial : holderEdit.gone) {
            const auto made = entry.nodeOfArc.find(serial);
            if (made != entry.nodeOfArc.end() && !entry.nodes[made->second].removed())
                edit.takeOut(made->second);
        }
    }
    // The arcs of other sites that began or ceased to be followed: the
    // node of one that no longer makes it (or makes it in another range)
    // goes, and one that makes a node and has none gets it at its place
    // among its holder's arcs once the nodes that go went.
    struct ChainArc
    {
        uint32_t node;
        const UsdArcDependencies::Arcs* arcs;
        size_t index;
    };
    std::vector<ChainArc> chainArcs;
    for (const ChainNode& chainNode : chainNodes) {
        const UsdArcDependencies::ChainSite& site = *chainNode.site;
        if (!m_dependencies.keeps(site.range)) {
            holdersGone.push_back(chainNode.node);
            continue;
        }
        if (entry.nodes[chainNode.node].passive())
            continue;
        bool payloads = false;
        const UsdArcDependencies::Arcs* arcs = m_dependencies.arcsAt(site.range, site.path, &payloads);
        if (!arcs)
            arcs = &none;
        for (const auto& [serial, place] : site.arcs) {
            const size_t index = arcIndex(*arcs, serial, place);
            const bool makes = index != SIZE_MAX
                && PrimComposer::makesNode(entry, entry.nodes[chainNode.node], (*arcs)[index], &edit.cycles);
            const auto made = entry.nodeOfArc.find(serial);
            if (made != entry.nodeOfArc.end() && !entry.nodes[made->second].removed()) {
                if (entry.nodes[made->second].madeBy != int32_t(chainNode.node))
                    return madeElsewhere;
                if (makes && entry.nodes[made->second].range == (*arcs)[index].range)
                    continue;
                if (makes && edit.retarget(made->second, (*arcs)[index]))
                    continue;
                edit.takeOut(made->second);
            }
            if (makes)
                chainArcs.push_back(ChainArc{chainNode.node, arcs, index});
        }
    }
    // A holder that stays has taken a range that is kept.
    for (const uint32_t holder : holdersGone) {
        if (!entry.nodes[holder].removed() && !m_dependencies.keeps(entry.nodes[holder].range))
            return rangeGone;
    }
    for (const HolderEdit& holderEdit : holderEdits) {
        if (holderEdit.moved != SIZE_MAX && !entry.nodes[holderEdit.holder].removed())
            moveArc(entry, edit, holderEdit.holder, *holderEdit.arcs, holderEdit.moved);
    }
    for (const HolderEdit& holderEdit : holderEdits) {
        if (!entry.nodes[holderEdit.holder].removed())
            putInArcs(entry, edit, holderEdit.holder, *holderEdit.arcs, holderEdit.inserted);
    }
    for (const ChainArc& chainArc : chainArcs) {
        if (entry.nodes[chainArc.node].passive())
            continue;
        const auto made = entry.nodeOfArc.find((*chainArc.arcs)[chainArc.index].serial);
        if (made == entry.nodeOfArc.end() || entry.nodes[made->second].removed())
            putInArcs(entry, edit, chainArc.node, *chainArc.arcs, {chainArc.index});
    }
    edit.settle();
    // The opinions of the nodes that ceased to hold any are read again from
    // those nodes on (the ones before held none); the nodes that came to
    // hold opinions take those no node before them holds, first, so that an
    // opinion a stronger one of them now gives needs no reading on. Neither
    // may change what the prim is.
    uint32_t readFrom = PrimNode::none;
    const auto passive = [&entry, &readFrom](int32_t from) {
        if (from < 0 || !entry.nodes[size_t(from)].passive())
            return false;
        if (readFrom == PrimNode::none || entry.stronger(uint32_t(from), readFrom))
            readFrom = uint32_t(from);
        return true;
    };
    // Nodes holding opinions that changed their order may change which of
    // them gives an opinion, from where they did on.
    const auto movedPast = [&entry, &readFrom, &edit](int32_t from) {
        if (from < 0 || edit.movedFrom == PrimNode::none || entry.stronger(uint32_t(from), edit.movedFrom))
            return false;
        if (readFrom == PrimNode::none || entry.stronger(edit.movedFrom, readFrom))
            readFrom = edit.movedFrom;
        return true;
    };
    // Both are asked of the node the opinion came from: one that ceased to
    // hold opinions may lie after nodes that moved, and the reading then
    // begins where those moved to.
    const auto readAgain = [&passive, &movedPast](int32_t& from) {
        const bool taken = passive(from);
        const bool past = movedPast(from);
        if (taken || past)
            from = -1;
        return taken || past;
    };
    OpinionSet reset{false, false, false, false};
    if ((reset.specifier = readAgain(entry.specifierFrom)))
        entry.specifier = SdfSpecifierOver;
    if ((reset.type = readAgain(entry.typeFrom)))
        entry.typeName = TfToken();
    if ((reset.active = readAgain(entry.activeFrom)))
        entry.activeOwn = true;
    if ((reset.instanceable = readAgain(entry.instanceableFrom)))
        entry.instanceable = false;
    std::vector<uint32_t> holding;
    for (const uint32_t taking : edit.holding) {
        if (!entry.nodes[taking].passive())
            holding.push_back(taking);
    }
    std::sort(holding.begin(), holding.end(), [&entry](uint32_t a, uint32_t b) { return entry.stronger(a, b); });
    holding.erase(std::unique(holding.begin(), holding.end()), holding.end());
    for (const uint32_t taking : holding)
        PrimComposer::overrideOpinions(entry, taking, entry.nodes[taking].next);
    // An opinion taken again from a node weaker than where the reading
    // begins may be held by a node between: read from there.
    const auto weaker = [&entry, &readFrom](int32_t& from) {
        if (from >= 0 && entry.stronger(uint32_t(from), readFrom))
            return false;
        from = -1;
        return true;
    };
    if (readFrom != PrimNode::none) {
        if (reset.specifier && (reset.specifier = weaker(entry.specifierFrom)))
            entry.specifier = SdfSpecifierOver;
        if (reset.type && (reset.type = weaker(entry.typeFrom)))
            entry.typeName = TfToken();
        if (reset.active && (reset.active = weaker(entry.activeFrom)))
            entry.activeOwn = true;
        if (reset.instanceable && (reset.instanceable = weaker(entry.instanceableFrom)))
            entry.instanceable = false;
        PrimComposer::readOpinions(entry, readFrom, reset);
    }
    if (entry.specifier != specifier || entry.typeName != typeName || entry.activeOwn != active
        || entry.instanceable != instanceable || entry.hasPayload() != hasPayload
        || m_composer.stateFlags(entry) != flags)
        return stateChanged;
    // An inactive prim has no children, whatever its nodes list.
    if (entry.activeOwn)
        updateChildren(entry, edit.namesGone, holding, edit.reordered);
    // Nodes taken out are closed up by composing afresh once they outnumber
    // the others.
    if (entry.removedNodes > entry.nodes.size() / 2 + 8)
        return closingUp;
    for (const std::string& cycle : edit.cycles)
        TfWarn(cycle);
    ++primRoadWorkDone.stepped;
    return nullptr;
}

void PrimArcSteps::putInArcs(PrimEntry& entry, Edit& edit, uint32_t holder, const UsdArcDependencies::Arcs& arcs,
                             const std::vector<size_t>& inserted)
{
    const PrimNode node = entry.nodes[holder];
    // The arcs that come, the last first: each node goes right before the
    // node of the next arc of the holder that has one, or after the
    // holder's last arc's nodes.
    for (auto at = inserted.rbegin(); at != inserted.rend(); ++at) {
        const UsdArcDependencies::Arc& arc = arcs[*at];
        if (!PrimComposer::makesNode(entry, node, arc, &edit.cycles))
            continue;
        uint32_t place = PrimNode::none;
        bool found = false;
        for (size_t later = *at + 1; later < arcs.size() && !found; ++later) {
            const auto made = entry.nodeOfArc.find(arcs[later].serial);
            if (made != entry.nodeOfArc.end() && entry.nodes[made->second].madeBy == int32_t(holder)) {
                place = made->second;
                found = true;
            }
        }
        if (!found && holder != entry.lastCarried) {
            // After the nodes of the holder's last arc that has some.
            uint32_t last = PrimNode::none;
            for (size_t earlier = *at; earlier-- > 0 && last == PrimNode::none;) {
                const auto made = entry.nodeOfArc.find(arcs[earlier].serial);
                if (made != entry.nodeOfArc.end() && entry.nodes[made->second].madeBy == int32_t(holder))
                    last = made->second;
            }
            place = entry.arcsEnd(last == PrimNode::none ? holder : last);
        }
        edit.putIn(holder, arc, place == PrimNode::none ? entry.lastNode : entry.nodes[place].previous);
    }
}

void PrimArcSteps::moveArc(PrimEntry& entry, Edit& edit, uint32_t holder, const UsdArcDependencies::Arcs& arcs,
                           size_t moved)
{
    const auto made = entry.nodeOfArc.find(arcs[moved].serial);
    if (made == entry.nodeOfArc.end() || entry.nodes[made->second].removed())
        return;
    const uint32_t node = made->second;
    // Right before the node of the next arc of the holder that has one, or
    // after the nodes of the holder's last arc before it that has some (the
    // holder's last arcs, carried down, go last).
    const auto nodeOf = [&entry, holder, &arcs](size_t i) {
        const auto found = entry.nodeOfArc.find(arcs[i].serial);
        return found != entry.nodeOfArc.end() && entry.nodes[found->second].madeBy == int32_t(holder)
                && !entry.nodes[found->second].removed()
            ? found->second
            : PrimNode::none;
    };
    for (size_t later = moved + 1; later < arcs.size(); ++later) {
        if (const uint32_t next = nodeOf(later); next != PrimNode::none) {
            if (next != entry.arcsEnd(node))
                edit.move(node, entry.nodes[next].previous);
            return;
        }
    }
    if (holder == entry.lastCarried) {
        if (entry.arcsEnd(node) != PrimNode::none)
            edit.move(node, entry.lastNode);
        return;
    }
    uint32_t last = PrimNode::none;
    for (size_t earlier = moved; earlier-- > 0 && last == PrimNode::none;)
        last = nodeOf(earlier);
    uint32_t after = holder;
    if (last != PrimNode::none) {
        const uint32_t end = entry.arcsEnd(last);
        after = end == PrimNode::none ? entry.lastNode : entry.nodes[end].previous;
    }
    edit.move(node, after);
}

void PrimArcSteps::updateChildren(PrimEntry& entry, const std::vector<TfToken>& namesGone,
                                  const std::vector<uint32_t>& holding, const std::vector<uint32_t>& reordered)
{
    // The children whose nodes changed are composed again; the child names
    // follow the nodes that list them.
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
        const auto kept = entry.childSources.find(name);
        if (kept == entry.childSources.end())
            continue;
        std::vector<uint32_t>& sources = kept->second;
        const uint32_t first = sources.empty() ? 0 : sources.front();
        sources.erase(std::remove_if(sources.begin(), sources.end(),
                                     [&entry](uint32_t i) { return entry.nodes[i].passive(); }),
                      sources.end());
        if (sources.empty()) {
            entry.childSources.erase(kept);
            entry.childNames.erase(name);
        } else if (sources.front() != first) {
            // A name goes where its strongest listing puts it: that moved.
            entry.childOrderValid = false;
        }
    }
    // The names that nodes which moved past others list may go elsewhere in
    // the order; those whose listings changed their order are sorted again,
    // and the children they name, whose nodes follow the listings, are
    // composed again.
    const auto stronger = [&entry](uint32_t a, uint32_t b) { return entry.stronger(a, b); };
    for (const uint32_t node : reordered) {
        if (entry.nodes[node].passive())
            continue;
        for (const TfToken& name : PrimChildNames::nodeChildNames(entry.nodes[node])) {
            if (!entry.childrenValid) {
                dropChild(name);
                continue;
            }
            entry.childOrderValid = false;
            const auto kept = entry.childSources.find(name);
            if (kept == entry.childSources.end() || std::is_sorted(kept->second.begin(), kept->second.end(), stronger))
                continue;
            std::sort(kept->second.begin(), kept->second.end(), stronger);
            dropChild(name);
        }
    }
    // The nodes that came to hold opinions, strongest first: a name of its
    // own that a node weaker than the strongest listing of every name
    // lists goes last; a node that comes to list a name first, or to list
    // a new name before a weaker node's, makes the order be worked out
    // again when asked for.
    for (const uint32_t node : holding) {
        for (const TfToken& name : PrimChildNames::nodeChildNames(entry.nodes[node])) {
            dropChild(name);
            if (!entry.childrenValid)
                continue;
            std::vector<uint32_t>& sources = entry.childSources[name];
            const auto at = std::lower_bound(sources.begin(), sources.end(), node, stronger);
            if (at != sources.end() && *at == node)
                continue;
            const bool first = at == sources.begin();
            const bool known = !sources.empty();
            sources.insert(at, node);
            if (known) {
                if (first)
                    entry.childOrderValid = false;
                continue;
            }
            if (entry.childOrderValid && !entry.childNames.empty()) {
                const auto last = entry.childSources.find(entry.childNames.back());
                if (last == entry.childSources.end() || last->second.empty()
                    || entry.stronger(node, last->second.front()))
                    entry.childOrderValid = false;
            }
            entry.childNames.insert(name);
        }
    }
}

} // namespace Ptv::Usd::Detail
