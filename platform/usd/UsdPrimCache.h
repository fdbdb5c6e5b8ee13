#pragma once

// The composition of a stage (library internal): prim indexes built on
// demand from the stage's layer stack and the references and payloads they
// reach, cached per prim path, and dropped under the paths that layer edits
// touch; which layers the composition reaches is kept by
// `UsdArcDependencies`.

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
    std::vector<SdfLayerRefPtr> layers;
    /// The sublayer version of each layer when the stack was built.
    std::vector<uint64_t> versions;
    const SdfLayer* root() const { return layers.empty() ? nullptr : layers.front().get(); }
    bool hasPrimSpec(const SdfPath& path) const;
    bool holds(const SdfLayer* layer) const;
    /// Whether no layer's sublayers changed since the stack was built.
    bool current() const;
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
/// One source of opinions of a prim: a layer stack at a path of its own
/// namespace, mapped into the stage's namespace by replacing `sourceRoot`
/// with `targetRoot`, within one range of the stage's arc bookkeeping
/// (`UsdArcDependencies`), whose arcs composition follows.
struct PrimNode
{
    LayerStackPtr stack;
    SdfPath path;
    SdfPath sourceRoot;
    SdfPath targetRoot;
    uint64_t range = 0;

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
    std::vector<PrimNode> nodes;
    uint32_t flags = 0;
    bool activeOwn = true;
    SdfSpecifier specifier = SdfSpecifierOver;
    TfToken typeName;
    bool childrenValid = false;
    OrderedTokenSet childNames;
    std::unordered_map<TfToken, std::unique_ptr<PrimEntry>, TfToken::HashFunctor> children;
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
    /// `recordsChanged`, records at the path came or went, which the
    /// parent's child names follow.
    void invalidate(const SdfPath& stagePath, bool recordsChanged = false);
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
    /// The nodes a prim has reached, by stack and path.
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
    using ReachedNodes = std::unordered_set<NodeKey, NodeKeyHash>;

    PrimEntry* entry(const SdfPath& path);
    PrimEntry* childEntry(PrimEntry& parent, const TfToken& name);
    void compose(PrimEntry& child, const PrimEntry& parent);
    /// Adds the nodes of the arcs the bookkeeping follows from the node,
    /// and theirs in turn (as deep as the arc depth limit).
    bool expandArcs(const PrimNode& node, PrimEntry& entry, ReachedNodes& reached, bool* hasPayload);
    /// Brings the followed layers in line with those the dependencies reach.
    void followUsedLayers();
    void forgetIndex(PrimEntry& entry);
    /// Brings a parent's child names up to date after the records of one
    /// child name came or went: a name gone is dropped, a name that comes
    /// last in the strength order is appended, and any other change makes
    /// the names be worked out again when next asked for.
    void updateChildName(PrimEntry& parent, const TfToken& name);
    /// The first record of the prim, in strength order, that lists the
    /// child name, with its position in that order; null for none.
    const PrimSpecData* childNameRecord(const PrimEntry& entry, const TfToken& name, int* position) const;
    std::unique_ptr<PrimEntry> makeRoot();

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
};

} // namespace Ptv::Usd::Detail
