#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/DataPointerBox.h"

namespace Ptv::Data {
class BaseObject;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class Graph;
class Node;
} // namespace Ptv::MVXData::Content

/// Removal of nodes, connections and GUI objects from a compositing graph
/// inside one modification, with what hangs on a node: the graph input or
/// output it stands for, the connections that read from it and the GUI
/// objects pinned to it. Everything removed stays in the undo record.
namespace Ptv::MVXDataControl {

class GraphController;
class NodeController;

using ObjectBoxList = std::vector<Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>>;

/// One link to make again after a removal: the input of a node to feed and
/// the source node and output.
struct LinkRecord
{
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Node> target;
    std::string identifier;
    std::uint32_t sourceUid = 0;
    std::uint32_t sourceOutputUid = 0;
};

/// The change of node removal: with `keepFlow`, first reconnects what the
/// objects fed to what fed them, then removes the objects.
void removeGraphObjectsChange(Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::Graph& graph,
                              const ObjectBoxList& objects, bool keepFlow);
/// Removes the objects (nodes, connections, GUI objects), in order; objects
/// already detached are skipped.
bool removeGraphObjects(Ptv::MVXData::Content::Graph& graph, const ObjectBoxList& objects,
                        Ptv::Data::ModificationContext& context);
/// Removes the GUI objects pinned to the node with the uid ("…?uid"); the
/// number removed.
int removeDependentGuiObject(Ptv::MVXData::Content::Graph& graph, const std::vector<std::uint32_t>& uidPath,
                             Ptv::Data::ModificationContext& context);
/// Links every input outside the objects that they fed to the source found
/// upstream of the objects.
void reconnectAroundNodes(const ObjectBoxList& objects, Ptv::MVXData::Content::Graph& graph,
                          Ptv::Data::ModificationContext& context);
/// The links to make so that the inputs fed by the removal set are fed by
/// what fed the set.
/// Links the inputs fed by the objects that are attached nodes of the
/// controller's graph (nodes `isGraphNode` accepts) to what fed them.
void reconnectAroundControlledNodes(Ptv::Data::ModificationContext& context, const GraphController& controller,
                                    const ObjectBoxList& objects,
                                    bool (*isGraphNode)(const Ptv::MVXData::Content::Node&));
std::vector<LinkRecord> collectConnectionsOfNodes(const std::vector<NodeController*>& removalSet);
void restoreConnections(Ptv::Data::ModificationContext& context, const std::vector<LinkRecord>& records);
/// Erases the graph input (first with the uid) or output (with its root
/// outputs) with the uid.
void removeGraphInterfaceEntry(Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::Graph& graph,
                               bool isInput, std::uint32_t uid);

} // namespace Ptv::MVXDataControl
