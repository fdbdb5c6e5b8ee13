#include "mvxdatacontrol/graph/GraphControllerListener.h"

#include "mvxdatacontrol/graph/GraphController.h"

namespace Ptv::MVXDataControl {

GraphControllerListener::GraphControllerListener(std::unique_ptr<GraphController> controller)
    : m_controller(std::move(controller))
{
}

GraphControllerListener::~GraphControllerListener() = default;

} // namespace Ptv::MVXDataControl
