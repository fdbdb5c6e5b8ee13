#pragma once

#include <cstdint>
#include <string>

#include "core/LazySignal.h"
#include "core/LifeMark.h"
#include "mvxdatacontrol/graph/ConnectionDataInfo.h"
#include "mvxdatacontrol/graph/NodeController.h"

namespace Ptv::MVXDataControl {

class BaseNodeController;
class ConnectorController;
class GraphController;
class InputConnectorController;
class NodeController;
class OutputConnectorController;

/// Controller-side mirror of one link: ties the source node's output
/// connector and the target node's input connector so that each lists the
/// other, and follows both ends as node controllers and connectors come and
/// go. The graph controller owns it and tells it of node controllers
/// inserted and removed with the uids it waits for.
///
/// The ends' `connectionAdded` and `connectionRemoved` are announced once
/// both ends list (or no longer list) each other, after the link's own
/// state is whole, and never from the constructor or the destructor: the
/// graph controller files a new link and then calls `connectEnds`, and
/// calls `disconnectEnds` before it deletes one. A slot of those
/// announcements may end the graph's controllers, the end nodes or the
/// link; an exception of a slot passes on to the caller.
class ConnectionController
{
public:
    ConnectionController(GraphController* graphController, const ConnectionDataInfo& info);
    /// Takes the link off its ends without announcing it.
    ~ConnectionController();
    ConnectionController(const ConnectionController&) = delete;
    ConnectionController& operator=(const ConnectionController&) = delete;

    bool isValid() const;
    /// Lists each end in the other and announces it on both, the output
    /// first (nothing while an end is missing).
    void connectEnds();
    /// Takes each end off the other and announces it on both, the output
    /// first.
    void disconnectEnds();
    /// Tells whether a call that reached slots deleted the link.
    const Ptv::Core::LifeMark& lifeMark() const { return m_life; }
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
    /// Lists the ends in each other when both are there and not listed;
    /// true when it did.
    bool list();
    /// Takes the ends off each other when listed; true when it did.
    bool unlist();
    /// An end connector is about to leave: takes the ends off each other,
    /// forgets the end and announces the removal on both.
    template <typename Connector>
    void leaveEnd(Connector*& end);
    /// Calls the signal of the output, then of the input unless the
    /// output's slots ended the input's node (or, for `whileLinked`, the
    /// link given by `link`). Nothing of a link is read after the first
    /// call.
    static void announce(OutputConnectorController* output, InputConnectorController* input,
                         Ptv::Core::LazySignal<void()> ConnectorController::*signal,
                         const Ptv::Core::LifeMark* whileLinked);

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
    /// Whether the ends list each other now.
    bool m_listed = false;
    Ptv::Core::LifeMark m_life;
};

} // namespace Ptv::MVXDataControl
