#pragma once

// Which layers a stage's composition reaches, and where their namespaces
// land on the stage (library internal).

#include "platform/usd/SdfPath.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Ptv::Usd {

class SdfLayer;

namespace Detail {

class PrimCache;
struct ArcSite;
struct LayerStack;
using LayerStackPtr = std::shared_ptr<const LayerStack>;

/// Where the namespace of a layer lands on the stage through one range:
/// `sourceRoot` and what lies below it, moved to `targetRoot`.
struct LayerMapping
{
    SdfPath sourceRoot;
    SdfPath targetRoot;

    friend bool operator==(const LayerMapping& a, const LayerMapping& b)
    {
        return a.sourceRoot == b.sourceRoot && a.targetRoot == b.targetRoot;
    }
    struct Hash
    {
        size_t operator()(const LayerMapping& mapping) const
        {
            return mapping.sourceRoot.GetHash() * 31 + mapping.targetRoot.GetHash();
        }
    };
};

/// The layer dependencies of a stage, kept per arc site. A range is a layer
/// stack seen below one of its paths, landing at a stage path: the stage's
/// root layer stack at the absolute root, and one range for each arc that
/// composition follows. A range lists its arc sites (the paths below its
/// root whose records author references or payloads) in one place, and
/// each site holds the ranges its arcs reach. An edit works over again only
/// what it touches: an arc edit its own site, an edit of records the sites
/// at and below them, a `Load` or `Unload` the payload sites at and below
/// its path, a default prim the sites that name it, a sublayer list the
/// sites whose ranges hold the layer. An arc is left out as composition
/// leaves it out: an arc into the namespace of a site it was reached
/// through, or deeper than the arc depth limit.
///
/// The bookkeeping keeps one range per chain of arcs: arcs that meet again
/// at one site at each of many levels (a diamond) make it keep ranges as
/// many as the chains, up to the depth limit.
class UsdArcDependencies
{
public:
    /// Resolves arcs and load states through the cache.
    explicit UsdArcDependencies(PrimCache& cache);
    ~UsdArcDependencies();
    UsdArcDependencies(const UsdArcDependencies&) = delete;
    UsdArcDependencies& operator=(const UsdArcDependencies&) = delete;

    /// Works every range out anew from the cache's root layer stack.
    void rebuild();
    /// The arcs of the layer's record at the path changed: the site at the
    /// path in each range that holds the layer is worked over.
    void arcsChanged(const SdfLayer* layer, const SdfPath& path);
    /// Records of the layer at and below the path came or went (or were
    /// replaced): every site at or below the path, in each range that holds
    /// the layer, is worked over.
    void recordsChanged(const SdfLayer* layer, const SdfPath& path);
    /// The payloads at and below the stage path, and at each of the given
    /// paths, were loaded or unloaded: those sites whose load state changed
    /// are worked over.
    void loadChanged(const SdfPath& stagePath, const std::vector<SdfPath>& paths);
    /// The default prim of the layer changed: the sites whose arcs name it
    /// are worked over. Answers their stage paths.
    std::vector<SdfPath> defaultPrimChanged(const SdfLayer* layer);
    /// The layer stacks that hold the layer changed (its sublayers did):
    /// the sites whose arcs reached them are worked over, with the cache's
    /// new stacks. Answers where those ranges land. The root range holding
    /// the layer needs `rebuild` instead.
    std::vector<SdfPath> stacksChanged(const SdfLayer* layer);
    /// Whether the root layer stack holds the layer.
    bool rootStackHolds(const SdfLayer* layer) const;

    /// Whether the composition reaches the layer: a range holds it, or an
    /// arc names its default prim.
    bool uses(const SdfLayer* layer) const;
    /// Every layer it reaches.
    std::vector<const SdfLayer*> usedLayers() const;
    /// Where the layer lands on the stage, through each range that holds it.
    std::vector<LayerMapping> mappings(const SdfLayer* layer) const;
    /// The layers that began or ceased to be reached since the last call
    /// (some may have done both).
    std::vector<const SdfLayer*> takeChangedLayers();

private:
    struct Range;
    struct Site;
    /// A site told by the range that lists it and its path there.
    struct SiteKey
    {
        uint64_t range = 0;
        SdfPath path;
        friend bool operator==(const SiteKey& a, const SiteKey& b) { return a.range == b.range && a.path == b.path; }
    };
    struct SiteKeyHash
    {
        size_t operator()(const SiteKey& key) const;
    };
    /// The ranges that hold a layer and the sites whose arcs name its
    /// default prim.
    struct LayerUse
    {
        std::unordered_set<uint64_t> ranges;
        std::unordered_set<SiteKey, SiteKeyHash> defaultPrimSites;
        bool empty() const { return ranges.empty() && defaultPrimSites.empty(); }
    };

    Range* range(uint64_t id) const;
    /// A new range, to be listed by `completePending`.
    uint64_t addRange(LayerStackPtr stack, const SdfPath& sourceRoot, const SdfPath& targetRoot,
                      std::vector<ArcSite> origins, const SiteKey& parent);
    /// Lists the sites of the ranges made since the last call, and of the
    /// ranges their arcs reach in turn.
    void completePending();
    /// Drops the site of the range at the path (with the ranges it reaches)
    /// and lists it again when the range's stack authors arcs there.
    void reworkSite(Range& range, const SdfPath& path);
    /// Works the sites over that still exist (a snapshot: working one over
    /// may drop others); answers their stage paths.
    std::vector<SdfPath> reworkSites(const std::vector<SiteKey>& sites);
    void addSite(Range& range, const SdfPath& path);
    /// Drops the site with the ranges its arcs reach, and theirs in turn.
    void dropSite(Range& range, const SdfPath& path);
    /// Drops the ranges with the ranges their sites reach, and so on.
    void dropRanges(std::vector<uint64_t> ranges);
    /// The ranges that hold the layer, by id (a snapshot: working a site
    /// over may drop some of them).
    std::vector<uint64_t> rangesHolding(const SdfLayer* layer) const;
    /// The use of the layer, made (and the layer noted as changed) when it
    /// had none.
    LayerUse& use(const SdfLayer* layer);
    /// Drops the range or site from the layer's use, and the use (noting
    /// the layer as changed) when nothing is left of it.
    void releaseRange(const SdfLayer* layer, uint64_t range);
    void releaseDefaultPrimSite(const SdfLayer* layer, const SiteKey& site);
    void forgetIfUnused(std::unordered_map<const SdfLayer*, LayerUse>::iterator use);
    /// Takes the site's entries out of the indexes; answers the ranges its
    /// arcs reach.
    std::vector<uint64_t> unindexSite(const Range& range, const SdfPath& path, Site& site);

    PrimCache& m_cache;
    uint64_t m_nextId = 1;
    uint64_t m_rootRange = 0;
    std::unordered_map<uint64_t, std::unique_ptr<Range>> m_ranges;
    std::unordered_map<const SdfLayer*, LayerUse> m_layers;
    /// The sites that author payloads, by stage path: the paths below a
    /// path follow it.
    std::set<std::pair<SdfPath, uint64_t>> m_payloadSites;
    /// Ranges made and not yet listed.
    std::vector<uint64_t> m_pending;
    std::vector<const SdfLayer*> m_changedLayers;
};

} // namespace Detail
} // namespace Ptv::Usd
