#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QList>

namespace Ptv::Data {
class ModificationContext;
}

namespace Ptv::MVXData::Content {
class Connection;
class Node;
} // namespace Ptv::MVXData::Content

/// The link layer: links are `Connection` records in the node that receives
/// them. A node's connection list holds its effective links; a compositing
/// node also keeps, in its GUI connection list, the links the user made to a
/// disabled node (whose routings pass one of its inputs through to an
/// output). Every link edit goes through `createConnection` and
/// `removeConnection` inside a modification.
namespace Ptv::MVXDataControl {

class ConnectorController;

/// Makes the input's link to the source output, replacing the input's
/// current link. False when no connection was made (no sibling has the
/// source uid); the caller then cancels its edit so that the previous link
/// stays.
bool createConnection(Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::Node& node,
                      const std::string& identifier, std::uint32_t sourceUid, std::uint32_t sourceOutputUid);
/// Removes the connection with what the disabled-node forwarding ties to
/// it; nothing for a connection detached from the live tree.
void removeConnection(Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::Connection& connection);
/// The first sibling of the node (itself included) with the uid, in list
/// order, found through an index of the list's uids (of siblings sharing a
/// uid, the one the index recorded first); without a list around it, the
/// node itself when it has the uid.
Ptv::MVXData::Content::Node* findSiblingByUid(Ptv::MVXData::Content::Node& node, std::uint32_t uid);
/// The node's visible connections: its GUI connections, then the
/// connections of the inputs that have none.
std::vector<Ptv::MVXData::Content::Connection*> collectNodeConnections(const Ptv::MVXData::Content::Node& node);
/// Calls `visit` with each of the node's visible connections, in the order
/// of `collectNodeConnections`, without gathering them.
void visitNodeConnections(const Ptv::MVXData::Content::Node& node,
                          const std::function<void(Ptv::MVXData::Content::Connection*)>& visit);
/// Whether the node has a GUI connection list (compositing nodes).
bool hasGUIConnectionList(const Ptv::MVXData::Content::Node& node);
/// Whether the node counts as disabled (any value but 0).
bool isNodeDisabled(const Ptv::MVXData::Content::Node& node);
/// Empties the node's connection lists without history or messages.
void resetNodeConnections(Ptv::MVXData::Content::Node& node);
/// The connectors the connector is linked to as the user sees the links:
/// for an input, the output that visibly feeds it; for an output, the
/// inputs it visibly feeds.
QList<ConnectorController*> findConnectedControllers(const ConnectorController* connector);

/// The node and output that effectively provide an output of a node (itself
/// when enabled, what its routing passes through when disabled).
struct ForwardedOutput
{
    std::uint32_t output = 0;
    std::uint32_t sourceNode = 0;
    std::uint32_t sourceOutput = 0;
};
std::optional<ForwardedOutput> forwardedOutputOf(const Ptv::MVXData::Content::Node& node, std::uint32_t output);

/// Disabling and enabling a compositing node, rewriting the links around it.
namespace DisableNodeHelper {

struct RoutingSpec
{
    std::string input;
    std::uint32_t output = 0;
};

void disableNode(Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::Node& node,
                 const std::vector<RoutingSpec>& routings);
void enableNode(Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::Node& node);

} // namespace DisableNodeHelper

} // namespace Ptv::MVXDataControl
