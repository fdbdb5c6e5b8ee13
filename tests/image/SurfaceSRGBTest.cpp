// The sRGB transfer conversions: the 8-bit tables, straight and
// premultiplied colour, the float and half forms and the tag they set.
#include <cmath>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/surfaces/HalfFloat.h"

using namespace Ptv::Surfaces;
using ImageTests::sampleAt;
using ImageTests::surfaceOf;

namespace {

std::vector<std::uint8_t> encodedBytes(std::initializer_list<std::uint8_t> values, bool decode = false)
{
    auto source = surfaceOf<std::uint8_t>(std::uint32_t(values.size()), 1, Gray8, values);
    Surface out;
    if (decode)
        source->sRGBToLinear(out);
    else
        source->linearToSRGB(out);
    return std::vector<std::uint8_t>(out.pixels, out.pixels + values.size());
}

} // namespace

TEST(SurfaceSRGBTest, EightBitTables)
{
    using V = std::vector<std::uint8_t>;
    EXPECT_EQ(encodedBytes({0, 1, 2, 3, 4, 5, 6, 7, 129, 255}), (V{0, 13, 22, 28, 34, 38, 42, 46, 189, 255}));
    EXPECT_EQ(encodedBytes({0, 1, 2, 3, 4, 5, 6, 7, 36, 37, 128, 255}, true),
              (V{0, 0, 0, 0, 0, 0, 0, 1, 4, 5, 55, 255}));
    // Straight alpha is kept; colour goes through the table.
    auto rgba = surfaceOf<std::uint8_t>(1, 1, RGBA8, {1, 2, 3, 77});
    Surface out;
    rgba->linearToSRGB(out);
    EXPECT_EQ(V(out.pixels, out.pixels + 4), (V{13, 22, 28, 77}));
    EXPECT_EQ(out.desc.tag, 0u);
    // Premultiplied with alpha 0: colour becomes 0 whatever it was.
    auto premultiplied = surfaceOf<std::uint8_t>(1, 1, RGBA8, {90, 40, 10, 0});
    premultiplied->desc.alphaState = SurfaceDesc::AlphaPremultiplied;
    Surface zero;
    premultiplied->linearToSRGB(zero);
    EXPECT_EQ(V(zero.pixels, zero.pixels + 4), (V{0, 0, 0, 0}));
    // The blue-first layout and grey with alpha: colour channels only.
    auto bgra = surfaceOf<std::uint8_t>(1, 1, BGRA8, {3, 2, 1, 200});
    Surface swapped;
    bgra->linearToSRGB(swapped);
    EXPECT_EQ(V(swapped.pixels, swapped.pixels + 4), (V{28, 22, 13, 200}));
    auto greyAlpha = surfaceOf<std::uint8_t>(1, 1, GrayAlpha8, {3, 3});
    Surface ga;
    greyAlpha->linearToSRGB(ga);
    EXPECT_EQ(V(ga.pixels, ga.pixels + 2), (V{28, 3}));
}

TEST(SurfaceSRGBTest, FloatHalfAndWideSamples)
{
    auto straight = surfaceOf<float>(1, 1, RGBAFloat, {0.5f, 0.5f, 0.5f, 0.25f});
    Surface out;
    straight->linearToSRGB(out);
    EXPECT_NEAR(sampleAt<float>(out, 0), 0.735357f, 1e-5f);
    EXPECT_EQ(sampleAt<float>(out, 3), 0.25f);
    straight->desc.alphaState = SurfaceDesc::AlphaPremultiplied;
    Surface premultiplied;
    straight->linearToSRGB(premultiplied);
    EXPECT_NEAR(sampleAt<float>(premultiplied, 1), 0.33831f, 1e-4f); // encode(2) x 0.25

    auto grey = surfaceOf<float>(2, 1, GrayFloat, {-0.01f, 2.0f});
    Surface g;
    grey->linearToSRGB(g);
    EXPECT_NEAR(sampleAt<float>(g, 0), -0.1292f, 1e-6f);
    EXPECT_NEAR(sampleAt<float>(g, 1), 1.3532f, 1e-3f);

    // Half: through the float curve; 16-bit clamped to [0, 65535].
    auto half = surfaceOf<std::uint16_t>(1, 1, GrayHalf, {floatToHalf(0.5f)});
    Surface h;
    half->linearToSRGB(h);
    EXPECT_EQ(sampleAt<std::uint16_t>(h, 0), floatToHalf(1.055f * std::pow(0.5f, 0.41666666f) - 0.055f));
    auto words = surfaceOf<std::uint16_t>(3, 1, Gray16, {0, 32768, 65535});
    Surface w;
    words->sRGBToLinear(w);
    const double expectedMiddle = std::pow((32768.0 / 65535.0 + 0.055) / 1.055, 2.4) * 65535.0 + 0.5;
    EXPECT_EQ(sampleAt<std::uint16_t>(w, 0), 0);
    EXPECT_EQ(sampleAt<std::uint16_t>(w, 2), 65535);
    EXPECT_NEAR(sampleAt<std::uint16_t>(w, 1), expectedMiddle, 1);
    EXPECT_EQ(w.desc.tag, 1u);

    // An existing destination keeps its own tag; the source may be its own
    // destination.
    Surface& inPlace = *words;
    inPlace.desc.tag = 7;
    words->sRGBToLinear(inPlace);
    EXPECT_EQ(inPlace.desc.tag, 7u);
    EXPECT_EQ(sampleAt<std::uint16_t>(inPlace, 2), 65535);
    EXPECT_NEAR(sampleAt<std::uint16_t>(inPlace, 1), expectedMiddle, 1);
}
