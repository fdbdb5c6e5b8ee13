#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/LazySignal.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mvxdatacontrol/graph/ConnectorList.h"
#include "mvxdatacontrol/graph/ConnectorTypeRecord.h"

namespace Ptv::Data {
class DataMessage;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class GUILayout;
class Node;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

/// "unique_filter_output": the identifier of the single output of filter-like
/// and function nodes.
const std::string& uniqueFilterOutputIdentifier();

class ConnectionController;
class GraphController;
class LinkWatches;
class InputConnectorController;
class OutputConnectorController;

/// Common base of the node controllers of every graph kind: the node's
/// connectors, its layout edits, the display type of links leaving a
/// pass-through node, and the type and connectivity questions every node
/// kind answers. Created and owned by the graph controller.
class NodeController : public QObject
{
public:
    using NodeBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Node>;
    using Index = std::uint64_t;

    NodeController(const NodeBox& node, GraphController* graphController);
    ~NodeController() override;

    // ---- Type and connectivity questions ---------------------------------
    virtual ConnectorTypeRecord getInputType(const std::string& identifier) const;
    virtual ConnectorTypeRecord getOutputType(const std::string& identifier) const;
    virtual ConnectorTypeRecord getResolvedInputType(const std::string& identifier) const;
    virtual bool isPassthrough() const { return false; }
    virtual ConnectorTypeRecord getResolvedOutputType(const std::string& identifier) const;
    virtual bool hasVariableType(const std::string& identifier) const;
    virtual bool followsNodeType(const std::string& identifier) const;
    virtual std::string getOutputIdentifier(std::uint32_t outputUid) const;
    /// Whether a link from this node's output to the target's input may be
    /// made: no cycle, no duplicate.
    virtual bool canConnect(NodeController* target, const std::string& inputIdentifier, std::uint32_t outputUid) const;
    virtual bool isTypeCompatible(const std::string& outputIdentifier, const std::string& inputIdentifier,
                                  NodeController* target) const;
    bool isTypeCompatible(OutputConnectorController* output, InputConnectorController* input) const;
    virtual QString getIdentifier() const { return {}; }
    virtual QString getLabel() const { return {}; }
    virtual QString getDescription() const { return {}; }
    virtual ConnectorTypeRecord getNodeType() const { return {}; }
    virtual GraphController* getReferencedGraphController() const { return nullptr; }
    virtual void onOutputConnectionAdded(Ptv::Data::ModificationContext* context, ConnectionController* link);
    virtual void onInputConnectionAdded(Ptv::Data::ModificationContext* context, ConnectionController* link);
    virtual void onOutputConnectionRemoved(Ptv::Data::ModificationContext* context, ConnectionController* link);
    virtual void onInputConnectionRemoved(Ptv::Data::ModificationContext* context, ConnectionController* link);

    // ---- Link notifications (called by the graph controller) ------------
    void notifyOutputConnectionAdded(Ptv::Data::ModificationContext* context, ConnectionController* link);
    void notifyInputConnectionAdded(Ptv::Data::ModificationContext* context, ConnectionController* link);
    void notifyOutputConnectionRemoved(Ptv::Data::ModificationContext* context, ConnectionController* link);
    void notifyInputConnectionRemoved(Ptv::Data::ModificationContext* context, ConnectionController* link);

    // ---- Layout ------------------------------------------------------------
    /// "Move Node": new x and y, depth kept.
    void setPosition(const QPointF& position);
    /// "Set Depth of Node": new depth, x and y kept.
    void setDepth(float depth);
    /// "Dock Node" (with the distance) or "Undock Node" (distance kept).
    void setDockedInfo(bool docked, const QPointF& distance);
    Ptv::MVXData::Content::GUILayout* getGUILayout() const;
    QPointF getPosition() const;
    float getDepth() const;
    bool isDocked() const;
    QPointF getDockDistance() const;

    // ---- Node and connectors ----------------------------------------------
    NodeBox getNode() const { return m_node; }
    /// The node itself (null once it is gone), without a new tracked
    /// pointer.
    Ptv::MVXData::Content::Node* getNodeData() const;
    /// The node's uid (0 when the node is gone).
    std::uint32_t getNodeUid() const;
    GraphController* getGraphController() const { return m_graphController; }

