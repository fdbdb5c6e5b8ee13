/*
 * Checks the conversions between integer codes for normal map formats and colour spaces and the
 * texts or tokens that stand for them. Most tests run a table of codes, including values outside
 * the known range, and then convert back where a way back exists. The last test covers the shared
 * value space, whose item names must themselves parse as format texts.
 */
#include "scene/entities/TextureEncodingValues.h"

#include "module/ValueDataT.h"

#include <gtest/gtest.h>


namespace Ptv::SceneGraph {
namespace {

TEST(TextureEncodingValuesTest, NormalMapFormatTexts)
{
    struct Case
    {
        NormalMapFormat format;
        const char* text;
    };
    // A nonzero orientation such as 5 reads as yneg, while a range other than 0 or 1 makes the
    // whole format undefined.
    const Case cases[] = {{{0, 0}, "zero_to_one_ypos"},      {{0, 1}, "zero_to_one_yneg"},
                          {{1, 0}, "minus_one_to_one_ypos"}, {{1, 1}, "minus_one_to_one_yneg"},
                          {{0, 5}, "zero_to_one_yneg"},      {{2, 0}, "undefined"},
                          {{-1, 1}, "undefined"}};
    for (const Case& c : cases)
        EXPECT_EQ(toString(c.format), c.text) << c.format.range << "," << c.format.orientation;

    for (const char* text : {"zero_to_one_ypos", "zero_to_one_yneg", "minus_one_to_one_ypos", "minus_one_to_one_yneg"})
    {
        const auto parsed = fromString<NormalMapFormat>(text);
        ASSERT_TRUE(parsed) << text;
        // Text to format and back must give the same text, which keeps the two directions in step.
        EXPECT_EQ(toString(*parsed), text);
    }
    EXPECT_EQ(fromString<NormalMapFormat>("minus_one_to_one_yneg"), (NormalMapFormat{1, 1}));
    // Matching is exact: an upper-case letter or a trailing space is enough to reject the text,
    // and "undefined" is output only.
    for (const char* text : {"", "undefined", "Zero_to_one_ypos", "zero_to_one_ypos "})
        EXPECT_FALSE(fromString<NormalMapFormat>(text)) << text;
}

TEST(TextureEncodingValuesTest, YNegativeFlag)
{
    EXPECT_EQ(toYNegativeFlag({0, 0}), 0);
    EXPECT_EQ(toYNegativeFlag({0, 1}), 1);
    EXPECT_FALSE(toYNegativeFlag({1, 0}));
    // Stricter than the text conversion, which takes any nonzero orientation as negative.
    EXPECT_FALSE(toYNegativeFlag({0, 3}));
    EXPECT_EQ(fromYNegativeFlag(1), (NormalMapFormat{0, 1}));
    // An unknown flag falls back to y-positive.
    EXPECT_EQ(fromYNegativeFlag(7), (NormalMapFormat{0, 0}));
    EXPECT_TRUE(isYNegativeFlag(1));
    EXPECT_FALSE(isYNegativeFlag(2));
}

TEST(TextureEncodingValuesTest, ColorSpaceTokens)
{
    struct Case
    {
        int code;
        const char* token;
        int alternate;
    };
    // The alternate codes are a rotation of the primary ones: 0, 1, 2 become 2, 0, 1. Unknown
    // codes such as 7 and -1 behave as 0.
    const Case cases[] = {{0, "auto", 2}, {1, "raw", 0}, {2, "sRGB", 1}, {7, "auto", 2}, {-1, "auto", 2}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(toUSDColorSpaceToken(c.code), TfToken(c.token)) << c.code;
        EXPECT_EQ(toAlternateColorSpace(c.code), c.alternate) << c.code;
        // Both numberings must lead to the same token, so the alternate code is converted as well.
        EXPECT_EQ(alternateColorSpaceToUSDToken(c.alternate), TfToken(c.token)) << c.code;
    }
    EXPECT_EQ(fromUSDColorSpaceToken(TfToken("raw")), 1);
    EXPECT_EQ(fromUSDColorSpaceToken(TfToken("sRGB")), 2);
    EXPECT_FALSE(fromUSDColorSpaceToken(TfToken("auto")));
    EXPECT_FALSE(fromUSDColorSpaceToken(TfToken()));
}

TEST(TextureEncodingValuesTest, NormalMapFormatValueSpace)
{
    const auto& valueSpace = getNormalMapFormatValueSpace();
    ASSERT_TRUE(valueSpace);
    // The same pointer twice: the value space is shared, not built for each call.
    EXPECT_EQ(valueSpace.get(), getNormalMapFormatValueSpace().get());
    EXPECT_EQ(valueSpace->label, "Normal map format");
    ASSERT_TRUE(valueSpace->enumDesc);
    EXPECT_EQ(valueSpace->enumDesc->getName(), "normal_map_format");
    const auto& items = valueSpace->enumDesc->getItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "zero_to_one_yneg");
    EXPECT_EQ(items[0].label, "DirectX");
    EXPECT_EQ(items[1].name, "zero_to_one_ypos");
    EXPECT_EQ(items[1].label, "OpenGL");
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE(items[i].value.get<int>(), nullptr);
        // The value is the item's position, not the y-negative flag: zero_to_one_yneg is 0 here,
        // while its flag above is 1.
        EXPECT_EQ(*items[i].value.get<int>(), i);
        EXPECT_EQ(items[i].value.getKind(), Ptv::Module::Type::KindInt);
        // The item names are format texts.
        EXPECT_TRUE(fromString<NormalMapFormat>(items[i].name));
    }
}

} // namespace
} // namespace Ptv::SceneGraph
