#pragma once

// The composition of a stage (library internal): prim indexes built on
// demand from the stage's layer stack and the references and payloads they
// reach, cached per prim path, and dropped under the paths that layer edits
// touch; which layers the composition reaches is kept by
// `UsdArcDependencies`.

#include "platform/BlockedSequence.h"
#include "platform/usd/OrderedTokenSet.h"
#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/SdfTypes.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdArcDependencies.h"
#include "platform/usd/UsdLoadRules.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Ptv::Usd::Detail {

/// A layer and its sublayers, depth first, strongest first.
struct LayerStack
{
    /// Counts the root's own sublayers among the depths.
    struct RootSublayer
    {
        size_t operator()(uint32_t depth) const { return depth == 1 ? 1 : 0; }
    };
    /// Gives each layer its own hash, its address.
    struct LayerHash
    {
        static constexpr bool oneToOne = true;
        size_t operator()(const SdfLayerRefPtr& layer) const { return size_t(reinterpret_cast<uintptr_t>(layer.get())); }
    };
    /// (In blocks: a sublayer put in or taken out anywhere in the stack
    /// moves the entries of a block only; the place of a layer is found
    /// in the blocks holding it.)
    Ptv::Platform::BlockedSequence<SdfLayerRefPtr, LayerHash> layers;
    /// The sublayer version of each layer when the stack was built.
    Ptv::Platform::BlockedSequence<uint64_t> versions;
    /// The depth of each layer below the root (0) in the tree of sublayers:
    /// a layer's sublayers follow it, one deeper, each with its own. The
    /// place of the root's n-th sublayer, and of any layer's n-th sublayer
    /// (the n-th layer one deeper after it), are found over the blocks.
    Ptv::Platform::BlockedSequence<uint32_t, Ptv::Platform::IntegerHash, RootSublayer> depths;
    /// Whether every identifier of each layer's sublayer list named a layer
    /// of the stack (then the layer's n-th sublayer is its n-th listed).
    Ptv::Platform::BlockedSequence<unsigned char> wholeLists;
    /// Counts the identifiers of a list that opened no layer.
    struct Unopened
    {
        size_t operator()(unsigned char mark) const { return mark != 0 ? 1 : 0; }
    };
    using UnopenedMarks = Ptv::Platform::BlockedSequence<unsigned char, void, Unopened>;
    /// The marks of an identifier that opened no layer and of one naming a
    /// layer the stack met before (left out).
    static constexpr unsigned char unopenedMark = 1;
    static constexpr unsigned char leftOutMark = 2;
    /// For each layer whose list is not whole: per listed identifier, a mark
    /// for one that takes no place in the stack, 0 for a layer of the
    /// stack; the layers listed before a place of the list are counted over
    /// the blocks.
    std::unordered_map<const SdfLayer*, UnopenedMarks> unopened;
    /// The number of listings left out naming each layer.
    std::unordered_map<const SdfLayer*, size_t> leftOut;
    /// The identifiers listed that opened no layer and may open one made
    /// later, by the count of layers made with it (`SdfLayer::MadeAs`).
    mutable std::multimap<uint64_t, TfToken> awaited;
    /// The number of layers deeper than the root's own sublayers (none: the
    /// root's n-th sublayer is the stack's n-th layer after the root).
    size_t nested = 0;
    /// The layers held, for lookups.
    std::unordered_set<const SdfLayer*> members;
    /// A sublayer was met again (twice listed, or a cycle) and left out
    /// (its listing marked).
    bool repeats = false;
    /// The count of sublayer edits in the process when the stack was last
    /// known current.
    mutable uint64_t currentAt = 0;
    const SdfLayer* root() const { return layers.empty() ? nullptr : layers.front().get(); }
    bool hasPrimSpec(const SdfPath& path) const;
    bool holds(const SdfLayer* layer) const { return members.count(layer) > 0; }
    /// Whether no layer's sublayers changed since the stack was built.
    bool current() const;
    /// Whether every identifier listed that opened no layer opens none
    /// still (a layer made under one since would be in a stack built anew):
    /// a look at those whose layer has been made since they were last
    /// looked at, each dropped once its layer is made and gone.
    bool noAwaitedOpens() const;
    /// Records an identifier listed that opened no layer, or one such no
    /// longer listed.
    void await(const TfToken& identifier);
    void forget(const TfToken& identifier);
    /// Forgets the identifiers that opened no layer, and the listings left
    /// out, in the layer's list.
    void forgetList(const SdfLayer* layer);
    /// Counts a listing left out naming the layer, put in or taken out.
    void countLeftOut(const SdfLayer* layer, bool inserted);
    /// The index of the layer, or the number of layers for none.
    size_t indexOf(const SdfLayer* layer) const;
    /// The index after the layer's own sublayers (and theirs).
    size_t subtreeEnd(size_t index) const;
    /// Whether a layer of the stack authors references or payloads at the
    /// path.
    bool hasArcSite(const SdfPath& path) const;
    /// The list op of the records at the path, applied weakest first.
    template <class T>
    std::vector<T> composedListOp(const SdfPath& path, SdfListOp<T> PrimSpecData::*member) const
    {
        std::vector<T> items;
        for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
            if (const PrimSpecData* data = (*layer)->GetPrimData(path))
                (data->*member).ApplyOperations(&items);
        }
        return items;
    }
};
using LayerStackPtr = std::shared_ptr<const LayerStack>;

