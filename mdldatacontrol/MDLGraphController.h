#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include "iray/types/Data.h"
#include "mdldatacontrol/MDLGraphNodeControllerConstant.h"
#include "moduledatacontrol/ModuleGraphController.h"
#include "moduledatacontrol/ModuleIdentifiers.h"

namespace Ptv::Module {
class GraphDefinition;
}

namespace Ptv::MVXData::Content {
class Resource;
}

namespace Zel::MDLDataControl {

class MDLAnnotationListController;
class MDLExposedConstantNames;
class MDLGraphNodeController;
class MDLGraphNodeDescription;
class MDLParameterController;

/// The controller of one MDL material graph: the module graph controller
/// whose nodes get MDL node controllers, the graph's annotations (its
/// display name and description come from them), the root node whose
/// result the graph returns, the conversions between pins of mismatched
/// types, and new MDL graphs. The graph owns its controller: it is made on
/// the first `getController` and lives in a holder attached to the graph
/// until the graph dies.
class MDLGraphController : public Zel::ModuleDataControl::ModuleGraphController
{
public:
    /// Makes one MDL node controller per node and tells the node controllers
    /// when the graph controller is initialised.
    class MDLNodesManager : public NodesManager
    {
    public:
        MDLNodesManager();
        ~MDLNodesManager() override;

        Zel::ModuleDataControl::ModuleNodeController*
        createNodeController(Zel::MDLData::Content::MDLGraphNode* node) override;
        void onNodeControllersAdded(const QList<Ptv::MVXDataControl::NodeController*>& controllers) override;

        const std::shared_ptr<MDLExposedConstantNames>& exposedNames() const { return m_exposedNames; }

    private:
        std::shared_ptr<MDLExposedConstantNames> m_exposedNames;
    };

    /// The nodes `addAtomicNode` makes without a definition of their own
    /// (selector, pass-through) or from the renderer's special operators.
    enum AtomicNodeKind : int {
        Selector = 0,
        ArrayConstructor = 1,
        ArrayIndexOperator = 2,
        ArrayLengthOperator = 3,
        TernaryOperator = 4,
        Passthrough = 5
    };

    explicit MDLGraphController(const GraphBox& graph);
    ~MDLGraphController() override;

    /// The graph's controller, made and attached to the graph on the first
    /// request and initialised once; owned by the graph (the caller does
    /// not own it). Null for a dead graph.
    static MDLGraphController* getController(const GraphBox& graph);
    /// "New MDL Graph" under the package or folder: the graph (with a
    /// "custom_mdl_graph_implementation" naming the definition when the
    /// definition has an identifier), made ready for editing; with the
    /// material node, the renderer's material instance as root node and the
    /// nodes feeding it placed in a column to its left. The new graph's
    /// controller, or null.
    static MDLGraphController* sCreate(const ObjectBox& parent, const QString& identifier, bool withMaterialNode,
                                       const std::shared_ptr<const Ptv::Module::GraphDefinition>& graphDefinition);
    /// Places the distinct nodes linked into the node's inputs (inputs in
    /// order, links in order, each node once) one under the other, 96 apart,
    /// at x = -192, centred on the node's height; each a "Move Node" step.
    static void placeSourceNodes(Ptv::MVXDataControl::NodeController& node);

    /// The text of the display name annotation; empty without one (and
    /// without a renderer).
    QString getDisplayName() const override;
    /// The text of the description annotation; empty without one.
    QString getDescription() const override;
    /// "Set Graph Identifier": the text into the display name annotation;
    /// nothing when it is the current display name.
    void setLabel(const QString& label) override;
    /// "Set Graph Description": the text into the description annotation;
    /// nothing when it is the current description.
    void setDescription(const std::string& description);

    bool supportsRootNode() const override { return true; }
    std::shared_ptr<NodeGenerator> getNodeGenerator(Zel::ModuleDataControl::ModuleNodeController* source,
                                                    int outputIndex,
                                                    Zel::ModuleDataControl::ModuleNodeController* target,
                                                    const std::string& inputIdentifier) override;

    /// Marks the controller initialised and tells every node controller.
    void initializeNodeControllers();
    /// What an editor needs of the graph, made as undo steps of their own
    /// when missing ("Add new MDL annotation" each): the description,
    /// in_group, display_name, key_words and copyright_notice annotations,
    /// in this order; then what each constant node needs. Never done by
    /// merely making the controller, so that reading a package changes
    /// nothing.
    void prepareForEditing();

