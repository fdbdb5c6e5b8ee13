// Removal from a compositing graph: the undoable removal of nodes and
// presets, and the release of the node controllers whose nodes left the
// graph.
#include "mvxdatacontrol/graph/CompGraphController.h"

#include <vector>

#include "data/ModificationContext.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/NodeRemoval.h"
#include "mvxdatacontrol/params/PresetController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Graph;

void CompGraphController::removeNode(NodeController* node, bool keepFlow)
{
    auto* base = dynamic_cast<BaseNodeController*>(node);
    if (!base || !base->isNodeAlive())
        return;
    const GraphBox graph = m_graph;
    const auto data = base->getNode();
    GraphEdits::run(
        [graph, data, keepFlow](Ptv::Data::ModificationContext& context) {
            Graph* target = graph.get();
            if (!target)
                return true;
            std::vector<Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>> objects{
                Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(data.get())};
            removeGraphObjectsChange(context, *target, objects, keepFlow);
            return true;
        },
        commandText("Remove Node"));
}

void CompGraphController::removePreset(PresetController* preset)
{
    if (!preset)
        return;
    const GraphBox graph = m_graph;
    const PresetController::PresetBox data = preset->getPresetBox();
    GraphEdits::run(
        [graph, data](Ptv::Data::ModificationContext& context) {
            Graph* target = graph.get();
            return target && data.get() && target->presets.eraseObject(context, data.get());
        },
        commandText("Remove Preset"));
}

void CompGraphController::removePresetAt(int position)
{
    if (position < 0 || position >= int(m_presetControllers.size()))
        return;
    removePreset(m_presetControllers[std::size_t(position)]);
}

// ---- Node controllers leaving the list --------------------------------------------

void CompGraphController::releaseNodeController(int position)
{
    if (position < 0 || position >= int(getNodeControllers().size()))
        return;
    removeNodeControllerAt(position);
}

bool CompGraphController::releaseNodeControllers(const std::vector<std::size_t>& positions)
{
    // Nodes taken out in one edit leave the list in one pass; the removals
    // are announced afterwards, in order, at the places the step by step
    // replay would give. The list stands in node order, so the old node
    // positions are the list's.
    const Graph* data = m_graph.get();
    const std::size_t count = std::size_t(getNodeControllers().size());
    if (positions.empty() || !data || positions.back() >= count || data->compNodes.size() + positions.size() != count)
        return false;
    return removeNodeControllersAt(std::vector<int>(positions.begin(), positions.end()));
}

} // namespace Ptv::MVXDataControl
