#include "mvxdatacontrol/graph/GraphControllerListener.h"

#include "data/AttachedListener.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/graph/ChainedWork.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/FxMapGraphController.h"
#include "mvxdatacontrol/resources/GraphProfilingData.h"

namespace Ptv::MVXDataControl {

namespace {

/// The controller that fits the graph's class, tested in this order (the
/// first match wins); none for another class.
std::unique_ptr<GraphController> makeControllerForGraphClass(Ptv::Data::BaseObject* object)
{
    if (auto* graph = dynamic_cast<Ptv::MVXData::Content::Graph*>(object))
        return std::make_unique<CompGraphController>(CompGraphController::GraphBox(graph));
    if (auto* fxMap = dynamic_cast<Ptv::MVXData::Content::FxMapGraph*>(object))
        return std::make_unique<FxMapGraphController>(FxMapGraphController::GraphBox(fxMap));
    if (auto* function = dynamic_cast<Ptv::MVXData::Content::FuncGraph*>(object))
        return std::make_unique<FuncGraphController>(FuncGraphController::FuncGraphBox(function));
    return nullptr;
}

} // namespace

GraphControllerListener::GraphControllerListener(const ObjectBox& graph)
    : m_graph(graph)
{
    // The profiling data exists before the controller, as the controller may
    // look it up while it is built.
    if (dynamic_cast<Ptv::MVXData::Content::Graph*>(graph.get()))
        m_profilingData = std::make_unique<GraphProfilingData>();
    m_controller = makeControllerForGraphClass(graph.get());
}

GraphControllerListener::~GraphControllerListener()
{
    m_profilingData.reset();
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
    Ptv::Data::BaseObject* object = graph.get();
    if (!object)
        return nullptr;
    if (auto* existing = Ptv::Data::findAttachedListener<GraphControllerListener>(object))
        return existing;
    // The controllers of the graphs the new one's instances name are built
    // once it is attached (and found by whoever asks), one after the
    // other, before this returns.
    GraphControllerListener* listener = nullptr;
    ChainedWork::graphControllerBuilds().run([&graph, &listener] {
        listener = Ptv::Data::findOrAttachListener<GraphControllerListener>(
            graph.get(), [&graph] { return new GraphControllerListener(graph); });
    });
    return listener;
}

} // namespace Ptv::MVXDataControl
