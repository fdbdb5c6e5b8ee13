#include "mvxdatacontrol/graph/GraphUvTile.h"

#include <algorithm>
#include <vector>

#include "data/FindParent.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/GraphInstanceContext.h"
#include "mvxdatacontrol/graph/UVTileProvider.h"

namespace Ptv::MVXDataControl {

Ptv::Core::UVTileCoordinate getGraphUvTile(const GraphInstanceContext& context,
                                           const Ptv::Core::UVTileCoordinate& defaultTile)
{
    Ptv::Data::BaseObject* object = context.object.get();
    auto* graph = dynamic_cast<Ptv::MVXData::Content::Graph*>(object);
    if (!graph && object)
        graph = Ptv::Data::findParent<Ptv::MVXData::Content::Graph>(object);
    const std::vector<Ptv::Core::UVTileCoordinate> tiles = UVTileProvider::getMaterialMapTiles(context);
    if (tiles.empty() || !graph)
        return defaultTile;
    const CompGraphController* controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph));
    if (!controller)
        return defaultTile;
    const Ptv::Core::UVTileCoordinate named = controller->getUVTile();
    return std::find(tiles.begin(), tiles.end(), named) != tiles.end() ? named : tiles.front();
}

} // namespace Ptv::MVXDataControl
