/*
 * Hands out graph controllers for MDL graphs, filtering by object type and then by implementation
 * before asking the graph controller class for the instance.
 */
#include "mdldatacontrol/MDLDataComponent.h"

#include "mdldata/content/MDLGraph.h"
#include "mdldatacontrol/MDLGraphController.h"

namespace Zel::MDLDataControl {

MDLDataComponent::MDLDataComponent()
    : ModuleDataComponent(nullptr)
{
}

MDLDataComponent::~MDLDataComponent() = default;

Ptv::MVXDataControl::GraphController* MDLDataComponent::createGraphController(const ObjectBox& box)
{
    auto* graph = dynamic_cast<Zel::MDLData::Content::MDLGraph*>(box.get());
    if (!graph)
        return nullptr;
    // Only a child that is not custom is turned away; a graph without any child passes.
    if (graph->implementation.child() && !graph->implementation.customImplementation())
        return nullptr;
    return MDLGraphController::getController(MDLGraphController::GraphBox(graph));
}

} // namespace Zel::MDLDataControl