    const QList<InputConnectorController*>& getInputConnectorControllers() const { return m_inputs.items(); }
    const QList<OutputConnectorController*>& getOutputConnectorControllers() const { return m_outputs.items(); }
    /// The lookups by identifier, uid and connector below answer as a walk
    /// over the list would (the first match), without one on long lists.
    InputConnectorController* getInputConnectorController(const std::string& identifier) const;
    int getInputConnectorIndex(const std::string& identifier) const;
    OutputConnectorController* getOutputConnectorController(const std::string& identifier) const;
    int getOutputConnectorIndex(const std::string& identifier) const;
    /// By output uid; uid 0 on a node with exactly one output gives it.
    OutputConnectorController* getOutputConnectorControllerByUid(std::uint32_t uid) const;
    int getOutputConnectorIndexByUid(std::uint32_t uid) const;
    void insertInputConnectorController(InputConnectorController* connector, int position);
    void insertOutputConnectorController(OutputConnectorController* connector, int position);
    void moveInputConnectorController(InputConnectorController* connector, int index);
    void moveOutputConnectorController(OutputConnectorController* connector, int index);
    /// Takes the connector out of the list, announcing it before and after.
    /// Answers whether this call took it out: the caller owns it then. A
    /// slot of the first announcement may take it out itself (its caller
    /// owns it) or end this node (whose end deletes it): false.
    bool removeInputConnectorController(InputConnectorController* connector);
    bool removeOutputConnectorController(OutputConnectorController* connector);
    /// Takes the connector out as above and deletes it when this call took
    /// it out. Answers whether this node still lives: a caller with more
    /// to do on the node stops on false.
    bool deleteInputConnectorController(InputConnectorController* connector);
    bool deleteOutputConnectorController(OutputConnectorController* connector);
    /// Whether the connector is in the node's list (a caller going through
    /// a copy of the list skips those a slot took out meanwhile).
    bool holdsConnector(const InputConnectorController* connector) const;
    bool holdsConnector(const OutputConnectorController* connector) const;
    /// Empties the list from the front, announcing and deleting each
    /// connector; stops when a slot ends the node.
    void clearInputConnectorControllers();
    void clearOutputConnectorControllers();
    void setInputConnectionInfo(const std::string& identifier, const ConnectorTypeRecord& record);

    /// What a link controller waits for on one of its end nodes: one of
    /// its connectors to come, or to go.
    enum class LinkWatch
    {
        InputInserted,
        InputAboutToBeRemoved,
        OutputInserted,
        OutputAboutToBeRemoved
    };
    /// The link hears the connector events of the kind (after the node's own
    /// handling, before the slots of the signal) until it stops watching or
    /// this node goes (`ConnectionController::onWatchedNodeGone`).
    void addLinkWatch(ConnectionController* link, LinkWatch kind);
    void removeLinkWatch(ConnectionController* link, LinkWatch kind);

    /// False when the other controller is this one or lies upstream.
    bool isIndependentOf(const NodeController* other) const;
    /// Appends the node controllers feeding this node (depth-first pre-order,
    /// no duplicates).
    void collectUpstreamNodeControllers(QList<NodeController*>& result, bool recursive) const;

    Ptv::Core::LazySignal<void(Index)> inputConnectorInserted;
    Ptv::Core::LazySignal<void(Index)> inputConnectorAboutToBeRemoved;
    Ptv::Core::LazySignal<void(Index)> inputConnectorRemoved;
    Ptv::Core::LazySignal<void(Index, Index)> inputConnectorMoved;
    Ptv::Core::LazySignal<void(Index)> outputConnectorInserted;
    Ptv::Core::LazySignal<void(Index)> outputConnectorAboutToBeRemoved;
    Ptv::Core::LazySignal<void(Index)> outputConnectorRemoved;
    Ptv::Core::LazySignal<void(Index, Index)> outputConnectorMoved;
    Ptv::Core::LazySignal<void()> guiLayoutChanged;
    Ptv::Core::LazySignal<void(ConnectionController*)> inputConnectionAdded;
    Ptv::Core::LazySignal<void(ConnectionController*)> inputConnectionRemoved;
    Ptv::Core::LazySignal<void(ConnectionController*)> outputConnectionAdded;
    Ptv::Core::LazySignal<void(ConnectionController*)> outputConnectionRemoved;

protected:
    /// A node kind's own handling of a connector insertion, before the links
    /// and the slots hear of it.
    virtual void onInputConnectorInserted(Index) {}

private:
    void relayInputConnectorInserted(Index index);
    void relayInputConnectorAboutToBeRemoved(Index index) { notifyLinkWatches(LinkWatch::InputAboutToBeRemoved, index); }
    void relayOutputConnectorInserted(Index index) { notifyLinkWatches(LinkWatch::OutputInserted, index); }
    void relayOutputConnectorAboutToBeRemoved(Index index)
    {
        notifyLinkWatches(LinkWatch::OutputAboutToBeRemoved, index);
    }
    void notifyLinkWatches(LinkWatch kind, Index index);
    void onUserIdChanged(const Ptv::Data::DataMessage& message);
    void setDownstreamLinkDisplayType(std::uint32_t displayType, Ptv::Data::ModificationContext& context);

    NodeBox m_node;
    ConnectorList<InputConnectorController> m_inputs;
    ConnectorList<OutputConnectorController> m_outputs;
    GraphController* m_graphController;
    Ptv::Data::ListenerBridge<6, 2> m_userIdListener;
    /// The links waiting for connector events of this node (made for the
    /// first one).
    std::unique_ptr<LinkWatches> m_linkWatches;
};

} // namespace Ptv::MVXDataControl
