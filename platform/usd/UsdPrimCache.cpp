#include "platform/usd/UsdPrimCache.h"

#include "platform/usd/UsdCompositionWork.h"

#include "platform/usd/SdfFieldKeys.h"
#include "platform/usd/UsdPrimFlags.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Ptv::Usd::Detail {

PrimCache::PrimCache(SdfLayerRefPtr rootLayer)
    : m_rootLayer(std::move(rootLayer))
    , m_dependencies(*this)
    , m_names(m_dependencies)
    , m_composer(m_dependencies, m_loadRules, m_names)
    , m_arcSteps(m_dependencies, m_composer, [this](PrimEntry& entry) { forgetIndex(entry); })
    , m_stackSteps(*this)
{
}

PrimCache::~PrimCache()
{
    for (const std::string& identifier : m_awaiting)
        SdfLayer::StopAwaiting(identifier, m_followOrder);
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
    // Stacks met before, while there was no follower to await with.
    for (const auto& [layer, stack] : m_stacks) {
        if (stack)
            awaitListed(*stack);
    }
}

void PrimCache::await(const std::string& identifier)
{
    if (m_awaiting.count(identifier))
        return;
    if (SdfLayer::AwaitLayer(identifier, m_follower.lock()))
        m_awaiting.insert(identifier);
}

void PrimCache::awaitListed(const LayerStack& stack)
{
    // Only identifiers whose count is still ahead may open a layer later.
    for (auto entry = stack.awaited.upper_bound(SdfLayer::LayersMade()); entry != stack.awaited.end(); ++entry)
        await(entry->second.GetString());
}

void PrimCache::layerMade(const SdfLayer* layer, std::vector<MappedChange>* out)
{
    if (m_awaiting.erase(layer->GetIdentifier()) == 0)
        return;
    // The stacks listing the identifier take the layer, which holds
    // nothing yet, in place where they can; the others are built anew
    // (those let go of are held until the bookkeeping no longer holds
    // theirs, so that no layer they hold goes in between), the ranges
    // holding them take the new ones (the whole bookkeeping when the root
    // stack is one). The sites whose arcs name the identifier are worked
    // over.
    std::vector<LayerStackPtr> replaced;
    const TfToken identifier(layer->GetIdentifier());
    const uint64_t made = layer->MadeAs();
    SdfLayerRefPtr held;
    for (const auto& [root, stack] : m_stacks) {
        if (!stack)
            continue;
        const auto [first, last] = stack->awaited.equal_range(made);
        if (std::none_of(first, last, [&identifier](const auto& entry) { return entry.second == identifier; }))
            continue;
        if (!held)
            held = SdfLayer::FindOrOpen(layer->GetIdentifier());
        if (m_stackSteps.takeMadeLayer(held, stack, out))
            continue;
        stack->superseded = true;
        replaced.push_back(stack);
    }
    const auto root = std::find_if(replaced.begin(), replaced.end(), [this](const LayerStackPtr& stack) {
        return stack->root() == m_rootLayer.get();
    });
    if (root != replaced.end()) {
        m_dependencies.rebuild();
        invalidateAll();
        out->push_back(MappedChange{SdfPath::AbsoluteRootPath(), true});
        followUsedLayers();
        return;
    }
    std::vector<SdfPath> changed;
    for (const LayerStackPtr& stack : replaced) {
        const std::vector<SdfPath> landed = m_dependencies.stacksChanged(stack->root());
        changed.insert(changed.end(), landed.begin(), landed.end());
    }
    const std::vector<SdfPath> sites = m_dependencies.layerMade(layer->GetIdentifier());
    changed.insert(changed.end(), sites.begin(), sites.end());
    for (const SdfPath& stagePath : changed) {
        invalidate(stagePath);
        out->push_back(MappedChange{stagePath, true});
    }
    followUsedLayers();
}

void PrimCache::followUsedLayers(std::vector<MappedChange>* out)
{
    for (const SdfPath& stagePath : m_dependencies.takeRefirstedPaths()) {
        invalidate(stagePath);
        if (out)
            out->push_back(MappedChange{stagePath, true});
    }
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
    stack->append(layer == m_rootLayer.get() ? m_rootLayer : SdfLayer::FindOrOpen(layer->GetIdentifier()), 0);
    awaitListed(*stack);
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
    if (m_dependencies.rootRange() == 0)
        m_dependencies.rebuild();
    root->appendNode(PrimNode{rootStack(), SdfPath::AbsoluteRootPath(), SdfPath::AbsoluteRootPath(),
                               SdfPath::AbsoluteRootPath(), m_dependencies.rootRange()});
    return root;
}

