#pragma once

#include <memory>

#include <QObject>

#include "iray/ReturnValue.h"
#include "iray/Type.h"
#include "moduledatacontrol/ModuleGraphController.h"

namespace Ptv::MVXDataControl {
class InputConnectorController;
class OutputConnectorController;
} // namespace Ptv::MVXDataControl

namespace Zel::MDLDataControl {

/// The source of the conversion nodes that bridge an MDL output to an input
/// of another type. A host registers one in the component table; the
/// console tool registers none, so MDL links need matching types there.
class MDLGraphNodeGeneratorProvider : public QObject
{
public:
    using NodeGenerator = Zel::ModuleDataControl::ModuleGraphController::NodeGenerator;

    ~MDLGraphNodeGeneratorProvider() override = default;

    /// The generator of the nodes that carry the source output (its type
    /// record and connector) to the target input (its type and connector);
    /// empty when no conversion exists.
    virtual std::shared_ptr<NodeGenerator>
    getGenerator(const Ptv::IRay::ReturnValue& sourceType, Ptv::MVXDataControl::OutputConnectorController* output,
                 const Ptv::IRay::Type::SPtr& targetType, Ptv::MVXDataControl::InputConnectorController* input) = 0;
};

} // namespace Zel::MDLDataControl
