#pragma once

#include <memory>

#include <QObject>

#include "mdldatacontrol/MDLGraphNodeEvaluator.h"

namespace Zel::MDLDataControl {

/// A component that makes MDL node evaluators, registered in the component
/// table by a host (never by the console tool).
class MDLGraphNodeEvaluatorComponent : public QObject
{
public:
    ~MDLGraphNodeEvaluatorComponent() override;

    /// An evaluator of the node; null when the component makes none.
    virtual MDLGraphNodeEvaluator::SPtr createNodeEvaluator(const MDLGraphNodeEvaluator::NodeReference& node,
                                                            const std::shared_ptr<void>& context) = 0;
};

/// The evaluator the first live registered component makes for the node;
/// null without component (as always in the console tool).
MDLGraphNodeEvaluator::SPtr createNodeEvaluator(const MDLGraphNodeEvaluator::NodeReference& node,
                                                const std::shared_ptr<void>& context);

} // namespace Zel::MDLDataControl
