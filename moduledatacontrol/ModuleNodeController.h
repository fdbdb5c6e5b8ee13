#pragma once

#include "mdldata/content/MDLGraphNode.h"
#include "mvxdatacontrol/graph/NodeController.h"

namespace Zel::ModuleDataControl {

class ModuleGraphController;

/// The controller of one node of a module graph, made by the graph
/// controller's nodes manager. It carries the node-of-interest flag that
/// the graph controller coordinates.
class ModuleNodeController : public Ptv::MVXDataControl::NodeController
{
    Q_OBJECT

public:
    using MDLNodeBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraphNode>;

    ModuleNodeController(const MDLNodeBox& node, ModuleGraphController* graphController);
    ~ModuleNodeController() override;

    /// The controller for the node: null when the node is not attached to
    /// the live data tree.
    static ModuleNodeController* create(const MDLNodeBox& node, ModuleGraphController* graphController);

    Zel::MDLData::Content::MDLGraphNode* getMDLNode() const;
    ModuleGraphController* getModuleGraphController() const { return m_moduleGraphController; }

    bool isNodeOfInterest() const { return m_nodeOfInterest; }
    /// Emits `isNodeOfInterestChanged` when the flag changes.
    void setIsNodeOfInterest(bool nodeOfInterest);

Q_SIGNALS:
    void isNodeOfInterestChanged();

private:
    ModuleGraphController* m_moduleGraphController;
    bool m_nodeOfInterest = false;
};

} // namespace Zel::ModuleDataControl
