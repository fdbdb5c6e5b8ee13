#include "mvxdatacontrol/graph/GraphControllerListener.h"

#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/resources/GraphProfilingData.h"

namespace Ptv::MVXDataControl {

GraphControllerListener::GraphControllerListener(std::unique_ptr<GraphController> controller,
                                                 std::unique_ptr<GraphProfilingData> profilingData)
    : m_controller(std::move(controller))
    , m_profilingData(std::move(profilingData))
{
}

GraphControllerListener::~GraphControllerListener()
{
    m_profilingData.reset();
    m_controller.reset();
}

} // namespace Ptv::MVXDataControl
