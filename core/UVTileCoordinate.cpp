/*
 * Converts tiles to and from text, fills tile numbers into paths and hashes tiles. The two special
 * values are compared first, so their extreme numbers never appear as "uxv" text. Parsing goes
 * through one helper that turns conversion exceptions into a result, and hashing builds on the
 * text form.
 */
#include "core/UVTileCoordinate.h"

#include <stdexcept>

#include "core/StringTools.h"
#include "core/UdimNumber.h"

#include <QHashFunctions>

namespace Ptv::Core {

// The constexpr constructor makes both constants ready before any dynamic initialisation runs.
const UVTileCoordinate UVTileCoordinate::allTiles{-INT_MAX, -INT_MAX};
const UVTileCoordinate UVTileCoordinate::undefined{INT_MAX, INT_MAX};

namespace {

const std::string allText = "all";

/// std::stoi without exceptions.
bool toInt(const std::string& text, int& value)
{
    try {
        // std::stoi stops at the first character that does not belong to the number, so "3abc"
        // gives 3; text without a leading number gives false.
        value = std::stoi(text);
        return true;
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return false;
}

} // namespace

std::string UVTileCoordinate::toString(const UVTileCoordinate& tile)
{
    if (tile == undefined)
        return std::string();
    if (tile == allTiles)
        return allText;
    return std::to_string(tile.u) + "x" + std::to_string(tile.v);
}

UVTileCoordinate UVTileCoordinate::fromString(const std::string& text)
{
    if (text.empty())
        return undefined;
    if (text == allText)
        return allTiles;
    const std::size_t x = text.find('x');
    if (x == std::string::npos)
        return undefined;
    int u = 0;
    int v = 0;
    if (!toInt(text.substr(0, x), u) || !toInt(text.substr(x + 1), v))
        return undefined;
    return UVTileCoordinate(u, v);
}

std::string UVTileCoordinate::listToString(const std::vector<UVTileCoordinate>& tiles)
{
    std::string text;
    for (const UVTileCoordinate& tile : tiles) {
        // The test is on the text so far, so undefined tiles at the front add no space.
        if (!text.empty())
            text += ' ';
        text += toString(tile);
    }
    return text;
}

std::vector<UVTileCoordinate> UVTileCoordinate::listFromString(const std::string& text, bool* ok)
{
    if (ok)
        *ok = true;
    const std::vector<std::string> pieces = StringTools::split(text, ' ', true);
    std::vector<UVTileCoordinate> tiles;
    tiles.reserve(pieces.size());
    for (const std::string& piece : pieces) {
        if (piece == allText) {
            tiles.push_back(allTiles);
            continue;
        }
        const std::vector<std::string> parts = StringTools::split(piece, 'x', true);
        // A piece such as "7" is dropped here without touching the flag; only a failed conversion
        // clears it.
        if (parts.size() != 2)
            continue;
        int u = 0;
        int v = 0;
        if (!toInt(parts[1], v) || !toInt(parts[0], u)) {
            // Text from a package file must not end the process: the damaged
            // piece is left out and reported through the flag.
            if (ok)
                *ok = false;
            continue;
        }
        tiles.emplace_back(u, v);
    }
    return tiles;
}

QString UVTileCoordinate::expandUdimPattern(const UVTileCoordinate& tile, const QString& path)
{
    // Tiles without a number (the special values, tiles outside the
    // numbered range) fall back to the first tile.
    UdimNumber number = UdimNumber::fromTile(tile);
    if (!number.isValid())
        number = UdimNumber::first();
    QString expanded = path;
    // Tile (2, 1) has number 1013, so "a.$(udim).png" becomes "a.1013.png".
    expanded.replace(QStringLiteral("$(udim)"), QString::number(number.value()));
    return expanded;
}

size_t qHash(const UVTileCoordinate& tile, size_t seed) noexcept
{
    Q_UNUSED(seed)
    const QString text = QString::fromStdString(UVTileCoordinate::toString(tile));
    // The leading :: picks Qt's string overload instead of this function's own name.
    return ::qHash(QStringView(text), 0);
}

} // namespace Ptv::Core
