#include "platform/usd/UsdPrimCache.h"

#include "platform/usd/SdfFieldKeys.h"
#include "platform/usd/TfDiagnostic.h"
#include "platform/usd/UsdPrimFlags.h"
#include "platform/usd/UsdResolve.h"

#include <algorithm>
#include <unordered_set>

namespace Ptv::Usd::Detail {

namespace {

template <class T>
std::vector<T> composedListOp(const LayerStack& stack, const SdfPath& path, SdfListOp<T> PrimSpecData::*member)
{
    std::vector<T> items;
    for (auto layer = stack.layers.rbegin(); layer != stack.layers.rend(); ++layer) {
        if (const PrimSpecData* data = (*layer)->GetPrimData(path))
            (data->*member).ApplyOperations(&items);
    }
    return items;
}

/// The sites one namespace level down, below the name.
ArcSites childSites(const ArcSites& sites, const TfToken& name)
{
    if (!sites)
        return nullptr;
    auto child = std::make_shared<std::vector<ArcSite>>();
    child->reserve(sites->size());
    for (const ArcSite& site : *sites)
        child->push_back(ArcSite{site.layer, site.path.AppendChild(name)});
    return child;
}

/// The sites, given at the depth of `root`, at the depth of `path` (a path
/// at or below `root`).
std::vector<ArcSite> sitesAt(const std::vector<ArcSite>& sites, const SdfPath& root, const SdfPath& path)
{
    std::vector<ArcSite> moved;
    moved.reserve(sites.size() + 1);
    for (const ArcSite& site : sites)
        moved.push_back(ArcSite{site.layer, path.ReplacePrefix(root, site.path)});
    return moved;
}

/// Whether an arc to the target site, reached through the sites, would
/// compose a prim of one of them into its own namespace: the target lies
/// at, above or below one of them in the same layer stack.
bool arcCycles(const std::vector<ArcSite>& sites, const SdfLayer* layer, const SdfPath& target)
{
    return std::any_of(sites.begin(), sites.end(), [&](const ArcSite& site) {
        return site.layer == layer && (site.path.HasPrefix(target) || target.HasPrefix(site.path));
    });
}

std::string siteText(const SdfLayer* layer, const SdfPath& path)
{
    return "@" + (layer ? layer->GetIdentifier() : std::string()) + "@<" + path.GetString() + ">";
}

} // namespace

bool LayerStack::hasPrimSpec(const SdfPath& path) const
{
    for (const SdfLayerRefPtr& layer : layers) {
        if (layer->GetPrimData(path))
            return true;
    }
    return false;
}

bool LayerStack::current() const
{
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i]->GetSubLayerVersion() != versions[i])
            return false;
    }
    return true;
}

size_t PrimCache::NodeKeyHash::operator()(const NodeKey& key) const
{
    return std::hash<const void*>()(key.layer) * 31 + key.path.GetHash();
}

PrimCache::PrimCache(SdfLayerRefPtr rootLayer)
    : m_rootLayer(std::move(rootLayer))
{
}

PrimCache::~PrimCache()
{
    for (const auto& [address, layer] : m_followed) {
        if (SdfLayer* live = layer.get())
            live->RemoveChangeFollower(m_followOrder);
    }
}

void PrimCache::setFollower(const std::weak_ptr<LayerChangeFollower>& follower)
{
    const std::shared_ptr<LayerChangeFollower> held = follower.lock();
    m_follower = follower;
    m_followOrder = held ? held->followOrder() : 0;
    rebuildDependencies();
    followUsedLayers();
}

void PrimCache::followUsedLayers()
{
    const std::shared_ptr<LayerChangeFollower> follower = m_follower.lock();
    if (!follower)
        return;
    for (auto it = m_followed.begin(); it != m_followed.end();) {
        // A layer that went (the stacks hold every one in use) is let go
        // too, should another take its address.
        if (!it->second.IsExpired() && m_dependencies.count(it->first)) {
            ++it;
            continue;
        }
        if (SdfLayer* layer = it->second.get())
            layer->RemoveChangeFollower(m_followOrder);
        it = m_followed.erase(it);
    }
    for (const auto& [address, mappings] : m_dependencies) {
        if (m_followed.count(address))
            continue;
        // Every layer of the dependencies is held by a stack of m_stacks.
        SdfLayer* layer = const_cast<SdfLayer*>(address);
        layer->AddChangeFollower(follower);
        m_followed.emplace(address, SdfLayerHandle(layer));
    }
}

