#include "mvxdatacontrol/graph/GraphControllerListener.h"

#include "data/AttachedListener.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/graph/CompGraphController.h"

namespace Ptv::MVXDataControl {

namespace {

/// The controller that fits the graph's class, tested in this order (the
/// first match wins); none for another class. Function-graph and FX-map
/// graph controllers join this table with their classes.
std::unique_ptr<GraphController> makeControllerForGraphClass(Ptv::Data::BaseObject* object)
{
    if (auto* graph = dynamic_cast<Ptv::MVXData::Content::Graph*>(object))
        return std::make_unique<CompGraphController>(CompGraphController::GraphBox(graph));
    return nullptr;
}

} // namespace

GraphControllerListener::GraphControllerListener(const ObjectBox& graph)
    : m_graph(graph)
    , m_controller(makeControllerForGraphClass(graph.get()))
{
}

GraphControllerListener::~GraphControllerListener()
{
    m_controller.reset();
    m_graph.reset();
}

GraphControllerListener* GraphControllerListener::getOrCreate(const ObjectBox& graph)
{
    Ptv::Data::BaseObject* object = graph.get();
    if (!object || !object->isAttachedToRoot())
        return nullptr;
    return findOrAttach(graph);
}

GraphControllerListener* GraphControllerListener::findOrAttach(const ObjectBox& graph)
{
    return Ptv::Data::findOrAttachListener<GraphControllerListener>(
        graph.get(), [&graph] { return new GraphControllerListener(graph); });
}

} // namespace Ptv::MVXDataControl
