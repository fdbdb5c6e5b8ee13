#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "data/ChildChangeSequence.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"
#include "mdldatacontrol/MDLGraphNodeController.h"
#include "mvxdatacontrol/behavior/NamedObjectWatch.h"
#include "mvxdatacontrol/behavior/ReferenceArrivals.h"

namespace Ptv::MVXData::Content {
class Graph;
}

namespace Ptv::MVXDataControl {
class CompGraphController;
class EntryInputController;
class OutputController;
} // namespace Ptv::MVXDataControl

namespace Zel::MDLDataControl {

/// The controller of a node that instances a compositing graph (the
/// sub-graph, named by "path"): an input "$uvw" when the instance has that
/// base parameter, one input per input bridging (by its local identifier,
/// renames included), one output per output bridging, all typed for the
/// link rule; names come from the sub-graph. Connectors follow the two bridging lists, the
/// output connectors the identifiers of their bridgings (which the
/// synchronisation renames with the sub-graph's outputs) and the labels of
/// the sub-graph's outputs; `signalOutputsChanged` tells of every change of
/// the outputs.
/// The sub-graph is resolved again by every operation; the relays follow
/// the graph the path names (the path changed, another of its name becoming
/// the named one, a graph arriving later), and "$uvw" the base parameters.
/// The bridgings
/// themselves are kept in step with the sub-graph by
/// `Behavior::SyncMDLMvxInstance`.
class MDLGraphNodeControllerMVXGraphInstance : public MDLGraphNodeController,
                                               private Ptv::MVXDataControl::Behavior::ReferenceArrivals::Subscriber
{
    Q_OBJECT

public:
    ~MDLGraphNodeControllerMVXGraphInstance() override;

    /// A controller for a node holding a compositing-graph instance; null
    /// for any other node.
    static MDLGraphNodeControllerMVXGraphInstance* create(const MDLNodeBox& node,
                                                          Zel::ModuleDataControl::ModuleGraphController* graphController);

    /// The sub-graph's controller; null when the path names no compositing
    /// graph.
    Ptv::MVXDataControl::CompGraphController* getSubGraphController() const;
    /// The sub-graph's entry input of the identifier; null when there is
    /// none.
    Ptv::MVXDataControl::EntryInputController* getSubGraphInputController(const std::string& identifier) const;
    /// The sub-graph's entry input that the bridging of the local
    /// identifier names.
    Ptv::MVXDataControl::EntryInputController* getBridgedInputController(const std::string& localIdentifier) const;
    std::string getLocalIdentifier(const std::string& identifier) const;
    std::string getBridgedIdentifier(const std::string& localIdentifier) const;
    /// The type record of the sub-graph's output (that of its output node
    /// when it has one); kind 2 without sub-graph or output.
    ConnectorTypeRecord getSubGraphOutputTypeRecord(int outputIndex) const;
    /// Whether a usage of the sub-graph's output names a normal.
    bool isNormalOutput(int outputIndex) const;
    /// 3 without sub-graph or output, 1 when a usage of the output is sRGB,
    /// else 2.
    int getOutputSRGBState(int outputIndex, int flag) const;

    /// The sub-graph's identifier; "MVX instance" without it.
    QString getIdentifier() const override;
    QString getLabel() const override;
    QString getDescription() const override;
    /// The bridged input's label (its identifier without one) and
    /// description; else the connector's.
    void getInputLabelAndDescription(const std::string& identifier, QString& label,
                                     QString& description) const override;
    /// float3 for a normal output, else by the output's type flag; the
    /// base's texture return type for the rest. Unknown without a renderer.
    OutputTypeRecord getOutputMDLType(int outputIndex) const override;
    /// Exactly the input's type (by name); never an untyped source.
    bool isParameterTypeCompatible(int parameterIndex, const Ptv::IRay::Type::SPtr& type) const override;
    /// A uniform 2D texture for a bridged input, the base's texture
    /// coordinate type for "$uvw"; none otherwise.
    Ptv::IRay::Type::SPtr getInputMDLType(const std::string& identifier) const override;
    /// "Synchronize MVX Graph instance input's default values": the graph
    /// parameters still marked as default values take the defaults of the
    /// sub-graph's inputs; nothing is recorded when none differs.
    void prepareForEditing() override;

Q_SIGNALS:
    void signalOutputsChanged();

private:
    MDLGraphNodeControllerMVXGraphInstance(const MDLNodeBox& node,
                                           Zel::ModuleDataControl::ModuleGraphController* graphController);

    Zel::MDLData::Content::MDLGraphNodeImplementationMVXInstance* implementation() const;
    /// The connectors follow the bridgings through a change sequence: a
    /// slot of a connector's announcement may edit the bridgings again (its
    /// change follows) or close the graph.
    Ptv::Data::ChildChangeSequence::Steps inputBridgingSteps();
    Ptv::Data::ChildChangeSequence::Steps outputBridgingSteps();
    void onInputBridgingsChanged(const Ptv::Data::DataMessage& message);
    void onOutputBridgingsChanged(const Ptv::Data::DataMessage& message);
    void onOutputBridgingRenamed(const Ptv::Data::DataMessage& message);
    /// Each input bridging whose local identifier changed names its
    /// connector anew.
    void onInputBridgingRenamed(const Ptv::Data::DataMessage& message);
    /// Follows the sub-graph output at the index: its identifier and label
    /// reach the output connector at that index (once per output, however
    /// often asked).
    void onSubGraphOutputAdded(int outputIndex);
    void onSubGraphOutputChanged(const Ptv::MVXDataControl::OutputController* output);
    void updateOutputConnectorLabel(const Ptv::MVXDataControl::OutputController* output);
    Ptv::IRay::Type::SPtr findRendererType(const char* name) const;
    /// One "$uvw" input per base parameter of that name holding a value,
    /// first on the node: made and dropped as the base parameters change.
    void onParametersChanged();
    /// The path changed: the outputs of the graph it names now (or none)
    /// label the output connectors.
    void onPathChanged();
    /// The item the path names now, of any kind (also a detached one), or
    /// null.
    Ptv::Data::BaseObject* resolvedObject() const;
    /// The compositing graph the path names now (also a detached one), or
    /// null.
    Ptv::MVXData::Content::Graph* resolvedGraph() const;
    /// The live compositing graph the path names now, or null.
    Ptv::MVXData::Content::Graph* namedGraph() const;
    /// Follows the outputs of the graph the path names now when that is
    /// another live one than the graph followed.
    void onNamedGraphChanged();
    /// Relays the outputs of the graph the path names now to the output
    /// connectors, which it labels afresh, and watches that graph's list
    /// and its arrivals.
    void followNamedGraph();
    /// A graph of the path's name entered the live tree (its package loaded
    /// later, or brought back by an undo with output controllers of its
    /// own): its outputs are relayed.
    void referenceArrived(Ptv::Data::BaseObject* object) override;

    std::vector<Ptv::MVXDataControl::OutputConnectorController*> m_outputConnectors;
    std::vector<Ptv::MVXDataControl::InputConnectorController*> m_inputConnectors;
    /// The "$uvw" inputs, first on the node.
    std::vector<Ptv::MVXDataControl::InputConnectorController*> m_uvwConnectors;
    /// The input bridging of each entry of `m_inputConnectors` (never read
    /// through), and the connector of each that has one.
    std::vector<const Ptv::Data::BaseObject*> m_inputBridgings;
    ChildConnectors m_connectorOfInputBridging;
    Ptv::Data::ChildChangeSequence m_outputSequence;
    Ptv::Data::ChildChangeSequence m_inputSequence;
    Ptv::Data::ListenerBridge<8, 152> m_outputsListener;
    Ptv::Data::ListenerBridge<8, 152> m_inputsListener;
    /// The bridgings' own changes: a connector's identifier is its
    /// bridging's.
    Ptv::Data::ListenerBridge<8, Ptv::Data::MessageKind::DescendantChanged> m_outputNamesListener;
    /// The input bridgings' own changes: a connector's identifier is its
    /// bridging's local identifier.
    Ptv::Data::ListenerBridge<8, Ptv::Data::MessageKind::DescendantChanged> m_inputNamesListener;
    /// The base parameters (their list, names and values) and the path.
    Ptv::Data::ListenerBridge<8, Ptv::Data::MessageKind::ChildChanges> m_parametersListener;
    Ptv::Data::ListenerBridge<8, Ptv::Data::MessageKind::ValueChanged> m_pathListener;
    /// The relays of each followed sub-graph output.
    std::unordered_map<const Ptv::MVXDataControl::OutputController*, std::vector<boost::signals2::scoped_connection>>
        m_outputRelays;
    /// The graph whose outputs are relayed.
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph> m_followedGraph;
    /// The path names the first item of its name, whatever its kind (a
    /// folder or a resource there hides the graphs of the name): another of
    /// that name coming before it, moving, or it leaving makes another the
    /// named one.
    Ptv::MVXDataControl::Behavior::NamedObjectWatch m_namedWatch{[this] { onNamedGraphChanged(); }};
};

} // namespace Zel::MDLDataControl
