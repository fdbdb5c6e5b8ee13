#include "platform/usd/UsdArcDependencies.h"

#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfPayload.h"
#include "platform/usd/SdfReference.h"
#include "platform/usd/SdfSpecData.h"
#include "platform/usd/UsdPrimCache.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace Ptv::Usd::Detail {

/// One arc site of a range.
struct UsdArcDependencies::Site
{
    SdfPath stagePath;
    /// The ranges its arcs reach.
    std::vector<uint64_t> ranges;
    /// The stacks whose root layer's default prim its arcs name (held, so
    /// that the layers stay while it waits for their default prim).
    std::vector<LayerStackPtr> defaultPrimStacks;
    bool payloads = false;
    /// Whether its payloads were followed.
    bool loaded = false;
};

/// A layer stack below `sourceRoot`, landing at `targetRoot` of the stage.
struct UsdArcDependencies::Range
{
    uint64_t id = 0;
    LayerStackPtr stack;
    SdfPath sourceRoot;
    SdfPath targetRoot;
    /// The sites the arcs that led here were reached through, at the depth
    /// of `sourceRoot`; none for the root range.
    std::vector<ArcSite> origins;
    /// The site whose arc reached it; range 0 for the root range.
    SiteKey parent;
    /// Its arc sites, by path.
    std::map<SdfPath, Site> sites;

    /// Whether its arcs are followed: the chain that led here is shorter
    /// than the depth limit.
    bool followsArcs() const { return origins.size() < PrimCache::maxArcDepth; }
    SdfPath sourcePath(const SdfPath& stagePath) const { return stagePath.ReplacePrefix(targetRoot, sourceRoot); }
};

size_t UsdArcDependencies::SiteKeyHash::operator()(const SiteKey& key) const
{
    return std::hash<uint64_t>()(key.range) * 31 + key.path.GetHash();
}

UsdArcDependencies::UsdArcDependencies(PrimCache& cache)
    : m_cache(cache)
{
}

UsdArcDependencies::~UsdArcDependencies() = default;

