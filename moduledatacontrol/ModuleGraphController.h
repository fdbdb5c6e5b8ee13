#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QList>
#include <QPointF>
#include <QString>

#include "data/ChildChangeSequence.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mdldata/content/MDLGraph.h"
#include "moduledatacontrol/ModuleGraphIOListener.h"
#include "mvxdatacontrol/behavior/ReferenceArrivals.h"
#include "mvxdatacontrol/graph/GraphController.h"

namespace Ptv::Data {
class ModificationContext;
}

namespace Ptv::Module {
class GraphDefinition;
class Plugin;
class PluginDesc;
class Type;
} // namespace Ptv::Module

namespace Ptv::MVXData::Content {
class Tree;
}

namespace Zel::ModuleDataControl {

class ModuleAnnotationListController;
class ModuleNodeController;

/// The controller of one module graph (an `MDLGraph` whose nodes are
/// described by module plug-in descriptions): one node controller per node,
/// in node-list order, made by a replaceable nodes manager; the undoable
/// edits of the graph (add and remove nodes, identifier, root node, new
/// graphs); the nodes of interest; the two listeners of the graph's inputs
/// and outputs. Made only as a subclass, by the graph's data component, and
/// kept on the graph (`getController`). Made while the graph is out of the
/// live tree (deleted, an undo may bring it back), it has no controllers
/// of its nodes, and makes them once the graph is back.
class ModuleGraphController : public Ptv::MVXDataControl::GraphController,
                              private Ptv::MVXDataControl::Behavior::ReferenceArrivals::Subscriber
{
    Q_OBJECT

public:
    using GraphBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraph>;
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;
    using Initializer = std::function<void(Ptv::Data::ModificationContext&, Zel::MDLData::Content::MDLGraphNode*)>;

    /// Makes and drops the node controllers of a graph controller.
    struct NodesManager
    {
        virtual ~NodesManager() = default;
        /// The controller of a node of the graph; null when the node is not
        /// attached to the live data tree.
        virtual ModuleNodeController* createNodeController(Zel::MDLData::Content::MDLGraphNode* node);
        /// Within the context of the removal: erases the graph output, then
        /// the graph input, of the node.
        virtual void onNodeRemoved(ModuleNodeController* controller, Ptv::Data::ModificationContext& context);
        /// Node controllers made since the last flush of an initialised
        /// graph controller.
        virtual void onNodeControllersAdded(const QList<Ptv::MVXDataControl::NodeController*>& controllers);

        ModuleGraphController* graphController = nullptr;
    };

    /// One conversion between mismatched connectors, carried out on demand.
    class NodeGenerator
    {
    public:
        virtual ~NodeGenerator() = default;
        virtual std::vector<ModuleNodeController*> generate() = 0;
    };

    ~ModuleGraphController() override;

    // ---- Finding controllers -----------------------------------------------
    /// The controller kept on the graph (made on first request), marked
    /// initialised; null when no data component makes one.
    static ModuleGraphController* getController(const ObjectBox& graph);
    /// The same without marking it initialised.
    static ModuleGraphController* findController(const ObjectBox& graph);

    // ---- Graph -------------------------------------------------------------
    Zel::MDLData::Content::MDLGraph* getGraph() const { return m_graph.get(); }
    const GraphBox& getGraphBox() const { return m_graph; }
    /// The controller of the graph's annotations, source of the display
    /// name and the description; null without graph.
    const std::shared_ptr<ModuleAnnotationListController>& getAnnotationsController() const { return m_annotations; }
    QString getIdentifier() const override;
    /// The text of the graph's "display_name" annotation; empty without one.
    virtual QString getDisplayName() const;
    /// The text of the graph's "description" annotation; empty without one.
    QString getDescription() const override;
    /// The display name.
    QString getLabel() const override;
    /// "Set Graph Label": stores the label as the display name; nothing when
    /// it is the display name already.
    void setLabel(const QString& label) override;
    /// "Set Graph Description": stores the description annotation.
    void setDescription(const std::string& description);
    /// "Set Graph Identifier": the identifier made valid and unique among
    /// the graph's siblings.
    void setIdentifier(const QString& identifier) override;
    Ptv::MVXDataControl::AttributesController* getAttributesController() const override;
    bool isInitialized() const { return m_initialized; }

    // ---- Nodes -------------------------------------------------------------
    /// "Remove Node" (with its links, the GUI object pinned to it and, in the
    /// same step, its graph input and output); with `reconnect`, the inputs
    /// it fed are linked to what fed it.
    void removeNode(Ptv::MVXDataControl::NodeController* node, bool reconnect) override;
    void clearAddedNodeControllers() override;
    /// Adds a node holding the implementation (owned by the node from now
    /// on) and runs the initializer in the same step. Undo text "Add Module
    /// Node" unless one is given. The new node's controller, or null.
    ModuleNodeController* addNode(Ptv::Data::BaseObject* implementation, Initializer initializer = {},
                                  const QString& undoText = QString());
    /// A node instancing the description: one value operand per input
    /// (its default value; connectable unless it has no accepted type or
    /// is marked "gui::pin_hidden"), one output bridging per output not
    /// marked "isHidden". Null for a null description.
    ModuleNodeController* addNode(const std::shared_ptr<Ptv::Module::PluginDesc>& desc);
    /// `addNode` with the description the identifier or graph URL names.
    ModuleNodeController* addNodeByIdentifier(const std::string& identifier);
    /// `addNode` with the description of the graph's object URL.
    ModuleNodeController* addGraphReferenceNode(const ObjectBox& graph);
    /// "Add node": the plug-in's node moved to the position, with the
    /// plug-in's input values set on its parameters, as one undo step.
    ModuleNodeController* addPluginNode(const Ptv::Module::Plugin& plugin, const QPointF& position);
    /// The controller of the node, or null.
    Ptv::MVXDataControl::NodeController* findNodeController(const ObjectBox& node) const;
    using GraphController::findNodeController;

    virtual bool supportsRootNode() const { return false; }
    virtual std::shared_ptr<NodeGenerator> getNodeGenerator(ModuleNodeController* source, int outputIndex,
                                                            ModuleNodeController* target,
                                                            const std::string& inputIdentifier);
    virtual bool canBeGraphInput(const std::shared_ptr<Ptv::Module::PluginDesc>& desc) const;
    virtual bool canBeGraphOutput(const std::shared_ptr<Ptv::Module::PluginDesc>& desc) const;
    virtual std::string typeToString(const Ptv::Module::Type& type) const;
    /// The description a node identifier names in the modules of the graph
    /// definition, or that a "pkg://" graph URL names; null when nothing
    /// matches or the definition is gone.
    virtual std::shared_ptr<Ptv::Module::PluginDesc> getPluginDesc(const std::string& identifier) const;
    /// Reserved for graph kinds of their own; nothing in the framework calls
    /// it. Null here.
    virtual void* reservedQuery() const { return nullptr; }
    virtual ModuleNodeController* addGraphInstanceNode(const ObjectBox& graph);
    /// Changes nothing: the root node is set with `setRootNode`.
    virtual bool setAsRootNode(ModuleNodeController* node);

    // ---- Root node -----------------------------------------------------------
    /// The node of the graph's first output; null when the graph has none or
    /// has no root node.
    Ptv::MVXDataControl::NodeController* getRootNodeController() const;
    /// "Debug: Setting root node": the outputs become one output of the node
    /// (none for null). Nothing when the graph has no root node or the node
    /// already is the root.
    void setRootNode(ModuleNodeController* node);

    // ---- Graph inputs and outputs ------------------------------------------
    ModuleGraphIOListener& getInputsListener() { return m_inputsListener; }
    ModuleGraphIOListener& getOutputsListener() { return m_outputsListener; }
    const ModuleGraphIOListener::GraphIO* getGraphInputEntry(const ModuleNodeController* node) const;
    const ModuleGraphIOListener::GraphIO* getGraphOutputEntry(const ModuleNodeController* node) const;
    /// The proposed name of a graph input (kind 0) of the node: the input
    /// its first linked output feeds; else the default name of its kind.
    std::string getGraphIOName(const ModuleNodeController* node, int kind) const;
    /// The type text of the description's first output (kind 0) or first
    /// input (kind 1); its label when that is empty.
    std::string getDefaultGraphIOName(const std::shared_ptr<Ptv::Module::PluginDesc>& desc, int kind) const;
    /// The graph's output of the node, or a new detached one named after
    /// `name` (sanitised, made unique among the outputs); null without
    /// graph or node.
    Zel::MDLData::Content::MDLOutput* getOrCreateGraphOutput(Zel::MDLData::Content::MDLGraphNode* node,
                                                            const std::string& name) const;

    // ---- Nodes of interest -------------------------------------------------
    QList<ModuleNodeController*> getNodesOfInterest() const;
    void setNodesOfInterest(const QList<ModuleNodeController*>& nodes);
    void toggleNodesOfInterest(const QList<ModuleNodeController*>& nodes);
    void removeNodeOfInterest(ModuleNodeController* node);

Q_SIGNALS:
    void nodesOfInterestChanged();

protected:
    ModuleGraphController(const GraphBox& graph, std::shared_ptr<const Ptv::Module::GraphDefinition> graphDefinition,
                          std::unique_ptr<NodesManager> nodesManager);

    /// "New Module Graph" under a package or folder; the new graph's
    /// controller, initialised, or null.
    static ModuleGraphController* sCreate(const ObjectBox& parent, const QString& identifier,
                                          Ptv::Data::BaseObject* implementation = nullptr);
    void setInitialized();
    NodesManager& nodesManager() const { return *m_nodesManager; }

private:
    /// Whether a node of the description can be stored: its identifier,
    /// input and visible output names and input defaults are texts a
    /// package can store. Logs the first that is not.
    static bool isStorableDesc(const Ptv::Module::PluginDesc& desc);
    void onNodesChanged(const Ptv::Data::DataMessage& message);
    /// Brings the node controllers in step with a change of the node list
    /// (null: fills them from the whole list); false when a slot closed
    /// this controller meanwhile.
    bool syncNodeControllers(Ptv::Data::ModificationContext* context, const Ptv::Data::ChildChangeList* changes);
    Ptv::Data::ChildChangeSequence::Steps nodeSteps();
    /// The controller of the node, made by the nodes manager and adopted by
    /// the IO listeners, its connections watched at the end of the sync;
    /// null when the manager makes none (a node out of the tree: the
    /// controller then waits for the graph to come back).
    ModuleNodeController* makeNodeController(Zel::MDLData::Content::MDLGraphNode* node);
    /// Watches the connections of the nodes that got a controller, once the
    /// nodes that a slot removed again are out; false when a slot closed
    /// this controller meanwhile.
    bool watchCreatedConnections(Ptv::Data::ModificationContext* context);
    /// The graph, out of the tree, came back: its nodes that have no
    /// controller get one, as a controller built now gives them.
    void referenceArrived(Ptv::Data::BaseObject* object) override;
    void dropNodeController(std::size_t position, Ptv::Data::ModificationContext* context);
    /// Fires the label or description signal when the text changed.
    void onDisplayNameChanged();
    void onDescriptionChanged();

    // Moves too: the mirror removes by position, so it must hear a
    // modification that only reorders the list.
    Ptv::Data::ListenerBridge<3, 152> m_nodesBridge;
    Ptv::Data::ListenerBridge<5, 2> m_identifierBridge;
    /// The texts as last announced: one announcement per change, whatever
    /// the annotation controllers tell.
    QString m_lastDisplayName;
    QString m_lastDescription;
    ModuleGraphIOListener m_inputsListener;
    ModuleGraphIOListener m_outputsListener;
    GraphBox m_graph;
    /// One entry per node of the node list, in its order (null when the
    /// nodes manager made no controller); a node taken out near the front
    /// moves the entries before it, not the many after it.
    std::deque<ModuleNodeController*> m_mirror;
    Ptv::Data::ChildChangeSequence m_nodeSequence;
    /// The modification whose node list changes the sequence replays.
    Ptv::Data::ModificationContext* m_syncContext = nullptr;
    /// Nodes that got a controller whose connections are not watched yet.
    std::vector<Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraphNode>> m_created;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Tree> m_tree;
    std::shared_ptr<ModuleAnnotationListController> m_annotations;
    std::unique_ptr<NodesManager> m_nodesManager;
    bool m_initialized = false;
    std::unique_ptr<Ptv::MVXDataControl::AttributesController> m_attributes;
    std::weak_ptr<const Ptv::Module::GraphDefinition> m_graphDefinition;
};

} // namespace Zel::ModuleDataControl
