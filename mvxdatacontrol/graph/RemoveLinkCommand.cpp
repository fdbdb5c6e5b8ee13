/*
 * Cuts one link between two connectors given in either order. The ends are first reduced to uids
 * and an identifier; the modification then searches the target node's connections for the first
 * match and removes it.
 */
#include "mvxdatacontrol/graph/RemoveLinkCommand.h"

#include <QObject>

#include "data/ModificationContext.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Node.h"
#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Ptv::MVXDataControl {

bool RemoveLinkCommand::execute(ConnectorController* a, ConnectorController* b) const
{
    auto* input = dynamic_cast<InputConnectorController*>(b);
    ConnectorController* other = a;
    // The second argument is tried as the input first; if it is not one, the roles are swapped.
    if (!input) {
        input = dynamic_cast<InputConnectorController*>(a);
        other = b;
    }
    if (!input || !input->getNodeController())
        return false;
    // The other end, when it is an output connector: only the link from that
    // output is cut, never whatever else feeds the input.
    auto* output = dynamic_cast<OutputConnectorController*>(other);
    std::uint32_t sourceUid = 0;
    std::uint32_t sourceOutputUid = 0;
    int sourceOutputs = 0;
    if (output) {
        BaseNodeController* source = output->getNodeController();
        if (!source)
            return false;
        sourceUid = source->getNodeUid();
        sourceOutputUid = output->getOutputUid();
        sourceOutputs = int(source->getOutputConnectorControllers().size());
    }
    const auto targetNode = input->getNodeController()->getNode();
    const std::string identifier = input->getIdentifier();
    // Without an output at the other end, the identifier alone decides, and the first connection
    // with it is cut.
    const bool checkSource = output != nullptr;
    return GraphEdits::run(
        [=](Ptv::Data::ModificationContext& context) {
            Ptv::MVXData::Content::Node* node = targetNode.get();
            // Tested again inside the step, because the node may have left the tree since the box
            // was taken.
            if (!node || !node->isAttachedToRoot())
                return false;
            for (Ptv::MVXData::Content::Connection* connection : collectNodeConnections(*node)) {
                if (connection->identifier.value() != identifier)
                    continue;
                if (checkSource) {
                    const std::uint32_t from = connection->connRefOutput.value();
                    // With two outputs and uid 7, references 7 and 0 match and 9 does not. A
                    // source with a single output matches whatever the reference says, so its node
                    // uid decides.
                    const bool sameOutput = from == sourceOutputUid || from == 0 ||
                                            (sourceOutputUid == 0 && sourceOutputs == 1) ||
                                            (sourceOutputs == 1);
                    if (connection->connRef.value() != sourceUid || !sameOutput)
                        continue;
                }
                removeConnection(context, *connection);
                // Leaves at once, so the collected pointers are not used after the removal;
                // further matches stay.
                return true;
            }
            return false;
        },
        QObject::tr("Disconnect Nodes"));
}

} // namespace Ptv::MVXDataControl
