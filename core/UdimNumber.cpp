#include "core/UdimNumber.h"

#include "core/UVTileCoordinate.h"

namespace Ptv::Core {

UdimNumber UdimNumber::fromTile(const UVTileCoordinate& tile)
{
    if (tile.u < 0 || tile.u > 9 || tile.v < 0)
        return none();
    // Computed wide: a 16-bit sum would wrap and give a far tile the
    // number (and so the file) of a near one.
    const qint64 number = 1001 + qint64(tile.u) + 10 * qint64(tile.v);
    if (number > 65535)
        return none();
    return UdimNumber(static_cast<quint16>(number));
}

QString UdimNumber::toString(UdimNumber number)
{
    if (!number.isValid())
        return QString();
    return QString::number(number.value());
}

} // namespace Ptv::Core
