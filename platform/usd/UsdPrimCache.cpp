#include "platform/usd/UsdPrimCache.h"

#include "platform/usd/SdfFieldKeys.h"
#include "platform/usd/TfDiagnostic.h"
#include "platform/usd/UsdPrimFlags.h"
#include "platform/usd/UsdResolve.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Ptv::Usd::Detail {

namespace {

std::string siteText(const SdfLayer* layer, const SdfPath& path)
{
    return "@" + (layer ? layer->GetIdentifier() : std::string()) + "@<" + path.GetString() + ">";
}

} // namespace

std::vector<ArcSite> ArcSite::movedTo(const std::vector<ArcSite>& sites, const SdfPath& root, const SdfPath& path)
{
    if (path == root)
        return sites;
    std::vector<ArcSite> moved;
    moved.reserve(sites.size() + 1);
    for (const ArcSite& site : sites)
        moved.push_back(ArcSite{site.layer, path.ReplacePrefix(root, site.path)});
    return moved;
}

bool ArcSite::cycles(const std::vector<ArcSite>& through, const SdfLayer* layer, const SdfPath& target)
{
    return std::any_of(through.begin(), through.end(), [&](const ArcSite& site) {
        return site.layer == layer && (site.path.HasPrefix(target) || target.HasPrefix(site.path));
    });
}

bool LayerStack::hasPrimSpec(const SdfPath& path) const
{
    return std::any_of(layers.begin(), layers.end(),
                       [&path](const SdfLayerRefPtr& layer) { return layer->GetPrimData(path) != nullptr; });
}

bool LayerStack::current() const
{
    // No sublayer list anywhere changed since the stack was last known
    // current: none of its own did.
    const uint64_t edits = SdfLayer::SubLayerEditCount();
    if (edits == currentAt)
        return true;
    auto version = versions.begin();
    for (auto layer = layers.begin(); layer != layers.end(); ++layer, ++version) {
        if ((*layer)->GetSubLayerVersion() != *version)
            return false;
    }
    currentAt = edits;
    return true;
}

bool LayerStack::noAwaitedOpens() const
{
    // A layer counted among those made is found by its identifier while it
    // lives: an identifier due that opens nothing opens nothing ever after.
    const uint64_t made = SdfLayer::LayersMade();
    while (!awaited.empty() && awaited.begin()->first <= made) {
        if (SdfLayer::Find(awaited.begin()->second.GetString()))
            return false;
        awaited.erase(awaited.begin());
    }
    return true;
}

void LayerStack::await(const TfToken& identifier)
{
    if (const uint64_t made = SdfLayer::MadeAs(identifier.GetString()))
        awaited.emplace(made, identifier);
}

void LayerStack::forget(const TfToken& identifier)
{
    const uint64_t made = SdfLayer::MadeAs(identifier.GetString());
    if (made == 0)
        return;
    const auto [first, last] = awaited.equal_range(made);
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second == identifier) {
            awaited.erase(entry);
            return;
        }
    }
}

void LayerStack::forgetList(const SdfLayer* layer)
{
    const auto marks = unopened.find(layer);
    if (marks == unopened.end())
        return;
    auto identifier = layer->SubLayerPaths().begin();
    for (auto mark = marks->second.begin(); mark != marks->second.end(); ++mark, ++identifier) {
        if (*mark == unopenedMark) {
            forget(*identifier);
        } else if (*mark == leftOutMark) {
            countLeftOut(SdfLayer::Find(identifier->GetString()).get(), false);
        }
    }
    unopened.erase(marks);
}

void LayerStack::countLeftOut(const SdfLayer* layer, bool inserted)
{
    if (inserted) {
        ++leftOut[layer];
        return;
    }
    const auto count = leftOut.find(layer);
    if (count != leftOut.end() && --count->second == 0)
        leftOut.erase(count);
}

size_t LayerStack::indexOf(const SdfLayer* layer) const
{
    if (!holds(layer))
        return layers.size();
    // A reference that owns nothing, to look the address up by.
    const SdfLayerRefPtr key(std::shared_ptr<SdfLayer>(std::shared_ptr<SdfLayer>(), const_cast<SdfLayer*>(layer)));
    const size_t index = layers.positionOf(key);
    return index == layers.npos ? layers.size() : index;
}

size_t LayerStack::subtreeEnd(size_t index) const
{
    const uint32_t depth = depths[index];
    if (depth == 0)
        return layers.size();
    size_t end = index + 1;
    for (auto deeper = depths.iteratorAt(index); ++deeper != depths.end() && *deeper > depth;)
        ++end;
    return end;
}

bool LayerStack::hasArcSite(const SdfPath& path) const
{
    return std::any_of(layers.begin(), layers.end(),
                       [&path](const SdfLayerRefPtr& layer) { return layer->GetArcSites().count(path) > 0; });
}

PrimEntry::~PrimEntry()
{
    // The descendants go before the prim, each before its parent, without
    // recursion: the hierarchy may be deeper than the stack. Taken out in
    // pre-order, destroyed in reverse.
    std::vector<std::unique_ptr<PrimEntry>> descendants;
    const auto takeChildren = [&descendants](PrimEntry& entry) {
        for (auto& [name, child] : entry.children) {
            if (child)
                descendants.push_back(std::move(child));
        }
    };
    takeChildren(*this);
    for (size_t i = 0; i < descendants.size(); ++i)
        takeChildren(*descendants[i]);
    while (!descendants.empty())
        descendants.pop_back();
}

size_t NodeKeyHash::operator()(const NodeKey& key) const
{
    return std::hash<const void*>()(key.layer) * 31 + key.path.GetHash();
}

PrimCache::PrimCache(SdfLayerRefPtr rootLayer)
    : m_rootLayer(std::move(rootLayer))
    , m_dependencies(*this)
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
    m_dependencies.rebuild();
    followUsedLayers();
}

