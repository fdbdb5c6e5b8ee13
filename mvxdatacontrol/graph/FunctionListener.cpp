#include "mvxdatacontrol/graph/FunctionListener.h"

#include "mvxdata/content/Function.h"
#include "mvxdatacontrol/graph/FunctionController.h"

namespace Ptv::MVXDataControl {

FunctionListener::~FunctionListener() = default;

void FunctionListener::onControllerMade(FunctionController& controller)
{
    // Follows its graph only once handed out: the graph's nodes may call
    // this function and ask for its controller while they are built.
    controller.connectToGraph();
}

} // namespace Ptv::MVXDataControl
