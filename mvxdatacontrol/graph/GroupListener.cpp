/*
 * Defines the destructor here, where Group and GroupController are complete types.
 */
#include "mvxdatacontrol/graph/GroupListener.h"

#include "mvxdata/content/Group.h"
#include "mvxdatacontrol/graph/GroupController.h"

namespace Ptv::MVXDataControl {

GroupListener::~GroupListener() = default;

} // namespace Ptv::MVXDataControl
