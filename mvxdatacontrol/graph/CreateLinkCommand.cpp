/*
 * Links an output connector to an input connector as one edit. execute() turns both ends into
 * nodes, an identifier and an output uid, and the edit hands these to createConnection, whose
 * answer it returns.
 */
#include "mvxdatacontrol/graph/CreateLinkCommand.h"

#include <QObject>

#include "data/ModificationContext.h"
#include "mvxdata/content/Node.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/CompNodeController.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Ptv::MVXDataControl {

std::uint32_t CreateLinkCommand::recordedOutputUid(const OutputConnectorController& output)
{
    BaseNodeController* source = output.getNodeController();
    // An instance node may pass the first cast too, so the second keeps its uid from becoming 0. A
    // null source fails the first cast and falls through to the uid.
    if (dynamic_cast<CompNodeController*>(source) && !dynamic_cast<CompInstanceNodeController*>(source))
        return 0;
    return output.getOutputUid();
}

bool CreateLinkCommand::execute(OutputConnectorController* output, InputConnectorController* input) const
{
    if (!output || !input)
        return false;
    BaseNodeController* source = output->getNodeController();
    BaseNodeController* target = input->getNodeController();
    if (!source || !target || source == target)
        return false;
    const std::uint32_t outputUid = recordedOutputUid(*output);
    // The edit captures these values and no connector, so it does not depend on either controller;
    // the nodes are tested again inside it.
    const auto sourceNode = source->getNode();
    const auto targetNode = target->getNode();
    const std::string identifier = input->getIdentifier();
    return GraphEdits::run(
        [sourceNode, targetNode, identifier, outputUid](Ptv::Data::ModificationContext& context) {
            Ptv::MVXData::Content::Node* from = sourceNode.get();
            Ptv::MVXData::Content::Node* to = targetNode.get();
            if (!from || !to || !to->isAttachedToRoot())
                return false;
            return createConnection(context, *to, identifier, from->uid.value(), outputUid);
        },
        QObject::tr("Connect Nodes"));
}

} // namespace Ptv::MVXDataControl
