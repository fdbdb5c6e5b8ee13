#pragma once

#include "mvxdatacontrol/graph/CompFilterNodeController.h"

namespace Ptv::MVXDataControl {

/// Controller of a value-processor filter node.
class CompFilterValueProcessorNodeController : public CompFilterNodeController
{
public:
    CompFilterValueProcessorNodeController(const CompNodeBox& node, GraphController* graphController);
    ~CompFilterValueProcessorNodeController() override;
};

} // namespace Ptv::MVXDataControl
