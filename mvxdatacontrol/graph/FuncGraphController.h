#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QList>
#include <QString>
#include <QVariant>

#include "data/ChildChangeSequence.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/VariableNames.h"

namespace Ptv::Data {
class ChildChangeList;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class FuncGraph;
class FuncNode;
class Function;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class FuncNodeController;
class OptionsController;

/// Controller of a function graph (the body of a package function or the
/// dynamic value of a node parameter): one `FuncNodeController` per node in
/// graph order, undoable edits that add function and function-instance
/// nodes, remove nodes and choose the output node, the variable readers of
/// the graph, and the display label taken from the graph's owner. Built and
/// owned by the graph's `GraphControllerListener`.
class FuncGraphController : public GraphController
{
public:
    using FuncGraphBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FuncGraph>;
    using FunctionBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Function>;

    /// What is shown of the graph's owner: kind name and help text,
    /// identifier, description and label.
    struct OwnerDescription
    {
        QString kindName;
        QString kindHelp;
        QString identifier;
        QString description;
        QString label;
    };

    /// Value types a package function may return: boolean, integer and
    /// float vectors and string.
    static constexpr unsigned FunctionValueTypes = 0x4FF4;

    explicit FuncGraphController(const FuncGraphBox& graph);
    ~FuncGraphController() override;

    /// The graph's controller, created on first use; null for no graph.
    static FuncGraphController* fromGraphBox(const FuncGraphBox& graph);

    // ---- GraphController ------------------------------------------------------
    /// The owner's label, else its identifier, else its kind name.
    QString getLabel() const override;
    /// "Remove Node": the node, the links it feeds and its pinned GUI
    /// object; with `keepFlow` what it fed is linked to what fed it first.
    void removeNode(NodeController* node, bool keepFlow) override;

    // ---- Edits ----------------------------------------------------------------------
    /// "Add function node": a node of the kind with a fresh uid; its
    /// controller, or null when nothing was added.
    FuncNodeController* addFunctionNode(int functionKind);
    /// "Add Function Instance Node": a node calling the package function.
    FuncNodeController* addFuncInstanceNode(const FunctionBox& function);
    /// Makes the node (or none) the graph's output node; nothing when it is
    /// already, or when its resolved type is not one the graph may return.
    void setOutputNode(FuncNodeController* node);

    // ---- Queries ----------------------------------------------------------------------
    const FuncGraphBox& getGraph() const { return m_graph; }
    FuncNodeController* getOutputNodeController() const;
    using GraphController::findNodeController;
    /// The controller whose node is that node, or null.
    FuncNodeController* findNodeController(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FuncNode>& node) const;
    /// The nodes reading the variable, in controller order (instances are
    /// not followed).
    QList<FuncNodeController*> getNodesUsingVariable(const std::string& name) const;
    /// Whether the graph's value reads the variable: a reader feeds the
    /// output node, directly or through other nodes or inside the graph of
    /// a called function. A function reaching itself through its instances
    /// is looked at once.
    bool usesVariable(const std::string& name) const;
    /// The types the output node's value must share a bit with: 0x4FF4 for
    /// a package function, the parameter's type for a parameter's value, 0
    /// otherwise.
    unsigned getExpectedOutputTypes() const;
    OwnerDescription getOwnerDescription() const;
    QVariant getOption(const QString& name, const QVariant& defaultValue = QVariant()) const;
    void setOption(const QString& name, const QVariant& value);
    OptionsController* getOptionsController() const { return m_options.get(); }

    /// The controller of the node in the function graph that holds it.
    static FuncNodeController* getRootNodeController(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FuncNode>& node);

    Ptv::Core::LazySignal<void()> outputNodeChanged;
    Ptv::Core::LazySignal<void()> ownerChanged;

    /// `usesVariable` sharing answers (and the graphs under way) with the
    /// caller's other checks.
    bool usesVariable(const std::string& name, VariableMemo& memo) const;
    /// Whether the graph's value reads any of the variables, as
    /// `usesVariable` tells for one.
    bool usesAnyVariable(const VariableNames& names, VariableMemo& memo) const;

private:
    void onNodesChanged(const Ptv::Data::DataMessage& message);
    /// Brings the node controllers in step with a change of the node list
    /// (null: fills them from the whole list); false when a slot closed
    /// this controller meanwhile.
    bool syncNodeControllers(Ptv::Data::ModificationContext* context, const Ptv::Data::ChildChangeList* changes);
    Ptv::Data::ChildChangeSequence::Steps nodeSteps();
    void watchOwner();

    // Moves too: the mirror removes by position, so it must hear a
    // modification that only reorders the list.
    Ptv::Data::ListenerBridge<3, 152> m_nodesListener;
    Ptv::Data::ListenerBridge<3, 2> m_outputNodeListener;
    Ptv::Data::ListenerBridge<5, 3> m_ownerListener;
    FuncGraphBox m_graph;
    std::vector<FuncNodeController*> m_mirror;
    Ptv::Data::ChildChangeSequence m_nodeSequence;
    /// Controllers whose nodes' connections are not watched yet.
    std::vector<FuncNodeController*> m_created;
    std::unique_ptr<OptionsController> m_options;
};

} // namespace Ptv::MVXDataControl