LayerStackPtr PrimCache::layerStackFor(const SdfLayer* layer)
{
    if (!layer)
        return nullptr;
    LayerStackPtr& cached = m_stacks[layer];
    if (cached && cached->current())
        return cached;
    auto stack = std::make_shared<LayerStack>();
    std::unordered_set<const SdfLayer*> visited;
    // Depth first, strongest first, with a list of layers still to visit
    // rather than recursion: a chain of sublayers may be deeper than the
    // stack.
    std::vector<SdfLayerRefPtr> pending{layer == m_rootLayer.get() ? m_rootLayer
                                                                   : SdfLayer::FindOrOpen(layer->GetIdentifier())};
    while (!pending.empty()) {
        SdfLayerRefPtr current = std::move(pending.back());
        pending.pop_back();
        if (!current || !visited.insert(current.get()).second)
            continue;
        const std::vector<std::string> subLayers = current->GetSubLayerPathList();
        for (auto identifier = subLayers.rbegin(); identifier != subLayers.rend(); ++identifier)
            pending.push_back(SdfLayer::FindOrOpen(*identifier));
        stack->versions.push_back(current->GetSubLayerVersion());
        stack->layers.push_back(std::move(current));
    }
    cached = stack;
    return cached;
}

LayerStackPtr PrimCache::rootStack()
{
    return layerStackFor(m_rootLayer.get());
}

std::unique_ptr<PrimEntry> PrimCache::makeRoot()
{
    auto root = std::make_unique<PrimEntry>();
    root->path = SdfPath::AbsoluteRootPath();
    root->exists = true;
    root->specifier = SdfSpecifierDef;
    root->flags = Usd_PrimActiveFlag | Usd_PrimLoadedFlag | Usd_PrimDefinedFlag | Usd_PrimHasDefiningSpecifierFlag;
    root->nodes.push_back(PrimNode{rootStack(), SdfPath::AbsoluteRootPath(), SdfPath::AbsoluteRootPath(),
                                   SdfPath::AbsoluteRootPath(), nullptr});
    return root;
}

const PrimEntry& PrimCache::root()
{
    if (!m_root) {
        m_root = makeRoot();
        m_index[m_root->path] = m_root.get();
    }
    return *m_root;
}

PrimEntry* PrimCache::entry(const SdfPath& path)
{
    if (path.IsAbsoluteRootPath())
        return const_cast<PrimEntry*>(&root());
    if (!path.IsAbsolutePath() || !path.IsAbsoluteRootOrPrimPath())
        return nullptr;
    auto found = m_index.find(path);
    if (found != m_index.end())
        return found->second;
    PrimEntry* parent = entry(path.GetParentPath());
    if (!parent || !parent->exists)
        return nullptr;
    return childEntry(*parent, path.GetNameToken());
}

const PrimEntry* PrimCache::find(const SdfPath& path)
{
    const PrimEntry* found = entry(path);
    return found && found->exists ? found : nullptr;
}

const PrimEntry* PrimCache::findChild(const PrimEntry& parent, const TfToken& name)
{
    if (!parent.exists)
        return nullptr;
    const PrimEntry* child = childEntry(const_cast<PrimEntry&>(parent), name);
    return child->exists ? child : nullptr;
}

PrimEntry* PrimCache::childEntry(PrimEntry& parent, const TfToken& name)
{
    auto found = parent.children.find(name);
    if (found != parent.children.end())
        return found->second.get();
    auto child = std::make_unique<PrimEntry>();
    child->path = parent.path.AppendChild(name);
    child->parent = &parent;
    compose(*child, parent);
    PrimEntry* raw = child.get();
    parent.children.emplace(name, std::move(child));
    m_index[raw->path] = raw;
    return raw;
}

