#pragma once

#include "mvxdatacontrol/graph/GraphInstanceContext.h"

namespace Ptv::MVXDataControl {

/// Where new content is placed: a context whose object is the parent, whose
/// instance path holds the objects the placement concerns (when not empty,
/// the first one is the target) and whose material map is the UV-set
/// material map in force (possibly empty).
using PlacementTarget = GraphInstanceContext;

} // namespace Ptv::MVXDataControl
