/*
 * Keeps a use count per tile and signals only the first use and the last release: two `useTile`
 * calls and two `releaseTile` calls on one tile emit one signal of each kind.
 */
#include "mvxdatacontrol/graph/UVTileUsageRecorder.h"

namespace Ptv::MVXDataControl {

void UVTileUsageRecorder::useTile(const Ptv::Core::UVTileCoordinate& tile)
{
    if (!tile.isValid())
        return;
    const auto [entry, inserted] = m_uses.try_emplace(tile, 1);
    if (!inserted) {
        ++entry->second;
        return;
    }
    Q_EMIT signalUseTile(tile);
}

void UVTileUsageRecorder::releaseTile(const Ptv::Core::UVTileCoordinate& tile)
{
    if (!tile.isValid())
        return;
    const auto entry = m_uses.find(tile);
    if (entry == m_uses.end() || entry->second <= 0)
        return;
    if (--entry->second > 0)
        return;
    // Erased before the signal, so a slot that calls `getUsedTiles` no longer sees the tile.
    m_uses.erase(entry);
    Q_EMIT signalUnuseTile(tile);
}

std::vector<Ptv::Core::UVTileCoordinate> UVTileUsageRecorder::getUsedTiles() const
{
    std::vector<Ptv::Core::UVTileCoordinate> tiles;
    tiles.reserve(m_uses.size());
    for (const auto& [tile, count] : m_uses) {
        if (count != 0)
            tiles.push_back(tile);
    }
    return tiles;
}

} // namespace Ptv::MVXDataControl
