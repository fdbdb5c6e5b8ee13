/*
 * Resolves one UV tile of a resource to a file path by taking the path its listener reports and
 * filling in the "$(udim)" pattern.
 */
#include "mvxdatacontrol/params/ResourceTilePath.h"

#include "core/UVTileCoordinate.h"
#include "core/UdimNumber.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/resources/ResourceListener.h"

namespace Ptv::MVXDataControl {

QString getResourceTilePath(const Ptv::Core::UVTileCoordinate& tile,
                            const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Resource>& resource)
{
    ResourceListener* listener = ResourceListener::getOrCreate(resource);
    if (!listener)
        return QString();
    const QString path = listener->getFilePath();
    // Refused only when the path holds the pattern: a path without it names the same file for such
    // a tile too.
    if (tile.isValid() && !tile.isAllTiles() && !Ptv::Core::UdimNumber::fromTile(tile).isValid() &&
        path.contains(QLatin1String("$(udim)")))
        return QString();
    return Ptv::Core::UVTileCoordinate::expandUdimPattern(tile, path);
}

} // namespace Ptv::MVXDataControl
