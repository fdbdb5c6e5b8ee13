#pragma once

// The composition of a stage (library internal): prim indexes built on
// demand from the stage's layer stack and the references and payloads they
// reach, cached per prim path, and dropped under the paths that layer edits
// touch, or brought up to date in place by the stepped roads of arc edits
// (`PrimArcSteps`) and sublayer edits (`StackSteps`); prims are composed by
// `PrimComposer`, their child names kept by `PrimChildNames`, and which
// layers the composition reaches is kept by `UsdArcDependencies`.

#include "platform/usd/OrderedTokenSet.h"
#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdArcDependencies.h"
#include "platform/usd/UsdLayerStack.h"
#include "platform/usd/UsdLoadRules.h"
#include "platform/usd/UsdPrimArcSteps.h"
#include "platform/usd/UsdPrimChildNames.h"
#include "platform/usd/UsdPrimComposer.h"
#include "platform/usd/UsdPrimEntry.h"
#include "platform/usd/UsdStackSteps.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Ptv::Usd::Detail {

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

    /// Takes in a layer made under an identifier the stage awaited: every
    /// stack listing it, and every arc naming it, is worked out anew.
    void layerMade(const SdfLayer* layer, std::vector<MappedChange>* out);
    /// Awaits a layer made later under the identifier, which opened none
    /// (a stack lists it or an arc names it).
    void await(const std::string& identifier);
    /// The same for each identifier the stack awaits.
    void awaitListed(const LayerStack& stack);

private:
    friend class StackSteps;

    PrimEntry* entry(const SdfPath& path);
    PrimEntry* childEntry(PrimEntry& parent, const TfToken& name);
    /// Brings the followed layers in line with those the dependencies reach,
    /// and composes again the prims at and below the places whose first
    /// range changed (told in `out` when given).
    void followUsedLayers(std::vector<MappedChange>* out = nullptr);
    void forgetIndex(PrimEntry& entry);
    /// Whether a change of the layer's record at the path (a field of it,
    /// or `records` at and below it that came, went or were replaced) may
    /// change the cached prim it lands on: a node of the prim holding
    /// opinions reads the record, or, for records, one of its parent's
    /// reads the parent's record (and would carry one that came down).
    /// Where an arc's target lands (`target`), records that came may make
    /// the arc's node, and a node of the prim (inert or not) made by one to
    /// records that went goes.
    bool reaches(PrimEntry& entry, const SdfLayer* layer, const SdfPath& path, bool records, bool target);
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
    /// The identifiers of layers not yet made that the follower awaits.
    std::unordered_set<std::string> m_awaiting;
    PrimChildNames m_names;
    PrimComposer m_composer;
    PrimArcSteps m_arcSteps;
    StackSteps m_stackSteps;
};

} // namespace Ptv::Usd::Detail