/// A place opinions come from: a layer stack (told by its root layer) and a
/// path of its namespace.
struct ArcSite
{
    const SdfLayer* layer = nullptr;
    SdfPath path;

    /// The sites, given at the depth of `root`, at the depth of `path` (a
    /// path at or below `root`).
    static std::vector<ArcSite> movedTo(const std::vector<ArcSite>& sites, const SdfPath& root, const SdfPath& path);
    /// Whether an arc to the target site, reached through the sites (its own
    /// site last), would compose a prim of one of them into its own
    /// namespace: the target lies at, above or below one of them in the same
    /// layer stack.
    static bool cycles(const std::vector<ArcSite>& through, const SdfLayer* layer, const SdfPath& target);
};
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
/// The places a prim's nodes reached.
using ReachedNodes = std::unordered_set<NodeKey, NodeKeyHash>;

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

    static constexpr uint32_t none = UINT32_MAX;

    bool removed() const { return !stack; }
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
    /// The places the nodes reached (kept once arcs added nodes), and
    /// whether an arc reached a place reached already.
    ReachedNodes reached;
    bool reachedTwice = false;
    uint32_t flags = 0;
    bool activeOwn = true;
    SdfSpecifier specifier = SdfSpecifierOver;
    TfToken typeName;
    bool instanceable = false;
    bool directArcs = false;
    bool hasPayload = false;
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
    /// The node of each range, made when a prim of many nodes is first
    /// asked which of its nodes hold a layer, and kept as nodes come and
    /// go; unusable when two nodes share a range.
    std::unordered_map<uint64_t, uint32_t> nodeOfRange;
    enum class NodeIndex : uint8_t
    {
        None,
        Kept,
        Unusable
    };
    NodeIndex nodeIndex = NodeIndex::None;
};

/// The kinds of a prim's opinions that composition reads.
struct OpinionSet
{
    bool specifier = true;
    bool type = true;
    bool active = true;
    bool instanceable = true;
};

/// A stage path touched by a layer change.
struct MappedChange
{
    SdfPath path;
    bool resync = false;
};

class PrimCache
{
public:
    /// Arcs are followed this many deep at most (counting from the stage):
    /// a deeper chain is taken for a cycle that the site test missed.
    static constexpr size_t maxArcDepth = 64;

    explicit PrimCache(SdfLayerRefPtr rootLayer);
    /// Stops following the layers it follows.
    ~PrimCache();
    PrimCache(const PrimCache&) = delete;
    PrimCache& operator=(const PrimCache&) = delete;

    const SdfLayerRefPtr& rootLayer() const { return m_rootLayer; }
    const PrimEntry& root();
    /// The prim at a path, or null when there is none.
    const PrimEntry* find(const SdfPath& path);
    const PrimEntry* findChild(const PrimEntry& parent, const TfToken& name);
    /// Names of the children, strongest opinion's order first; none for an
    /// inactive prim.
    const OrderedTokenSet& childNames(const PrimEntry& entry);

    /// From now on the follower follows the changes of the layers the
    /// composition uses (and only those), as they come and go.
    void setFollower(const std::weak_ptr<LayerChangeFollower>& follower);
    /// Loads the payloads at and below the stage path and those of the
    /// ancestors it needs; answers the root-most path whose prims changed.
    SdfPath load(const SdfPath& stagePath);
    /// Unloads the payloads at and below the stage path; answers the path.
    SdfPath unload(const SdfPath& stagePath);
    /// Whether payloads at the stage path are composed.
    bool isIncluded(const SdfPath& stagePath) const { return m_loadRules.isLoaded(stagePath); }

