#include "platform/usd/UsdArcDependencies.h"

#include "platform/usd/UsdArcOrigins.h"
#include "platform/usd/UsdArcStackLists.h"
#include "platform/usd/UsdCompositionWork.h"

#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfListOp.h"
#include "platform/usd/SdfPayload.h"
#include "platform/usd/SdfReference.h"
#include "platform/usd/SdfSpecData.h"
#include "platform/usd/UsdLayerStack.h"
#include "platform/usd/UsdPrimCache.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Ptv::Usd::Detail {

UsdArcDependencies::Arc UsdArcDependencies::Arc::authored(bool payload, const std::string& assetPath,
                                                          const SdfPath& primPath)
{
    static std::atomic<uint64_t> serials{0};
    Arc arc;
    arc.payload = payload;
    arc.assetPath = assetPath;
    arc.primPath = primPath;
    arc.serial = ++serials;
    return arc;
}

bool UsdArcDependencies::Arc::sameArc(const Arc& other) const
{
    return payload == other.payload && primPath == other.primPath && assetPath == other.assetPath;
}

/// One arc site of a range.
struct UsdArcDependencies::Site
{
    SdfPath stagePath;
    /// The references, then the payloads while they are loaded.
    Arcs arcs;
    bool payloads = false;
    /// Whether its payloads are followed.
    bool loaded = false;
    /// The lists of the stack's records that author it, kept while their
    /// edits come step by step (gone when it is worked over); shared with
    /// the sites of the other ranges of the stack at the path, and held
    /// only: the edits step the stack's current lists (see
    /// `SteppedLists::kept`).
    std::shared_ptr<SiteSurroundings> surroundings;
};

/// A layer stack below `sourceRoot`, landing at `targetRoot` of the stage,
/// reached by chains of `depth` arcs.
struct UsdArcDependencies::Range
{
    uint64_t id = 0;
    LayerStackPtr stack;
    SdfPath sourceRoot;
    SdfPath targetRoot;
    size_t depth = 0;
    /// The sites the chains of arcs that reach it went through, at the
    /// depth of `sourceRoot`, each counted once per chain through a parent
    /// site that went through it (a diamond's ranges count the chains of
    /// each side); none for the root range. Shared with the range of its
    /// first parent site while nothing else changes them.
    ArcOrigins origins;
    /// While it has sites: the sites that came into and went out of the
    /// origins since its arcs were last brought up to date.
    std::vector<ArcSite> gained;
    std::vector<ArcSite> lost;
    /// The sites whose arcs reach it, with the number of their arcs that do.
    std::unordered_map<SiteKey, size_t, SiteKeyHash> parents;
    /// Its arc sites, by path (only while it is its place's first).
    std::map<SdfPath, Site> sites;
    /// Whether it is the first range of its place, which lists its sites.
    bool first = false;

    /// Whether its arcs are followed: it is its place's first, and the
    /// chains that reach it are shorter than the depth limit.
    bool followsArcs() const { return first && depth < PrimCache::maxArcDepth; }
    SdfPath sourcePath(const SdfPath& stagePath) const { return stagePath.ReplacePrefix(targetRoot, sourceRoot); }
    RangeKey key() const { return RangeKey{stack->root(), sourceRoot, targetRoot, depth}; }
};

namespace {

/// A site given at the depth of `root`, at the depth of `path` (a path at or
/// below `root`).
ArcSite movedTo(const ArcSite& site, const SdfPath& root, const SdfPath& path)
{
    return path == root ? site : ArcSite{site.layer, path.ReplacePrefix(root, site.path)};
}

/// Whether the site lies at, above or below the target in the same layer
/// stack.
bool relates(const ArcSite& site, const SdfLayer* layer, const SdfPath& target)
{
    return site.layer == layer && (site.path.HasPrefix(target) || target.HasPrefix(site.path));
}

/// Adds the paths at and below `below` where the stack's layers author arcs
/// (a vector or a set of paths).
template <class Paths>
void addAuthoredSites(const LayerStack& stack, const SdfPath& below, Paths& paths)
{
    for (const SdfLayerRefPtr& layer : stack.layers) {
        const std::set<SdfPath>& sites = layer->GetArcSites();
        for (auto it = sites.lower_bound(below); it != sites.end() && it->HasPrefix(below); ++it)
            paths.insert(paths.end(), *it);
    }
}

} // namespace

size_t UsdArcDependencies::SiteKeyHash::operator()(const SiteKey& key) const
{
    return std::hash<uint64_t>()(key.range) * 31 + key.path.GetHash();
}

size_t UsdArcDependencies::RangeKeyHash::operator()(const RangeKey& key) const
{
    return ((std::hash<const void*>()(key.layer) * 31 + key.sourceRoot.GetHash()) * 31 + key.targetRoot.GetHash()) * 31
        + key.depth;
}

/// The arc lists of the stacks' records at paths, composed once per change.
struct UsdArcDependencies::ComposedLists
{
    struct Lists
    {
        /// Held, so that no other stack takes its address meanwhile.
        LayerStackPtr stack;
        std::vector<SdfReference> references;
        std::vector<SdfPayload> payloads;
    };
    struct Key
    {
        const LayerStack* stack = nullptr;
        SdfPath path;
        friend bool operator==(const Key& a, const Key& b) { return a.stack == b.stack && a.path == b.path; }
    };
    struct KeyHash
    {
        size_t operator()(const Key& key) const { return std::hash<const void*>()(key.stack) * 31 + key.path.GetHash(); }
    };
    std::unordered_map<Key, Lists, KeyHash> lists;
};

/// What the steps of one arc edit make of a stack's lists of one kind at a
/// site, worked out once by the first range of the stack that lists the
/// site and taken by each of them: the arcs put in and taken out, by their
/// places in the composed list, in order. A stack reached at many places
/// (and at each place by chains of several lengths) has a range for each,
/// all listing the site: the edit reads the records' lists once for all of
/// them, not once per range.
template <class T>
struct UsdArcDependencies::ListChanges
{
    struct Change
    {
        bool inserted = false;
        size_t place = 0;
        T item;
    };
    /// Held, so that no other stack takes its address meanwhile.
    LayerStackPtr stack;
    /// The lists of the stack's records as the steps left them, which
    /// every site taking the changes keeps.
    std::shared_ptr<SiteSurroundings> surroundings;
    std::vector<Change> changes;
    /// Some steps were taken (none: the sites are worked over whole).
    bool begun = false;
    /// Every step was taken (otherwise the changes stop where one could
    /// not be).
    bool taken = false;
    /// How many arcs of the kind the records compose after the steps.
    size_t composed = 0;
};

/// The changes of the arc edit running, by stack and path, for each kind.
struct UsdArcDependencies::SteppedLists
{
    template <class T>
    using Worked = std::unordered_map<ComposedLists::Key, ListChanges<T>, ComposedLists::KeyHash>;
    Worked<SdfReference> references;
    Worked<SdfPayload> payloads;

    template <class T>
    Worked<T>& of()
    {
        if constexpr (std::is_same_v<T, SdfPayload>)
            return payloads;
        else
            return references;
    }
    void clear()
    {
        references.clear();
        payloads.clear();
    }
    /// The stacks and paths whose lists the last arc edit changed, where
    /// they compose nothing differently: the sites of each range of the
    /// stack at the path are as they were, and were not looked at. Kept
    /// until the next arc edit, as the sites' edits are; each stack held,
    /// so that no other takes its address meanwhile.
    std::unordered_map<ComposedLists::Key, LayerStackPtr, ComposedLists::KeyHash> unchanged;
    /// The lists each stack's records hold at each path as the edits
    /// stepped them, which the next edit there steps on: the sites of the
    /// stack there hold them (they go with the last), and a site worked
    /// over lets them go for all (what a failed step did is a state of
    /// them). A site left holding lists another edit replaced (a range
    /// that took no look at its site) never reads them again.
    std::unordered_map<ComposedLists::Key, std::weak_ptr<SiteSurroundings>, ComposedLists::KeyHash> kept;
};

