#pragma once

#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::Core {
struct UVTileCoordinate;
}

namespace Ptv::MVXData::Content {
class Resource;
}

namespace Ptv::MVXDataControl {

/// The file path of one tile of a resource: the resource's file path (its
/// linked copy's file name when it has one) with "$(udim)" replaced by the
/// tile's number. Empty when the resource is gone or outside the live data
/// tree, and for a tile that has no UDIM number (outside the numbered range)
/// when the path holds "$(udim)": such a tile has no file rather than the
/// file of the first tile. The no-tile and all-tiles values name the first
/// tile, 1001.
QString getResourceTilePath(const Ptv::Core::UVTileCoordinate& tile,
                            const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Resource>& resource);

} // namespace Ptv::MVXDataControl
