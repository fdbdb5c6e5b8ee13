#pragma once

#include <memory>

#include <QObject>

#include "moduledatacontrol/ModuleNodeEvaluator.h"

namespace Zel::ModuleDataControl {

/// A component that makes node evaluators, registered in the component
/// table by a host (never by the console tool).
class ModuleNodeEvaluatorComponent : public QObject
{
public:
    ~ModuleNodeEvaluatorComponent() override = default;

    /// An evaluator for the request; null when the component does not
    /// handle it.
    virtual ModuleNodeEvaluator::SPtr createEvaluator(const std::shared_ptr<void>& context,
                                                      const ModuleNodeEvaluator::NodeReference& nodeReference) = 0;
};

} // namespace Zel::ModuleDataControl
