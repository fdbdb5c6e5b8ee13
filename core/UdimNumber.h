#pragma once

#include <QString>
#include <QtGlobal>

namespace Ptv::Core {

struct UVTileCoordinate;

/// The UDIM number of a tile, 1001 + u + 10 * v, as an unsigned 16-bit
/// value: 0 stands for no tile, valid numbers run from 1001 to 65535.
class UdimNumber
{
public:
    constexpr UdimNumber() = default;
    constexpr explicit UdimNumber(quint16 value)
        : m_value(value)
    {
    }

    static constexpr UdimNumber none() { return UdimNumber(0); }
    static constexpr UdimNumber first() { return UdimNumber(1001); }

    /// The number of the tile; `none` for u outside 0..9, a negative v and
    /// for tiles whose number would pass 65535 (10 * v + u above 64534):
    /// such tiles have no number rather than the number of another tile.
    static UdimNumber fromTile(const UVTileCoordinate& tile);
    /// Empty for numbers up to 1000, else the decimal number.
    static QString toString(UdimNumber number);

    constexpr quint16 value() const { return m_value; }
    constexpr bool isValid() const { return m_value > 1000; }

    friend constexpr bool operator==(UdimNumber, UdimNumber) = default;

private:
    quint16 m_value = 0;
};

} // namespace Ptv::Core
