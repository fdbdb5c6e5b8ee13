#pragma once

#include "data/DataPointerBox.h"
#include "moduledatacontrol/ModuleNodeController.h"

namespace Ptv::MVXData::Content {
class Graph;
}

namespace Zel::ModuleDataControl {

/// The controller of a module graph node that instances a compositing graph
/// of a loaded package (its implementation's path is the graph's object
/// URL). It answers the graph's identifier and description while the graph
/// lives (the module node controller's answers afterwards), and binds the
/// output connectors it starts with to the graph's outputs of the same
/// identifiers. The graph is looked up again by every answer: the first of
/// its name the path names now.
class ModuleNodeControllerMVXInstance : public ModuleNodeController
{
public:
    using GraphBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>;

    ModuleNodeControllerMVXInstance(const MDLNodeBox& node, ModuleGraphController* graphController);
    ~ModuleNodeControllerMVXInstance() override;

    QString getIdentifier() const override;
    QString getDescription() const override;
    /// The compositing graph's controller; null once the graph is not in
    /// the live data tree.
    Ptv::MVXDataControl::GraphController* getReferencedGraphController() const override;
    /// The compositing graph the path names now (also one out of the live
    /// data tree, which an undo may bring back).
    GraphBox getReferencedGraph() const;
};

/// The compositing graph a compositing-graph instance node's path names
/// among the loaded packages; null for another node or when it names none.
ModuleNodeControllerMVXInstance::GraphBox findReferencedGraph(const ModuleNodeController::MDLNodeBox& node);
/// Whether the node instances a compositing graph that can be found.
bool isMVXInstanceNode(const ModuleNodeController::MDLNodeBox& node);
/// A new controller (owned by the caller) for a live node that instances a
/// compositing graph that can be found; null otherwise.
ModuleNodeControllerMVXInstance* createMVXInstanceController(const ModuleNodeController::MDLNodeBox& node,
                                                             ModuleGraphController* graphController);

} // namespace Zel::ModuleDataControl
