/*
 * Forwards to CompGraphController::chooseUVTile, so callers can ask for a context's tile without
 * including that controller's header themselves.
 */
#include "mvxdatacontrol/graph/GraphUvTile.h"

#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/GraphInstanceContext.h"

namespace Ptv::MVXDataControl {

Ptv::Core::UVTileCoordinate getGraphUvTile(const GraphInstanceContext& context,
                                           const Ptv::Core::UVTileCoordinate& defaultTile)
{
    return CompGraphController::chooseUVTile(context, defaultTile);
}

} // namespace Ptv::MVXDataControl
