/*
 * Checks the arithmetic that converts texture values between encodings: scale and bias for normal
 * maps, their application to vectors, and the exchange of red and blue. A conversion is value *
 * scale + bias for each component, derived from two normal map formats or from two whole
 * encodings. The joining of a token with a prefix is covered as well. The cases are literals, so
 * no stage is needed.
 */
#include "scene/sync/TextureEncoding.h"

#include <gtest/gtest.h>

using namespace Ptv::SceneGraph;

namespace {

TEST(TextureEncodingTest, NormalMapScaleBiasBetweenFormats)
{
    struct Case
    {
        NormalMapFormat from;
        NormalMapFormat to;
        std::optional<ScaleBias> expected;
    };
    // Range 0 to range 1 maps 0..1 onto -1..1, for example 0.25 * 2 - 1 = -0.5. Differing
    // orientations flip the second component: in range 0 that is 1 - y, hence scale -1 and bias 1,
    // while in range 1 it is -y with bias 0. The fourth component passes unchanged in each row.
    // Equal formats need no conversion and range 2 has none, so both give nullopt.
    const Case cases[] = {
        {{0, 0}, {1, 0}, ScaleBias{{2, 2, 2, 1}, {-1, -1, -1, 0}}},
        {{0, 1}, {1, 1}, ScaleBias{{2, 2, 2, 1}, {-1, -1, -1, 0}}},
        {{0, 0}, {1, 1}, ScaleBias{{2, -2, 2, 1}, {-1, 1, -1, 0}}},
        {{0, 1}, {0, 0}, ScaleBias{{1, -1, 1, 1}, {0, 1, 0, 0}}},
        {{1, 0}, {0, 0}, ScaleBias{{0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}}},
        {{1, 0}, {0, 1}, ScaleBias{{0.5f, -0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}}},
        {{1, 1}, {1, 0}, ScaleBias{{1, -1, 1, 1}, {0, 0, 0, 0}}},
        {{1, 1}, {1, 1}, std::nullopt},
        {{0, 0}, {0, 0}, std::nullopt},
        {{2, 0}, {0, 0}, std::nullopt},
        {{0, 0}, {2, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the failing row, since the rows share one expectation.
        const auto what = testing::Message() << "(" << c.from.range << "," << c.from.orientation << ") to ("
                                              << c.to.range << "," << c.to.orientation << ")";
        EXPECT_EQ(computeNormalMapScaleBias(c.from, c.to), c.expected) << what;
    }
}

TEST(TextureEncodingTest, EncodingsNeedANormalMapFormatOnBothSides)
{
    const TextureEncoding normal01{1, NormalMapFormat{0, 0}};
    const TextureEncoding normal11{2, NormalMapFormat{1, 0}};
    const TextureEncoding colour{1, std::nullopt};
    // The first members differ too (1 and 2), yet the result is the plain range conversion.
    EXPECT_EQ(computeTextureEncodingScaleBias(normal01, normal11), (ScaleBias{{2, 2, 2, 1}, {-1, -1, -1, 0}}));
    EXPECT_FALSE(computeTextureEncodingScaleBias(normal01, colour));
    EXPECT_FALSE(computeTextureEncodingScaleBias(colour, normal11));
    // Without normal map formats, differing first members alone give no scale and bias.
    EXPECT_FALSE(computeTextureEncodingScaleBias(TextureEncoding{2, std::nullopt}, colour));
}

TEST(TextureEncodingTest, ScaleBiasAppliesToFloatVectors)
{
    const ScaleBias scaleBias{{2, 3, 4, 5}, {1, 1, 1, -1}};
    // Worked through: 1 * 2 + 1 = 3, 2 * 3 + 1 = 7, 3 * 4 + 1 = 13. The fourth pair is ignored for
    // three components; below it gives 4 * 5 - 1 = 19.
    EXPECT_EQ(applyScaleBias(GfVec3f(1, 2, 3), scaleBias), GfVec3f(3, 7, 13));
    EXPECT_EQ(applyScaleBias(GfVec4f(1, 2, 3, 4), scaleBias), GfVec4f(3, 7, 13, 19));
    const std::optional<VtValue> vec3 = applyScaleBias(VtValue(GfVec3f(1, 1, 1)), scaleBias);
    ASSERT_TRUE(vec3);
    EXPECT_EQ(vec3->Get<GfVec3f>(), GfVec3f(3, 4, 5));
    const std::optional<VtValue> vec4 = applyScaleBias(VtValue(GfVec4f(0, 0, 0, 2)), scaleBias);
    ASSERT_TRUE(vec4);
    EXPECT_EQ(vec4->Get<GfVec4f>(), GfVec4f(1, 1, 1, 9));
    // Other held types and an empty VtValue give nullopt, not the input unchanged, so a caller has
    // to handle that case itself.
    EXPECT_FALSE(applyScaleBias(VtValue(0.5f), scaleBias));
    EXPECT_FALSE(applyScaleBias(VtValue(GfVec2f(1, 1)), scaleBias));
    EXPECT_FALSE(applyScaleBias(VtValue(), scaleBias));
}

TEST(TextureEncodingTest, RedAndBlueSwapWhenChannelOrdersDiffer)
{
    EXPECT_EQ(swapRedBlue(GfVec4f(1, 2, 3, 4), 0, 1), GfVec4f(3, 2, 1, 4));
    EXPECT_EQ(swapRedBlue(GfVec4f(1, 2, 3, 4), 1, 1), GfVec4f(1, 2, 3, 4));

    struct Case
    {
        const char* name;
        int a;
        int b;
        const char* expected;
    };
    // Only the inequality of the two orders counts: 0, 1 and 1, 0 both swap, while 2, 2 does not.
    // Single channels are renamed like whole channel lists, and g and a stay as they are.
    const Case cases[] = {
        {"rgb", 0, 1, "bgr"},   {"bgr", 0, 1, "rgb"}, {"rgba", 1, 0, "bgra"}, {"bgra", 0, 1, "rgba"},
        {"r", 0, 1, "b"},       {"b", 0, 1, "r"},     {"g", 0, 1, "g"},       {"a", 0, 1, "a"},
        {"rgb", 1, 1, "rgb"},   {"r", 2, 2, "r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(swapRedBlueChannelToken(TfToken(c.name), c.a, c.b), TfToken(c.expected)) << c.name;
}

TEST(TextureEncodingTest, PrefixedTokens)
{
    // An empty prefix drops the underscore as well.
    EXPECT_EQ(makePrefixedUSDToken(TfToken(), TfToken("UVTexture")), TfToken("UVTexture"));
    EXPECT_EQ(makePrefixedUSDToken(TfToken("diffuseColor"), TfToken("UVTexture")), TfToken("diffuseColor_UVTexture"));
}

} // namespace