UsdArcDependencies::Range* UsdArcDependencies::range(uint64_t id) const
{
    const auto found = m_ranges.find(id);
    return found == m_ranges.end() ? nullptr : found->second.get();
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

void UsdArcDependencies::releaseRange(const SdfLayer* layer, uint64_t id)
{
    const auto found = m_layers.find(layer);
    if (found == m_layers.end())
        return;
    found->second.ranges.erase(id);
    forgetIfUnused(found);
}

void UsdArcDependencies::releaseDefaultPrimSite(const SdfLayer* layer, const SiteKey& site)
{
    const auto found = m_layers.find(layer);
    if (found == m_layers.end())
        return;
    found->second.defaultPrimSites.erase(site);
    forgetIfUnused(found);
}

void UsdArcDependencies::rebuild()
{
    for (const auto& [layer, use] : m_layers)
        m_changedLayers.push_back(layer);
    m_layers.clear();
    m_ranges.clear();
    m_payloadSites.clear();
    m_pending.clear();
    const SdfPath& root = SdfPath::AbsoluteRootPath();
    m_rootRange = addRange(m_cache.rootStack(), root, root, {}, SiteKey());
    completePending();
}

uint64_t UsdArcDependencies::addRange(LayerStackPtr stack, const SdfPath& sourceRoot, const SdfPath& targetRoot,
                                      std::vector<ArcSite> origins, const SiteKey& parent)
{
    auto made = std::make_unique<Range>();
    made->id = m_nextId++;
    made->stack = std::move(stack);
    made->sourceRoot = sourceRoot;
    made->targetRoot = targetRoot;
    made->origins = std::move(origins);
    made->parent = parent;
    for (const SdfLayerRefPtr& layer : made->stack->layers)
        use(layer.get()).ranges.insert(made->id);
    const uint64_t id = made->id;
    m_ranges.emplace(id, std::move(made));
    m_pending.push_back(id);
    return id;
}

void UsdArcDependencies::completePending()
{
    // A work list rather than recursion: each range listed may reach more.
    while (!m_pending.empty()) {
        Range* listed = range(m_pending.back());
        m_pending.pop_back();
        if (!listed || !listed->followsArcs())
            continue;
        std::vector<SdfPath> paths;
        for (const SdfLayerRefPtr& layer : listed->stack->layers) {
            const std::set<SdfPath>& sites = layer->GetArcSites();
            for (auto it = sites.lower_bound(listed->sourceRoot); it != sites.end() && it->HasPrefix(listed->sourceRoot);
                 ++it)
                paths.push_back(*it);
        }
        for (const SdfPath& path : paths) {
            if (!listed->sites.count(path))
                addSite(*listed, path);
        }
    }
}

void UsdArcDependencies::addSite(Range& owner, const SdfPath& path)
{
    Site& site = owner.sites[path];
    site.stagePath = path.ReplacePrefix(owner.sourceRoot, owner.targetRoot);
    const SiteKey key{owner.id, path};
    // The arcs of the site are reached through the sites that led to its
    // range and through the site itself.
    std::vector<ArcSite> through = ArcSite::movedTo(owner.origins, owner.sourceRoot, path);
    through.push_back(ArcSite{owner.stack->root(), path});
    const auto follow = [&](const std::string& assetPath, const SdfPath& primPath) {
        LayerStackPtr stack;
        SdfPath target;
        bool viaDefaultPrim = false;
        const bool resolved = m_cache.resolveArc(assetPath, primPath, owner.stack, &stack, &target, &viaDefaultPrim);
        if (stack && viaDefaultPrim) {
            // Told when the default prim changes, also while there is none.
            site.defaultPrimStacks.push_back(stack);
            use(stack->root()).defaultPrimSites.insert(key);
        }
        if (!resolved || ArcSite::cycles(through, stack->root(), target))
            return;
        site.ranges.push_back(addRange(stack, target, site.stagePath, through, key));
    };
    for (const SdfReference& reference : owner.stack->composedListOp(path, &PrimSpecData::references))
        follow(reference.GetAssetPath(), reference.GetPrimPath());
    const std::vector<SdfPayload> payloads = owner.stack->composedListOp(path, &PrimSpecData::payloads);
    site.payloads = !payloads.empty();
    if (!site.payloads)
        return;
    m_payloadSites.emplace(site.stagePath, owner.id);
    site.loaded = m_cache.isIncluded(site.stagePath);
    if (site.loaded) {
        for (const SdfPayload& payload : payloads)
            follow(payload.GetAssetPath(), payload.GetPrimPath());
    }
}

std::vector<uint64_t> UsdArcDependencies::unindexSite(const Range& owner, const SdfPath& path, Site& site)
{
    const SiteKey key{owner.id, path};
    for (const LayerStackPtr& stack : site.defaultPrimStacks)
        releaseDefaultPrimSite(stack->root(), key);
    if (site.payloads)
        m_payloadSites.erase({site.stagePath, owner.id});
    return std::move(site.ranges);
}

void UsdArcDependencies::dropSite(Range& owner, const SdfPath& path)
{
    const auto found = owner.sites.find(path);
    if (found == owner.sites.end())
        return;
    std::vector<uint64_t> reached = unindexSite(owner, path, found->second);
    owner.sites.erase(found);
    dropRanges(std::move(reached));
}

void UsdArcDependencies::dropRanges(std::vector<uint64_t> ranges)
{
    // A work list rather than recursion, as deep as the chains of arcs.
    while (!ranges.empty()) {
        const auto found = m_ranges.find(ranges.back());
        ranges.pop_back();
        if (found == m_ranges.end())
            continue;
        const std::unique_ptr<Range> dropped = std::move(found->second);
        m_ranges.erase(found);
        for (const SdfLayerRefPtr& layer : dropped->stack->layers)
            releaseRange(layer.get(), dropped->id);
        for (auto& [path, site] : dropped->sites) {
            for (uint64_t reached : unindexSite(*dropped, path, site))
                ranges.push_back(reached);
        }
    }
}

void UsdArcDependencies::reworkSite(Range& owner, const SdfPath& path)
{
    dropSite(owner, path);
    if (owner.followsArcs() && owner.stack->hasArcSite(path))
        addSite(owner, path);
    completePending();
}

std::vector<uint64_t> UsdArcDependencies::rangesHolding(const SdfLayer* layer) const
{
    const auto found = m_layers.find(layer);
    if (found == m_layers.end())
        return {};
    return std::vector<uint64_t>(found->second.ranges.begin(), found->second.ranges.end());
}

void UsdArcDependencies::arcsChanged(const SdfLayer* layer, const SdfPath& path)
{
    for (uint64_t id : rangesHolding(layer)) {
        Range* owner = range(id);
        if (owner && path.HasPrefix(owner->sourceRoot))
            reworkSite(*owner, path);
    }
}

void UsdArcDependencies::recordsChanged(const SdfLayer* layer, const SdfPath& path)
{
    for (uint64_t id : rangesHolding(layer)) {
        Range* owner = range(id);
        if (!owner)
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
        for (const SdfLayerRefPtr& stackLayer : owner->stack->layers) {
            const std::set<SdfPath>& sites = stackLayer->GetArcSites();
            for (auto it = sites.lower_bound(below); it != sites.end() && it->HasPrefix(below); ++it)
                paths.insert(*it);
        }
        for (const SdfPath& site : paths)
            reworkSite(*owner, site);
    }
}

void UsdArcDependencies::loadChanged(const SdfPath& stagePath, const std::vector<SdfPath>& paths)
{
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
            reworkSite(*owner, path);
    }
}

std::vector<SdfPath> UsdArcDependencies::reworkSites(const std::vector<SiteKey>& sites)
{
    std::vector<SdfPath> stagePaths;
    for (const SiteKey& key : sites) {
        Range* owner = range(key.range);
        if (!owner)
            continue;
        const auto site = owner->sites.find(key.path);
        if (site == owner->sites.end())
            continue;
        stagePaths.push_back(site->second.stagePath);
        reworkSite(*owner, key.path);
    }
    return stagePaths;
}

std::vector<SdfPath> UsdArcDependencies::defaultPrimChanged(const SdfLayer* layer)
{
    const auto found = m_layers.find(layer);
    if (found == m_layers.end())
        return {};
    return reworkSites(std::vector<SiteKey>(found->second.defaultPrimSites.begin(),
                                            found->second.defaultPrimSites.end()));
}

std::vector<SdfPath> UsdArcDependencies::stacksChanged(const SdfLayer* layer)
{
    const auto found = m_layers.find(layer);
    if (found == m_layers.end())
        return {};
    // The sites whose arcs reach a stack that holds the layer, or name its
    // default prim.
    std::vector<SiteKey> sites(found->second.defaultPrimSites.begin(), found->second.defaultPrimSites.end());
    for (uint64_t id : found->second.ranges) {
        if (const Range* reached = range(id); reached->parent.range != 0)
            sites.push_back(reached->parent);
    }
    return reworkSites(sites);
}

bool UsdArcDependencies::rootStackHolds(const SdfLayer* layer) const
{
    const Range* root = range(m_rootRange);
    return root && root->stack->holds(layer);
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

std::vector<const SdfLayer*> UsdArcDependencies::takeChangedLayers()
{
    return std::exchange(m_changedLayers, {});
}

} // namespace Ptv::Usd::Detail
