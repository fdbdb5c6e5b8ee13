/*
 * Turns the live controllers of a compositing graph into plain lines, so that two trees can be
 * compared as strings. One pass over the node controllers writes a line per node, taking its kind
 * from a chain of casts and its links from the neighbours of each connector. The graph's links,
 * outputs, presets and root outputs follow in that order. What is sorted here cannot differ by
 * order alone; the rest keeps the order the controller gives.
 */
#include "ControllerTreeText.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "mvxdata/content/RootOutput.h"
#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompFilterPassthroughNodeController.h"
#include "mvxdatacontrol/graph/CompFilterValueProcessorNodeController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/ConnectionController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/PresetController.h"

namespace GraphTest {

using namespace Ptv::MVXDataControl;

namespace {

// The first cast that succeeds decides, so a class derived from another one in this chain must be
// tested before its base, or it would be reported under the base's name. A controller that matches
// none of them, or a null pointer, gives "other".
std::string nodeKind(const NodeController* node)
{
    if (dynamic_cast<const CompFilterValueProcessorNodeController*>(node))
        return "valueprocessor";
    if (dynamic_cast<const CompFilterPassthroughNodeController*>(node))
        return "passthrough";
    if (dynamic_cast<const CompFilterNodeController*>(node))
        return "filter";
    if (dynamic_cast<const CompInputNodeController*>(node))
        return "input";
    if (dynamic_cast<const CompOutputNodeController*>(node))
        return "output";
    if (dynamic_cast<const CompInstanceNodeController*>(node))
        return "instance";
    return "other";
}

std::string linkedText(const ConnectorController* connector)
{
    std::vector<std::string> parts;
    for (const ConnectorController* other : connector->getConnectedNodes())
        parts.push_back(std::to_string(other->getNodeController()->getNodeUid()) + "." + other->getIdentifier());
    // Sorted as text, so the order in which the links were made does not show. Node 10 comes
    // before node 9 this way, which does not matter for a comparison.
    std::sort(parts.begin(), parts.end());
    std::string text;
    for (const std::string& part : parts)
        text += "<" + part + ">";
    return text;
}

} // namespace

std::string describeTree(const CompGraphController& controller)
{
    std::ostringstream out;
    // Nodes and their connectors are left unsorted: the same nodes held in another order give
    // another text.
    for (const NodeController* node : controller.getNodeControllers()) {
        out << nodeKind(node) << " " << node->getNodeUid() << " '" << node->getIdentifier().toStdString() << "'";
        for (const InputConnectorController* input : node->getInputConnectorControllers())
            out << " in:" << input->getIdentifier() << linkedText(input);
        for (const OutputConnectorController* output : node->getOutputConnectorControllers())
            out << " out:" << output->getOutputUid() << "/" << output->getIdentifier() << linkedText(output);
        out << "\n";
    }
    std::vector<std::string> links;
    for (const ConnectionController* link : controller.getLinks()) {
        links.push_back("link " + std::to_string(link->getSourceNodeUid()) + ":" +
                        std::to_string(link->getSourceOutputUid()) + " -> " +
                        std::to_string(link->getTargetNodeUid()) + "." + link->getIdentifier() +
                        (link->isValid() ? "" : " (open)"));
    }
    std::sort(links.begin(), links.end());
    for (const std::string& link : links)
        out << link << "\n";
    for (const OutputController* output : controller.getOutputControllers())
        out << "graph output " << output->getUid() << " " << output->getIdentifier().toStdString() << "\n";
    for (const PresetController* preset : controller.getPresetControllers())
        out << "preset " << preset->getLabel() << "\n";
    // A null entry is written as 0 instead of being skipped, so the number of root outputs still
    // shows.
    for (const auto& root : controller.getRootOutputs())
        out << "root output " << (root.get() ? root->output.value() : 0u) << "\n";
    return out.str();
}

} // namespace GraphTest
