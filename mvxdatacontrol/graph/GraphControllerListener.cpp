#include "mvxdatacontrol/graph/GraphControllerListener.h"

#include <unordered_set>

#include "data/AttachedListener.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"

namespace Ptv::MVXDataControl {

GraphControllerListener::GraphControllerListener(std::unique_ptr<GraphController> controller)
    : m_controller(std::move(controller))
{
}

GraphControllerListener::~GraphControllerListener() = default;

GraphControllerListener* GraphControllerListener::getOrCreate(Ptv::Data::BaseObject* graph)
{
    if (!graph)
        return nullptr;
    if (auto* existing = Ptv::Data::findAttachedListener<GraphControllerListener>(graph))
        return existing;
    // A lookup made while the graph's controller is being built (through
    // the nodes it builds) must not build a second one.
    static std::unordered_set<const Ptv::Data::BaseObject*> building;
    if (building.count(graph))
        return nullptr;
    building.insert(graph);
    std::unique_ptr<GraphController> controller;
    if (auto* compositing = dynamic_cast<Ptv::MVXData::Content::Graph*>(graph))
        controller = std::make_unique<CompGraphController>(CompGraphController::GraphBox(compositing));
    else if (auto* function = dynamic_cast<Ptv::MVXData::Content::FuncGraph*>(graph))
        controller = std::make_unique<FuncGraphController>(FuncGraphController::FuncGraphBox(function));
    building.erase(graph);
    if (!controller)
        return nullptr;
    auto* listener = new GraphControllerListener(std::move(controller));
    graph->addListener(*listener);
    return listener;
}

} // namespace Ptv::MVXDataControl