void PrimCache::followUsedLayers()
{
    const std::vector<const SdfLayer*> changed = m_dependencies.takeChangedLayers();
    const std::shared_ptr<LayerChangeFollower> follower = m_follower.lock();
    if (!follower)
        return;
    for (const SdfLayer* address : changed) {
        const bool used = m_dependencies.uses(address);
        const auto followed = m_followed.find(address);
        // A layer that went is let go too, should another take its address.
        const bool following = followed != m_followed.end() && !followed->second.IsExpired();
        if (used && !following) {
            // A layer in use is held by a stack of the dependencies.
            SdfLayer* layer = const_cast<SdfLayer*>(address);
            layer->AddChangeFollower(follower);
            m_followed.insert_or_assign(address, SdfLayerHandle(layer));
        } else if (!used && followed != m_followed.end()) {
            if (SdfLayer* layer = followed->second.get())
                layer->RemoveChangeFollower(m_followOrder);
            m_followed.erase(followed);
        }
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
    stack->currentAt = SdfLayer::SubLayerEditCount();
    appendStack(*stack, layer == m_rootLayer.get() ? m_rootLayer : SdfLayer::FindOrOpen(layer->GetIdentifier()), 0);
    cached = stack;
    return cached;
}

void PrimCache::appendStack(LayerStack& stack, SdfLayerRefPtr top, uint32_t depth)
{
    // Depth first, strongest first, with a list of layers still to visit
    // rather than recursion: a chain of sublayers may be deeper than the
    // stack. A layer met again is left out, its listing marked.
    struct Pending
    {
        SdfLayerRefPtr layer;
        uint32_t level = 0;
        /// The layer listing it, its index and the listing's.
        const SdfLayer* owner = nullptr;
        size_t ownerAt = 0;
        size_t listing = 0;
    };
    std::vector<Pending> pending;
    pending.push_back(Pending{std::move(top), depth});
    while (!pending.empty()) {
        Pending next = std::move(pending.back());
        pending.pop_back();
        SdfLayerRefPtr& current = next.layer;
        const uint32_t level = next.level;
        if (!current)
            continue;
        if (!stack.members.insert(current.get()).second) {
            stack.repeats = true;
            if (next.owner) {
                auto marks = stack.unopened.find(next.owner);
                if (marks == stack.unopened.end()) {
                    marks = stack.unopened.emplace(next.owner, LayerStack::UnopenedMarks()).first;
                    marks->second.assignDefault(next.owner->GetNumSubLayerPaths());
                    stack.wholeLists[next.ownerAt] = false;
                }
                marks->second.set(next.listing, LayerStack::leftOutMark);
                stack.countLeftOut(current.get(), true);
            }
            continue;
        }
        const SdfLayer::SubLayerList& subLayers = current->SubLayerPaths();
        bool whole = true;
        size_t listing = subLayers.size();
        for (auto identifier = subLayers.rbegin(); identifier != subLayers.rend(); ++identifier) {
            pending.push_back(Pending{SdfLayer::FindOrOpen(identifier->GetString()), level + 1, current.get(),
                                      stack.layers.size(), --listing});
            whole = whole && pending.back().layer;
        }
        if (!whole) {
            // The list's first identifier was pushed last.
            LayerStack::UnopenedMarks marks;
            auto identifier = subLayers.begin();
            for (size_t i = 0; i < subLayers.size(); ++i, ++identifier) {
                const bool opened = bool(pending[pending.size() - 1 - i].layer);
                marks.push_back(opened ? 0 : LayerStack::unopenedMark);
                if (!opened)
                    stack.await(*identifier);
            }
            stack.unopened.insert_or_assign(current.get(), std::move(marks));
        }
        stack.wholeLists.push_back(whole);
        stack.nested += level > 1 ? 1 : 0;
        stack.versions.push_back(current->GetSubLayerVersion());
        stack.depths.push_back(level);
        stack.layers.push_back(std::move(current));
    }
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
    if (m_dependencies.rootRange() == 0)
        m_dependencies.rebuild();
    appendNode(*root, PrimNode{rootStack(), SdfPath::AbsoluteRootPath(), SdfPath::AbsoluteRootPath(),
                               SdfPath::AbsoluteRootPath(), m_dependencies.rootRange()});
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
    // Up to the nearest prim composed already, then down composing each
    // level: a loop rather than recursion, as deep as the namespace.
    std::vector<TfToken> below;
    PrimEntry* found = nullptr;
    for (SdfPath at = path; !found; at = at.GetParentPath()) {
        if (at.IsAbsoluteRootPath()) {
            found = const_cast<PrimEntry*>(&root());
        } else if (const auto cached = m_index.find(at); cached != m_index.end()) {
            found = cached->second;
        } else {
            below.push_back(at.GetNameToken());
        }
    }
    for (auto name = below.rbegin(); name != below.rend(); ++name) {
        if (!found->exists)
            return nullptr;
        found = childEntry(*found, *name);
    }
    return found;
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

void PrimCache::warnCycle(const PrimEntry& entry, const PrimNode& node, const UsdArcDependencies::Arc& arc)
{
    TfWarn("Composition cycle at <" + entry.path.GetString() + ">: the " + (arc.payload ? "payload" : "reference") + " of "
           + siteText(node.stack->root(), node.path) + " to " + siteText(arc.stack->root(), arc.target)
           + " composes the prim into its own namespace; the arc is left out.");
}

bool PrimCache::expandArcs(size_t index, PrimEntry& entry)
{
    // A copy: the nodes may move as arcs add more.
    const PrimNode node = entry.nodes[index];
    bool payloads = false;
    const UsdArcDependencies::Arcs* arcs = m_dependencies.arcsAt(node.range, node.path, &payloads);
    // At the depth limit the bookkeeping lists no site: payloads there still
    // make the prim one that has payloads.
    if (!arcs)
        payloads = node.stack->hasArcSite(node.path)
            && !node.stack->composedListOp(node.path, &PrimSpecData::payloads).empty();
    entry.nodes[index].payloads = payloads;
    entry.hasPayload = entry.hasPayload || payloads;
    if (!arcs)
        return false;
    bool added = false;
    for (const UsdArcDependencies::Arc& arc : *arcs) {
        if (!arc.resolved || !arc.stack->hasPrimSpec(arc.target))
            continue;
        if (arc.cycle) {
            warnCycle(entry, node, arc);
            continue;
        }
        if (arc.range == 0)
            continue; // a chain of arcs ends at the depth limit
        if (!entry.reached.insert(NodeKey{arc.stack->root(), arc.target}).second) {
            entry.reachedTwice = true;
            continue; // the same site reached twice
        }
        appendNode(entry, PrimNode{arc.stack, arc.target, arc.target, entry.path, arc.range, int32_t(index)});
        added = true;
        // As deep as the arc depth limit, which bounds the recursion.
        expandArcs(entry.nodes.size() - 1, entry);
    }
    return added;
}

namespace {

/// Takes from `data`, a record of the entry's node `index`, each opinion
/// `wanted` names and `open` says is still to be taken (given where the
/// entry's opinion of that kind comes from, -1 for nowhere).
template <typename Open>
void takeOpinions(PrimEntry& entry, size_t index, const PrimSpecData& data, OpinionSet wanted, const Open& open)
{
    if (wanted.specifier && open(entry.specifierFrom) && data.specifier != SdfSpecifierOver) {
        entry.specifier = data.specifier;
        entry.specifierFrom = int32_t(index);
    }
    if (wanted.type && open(entry.typeFrom) && !data.typeName.IsEmpty()) {
        entry.typeName = data.typeName;
        entry.typeFrom = int32_t(index);
    }
    if (wanted.active && open(entry.activeFrom)) {
        if (const VtValue* active = data.field(SdfFieldKeys->Active); active && active->IsHolding<bool>()) {
            entry.activeOwn = active->UncheckedGet<bool>();
            entry.activeFrom = int32_t(index);
        }
    }
    if (wanted.instanceable && open(entry.instanceableFrom)) {
        if (const VtValue* value = data.field(SdfFieldKeys->Instanceable); value && value->IsHolding<bool>()) {
            entry.instanceable = value->UncheckedGet<bool>();
            entry.instanceableFrom = int32_t(index);
        }
    }
}

} // namespace

void PrimCache::readOpinions(PrimEntry& entry, uint32_t from, OpinionSet wanted) const
{
    // Only the opinions wanted that are still missing are looked for, and
    // the nodes are read until those are found.
    const auto missing = [&entry, wanted]() {
        return (wanted.specifier && entry.specifierFrom < 0) || (wanted.type && entry.typeFrom < 0)
            || (wanted.active && entry.activeFrom < 0) || (wanted.instanceable && entry.instanceableFrom < 0);
    };
    for (uint32_t i = from; i != PrimNode::none && missing(); i = entry.nodes[i].next) {
        const PrimNode& node = entry.nodes[i];
        if (node.removed())
            continue;
        for (auto layer = node.stack->layers.begin(); layer != node.stack->layers.end() && missing(); ++layer) {
            const PrimSpecData* data = (*layer)->GetPrimData(node.path);
            if (!data)
                continue;
            takeOpinions(entry, i, *data, wanted, [](int32_t from) { return from < 0; });
        }
    }
}

uint32_t PrimCache::stateFlags(const PrimEntry& entry) const
{
    const uint32_t parentFlags = entry.parent ? entry.parent->flags : 0;
    uint32_t flags = 0;
    if (entry.activeOwn && (parentFlags & Usd_PrimActiveFlag))
        flags |= Usd_PrimActiveFlag;
    const bool loadedOwn = !entry.hasPayload || isIncluded(entry.path);
    if (loadedOwn && (parentFlags & Usd_PrimLoadedFlag))
        flags |= Usd_PrimLoadedFlag;
    if (entry.specifier != SdfSpecifierOver) {
        flags |= Usd_PrimHasDefiningSpecifierFlag;
        if (parentFlags & Usd_PrimDefinedFlag)
            flags |= Usd_PrimDefinedFlag;
    }
    if (entry.specifier == SdfSpecifierClass || (parentFlags & Usd_PrimAbstractFlag))
        flags |= Usd_PrimAbstractFlag;
    if (entry.instanceable && entry.directArcs)
        flags |= Usd_PrimInstanceFlag;
    if (entry.hasPayload)
        flags |= Usd_PrimHasPayloadFlag;
    if (parentFlags & (Usd_PrimInstanceFlag | Usd_PrimInstanceProxyFlag))
        flags |= Usd_PrimInstanceProxyFlag;
    return flags;
}

void PrimCache::compose(PrimEntry& child, PrimEntry& parent)
{
    if (!parent.exists || !parent.activeOwn)
        return;
    const TfToken& name = child.path.GetNameToken();
    // The parent's nodes whose records hold the child, strongest first,
    // kept with the parent's child names: those are made once and then
    // kept up to date edit by edit, so that composing each of many
    // children costs what its own nodes cost.
    if (!parent.childrenValid)
        childNames(parent);
    const auto kept = parent.childSources.find(name);
    if (kept == parent.childSources.end())
        return;
    const std::vector<uint32_t> sources = kept->second;
    for (const uint32_t index : sources) {
        const PrimNode& parentNode = parent.nodes[index];
        if (parentNode.removed())
            continue;
        appendNode(child, PrimNode{parentNode.stack, parentNode.path.AppendChild(name), parentNode.sourceRoot,
                                   parentNode.targetRoot, parentNode.range});
        child.reached.insert(NodeKey{child.nodes.back().stack->root(), child.nodes.back().path});
        if (expandArcs(child.nodes.size() - 1, child))
            child.directArcs = true;
    }
    child.exists = !child.nodes.empty();
    // The places reached are kept for arcs added later; a prim without
    // arcs needs none.
    if (child.nodes.size() < 2)
        child.reached.clear();
    if (!child.exists)
        return;
    readOpinions(child, child.firstNode);
    child.flags = stateFlags(child);
}

std::vector<TfToken> PrimCache::nodeChildNames(const PrimNode& node)
{
    std::vector<TfToken> names;
    if (node.removed())
        return names;
    for (const SdfLayerRefPtr& layer : node.stack->layers) {
        if (const PrimSpecData* data = layer->GetPrimData(node.path))
            names.insert(names.end(), data->children.begin(), data->children.end());
    }
    return names;
}

bool PrimCache::nodeListsChild(const PrimNode& node, const TfToken& name)
{
    if (node.removed())
        return false;
    for (const SdfLayerRefPtr& layer : node.stack->layers) {
        if (const PrimSpecData* data = layer->GetPrimData(node.path); data && data->children.contains(name))
            return true;
    }
    return false;
}

const OrderedTokenSet& PrimCache::childNames(const PrimEntry& constEntry)
{
    PrimEntry& entry = const_cast<PrimEntry&>(constEntry);
    if (entry.childrenValid && entry.childOrderValid)
        return entry.childNames;
    entry.childNames.clear();
    entry.childSources.clear();
    if (entry.exists && entry.activeOwn) {
        for (uint32_t i = entry.firstNode; i != PrimNode::none; i = entry.nodes[i].next) {
            for (const TfToken& name : nodeChildNames(entry.nodes[i])) {
                entry.childNames.insert(name);
                std::vector<uint32_t>& sources = entry.childSources[name];
                if (sources.empty() || sources.back() != i)
                    sources.push_back(uint32_t(i));
            }
        }
    }
    entry.childrenValid = true;
    entry.childOrderValid = true;
    return entry.childNames;
}

bool PrimCache::listsLast(const PrimNode& node, const TfToken& name)
{
    if (node.removed())
        return false;
    bool listed = false;
    for (const SdfLayerRefPtr& layer : node.stack->layers) {
        const PrimSpecData* data = layer->GetPrimData(node.path);
        if (!data || data->children.empty())
            continue;
        if (listed)
            return false; // a weaker record lists more names
        if (data->children.back() != name)
            return false;
        listed = true;
    }
    return listed;
}

void PrimCache::overrideOpinions(PrimEntry& entry, uint32_t begin, uint32_t end) const
{
    // The opinions found at or after the end, or not found, are the ones the
    // nodes in between may override; the first of them authoring one wins.
    const auto open = [&entry, end](int32_t from) {
        return from < 0 || (end != PrimNode::none && !entry.stronger(uint32_t(from), end));
    };
    for (uint32_t i = begin; i != end; i = entry.nodes[i].next) {
        const PrimNode& node = entry.nodes[i];
        if (node.removed())
            continue;
        for (const SdfLayerRefPtr& layer : node.stack->layers) {
            const PrimSpecData* data = layer->GetPrimData(node.path);
            if (!data)
                continue;
            takeOpinions(entry, i, *data, OpinionSet(), open);
        }
    }
}

void PrimCache::moveNodes(PrimEntry& entry, uint32_t from, uint32_t place)
{
    // The nodes from `from` on were made last: they end the strength order,
    // in the order of their ids. They are unlinked there and linked in
    // before the place, one after the other.
    const uint32_t before = entry.nodes[from].previous;
    entry.lastNode = before;
    if (before == PrimNode::none)
        entry.firstNode = PrimNode::none;
    else
        entry.nodes[before].next = PrimNode::none;
    uint32_t after = entry.nodes[place].previous;
    for (uint32_t node = from; node < entry.nodes.size(); ++node) {
        linkNodeAfter(entry, after, node);
        after = node;
    }
}

void PrimCache::linkNodeAfter(PrimEntry& entry, uint32_t after, uint32_t node)
{
    // Order keys lie in (0, end); a node put in between two others takes
    // the middle of their keys. When they leave no room, the nodes after
    // `after` are spread over the room up to the first node far enough:
    // the j-th one whose key lies more than j * j past `after`'s (taking
    // the end of the keys for the node after the last). That touches, in
    // all, a number of keys in the order of the logarithm of the nodes per
    // node put in, wherever the nodes go.
    constexpr uint64_t end = uint64_t(1) << 62;
    const auto keyOf = [&entry](uint32_t i) { return i == PrimNode::none ? end : entry.nodes[i].order; };
    const auto following = [&entry](uint32_t i) { return i == PrimNode::none ? entry.firstNode : entry.nodes[i].next; };
    const uint64_t base = after == PrimNode::none ? 0 : entry.nodes[after].order;
    const uint32_t first = following(after);
    if (keyOf(first) - base < 2) {
        uint64_t j = 1;
        uint32_t reach = first;
        for (;;) {
            const uint64_t room = keyOf(reach) - base;
            if (room > j * j) {
                uint32_t spread = first;
                for (uint64_t k = 1; k < j; ++k, spread = entry.nodes[spread].next)
                    entry.nodes[spread].order = base + uint64_t((unsigned __int128)room * k / j);
                break;
            }
            if (reach == PrimNode::none) {
                // No room up to the end: every key is made again, evenly.
                const uint64_t step = end / (entry.nodes.size() + 2);
                uint64_t key = 0;
                for (uint32_t i = entry.firstNode; i != PrimNode::none; i = entry.nodes[i].next)
                    entry.nodes[i].order = (key += step);
                linkNodeAfter(entry, after, node);
                return;
            }
            reach = entry.nodes[reach].next;
            ++j;
        }
    }
    PrimNode& linked = entry.nodes[node];
    linked.order = base + (keyOf(first) - base) / 2;
    linked.previous = after;
    linked.next = first;
    if (after == PrimNode::none)
        entry.firstNode = node;
    else
        entry.nodes[after].next = node;
    if (first == PrimNode::none)
        entry.lastNode = node;
    else
        entry.nodes[first].previous = node;
}

void PrimCache::appendNode(PrimEntry& entry, PrimNode node)
{
    if (node.madeBy < 0)
        entry.lastCarried = entry.nodes.size();
    entry.nodes.push_back(std::move(node));
    // Appended with room after the last key, so that nodes appended one by
    // one spread no keys.
    constexpr uint64_t appendGap = uint64_t(1) << 20;
    const uint32_t id = uint32_t(entry.nodes.size() - 1);
    const uint32_t last = entry.lastNode;
    if (last == PrimNode::none || entry.nodes[last].order < (uint64_t(1) << 61)) {
        PrimNode& appended = entry.nodes.back();
        appended.order = (last == PrimNode::none ? 0 : entry.nodes[last].order) + appendGap;
        appended.previous = last;
        appended.next = PrimNode::none;
        if (last == PrimNode::none)
            entry.firstNode = id;
        else
            entry.nodes[last].next = id;
        entry.lastNode = id;
    } else {
        linkNodeAfter(entry, last, id);
    }
    if (entry.nodeIndex == PrimEntry::NodeIndex::Kept
        && !entry.nodeOfRange.emplace(entry.nodes.back().range, uint32_t(entry.nodes.size() - 1)).second) {
        entry.nodeIndex = PrimEntry::NodeIndex::Unusable;
        entry.nodeOfRange.clear();
    }
}

void PrimCache::takeOutNode(PrimEntry& entry, size_t node)
{
    PrimNode& taken = entry.nodes[node];
    if (entry.nodeIndex == PrimEntry::NodeIndex::Kept)
        entry.nodeOfRange.erase(taken.range);
    taken.stack = nullptr;
    ++entry.removedNodes;
}

void PrimCache::indexNodes(PrimEntry& entry)
{
    constexpr size_t fewNodes = 16;
    if (entry.nodeIndex != PrimEntry::NodeIndex::None || entry.nodes.size() <= fewNodes)
        return;
    entry.nodeIndex = PrimEntry::NodeIndex::Kept;
    for (size_t i = 0; i < entry.nodes.size(); ++i) {
        if (!entry.nodes[i].removed() && !entry.nodeOfRange.emplace(entry.nodes[i].range, uint32_t(i)).second) {
            entry.nodeIndex = PrimEntry::NodeIndex::Unusable;
            entry.nodeOfRange.clear();
            return;
        }
    }
}

size_t PrimCache::nodeOf(PrimEntry& entry, uint64_t range)
{
    indexNodes(entry);
    if (entry.nodeIndex == PrimEntry::NodeIndex::Kept) {
        const auto found = entry.nodeOfRange.find(range);
        return found == entry.nodeOfRange.end() ? entry.nodes.size() : found->second;
    }
    for (uint32_t i = entry.firstNode; i != PrimNode::none; i = entry.nodes[i].next) {
        if (!entry.nodes[i].removed() && entry.nodes[i].range == range)
            return i;
    }
    return entry.nodes.size();
}

std::vector<uint32_t> PrimCache::nodesHolding(PrimEntry& entry, const SdfLayer* layer, const SdfPath& path)
{
    std::vector<uint32_t> found;
    const auto holds = [&](size_t i) {
        const PrimNode& node = entry.nodes[i];
        return !node.removed() && node.path == path && node.stack->holds(layer);
    };
    // A node lies in one range of the bookkeeping; on a prim of many nodes
    // the ranges that hold the layer tell its nodes.
    indexNodes(entry);
    const std::unordered_set<uint64_t>* ranges = m_dependencies.rangesOf(layer);
    if (entry.nodeIndex == PrimEntry::NodeIndex::Kept && (!ranges || ranges->size() < entry.nodes.size())) {
        if (ranges) {
            for (const uint64_t range : *ranges) {
                const auto node = entry.nodeOfRange.find(range);
                if (node != entry.nodeOfRange.end() && holds(node->second))
                    found.push_back(node->second);
            }
        }
        std::sort(found.begin(), found.end(), [&entry](uint32_t a, uint32_t b) { return entry.stronger(a, b); });
        return found;
    }
    for (uint32_t i = entry.firstNode; i != PrimNode::none; i = entry.nodes[i].next) {
        if (holds(i))
            found.push_back(i);
    }
    return found;
}

void PrimCache::updateChildName(PrimEntry& parent, const TfToken& name, const SdfLayer* layer,
                                const SdfPath& parentRecordPath)
{
    if (!parent.childrenValid || !parent.exists || !parent.activeOwn)
        return; // not kept, or lists no names whatever its records say
    // The nodes whose records the edit touched list the name or not now;
    // the others list it as before.
    const std::vector<uint32_t> touched = nodesHolding(parent, layer, parentRecordPath);
    std::vector<uint32_t>& sources = parent.childSources[name];
    const uint32_t frontBefore = sources.empty() ? UINT32_MAX : sources.front();
    const auto stronger = [&parent](uint32_t a, uint32_t b) { return parent.stronger(a, b); };
    for (const uint32_t i : touched) {
        const auto at = std::lower_bound(sources.begin(), sources.end(), i, stronger);
        const bool had = at != sources.end() && *at == i;
        const bool lists = nodeListsChild(parent.nodes[i], name);
        if (lists && !had)
            sources.insert(at, i);
        else if (!lists && had)
            sources.erase(at);
    }
    if (sources.empty()) {
        // Gone from every record: the others keep their order.
        parent.childSources.erase(name);
        parent.childNames.erase(name);
        return;
    }
    if (!parent.childOrderValid)
        return;
    const uint32_t front = sources.front();
    if (!parent.childNames.contains(name)) {
        // A new name goes last when the strongest node listing it lists it
        // last and no weaker node adds a name of its own.
        bool last = parent.childNames.empty();
        if (!last) {
            const auto lastSources = parent.childSources.find(parent.childNames.back());
            last = lastSources != parent.childSources.end() && !lastSources->second.empty()
                && !parent.stronger(front, lastSources->second.front());
        }
        if (last && listsLast(parent.nodes[front], name)) {
            parent.childNames.insert(name);
            return;
        }
        parent.childOrderValid = false;
        return;
    }
    // A name keeps its place while the strongest node listing it stays and
    // the edit did not touch it; else the order is made again when asked
    // for (the nodes of each name are kept).
    if (front != frontBefore || std::binary_search(touched.begin(), touched.end(), front, stronger))
        parent.childOrderValid = false;
}

uint32_t PrimCache::arcsEnd(const PrimEntry& entry, uint32_t node)
{
    // Depth first, a node's arcs follow it up to the first node made by a
    // node before it (or carried down from the parent).
    uint32_t end = entry.nodes[node].next;
    while (end != PrimNode::none && entry.nodes[end].madeBy >= 0
           && !entry.stronger(uint32_t(entry.nodes[end].madeBy), node))
        end = entry.nodes[end].next;
    return end;
}

bool PrimCache::updateArcs(PrimEntry& entry, const SdfLayer* layer, const SdfPath& recordPath)
{
    if (!entry.exists || entry.reachedTwice || entry.instanceable || !entry.parent)
        return false;
    // The one node whose records hold the list edited.
    const std::vector<uint32_t> holders = nodesHolding(entry, layer, recordPath);
    if (holders.size() != 1)
        return false;
    const size_t holder = holders.front();
    const PrimNode node = entry.nodes[holder];
    const UsdArcDependencies::SiteEdit* stepped = m_dependencies.steppedEdit(node.range, node.path);
    // Arcs matched against the nodes are added last: they are the weakest
    // opinions when the holder's arcs come last (as those of the last node
    // carried down from the parent do). Arcs put in step by step go where
    // they are told.
    if (!stepped && holder != entry.lastCarried && arcsEnd(entry, uint32_t(holder)) != PrimNode::none)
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
            const size_t made = range == 0 ? entry.nodes.size() : nodeOf(entry, range);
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
        const uint32_t end = arcsEnd(entry, uint32_t(first));
        for (uint32_t i = uint32_t(first); i != end; i = entry.nodes[i].next) {
            PrimNode& taken = entry.nodes[i];
            if (taken.removed())
                continue;
            if (taken.payloads)
                return false; // whether the prim has payloads changes
            for (TfToken& name : nodeChildNames(taken))
                namesGone.push_back(std::move(name));
            entry.reached.erase(NodeKey{taken.stack->root(), taken.path});
            takeOutNode(entry, i);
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
            warnCycle(entry, node, arc);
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
                const size_t made = nodeOf(entry, range);
                if (made < entry.nodes.size() && entry.nodes[made].madeBy == int32_t(holder)) {
                    place = uint32_t(made);
                    found = true;
                }
            }
            if (!found && holder != entry.lastCarried)
                place = arcsEnd(entry, uint32_t(holder));
        }
        const uint32_t before = uint32_t(entry.nodes.size());
        // A place reached already is left to the node reaching it first:
        // when that may come after the new nodes, the prim is composed
        // afresh.
        if (!entry.reached.insert(NodeKey{arc.stack->root(), arc.target}).second) {
            entry.reachedTwice = true;
            return place == PrimNode::none;
        }
        appendNode(entry, PrimNode{arc.stack, arc.target, arc.target, entry.path, arc.range, int32_t(holder)});
        expandArcs(entry.nodes.size() - 1, entry);
        if (place != PrimNode::none) {
            if (entry.reachedTwice)
                return false;
            moveNodes(entry, before, place);
        }
        const uint32_t count = uint32_t(entry.nodes.size()) - before;
        overrideOpinions(entry, before, place);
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
    readOpinions(entry, readFrom, reset);
    if (entry.specifier != specifier || entry.typeName != typeName || entry.activeOwn != active
        || entry.instanceable != instanceable || entry.hasPayload != hasPayload)
        return false;
    // The children whose nodes changed are composed again; the child names
    // follow the nodes that list them (the new nodes are the weakest).
    const auto dropChild = [&entry, this](const TfToken& name) {
        const auto child = entry.children.find(name);
        if (child != entry.children.end()) {
            forgetIndex(*child->second);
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
            for (const TfToken& name : nodeChildNames(entry.nodes[i])) {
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

SdfPath PrimCache::load(const SdfPath& stagePath)
{
    if (!stagePath.IsAbsolutePath() || !stagePath.IsAbsoluteRootOrPrimPath())
        return stagePath;
    const std::vector<SdfPath> ancestors = m_loadRules.load(stagePath);
    m_dependencies.loadChanged(stagePath, ancestors);
    followUsedLayers();
    // Below an ancestor that was not loaded, every prim may change.
    const SdfPath changed = ancestors.empty() ? stagePath : ancestors.front();
    invalidate(changed);
    return changed;
}

SdfPath PrimCache::unload(const SdfPath& stagePath)
{
    if (!stagePath.IsAbsolutePath() || !stagePath.IsAbsoluteRootOrPrimPath())
        return stagePath;
    m_loadRules.unload(stagePath);
    m_dependencies.loadChanged(stagePath, {});
    followUsedLayers();
    invalidate(stagePath);
    return stagePath;
}

void PrimCache::forgetIndex(PrimEntry& entry)
{
    std::vector<const PrimEntry*> pending{&entry};
    while (!pending.empty()) {
        const PrimEntry* current = pending.back();
        pending.pop_back();
        m_index.erase(current->path);
        for (const auto& [name, child] : current->children)
            pending.push_back(child.get());
    }
}

void PrimCache::invalidate(const SdfPath& stagePath, const LayerChange* recordsChange)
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
    if (parent && recordsChange)
        updateChildName(*parent, name, recordsChange->layer, recordsChange->path.GetParentPath());
}

void PrimCache::invalidateAll()
{
    m_index.clear();
    m_root.reset();
    m_rootNamesCounted = false;
}

void PrimCache::countRootNames(const LayerStack& stack)
{
    m_rootNames.clear();
    for (const SdfLayerRefPtr& layer : stack.layers) {
        for (const TfToken& name : layer->GetPrimData(SdfPath::AbsoluteRootPath())->children)
            ++m_rootNames[name];
    }
    m_rootNamesCounted = true;
    m_rootNamesStack = &stack;
}

size_t PrimCache::handedListing(const SdfLayer::SubLayerList& list, const LayerStack::UnopenedMarks* marks,
                                size_t index, bool inserted, const std::string& identifier)
{
    // The next listing of the identifier after the edited one, in the list
    // as it is now, and where it lay before the edit.
    const size_t now = list.positionOf(TfToken(identifier), inserted ? index + 1 : index, 0);
    if (now == SdfLayer::SubLayerList::npos)
        return size_t(-1);
    const size_t was = inserted ? now - 1 : now + 1;
    // Before the edit, the listings between took no place, and the next one
    // held the layer (put in) or was left out (taken out).
    const size_t from = inserted ? index : index + 1;
    if (!marks)
        return inserted && was == from ? now : size_t(-1);
    if (marks->weightBefore(was) - marks->weightBefore(from) != was - from)
        return size_t(-1);
    const unsigned char mark = (*marks)[was];
    return mark == (inserted ? 0 : LayerStack::leftOutMark) ? now : size_t(-1);
}

bool PrimCache::placeSublayerStep(const LayerStack& stack, const LayerChange& change, SublayerStep* step)
{
    if (change.subLayerIndex < 0 || !change.subLayerPath)
        return false;
    const SdfLayer* edited = change.layer;
    const size_t at = stack.indexOf(edited);
    if (at == stack.layers.size() || edited->GetSubLayerVersion() != stack.versions[at] + 1)
        return false;
    // The other layers' lists are as they were, unless some list elsewhere
    // changed since the stack was known current.
    const uint64_t edits = SdfLayer::SubLayerEditCount();
    if (edits != stack.currentAt + 1) {
        auto version = stack.versions.begin();
        size_t i = 0;
        for (auto layer = stack.layers.begin(); layer != stack.layers.end(); ++layer, ++version, ++i) {
            if (i != at && (*layer)->GetSubLayerVersion() != *version)
                return false;
        }
    }
    // Where the entry's sublayers begin in the stack: after the sublayers
    // of the layers listed before it. Each layer held once, the layers the
    // list names are the edited layer's own sublayers, in its order; an
    // identifier that opened no layer has no place in the stack, and the
    // list's marks count those before a place over the blocks.
    const SdfLayer::SubLayerList& list = edited->SubLayerPaths();
    const size_t index = size_t(change.subLayerIndex);
    const bool inserted = change.subLayerInserted;
    const size_t listed = inserted ? list.size() - 1 : list.size() + 1;
    if (index > listed || (!inserted && index == listed))
        return false;
    const LayerStack::UnopenedMarks* marks = nullptr;
    if (!stack.wholeLists[at]) {
        const auto found = stack.unopened.find(edited);
        if (found == stack.unopened.end() || found->second.size() != listed)
            return false;
        marks = &found->second;
    }
    // An identifier that opened no layer may open one made since: a stack
    // built anew holds it then.
    if (!stack.noAwaitedOpens())
        return false;
    // The layers listed before the entry, and in all.
    const size_t before = marks ? index - marks->weightBefore(index) : index;
    const size_t held = marks ? listed - marks->weightBefore(listed) : listed;
    const unsigned char takenMark = !inserted && marks ? (*marks)[index] : 0;
    const bool unopenedTaken = takenMark == LayerStack::unopenedMark;
    const uint32_t childDepth = stack.depths[at] + 1;
    size_t position = 0;
    if (at == 0) {
        // The root's sublayers are the layers one deep.
        position = stack.nested == 0 ? 1 + before : stack.depths.positionOfWeight(before);
    } else if (before < held) {
        // Its sublayers are the layers one deeper that follow it before any
        // layer as shallow as it: its n-th is the n-th layer one deeper
        // after it.
        position = stack.depths.positionOf(childDepth, at + 1, before);
        if (position >= stack.layers.size())
            return false;
    } else if (before == 0) {
        position = at + 1;
    } else {
        // After its last one: where that one's own sublayers end.
        const size_t last = stack.depths.positionOf(childDepth, at + 1, before - 1);
        position = last < stack.layers.size() ? stack.subtreeEnd(last) : 0;
    }
    if (position <= at || position > stack.layers.size())
        return false;
    // The layers that come or go, held until the prims are brought up to
    // date.
    LayerStack& part = step->part;
    SdfLayerRefPtr entry = SdfLayer::FindOrOpen(*change.subLayerPath);
    const SdfLayer* leftOut = nullptr;
    if (unopenedTaken) {
        if (entry)
            return false;
    } else if (takenMark == LayerStack::leftOutMark) {
        if (!entry || !stack.holds(entry.get()))
            return false;
        leftOut = entry.get();
    } else if (inserted && entry && stack.holds(entry.get())) {
        // Listed again: left out when the stack meets it before the place
        // (a cycle too); taken over from the listing after it when that
        // holds it with only listings taking no place between; else it
        // would move here.
        const size_t held = stack.indexOf(entry.get());
        if (held == position) {
            const size_t other = handedListing(list, marks, index, true, *change.subLayerPath);
            if (other == size_t(-1) || stack.depths[position] != childDepth)
                return false;
            step->handedAt = other;
            step->handed = entry.get();
        } else if (held > position) {
            return false;
        } else {
            leftOut = entry.get();
        }
    } else if (inserted) {
        if (entry) {
            appendStack(part, entry, childDepth);
            if (part.repeats)
                return false;
            for (const SdfLayerRefPtr& layer : part.layers) {
                if (stack.holds(layer.get()))
                    return false; // met twice: the stack is built again
            }
        }
    } else {
        if (!entry || position >= stack.layers.size() || stack.layers[position] != entry)
            return false;
        // Listed again next to it (only listings taking no place between):
        // that listing takes the layer over where it is, unless a listing
        // between names one of the layer's own sublayers, which it would
        // meet first then.
        if (stack.leftOut.count(entry.get())) {
            const size_t other = handedListing(list, marks, index, false, *change.subLayerPath);
            if (other != size_t(-1) && (other == index || stack.subtreeEnd(position) == position + 1)) {
                step->handedAt = other;
                step->handed = entry.get();
            }
        }
        const size_t end = step->handed ? position : stack.subtreeEnd(position);
        auto layer = stack.layers.iteratorAt(position);
        for (size_t i = position; i < end; ++i, ++layer) {
            // A listing left out elsewhere would take the layer's place.
            if (stack.leftOut.count(layer->get()))
                return false;
            part.layers.push_back(*layer);
        }
    }
    step->position = position;
    step->at = at;
    step->named = entry != nullptr;
    step->unopened = unopenedTaken;
    step->leftOut = leftOut;
    return true;
}

void PrimCache::takeSublayerStep(LayerStack& stack, const LayerChange& change, const SublayerStep& step)
{
    const SdfLayer* edited = change.layer;
    const LayerStack& part = step.part;
    const size_t position = step.position;
    const size_t at = step.at;
    const bool inserted = change.subLayerInserted;
    const uint64_t edits = SdfLayer::SubLayerEditCount();
    const size_t from = position;
    const size_t to = position + part.layers.size();
    if (inserted) {
        stack.layers.insert(from, part.layers.begin(), part.layers.end());
        stack.versions.insert(from, part.versions.begin(), part.versions.end());
        stack.depths.insert(from, part.depths.begin(), part.depths.end());
        stack.wholeLists.insert(from, part.wholeLists.begin(), part.wholeLists.end());
        for (const SdfLayerRefPtr& layer : part.layers)
            stack.members.insert(layer.get());
        stack.nested += part.nested;
        for (const auto& [layer, marks] : part.unopened)
            stack.unopened.insert_or_assign(layer, marks);
        stack.awaited.insert(part.awaited.begin(), part.awaited.end());
    } else {
        if (from < to) {
            auto depth = stack.depths.iteratorAt(from);
            for (size_t i = from; i < to; ++i, ++depth)
                stack.nested -= *depth > 1 ? 1 : 0;
        }
        stack.layers.erase(from, to);
        stack.versions.erase(from, to);
        stack.depths.erase(from, to);
        stack.wholeLists.erase(from, to);
        for (const SdfLayerRefPtr& layer : part.layers) {
            stack.members.erase(layer.get());
            stack.forgetList(layer.get());
        }
    }
    stack.versions[at] = edited->GetSubLayerVersion();
    // An identifier that names no layer makes the list one with marks (all
    // listed before it named layers); one such taken out may leave none,
    // which a stack built anew finds.
    const size_t index = size_t(change.subLayerIndex);
    const unsigned char mark = !step.named ? LayerStack::unopenedMark : step.leftOut ? LayerStack::leftOutMark : 0;
    auto marks = stack.unopened.find(edited);
    if (inserted && (mark != 0 || step.handed) && marks == stack.unopened.end()) {
        marks = stack.unopened.emplace(edited, LayerStack::UnopenedMarks()).first;
        marks->second.assignDefault(edited->GetNumSubLayerPaths() - 1);
        stack.wholeLists[at] = false;
    }
    if (marks != stack.unopened.end()) {
        if (inserted)
            marks->second.insert(index, mark);
        else
            marks->second.erase(index);
        // The listing next to it was given the layer or gave it up.
        if (step.handed)
            marks->second.set(step.handedAt, inserted ? LayerStack::leftOutMark : 0);
    }
    if (step.handed)
        stack.countLeftOut(step.handed, inserted);
    if (inserted && !step.named)
        stack.await(TfToken(*change.subLayerPath));
    if (step.unopened)
        stack.forget(TfToken(*change.subLayerPath));
    if (step.leftOut)
        stack.countLeftOut(step.leftOut, inserted);
    stack.currentAt = edits;
}

bool PrimCache::stepRootStack(const LayerChange& change, std::vector<MappedChange>* out)
{
    if (change.subLayerIndex < 0 || !change.subLayerPath)
        return false;
    const auto cached = m_stacks.find(m_rootLayer.get());
    if (cached == m_stacks.end() || !cached->second)
        return false;
    // The stack is edited in place: the prims' nodes, the bookkeeping's root
    // range and this table share it, and no other range holds the edited
    // layer (so no other stack is this one).
    const LayerStackPtr held = cached->second;
    LayerStack& stack = const_cast<LayerStack&>(*held);
    const SdfLayer* edited = change.layer;
    if (!m_dependencies.rootRangeAloneHolds(edited, &stack))
        return false;
    SublayerStep step;
    if (!placeSublayerStep(stack, change, &step))
        return false;
    const LayerStack& part = step.part;
    const size_t position = step.position;
    const bool inserted = change.subLayerInserted;
    // Counted before the stack changes, when the names are kept.
    const bool names = m_root && m_root->childrenValid;
    if (names && !part.layers.empty() && !inserted
        && (!m_rootNamesCounted || m_rootNamesStack != &stack))
        countRootNames(stack);
    takeSublayerStep(stack, change, step);
    // The bookkeeping: the layers that came or went, and their arc sites.
    std::vector<const SdfLayer*> layers;
    layers.reserve(part.layers.size());
    for (const SdfLayerRefPtr& layer : part.layers)
        layers.push_back(layer.get());
    m_dependencies.rootLayersChanged(inserted ? layers : std::vector<const SdfLayer*>(),
                                     inserted ? std::vector<const SdfLayer*>() : layers);
    // The prims at the top of the layers' namespaces came, went or changed
    // (all their records came or went at once); no other prim did.
    const bool weakest = position + (inserted ? part.layers.size() : 0) == stack.layers.size();
    std::vector<TfToken> tops;
    std::unordered_set<TfToken, TfToken::HashFunctor> met;
    for (const SdfLayerRefPtr& layer : part.layers) {
        for (const TfToken& name : layer->GetPrimData(SdfPath::AbsoluteRootPath())->children) {
            if (met.insert(name).second)
                tops.push_back(name);
            if (m_rootNamesCounted && m_rootNamesStack == &stack) {
                uint32_t& count = m_rootNames[name];
                count = inserted ? count + 1 : count - 1;
            }
        }
    }
    if (names) {
        PrimEntry& root = *m_root;
        for (const TfToken& name : tops) {
            if (inserted) {
                // A name listed first by weaker layers than any other goes
                // last; any other new first listing moves names.
                if (!root.childNames.contains(name)) {
                    root.childNames.insert(name);
                    root.childSources[name].push_back(0);
                    if (!weakest)
                        root.childOrderValid = false;
                } else if (!weakest) {
                    root.childOrderValid = false;
                }
            } else if (m_rootNames[name] == 0) {
                m_rootNames.erase(name);
                root.childNames.erase(name);
                root.childSources.erase(name);
            } else {
                // Still listed: its strongest listing may have gone.
                root.childOrderValid = false;
            }
        }
    }
    if (m_rootNamesCounted && m_rootNamesStack == &stack) {
        for (const TfToken& name : tops) {
            if (const auto count = m_rootNames.find(name); count != m_rootNames.end() && count->second == 0)
                m_rootNames.erase(count);
        }
    }
    const SdfPath& absoluteRoot = SdfPath::AbsoluteRootPath();
    for (const TfToken& name : tops) {
        const SdfPath path = absoluteRoot.AppendChild(name);
        invalidate(path);
        out->push_back(MappedChange{path, true});
    }
    out->push_back(MappedChange{absoluteRoot, false});
    return true;
}

bool PrimCache::stepArcStack(const LayerChange& change, std::vector<MappedChange>* out)
{
    if (change.subLayerIndex < 0 || !change.subLayerPath || m_dependencies.rootStackHolds(change.layer))
        return false;
    const std::vector<UsdArcDependencies::RangePlace> places = m_dependencies.rangesSharingStack(change.layer);
    if (places.empty())
        return false;
    // The stack is edited in place: the ranges, the arcs that reach it, the
    // prims' nodes and this table share it.
    const auto cached = m_stacks.find(places.front().stack->root());
    if (cached == m_stacks.end() || cached->second.get() != places.front().stack)
        return false;
    const LayerStackPtr held = cached->second;
    LayerStack& stack = const_cast<LayerStack&>(*held);
    SublayerStep step;
    if (!placeSublayerStep(stack, change, &step))
        return false;
    // Layers that author arcs would change the ranges' sites and the prims'
    // nodes: the stack is built again then.
    for (const SdfLayerRefPtr& layer : step.part.layers) {
        if (!layer->GetArcSites().empty())
            return false;
    }
    takeSublayerStep(stack, change, step);
    std::vector<const SdfLayer*> layers;
    layers.reserve(step.part.layers.size());
    for (const SdfLayerRefPtr& layer : step.part.layers)
        layers.push_back(layer.get());
    std::vector<uint64_t> ids;
    for (const UsdArcDependencies::RangePlace& place : places)
        ids.push_back(place.id);
    const bool inserted = change.subLayerInserted;
    m_dependencies.stackLayersChanged(ids, inserted ? layers : std::vector<const SdfLayer*>(),
                                      inserted ? std::vector<const SdfLayer*>() : layers);
    for (const UsdArcDependencies::RangePlace& place : places) {
        // The records of the layers at the range's root land on the prim
        // that authors the arc; their children's prims are composed afresh.
        std::vector<const PrimSpecData*> records;
        for (const SdfLayerRefPtr& layer : step.part.layers) {
            if (const PrimSpecData* data = layer->GetPrimData(place.sourceRoot))
                records.push_back(data);
        }
        if (records.empty())
            continue;
        out->push_back(MappedChange{place.targetRoot, true});
        const auto found = m_index.find(place.targetRoot);
        if (found == m_index.end())
            continue;
        PrimEntry& entry = *found->second;
        // The one node of the range (a prim reaching it twice is composed
        // afresh).
        size_t node = entry.nodes.size();
        size_t count = 0;
        for (size_t i = 0; i < entry.nodes.size() && count < 2; ++i) {
            if (!entry.nodes[i].removed() && entry.nodes[i].range == place.id) {
                node = count == 0 ? i : node;
                ++count;
            }
        }
        if (count != 1 || entry.nodes[node].path != place.sourceRoot) {
            invalidate(place.targetRoot);
            continue;
        }
        // The kinds of opinions the layers author, read again from the node
        // on where the node (or a weaker one) gave them or, with layers that
        // came, none was found.
        OpinionSet authored{false, false, false, false};
        bool children = false;
        for (const PrimSpecData* data : records) {
            authored.specifier = authored.specifier || data->specifier != SdfSpecifierOver;
            authored.type = authored.type || !data->typeName.IsEmpty();
            authored.active = authored.active || data->field(SdfFieldKeys->Active);
            authored.instanceable = authored.instanceable || data->field(SdfFieldKeys->Instanceable);
            children = children || !data->children.empty();
        }
        const auto reread = [node, inserted](int32_t from) {
            return inserted ? from < 0 || size_t(from) >= node : from >= 0 && size_t(from) == node;
        };
        const bool wasActive = entry.activeOwn;
        const bool wasInstanceable = entry.instanceable;
        const SdfSpecifier wasSpecifier = entry.specifier;
        OpinionSet wanted{false, false, false, false};
        if (authored.specifier && reread(entry.specifierFrom)) {
            wanted.specifier = true;
            entry.specifierFrom = -1;
            entry.specifier = SdfSpecifierOver;
        }
        if (authored.type && reread(entry.typeFrom)) {
            wanted.type = true;
            entry.typeFrom = -1;
            entry.typeName = TfToken();
        }
        if (authored.active && reread(entry.activeFrom)) {
            wanted.active = true;
            entry.activeFrom = -1;
            entry.activeOwn = true;
        }
        if (authored.instanceable && reread(entry.instanceableFrom)) {
            wanted.instanceable = true;
            entry.instanceableFrom = -1;
            entry.instanceable = false;
        }
        readOpinions(entry, node, wanted);
        // What the prim's descendants inherit changed: they are composed
        // afresh with it.
        if (entry.activeOwn != wasActive || entry.instanceable != wasInstanceable || entry.specifier != wasSpecifier
            || stateFlags(entry) != entry.flags) {
            invalidate(place.targetRoot);
            continue;
        }
        if (!children)
            continue;
        entry.childrenValid = false;
        entry.childOrderValid = false;
        std::unordered_set<TfToken, TfToken::HashFunctor> met;
        for (const PrimSpecData* data : records) {
            for (const TfToken& name : data->children) {
                if (!met.insert(name).second)
                    continue;
                const SdfPath path = place.targetRoot.AppendChild(name);
                invalidate(path);
                out->push_back(MappedChange{path, true});
            }
        }
    }
    return true;
}

std::vector<SdfLayerHandle> PrimCache::usedLayers()
{
    std::vector<SdfLayerHandle> layers;
    std::unordered_set<const SdfLayer*> listed;
    for (const SdfLayerRefPtr& layer : rootStack()->layers) {
        if (listed.insert(layer.get()).second)
            layers.emplace_back(layer.get());
    }
    for (const SdfLayer* layer : m_dependencies.usedLayers()) {
        if (listed.insert(layer).second)
            layers.emplace_back(const_cast<SdfLayer*>(layer));
    }
    return layers;
}

void PrimCache::applyChange(const LayerChange& change, std::vector<MappedChange>* out)
{
    if (!m_dependencies.uses(change.layer))
        return;
    if (change.kind == LayerChange::SublayerChange) {
        if (stepRootStack(change, out) || stepArcStack(change, out)) {
            followUsedLayers();
            return;
        }
        // The stacks that hold the layer are built again when next asked for.
        if (m_dependencies.rootStackHolds(change.layer)) {
            m_dependencies.rebuild();
            invalidateAll();
            out->push_back(MappedChange{SdfPath::AbsoluteRootPath(), true});
        } else {
            for (const SdfPath& stagePath : m_dependencies.stacksChanged(change.layer)) {
                invalidate(stagePath);
                out->push_back(MappedChange{stagePath, true});
            }
        }
        followUsedLayers();
        return;
    }
    if (change.kind == LayerChange::LayerMetadataChange) {
        if (change.field == SdfFieldKeys->DefaultPrim) {
            for (const SdfPath& stagePath : m_dependencies.defaultPrimChanged(change.layer)) {
                invalidate(stagePath);
                out->push_back(MappedChange{stagePath, true});
            }
            followUsedLayers();
        }
        if (change.layer == m_rootLayer.get())
            out->push_back(MappedChange{SdfPath::AbsoluteRootPath(), false});
        return;
    }
    // Where the layer landed before the change and where it lands after
    // it: both namespaces may hold what the change altered.
    std::vector<LayerMapping> mappings = m_dependencies.mappings(change.layer);
    // An edit of a record's references or payloads, made step by step, that
    // touched no other site of the bookkeeping leaves the prims holding the record to be brought up to
    // date in place.
    bool arcsInPlace = false;
    if (change.composition) {
        if (change.field == SdfFieldKeys->References || change.field == SdfFieldKeys->Payload) {
            const uint64_t before = m_dependencies.chainChanges();
            m_dependencies.arcsChanged(change.layer, change.path, change.referenceSteps, change.payloadSteps);
            arcsInPlace = (change.field == SdfFieldKeys->References || change.payloadSteps) && m_dependencies.chainChanges() == before;
        } else {
            m_dependencies.recordsChanged(change.layer, change.path);
        }
        followUsedLayers();
        const std::vector<LayerMapping> after = m_dependencies.mappings(change.layer);
        mappings.insert(mappings.end(), after.begin(), after.end());
    }
    // Each place once: a child name is brought up to date once.
    if (mappings.size() > 1) {
        std::unordered_set<LayerMapping, LayerMapping::Hash> met;
        std::vector<LayerMapping> distinct;
        for (const LayerMapping& mapping : mappings) {
            if (met.insert(mapping).second)
                distinct.push_back(mapping);
        }
        mappings = std::move(distinct);
    }
    const bool resync = change.kind == LayerChange::PrimResync;
    // Records came, went or were replaced (rather than a field changed).
    const bool records = resync && change.field.IsEmpty();
    // The pseudo-root's child names a layer lists are counted again when
    // next needed.
    if (records && change.path.IsRootPrimPath())
        m_rootNamesCounted = false;
    for (const LayerMapping& mapping : mappings) {
        if (change.path.HasPrefix(mapping.sourceRoot)) {
            const SdfPath stagePath = change.path.ReplacePrefix(mapping.sourceRoot, mapping.targetRoot);
            // The records of an arc's target itself are not the ones that
            // list the name of the prim it lands on.
            const auto cached = arcsInPlace ? m_index.find(stagePath) : m_index.end();
            if (cached != m_index.end() && updateArcs(*cached->second, change.layer, change.path))
                ; // brought up to date in place
            else if (resync)
                invalidate(stagePath, records && change.path != mapping.sourceRoot ? &change : nullptr);
            out->push_back(MappedChange{stagePath, resync});
        } else if (records && mapping.sourceRoot.HasPrefix(change.path)) {
            // The records above an arc's target: the whole target came or
            // went.
            invalidate(mapping.targetRoot);
            out->push_back(MappedChange{mapping.targetRoot, true});
        }
    }
}

} // namespace Ptv::Usd::Detail