const PrimEntry& PrimCache::root()
{
    if (!m_root) {
        m_root = makeRoot();
        countComposedWhole(m_rootLayer.get(), m_root->path);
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
    countCompositionWork();
    auto child = std::make_unique<PrimEntry>();
    child->path = parent.path.AppendChild(name);
    child->parent = &parent;
    m_composer.compose(*child, parent);
    countComposedWhole(m_rootLayer.get(), child->path);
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
        if (!layer)
            await(assetPath);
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

const OrderedTokenSet& PrimCache::childNames(const PrimEntry& entry)
{
    return m_names.of(const_cast<PrimEntry&>(entry));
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
        countCompositionWork();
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
        m_names.update(*parent, name, recordsChange->layer, recordsChange->path.GetParentPath());
}

bool PrimCache::reaches(PrimEntry& entry, const SdfLayer* layer, const SdfPath& path, bool records, bool target)
{
    if (records && target) {
        countCompositionWork(entry.nodes.size());
        for (const PrimNode& node : entry.nodes) {
            if (!node.removed() && node.path == path && node.stack->holds(layer))
                return true;
        }
        if (!layer->GetPrimData(path))
            return false;
        // An arc of a node holding opinions that aims at records that came
        // makes a node now.
        for (const PrimNode& node : entry.nodes) {
            if (node.passive())
                continue;
            bool payloads = false;
            const UsdArcDependencies::Arcs* arcs = m_dependencies.arcsAt(node.range, node.path, &payloads);
            if (!arcs)
                continue;
            countCompositionWork(arcs->size());
            for (const UsdArcDependencies::Arc& arc : *arcs) {
                if (arc.range != 0 && arc.target == path && arc.stack->holds(layer)
                    && !PrimComposer::intoOwnChain(entry, node, arc))
                    return true;
            }
        }
        return false;
    }
    const std::unordered_set<uint64_t>* ranges = m_dependencies.rangesOf(layer);
    if (!entry.nodesHolding(layer, path, ranges).empty())
        return true;
    // The prim's nodes are carried down from its parent's that list it, or
    // made by arcs (whose targets' records are told apart by the caller):
    // records below the path reach the prim through its nodes only.
    return records && entry.parent
        && !entry.parent->nodesHolding(layer, path.GetParentPath(), ranges).empty();
}

void PrimCache::invalidateAll()
{
    countCompositionWork(m_index.size());
    m_index.clear();
    m_root.reset();
    m_stackSteps.forgetRootNames();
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
    if (change.kind == LayerChange::LayerMade) {
        layerMade(change.layer, out);
        return;
    }
    if (!m_dependencies.uses(change.layer))
        return;
    if (change.kind == LayerChange::SublayerChange) {
        if (m_stackSteps.stepHeldStacks(change, out)) {
            followUsedLayers(out);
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
        followUsedLayers(out);
        return;
    }
    if (change.kind == LayerChange::LayerMetadataChange) {
        if (change.field == SdfFieldKeys->DefaultPrim) {
            for (const SdfPath& stagePath : m_dependencies.defaultPrimChanged(change.layer)) {
                invalidate(stagePath);
                out->push_back(MappedChange{stagePath, true});
            }
            followUsedLayers(out);
        }
        if (change.layer == m_rootLayer.get())
            out->push_back(MappedChange{SdfPath::AbsoluteRootPath(), false});
        return;
    }
    const bool resync = change.kind == LayerChange::PrimResync;
    // Records came, went or were replaced (rather than a field changed).
    const bool records = resync && change.field.IsEmpty();
    // Where the layer landed before the change and where it lands after
    // it: both namespaces may hold what the change altered. Only the
    // places whose roots hold the record, or lie below it when records
    // came or went, are read: a layer reached at thousands of places is
    // not walked whole for each change.
    std::vector<LayerMapping> mappings = m_dependencies.mappingsAt(change.layer, change.path, records);
    // An edit of a record's references or payloads leaves the prims
    // holding the record to be brought up to date in place, with the prims
    // holding the other sites whose followed arcs the chains changed (by
    // stage path: a prim takes the edit in one pass).
    bool arcsInPlace = false;
    std::map<SdfPath, std::vector<const UsdArcDependencies::ChainSite*>> chains;
    if (change.composition) {
        if (change.field == SdfFieldKeys->References || change.field == SdfFieldKeys->Payload) {
            m_dependencies.arcsChanged(change.layer, change.path, change.referenceSteps, change.payloadSteps);
            arcsInPlace = true;
            for (const UsdArcDependencies::ChainSite& site : m_dependencies.chainSites()) {
                if (m_dependencies.keeps(site.range))
                    chains[site.stagePath].push_back(&site);
            }
        } else {
            m_dependencies.recordsChanged(change.layer, change.path);
        }
        followUsedLayers(out);
        const std::vector<LayerMapping> after = m_dependencies.mappingsAt(change.layer, change.path, records);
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
    // The pseudo-root's child names a layer lists are counted again when
    // next needed.
    if (records && change.path.IsRootPrimPath())
        m_stackSteps.forgetRootNames();
    // Two places the layer lands may put the record at one stage path: its
    // prim takes the edit once.
    std::unordered_set<SdfPath, SdfPath::Hash> stepped;
    for (const LayerMapping& mapping : mappings) {
        if (change.path.HasPrefix(mapping.sourceRoot)) {
            const SdfPath stagePath = change.path.ReplacePrefix(mapping.sourceRoot, mapping.targetRoot);
            if (arcsInPlace && !stepped.insert(stagePath).second) {
                out->push_back(MappedChange{stagePath, resync});
                continue;
            }
            // The records of an arc's target itself are not the ones that
            // list the name of the prim it lands on.
            const auto cached = m_index.find(stagePath);
            const char* gaveUp = nullptr;
            if (cached != m_index.end() && arcsInPlace) {
                static const std::vector<const UsdArcDependencies::ChainSite*> noChains;
                const auto chained = chains.find(stagePath);
                gaveUp = m_arcSteps.update(*cached->second, change.layer, change.path,
                                           chained == chains.end() ? noChains : chained->second);
                if (chained != chains.end())
                    chains.erase(chained);
                if (gaveUp)
                    countSteppingGivenUp(m_rootLayer.get(), stagePath, gaveUp);
            }
            if (cached != m_index.end() && arcsInPlace && !gaveUp)
                ; // brought up to date in place
            else if (resync && !arcsInPlace && cached != m_index.end()
                     && !reaches(*cached->second, change.layer, change.path, records,
                                 change.path == mapping.sourceRoot)) {
                // The prim is as it was; a child name the record listed
                // is no node's of the parent either.
                if (records && change.path != mapping.sourceRoot && cached->second->parent)
                    m_names.update(*cached->second->parent, stagePath.GetNameToken(), change.layer,
                                   change.path.GetParentPath());
            } else if (resync)
                invalidate(stagePath, records && change.path != mapping.sourceRoot ? &change : nullptr);
            out->push_back(MappedChange{stagePath, resync});
        } else if (records && mapping.sourceRoot.HasPrefix(change.path)) {
            // The records above an arc's target: the whole target came or
            // went.
            const auto cached = m_index.find(mapping.targetRoot);
            if (cached == m_index.end() || reaches(*cached->second, change.layer, mapping.sourceRoot, true, true))
                invalidate(mapping.targetRoot);
            out->push_back(MappedChange{mapping.targetRoot, true});
        }
    }
    // The other prims the chains changed, each after its ancestors (which
    // may have let go of it).
    for (const auto& [stagePath, sites] : chains) {
        const auto cached = m_index.find(stagePath);
        if (cached == m_index.end())
            continue;
        if (const char* gaveUp = m_arcSteps.update(*cached->second, nullptr, SdfPath(), sites)) {
            countSteppingGivenUp(m_rootLayer.get(), stagePath, gaveUp);
            invalidate(stagePath);
        }
        out->push_back(MappedChange{stagePath, true});
    }
}

} // namespace Ptv::Usd::Detail
