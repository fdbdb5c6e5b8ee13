#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>
#include <boost/signals2/connection.hpp>

#include "data/ChildChangeSequence.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "mdldatacontrol/MDLGraphNodeController.h"
#include "mvxdatacontrol/behavior/NamedObjectWatch.h"

namespace Zel::MDLDataControl {

class MDLAnnotationListController;

/// The controller of a node that uses another MDL graph of the loaded
/// packages ("path") as one node: one input per argument, standing for the
/// instanced graph's constant of that parameter name, and one output
/// "output" of the material type. Names, descriptions and types come from
/// the instanced graph and its constants, which are looked up again (once
/// per committed change) by every operation. Connectors follow the
/// argument list in its order and are named after the arguments, renames
/// included; a graph without constants gives the node no input connectors,
/// so they go with the instanced graph's last constant and come back with
/// its first one, or when the path names another graph or none.
class MDLGraphNodeControllerMDLGraphInstance : public MDLGraphNodeController
{
public:
    ~MDLGraphNodeControllerMDLGraphInstance() override;

    /// A controller for a node holding an MDL graph instance; null for any
    /// other node.
    static MDLGraphNodeControllerMDLGraphInstance* create(const MDLNodeBox& node,
                                                          Zel::ModuleDataControl::ModuleGraphController* graphController);

    /// The instanced graph's controller (made when it has none); null when
    /// the path names no MDL graph.
    MDLGraphController* findInstancedGraphController() const;
    MDLGraphNodeControllerConstant* findInstancedConstantNode(const std::string& parameterName) const override;
    /// The definition parameters of the nodes the instanced constant of the
    /// name feeds, through Dots.
    std::vector<std::shared_ptr<Ptv::IRay::Parameter>> getDefinitionParameters(const std::string& name) const;
    /// The inputs of MDL nodes the node feeds, looking through Dots
    /// breadth first; each node once, with the first input it was reached
    /// by.
    static std::vector<std::pair<MDLGraphNodeController*, std::string>>
    collectDownstreamInputs(const MDLGraphNodeController& node);

    /// The instanced graph's identifier; "MDL Graph instance" without it.
    QString getIdentifier() const override;
    /// The instanced graph's display name.
    QString getLabel() const override;
    QString getDescription() const override;
    Ptv::MVXDataControl::GraphController* getReferencedGraphController() const override;
    bool canBeRootNode() const override { return true; }
    /// The label and description of the instanced constant.
    void getInputLabelAndDescription(const std::string& identifier, QString& label,
                                     QString& description) const override;
    /// "Reset MDL parameter value": the instanced constant's current value,
    /// marked as default value.
    void resetParameterValue(const std::string& identifier) override;
    /// The material, whatever the index; unknown without a renderer.
    OutputTypeRecord getOutputMDLType(int outputIndex) const override;
    /// The output type of the instanced constant of the name.
    Ptv::IRay::Type::SPtr getInputMDLType(const std::string& identifier) const override;
    std::shared_ptr<Ptv::IRay::Parameter> getDefinitionParameter(const std::string& identifier) const override;
    /// "Synchronize MDL Graph instance input's default values": the
    /// arguments still marked as default values take the instanced
    /// constants' current values; nothing is recorded when none differs.
    void prepareForEditing() override;

private:
    MDLGraphNodeControllerMDLGraphInstance(const MDLNodeBox& node,
                                           Zel::ModuleDataControl::ModuleGraphController* graphController);

    Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance* implementation() const;
    /// A new connector for the argument; null (and nothing made) while the
    /// node shows no input connectors.
    Ptv::MVXDataControl::InputConnectorController* makeInputConnector(const Zel::MDLData::Content::MDLOperandBase& operand);
    /// Whether the node shows input connectors: when the path names no MDL
    /// graph, or one with a constant.
    bool showsInputs() const;
    /// Hears the nodes of the graph the path names now (no longer those of
    /// the one heard before) and the list holding it, then brings the
    /// connectors in line with `showsInputs`.
    void followInstancedGraph();
    /// Makes or drops the connectors of every argument when `showsInputs`
    /// changed: as a replay of the whole argument list (its slots' edits
    /// follow it), once the mirror is in step with the list; a change of
    /// the arguments still to be replayed brings them in line after it.
    void updateShownInputs();
    /// Whether each mirror entry stands for the argument at its place.
    bool mirrorInStep() const;
    /// Puts the entry of a new argument at the mirror position and its
    /// connector, if any, at the argument's place among the connectors;
    /// the connector is announced last.
    void insertArgument(std::size_t at, const Zel::MDLData::Content::MDLOperandBase* operand);
    /// The connectors follow the arguments through a change sequence: a
    /// slot of a connector's announcement may edit the arguments again (its
    /// change follows) or close the graph.
    Ptv::Data::ChildChangeSequence::Steps argumentSteps();
    /// The node position of the connector that stands at the mirror
    /// position (the connectors before it counted).
    int connectorPositionOf(std::size_t mirrorPosition) const;
    void onOperandsChanged(const Ptv::Data::DataMessage& message);
    /// Each argument whose name changed names its connector anew.
    void onArgumentsRenamed(const Ptv::Data::DataMessage& message);

    std::shared_ptr<MDLAnnotationListController> m_annotations;
    /// One entry per argument, in argument order: the argument (never read
    /// through) and its connector, null where none was made.
    struct MirrorEntry
    {
        const Zel::MDLData::Content::MDLOperandBase* argument = nullptr;
        Ptv::MVXDataControl::InputConnectorController* connector = nullptr;
    };
    std::vector<MirrorEntry> m_mirror;
    /// The connector of each argument that has one.
    ChildConnectors m_connectorOfArgument;
    /// The entries of the mirror that are not null.
    std::size_t m_mirrorConnectors = 0;
    OutputTypeRecord m_outputType;
    Ptv::Data::ChildChangeSequence m_sequence;
    Ptv::Data::ListenerBridge<8, 152> m_operandsListener;
    /// The arguments' own changes: a connector's identifier is its
    /// argument's name.
    Ptv::Data::ListenerBridge<8, Ptv::Data::MessageKind::DescendantChanged> m_argumentNamesListener;
    /// The instanced graph as last resolved, with the path and the last
    /// modification it was resolved for.
    mutable Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraph> m_instanced;
    /// The item the path named at that lookup, of any kind (a folder or a
    /// resource first of the name hides the graphs of it).
    mutable Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> m_instancedNamed;
    mutable std::string m_instancedPath;
    mutable std::uint64_t m_instancedModification = 0;
    mutable bool m_instancedKnown = false;
    mutable bool m_instancedFound = false;
    /// Whether the connectors of the arguments are made (`showsInputs` as
    /// last brought in line), and whether that waits for the arguments'
    /// change still to be replayed.
    bool m_showsInputs = true;
    bool m_shownInputsPending = false;
    /// The instanced graph's controller whose nodes are heard.
    QPointer<MDLGraphController> m_followed;
    std::vector<boost::signals2::scoped_connection> m_followedNodes;
    /// The path: another graph, or none, may be named.
    Ptv::Data::ListenerBridge<8, Ptv::Data::MessageKind::ValueChanged> m_pathListener;
    /// The path names the first item of its name, whatever its kind: one
    /// of that name arriving before it, it leaving or being renamed makes
    /// another (or none) the named one. It hears the list of a folder or a
    /// resource named, and stays on the list heard while the path names
    /// nothing.
    Ptv::MVXDataControl::Behavior::NamedObjectWatch m_namedWatch{[this] { followInstancedGraph(); }, 8};
};

} // namespace Zel::MDLDataControl
