#pragma once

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
};

} // namespace Ptv::MVXDataControl
