#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "data/DataPointerBox.h"
#include "data/ListenerDeaf.h"

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXDataControl {

class GraphRenderCache;
struct GraphInstanceContext;

/// The render cache slots of one rendered data object (a graph, a node or a
/// node output), one per instance path through which it is shown. Attached
/// to the object and dying with it. An invalidation drops the results of
/// the slots it concerns; slots whose instance path lost an object are
/// removed (they can never be asked for again, and a new object at the
/// address of a dead one must not find them), so hosts that keep a slot
/// beyond an invalidation hold it through a `QPointer`.
class GraphRenderCacheListener : public Ptv::Data::ListenerDeaf
{
public:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;
    using InstancePath = std::vector<ObjectBox>;
    /// Whether an invalidation concerns a rendering context.
    using AffectsFunction = std::function<bool(const GraphInstanceContext&)>;

    ~GraphRenderCacheListener() override;

    /// The object's listener; null when there is none or the object is gone
    /// or outside the live data tree.
    static GraphRenderCacheListener* find(const ObjectBox& object);
    /// The same, attaching a listener when there is none.
    static GraphRenderCacheListener* getOrCreate(const ObjectBox& object);
    /// The slot of the context's object and instance path, listener and slot
    /// created when absent; null when the object is gone or detached.
    static GraphRenderCache* getRenderCache(const GraphInstanceContext& context);
    /// The same slot when it exists; creates nothing.
    static GraphRenderCache* findRenderCache(const GraphInstanceContext& context);

    /// The slot of an instance path, created when absent.
    GraphRenderCache* getOrCreateCache(const InstancePath& path);
    /// The slot of an instance path, or null.
    GraphRenderCache* findCache(const InstancePath& path);

    /// Drops the result of every slot the invalidation concerns (each takes
    /// an invalidation stamp and emits `changed` when it held a result).
    void invalidate(const AffectsFunction& affects);

    const ObjectBox& getObject() const { return m_object; }
    /// Number of slots.
    std::size_t size() const;

private:
    struct Impl;
    explicit GraphRenderCacheListener(Ptv::Data::BaseObject* object);

    ObjectBox m_object;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Ptv::MVXDataControl