bool PrimCache::resolveArc(const std::string& assetPath, const SdfPath& primPath, const LayerStackPtr& current,
                           LayerStackPtr* stack, SdfPath* target, bool* viaDefaultPrim)
{
    if (assetPath.empty()) {
        *stack = current;
    } else {
        SdfLayerRefPtr layer = SdfLayer::FindOrOpen(assetPath);
        *stack = layer ? layerStackFor(layer.get()) : nullptr;
    }
    if (!*stack || !(*stack)->root())
        return false;
    *viaDefaultPrim = primPath.IsEmpty();
    if (primPath.IsEmpty()) {
        const TfToken defaultPrim = (*stack)->root()->GetDefaultPrim();
        *target = SdfPath::AbsoluteRootPath().AppendChild(defaultPrim);
    } else {
        *target = primPath;
    }
    return target->IsAbsolutePath() && target->IsPrimPath() && !target->IsAbsoluteRootPath();
}

bool PrimCache::expandArcs(const PrimNode& node, PrimEntry& entry, ReachedNodes& reached, bool* hasPayload)
{
    bool added = false;
    // The sites this node's arcs are reached through: those that led to it,
    // then its own.
    std::vector<ArcSite> through = node.origins ? *node.origins : std::vector<ArcSite>();
    through.push_back(ArcSite{node.stack->root(), node.path});
    // A chain of arcs ends at the depth limit; a prim may have any number
    // of arcs side by side.
    const bool followArcs = through.size() <= maxArcDepth;
    ArcSites origins;
    const auto addArc = [&](const char* kind, const std::string& assetPath, const SdfPath& primPath) {
        if (!followArcs)
            return;
        LayerStackPtr stack;
        SdfPath target;
        bool viaDefaultPrim = false;
        if (!resolveArc(assetPath, primPath, node.stack, &stack, &target, &viaDefaultPrim)
            || !stack->hasPrimSpec(target))
            return;
        if (arcCycles(through, stack->root(), target)) {
            TfWarn("Composition cycle at <" + entry.path.GetString() + ">: the " + kind + " of "
                   + siteText(node.stack->root(), node.path) + " to " + siteText(stack->root(), target)
                   + " composes the prim into its own namespace; the arc is left out.");
            return;
        }
        if (!reached.insert(NodeKey{stack->root(), target}).second)
            return; // the same site reached twice
        if (!origins)
            origins = std::make_shared<const std::vector<ArcSite>>(through);
        entry.nodes.push_back(PrimNode{stack, target, target, entry.path, origins});
        added = true;
        const PrimNode arcNode = entry.nodes.back();
        expandArcs(arcNode, entry, reached, hasPayload);
    };
    for (const SdfReference& reference : composedListOp(*node.stack, node.path, &PrimSpecData::references))
        addArc("reference", reference.GetAssetPath(), reference.GetPrimPath());
    const std::vector<SdfPayload> payloads = composedListOp(*node.stack, node.path, &PrimSpecData::payloads);
    if (!payloads.empty()) {
        *hasPayload = true;
        if (isIncluded(entry.path)) {
            for (const SdfPayload& payload : payloads)
                addArc("payload", payload.GetAssetPath(), payload.GetPrimPath());
        }
    }
    return added;
}

