/*
 * Keeps a table of render caches for one data object, keyed by the raw addresses of the objects on
 * the instance path. The static functions go from a context to the object's attached listener and
 * from there to the slot of the path. Since an address can be reused after an object dies, each
 * entry also keeps the boxes of its path, and both lookups and invalidations remove entries in
 * which a box has become null.
 */
#include "mvxdatacontrol/graph/GraphRenderCacheListener.h"

#include <algorithm>
#include <unordered_map>

#include <QPointer>
#include <boost/functional/hash.hpp>

#include "data/AttachedListener.h"
#include "mvxdatacontrol/graph/GraphInstanceContext.h"
#include "mvxdatacontrol/graph/GraphRenderCache.h"

namespace Ptv::MVXDataControl {

namespace {

using RenderCacheKey = std::vector<const Ptv::Data::BaseObject*>;

struct RenderCacheKeyHash
{
    std::size_t operator()(const RenderCacheKey& key) const { return boost::hash_range(key.begin(), key.end()); }
};

// Order and length count: two paths share a key only when they hold the same pointers in the same
// sequence. An empty path gives an empty key, which is a slot of its own.
RenderCacheKey renderCacheKeyOf(const GraphRenderCacheListener::InstancePath& path)
{
    RenderCacheKey key;
    key.reserve(path.size());
    for (const auto& box : path)
        key.push_back(box.get());
    return key;
}

struct RenderCacheEntry
{
    GraphRenderCacheListener::InstancePath path;
    std::unique_ptr<GraphRenderCache> cache;

    /// Every object of the path still lives (the key's pointers are its
    /// objects, not reused addresses).
    bool isLive() const
    {
        return std::all_of(path.begin(), path.end(), [](const auto& box) { return !box.isNull(); });
    }
};

} // namespace

struct GraphRenderCacheListener::Impl
{
    std::unordered_map<RenderCacheKey, RenderCacheEntry, RenderCacheKeyHash> entries;

    /// Removes a slot whose path lost an object, telling its users first.
    void discard(std::unordered_map<RenderCacheKey, RenderCacheEntry, RenderCacheKeyHash>::iterator it)
    {
        // The cache is moved out and its entry erased before the signal goes out, because a
        // handler of `changed` may use the table again and could make the iterator stale. The
        // cache itself dies when this function returns.
        std::unique_ptr<GraphRenderCache> cache = std::move(it->second.cache);
        entries.erase(it);
        cache->invalidate();
    }
};

GraphRenderCacheListener::GraphRenderCacheListener(Ptv::Data::BaseObject* object)
    : m_object(object)
    , m_impl(std::make_unique<Impl>())
{
}

GraphRenderCacheListener::~GraphRenderCacheListener() = default;

GraphRenderCacheListener* GraphRenderCacheListener::find(const ObjectBox& object)
{
    if (!object || !object->isAttachedToRoot())
        return nullptr;
    return Ptv::Data::findAttachedListener<GraphRenderCacheListener>(object.get());
}

GraphRenderCacheListener* GraphRenderCacheListener::getOrCreate(const ObjectBox& object)
{
    if (!object || !object->isAttachedToRoot())
        return nullptr;
    Ptv::Data::BaseObject* target = object.get();
    return Ptv::Data::findOrAttachListener<GraphRenderCacheListener>(
        target, [target] { return new GraphRenderCacheListener(target); });
}

GraphRenderCache* GraphRenderCacheListener::getRenderCache(const GraphInstanceContext& context)
{
    GraphRenderCacheListener* listener = getOrCreate(context.object);
    return listener ? listener->getOrCreateCache(context.instancePath) : nullptr;
}

GraphRenderCache* GraphRenderCacheListener::findRenderCache(const GraphInstanceContext& context)
{
    GraphRenderCacheListener* listener = find(context.object);
    return listener ? listener->findCache(context.instancePath) : nullptr;
}

GraphRenderCache* GraphRenderCacheListener::findCache(const InstancePath& path)
{
    const auto found = m_impl->entries.find(renderCacheKeyOf(path));
    if (found == m_impl->entries.end())
        return nullptr;
    if (!found->second.isLive()) {
        m_impl->discard(found);
        return nullptr;
    }
    return found->second.cache.get();
}

GraphRenderCache* GraphRenderCacheListener::getOrCreateCache(const InstancePath& path)
{
    if (GraphRenderCache* cache = findCache(path))
        return cache;
    // A path naming a dead object can never be asked for again.
    if (!std::all_of(path.begin(), path.end(), [](const ObjectBox& box) { return !box.isNull(); }))
        return nullptr;
    RenderCacheEntry entry{path, std::make_unique<GraphRenderCache>()};
    // Taken before the entry is moved from, which empties its unique_ptr.
    GraphRenderCache* cache = entry.cache.get();
    m_impl->entries.emplace(renderCacheKeyOf(path), std::move(entry));
    return cache;
}

void GraphRenderCacheListener::invalidate(const AffectsFunction& affects)
{
    // The table is settled before anybody is told: users woken by `changed`
    // may ask for slots again.
    std::vector<std::unique_ptr<GraphRenderCache>> removed;
    // Held weakly: a handler woken by an earlier cache may cause a later one to be destroyed,
    // which turns its QPointer null so that the loop below skips it.
    std::vector<QPointer<GraphRenderCache>> concerned;
    for (auto it = m_impl->entries.begin(); it != m_impl->entries.end();) {
        if (!it->second.isLive()) {
            removed.push_back(std::move(it->second.cache));
            it = m_impl->entries.erase(it);
            continue;
        }
        const GraphInstanceContext context(m_object, it->second.path, ObjectBox());
        // The predicate runs while the table is being iterated, so it must not ask this listener
        // for slots: findCache can erase an entry and getOrCreateCache can rehash the table.
        if (affects(context))
            concerned.emplace_back(it->second.cache.get());
        ++it;
    }
    // From here on only the two local lists are walked, so handlers may add or erase entries
    // without disturbing the loops.
    for (const std::unique_ptr<GraphRenderCache>& cache : removed)
        cache->invalidate();
    for (const QPointer<GraphRenderCache>& cache : concerned) {
        if (cache)
            cache->invalidate();
    }
}

std::size_t GraphRenderCacheListener::size() const
{
    return m_impl->entries.size();
}

} // namespace Ptv::MVXDataControl
