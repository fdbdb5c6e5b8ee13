#include "platform/usd/UsdStackSteps.h"

#include "platform/usd/SdfFieldKeys.h"
#include "platform/usd/SdfLayer.h"
#include "platform/usd/UsdPrimCache.h"
#include "platform/usd/UsdPrimComposer.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace Ptv::Usd::Detail {

StackSteps::StackSteps(PrimCache& cache)
    : m_cache(cache)
{
}

void StackSteps::countRootNames(const LayerStack& stack)
{
    m_rootNames.clear();
    for (const SdfLayerRefPtr& layer : stack.layers) {
        for (const TfToken& name : layer->GetPrimData(SdfPath::AbsoluteRootPath())->children)
            ++m_rootNames[name];
    }
    m_rootNamesCounted = true;
    m_rootNamesStack = &stack;
}

void StackSteps::awaitTaken(const LayerChange& change, const SublayerStep& step)
{
    if (!change.subLayerInserted || step.moved)
        return;
    m_cache.awaitListed(step.part);
    if (!step.named)
        m_cache.await(*change.subLayerPath);
}

void StackSteps::rootTopsChanged(const LayerStack& stack, const SublayerStep& step, bool inserted, bool names,
                                 std::vector<MappedChange>* out)
{
    const LayerStack& part = step.part;
    const size_t position = step.position;
    if (step.moved) {
        // The layers are held still, listing the same names: only the
        // order of the names and the prims at their tops change.
        std::unordered_set<TfToken, TfToken::HashFunctor> met;
        for (const SdfLayerRefPtr& layer : part.layers) {
            for (const TfToken& name : layer->GetPrimData(SdfPath::AbsoluteRootPath())->children) {
                if (!met.insert(name).second)
                    continue;
                const SdfPath path = SdfPath::AbsoluteRootPath().AppendChild(name);
                m_cache.invalidate(path);
                out->push_back(MappedChange{path, true});
            }
        }
        if (names && !met.empty())
            m_cache.m_root->childOrderValid = false;
        out->push_back(MappedChange{SdfPath::AbsoluteRootPath(), false});
        return;
    }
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
        PrimEntry& root = *m_cache.m_root;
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
        m_cache.invalidate(path);
        out->push_back(MappedChange{path, true});
    }
    out->push_back(MappedChange{absoluteRoot, false});
}

bool StackSteps::takeMadeLayer(const SdfLayerRefPtr& made, const LayerStackPtr& held,
                               std::vector<MappedChange>* out)
{
    MadeLayerStep step;
    if (!held->placeMadeLayer(made, &step))
        return false;
    // The stack is edited in place: the ranges holding it, the arcs that
    // reach it, the prims' nodes and the cache's table share it. A range
    // holding the listing layer through another stack holds one that lists
    // the identifier too, and takes the layer with it, when it is the
    // cache's stack of its root.
    std::vector<uint64_t> ranges;
    for (const UsdArcDependencies::RangePlace& place : m_cache.m_dependencies.rangePlaces(step.lister)) {
        if (place.stack == held.get()) {
            ranges.push_back(place.id);
            continue;
        }
        const auto other = m_cache.m_stacks.find(place.stack->root());
        if (other == m_cache.m_stacks.end() || other->second.get() != place.stack)
            return false;
    }
    LayerStack& stack = const_cast<LayerStack&>(*held);
    if (!stack.takeMadeLayer(step))
        return false;
    m_cache.m_dependencies.stackLayersChanged({UsdArcDependencies::StackLayers{held.get(), ranges, {made.get()}, {}, {}}});
    if (stack.root() == m_cache.m_rootLayer.get())
        out->push_back(MappedChange{SdfPath::AbsoluteRootPath(), false});
    return true;
}