void PrimCache::compose(PrimEntry& child, const PrimEntry& parent)
{
    if (!parent.exists || !parent.activeOwn)
        return;
    const TfToken& name = child.path.GetNameToken();
    bool directArcs = false;
    bool hasPayload = false;
    ReachedNodes reached;
    for (const PrimNode& parentNode : parent.nodes) {
        SdfPath path = parentNode.path.AppendChild(name);
        if (!parentNode.stack->hasPrimSpec(path))
            continue;
        PrimNode node{parentNode.stack, std::move(path), parentNode.sourceRoot, parentNode.targetRoot,
                      childSites(parentNode.origins, name)};
        reached.insert(NodeKey{node.stack->root(), node.path});
        child.nodes.push_back(node);
        if (expandArcs(node, child, reached, &hasPayload))
            directArcs = true;
    }
    child.exists = !child.nodes.empty();
    if (!child.exists)
        return;

    bool specifierFound = false;
    bool activeFound = false;
    bool instanceableFound = false;
    bool instanceable = false;
    forEachPrimSpec(child, [&](const PrimNode&, const SdfLayer&, const PrimSpecData& data) {
        if (!specifierFound && data.specifier != SdfSpecifierOver) {
            child.specifier = data.specifier;
            specifierFound = true;
        }
        if (child.typeName.IsEmpty() && !data.typeName.IsEmpty())
            child.typeName = data.typeName;
        if (!activeFound) {
            if (const VtValue* active = data.field(SdfFieldKeys->Active); active && active->IsHolding<bool>()) {
                child.activeOwn = active->UncheckedGet<bool>();
                activeFound = true;
            }
        }
        if (!instanceableFound) {
            if (const VtValue* value = data.field(SdfFieldKeys->Instanceable); value && value->IsHolding<bool>()) {
                instanceable = value->UncheckedGet<bool>();
                instanceableFound = true;
            }
        }
        return true;
    });

    uint32_t flags = 0;
    if (child.activeOwn && (parent.flags & Usd_PrimActiveFlag))
        flags |= Usd_PrimActiveFlag;
    const bool loadedOwn = !hasPayload || isIncluded(child.path);
    if (loadedOwn && (parent.flags & Usd_PrimLoadedFlag))
        flags |= Usd_PrimLoadedFlag;
    if (child.specifier != SdfSpecifierOver) {
        flags |= Usd_PrimHasDefiningSpecifierFlag;
        if (parent.flags & Usd_PrimDefinedFlag)
            flags |= Usd_PrimDefinedFlag;
    }
    if (child.specifier == SdfSpecifierClass || (parent.flags & Usd_PrimAbstractFlag))
        flags |= Usd_PrimAbstractFlag;
    if (instanceable && directArcs)
        flags |= Usd_PrimInstanceFlag;
    if (hasPayload)
        flags |= Usd_PrimHasPayloadFlag;
    if (parent.flags & (Usd_PrimInstanceFlag | Usd_PrimInstanceProxyFlag))
        flags |= Usd_PrimInstanceProxyFlag;
    child.flags = flags;
}

const OrderedTokenSet& PrimCache::childNames(const PrimEntry& constEntry)
{
    PrimEntry& entry = const_cast<PrimEntry&>(constEntry);
    if (entry.childrenValid)
        return entry.childNames;
    entry.childNames.clear();
    if (entry.exists && entry.activeOwn) {
        forEachPrimSpec(entry, [&entry](const PrimNode&, const SdfLayer&, const PrimSpecData& data) {
            for (const TfToken& name : data.children)
                entry.childNames.insert(name);
            return true;
        });
    }
    entry.childrenValid = true;
    return entry.childNames;
}

const PrimSpecData* PrimCache::childNameRecord(const PrimEntry& entry, const TfToken& name, int* position) const
{
    int visited = 0;
    const PrimSpecData* found = nullptr;
    forEachPrimSpec(entry, [&](const PrimNode&, const SdfLayer&, const PrimSpecData& data) {
        if (data.children.contains(name)) {
            found = &data;
            return false;
        }
        ++visited;
        return true;
    });
    *position = visited;
    return found;
}

void PrimCache::updateChildName(PrimEntry& parent, const TfToken& name)
{
    if (!parent.childrenValid)
        return;
    int source = 0;
    const PrimSpecData* record = parent.exists && parent.activeOwn ? childNameRecord(parent, name, &source) : nullptr;
    if (!record) {
        // Gone from every record: the others keep their order.
        parent.childNames.erase(name);
        return;
    }
    if (!parent.childNames.contains(name)) {
        // A new name goes last when its record lists it last and no weaker
        // record adds a name of its own.
        int lastSource = 0;
        if (parent.childNames.empty()
            || (record->children.back() == name && childNameRecord(parent, parent.childNames.back(), &lastSource)
                && lastSource <= source)) {
            parent.childNames.insert(name);
            return;
        }
    }
    // Its place may have moved: another record lists it too.
    parent.childrenValid = false;
}

