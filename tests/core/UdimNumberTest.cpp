/*
 * Checks the mapping from UV tiles to 16-bit UDIM numbers, the text forms of both types, and the
 * filling of file name patterns from a tile. It also covers what tiles need to serve as keys in
 * ordered and hashed containers and as QVariant values. Tables of cases drive the numeric and
 * pattern checks, with the failing case printed beside the mismatch.
 */
#include <QVariant>
#include <map>
#include <set>

#include <QHash>
#include <QMetaType>

#include <gtest/gtest.h>

#include "core/UVTileCoordinate.h"
#include "core/UdimNumber.h"

using Ptv::Core::UdimNumber;
using Ptv::Core::UVTileCoordinate;

TEST(UdimNumberTest, NumbersOfTiles)
{
    // A number is 1001 + u + 10 * v, with u limited to 0..9 and v not negative: (3, 2) gives 1001
    // + 3 + 20 = 1024. Tile (10, 0) would give 1011, which already belongs to (0, 1), so it gets
    // 0. The largest number is 1001 + 4 + 64530 = 65535, for (4, 6453).
    const struct
    {
        UVTileCoordinate tile;
        quint16 number;
    } cases[] = {
        {{0, 0}, 1001},
        {{9, 0}, 1010},
        {{0, 1}, 1011},
        {{3, 2}, 1024},
        {{4, 6453}, 65535},
        {{10, 0}, 0},
        {{-1, 0}, 0},
        {{0, -1}, 0},
        {UVTileCoordinate::invalid(), 0},
        {UVTileCoordinate::allTiles, 0},
        // Past 65535 a 16-bit sum would wrap onto the numbers of near tiles
        // (65536 + 1005 for (4, 6553)); such tiles have no number.
        {{5, 6453}, 0},
        {{4, 6553}, 0},
        {{0, 6554}, 0},
        {{9, 2147483647}, 0},
    };
    for (const auto& c : cases) {
        const UdimNumber number = UdimNumber::fromTile(c.tile);
        EXPECT_EQ(number.value(), c.number) << UVTileCoordinate::toString(c.tile);
        // Zero doubles as the "no number" value, so validity must agree with it in each case.
        EXPECT_EQ(number.isValid(), c.number != 0) << UVTileCoordinate::toString(c.tile);
    }
    EXPECT_EQ(UdimNumber::none().value(), 0);
    EXPECT_EQ(UdimNumber::first().value(), 1001);
}

TEST(UdimNumberTest, TextForms)
{
    // Values below 1001 have no text, even when they are not zero, as 1000 shows.
    EXPECT_EQ(UdimNumber::toString(UdimNumber(0)), QString());
    EXPECT_EQ(UdimNumber::toString(UdimNumber(1000)), QString());
    EXPECT_EQ(UdimNumber::toString(UdimNumber(1001)), QStringLiteral("1001"));
    EXPECT_EQ(UdimNumber::toString(UdimNumber(65535)), QStringLiteral("65535"));

    EXPECT_EQ(UVTileCoordinate::toString(UVTileCoordinate::invalid()), "");
    EXPECT_EQ(UVTileCoordinate::toString(UVTileCoordinate::allTiles), "all");
    EXPECT_EQ(UVTileCoordinate::toString({1, 2}), "1x2");
}

TEST(UdimNumberTest, PatternExpansion)
{
    // A tile without a number falls back to 1001, so the expanded path still names a file. Each
    // occurrence of the placeholder is replaced, its case matters, and a path without it comes
    // back unchanged.
    const QString pattern = QStringLiteral("tex_$(udim).png");
    const struct
    {
        UVTileCoordinate tile;
        QString path;
        QString expanded;
    } cases[] = {
        {{3, 2}, pattern, QStringLiteral("tex_1024.png")},
        {UVTileCoordinate::invalid(), pattern, QStringLiteral("tex_1001.png")},
        {UVTileCoordinate::allTiles, pattern, QStringLiteral("tex_1001.png")},
        {{10, 0}, pattern, QStringLiteral("tex_1001.png")},
        {{1, 0}, QStringLiteral("$(udim)/t_$(udim).png"), QStringLiteral("1002/t_1002.png")},
        {{1, 0}, QStringLiteral("tex_$(UDIM).png"), QStringLiteral("tex_$(UDIM).png")},
        {{1, 0}, QStringLiteral("plain.png"), QStringLiteral("plain.png")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UVTileCoordinate::expandUdimPattern(c.tile, c.path), c.expanded) << c.path.toStdString();
}

TEST(UdimNumberTest, TestsOrderAndHash)
{
    EXPECT_FALSE(UVTileCoordinate::invalid().isValid());
    // Valid here does not mean numbered: allTiles passes this test yet converts to number 0.
    EXPECT_TRUE(UVTileCoordinate::allTiles.isValid());
    EXPECT_TRUE(UVTileCoordinate(0, 0).isValid());
    EXPECT_EQ(UVTileCoordinate::invalid(), UVTileCoordinate());
    EXPECT_NE(UVTileCoordinate(1, 0), UVTileCoordinate(0, 1));

    // Row by row: v first, then u.
    const std::set<UVTileCoordinate> tiles{{0, 1}, {1, 0}, {0, 0}};
    // Copying the set out exposes the order operator< gives; (1, 0) comes before (0, 1) because v
    // is compared first.
    const std::vector<UVTileCoordinate> ordered(tiles.begin(), tiles.end());
    EXPECT_EQ(ordered, (std::vector<UVTileCoordinate>{{0, 0}, {1, 0}, {0, 1}}));

    // The hash is the string hash of the text form, seed 0.
    EXPECT_EQ(Ptv::Core::qHash(UVTileCoordinate(3, 2)), qHash(QStringView(u"3x2"), 0));
    EXPECT_EQ(Ptv::Core::qHash(UVTileCoordinate::allTiles), qHash(QStringView(u"all"), 0));
    QHash<UVTileCoordinate, int> table;
    table.insert({1, 0}, 1);
    table.insert({0, 1}, 2);
    table.insert({1, 0}, 3);
    // The second insert of (1, 0) replaces the value 1 with 3 instead of adding an entry, which
    // needs equality and hash to agree.
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.value({1, 0}), 3);

    // Usable in queued signals.
    const QVariant variant = QVariant::fromValue(UVTileCoordinate(2, 5));
    EXPECT_EQ(variant.value<UVTileCoordinate>(), UVTileCoordinate(2, 5));
}
