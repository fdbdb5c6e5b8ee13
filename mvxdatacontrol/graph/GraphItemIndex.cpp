/*
 * Looks up a graph's items by name from candidate lists gathered on first demand, instead of
 * walking the graph for each lookup. A find takes the candidates stored under the name, passes
 * over those that left the graph, and gets the controller of a remaining one, whose current name
 * is compared again. Candidates passed over are not tried again, so a long run of finds and
 * removals goes through each list once. The keys are the names at reading time: items added or
 * renamed later are not filed anew.
 */
#include "mvxdatacontrol/graph/GraphItemIndex.h"

#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/Preset.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/PresetController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::ParamInput;
using Ptv::MVXData::Content::Preset;

// Reads nothing yet and keeps a reference, so the graph controller must outlive the index.
GraphItemIndex::GraphItemIndex(const CompGraphController& graph)
    : m_graph(graph)
{
}

void GraphItemIndex::readNodes()
{
    if (m_nodesRead)
        return;
    // Set apart from the tables, so that a graph without interface nodes is not walked again at
    // each find.
    m_nodesRead = true;
    for (NodeController* node : m_graph.getNodeControllers()) {
        auto* data = dynamic_cast<CompNode*>(node->getNodeData());
        if (!data)
            continue;
        // One pass fills both tables. An output node without an output controller is left out, as
        // `findOutputNode` would refuse it anyway.
        if (auto* output = dynamic_cast<CompOutputNodeController*>(node)) {
            if (output->getOutputController())
                m_outputNodes[output->getIdentifier()].nodes.emplace_back(data);
        } else if (auto* input = dynamic_cast<CompInputNodeController*>(node)) {
            m_inputNodes[input->getIdentifier()].nodes.emplace_back(data);
        }
    }
}

// The entry is taken by reference because `first` must keep its advance between calls. With nodes
// A, B, C and A removed, a call moves `first` from 0 to 1 and returns B; the next call starts at B
// and returns it again while it stays in the graph.
template <typename Controller, typename Accepts>
Controller* GraphItemIndex::firstNode(Nodes& entry, const Accepts& accepts)
{
    const Graph* graph = m_graph.getGraph().get();
    while (graph && entry.first < entry.nodes.size()) {
        CompNode* node = entry.nodes[entry.first].get();
        // A node that left the list (removed, its removal not undone) is
        // never the answer again.
        if (node && node->parent() == &graph->compNodes) {
            // The controller is asked for at each call and not stored, so the index holds no
            // controller pointer that could outlive its node.
            auto* controller = dynamic_cast<Controller*>(m_graph.findNodeController(NodeBox(node)));
            if (controller && accepts(*controller))
                return controller;
        }
        // Also reached when a node still in the graph has no fitting controller or is not
        // accepted; it is then passed over in later calls too.
        ++entry.first;
    }
    return nullptr;
}

CompOutputNodeController* GraphItemIndex::findOutputNode(const QString& identifier)
{
    readNodes();
    const auto found = m_outputNodes.find(identifier);
    if (found == m_outputNodes.end())
        return nullptr;
    // The key dates from the reading, so the current identifier is compared: a node renamed since
    // must not answer to its old name.
    return firstNode<CompOutputNodeController>(*found, [&identifier](const CompOutputNodeController& node) {
        return node.getOutputController() && node.getIdentifier() == identifier;
    });
}

CompInputNodeController* GraphItemIndex::findInputNode(const QString& identifier)
{
    readNodes();
    const auto found = m_inputNodes.find(identifier);
    if (found == m_inputNodes.end())
        return nullptr;
    return firstNode<CompInputNodeController>(
        *found, [&identifier](const CompInputNodeController& node) { return node.getIdentifier() == identifier; });
}

TweakInputController* GraphItemIndex::findValueInput(const QString& identifier)
{
    InputsController* inputs = m_graph.getInputsController();
    const Graph* graph = m_graph.getGraph().get();
    if (!inputs || !graph)
        return nullptr;
    // The optional tells "not read yet" from "read and empty", so a graph without inputs is read
    // just once.
    if (!m_valueInputs) {
        m_valueInputs.emplace();
        // Read from the data: no controller is made for an input that is
        // not asked for.
        for (ParamInput* input : graph->paramInputs.items())
            (*m_valueInputs)[QString::fromStdString(input->identifier.value())].inputs.emplace_back(input);
    }
    const auto found = m_valueInputs->find(identifier);
    if (found == m_valueInputs->end())
        return nullptr;
    Inputs& entry = *found;
    // Inputs sharing an identifier stand in list order, so the earliest one still in the graph is
    // tried first.
    while (entry.first < entry.inputs.size()) {
        ParamInput* input = entry.inputs[entry.first].get();
        if (input && input->parent() == &graph->paramInputs && input->identifier.value() == identifier.toStdString()) {
            // The tweak of that input, found through its uid; an image
            // input, or one whose uid another shares, is looked for as the
            // inputs controller does.
            TweakInputController* tweak = inputs->findInputByUid(input->uid.value());
            // Comparing the input itself, not just its uid, keeps the tweak of another input with
            // the same uid from being returned.
            if (tweak && tweak->getInput().get() == input)
                return tweak;
            if (TweakInputController* searched = inputs->findInputByIdentifierText(identifier);
                searched && searched->getInput().get() == input)
                return searched;
        }
        // An input for which neither search gives its own tweak is passed over as well.
        ++entry.first;
    }
    return nullptr;
}

PresetController* GraphItemIndex::findPreset(const QString& label)
{
    const Graph* graph = m_graph.getGraph().get();
    if (!graph)
        return nullptr;
    if (!m_presets) {
        m_presets.emplace();
        // Appended in list order, which puts the last preset of a label at the back.
        for (Preset* preset : graph->presets.items())
            (*m_presets)[QString::fromStdString(preset->label.value())].emplace_back(preset);
    }
    const auto found = m_presets->find(label);
    if (found == m_presets->end())
        return nullptr;
    std::vector<PresetBox>& presets = *found;
    // The last of the label stands at the back.
    while (!presets.empty()) {
        Preset* preset = presets.back().get();
        if (preset && preset->parent() == &graph->presets) {
            // The position is computed at each call because removals shift it: once the first of
            // three presets is gone, the third stands at 1, not 2.
            const std::int64_t position = graph->presets.indexOf(preset);
            PresetController* controller = m_graph.getPresetController(int(position));
            if (controller && controller->getPresetBox().get() == preset
                && controller->getLabel() == label.toStdString())
                return controller;
        }
        // If a label's presets were at 1 and 4 and the latter was removed, it is popped here and
        // the former answers.
        presets.pop_back();
    }
    return nullptr;
}

} // namespace Ptv::MVXDataControl
