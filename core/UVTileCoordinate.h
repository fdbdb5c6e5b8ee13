#pragma once

#include <climits>
#include <string>
#include <vector>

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

    bool isAllTiles() const { return *this == allTiles; }
    bool isUndefined() const { return *this == undefined; }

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
};

} // namespace Ptv::Core
