/*
 * Keeps the context alive with the evaluator and answers the generic result query with null.
 */
#include "mdldatacontrol/MDLGraphNodeEvaluator.h"

namespace Zel::MDLDataControl {

// The base is built first, so `context` is moved from only after its use there.
MDLGraphNodeEvaluator::MDLGraphNodeEvaluator(std::shared_ptr<void> context, const NodeReference& nodeReference)
    : ModuleNodeEvaluator(context, nodeReference)
    , m_context(std::move(context))
{
}

MDLGraphNodeEvaluator::~MDLGraphNodeEvaluator() = default;

std::shared_ptr<void> MDLGraphNodeEvaluator::getEvaluationResult() const
{
    return nullptr;
}

} // namespace Zel::MDLDataControl
