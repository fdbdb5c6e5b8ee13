#pragma once

// A composed prim of a stage (library internal): its sources of opinions
// (nodes) in strength order, the opinions composition read from them, and
// its child names and composed children.

#include "platform/usd/OrderedTokenSet.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/SdfTypes.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdLayerStack.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Ptv::Usd::Detail {

/// The place of a node of a prim: a stack (told by its root layer) and a
/// path of its namespace.
struct NodeKey
{
    const SdfLayer* layer = nullptr;
    SdfPath path;
    friend bool operator==(const NodeKey& a, const NodeKey& b) { return a.layer == b.layer && a.path == b.path; }
};
struct NodeKeyHash
{
    size_t operator()(const NodeKey& key) const;
};

struct PrimEntry;
/// Orders the nodes of a prim by strength, strongest first.
struct StrongerNode
{
    const PrimEntry* entry = nullptr;
    bool operator()(uint32_t a, uint32_t b) const;
};
/// The nodes of a prim, in strength order.
using NodeSet = std::set<uint32_t, StrongerNode>;

/// One source of opinions of a prim: a layer stack at a path of its own
/// namespace, mapped into the stage's namespace by replacing `sourceRoot`
/// with `targetRoot`, within one range of the stage's arc bookkeeping
/// (`UsdArcDependencies`), whose arcs composition follows.
struct PrimNode
{
    /// Null for a node taken out (its arc was removed): passed over.
    LayerStackPtr stack;
    SdfPath path;
    SdfPath sourceRoot;
    SdfPath targetRoot;
    uint64_t range = 0;
    /// The id of the node whose arc made it; -1 for a node carried down
    /// from the parent prim.
    int32_t madeBy = -1;
    /// Its records author payloads.
    bool payloads = false;
    /// Its place in the strength order: a smaller key is stronger. The
    /// keys leave room between them, so that a node put in among others
    /// changes the keys of its neighbours only, now and then.
    uint64_t order = 0;
    /// The ids of the next weaker and the next stronger node; `none` at
    /// either end.
    uint32_t next = none;
    uint32_t previous = none;
    /// Made by an arc to a place a stronger node reaches: it keeps its place
    /// in the strength order, to take the place over when that node goes,
    /// and holds no opinions, children or arcs meanwhile.
    bool inert = false;
    /// The serial of the arc that made it (`UsdArcDependencies::Arc`); 0
    /// for a node carried down.
    uint64_t arc = 0;
    /// Made (in the prim, or in a prim above for a node carried down) along
    /// a chain of arcs one of which reaches its place at another depth than
    /// that of the place's first range: the
    /// chains the bookkeeping weighed for the node's range need not be
    /// its own.
    bool offChain = false;
    /// For a node carried down: the id of the parent's node it was carried
    /// from (none for a root of composition).
    uint32_t carriedFrom = none;

    static constexpr uint32_t none = UINT32_MAX;

    bool removed() const { return !stack; }
    /// Taken out, or inert: it holds nothing.
    bool passive() const { return !stack || inert; }
    bool isIdentity() const { return sourceRoot == targetRoot; }
    /// A path of the node's namespace in the stage's namespace; empty when
    /// it lies outside the arc.
    SdfPath mapToStage(const SdfPath& nodePath) const
    {
        if (isIdentity())
            return nodePath;
        return nodePath.HasPrefix(sourceRoot) ? nodePath.ReplacePrefix(sourceRoot, targetRoot) : SdfPath();
    }
};

/// A composed prim, or the record that no prim exists at a path whose
/// parent does.
struct PrimEntry
{
    PrimEntry() = default;
    /// Destroys the descendants without recursion.
    ~PrimEntry();
    PrimEntry(const PrimEntry&) = delete;
    PrimEntry& operator=(const PrimEntry&) = delete;

