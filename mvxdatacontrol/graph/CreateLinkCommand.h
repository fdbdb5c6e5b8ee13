#pragma once

#include <cstdint>

namespace Ptv::MVXDataControl {

class InputConnectorController;
class OutputConnectorController;

/// The undoable "Connect Nodes" edit between two connectors.
class CreateLinkCommand
{
public:
    /// False when a connector is missing, both belong to one node, or no
    /// link could be made (the edit is then cancelled and the input keeps
    /// its previous link); true once the link is in the data.
    bool execute(OutputConnectorController* output, InputConnectorController* input) const;

    /// The output uid a link from the connector records: the output's uid
    /// for an instance node, 0 for the other compositing nodes (their single
    /// output), the output's uid for the nodes of other graph kinds.
    static std::uint32_t recordedOutputUid(const OutputConnectorController& output);
};

} // namespace Ptv::MVXDataControl
