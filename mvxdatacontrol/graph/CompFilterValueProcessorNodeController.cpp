#include "mvxdatacontrol/graph/CompFilterValueProcessorNodeController.h"

namespace Ptv::MVXDataControl {

CompFilterValueProcessorNodeController::CompFilterValueProcessorNodeController(const CompNodeBox& node,
                                                                 GraphController* graphController)
    : CompFilterNodeController(node, graphController)
{
}

CompFilterValueProcessorNodeController::~CompFilterValueProcessorNodeController() = default;

} // namespace Ptv::MVXDataControl
