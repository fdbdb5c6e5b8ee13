#pragma once

#include "core/UVTileCoordinate.h"

namespace Ptv::MVXDataControl {

struct GraphInstanceContext;

/// The UV tile a compositing graph shows in a context
/// (`CompGraphController::chooseUVTile` of the context as placement target):
/// the tile its "uvTile" option names when the context's material map gives
/// the graph that tile, else the first tile the map gives it; the default
/// when the map gives it none or the context holds no compositing graph.
Ptv::Core::UVTileCoordinate getGraphUvTile(const GraphInstanceContext& context,
                                           const Ptv::Core::UVTileCoordinate& defaultTile);

} // namespace Ptv::MVXDataControl
