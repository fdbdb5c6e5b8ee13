/*
 * Checks that the recorder counts uses per tile and signals only the first use and the last
 * release. The trace collects both signals as they arrive, while getUsedTiles shows the current
 * state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mvxdatacontrol/graph/UVTileUsageRecorder.h"

using Ptv::Core::UVTileCoordinate;
using Ptv::MVXDataControl::UVTileUsageRecorder;

namespace {

struct TileUsageTrace
{
    // The slots capture this, so the trace must stay alive and in place as long as the recorder
    // can emit.
    explicit TileUsageTrace(UVTileUsageRecorder& recorder)
    {
        QObject::connect(&recorder, &UVTileUsageRecorder::signalUseTile,
                         [this](const UVTileCoordinate& tile) { used.push_back(tile); });
        QObject::connect(&recorder, &UVTileUsageRecorder::signalUnuseTile,
                         [this](const UVTileCoordinate& tile) { unused.push_back(tile); });
    }
    std::vector<UVTileCoordinate> used;
    std::vector<UVTileCoordinate> unused;
};

} // namespace

TEST(UVTileUsageRecorderTest, FirstUseAndLastReleaseAreAnnounced)
{
    UVTileUsageRecorder recorder;
    TileUsageTrace trace(recorder);
    const UVTileCoordinate tile(1, 0);

    recorder.useTile(tile);
    recorder.useTile(tile);
    EXPECT_EQ(trace.used, std::vector<UVTileCoordinate>{tile});
    // Two uses need two releases: the count drops from 2 to 1 here, so nothing is signalled yet.
    recorder.releaseTile(tile);
    EXPECT_TRUE(trace.unused.empty());
    EXPECT_EQ(recorder.getUsedTiles(), std::vector<UVTileCoordinate>{tile});
    recorder.releaseTile(tile);
    EXPECT_EQ(trace.unused, std::vector<UVTileCoordinate>{tile});
    EXPECT_TRUE(recorder.getUsedTiles().empty());
    // The count is already 0, so a surplus release is ignored and does not go negative or signal
    // again.
    recorder.releaseTile(tile);
    recorder.releaseTile({5, 5}); // never used
    EXPECT_EQ(trace.unused.size(), 1u);
}

TEST(UVTileUsageRecorderTest, SpecialValuesAndOrder)
{
    UVTileUsageRecorder recorder;
    TileUsageTrace trace(recorder);
    recorder.useTile(UVTileCoordinate::invalid());
    recorder.releaseTile(UVTileCoordinate::invalid());
    EXPECT_TRUE(trace.used.empty());

    recorder.useTile({0, 1});
    recorder.useTile({1, 0});
    recorder.useTile({0, 0});
    recorder.useTile(UVTileCoordinate::allTiles);
    // Sorted and not in order of use: allTiles first, then by v and then by u.
    EXPECT_EQ(recorder.getUsedTiles(),
              (std::vector<UVTileCoordinate>{UVTileCoordinate::allTiles, {0, 0}, {1, 0}, {0, 1}}));
    EXPECT_EQ(trace.used.size(), 4u);
}
