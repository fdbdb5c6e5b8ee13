#include "mvxdatacontrol/graph/GraphUvTile.h"

#include "mvxdatacontrol/data/PlacementTarget.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/GraphInstanceContext.h"

namespace Ptv::MVXDataControl {

PlacementTarget placementTargetOf(const GraphInstanceContext& context)
{
    return PlacementTarget(context.object, context.instancePath, context.materialMap);
}

Ptv::Core::UVTileCoordinate getGraphUvTile(const GraphInstanceContext& context,
                                           const Ptv::Core::UVTileCoordinate& defaultTile)
{
    return CompGraphController::chooseUVTile(placementTargetOf(context), defaultTile);
}

} // namespace Ptv::MVXDataControl