    SdfPath path;
    PrimEntry* parent = nullptr;
    bool exists = false;
    /// The nodes by id, in the order they were made: a node keeps its id
    /// and its address while the prim lives, wherever it goes in the
    /// strength order, so that what names a node names its id. In strength
    /// order (strongest first, a node's arcs following it depth first) the
    /// nodes are linked from `firstNode`.
    std::deque<PrimNode> nodes;
    uint32_t firstNode = PrimNode::none;
    uint32_t lastNode = PrimNode::none;
    size_t removedNodes = 0;
    /// The id of the last node carried down from the parent: the nodes
    /// after it are made by its arcs.
    size_t lastCarried = 0;
    /// Whether node `a` is stronger than node `b`.
    bool stronger(uint32_t a, uint32_t b) const { return nodes[a].order < nodes[b].order; }
    /// The nodes reaching each place, and the one made by an arc that holds
    /// it (the strongest, unless a stronger node carried down holds it):
    /// the others are inert. Kept, with the node each arc made, once an arc
    /// edit reaches the prim (made from the nodes then).
    struct Reach
    {
        explicit Reach(const PrimEntry* entry)
            : nodes(StrongerNode{entry})
        {
        }
        NodeSet nodes;
        uint32_t holder = PrimNode::none;
    };
    std::unordered_map<NodeKey, Reach, NodeKeyHash> reached;
    std::unordered_map<uint64_t, uint32_t> nodeOfArc;
    bool reachKept = false;
    uint32_t flags = 0;
    bool activeOwn = true;
    SdfSpecifier specifier = SdfSpecifierOver;
    TfToken typeName;
    bool instanceable = false;
    /// The nodes holding opinions that the arcs of nodes carried down made
    /// (the prim has arcs of its own).
    uint32_t directArcs = 0;
    /// The nodes holding opinions whose records author payloads (whether
    /// the prim has payloads).
    uint32_t payloadNodes = 0;
    bool hasPayload() const { return payloadNodes > 0; }
    /// Notes whether the records of a node holding opinions author
    /// payloads.
    void setPayloads(uint32_t node, bool payloads)
    {
        if (payloads != nodes[node].payloads)
            payloadNodes += payloads ? 1 : uint32_t(-1);
        nodes[node].payloads = payloads;
    }
    /// The ids of the nodes of the strongest opinions read: the defining
    /// specifier, the type, `active`, `instanceable`; -1 for none.
    int32_t specifierFrom = -1;
    int32_t typeFrom = -1;
    int32_t activeFrom = -1;
    int32_t instanceableFrom = -1;
    /// The child names and the nodes listing each are kept (made when
    /// first asked for), and whether the names are in order: an edit that
    /// moves a name leaves the order to be made again when asked for.
    bool childrenValid = false;
    bool childOrderValid = false;
    OrderedTokenSet childNames;
    /// With valid child names: the ids of the nodes whose records list
    /// each of them, in strength order.
    std::unordered_map<TfToken, std::vector<uint32_t>, TfToken::HashFunctor> childSources;
    std::unordered_map<TfToken, std::unique_ptr<PrimEntry>, TfToken::HashFunctor> children;
    /// The node of each range that holds opinions, made when a prim of
    /// many nodes is first asked which of its nodes hold a layer, and kept
    /// as nodes come and go; unusable when two such nodes share a range.
    std::unordered_map<uint64_t, uint32_t> nodeOfRange;
    enum class NodeIndex : uint8_t
    {
        None,
        Kept,
        Unusable
    };
    NodeIndex nodeIndex = NodeIndex::None;

    /// Appends a node, puts one in after the node `after` (none: first),
    /// and takes one out, keeping the node index; answers the new node's id.
    uint32_t appendNode(PrimNode node);
    uint32_t insertNode(PrimNode node, uint32_t after);
    void takeOutNode(size_t node);
    /// Makes an inert node hold opinions, or one holding them inert,
    /// keeping the node index.
    void setInert(uint32_t node, bool inert);
    /// Gives the node another range of the bookkeeping, keeping the node
    /// index.
    void setRange(uint32_t node, uint64_t range);
    /// Links the node in after the node `after` (none: first) and gives it
    /// an order key between its neighbours', spreading the keys of the
    /// nodes after it when they leave no room.
    void linkNodeAfter(uint32_t after, uint32_t node);
    /// Moves a node of the strength order to after the node `after` (none:
    /// first).
    void moveNodeAfter(uint32_t node, uint32_t after);
    /// The node after the last node made, directly or not, by the node's
    /// arcs; none when those come last.
    uint32_t arcsEnd(uint32_t node) const;
    /// Makes the node index of a prim of many nodes, once.
    void indexNodes();
    /// Makes `reached` and `nodeOfArc` from the nodes, once.
    void keepReach();
    /// Notes in `reached` and `nodeOfArc` the place the node reaches and
    /// the node of its arc.
    void noteReach(uint32_t node);
    /// The place a node reaches.
    NodeKey keyOf(uint32_t node) const { return NodeKey{nodes[node].stack->root(), nodes[node].path}; }
    /// The nodes holding opinions whose stacks hold the layer at the path,
    /// in strength order: through the node index, given the ranges whose
    /// stacks hold the layer, when the prim has many nodes.
    std::vector<uint32_t> nodesHolding(const SdfLayer* layer, const SdfPath& path,
                                       const std::unordered_set<uint64_t>* ranges);
    /// The nodes holding opinions of the range's site at the path (one at
    /// most where the node index is kept), in strength order.
    std::vector<uint32_t> nodesOfSite(uint64_t range, const SdfPath& path);
};

/// The kinds of a prim's opinions that composition reads.
struct OpinionSet
{
    bool specifier = true;
    bool type = true;
    bool active = true;
    bool instanceable = true;
};

} // namespace Ptv::Usd::Detail