/// Shares the composed arc lists while a change is worked through: the
/// outermost scope forgets them at its start and at its end.
class UsdArcDependencies::ChangeScope
{
public:
    explicit ChangeScope(UsdArcDependencies& dependencies)
        : m_dependencies(dependencies)
    {
        if (m_dependencies.m_changeDepth++ == 0)
            m_dependencies.m_composedLists->lists.clear();
    }
    ~ChangeScope()
    {
        if (--m_dependencies.m_changeDepth == 0)
            m_dependencies.m_composedLists->lists.clear();
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    UsdArcDependencies& m_dependencies;
};

UsdArcDependencies::UsdArcDependencies(PrimCache& cache)
    : m_cache(cache)
    , m_composedLists(std::make_unique<ComposedLists>())
    , m_steppedLists(std::make_unique<SteppedLists>())
{
}

UsdArcDependencies::~UsdArcDependencies() = default;

UsdArcDependencies::Range* UsdArcDependencies::range(uint64_t id) const
{
    const auto found = m_ranges.find(id);
    return found == m_ranges.end() ? nullptr : found->second.get();
}

bool UsdArcDependencies::isFirst(const Range& range)
{
    return range.first;
}

UsdArcDependencies::RangeKey UsdArcDependencies::placeOf(const RangeKey& key)
{
    RangeKey place = key;
    place.depth = 0;
    return place;
}

uint64_t UsdArcDependencies::firstOf(uint64_t id) const
{
    const Range* reached = range(id);
    if (!reached)
        return 0;
    const auto place = m_places.find(placeOf(reached->key()));
    return place == m_places.end() || place->second.empty() ? 0 : place->second.begin()->second;
}

void UsdArcDependencies::filePlace(Range& made)
{
    const RangeKey key = made.key();
    std::map<size_t, uint64_t>& depths = m_places[placeOf(key)];
    const bool wasEmpty = depths.empty();
    depths.emplace(key.depth, made.id);
    if (depths.begin()->second != made.id)
        return;
    // The shortest chains reach it: it lists its sites; a first that was
    // deeper lets its own go, and the arcs reaching the place read this one.
    made.first = true;
    if (!wasEmpty)
        m_refirsted.push_back(placeOf(key));
}

void UsdArcDependencies::unfilePlace(const Range& dropped)
{
    const RangeKey key = dropped.key();
    const auto place = m_places.find(placeOf(key));
    if (place == m_places.end())
        return;
    const bool wasFirst = !place->second.empty() && place->second.begin()->second == dropped.id;
    place->second.erase(key.depth);
    if (place->second.empty())
        m_places.erase(place);
    else if (wasFirst)
        m_refirsted.push_back(placeOf(key));
}

void UsdArcDependencies::refirst(const RangeKey& place)
{
    const auto found = m_places.find(place);
    if (found == m_places.end())
        return;
    countCompositionWork(found->second.size());
    const uint64_t first = found->second.begin()->second;
    // A snapshot: letting sites go may drop deeper ranges of the place.
    std::vector<uint64_t> ids;
    for (const auto& [depth, id] : found->second)
        ids.push_back(id);
    // A first that came and went within the change leaves nothing changed
    // but the arcs that read it meanwhile.
    bool changed = false;
    for (const uint64_t id : ids) {
        Range* held = range(id);
        if (!held)
            continue;
        const bool wasFirst = held->first;
        held->first = id == first;
        if (wasFirst && !held->first) {
            changed = true;
            held->gained.clear();
            held->lost.clear();
            std::vector<SdfPath> paths;
            for (const auto& [path, site] : held->sites)
                paths.push_back(path);
            for (const SdfPath& path : paths) {
                if (Range* live = range(id))
                    dropSite(*live, path);
            }
        } else if (!wasFirst && held->first) {
            changed = true;
            m_pending[held->depth].push_back(id);
        }
    }
    // The arcs that reach the place's ranges read the first: while an arc
    // edit runs, their sites are told as those the chains changed (their
    // prims step), otherwise the place's prims compose again.
    const auto kept = m_places.find(place);
    if (kept == m_places.end())
        return;
    const uint64_t now = kept->second.begin()->second;
    for (const auto& [depth, id] : kept->second) {
        const Range* held = range(id);
        if (!held)
            continue;
        for (const auto& [key, count] : held->parents) {
            Range* parent = range(key.range);
            const auto site = parent ? parent->sites.find(key.path) : std::map<SdfPath, Site>::iterator();
            if (!parent || site == parent->sites.end())
                continue;
            countCompositionWork(site->second.arcs.size());
            for (size_t i = 0; i < site->second.arcs.size(); ++i) {
                Arc& arc = site->second.arcs[i];
                if (arc.linked != id || arc.range == now)
                    continue;
                arc.range = now;
                changed = true;
                noteChainArc(*parent, key.path, site->second, i);
            }
        }
    }
    if (changed && !m_noteChains)
        m_refirstedPaths.push_back(place.targetRoot);
}

UsdArcDependencies::LayerUse& UsdArcDependencies::use(const SdfLayer* layer)
{
    const auto [use, made] = m_layers.try_emplace(layer);
    if (made)
        m_changedLayers.push_back(layer);
    return use->second;
}

void UsdArcDependencies::forgetIfUnused(std::unordered_map<const SdfLayer*, LayerUse>::iterator use)
{
    if (!use->second.empty())
        return;
    m_changedLayers.push_back(use->first);
    m_layers.erase(use);
}

void UsdArcDependencies::LayerUse::hold(uint64_t id, const SdfPath& sourceRoot)
{
    if (ranges.insert(id).second)
        bySource[sourceRoot].insert(id);
}

void UsdArcDependencies::LayerUse::release(uint64_t id, const SdfPath& sourceRoot)
{
    if (ranges.erase(id) == 0)
        return;
    const auto filed = bySource.find(sourceRoot);
    if (filed == bySource.end())
        return;
    filed->second.erase(id);
    if (filed->second.empty())
        bySource.erase(filed);
}

void UsdArcDependencies::releaseRange(const SdfLayer* layer, uint64_t id, const SdfPath& sourceRoot)
{
    const auto found = m_layers.find(layer);
    if (found == m_layers.end())
        return;
    found->second.release(id, sourceRoot);
    forgetIfUnused(found);
}

void UsdArcDependencies::releaseDefaultPrimSite(const SdfLayer* layer, const SiteKey& site)
{
    const auto found = m_layers.find(layer);
    if (found == m_layers.end())
        return;
    const auto counted = found->second.defaultPrimSites.find(site);
    if (counted != found->second.defaultPrimSites.end() && --counted->second == 0)
        found->second.defaultPrimSites.erase(counted);
    forgetIfUnused(found);
}

void UsdArcDependencies::rebuild()
{
    const ChangeScope scope(*this);
    for (const auto& [layer, use] : m_layers)
        m_changedLayers.push_back(layer);
    m_layers.clear();
    m_awaitingSites.clear();
    m_ranges.clear();
    m_stackRanges.clear();
    m_layerStacks.clear();
    m_places.clear();
    m_refirsted.clear();
    m_refirstedPaths.clear();
    m_payloadSites.clear();
    m_pending.clear();
    m_relinked.clear();
    m_steppedLists->unchanged.clear();
    m_steppedLists->kept.clear();
    auto root = std::make_unique<Range>();
    root->id = m_nextId++;
    root->stack = m_cache.rootStack();
    root->sourceRoot = SdfPath::AbsoluteRootPath();
    root->targetRoot = SdfPath::AbsoluteRootPath();
    for (const SdfLayerRefPtr& layer : root->stack->layers)
        use(layer.get()).hold(root->id, root->sourceRoot);
    m_rootRange = root->id;
    fileStack(*root);
    filePlace(*root);
    m_pending[0].push_back(root->id);
    m_ranges.emplace(root->id, std::move(root));
    complete();
    // Every prim composes again after a rebuild.
    m_refirstedPaths.clear();
}

uint64_t UsdArcDependencies::link(const Range& owner, const SdfPath& sitePath, const Site& site, const Arc& arc)
{
    const SiteKey parent{owner.id, sitePath};
    const RangeKey key{arc.stack->root(), arc.target, site.stagePath, owner.depth + 1};
    const auto place = m_places.find(placeOf(key));
    const auto found = place == m_places.end() ? std::map<size_t, uint64_t>::iterator() : place->second.find(key.depth);
    if (place != m_places.end() && found != place->second.end()) {
        Range* reached = range(found->second);
        // Another chain reaches it: the sites of the chains may be more.
        if (++reached->parents[parent] == 1)
            countChain(*reached, owner, sitePath, true);
        return reached->id;
    }
    auto made = std::make_unique<Range>();
    made->id = m_nextId++;
    made->stack = arc.stack;
    made->sourceRoot = arc.target;
    made->targetRoot = site.stagePath;
    made->depth = owner.depth + 1;
    made->parents.emplace(parent, 1);
    countChain(*made, owner, sitePath, true);
    for (const SdfLayerRefPtr& layer : made->stack->layers)
        use(layer.get()).hold(made->id, made->sourceRoot);
    const uint64_t id = made->id;
    fileStack(*made);
    filePlace(*made);
    m_pending[made->depth].push_back(id);
    m_ranges.emplace(id, std::move(made));
    return id;
}

bool UsdArcDependencies::takeLink(Range& reached, const Range& parent, const SiteKey& site)
{
    const auto link = reached.parents.find(site);
    if (link == reached.parents.end() || --link->second > 0)
        return false;
    reached.parents.erase(link);
    if (reached.parents.empty())
        return true;
    // Its chains are fewer: the sites they went through may be fewer too.
    countChain(reached, parent, site.path, false);
    return false;
}

void UsdArcDependencies::unlink(const SiteKey& site, uint64_t id)
{
    Range* reached = range(id);
    const Range* parent = range(site.range);
    if (reached && parent && takeLink(*reached, *parent, site))
        dropRanges({id});
}

void UsdArcDependencies::countChain(Range& reached, const Range& parent, const SdfPath& sitePath, bool in)
{
    const ArcSite own{parent.stack->root(), sitePath};
    // The first chain to reach a range takes the parent's origins as they
    // are, shared (a range without sites has no arcs that they change), so
    // that a link costs the same at every depth.
    if (in && reached.sites.empty() && reached.origins.empty()) {
        countCompositionWork();
        reached.origins.share(own, parent.origins, parent.sourceRoot, sitePath);
        return;
    }
    countCompositionWork(parent.origins.size() + 1);
    if (in && reached.sites.empty() && sitePath == parent.sourceRoot) {
        reached.origins.countIn(own, parent.origins);
        return;
    }
    std::vector<ArcSite> sites{own};
    for (const ArcSite& origin : parent.origins.sites())
        sites.push_back(movedTo(origin, parent.sourceRoot, sitePath));
    // A range without sites counts them in at once.
    if (in && reached.sites.empty()) {
        reached.origins.countIn(std::move(sites));
        return;
    }
    countOrigins(reached, sites, in);
}

void UsdArcDependencies::countOrigins(Range& range, const std::vector<ArcSite>& sites, bool in)
{
    // A range without sites has no arcs to bring up to date (when it gets
    // some, they are followed with the origins it has then).
    countCompositionWork(sites.size());
    std::vector<ArcSite> came;
    for (const ArcSite& site : sites) {
        if (range.origins.count(site, in))
            came.push_back(site);
    }
    if (came.empty() || range.sites.empty())
        return;
    // The sites that come into or go out of a range's origins come into or
    // go out of those of the ranges its arcs reach, moved down to the arcs'
    // sites: a work list, as deep as the chains, each range's sites walked
    // once for all the sites that came or went.
    std::vector<std::pair<Range*, std::vector<ArcSite>>> changed;
    changed.emplace_back(&range, std::move(came));
    while (!changed.empty()) {
        auto [counted, origins] = std::move(changed.back());
        changed.pop_back();
        std::vector<ArcSite>& noted = in ? counted->gained : counted->lost;
        noted.insert(noted.end(), origins.begin(), origins.end());
        m_relinked[counted->depth].insert(counted->id);
        for (const auto& [path, arcSite] : counted->sites) {
            // Each range once per site: a site's arcs to one range count it
            // as one parent.
            std::vector<uint64_t> reached;
            for (const Arc& arc : arcSite.arcs) {
                if (arc.linked != 0)
                    reached.push_back(arc.linked);
            }
            std::sort(reached.begin(), reached.end());
            reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
            countCompositionWork(reached.size() + 1);
            if (reached.empty())
                continue;
            std::vector<ArcSite> moved;
            moved.reserve(origins.size());
            for (const ArcSite& origin : origins)
                moved.push_back(movedTo(origin, counted->sourceRoot, path));
            for (const uint64_t id : reached) {
                Range* next = this->range(id);
                if (!next)
                    continue;
                std::vector<ArcSite> nextCame;
                if (next->origins.shared() && next->parents.size() == 1) {
                    // One chain reaches it, through this site, and it still
                    // shares the origins this range had when the chain came:
                    // it shares them again as they are now, which costs the
                    // same however many sites they hold (a copy of its own
                    // would cost them all, at every range below).
                    countCompositionWork();
                    std::vector<bool> had;
                    had.reserve(moved.size());
                    for (const ArcSite& site : moved)
                        had.push_back(next->origins.holds(site));
                    next->origins.share(ArcSite{counted->stack->root(), path}, counted->origins, counted->sourceRoot,
                                        path);
                    for (size_t i = 0; i < moved.size(); ++i) {
                        if (had[i] != next->origins.holds(moved[i]))
                            nextCame.push_back(moved[i]);
                    }
                } else {
                    countCompositionWork(moved.size());
                    for (const ArcSite& site : moved) {
                        if (next->origins.count(site, in))
                            nextCame.push_back(site);
                    }
                }
                if (!nextCame.empty() && !next->sites.empty())
                    changed.emplace_back(next, std::move(nextCame));
            }
        }
    }
}

bool UsdArcDependencies::cycles(const Range& owner, const SdfPath& path, const Arc& arc) const
{
    const SdfLayer* layer = arc.stack->root();
    return relates(ArcSite{owner.stack->root(), path}, layer, arc.target)
        || owner.origins.relatesTo(owner.sourceRoot, path, layer, arc.target);
}

void UsdArcDependencies::chainSitesChanged(Range& owner)
{
    // The sites that came and are still there, and those that went and are
    // still gone.
    std::vector<ArcSite> gained;
    std::vector<ArcSite> lost;
    for (ArcSite& site : std::exchange(owner.gained, {})) {
        if (owner.origins.holds(site))
            gained.push_back(std::move(site));
    }
    for (ArcSite& site : std::exchange(owner.lost, {})) {
        if (!owner.origins.holds(site))
            lost.push_back(std::move(site));
    }
    if (gained.empty() && lost.empty())
        return;
    // A snapshot of the paths: following an arc may drop ranges, never this
    // one's sites.
    std::vector<SdfPath> paths;
    paths.reserve(owner.sites.size());
    for (const auto& [path, site] : owner.sites)
        paths.push_back(path);
    for (const SdfPath& path : paths) {
        const auto found = owner.sites.find(path);
        if (found == owner.sites.end())
            continue;
        Site& site = found->second;
        countCompositionWork(site.arcs.size());
        for (size_t i = 0; i < site.arcs.size(); ++i) {
            Arc& arc = site.arcs[i];
            if (!arc.resolved)
                continue;
            // A site that came may make a cycle of an arc; one that went may
            // end one.
            const bool again = arc.cycle ? !lost.empty()
                                         : std::any_of(gained.begin(), gained.end(), [&](const ArcSite& origin) {
                                               return relates(movedTo(origin, owner.sourceRoot, path),
                                                              arc.stack->root(), arc.target);
                                           });
            if (!again)
                continue;
            const uint64_t before = arc.linked;
            followArc(owner, path, site, arc);
            if ((before == 0) != (arc.linked == 0))
                noteChainArc(owner, path, site, i);
        }
    }
}

void UsdArcDependencies::noteChainArc(const Range& owner, const SdfPath& path, const Site& site, size_t index)
{
    ++m_chainChanges;
    if (!m_noteChains)
        return;
    const auto [at, made] = m_chainSiteAt.try_emplace(SiteKey{owner.id, path}, m_chainSites.size());
    if (made)
        m_chainSites.push_back(ChainSite{owner.id, path, site.stagePath, {}});
    m_chainSites[at->second].arcs.emplace_back(site.arcs[index].serial, index);
}

void UsdArcDependencies::complete()
{
    // Work lists rather than recursion: each range listed may reach more,
    // and each range whose chains change may follow other arcs. Shallowest
    // first, and at one depth the ranges relinked before those to list: a
    // range is listed once the ranges that reach it are, with the sites of
    // all its chains.
    while (!m_pending.empty() || !m_relinked.empty() || !m_refirsted.empty()) {
        if (!m_refirsted.empty()) {
            const RangeKey place = m_refirsted.back();
            m_refirsted.pop_back();
            refirst(place);
            continue;
        }
        const size_t pendingDepth = m_pending.empty() ? SIZE_MAX : m_pending.begin()->first;
        const size_t relinkedDepth = m_relinked.empty() ? SIZE_MAX : m_relinked.begin()->first;
        if (pendingDepth < relinkedDepth) {
            const auto level = m_pending.begin();
            const uint64_t id = level->second.back();
            level->second.pop_back();
            if (level->second.empty())
                m_pending.erase(level);
            Range* listed = range(id);
            if (!listed || !listed->followsArcs())
                continue;
            std::vector<SdfPath> paths;
            addAuthoredSites(*listed->stack, listed->sourceRoot, paths);
            for (const SdfPath& path : paths) {
                if (!listed->sites.count(path))
                    addSite(*listed, path);
            }
            continue;
        }
        const auto level = m_relinked.begin();
        const uint64_t id = *level->second.begin();
        level->second.erase(level->second.begin());
        if (level->second.empty())
            m_relinked.erase(level);
        if (Range* relinked = range(id))
            chainSitesChanged(*relinked);
    }
}

namespace {

/// The positions (in the first list, in the second) of a longest run of
/// items the two lists share in order, found by the greedy diff of lists
/// (its cost grows with the lists' lengths times the items that differ);
/// none when more than `mostChanged` items differ.
template <class Same>
std::vector<std::pair<size_t, size_t>> commonRun(size_t n, size_t m, const Same& same, size_t mostChanged = 64)
{
    std::vector<std::pair<size_t, size_t>> run;
    if (n == 0 || m == 0)
        return run;
    const size_t most = std::min(n + m, mostChanged);
    const ptrdiff_t offset = ptrdiff_t(most) + 1;
    // The furthest reach on each diagonal (x - y = k) after each number of
    // items changed, kept for the way back.
    std::vector<ptrdiff_t> reach(2 * most + 3, 0);
    std::vector<std::vector<ptrdiff_t>> rounds;
    const ptrdiff_t endX = ptrdiff_t(n);
    const ptrdiff_t endY = ptrdiff_t(m);
    bool found = false;
    for (ptrdiff_t d = 0; d <= ptrdiff_t(most) && !found; ++d) {
        rounds.push_back(reach);
        for (ptrdiff_t k = -d; k <= d; k += 2) {
            ptrdiff_t x = (k == -d || (k != d && reach[k - 1 + offset] < reach[k + 1 + offset]))
                ? reach[k + 1 + offset]
                : reach[k - 1 + offset] + 1;
            ptrdiff_t y = x - k;
            while (x < endX && y < endY && same(size_t(x), size_t(y))) {
                ++x;
                ++y;
            }
            countCompositionWork();
            reach[k + offset] = x;
            if (x >= endX && y >= endY) {
                found = true;
                break;
            }
        }
    }
    if (!found)
        return run;
    ptrdiff_t x = endX;
    ptrdiff_t y = endY;
    for (ptrdiff_t d = ptrdiff_t(rounds.size()) - 1; d >= 0; --d) {
        const std::vector<ptrdiff_t>& before = rounds[size_t(d)];
        const ptrdiff_t k = x - y;
        const ptrdiff_t fromK =
            (k == -d || (k != d && before[k - 1 + offset] < before[k + 1 + offset])) ? k + 1 : k - 1;
        const ptrdiff_t fromX = before[fromK + offset];
        const ptrdiff_t fromY = fromX - fromK;
        while (x > fromX && y > fromY) {
            --x;
            --y;
            run.emplace_back(size_t(x), size_t(y));
        }
        x = fromX;
        y = fromY;
    }
    std::reverse(run.begin(), run.end());
    return run;
}

} // namespace

UsdArcDependencies::Arcs UsdArcDependencies::authoredArcs(const Range& owner, const SdfPath& path, Site& site,
                                                          Arcs* kept)
{
    Arcs arcs;
    // Ranges of one stack read its lists at the path once while a change
    // is worked through.
    ComposedLists::Lists made;
    const ComposedLists::Lists* lists = &made;
    const ComposedLists::Key key{owner.stack.get(), path};
    const auto composed = m_changeDepth > 0 ? m_composedLists->lists.find(key) : m_composedLists->lists.end();
    if (composed != m_composedLists->lists.end()) {
        countCompositionWork();
        lists = &composed->second;
    } else {
        countCompositionWork(owner.stack->layers.size());
        made.references = owner.stack->composedListOp(path, &PrimSpecData::references);
        made.payloads = owner.stack->composedListOp(path, &PrimSpecData::payloads);
        if (m_changeDepth > 0) {
            made.stack = owner.stack;
            lists = &m_composedLists->lists.emplace(key, std::move(made)).first->second;
        }
    }
    for (const SdfReference& reference : lists->references)
        arcs.push_back(Arc::authored(false, reference.GetAssetPath(), reference.GetPrimPath()));
    const std::vector<SdfPayload>& payloads = lists->payloads;
    site.payloads = !payloads.empty();
    site.loaded = site.payloads && m_cache.isIncluded(site.stagePath);
    if (site.loaded) {
        for (const SdfPayload& payload : payloads)
            arcs.push_back(Arc::authored(true, payload.GetAssetPath(), payload.GetPrimPath()));
    }
    // The arcs before and after what an edit changed keep what they
    // resolved to and the range they reach.
    countCompositionWork(arcs.size());
    std::vector<bool> known(arcs.size(), false);
    if (kept) {
        const auto moveOn = [&](size_t to, size_t from) {
            Arc& old = (*kept)[from];
            arcs[to].stack = std::move(old.stack);
            arcs[to].target = old.target;
            arcs[to].resolved = old.resolved;
            arcs[to].viaDefaultPrim = old.viaDefaultPrim;
            arcs[to].range = std::exchange(old.range, 0);
            arcs[to].linked = std::exchange(old.linked, 0);
            arcs[to].serial = old.serial;
            old.movedOn = true;
            known[to] = true;
        };
        size_t front = 0;
        while (front < arcs.size() && front < kept->size() && arcs[front].sameArc((*kept)[front])) {
            moveOn(front, front);
            ++front;
        }
        size_t back = 0;
        while (back < arcs.size() - front && back < kept->size() - front
               && arcs[arcs.size() - 1 - back].sameArc((*kept)[kept->size() - 1 - back])) {
            moveOn(arcs.size() - 1 - back, kept->size() - 1 - back);
            ++back;
        }
        // Between them, the longest run of arcs the two lists share in
        // order (an arc list set whole over the lists of weaker records
        // hides some of them and changes a few of its own).
        const size_t oldMiddle = kept->size() - front - back;
        const size_t newMiddle = arcs.size() - front - back;
        std::vector<std::pair<size_t, size_t>> run = commonRun(oldMiddle, newMiddle, [&](size_t a, size_t b) {
            return (*kept)[front + a].sameArc(arcs[front + b]);
        });
        for (const auto& [from, to] : run)
            moveOn(front + to, front + from);
        // Between two arcs kept (or an end), the one arc that comes takes
        // over the first of its kind that goes there and reaches the place
        // it reached (its prim named otherwise: by its path rather than as
        // the stack's default prim), with its range and serial, so that the
        // nodes it made stay.
        run.emplace_back(oldMiddle, newMiddle);
        size_t oldFrom = 0;
        size_t newFrom = 0;
        for (const auto& [from, to] : run) {
            if (to == newFrom + 1 && from > oldFrom) {
                Arc& arc = arcs[front + newFrom];
                resolve(owner, path, arc);
                known[front + newFrom] = true;
                for (size_t i = front + oldFrom; i < front + from && arc.resolved; ++i) {
                    Arc& old = (*kept)[i];
                    if (old.payload != arc.payload || !old.resolved || old.stack != arc.stack
                        || old.target != arc.target)
                        continue;
                    if (old.viaDefaultPrim)
                        releaseDefaultPrimSite(old.stack->root(), SiteKey{owner.id, path});
                    arc.cycle = old.cycle;
                    arc.range = std::exchange(old.range, 0);
                    arc.linked = std::exchange(old.linked, 0);
                    arc.serial = old.serial;
                    old.movedOn = true;
                    break;
                }
            }
            oldFrom = from + 1;
            newFrom = to + 1;
        }
    }
    for (size_t i = 0; i < arcs.size(); ++i) {
        if (!known[i])
            resolve(owner, path, arcs[i]);
    }
    return arcs;
}

void UsdArcDependencies::resolve(const Range& owner, const SdfPath& path, Arc& arc)
{
    countCompositionWork();
    arc.resolved = m_cache.resolveArc(arc.assetPath, arc.primPath, owner.stack, &arc.stack, &arc.target,
                                      &arc.viaDefaultPrim);
    // Told when the default prim changes, also while there is none.
    if (arc.stack && arc.viaDefaultPrim)
        ++use(arc.stack->root()).defaultPrimSites[SiteKey{owner.id, path}];
    // Told when a layer is made under an identifier that opened none.
    countAwaiting(arc, SiteKey{owner.id, path}, true);
}

void UsdArcDependencies::countAwaiting(const Arc& arc, const SiteKey& site, bool in)
{
    if (arc.stack || arc.assetPath.empty())
        return;
    if (in) {
        ++m_awaitingSites[arc.assetPath][site];
        return;
    }
    const auto sites = m_awaitingSites.find(arc.assetPath);
    if (sites == m_awaitingSites.end())
        return;
    const auto counted = sites->second.find(site);
    if (counted != sites->second.end() && --counted->second == 0)
        sites->second.erase(counted);
    if (sites->second.empty())
        m_awaitingSites.erase(sites);
}

std::vector<SdfPath> UsdArcDependencies::layerMade(const std::string& identifier)
{
    const ChangeScope scope(*this);
    const auto found = m_awaitingSites.find(identifier);
    if (found == m_awaitingSites.end())
        return {};
    std::vector<SiteKey> sites;
    sites.reserve(found->second.size());
    for (const auto& [site, count] : found->second)
        sites.push_back(site);
    // In the order of ranges made and paths, as `defaultPrimSitesOf`.
    std::sort(sites.begin(), sites.end(), [](const SiteKey& a, const SiteKey& b) {
        return a.range != b.range ? a.range < b.range : a.path < b.path;
    });
    return resolveAgain(sites, [&identifier](const Arc& arc) { return !arc.stack && arc.assetPath == identifier; });
}

std::vector<SdfPath> UsdArcDependencies::resolveAgain(const std::vector<SiteKey>& sites,
                                                      const std::function<bool(const Arc&)>& names)
{
    // The arcs named resolve again, each where it is: the site's other arcs
    // keep what they resolved to, their serials and the ranges they reach,
    // so that a prim of the site changes only where a named arc reached a
    // record or now does (composition makes no node for an arc whose
    // target has none).
    std::vector<SdfPath> stagePaths;
    for (const SiteKey& key : sites) {
        bool reachesRecords = false;
        Site* site = nullptr;
        // Found again for each arc: following one may make ranges.
        for (size_t i = 0;; ++i) {
            Range* owner = range(key.range);
            const auto held = owner ? owner->sites.find(key.path) : std::map<SdfPath, Site>::iterator();
            site = owner && held != owner->sites.end() ? &held->second : nullptr;
            if (!site || i >= site->arcs.size())
                break;
            countCompositionWork();
            Arc& arc = site->arcs[i];
            if (!names(arc))
                continue;
            reachesRecords = reachesRecords || (arc.resolved && arc.stack && arc.stack->hasPrimSpec(arc.target));
            release(*owner, key.path, arc);
            resolve(*owner, key.path, arc);
            followArc(*owner, key.path, *site, arc);
            reachesRecords = reachesRecords || (arc.resolved && arc.stack->hasPrimSpec(arc.target));
        }
        if (reachesRecords && site)
            stagePaths.push_back(site->stagePath);
        complete();
    }
    return stagePaths;
}

void UsdArcDependencies::release(const Range& owner, const SdfPath& path, Arc& arc)
{
    const SiteKey key{owner.id, path};
    if (arc.stack && arc.viaDefaultPrim)
        releaseDefaultPrimSite(arc.stack->root(), key);
    countAwaiting(arc, key, false);
    arc.range = 0;
    if (arc.linked != 0)
        unlink(key, std::exchange(arc.linked, 0));
}

void UsdArcDependencies::followArcs(Range& owner, const SdfPath& path, Site& site)
{
    for (Arc& arc : site.arcs)
        followArc(owner, path, site, arc);
}

void UsdArcDependencies::followArc(Range& owner, const SdfPath& path, Site& site, Arc& arc)
{
    countCompositionWork();
    // The arc is reached through the sites of the chains that led to its
    // range (moved down to the site when it lies below the range's root)
    // and through the site itself.
    arc.cycle = arc.resolved && cycles(owner, path, arc);
    const bool follow = owner.followsArcs() && arc.resolved && !arc.cycle;
    if (follow && arc.linked == 0) {
        // An arc left out is not told of the sublayers of its stack: one
        // that changed meanwhile is taken again before the arc reaches it.
        if (!arc.stack->current())
            arc.stack = m_cache.layerStackFor(arc.stack->root());
        arc.linked = link(owner, path, site, arc);
        arc.range = firstOf(arc.linked);
    } else if (!follow && arc.linked != 0) {
        arc.range = 0;
        unlink(SiteKey{owner.id, path}, std::exchange(arc.linked, 0));
    }
}

void UsdArcDependencies::addSite(Range& owner, const SdfPath& path)
{
    Site& site = owner.sites[path];
    site.stagePath = path.ReplacePrefix(owner.sourceRoot, owner.targetRoot);
    site.arcs = authoredArcs(owner, path, site, nullptr);
    if (site.payloads)
        m_payloadSites.emplace(site.stagePath, owner.id);
    followArcs(owner, path, site);
}

std::vector<uint64_t> UsdArcDependencies::unindexSite(const Range& owner, const SdfPath& path, Site& site)
{
    const SiteKey key{owner.id, path};
    std::vector<uint64_t> reached;
    for (Arc& arc : site.arcs) {
        if (arc.stack && arc.viaDefaultPrim)
            releaseDefaultPrimSite(arc.stack->root(), key);
        countAwaiting(arc, key, false);
        arc.range = 0;
        if (arc.linked != 0)
            reached.push_back(std::exchange(arc.linked, 0));
    }
    if (site.payloads)
        m_payloadSites.erase({site.stagePath, owner.id});
    return reached;
}

void UsdArcDependencies::dropSite(Range& owner, const SdfPath& path)
{
    const auto found = owner.sites.find(path);
    if (found == owner.sites.end())
        return;
    const std::vector<uint64_t> reached = unindexSite(owner, path, found->second);
    owner.sites.erase(found);
    for (uint64_t id : reached)
        unlink(SiteKey{owner.id, path}, id);
}

void UsdArcDependencies::dropRanges(std::vector<uint64_t> ranges)
{
    // A work list rather than recursion, as deep as the chains of arcs.
    while (!ranges.empty()) {
        const auto found = m_ranges.find(ranges.back());
        ranges.pop_back();
        if (found == m_ranges.end())
            continue;
        countCompositionWork();
        if (m_noteChains)
            m_rangesDropped.push_back(found->first);
        const std::unique_ptr<Range> dropped = std::move(found->second);
        m_ranges.erase(found);
        unfileStack(*dropped);
        unfilePlace(*dropped);
        for (const SdfLayerRefPtr& layer : dropped->stack->layers)
            releaseRange(layer.get(), dropped->id, dropped->sourceRoot);
        for (auto& [path, site] : dropped->sites) {
            const SiteKey key{dropped->id, path};
            for (uint64_t id : unindexSite(*dropped, path, site)) {
                Range* reached = range(id);
                if (reached && takeLink(*reached, *dropped, key))
                    ranges.push_back(id);
            }
        }
    }
}

void UsdArcDependencies::reworkSite(Range& owner, const SdfPath& path, bool resolveAgain, SiteEdit* edit)
{
    const auto found = owner.sites.find(path);
    const bool authored = owner.followsArcs() && owner.stack->hasArcSite(path);
    if (found == owner.sites.end()) {
        if (authored) {
            addSite(owner, path);
            if (edit) {
                for (size_t i = 0; i < owner.sites[path].arcs.size(); ++i)
                    edit->insertedAt.push_back(i);
            }
        }
    } else if (!authored) {
        if (edit) {
            for (const Arc& arc : found->second.arcs)
                edit->erasedArcs.push_back(arc.serial);
        }
        dropSite(owner, path);
    } else {
        Site& site = found->second;
        if (site.surroundings) {
            const auto current = m_steppedLists->kept.find(ComposedLists::Key{owner.stack.get(), path});
            if (current != m_steppedLists->kept.end() && current->second.lock() == site.surroundings)
                m_steppedLists->kept.erase(current);
            site.surroundings.reset();
        }
        const bool hadPayloads = site.payloads;
        Arcs before = std::move(site.arcs);
        site.arcs = authoredArcs(owner, path, site, resolveAgain ? nullptr : &before);
        // The arcs that went, and the places of those that came: the arcs
        // kept keep their serials.
        if (edit) {
            std::unordered_set<uint64_t> kept;
            for (const Arc& arc : before) {
                if (arc.movedOn)
                    kept.insert(arc.serial);
                else
                    edit->erasedArcs.push_back(arc.serial);
            }
            for (size_t i = 0; i < site.arcs.size(); ++i) {
                if (!kept.count(site.arcs[i].serial))
                    edit->insertedAt.push_back(i);
            }
        }
        // What the arcs that went reached is let go before new arcs link
        // (a range reached again with a new stack is made anew).
        for (Arc& arc : before) {
            if (!arc.movedOn)
                release(owner, path, arc);
        }
        if (hadPayloads != site.payloads) {
            if (site.payloads)
                m_payloadSites.emplace(site.stagePath, owner.id);
            else
                m_payloadSites.erase({site.stagePath, owner.id});
        }
        followArcs(owner, path, site);
    }
    complete();
}

std::vector<uint64_t> UsdArcDependencies::rangesHolding(const SdfLayer* layer) const
{
    const auto found = m_layers.find(layer);
    if (found == m_layers.end())
        return {};
    return std::vector<uint64_t>(found->second.ranges.begin(), found->second.ranges.end());
}

void UsdArcDependencies::arcsChanged(const SdfLayer* layer, const SdfPath& path,
                                     const std::vector<ListOpStep<SdfReference>>* referenceSteps,
                                     const std::vector<ListOpStep<SdfPayload>>* payloadSteps)
{
    const ChangeScope scope(*this);
    m_siteEdits.clear();
    m_chainSites.clear();
    m_chainSiteAt.clear();
    m_rangesDropped.clear();
    // The other sites whose followed arcs change are noted while the edit
    // runs (the flag goes down whatever happens).
    struct Noting
    {
        bool& flag;
        ~Noting() { flag = false; }
    };
    m_noteChains = true;
    const Noting noting{m_noteChains};
    // What the steps make of each stack's lists is worked out anew.
    struct Forgetting
    {
        SteppedLists& lists;
        ~Forgetting() { lists.clear(); }
    };
    m_steppedLists->clear();
    m_steppedLists->unchanged.clear();
    const Forgetting forgetting{*m_steppedLists};
    const bool oneKind = !referenceSteps || !payloadSteps;
    for (uint64_t id : rangesHolding(layer)) {
        Range* owner = range(id);
        if (!owner || !path.HasPrefix(owner->sourceRoot))
            continue;
        // The steps changed nothing the stack's lists compose at the path:
        // the other ranges of the stack take nothing (their sites' edits
        // are empty, see `siteEdit`), the first that listed the site having
        // found so. Every range of the stack that follows arcs lists the
        // site (the first did, so its records authored arcs before the
        // edit), and one that follows none has nothing to work over.
        if (oneKind && m_steppedLists->unchanged.count(ComposedLists::Key{owner->stack.get(), path}))
            continue;
        bool begun = false;
        if (referenceSteps && stepSite(*owner, path, layer, *referenceSteps, &begun))
            continue;
        if (payloadSteps && stepSite(*owner, path, layer, *payloadSteps, &begun))
            continue;
        // Working a site over (also one that took some of the steps) may
        // drop the range itself. A site worked over whole tells what its
        // arcs became, unless some of the steps were taken before one
        // could not be (the site is not told as edited then).
        if (Range* live = range(id)) {
            m_siteEdits.erase(SiteKey{id, path});
            reworkSite(*live, path, false, begun ? nullptr : &m_siteEdits[SiteKey{id, path}]);
        }
    }
}

/// The lists of the stack's records that a site took edits of step by
/// step, for each kind of arc.
struct UsdArcDependencies::SiteSurroundings
{
    std::unique_ptr<ArcStackLists<SdfReference>> references;
    std::unique_ptr<ArcStackLists<SdfPayload>> payloads;
};

template <class T>
const UsdArcDependencies::ListChanges<T>& UsdArcDependencies::listChanges(const Range& owner, const SdfPath& path,
                                                                       Site& site, const SdfLayer* layer,
                                                                       const std::vector<ListOpStep<T>>& steps)
{
    using Step = ListOpStep<T>;
    using Change = typename ListChanges<T>::Change;
    constexpr bool payload = std::is_same_v<T, SdfPayload>;
    auto& worked = m_steppedLists->of<T>();
    const ComposedLists::Key key{owner.stack.get(), path};
    if (const auto found = worked.find(key); found != worked.end())
        return found->second;
    ListChanges<T>& out = worked[key];
    out.stack = owner.stack;
    const SdfListOp<T>& listOp = ArcStackLists<T>::arcList(*layer->GetPrimData(path));
    std::weak_ptr<SiteSurroundings>& current = m_steppedLists->kept[key];
    std::shared_ptr<SiteSurroundings> holding = current.lock();
    if (!holding) {
        holding = std::make_shared<SiteSurroundings>();
        current = holding;
    }
    // Held for every range of the stack that lists the site: it takes what
    // the steps make of them.
    site.surroundings = holding;
    out.surroundings = holding;
    std::unique_ptr<ArcStackLists<T>>& kept = [&holding]() -> std::unique_ptr<ArcStackLists<T>>& {
        if constexpr (payload)
            return holding->payloads;
        else
            return holding->references;
    }();
    // What is kept holds while the stack's records at the site are those it
    // knows, in order, each as long as it knows it, the edited one once the
    // steps are taken; otherwise it is made again.
    size_t edited = SIZE_MAX;
    if (kept) {
        size_t r = 0;
        for (const SdfLayerRefPtr& stackLayer : owner.stack->layers) {
            const PrimSpecData* data = stackLayer->GetPrimData(path);
            if (!data)
                continue;
            const typename ArcStackLists<T>::Record* record = r < kept->records.size() ? &kept->records[r] : nullptr;
            if (!record || record->layer != stackLayer.get()) {
                edited = SIZE_MAX;
                break;
            }
            std::array<size_t, 4> sizes = record->sizes;
            if (record->layer == layer) {
                if (edited != SIZE_MAX)
                    break; // the layer is in the stack twice
                edited = r;
                for (const Step& step : steps)
                    sizes[step.list] += step.inserted ? 1 : size_t(-1);
            }
            const SdfListOp<T>& recordOp = ArcStackLists<T>::arcList(*data);
            if (record->isExplicit != recordOp.IsExplicit()
                || sizes[Step::Explicit] != recordOp.GetExplicitItems().size()
                || sizes[Step::Prepended] != recordOp.GetPrependedItems().size()
                || sizes[Step::Appended] != recordOp.GetAppendedItems().size()
                || sizes[Step::Deleted] != recordOp.GetDeletedItems().size()) {
                edited = SIZE_MAX;
                break;
            }
            ++r;
        }
        if (r != kept->records.size())
            edited = SIZE_MAX;
        if (edited == SIZE_MAX)
            kept.reset();
    }
    if (!kept) {
        std::array<std::vector<T>, 4> lists;
        if (!ArcStackLists<T>::listsBefore(listOp, steps, &lists))
            return out;
        kept = ArcStackLists<T>::make(*owner.stack, path, layer, lists);
        if (!kept)
            return out;
        for (size_t r = 0; r < kept->records.size(); ++r) {
            if (kept->records[r].layer == layer)
                edited = r;
        }
    }
    ArcStackLists<T>& s = *kept;
    typename ArcStackLists<T>::Record& record = s.records[edited];
    for (const Step& step : steps) {
        if ((step.list == Step::Explicit) != record.isExplicit)
            return out;
    }
    // The copies of an item in another record's lists (as they stand: that
    // record is not edited) hide or show, when a stronger record begins to
    // list the item or the strongest one ceases to.
    const auto showCopies = [&](size_t r, const T& item, bool show) {
        typename ArcStackLists<T>::Record& other = s.records[r];
        if (!other.indexed) {
            const SdfListOp<T>& otherOp = ArcStackLists<T>::arcList(*other.layer->GetPrimData(path));
            for (const typename Step::List list : {Step::Explicit, Step::Prepended, Step::Appended}) {
                size_t i = 0;
                countCompositionWork(ArcStackLists<T>::listOf(otherOp, list).size());
                for (const T& held : ArcStackLists<T>::listOf(otherOp, list))
                    other.copies[held].emplace_back(list, i++);
            }
            other.indexed = true;
        }
        const auto copies = other.copies.find(item);
        if (copies == other.copies.end())
            return true;
        for (const auto& [list, i] : copies->second) {
            std::vector<size_t>& hidden = other.hidden[list];
            const size_t at = sortedPositionsBefore(hidden, i);
            if (show != (at < hidden.size() && hidden[at] == i))
                return false;
            if (show)
                hidden.erase(hidden.begin() + std::ptrdiff_t(at));
            else
                hidden.insert(hidden.begin() + std::ptrdiff_t(at), i);
            if (r < s.composing)
                out.changes.push_back(Change{show, s.place(r, list, i - at), item});
        }
        return true;
    };
    if (record.indexed) {
        record.copies.clear();
        record.indexed = false;
    }
    const bool composes = edited < s.composing;
    countCompositionWork(steps.size());
    out.begun = true;
    for (const Step& step : steps) {
        const size_t strongest = s.strongest(step.item);
        if (step.list != Step::Deleted) {
            std::vector<size_t>& hidden = record.hidden[step.list];
            const bool hides = strongest < edited;
            if (step.inserted) {
                shiftSortedPositions(hidden, step.index, true);
                const size_t at = sortedPositionsBefore(hidden, step.index);
                if (hides)
                    hidden.insert(hidden.begin() + std::ptrdiff_t(at), step.index);
                else if (composes)
                    out.changes.push_back(Change{true, s.place(edited, step.list, step.index - at), step.item});
            } else {
                const size_t at = sortedPositionsBefore(hidden, step.index);
                if (hides != (at < hidden.size() && hidden[at] == step.index))
                    return out;
                if (hides)
                    hidden.erase(hidden.begin() + std::ptrdiff_t(at));
                else if (composes)
                    out.changes.push_back(Change{false, s.place(edited, step.list, step.index - at), step.item});
                shiftSortedPositions(hidden, step.index, false);
            }
        }
        record.sizes[step.list] += step.inserted ? 1 : size_t(-1);
        if (step.inserted) {
            ++s.listers[step.item][edited];
            // A weaker record that was the strongest to list the item no
            // longer shows it.
            if (edited < strongest && strongest != SIZE_MAX && !showCopies(strongest, step.item, false))
                return out;
        } else {
            const auto listing = s.listers.find(step.item);
            if (listing == s.listers.end())
                return out;
            const auto count = listing->second.find(edited);
            if (count == listing->second.end())
                return out;
            if (--count->second == 0) {
                listing->second.erase(count);
                const size_t next = listing->second.empty() ? SIZE_MAX : listing->second.begin()->first;
                if (listing->second.empty())
                    s.listers.erase(listing);
                // The next weaker record that lists it shows it now.
                if (strongest == edited && next != SIZE_MAX && !showCopies(next, step.item, true))
                    return out;
            }
        }
    }
    out.composed = s.composed();
    out.taken = true;
    return out;
}

template <class T>
bool UsdArcDependencies::stepSite(Range& owner, const SdfPath& path, const SdfLayer* layer,
                                  const std::vector<ListOpStep<T>>& steps, bool* begun)
{
    constexpr bool payload = std::is_same_v<T, SdfPayload>;
    const auto found = owner.sites.find(path);
    if (found == owner.sites.end() || !owner.followsArcs() || !owner.stack->hasArcSite(path))
        return false;
    Site& site = found->second;
    // What the steps make of the stack's lists at the site, worked out by
    // the first range of the stack that takes them.
    const ListChanges<T>& changes = listChanges(owner, path, site, layer, steps);
    if (!changes.begun)
        return false;
    site.surroundings = changes.surroundings;
    SiteEdit& edit = m_siteEdits[SiteKey{owner.id, path}];
    Arcs& arcs = site.arcs;
    // The site's arcs: its references, then its payloads while loaded.
    const auto payloadsFrom = [&arcs]() {
        return arcs.partitionPoint([](const Arc& arc) { return !arc.payload; });
    };
    // A site that comes to author payloads follows them while loaded.
    if (payload && !site.payloads) {
        site.payloads = true;
        site.loaded = m_cache.isIncluded(site.stagePath);
        m_payloadSites.emplace(site.stagePath, owner.id);
    }
    // The payloads are not followed while unloaded: no arc changes.
    const bool followed = !payload || site.loaded;
    const size_t base = payload && followed ? payloadsFrom() : 0;
    // An arc taken out that may come back at its place, within the step (a
    // copy in another record shows as the strongest record listing it
    // ceased to) or by a later step (an item added where it stands is
    // taken out and put in again): it is set aside, still linked, for the
    // arc coming back to take it with its serial, resolution and range, so
    // that the nodes it made stay. Let go of before any other arc comes or
    // goes, and when the steps end.
    std::optional<Arc> aside;
    size_t asideAt = 0;
    const auto letGoAside = [&]() {
        if (!aside)
            return;
        release(owner, path, *aside);
        aside.reset();
    };
    struct LetGo
    {
        const decltype(letGoAside)& letGo;
        ~LetGo() { letGo(); }
    };
    const LetGo letGo{letGoAside};
    const auto shiftInserted = [&edit](size_t at, bool in) {
        for (size_t& inserted : edit.insertedAt)
            inserted += in ? (inserted >= at ? 1 : 0) : (inserted > at ? size_t(-1) : 0);
    };
    // Puts an arc in at, or takes it out of, a place of the composed list.
    const auto insertArc = [&](size_t place, const T& item) {
        if (!followed)
            return true;
        const size_t at = base + place;
        if (at > arcs.size() || (!payload && at > 0 && arcs[at - 1].payload))
            return false;
        Arc arc = Arc::authored(payload, item.GetAssetPath(), item.GetPrimPath());
        if (aside && aside->sameArc(arc)) {
            // The arc set aside is back: where it was, it was not edited; at
            // another place it moved, told as taken out and put in with its
            // serial.
            const bool back = asideAt == at;
            if (back) {
                const auto erased = std::find(edit.erasedArcs.begin(), edit.erasedArcs.end(), aside->serial);
                if (erased != edit.erasedArcs.end())
                    edit.erasedArcs.erase(erased);
            }
            arcs.insert(at, std::move(*aside));
            aside.reset();
            shiftInserted(at, true);
            if (!back)
                edit.insertedAt.push_back(at);
            return true;
        }
        resolve(owner, path, arc);
        if (aside && asideAt == at && aside->resolved && arc.resolved && aside->stack == arc.stack
            && aside->target == arc.target) {
            // An arc that takes the place of the arc set aside and reaches
            // what it reached (its prim named otherwise: by its path rather
            // than as the stack's default prim) takes over its range and
            // serial, so that the nodes it made stay: the place was not
            // edited.
            const SiteKey key{owner.id, path};
            if (aside->viaDefaultPrim)
                releaseDefaultPrimSite(aside->stack->root(), key);
            arc.cycle = aside->cycle;
            arc.range = aside->range;
            arc.linked = aside->linked;
            arc.serial = aside->serial;
            const auto erased = std::find(edit.erasedArcs.begin(), edit.erasedArcs.end(), aside->serial);
            if (erased != edit.erasedArcs.end())
                edit.erasedArcs.erase(erased);
            aside.reset();
            arcs.insert(at, std::move(arc));
            shiftInserted(at, true);
            return true;
        }
        letGoAside();
        arcs.insert(at, std::move(arc));
        Arc& placed = arcs[at];
        followArc(owner, path, site, placed);
        shiftInserted(at, true);
        edit.insertedAt.push_back(at);
        return true;
    };
    const auto eraseArc = [&](size_t place, const T& item) {
        if (!followed)
            return true;
        letGoAside();
        const size_t at = base + place;
        if (at >= arcs.size() || !arcs[at].sameArc(Arc::authored(payload, item.GetAssetPath(), item.GetPrimPath())))
            return false;
        // A copy put in next to it within the edit (a stronger record came
        // to list the item) stands where it stood: the arc stays, with the
        // nodes it made, and the copy goes.
        for (const size_t next : {at - 1, at + 1}) {
            const auto inserted = std::find(edit.insertedAt.begin(), edit.insertedAt.end(), next);
            if (next < arcs.size() && inserted != edit.insertedAt.end() && arcs[next].sameArc(arcs[at])) {
                edit.insertedAt.erase(inserted);
                release(owner, path, arcs[next]);
                arcs.erase(next);
                shiftInserted(next, false);
                return true;
            }
        }
        // An arc put in within the edit that moved there is told as taken
        // out already.
        const auto again = std::find(edit.insertedAt.begin(), edit.insertedAt.end(), at);
        if (again == edit.insertedAt.end()
            || std::find(edit.erasedArcs.begin(), edit.erasedArcs.end(), arcs[at].serial) == edit.erasedArcs.end())
            edit.erasedArcs.push_back(arcs[at].serial);
        if (again != edit.insertedAt.end()) {
            edit.insertedAt.erase(again);
            release(owner, path, arcs[at]);
        } else {
            aside = std::move(arcs[at]);
            asideAt = at;
        }
        arcs.erase(at);
        shiftInserted(at, false);
        return true;
    };
    // Each range takes the changes one by one (at least a look).
    countCompositionWork(std::max<size_t>(changes.changes.size(), 1));
    *begun = true;
    for (const auto& change : changes.changes) {
        if (!(change.inserted ? insertArc(change.place, change.item) : eraseArc(change.place, change.item)))
            return false;
    }
    if (!changes.taken)
        return false;
    letGoAside();
    // The arcs of the kind edited are as many as the records compose; a
    // site whose last payload went (its arcs with it, while loaded) has
    // payloads no longer.
    const size_t composed = changes.composed;
    if (payload && composed == 0) {
        m_payloadSites.erase({site.stagePath, owner.id});
        site.payloads = false;
        site.loaded = false;
    }
    if (followed && (payload ? arcs.size() - payloadsFrom() : payloadsFrom()) != composed)
        return false;
    // Nothing composed changed: the other ranges of the stack need not look
    // at their sites.
    if (changes.changes.empty())
        m_steppedLists->unchanged.emplace(ComposedLists::Key{owner.stack.get(), path}, owner.stack);
    complete();
    return true;
}

const UsdArcDependencies::SiteEdit* UsdArcDependencies::siteEdit(uint64_t id, const SdfPath& path) const
{
    const auto found = m_siteEdits.find(SiteKey{id, path});
    if (found != m_siteEdits.end())
        return &found->second;
    // A range of a stack whose lists changed nothing composed there.
    static const SiteEdit none;
    const Range* held = range(id);
    if (held && m_steppedLists->unchanged.count(ComposedLists::Key{held->stack.get(), path}))
        return &none;
    return nullptr;
}

void UsdArcDependencies::recordsChanged(const SdfLayer* layer, const SdfPath& path)
{
    const ChangeScope scope(*this);
    for (uint64_t id : rangesHolding(layer)) {
        Range* owner = range(id);
        if (!owner || !owner->followsArcs())
            continue;
        // Records above a range's root take the whole range with them.
        SdfPath below;
        if (path.HasPrefix(owner->sourceRoot))
            below = path;
        else if (owner->sourceRoot.HasPrefix(path))
            below = owner->sourceRoot;
        else
            continue;
        // The sites listed and those the stack's layers author now.
        std::set<SdfPath> paths;
        for (auto it = owner->sites.lower_bound(below); it != owner->sites.end() && it->first.HasPrefix(below); ++it)
            paths.insert(it->first);
        addAuthoredSites(*owner->stack, below, paths);
        for (const SdfPath& site : paths) {
            // Working a site over may drop the range itself.
            if (Range* live = range(id))
                reworkSite(*live, site, false);
        }
    }
}

void UsdArcDependencies::loadChanged(const SdfPath& stagePath, const std::vector<SdfPath>& paths)
{
    const ChangeScope scope(*this);
    // A snapshot: working a site over drops the sites below it.
    std::vector<std::pair<SdfPath, uint64_t>> sites;
    for (auto it = m_payloadSites.lower_bound({stagePath, 0}); it != m_payloadSites.end() && it->first.HasPrefix(stagePath);
         ++it)
        sites.push_back(*it);
    for (const SdfPath& path : paths) {
        for (auto it = m_payloadSites.lower_bound({path, 0}); it != m_payloadSites.end() && it->first == path; ++it)
            sites.push_back(*it);
    }
    for (const auto& [sitePath, id] : sites) {
        Range* owner = range(id);
        if (!owner)
            continue;
        const SdfPath path = owner->sourcePath(sitePath);
        const auto found = owner->sites.find(path);
        if (found != owner->sites.end() && found->second.loaded != m_cache.isIncluded(sitePath))
            reworkSite(*owner, path, false);
    }
}

std::vector<UsdArcDependencies::SiteKey> UsdArcDependencies::defaultPrimSitesOf(const LayerUse& use)
{
    std::vector<SiteKey> sites;
    sites.reserve(use.defaultPrimSites.size());
    for (const auto& [site, count] : use.defaultPrimSites)
        sites.push_back(site);
    // The ranges in the order they were made, each's sites in the order of
    // their paths: working them over does the same work in every run.
    std::sort(sites.begin(), sites.end(), [](const SiteKey& a, const SiteKey& b) {
        return a.range != b.range ? a.range < b.range : a.path < b.path;
    });
    return sites;
}

std::vector<SdfPath> UsdArcDependencies::defaultPrimChanged(const SdfLayer* layer)
{
    const ChangeScope scope(*this);
    const auto found = m_layers.find(layer);
    if (found == m_layers.end())
        return {};
    const SdfLayer* root = layer;
    return resolveAgain(defaultPrimSitesOf(found->second), [root](const Arc& arc) {
        return arc.viaDefaultPrim && arc.stack && arc.stack->root() == root;
    });
}

std::vector<SdfPath> UsdArcDependencies::stacksChanged(const SdfLayer* layer)
{
    const ChangeScope scope(*this);
    const auto found = m_layers.find(layer);
    if (found == m_layers.end())
        return {};
    // The ranges that hold the layer take the new stacks of their roots in
    // place, so that the ranges their arcs reach stay as long as the arcs
    // do (rather than all that lies below them being made again).
    const std::vector<SiteKey> sites = defaultPrimSitesOf(found->second);
    std::vector<uint64_t> stale;
    for (uint64_t id : found->second.ranges) {
        if (id != m_rootRange)
            stale.push_back(id);
    }
    // The layers that came into and went out of each old stack, found once
    // for the ranges that share it (the old one held, so that no new stack
    // takes its address meanwhile).
    struct Restacking
    {
        LayerStackPtr old;
        LayerStackPtr stack;
        std::vector<const SdfLayer*> came;
        std::vector<const SdfLayer*> went;
    };
    std::unordered_map<const LayerStack*, Restacking> restackings;
    std::vector<SdfPath> stagePaths;
    for (uint64_t id : stale) {
        Range* held = range(id);
        stagePaths.push_back(held->targetRoot);
        const auto [restacking, made] = restackings.try_emplace(held->stack.get());
        if (made) {
            Restacking& change = restacking->second;
            change.old = held->stack;
            change.stack = m_cache.layerStackFor(held->stack->root());
            countCompositionWork(held->stack->layers.size() + change.stack->layers.size());
            for (const SdfLayerRefPtr& came : change.stack->layers) {
                if (!held->stack->holds(came.get()))
                    change.came.push_back(came.get());
            }
            for (const SdfLayerRefPtr& went : held->stack->layers) {
                if (!change.stack->holds(went.get()))
                    change.went.push_back(went.get());
            }
        }
        const Restacking& change = restacking->second;
        if (change.stack == held->stack)
            continue;
        countCompositionWork(change.came.size() + change.went.size() + 1);
        for (const SdfLayer* came : change.came)
            use(came).hold(held->id, held->sourceRoot);
        for (const SdfLayer* went : change.went)
            releaseRange(went, held->id, held->sourceRoot);
        unfileStack(*held);
        held->stack = change.stack;
        fileStack(*held);
    }
    // Then the sites of each: their arcs as the new stacks compose them
    // (working one over may drop ranges).
    for (uint64_t id : stale) {
        Range* held = range(id);
        if (!held)
            continue;
        std::set<SdfPath> paths;
        for (const auto& [path, site] : held->sites)
            paths.insert(path);
        if (held->followsArcs())
            addAuthoredSites(*held->stack, held->sourceRoot, paths);
        for (const SdfPath& path : paths) {
            if (Range* live = range(id))
                reworkSite(*live, path, false);
        }
    }
    // The arcs that reach the ranges, and the arcs of their own sites, aim
    // at the new stacks.
    for (uint64_t id : stale) {
        Range* held = range(id);
        if (!held)
            continue;
        for (auto& [path, site] : held->sites)
            takeCurrentStacks(site);
        for (const auto& [key, count] : held->parents) {
            Range* parent = range(key.range);
            const auto site = parent ? parent->sites.find(key.path) : std::map<SdfPath, Site>::iterator();
            if (parent && site != parent->sites.end())
                takeCurrentStacks(site->second);
        }
    }
    // The root layers stay, and so do their default prims: the sites
    // naming them keep what their arcs resolved to, with the new stacks.
    for (const SiteKey& key : sites) {
        Range* owner = range(key.range);
        const auto site = owner ? owner->sites.find(key.path) : std::map<SdfPath, Site>::iterator();
        if (!owner || site == owner->sites.end())
            continue;
        takeCurrentStacks(site->second);
        stagePaths.push_back(site->second.stagePath);
    }
    complete();
    return stagePaths;
}

void UsdArcDependencies::takeCurrentStacks(Site& site)
{
    countCompositionWork(site.arcs.size());
    for (Arc& arc : site.arcs) {
        if (arc.stack && !arc.stack->current())
            arc.stack = m_cache.layerStackFor(arc.stack->root());
    }
}

const UsdArcDependencies::Arcs* UsdArcDependencies::arcsAt(uint64_t id, const SdfPath& path,
                                                                        bool* payloads) const
{
    *payloads = false;
    const Range* owner = range(id);
    if (!owner)
        return nullptr;
    const auto site = owner->sites.find(path);
    if (site == owner->sites.end())
        return nullptr;
    *payloads = site->second.payloads;
    return &site->second.arcs;
}

bool UsdArcDependencies::rootStackHolds(const SdfLayer* layer) const
{
    const Range* root = range(m_rootRange);
    return root && root->stack->holds(layer);
}

void UsdArcDependencies::fileStack(const Range& held)
{
    std::set<uint64_t>& ranges = m_stackRanges[held.stack.get()];
    if (ranges.empty()) {
        for (const SdfLayerRefPtr& layer : held.stack->layers)
            m_layerStacks[layer.get()].insert(held.stack.get());
    }
    ranges.insert(held.id);
}

void UsdArcDependencies::unfileStack(const Range& held)
{
    const auto filed = m_stackRanges.find(held.stack.get());
    if (filed == m_stackRanges.end())
        return;
    filed->second.erase(held.id);
    if (!filed->second.empty())
        return;
    m_stackRanges.erase(filed);
    for (const SdfLayerRefPtr& layer : held.stack->layers)
        unfileLayer(layer.get(), held.stack.get());
}

void UsdArcDependencies::unfileLayer(const SdfLayer* layer, const LayerStack* stack)
{
    const auto stacks = m_layerStacks.find(layer);
    if (stacks == m_layerStacks.end())
        return;
    stacks->second.erase(stack);
    if (stacks->second.empty())
        m_layerStacks.erase(stacks);
}

std::vector<const LayerStack*> UsdArcDependencies::stacksHolding(const SdfLayer* layer) const
{
    // Each stack once, however many ranges hold it, in the order of their
    // first ranges.
    std::vector<std::pair<uint64_t, const LayerStack*>> found;
    if (const auto stacks = m_layerStacks.find(layer); stacks != m_layerStacks.end()) {
        for (const LayerStack* stack : stacks->second) {
            countCompositionWork();
            const auto filed = m_stackRanges.find(stack);
            if (filed != m_stackRanges.end() && stack->holds(layer))
                found.emplace_back(*filed->second.begin(), stack);
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<const LayerStack*> stacks;
    stacks.reserve(found.size());
    for (const auto& [first, stack] : found)
        stacks.push_back(stack);
    return stacks;
}

std::vector<uint64_t> UsdArcDependencies::rangesOver(const LayerStack* stack) const
{
    const auto filed = m_stackRanges.find(stack);
    return filed == m_stackRanges.end() ? std::vector<uint64_t>()
                                        : std::vector<uint64_t>(filed->second.begin(), filed->second.end());
}

std::vector<UsdArcDependencies::RangePlace> UsdArcDependencies::rangePlaces(const SdfLayer* layer) const
{
    std::vector<RangePlace> places;
    const auto found = m_layers.find(layer);
    if (found == m_layers.end())
        return places;
    for (uint64_t id : found->second.ranges) {
        countCompositionWork();
        if (const Range* holding = range(id))
            places.push_back(RangePlace{id, holding->stack.get(), holding->sourceRoot, holding->targetRoot});
    }
    std::sort(places.begin(), places.end(), [](const RangePlace& a, const RangePlace& b) { return a.id < b.id; });
    return places;
}

std::vector<std::vector<UsdArcDependencies::RangePlace>>
UsdArcDependencies::stackLayersChanged(const std::vector<StackLayers>& changes)
{
    const ChangeScope scope(*this);
    // Every range holds what its stack holds now before any site is worked
    // over (which may drop ranges of the other stacks, letting go of their
    // stacks' layers): held or let go as a range made holds its stack's
    // layers, the layers' records read once per range root, whichever
    // ranges share it.
    std::vector<std::vector<RangePlace>> placed(changes.size());
    for (size_t c = 0; c < changes.size(); ++c) {
        const StackLayers& change = changes[c];
        // The stack is filed under the layers it holds now.
        if (m_stackRanges.count(change.stack)) {
            for (const SdfLayer* layer : change.came)
                m_layerStacks[layer].insert(change.stack);
            for (const SdfLayer* layer : change.went)
                unfileLayer(layer, change.stack);
        }
        std::vector<const SdfLayer*> layers(change.came);
        layers.insert(layers.end(), change.went.begin(), change.went.end());
        layers.insert(layers.end(), change.moved.begin(), change.moved.end());
        std::unordered_map<SdfPath, bool, SdfPath::Hash> recordsAt;
        for (uint64_t id : change.ranges) {
            const Range* held = range(id);
            if (!held)
                continue;
            for (const SdfLayer* layer : change.came)
                use(layer).hold(id, held->sourceRoot);
            for (const SdfLayer* layer : change.went)
                releaseRange(layer, id, held->sourceRoot);
            const auto [known, first] = recordsAt.try_emplace(held->sourceRoot, false);
            if (first) {
                countCompositionWork(layers.size());
                known->second = std::any_of(layers.begin(), layers.end(), [held](const SdfLayer* layer) {
                    return layer->GetPrimData(held->sourceRoot) != nullptr;
                });
            }
            // A layer holds records below the range's root only with one at it.
            if (known->second)
                placed[c].push_back(RangePlace{id, held->stack.get(), held->sourceRoot, held->targetRoot});
        }
    }
    // The sites the layers' records author below each range's root, with
    // the stack as it is now: the others author the same arcs as before.
    // The lists kept of the records at a site of the range hold no record
    // of a layer that came, or one of a layer that went: they are made
    // again when next needed.
    for (size_t c = 0; c < changes.size(); ++c) {
        std::vector<const SdfLayer*> layers(changes[c].came);
        layers.insert(layers.end(), changes[c].went.begin(), changes[c].went.end());
        layers.insert(layers.end(), changes[c].moved.begin(), changes[c].moved.end());
        for (const RangePlace& place : placed[c]) {
            std::set<SdfPath> paths;
            for (const SdfLayer* layer : layers) {
                const std::set<SdfPath>& sites = layer->GetArcSites();
                for (auto it = sites.lower_bound(place.sourceRoot); it != sites.end() && it->HasPrefix(place.sourceRoot);
                     ++it)
                    paths.insert(*it);
            }
            countCompositionWork(paths.size());
            if (Range* held = range(place.id)) {
                for (auto& [path, site] : held->sites) {
                    if (!site.surroundings)
                        continue;
                    countCompositionWork(layers.size());
                    const SdfPath& at = path;
                    if (std::any_of(layers.begin(), layers.end(),
                                    [&at](const SdfLayer* layer) { return layer->GetPrimData(at) != nullptr; }))
                        site.surroundings.reset();
                }
            }
            for (const SdfPath& path : paths) {
                // Working a site over may drop other ranges, this one too.
                if (Range* live = range(place.id))
                    reworkSite(*live, path, false);
            }
        }
    }
    return placed;
}

const std::unordered_set<uint64_t>* UsdArcDependencies::rangesOf(const SdfLayer* layer) const
{
    const auto found = m_layers.find(layer);
    return found == m_layers.end() || found->second.ranges.empty() ? nullptr : &found->second.ranges;
}

bool UsdArcDependencies::uses(const SdfLayer* layer) const
{
    return m_layers.count(layer) > 0;
}

std::vector<const SdfLayer*> UsdArcDependencies::usedLayers() const
{
    std::vector<const SdfLayer*> layers;
    layers.reserve(m_layers.size());
    for (const auto& [layer, use] : m_layers)
        layers.push_back(layer);
    // In the order they were made, rather than of their addresses.
    std::sort(layers.begin(), layers.end(), [](const SdfLayer* a, const SdfLayer* b) {
        return a->MadeAs() != b->MadeAs() ? a->MadeAs() < b->MadeAs() : std::less<const SdfLayer*>()(a, b);
    });
    return layers;
}

std::vector<LayerMapping> UsdArcDependencies::mappings(const SdfLayer* layer) const
{
    std::vector<LayerMapping> found;
    const auto use = m_layers.find(layer);
    if (use == m_layers.end())
        return found;
    found.reserve(use->second.ranges.size());
    for (uint64_t id : use->second.ranges) {
        const Range* holding = range(id);
        found.push_back(LayerMapping{holding->sourceRoot, holding->targetRoot});
    }
    return found;
}

std::vector<LayerMapping> UsdArcDependencies::mappingsAt(const SdfLayer* layer, const SdfPath& path, bool below) const
{
    if (!path.IsAbsolutePath())
        return mappings(layer);
    std::vector<LayerMapping> found;
    const auto use = m_layers.find(layer);
    if (use == m_layers.end())
        return found;
    const std::map<SdfPath, std::unordered_set<uint64_t>>& bySource = use->second.bySource;
    const auto add = [this, &found](const std::unordered_set<uint64_t>& ids) {
        for (uint64_t id : ids) {
            const Range* holding = range(id);
            found.push_back(LayerMapping{holding->sourceRoot, holding->targetRoot});
        }
    };
    // The path and its ancestors filed, the nearest first, found without a
    // step per level of a deep path: the last source not after a path is
    // the path, an ancestor of it, or a descendant of their common prefix
    // (a path's descendants follow it), whose filed ancestors are the ones
    // left to find.
    for (SdfPath at = path; !at.IsEmpty();) {
        auto filed = bySource.upper_bound(at);
        if (filed == bySource.begin())
            break;
        --filed;
        if (at.HasPrefix(filed->first)) {
            add(filed->second);
            at = filed->first.GetParentPath();
            continue;
        }
        SdfPath common = at.GetCommonPrefix(filed->first);
        if (common == at)
            break;
        at = std::move(common);
    }
    if (below) {
        for (auto filed = bySource.upper_bound(path); filed != bySource.end() && filed->first.HasPrefix(path); ++filed)
            add(filed->second);
    }
    return found;
}

std::vector<const SdfLayer*> UsdArcDependencies::takeChangedLayers()
{
    return std::exchange(m_changedLayers, {});
}

} // namespace Ptv::Usd::Detail
