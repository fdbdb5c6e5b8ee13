#include "mvxdatacontrol/graph/CompFilterPassthroughNodeController.h"

namespace Ptv::MVXDataControl {

CompFilterPassthroughNodeController::CompFilterPassthroughNodeController(const CompNodeBox& node,
                                                                 GraphController* graphController)
    : CompFilterNodeController(node, graphController)
{
}

CompFilterPassthroughNodeController::~CompFilterPassthroughNodeController() = default;

} // namespace Ptv::MVXDataControl
