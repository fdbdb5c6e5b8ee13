#include "moduledatacontrol/ControllerCache.h"

#include <QPointer>

#include "core/ComponentsTable.h"
#include "data/AttachedListener.h"
#include "data/BaseObject.h"
#include "data/ListenerDeaf.h"
#include "mdldata/content/MDLGraph.h"
#include "moduledatacontrol/InstancedGraphBuilds.h"
#include "moduledatacontrol/ModuleReferencedGraphConnection.h"
#include "mvxdatacontrol/content/DataComponent.h"
#include "mvxdatacontrol/graph/GraphController.h"

namespace Zel::ModuleDataControl {

namespace {

/// Keeps the controller made for the object it is registered on and
/// deletes it with the object, unless the controller is gone by then: a
/// component whose controllers the object's own holder owns (MDL graphs)
/// hands out a controller that may die first, which the cache tracks.
/// Registered before the controller is made, so that a controller whose
/// construction asks for itself finds the cache (empty) instead of making a
/// second one.
class ModuleControllerCache : public Ptv::Data::ListenerDeaf
{
public:
    ~ModuleControllerCache() override { delete m_controller.data(); }

    Ptv::MVXDataControl::GraphController* object() const { return m_controller.data(); }
    void set(Ptv::MVXDataControl::GraphController* controller) { m_controller = controller; }

private:
    QPointer<Ptv::MVXDataControl::GraphController> m_controller;
};

} // namespace

Ptv::MVXDataControl::GraphController* findComponentController(const ControllerObjectBox& object)
{
    if (!object)
        return nullptr;
    const auto components = Ptv::Core::ComponentsTable::getComponents<Ptv::MVXDataControl::DataComponent>();
    for (const auto& component : components) {
        if (!component)
            continue;
        if (Ptv::MVXDataControl::GraphController* controller = component->createGraphController(object))
            return controller;
    }
    return nullptr;
}

Ptv::MVXDataControl::GraphController* findCachedController(const ControllerObjectBox& object)
{
    if (!object)
        return nullptr;
    auto* cache = Ptv::Data::findAttachedListener<ModuleControllerCache>(object.get());
    return cache ? cache->object() : nullptr;
}

Ptv::MVXDataControl::GraphController* getCachedController(const ControllerObjectBox& object)
{
    if (!object)
        return nullptr;
    if (auto* cache = Ptv::Data::findAttachedListener<ModuleControllerCache>(object.get()))
        return cache->object();
    if (auto* graph = dynamic_cast<Zel::MDLData::Content::MDLGraph*>(object.get())) {
        // A graph waiting for the graphs it instances has no controller
        // yet; the first one asked for has those made first.
        if (InstancedGraphBuilds::isWaiting(graph))
            return nullptr;
        InstancedGraphBuilds::prepare(
            graph, {[](Zel::MDLData::Content::MDLGraph& instanced) {
                        return Ptv::Data::findAttachedListener<ModuleControllerCache>(&instanced) != nullptr;
                    },
                    [](Zel::MDLData::Content::MDLGraph& instanced) {
                        getCachedController(ControllerObjectBox(&instanced));
                    }});
        if (!object)
            return nullptr;
        if (auto* cache = Ptv::Data::findAttachedListener<ModuleControllerCache>(object.get()))
            return cache->object();
    }
    auto* cache = new ModuleControllerCache();
    object->addListener(*cache);
    const Ptv::Data::DataPointerBox<Ptv::Data::ListenerBase> alive(cache);
    Ptv::MVXDataControl::GraphController* controller = findComponentController(object);
    if (!alive || !object) {
        // The object died while its controller was made.
        delete controller;
        return nullptr;
    }
    cache->set(controller);
    // Instances that could not follow the graph while its controller was
    // being built (they close a cycle of instances) follow it now.
    if (controller) {
        if (const auto* graph = dynamic_cast<const Zel::MDLData::Content::MDLGraph*>(object.get()))
            ModuleReferencedGraphConnection::graphControllerMade(graph);
    }
    return controller;
}

} // namespace Zel::ModuleDataControl
