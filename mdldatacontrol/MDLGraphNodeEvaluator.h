#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "iray/types/Data.h"
#include "moduledatacontrol/ModuleNodeEvaluator.h"

namespace Ptv::IRay {
class DefinitionInstance;
}

namespace Zel::MDLDataControl {

/// The abstract evaluator of one node of an MDL graph: what the renderer
/// makes of the node (its function call or material instance) and the
/// values and modifiers of its outputs. Concrete evaluators come from a
/// host's `MDLGraphNodeEvaluatorComponent`; the console tool has none.
class MDLGraphNodeEvaluator : public Zel::ModuleDataControl::ModuleNodeEvaluator
{
public:
    using SPtr = std::shared_ptr<MDLGraphNodeEvaluator>;

    ~MDLGraphNodeEvaluator() override;

    /// Nothing: MDL evaluators answer through their own operations.
    std::shared_ptr<void> getEvaluationResult() const override;

    /// The value of the output at the connector index (the node's output
    /// connector position) for the argument value.
    virtual Ptv::IRay::Data::SPtr getOutputValue(const Ptv::IRay::Data::SPtr& argument, int outputIndex) const = 0;
    /// The type modifier bits (2 uniform, 4 varying) of the output.
    virtual std::uint32_t getOutputModifier(int outputIndex) const = 0;
    /// The renderer instance of the node (empty name) or of a named part of
    /// it, whose arguments can be read by parameter name.
    virtual std::shared_ptr<Ptv::IRay::DefinitionInstance> getNodeInstance(const std::string& name) const = 0;

protected:
    MDLGraphNodeEvaluator(std::shared_ptr<void> context, const NodeReference& nodeReference);

private:
    std::shared_ptr<void> m_context;
};

} // namespace Zel::MDLDataControl
