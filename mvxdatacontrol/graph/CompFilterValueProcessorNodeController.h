#pragma once

#include <memory>

#include "mvxdatacontrol/graph/CompFilterNodeController.h"

namespace Ptv::MVXDataControl {

/// Controller of a value-processor filter node, whose output type is the
/// type computed by the function graph in its "function" parameter: it
/// watches the type of that graph's output node and, through the
/// modification that changed it, gives the node's output that type (FLOAT1
/// when there is none).
class CompFilterValueProcessorNodeController : public CompFilterNodeController
{
public:
    CompFilterValueProcessorNodeController(const CompNodeBox& node, GraphController* graphController);
    ~CompFilterValueProcessorNodeController() override;

    /// The node's current output type, whatever the name.
    ConnectorTypeRecord getOutputType(const std::string& identifier) const override;
    /// True for the single output, else as for any filter.
    bool hasVariableType(const std::string& identifier) const override;

    /// The type attribute watched now (null when none).
    const Ptv::Data::BaseObject* getWatchedType() const;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace Ptv::MVXDataControl