    /// The graph definition id of a custom MDL graph in the live tree; empty
    /// otherwise.
    std::string getGraphDefinitionId() const;
    const std::shared_ptr<MDLAnnotationListController>& getAnnotationListController() const { return m_annotations; }
    /// Makes the node the graph's material node: every parameter of it takes
    /// links, it becomes the root node, and the nodes feeding it are placed
    /// beside it (`placeSourceNodes`).
    void setUpMaterialNode(MDLGraphNodeController* node);
    /// The controller of the node of each graph output, in output order
    /// (null where there is none).
    std::vector<MDLGraphNodeController*> getOutputNodeControllers() const;
    /// The controller of the node; null when none has it.
    MDLGraphNodeController* findNodeControllerByNode(const Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraphNode>& node) const;
    /// Whether an exposed constant of the graph has the parameter name.
    bool isExposedConstantName(const std::string& name) const;
    /// Where the searches for free suffixed names of exposed constants
    /// ended; null while a modification runs (the counted names then lag
    /// behind the data).
    Zel::ModuleDataControl::IdentifierSuffixHints* exposedConstantSuffixHints() const;
    /// The first constant node, in node order, whose parameter has the
    /// name; null when none has. Found through an index of the constants'
    /// names, rebuilt after nodes or names changed; a constant taken out of
    /// the graph is not answered, also while its controller waits for its
    /// deletion.
    MDLGraphNodeControllerConstant* findConstantByParameterName(const std::string& name) const;
    /// Whether the graph has a constant node: a constant found before that
    /// still stands answers at once, else the nodes are looked through.
    bool hasConstantNodes() const;
    /// Marks the index of the constants' names stale.
    void invalidateConstantIndex() { m_constantIndexValid = false; }

    // ---- Adding nodes ---------------------------------------------------------
    using ModuleGraphController::addNode;
    /// One modification under the undo text adding a node that holds the
    /// implementation (owned by the node from now on); the new node's
    /// controller, or null (nothing recorded) without an implementation.
    /// A node added here is made ready for editing in the same step.
    MDLGraphNodeController* addNode(Ptv::Data::BaseObject* implementation, const QString& undoText);
    /// By kind name: "selector", "passthrough", "arrayconstructor",
    /// "arrayindexoperator", "arraylengthoperator", "ternaryoperator"
    /// (compared case-sensitively); null for any other name.
    MDLGraphNodeController* addAtomicNode(const std::string& kindName);
    /// "Add Atomic Node" for a selector or pass-through, an instance of the
    /// renderer's operator for the other kinds; null for every kind without
    /// a renderer and its function definitions.
    MDLGraphNodeController* addAtomicNode(AtomicNodeKind kind);
    /// "Add MDL Constant Node" when the name is a renderer type, else "Add
    /// MDL Instance Node" of the definition of that name (functions first,
    /// then materials); the value, when given, is the constant's or the
    /// call whose arguments the instance takes. Null without a renderer.
    MDLGraphNodeController* addDefinitionNode(const std::string& name, const Ptv::IRay::Data::SPtr& value = nullptr);
    /// A node of the renderer's resource constructor for a bitmap, a BSDF
    /// measurement or a light profile of the package, its "name" the
    /// resource's object URL; null for other resources.
    MDLGraphNodeController* addResourceNode(Ptv::MVXData::Content::Resource* resource);
    /// `addMDLGraphInstanceNode`.
    Zel::ModuleDataControl::ModuleNodeController* addGraphInstanceNode(const ObjectBox& graph) override;
    /// "Add MDL Graph Instance Node": an instance of the MDL graph, one
    /// argument per graph input; null for this graph or a graph that
    /// instances it, directly or not.
    MDLGraphNodeController* addMDLGraphInstanceNode(const ObjectBox& graph);
    /// "Add MVX Graph Instance Node": an instance of the compositing graph.
    MDLGraphNodeController* addMVXGraphInstanceNode(const ObjectBox& graph);
    /// The node a palette entry describes; null for an unknown description.
    MDLGraphNodeController* addNodeFromDescription(const std::shared_ptr<MDLGraphNodeDescription>& description);
    /// "Create constant node from parameter": a node holding what the
    /// parameter holds (a constant, an array constructor fed by constants,
    /// a struct constructor, or an instance of the definition its value
    /// calls; `definitionName` chooses the definition instead), placed 200
    /// to the left of the parameter's node and linked into the parameter.
    /// Null when no node could be made or filled; a node that cannot be
    /// filled is taken out again in the same step.
    MDLGraphNodeController* createConstantNodeFromParameter(const std::shared_ptr<MDLParameterController>& parameter,
                                                           const std::string& definitionName);
    /// Whether a node-adding operation of this controller is running.
    bool isAddingNode() const { return m_addingNodes > 0; }

private:
    /// The renderer's material constructor instanced as a node of the graph;
    /// null without a renderer.
    MDLGraphNodeController* addMaterialNode();
    void followDisplayNameAnnotation();

    std::shared_ptr<MDLAnnotationListController> m_annotations;
    QMetaObject::Connection m_displayNameConnection;
    QMetaObject::Connection m_listConnection;
    int m_addingNodes = 0;
    mutable std::unordered_map<std::string, QPointer<MDLGraphNodeControllerConstant>> m_constantIndex;
    mutable bool m_constantIndexValid = false;
    /// A constant of the graph, found by the last `hasConstantNodes`.
    mutable QPointer<MDLGraphNodeControllerConstant> m_someConstant;
};

} // namespace Zel::MDLDataControl
