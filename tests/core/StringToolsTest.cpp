/*
 * Pins down the text forms of numbers, split strings, four-part versions and UV tiles, and what
 * reading them back gives. Each kind tells of bad input in its own way. Number readers return zero
 * or clear an ok flag, parseVersion4 returns false and leaves its target alone, a single tile
 * becomes the undefined value, and a tile list drops the bad entry and keeps the rest. The
 * expected strings are exact, so a changed digit or separator fails here.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <sstream>

#include "CoreTestSupport.h"
#include "core/DataVersion.h"
#include "core/StringTools.h"
#include "core/UVTileCoordinate.h"

using namespace Ptv::Core;
using Ptv::Core::Extensions::DataVersion;

TEST(NumberText, DefaultPrecisions)
{
    EXPECT_EQ(StringTools::floatToString(0.1f), "0.100000001");
    EXPECT_EQ(StringTools::floatToString<QByteArray>(0.1f), QByteArray("0.100000001"));
    EXPECT_EQ(StringTools::floatToString(1.0f), "1");
    EXPECT_EQ(StringTools::doubleToString(0.1), "0.100000000000000006");
    EXPECT_EQ(StringTools::doubleToString<QByteArray>(0.1), QByteArray("0.100000000000000006"));
    // The default is not the same as asking for 9: FLT_MAX gets ten significant digits here, but
    // nine (3.40282347e+38) when 9 is given.
    EXPECT_EQ(StringTools::floatToString(FLT_MAX), "3.402823466e+38");
    EXPECT_EQ(StringTools::floatToString(-FLT_MAX), "-3.402823466e+38");
    EXPECT_EQ(StringTools::floatToString(std::numeric_limits<float>::quiet_NaN()), "nan");
}

// Qt writes a negative zero as "0"; the writers keep its sign, whatever
// the precision and the text type.
TEST(NumberText, NegativeZeroKeepsItsSign)
{
    for (const int precision : {-1, 0, 3, 9}) {
        EXPECT_EQ(StringTools::floatToString(-0.0f, precision), "-0");
        EXPECT_EQ(StringTools::floatToString<QByteArray>(-0.0f, precision), QByteArray("-0"));
        EXPECT_EQ(StringTools::doubleToString(-0.0, precision), "-0");
        EXPECT_EQ(StringTools::doubleToString<QByteArray>(-0.0, precision), QByteArray("-0"));
        EXPECT_EQ(StringTools::floatToString(0.0f, precision), "0");
    }
    // Compares sign bits because -0.0 == 0.0 is true, so an equality check would not notice a lost
    // sign.
    EXPECT_TRUE(std::signbit(StringTools::toFloat(StringTools::floatToString(-0.0f))));
    EXPECT_TRUE(std::signbit(StringTools::toDouble(StringTools::doubleToString<QByteArray>(-0.0))));
}

TEST(NumberText, GivenPrecisionIsPassedOn)
{
    EXPECT_EQ(StringTools::floatToString(0.1f, 3), "0.1");
    // Precision counts significant digits, not decimals: two digits cannot reach the units of
    // 1234.5678, so the text turns to exponent form.
    EXPECT_EQ(StringTools::doubleToString(1234.5678, 2), "1.2e+03");
    EXPECT_EQ(StringTools::floatToString(FLT_MAX, 9), "3.40282347e+38");
    EXPECT_EQ(StringTools::doubleToString(2.5, 0), QString::number(2.5, 'g', 0));
}

TEST(NumberText, ValuesRoundTrip)
{
    // Takes in the ends of the range: 1e-45f is stored as the smallest subnormal float, which a
    // reader that flushes tiny values would turn into 0.
    const float floats[] = {0.1f, 1.0f / 3.0f, FLT_MAX, -FLT_MAX, FLT_MIN, 1e-45f, 123456.789f, -0.0f};
    for (float value : floats) {
        bool ok = false;
        const float back = StringTools::toFloat(StringTools::floatToString(value), &ok);
        EXPECT_TRUE(ok) << value;
        EXPECT_EQ(back, value) << StringTools::floatToString(value).toStdString();
        EXPECT_EQ(StringTools::toFloat(StringTools::floatToString<QByteArray>(value)), value);
    }
    const double doubles[] = {0.1, 1.0 / 3.0, DBL_MAX, DBL_MIN, -2.5e-300};
    for (double value : doubles) {
        bool ok = false;
        EXPECT_EQ(StringTools::toDouble(StringTools::doubleToString(value), &ok), value);
        EXPECT_TRUE(ok);
    }
}

TEST(NumberText, BadTextGivesZeroAndFailure)
{
    // Starts as true, so the check below passes only if the reader itself cleared it.
    bool ok = true;
    EXPECT_EQ(StringTools::toFloat(QString("abc"), &ok), 0.0f);
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_EQ(StringTools::toDouble(QByteArray("1,5"), &ok), 0.0);
    EXPECT_FALSE(ok);
}

TEST(NumberText, ReadingVectorComponents)
{
    float vec[3] = {9, 9, 9};
    std::istringstream three("1 2 3");
    for (float& component : vec) {
        bool ok = false;
        const float value = StringTools::readFloat(three, &ok);
        if (ok)
            component = value;
    }
    EXPECT_EQ(vec[0], 1.0f);
    EXPECT_EQ(vec[1], 2.0f);
    EXPECT_EQ(vec[2], 3.0f);

    // The reader does not skip a run of blanks as operator>> does: after 1, the second blank makes
    // the next read fail, so pair[1] keeps its 7.
    float pair[2] = {7, 7};
    std::istringstream doubled("1  2");
    for (float& component : pair) {
        bool ok = false;
        const float value = StringTools::readFloat(doubled, &ok);
        if (ok)
            component = value;
    }
    EXPECT_EQ(pair[0], 1.0f);
    EXPECT_EQ(pair[1], 7.0f);

    std::istringstream doubles("0.5 x");
    bool ok = false;
    EXPECT_EQ(StringTools::readDouble(doubles, &ok), 0.5);
    EXPECT_TRUE(ok);
    StringTools::readDouble(doubles, &ok);
    EXPECT_FALSE(ok);
    StringTools::readDouble(doubles, &ok);
    EXPECT_FALSE(ok);
}

TEST(StringSplit, PiecesAndEmptyParts)
{
    using V = std::vector<std::string>;
    // Without skipping, leading and inner empty pieces are kept, but the one after a final
    // separator is not: "a,,b," gives three pieces, not four.
    EXPECT_EQ(StringTools::split("a,,b,", ',', false), V({"a", "", "b"}));
    EXPECT_EQ(StringTools::split("a,,b,", ',', true), V({"a", "b"}));
    EXPECT_EQ(StringTools::split(",a", ',', false), V({"", "a"}));
    EXPECT_TRUE(StringTools::split("", ',', false).empty());
}

TEST(DataVersionText, ParseVersion4)
{
    DataVersion version;
    EXPECT_TRUE(StringTools::parseVersion4(version, "1.1.0.20173"));
    EXPECT_EQ(version, DataVersion(1, 1, 0, 20173));
    EXPECT_EQ(version.toString(), "1.1.0.20173");

    // Exactly four unsigned numbers are wanted; the last text holds 2^32, one more than 32 bits
    // can hold.
    const char* bad[] = {"1.2.3", "1..2.3", "1.2.3.-4", "1.2.3.4.5", "a.b.c.d", "", "1.2.3.4294967296"};
    for (const char* text : bad) {
        // Filled with values found in none of the texts, so a parse that stored some parts before
        // failing would show.
        DataVersion kept(9, 8, 7, 6);
        EXPECT_FALSE(StringTools::parseVersion4(kept, text)) << text;
        EXPECT_EQ(kept, DataVersion(9, 8, 7, 6)) << text;
    }
    EXPECT_TRUE(DataVersion().isNull());
    // Parts compare as numbers; as text, "10" would sort before "9".
    EXPECT_LT(DataVersion(1, 1, 0, 9), DataVersion(1, 1, 0, 10));
    EXPECT_LT(DataVersion(1, 1, 0, 4000000000u), DataVersion(1, 2, 0, 0));
}

TEST(UVTileText, SingleTileForms)
{
    EXPECT_EQ(UVTileCoordinate::toString({2, 0}), "2x0");
    EXPECT_EQ(UVTileCoordinate::toString({-1, 3}), "-1x3");
    EXPECT_EQ(UVTileCoordinate::toString(UVTileCoordinate::allTiles), "all");
    // Undefined is written as empty text, and fromString reads empty text back as undefined.
    EXPECT_EQ(UVTileCoordinate::toString(UVTileCoordinate::undefined), "");
    EXPECT_EQ(UVTileCoordinate::allTiles, UVTileCoordinate(-2147483647, -2147483647));
    EXPECT_EQ(UVTileCoordinate::undefined, UVTileCoordinate(2147483647, 2147483647));
    EXPECT_EQ(UVTileCoordinate(), UVTileCoordinate::undefined);
}

TEST(UVTileText, FromStringTable)
{
    struct Case
    {
        const char* text;
        UVTileCoordinate tile;
    };
    // Anything unreadable gives this value. Each side of the x is read as a leading integer and
    // the rest is ignored, so "1.5x2" and "1x2x3" both give {1, 2}; 99999999999 does not fit an
    // int.
    const UVTileCoordinate undefined = UVTileCoordinate::undefined;
    const Case cases[] = {
        {"", undefined},         {"x5", undefined},      {"1xx2", undefined},
        {"ALL", undefined},      {"99999999999x1", undefined}, {"1x99999999999", undefined},
        {"all", UVTileCoordinate::allTiles}, {"1x2x3", {1, 2}}, {"1.5x2", {1, 2}},
        {" 4x 5", {4, 5}},       {"-3x-4", {-3, -4}},    {"7", undefined},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UVTileCoordinate::fromString(c.text), c.tile) << c.text;
}

TEST(UVTileText, ListForms)
{
    using Tiles = std::vector<UVTileCoordinate>;
    EXPECT_EQ(UVTileCoordinate::listToString({}), "");
    EXPECT_EQ(UVTileCoordinate::listToString({{0, 0}, UVTileCoordinate::allTiles}), "0x0 all");
    // An undefined tile adds no text but keeps its separator, hence the two blanks.
    EXPECT_EQ(UVTileCoordinate::listToString({{1, 1}, UVTileCoordinate::undefined, {2, 2}}), "1x1  2x2");

    bool ok = false;
    // Lists are looser than fromString here: "1xx2" is undefined on its own but gives {1, 2} in a
    // list.
    EXPECT_EQ(UVTileCoordinate::listFromString("3x4  all  1xx2", &ok),
              Tiles({{3, 4}, UVTileCoordinate::allTiles, {1, 2}}));
    EXPECT_TRUE(ok);
    // Entries without exactly two parts are dropped and ok stays true: "1x" has one, "1x2x3" has
    // three.
    EXPECT_EQ(UVTileCoordinate::listFromString("1x 1x2x3 5x6", &ok), Tiles({{5, 6}}));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(UVTileCoordinate::listFromString("").empty());

    const Tiles tiles = {{0, 0}, {9, 3}, UVTileCoordinate::allTiles, {-2, 1}};
    EXPECT_EQ(UVTileCoordinate::listFromString(UVTileCoordinate::listToString(tiles)), tiles);
}

TEST(UVTileText, DamagedListsNeverThrow)
{
    using Tiles = std::vector<UVTileCoordinate>;
    bool ok = true;
    Tiles tiles;
    // An entry with two parts that are not both numbers does clear ok, yet the tiles before and
    // after it are still returned.
    EXPECT_NO_THROW(tiles = UVTileCoordinate::listFromString("1x1 ax1 2x2", &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(tiles, Tiles({{1, 1}, {2, 2}}));
    ok = true;
    EXPECT_NO_THROW(tiles = UVTileCoordinate::listFromString("ax99999999999", &ok));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(tiles.empty());
    // The ok pointer may be left out, even when entries are bad.
    EXPECT_NO_THROW(UVTileCoordinate::listFromString("99999999999x1 bxc"));
}
