#include "moduledatacontrol/ModuleNodeController.h"

#include "mdldata/content/MDLGraphNode.h"
#include "moduledatacontrol/ModuleGraphController.h"

namespace Zel::ModuleDataControl {

ModuleNodeController::ModuleNodeController(const MDLNodeBox& node, ModuleGraphController* graphController)
    : NodeController(NodeBox(node.get()), graphController)
    , m_moduleGraphController(graphController)
{
}

ModuleNodeController::~ModuleNodeController() = default;

ModuleNodeController* ModuleNodeController::create(const MDLNodeBox& node, ModuleGraphController* graphController)
{
    if (!node || !node->isAttachedToRoot())
        return nullptr;
    return new ModuleNodeController(node, graphController);
}

Zel::MDLData::Content::MDLGraphNode* ModuleNodeController::getMDLNode() const
{
    return static_cast<Zel::MDLData::Content::MDLGraphNode*>(getNodeData());
}

void ModuleNodeController::setIsNodeOfInterest(bool nodeOfInterest)
{
    if (m_nodeOfInterest == nodeOfInterest)
        return;
    m_nodeOfInterest = nodeOfInterest;
    Q_EMIT isNodeOfInterestChanged();
}

} // namespace Zel::ModuleDataControl
