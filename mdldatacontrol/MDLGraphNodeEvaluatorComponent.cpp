/*
 * Looks up the evaluator component in the component table and forwards node and context to it,
 * answering null when there is none.
 */
#include "mdldatacontrol/MDLGraphNodeEvaluatorComponent.h"

#include "core/ComponentsTable.h"

namespace Zel::MDLDataControl {

MDLGraphNodeEvaluatorComponent::~MDLGraphNodeEvaluatorComponent() = default;

MDLGraphNodeEvaluator::SPtr createNodeEvaluator(const MDLGraphNodeEvaluator::NodeReference& node,
                                                const std::shared_ptr<void>& context)
{
    // The shared pointer keeps the component alive during the call.
    const QSharedPointer<MDLGraphNodeEvaluatorComponent> component =
        Ptv::Core::ComponentsTable::getComponent<MDLGraphNodeEvaluatorComponent>();
    return component ? component->createNodeEvaluator(node, context) : nullptr;
}

} // namespace Zel::MDLDataControl
