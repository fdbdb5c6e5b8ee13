#pragma once

#include <map>
#include <vector>

#include <QObject>

#include "core/UVTileCoordinate.h"

namespace Ptv::MVXDataControl {

/// Counts, per UV tile, how many users show something in it, and tells when
/// a tile comes into use and when its last user lets it go, so that the
/// per-tile resolvers of UDIM resources follow the tiles in use. A service
/// component: a host that wants tile tracking registers one in the
/// component table. Main thread only; signals are emitted in the caller.
class UVTileUsageRecorder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// One more use of the tile; the no-tile value is ignored.
    void useTile(const Ptv::Core::UVTileCoordinate& tile);
    /// One use less; ignored for the no-tile value and tiles not in use.
    void releaseTile(const Ptv::Core::UVTileCoordinate& tile);
    /// The tiles in use, row by row (v, then u).
    std::vector<Ptv::Core::UVTileCoordinate> getUsedTiles() const;

Q_SIGNALS:
    void signalUseTile(const Ptv::Core::UVTileCoordinate& tile);
    void signalUnuseTile(const Ptv::Core::UVTileCoordinate& tile);

private:
    /// Uses per tile; every count is at least 1.
    std::map<Ptv::Core::UVTileCoordinate, int> m_uses;
};

} // namespace Ptv::MVXDataControl
