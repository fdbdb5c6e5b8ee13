#pragma once

#include "mvxdatacontrol/graph/CompFilterNodeController.h"

namespace Ptv::MVXDataControl {

/// Controller of a pass-through (Dot) filter node: it passes its input on
/// unchanged and accepts links of any type.
class CompFilterPassthroughNodeController : public CompFilterNodeController
{
public:
    CompFilterPassthroughNodeController(const CompNodeBox& node, GraphController* graphController);
    ~CompFilterPassthroughNodeController() override;
};

} // namespace Ptv::MVXDataControl
