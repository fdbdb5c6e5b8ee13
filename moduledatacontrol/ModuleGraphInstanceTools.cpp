/*
 * Builds the implementation that lets one module graph stand as a node in another, and answers
 * whether an input or output of such a node is wired up. Both queries climb from the
 * implementation to the node that holds it. The output query relies on the uid and identifier
 * pairs that the builder stores as output bridgings.
 */
#include "moduledatacontrol/ModuleGraphInstanceTools.h"

#include "mvxdata/content/Connection.h"
#include "mvxdatacontrol/data/UrlTools.h"

namespace Zel::ModuleDataControl {

using Zel::MDLData::Content::MDLGraph;
using Zel::MDLData::Content::MDLGraphNode;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance;

namespace {

MDLGraphNode* nodeHoldingImplementation(const Ptv::Data::BaseObject* implementation)
{
    // The climb starts at the parent, so the nearest enclosing node is found. A null or unparented
    // implementation gives null, which both callers answer with false.
    for (Ptv::Data::BaseObject* parent = implementation ? implementation->parent() : nullptr; parent;
         parent = parent->parent()) {
        if (auto* node = dynamic_cast<MDLGraphNode*>(parent))
            return node;
    }
    return nullptr;
}

} // namespace

bool isInputConnected(const std::string& inputName, const Ptv::Data::BaseObject* implementation)
{
    const MDLGraphNode* node = nodeHoldingImplementation(implementation);
    if (!node)
        return false;
    for (const auto* connection : node->connections.items()) {
        if (connection->identifier.value() == inputName)
            return true;
    }
    return false;
}

bool isOutputConnected(const std::string& outputIdentifier,
                       const MDLGraphNodeImplementationMDLGraphInstance* implementation)
{
    const MDLGraphNode* node = nodeHoldingImplementation(implementation);
    // The connections that read an output are stored on the reading nodes, so the sibling list is
    // needed. A node that does not hang directly in such a list counts as unconnected.
    const auto* nodes = node ? dynamic_cast<const Zel::MDLData::Content::MDLGraphNodeList*>(node->parent()) : nullptr;
    if (!nodes)
        return false;
    for (const auto* bridging : implementation->outputBridgings.items()) {
        if (bridging->identifier.value() != outputIdentifier)
            continue;
        const std::uint32_t outputUid = bridging->uid.value();
        for (const MDLGraphNode* other : nodes->items()) {
            for (const auto* connection : other->connections.items()) {
                // Both halves must match: for a node with uid 7 and a bridging with uid 3, only a
                // connection with connRef 7 and connRefOutput 3 counts.
                if (connection->connRef.value() == node->uid.value()
                    && connection->connRefOutput.value() == outputUid)
                    return true;
            }
        }
        // The first bridging with the identifier decides; later ones of the same identifier are
        // not tried.
        return false;
    }
    return false;
}

MDLGraphNodeImplementationMDLGraphInstance*
createGraphInstanceImplementation(const Ptv::Data::DataPointerBox<MDLGraph>& graph,
                                  const GraphInputOperandFactory& factory)
{
    auto* implementation = new MDLGraphNodeImplementationMDLGraphInstance();
    const MDLGraph* data = graph.get();
    // A null graph still yields an implementation, without path, operands or bridgings, so the
    // caller has an object to own in every case.
    if (!data)
        return implementation;
    if (data->isAttachedToRoot())
        implementation->path.setValueNoHistory(Ptv::MVXDataControl::UrlTools::getObjectUrl(data).toStdString());
    if (factory) {
        for (const auto* input : data->inputs.items()) {
            // The factory may return null to leave an input out. The name is set after the factory
            // ran, so it replaces one the factory chose.
            if (auto* operand = factory(*input)) {
                operand->name.setValueNoHistory(input->identifier.value());
                implementation->operands.pushBackNoHistory(operand);
            }
        }
    }
    for (const auto* output : data->outputs.items()) {
        auto* bridging = new Ptv::MVXData::Content::OutputBridging();
        // This is the uid isOutputConnected() compares with connRefOutput: an output with nodeUid
        // 12 is read through connections whose connRefOutput is 12.
        bridging->uid.setValueNoHistory(output->nodeUid.value());
        bridging->identifier.setValueNoHistory(output->identifier.value());
        implementation->outputBridgings.pushBackNoHistory(bridging);
    }
    return implementation;
}

} // namespace Zel::ModuleDataControl
