#pragma once

#include <cstdint>
#include <string>

#include "mvxdatacontrol/graph/ConnectionDataInfo.h"
#include "mvxdatacontrol/graph/NodeController.h"

namespace Ptv::MVXDataControl {

class BaseNodeController;
class GraphController;
class InputConnectorController;
class NodeController;
class OutputConnectorController;

/// Controller-side mirror of one link: ties the source node's output
/// connector and the target node's input connector so that each lists the
/// other, and follows both ends as node controllers and connectors come and
/// go. The graph controller owns it and tells it of node controllers
/// inserted and removed with the uids it waits for.
class ConnectionController
{
public:
    ConnectionController(GraphController* graphController, const ConnectionDataInfo& info);
    ~ConnectionController();
    ConnectionController(const ConnectionController&) = delete;
    ConnectionController& operator=(const ConnectionController&) = delete;

    bool isValid() const;
    /// A link waiting for its input connector waits for the new identifier.
    void setIdentifier(const std::string& identifier);
    const std::string& getIdentifier() const { return m_identifier; }
    std::uint32_t getTargetNodeUid() const { return m_targetUid; }
    std::uint32_t getSourceNodeUid() const { return m_sourceUid; }
    std::uint32_t getSourceOutputUid() const { return m_sourceOutputUid; }
    BaseNodeController* getSourceNodeController() const { return m_source; }
    BaseNodeController* getTargetNodeController() const { return m_target; }
    OutputConnectorController* getOutputConnector() const { return m_output; }
    InputConnectorController* getInputConnector() const { return m_input; }

    /// A node controller with one of this link's uids entered the graph.
    void onNodeControllerInserted(NodeController* controller);
    /// A node controller left the graph.
    void onNodeControllerRemoved(NodeController* controller);
    /// A connector event this link waits for on one of its end nodes.
    void onWatchedConnector(NodeController::LinkWatch kind, std::uint64_t index);
    /// An end node this link watches is being deleted.
    void onWatchedNodeGone(NodeController* node);

private:
    void onInputConnectorInserted(std::uint64_t index);
    void onInputConnectorAboutToBeRemoved(std::uint64_t index);
    void onOutputConnectorInserted(std::uint64_t index);
    void onOutputConnectorAboutToBeRemoved(std::uint64_t index);
    void refresh();
    /// Moves one end's watch to the node and kind (none for a null node).
    void watchEnd(NodeController*& watched, NodeController::LinkWatch& watchedKind, NodeController* node,
                  NodeController::LinkWatch kind);
    void link();
    void unlink();

    GraphController* m_graphController;
    std::uint32_t m_targetUid;
    std::string m_identifier;
    std::uint32_t m_sourceUid;
    std::uint32_t m_sourceOutputUid;
    BaseNodeController* m_source = nullptr;
    BaseNodeController* m_target = nullptr;
    OutputConnectorController* m_output = nullptr;
    InputConnectorController* m_input = nullptr;
    // The end nodes watched now, and for what.
    NodeController* m_outputWatch = nullptr;
    NodeController::LinkWatch m_outputWatchKind = NodeController::LinkWatch::OutputInserted;
    NodeController* m_inputWatch = nullptr;
    NodeController::LinkWatch m_inputWatchKind = NodeController::LinkWatch::InputInserted;
};

} // namespace Ptv::MVXDataControl