void StackSteps::placeChanged(const UsdArcDependencies::RangePlace& place, const LayerStack& stack,
                              const LayerStack& part, bool inserted, std::vector<MappedChange>* out)
{
    // The records of the layers at the range's root land on the prim
    // that authors the arc; their children's prims are composed afresh.
    std::vector<const PrimSpecData*> records;
    for (const SdfLayerRefPtr& layer : part.layers) {
        if (const PrimSpecData* data = layer->GetPrimData(place.sourceRoot))
            records.push_back(data);
    }
    if (records.empty())
        return;
    out->push_back(MappedChange{place.targetRoot, true});
    const auto found = m_cache.m_index.find(place.targetRoot);
    if (found == m_cache.m_index.end())
        return;
    PrimEntry& entry = *found->second;
    // The layers that went held the only records of the range's root (its
    // node goes, with the nodes its arcs made), or author arcs there (its
    // node makes others).
    const bool arcs = std::any_of(part.layers.begin(), part.layers.end(), [&place](const SdfLayerRefPtr& layer) {
        return layer->GetArcSites().count(place.sourceRoot) > 0;
    });
    if (arcs || (!inserted && !stack.hasPrimSpec(place.sourceRoot))) {
        m_cache.invalidate(place.targetRoot);
        return;
    }
    // The one node of the range (a prim reaching it twice is composed
    // afresh).
    size_t node = entry.nodes.size();
    size_t count = 0;
    for (size_t i = 0; i < entry.nodes.size() && count < 2; ++i) {
        if (!entry.nodes[i].passive() && entry.nodes[i].range == place.id) {
            node = count == 0 ? i : node;
            ++count;
        }
    }
    if (count != 1 || entry.nodes[node].path != place.sourceRoot) {
        m_cache.invalidate(place.targetRoot);
        return;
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
    // Node ids are not in strength order (a node an arc edit put in
    // has a later id than weaker ones): the order keys tell.
    const auto reread = [&entry, node, inserted](int32_t from) {
        return inserted ? from < 0 || !entry.stronger(uint32_t(from), uint32_t(node))
                        : from >= 0 && size_t(from) == node;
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
    PrimComposer::readOpinions(entry, node, wanted);
    // What the prim's descendants inherit changed: they are composed
    // afresh with it.
    if (entry.activeOwn != wasActive || entry.instanceable != wasInstanceable || entry.specifier != wasSpecifier
        || m_cache.m_composer.stateFlags(entry) != entry.flags) {
        m_cache.invalidate(place.targetRoot);
        return;
    }
    if (!children)
        return;
    entry.childrenValid = false;
    entry.childOrderValid = false;
    std::unordered_set<TfToken, TfToken::HashFunctor> met;
    for (const PrimSpecData* data : records) {
        for (const TfToken& name : data->children) {
            if (!met.insert(name).second)
                continue;
            const SdfPath path = place.targetRoot.AppendChild(name);
            m_cache.invalidate(path);
            out->push_back(MappedChange{path, true});
        }
    }
}

bool StackSteps::stepHeldStacks(const LayerChange& change, std::vector<MappedChange>* out)
{
    if (change.subLayerIndex < 0 || !change.subLayerPath)
        return false;
    UsdArcDependencies& dependencies = m_cache.m_dependencies;
    const std::vector<const LayerStack*> stacks = dependencies.stacksHolding(change.layer);
    if (stacks.empty())
        return false;
    // Each stack is edited in place: the ranges over it, the arcs that reach
    // it, the prims' nodes and the cache's table share it. Every step is
    // found before any is taken, so that nothing changed when one cannot be.
    struct Stepped
    {
        LayerStackPtr held;
        SublayerStep step;
        bool names = false;
    };
    std::vector<Stepped> steps(stacks.size());
    const bool inserted = change.subLayerInserted;
    for (size_t i = 0; i < stacks.size(); ++i) {
        const auto cached = m_cache.m_stacks.find(stacks[i]->root());
        if (cached == m_cache.m_stacks.end() || cached->second.get() != stacks[i])
            return false;
        steps[i].held = cached->second;
        if (!stacks[i]->placeSublayerStep(change, &steps[i].step))
            return false;
    }
    for (Stepped& stepped : steps) {
        LayerStack& stack = const_cast<LayerStack&>(*stepped.held);
        const LayerStack& part = stepped.step.part;
        if (stack.root() == m_cache.m_rootLayer.get()) {
            // Counted before the stack changes, when the names are kept.
            stepped.names = m_cache.m_root && m_cache.m_root->childrenValid;
            if (stepped.names && !part.layers.empty() && !inserted
                && (!m_rootNamesCounted || m_rootNamesStack != &stack))
                countRootNames(stack);
        }
        stack.takeSublayerStep(change, stepped.step);
        awaitTaken(change, stepped.step);
    }
    // The ranges over each stack hold the layers that came or went, and
    // work over the arc sites those author; the prims the layers' records
    // land on are brought up to date.
    std::vector<UsdArcDependencies::StackLayers> changes(steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        changes[i].stack = steps[i].held.get();
        changes[i].ranges = dependencies.rangesOver(steps[i].held.get());
        for (const SdfLayerRefPtr& layer : steps[i].step.part.layers)
            (steps[i].step.moved ? changes[i].moved : inserted ? changes[i].came : changes[i].went)
                .push_back(layer.get());
    }
    const std::vector<std::vector<UsdArcDependencies::RangePlace>> placed = dependencies.stackLayersChanged(changes);
    for (size_t i = 0; i < steps.size(); ++i) {
        const LayerStack& stack = *steps[i].held;
        const LayerStack& part = steps[i].step.part;
        for (const UsdArcDependencies::RangePlace& place : placed[i]) {
            if (place.id == dependencies.rootRange())
                rootTopsChanged(stack, steps[i].step, inserted, steps[i].names, out);
            else
                placeChanged(place, stack, part, inserted, out);
        }
    }
    return true;
}

} // namespace Ptv::Usd::Detail