    /// The stage paths a layer change touches, with the caches under them
    /// dropped.
    void applyChange(const LayerChange& change, std::vector<MappedChange>* out);
    /// Drops the composed prims at and below the stage path; with
    /// `recordsChange`, records at the path came or went in that change of
    /// a layer, which the parent's child names follow.
    void invalidate(const SdfPath& stagePath, const LayerChange* recordsChange = nullptr);
    void invalidateAll();
    /// The layers the stage's composition reaches.
    std::vector<SdfLayerHandle> usedLayers();
    LayerStackPtr rootStack();
    /// The stack of the layer and its sublayers (kept while their sublayer
    /// lists stay as they are).
    LayerStackPtr layerStackFor(const SdfLayer* layer);
    /// The layer stack and prim an arc authored in `current` aims at: false
    /// when the layer is not found (`*stack` null) or no prim is named (an
    /// empty default prim); `*viaDefaultPrim` tells an arc that names the
    /// target layer's default prim.
    bool resolveArc(const std::string& assetPath, const SdfPath& primPath, const LayerStackPtr& current,
                    LayerStackPtr* stack, SdfPath* target, bool* viaDefaultPrim);

private:
    PrimEntry* entry(const SdfPath& path);
    PrimEntry* childEntry(PrimEntry& parent, const TfToken& name);
    void compose(PrimEntry& child, PrimEntry& parent);
    /// Adds the nodes of the arcs the bookkeeping follows from the node of
    /// that index, and theirs in turn (as deep as the arc depth limit);
    /// true when it added some.
    bool expandArcs(size_t node, PrimEntry& entry);
    /// Tells the warning handler of an arc left out as a cycle.
    static void warnCycle(const PrimEntry& entry, const PrimNode& node, const UsdArcDependencies::Arc& arc);
    /// Reads the strongest opinions of the nodes from the node of that id on
    /// (none: no node) that composition reads, of the kinds wanted, where
    /// none was found before.
    void readOpinions(PrimEntry& entry, uint32_t from, OpinionSet wanted = OpinionSet()) const;
    /// Takes, from the nodes from `begin` up to the node `end` (none: to the
    /// last node), the opinions that composition reads that no node before
    /// them holds: those not found, or found at or after the end.
    void overrideOpinions(PrimEntry& entry, uint32_t begin, uint32_t end) const;
    /// The prim's state flags, from its opinions and its parent's flags.
    uint32_t stateFlags(const PrimEntry& entry) const;
    /// Brings a cached prim up to date after an edit of the arcs that the
    /// layer's record at the path authors, when that record is one of the
    /// prim's nodes and only that node's arcs changed: the arcs kept keep
    /// their nodes, the arcs gone take theirs, the arcs added go at their
    /// place among the holder's arcs (an edit the bookkeeping took step by
    /// step tells which arcs went and came and where; else the arcs are
    /// matched against the nodes, and those added come last). False when
    /// the prim is to be composed afresh (the edit reached further, or
    /// changed what the prim is).
    bool updateArcs(PrimEntry& entry, const SdfLayer* layer, const SdfPath& recordPath);
    /// The node after the last node made, directly or not, by the node's
    /// arcs; none when those come last.
    static uint32_t arcsEnd(const PrimEntry& entry, uint32_t node);
    /// Brings the followed layers in line with those the dependencies reach.
    void followUsedLayers();
    void forgetIndex(PrimEntry& entry);
    /// Brings a parent's child names up to date after the records of one
    /// child name came or went in the layer: a name gone is dropped, a name
    /// that comes last in the strength order is appended, a name whose
    /// strongest listing stayed keeps its place, and any other change makes
    /// the names be worked out again when next asked for.
    void updateChildName(PrimEntry& parent, const TfToken& name, const SdfLayer* layer, const SdfPath& parentRecordPath);
    /// Whether the name is the last one the node's records list, and listed
    /// by one of them only.
    static bool listsLast(const PrimNode& node, const TfToken& name);
    /// The nodes of the prim, not taken out, whose stacks hold the layer at
    /// the path, in strength order: through the prim's node index when it
    /// has many nodes.
    std::vector<uint32_t> nodesHolding(PrimEntry& entry, const SdfLayer* layer, const SdfPath& path);
    /// Makes the node index of a prim of many nodes, once.
    static void indexNodes(PrimEntry& entry);
    /// The node of the range, not taken out; the number of nodes for none.
    static size_t nodeOf(PrimEntry& entry, uint64_t range);
    /// Appends a node, and takes one out, keeping the node index.
    static void appendNode(PrimEntry& entry, PrimNode node);
    static void takeOutNode(PrimEntry& entry, size_t node);
    /// Moves the last nodes made, from the id `from` on, before the node
    /// `place` in the strength order; ids stay, so nothing that names a
    /// node changes.
    static void moveNodes(PrimEntry& entry, uint32_t from, uint32_t place);
    /// Links the node in after the node `after` (none: first) and gives it
    /// an order key between its neighbours', spreading the keys of the
    /// nodes after it when they leave no room.
    static void linkNodeAfter(PrimEntry& entry, uint32_t after, uint32_t node);
    /// The child names the records of the node list.
    static std::vector<TfToken> nodeChildNames(const PrimNode& node);
    /// Whether a record of the node lists the child name: a lookup per
    /// layer, whatever the number of children.
    static bool nodeListsChild(const PrimNode& node, const TfToken& name);
    std::unique_ptr<PrimEntry> makeRoot();
    /// Appends the layer and its sublayers, depth first, strongest first,
    /// the layer at that depth; a layer the stack holds already is left
    /// out.
    static void appendStack(LayerStack& stack, SdfLayerRefPtr top, uint32_t depth);
    /// A sublayer put into or taken out of a layer of a stack: the layers
    /// that come or go (the sublayer and its own sublayers), where they lie
    /// in the stack, the edited layer's index, and whether the sublayer's
    /// identifier names a layer (or, taken out, had named none).
    struct SublayerStep
    {
        LayerStack part;
        size_t position = 0;
        size_t at = 0;
        bool named = false;
        /// The identifier taken out had opened no layer.
        bool unopened = false;
        /// The layer listed (put in or taken out) is one the stack meets
        /// before the listing, which is left out.
        const SdfLayer* leftOut = nullptr;
        /// The layer listed is held by another listing of the same list
        /// next to it (no layer between them): the listing put in takes it
        /// over, or the one taken out hands it over; the index of the
        /// other listing after the edit, whose mark changes (npos: none).
        size_t handedAt = size_t(-1);
        const SdfLayer* handed = nullptr;
    };
    /// Finds the step of the change in the stack, which holds each layer
    /// once and whose other layers' lists are as they were; false when it
    /// cannot (the stack is to be built again).
    /// The index, after the edit, of the listing of the identifier next to
    /// the one put in (which takes the layer it holds over) or taken out
    /// (which hands the layer over to it), with only listings taking no
    /// place between; npos for none.
    static size_t handedListing(const SdfLayer::SubLayerList& list, const LayerStack::UnopenedMarks* marks, size_t index,
                                bool inserted, const std::string& identifier);
    static bool placeSublayerStep(const LayerStack& stack, const LayerChange& change, SublayerStep* step);
    /// Takes the step found into the stack.
    static void takeSublayerStep(LayerStack& stack, const LayerChange& change, const SublayerStep& step);
    /// Takes a sublayer put into or taken out of a layer of a stack that
    /// arcs reach in place, when the ranges that hold the layer share that
    /// stack and the layers that come or go author no arcs: the stack, the
    /// bookkeeping and the prims the ranges land on are brought up to date
    /// (their opinions of the kinds the layers author read again from the
    /// node of the stack on, the children the layers list composed afresh).
    /// False when it cannot (nothing changed then).
    bool stepArcStack(const LayerChange& change, std::vector<MappedChange>* out);
    /// Takes a sublayer put into or taken out of a layer of the root stack
    /// in place, when the stack is the root range's alone and holds each
    /// layer once before and after: the stack, the bookkeeping, the
    /// pseudo-root's child names and the prims of the layers that came or
    /// went are brought up to date. False when it cannot (nothing changed
    /// then).
    bool stepRootStack(const LayerChange& change, std::vector<MappedChange>* out);
    /// The number of the root stack's layers whose records list each child
    /// name of the pseudo-root, made when first needed.
    void countRootNames(const LayerStack& stack);

    SdfLayerRefPtr m_rootLayer;
    std::unique_ptr<PrimEntry> m_root;
    std::unordered_map<SdfPath, PrimEntry*, SdfPath::Hash> m_index;
    /// The layer stacks met, which hold their layers: the layers a stage
    /// uses live while it uses them. One is built again when a sublayer
    /// list in it changed, also while the stage did not follow the layer.
    std::unordered_map<const SdfLayer*, LayerStackPtr> m_stacks;
    UsdLoadRules m_loadRules;
    UsdArcDependencies m_dependencies;
    std::weak_ptr<LayerChangeFollower> m_follower;
    uint64_t m_followOrder = 0;
    /// The layers the follower follows.
    std::unordered_map<const SdfLayer*, SdfLayerHandle> m_followed;
    /// With `m_rootNamesCounted`: the layers of the root stack listing each
    /// child name of the pseudo-root, by name (dropped when records at the
    /// top of a layer of the stack come or go, or the stack is built anew).
    std::unordered_map<TfToken, uint32_t, TfToken::HashFunctor> m_rootNames;
    bool m_rootNamesCounted = false;
    const LayerStack* m_rootNamesStack = nullptr;
};

} // namespace Ptv::Usd::Detail