void PrimCache::setUnloaded(const SdfPath& path, bool unloaded)
{
    // The paths at and below it follow one another in the set.
    auto below = m_unloaded.lower_bound(path);
    while (below != m_unloaded.end() && below->HasPrefix(path))
        below = m_unloaded.erase(below);
    if (!unloaded) {
        for (SdfPath ancestor = path; !ancestor.IsEmpty(); ancestor = ancestor.GetParentPath()) {
            m_unloaded.erase(ancestor);
            if (ancestor.IsAbsoluteRootPath())
                break;
        }
    }
    if (unloaded)
        m_unloaded.insert(path);
    ++m_loadVersion;
    // Payloads loaded or unloaded change the layers to follow.
    rebuildDependencies();
}

bool PrimCache::isIncluded(const SdfPath& stagePath) const
{
    if (m_unloaded.empty())
        return true;
    // The path or one of its ancestors unloaded: looked up one by one.
    for (SdfPath ancestor = stagePath; !ancestor.IsEmpty(); ancestor = ancestor.GetParentPath()) {
        if (m_unloaded.count(ancestor))
            return false;
        if (ancestor.IsAbsoluteRootPath())
            break;
    }
    return true;
}

void PrimCache::forgetIndex(PrimEntry& entry)
{
    m_index.erase(entry.path);
    for (auto& [name, child] : entry.children)
        forgetIndex(*child);
}

void PrimCache::invalidate(const SdfPath& stagePath, bool recordsChanged)
{
    if (stagePath.IsAbsoluteRootPath()) {
        invalidateAll();
        return;
    }
    if (!stagePath.IsAbsolutePath() || !stagePath.IsPrimPath())
        return;
    const TfToken& name = stagePath.GetNameToken();
    PrimEntry* parent = nullptr;
    if (auto found = m_index.find(stagePath); found != m_index.end()) {
        PrimEntry* entry = found->second;
        parent = entry->parent;
        forgetIndex(*entry);
        parent->children.erase(name);
    } else if (auto cached = m_index.find(stagePath.GetParentPath()); cached != m_index.end()) {
        parent = cached->second;
    }
    if (parent && recordsChanged)
        updateChildName(*parent, name);
}

void PrimCache::invalidateAll()
{
    m_index.clear();
    m_root.reset();
}

void PrimCache::visitDependencies(const LayerStackPtr& stack, const SdfPath& sourceRoot, const SdfPath& targetRoot,
                                  bool viaDefaultPrim, const std::vector<ArcSite>& origins)
{
    for (const SdfLayerRefPtr& layer : stack->layers)
        m_dependencies[layer.get()].push_back(Mapping{sourceRoot, targetRoot, viaDefaultPrim});
    if (origins.size() >= maxArcDepth)
        return;
    std::set<SdfPath> sites;
    for (const SdfLayerRefPtr& layer : stack->layers) {
        const std::set<SdfPath>& layerSites = layer->GetArcSites();
        for (auto it = layerSites.lower_bound(sourceRoot); it != layerSites.end() && it->HasPrefix(sourceRoot); ++it)
            sites.insert(*it);
    }
    for (const SdfPath& site : sites) {
        const SdfPath stageSite = site.ReplacePrefix(sourceRoot, targetRoot);
        // The arcs of the site are reached through the sites that led to
        // this stack and through the site itself; the composition leaves out
        // an arc back into their namespace, so the dependencies do too.
        std::vector<ArcSite> through = sitesAt(origins, sourceRoot, site);
        through.push_back(ArcSite{stack->root(), site});
        const auto follow = [&](const std::string& assetPath, const SdfPath& primPath) {
            LayerStackPtr targetStack;
            SdfPath target;
            bool viaDefault = false;
            if (!resolveArc(assetPath, primPath, stack, &targetStack, &target, &viaDefault))
                return;
            if (arcCycles(through, targetStack->root(), target))
                return;
            visitDependencies(targetStack, target, stageSite, viaDefault, through);
        };
        for (const SdfReference& reference : composedListOp(*stack, site, &PrimSpecData::references))
            follow(reference.GetAssetPath(), reference.GetPrimPath());
        if (isIncluded(stageSite)) {
            for (const SdfPayload& payload : composedListOp(*stack, site, &PrimSpecData::payloads))
                follow(payload.GetAssetPath(), payload.GetPrimPath());
        }
    }
}

