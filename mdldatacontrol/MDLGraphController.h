#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QMetaObject>
#include <QString>

#include "moduledatacontrol/ModuleGraphController.h"

namespace Ptv::Module {
class GraphDefinition;
}

namespace Zel::MDLDataControl {

class MDLAnnotationListController;
class MDLExposedConstantNames;
class MDLGraphNodeController;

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

private:
    /// The renderer's material definition instanced as a node of the graph;
    /// null while no node of an MDL definition instance can be made here.
    MDLGraphNodeController* addMaterialNode();
    void followDisplayNameAnnotation();

    std::shared_ptr<MDLAnnotationListController> m_annotations;
    QMetaObject::Connection m_displayNameConnection;
    QMetaObject::Connection m_listConnection;
};

} // namespace Zel::MDLDataControl
