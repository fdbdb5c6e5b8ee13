#pragma once

#include <climits>
#include <string>
#include <vector>

#include <QMetaType>
#include <QString>

namespace Ptv::Core {

/// A UDIM tile (column u, row v) with its text forms: one tile "2x0", every
/// tile "all", several tiles separated by spaces.
struct UVTileCoordinate
{
    int u = INT_MAX;
    int v = INT_MAX;

    constexpr UVTileCoordinate() = default;
    constexpr UVTileCoordinate(int uValue, int vValue)
        : u(uValue)
        , v(vValue)
    {
    }

    /// Every tile: -INT_MAX twice.
    static const UVTileCoordinate allTiles;
    /// No tile: INT_MAX twice; what an invalid text parses to.
    static const UVTileCoordinate undefined;

    /// The no-tile value (what a default-constructed coordinate holds).
    static constexpr UVTileCoordinate invalid() { return UVTileCoordinate(); }

    bool isAllTiles() const { return *this == allTiles; }
    bool isUndefined() const { return *this == undefined; }
    /// False only for the no-tile value; the all-tiles value is valid.
    bool isValid() const { return !isUndefined(); }

    /// Empty for the undefined tile, "all" for every tile, else "uxv".
    static std::string toString(const UVTileCoordinate& tile);
    /// Never throws: malformed text gives the undefined tile.
    static UVTileCoordinate fromString(const std::string& text);
    /// The tiles' texts joined by single spaces.
    static std::string listToString(const std::vector<UVTileCoordinate>& tiles);
    /// The tiles of a space-separated list. Never throws: pieces without two
    /// numbers around an "x", or whose numbers do not convert, are skipped;
    /// `ok` (when given) turns false when a piece held a number that does
    /// not convert, so callers can report a damaged list.
    static std::vector<UVTileCoordinate> listFromString(const std::string& text, bool* ok = nullptr);

    /// The path with every "$(udim)" (case-sensitive) replaced by the tile's
    /// UDIM number 1001 + u + 10 * v; 1001 for a tile outside 0 <= u <= 9,
    /// v >= 0, u + 10 * v <= 64534 (the no-tile and all-tiles values too).
    static QString expandUdimPattern(const UVTileCoordinate& tile, const QString& path);

    friend constexpr bool operator==(const UVTileCoordinate&, const UVTileCoordinate&) = default;
    /// Tiles order by v, then by u (row by row).
    friend constexpr bool operator<(const UVTileCoordinate& a, const UVTileCoordinate& b)
    {
        return a.v != b.v ? a.v < b.v : a.u < b.u;
    }
};

/// Hash of the tile's text form (Qt's string hash with seed 0), so that
/// equal tiles hash equally in the QHash tables keyed by tiles.
size_t qHash(const UVTileCoordinate& tile, size_t seed = 0) noexcept;

} // namespace Ptv::Core

Q_DECLARE_METATYPE(Ptv::Core::UVTileCoordinate)