void PrimCache::rebuildDependencies()
{
    if (m_dependenciesValid && m_dependenciesLoadVersion == m_loadVersion)
        return;
    m_dependencies.clear();
    visitDependencies(rootStack(), SdfPath::AbsoluteRootPath(), SdfPath::AbsoluteRootPath(), false, {});
    m_dependenciesValid = true;
    m_dependenciesLoadVersion = m_loadVersion;
    followUsedLayers();
}

bool PrimCache::usesLayer(const SdfLayer* layer)
{
    rebuildDependencies();
    return m_dependencies.count(layer) > 0;
}

std::vector<SdfLayerHandle> PrimCache::usedLayers()
{
    rebuildDependencies();
    std::vector<SdfLayerHandle> layers;
    std::unordered_set<const SdfLayer*> listed;
    for (const SdfLayerRefPtr& layer : rootStack()->layers) {
        if (listed.insert(layer.get()).second)
            layers.emplace_back(layer.get());
    }
    for (const auto& [layer, mappings] : m_dependencies) {
        if (listed.insert(layer).second)
            layers.emplace_back(const_cast<SdfLayer*>(layer));
    }
    return layers;
}

void PrimCache::applyChange(const LayerChange& change, std::vector<MappedChange>* out)
{
    rebuildDependencies();
    auto found = m_dependencies.find(change.layer);
    if (found == m_dependencies.end())
        return;
    if (change.kind == LayerChange::SublayerChange) {
        m_stacks.clear();
        m_dependenciesValid = false;
        invalidateAll();
        rebuildDependencies();
        out->push_back(MappedChange{SdfPath::AbsoluteRootPath(), true});
        return;
    }
    // Where the layer landed before the change and where it lands after
    // it: both namespaces may hold what the change altered.
    std::vector<Mapping> mappings = found->second;
    if (change.composition) {
        m_dependenciesValid = false;
        rebuildDependencies();
        // A place met twice is dropped twice, which costs nothing more.
        const auto after = m_dependencies.find(change.layer);
        if (after != m_dependencies.end())
            mappings.insert(mappings.end(), after->second.begin(), after->second.end());
    }
    for (const Mapping& mapping : mappings) {
        if (change.kind == LayerChange::LayerMetadataChange) {
            if (change.field == SdfFieldKeys->DefaultPrim && mapping.viaDefaultPrim) {
                invalidate(mapping.targetRoot);
                out->push_back(MappedChange{mapping.targetRoot, true});
            } else if (change.layer == m_rootLayer.get() && mapping.sourceRoot.IsAbsoluteRootPath()) {
                out->push_back(MappedChange{SdfPath::AbsoluteRootPath(), false});
            }
            continue;
        }
        if (!change.path.HasPrefix(mapping.sourceRoot))
            continue;
        const SdfPath stagePath = change.path.ReplacePrefix(mapping.sourceRoot, mapping.targetRoot);
        const bool resync = change.kind == LayerChange::PrimResync;
        // Records came, went or were replaced (rather than a field
        // changed); those of an arc's target itself are not the ones that
        // list the name of the prim it lands on.
        if (resync)
            invalidate(stagePath, change.field.IsEmpty() && change.path != mapping.sourceRoot);
        out->push_back(MappedChange{stagePath, resync});
    }
}

} // namespace Ptv::Usd::Detail
