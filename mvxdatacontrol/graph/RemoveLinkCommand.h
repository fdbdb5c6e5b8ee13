#pragma once

namespace Ptv::MVXDataControl {

class ConnectorController;

/// The undoable "Disconnect Nodes" edit of the link between two connectors
/// (given in either order).
class RemoveLinkCommand
{
public:
    /// True when the link between exactly these two connectors was found
    /// and removed; false (nothing recorded) otherwise.
    bool execute(ConnectorController* a, ConnectorController* b) const;
};

} // namespace Ptv::MVXDataControl
