/*
 * Checks pixel conversions, dithering, and paste, fill, premultiply, channel and flip operations
 * by comparing exact sample values on surfaces of a few pixels. Most cases build a small source,
 * run one operation and read the result back as a flat list in memory order, so a wrong channel
 * order shows up as a wrong list. Half samples are written and read as 16-bit words, which makes
 * those comparisons bit-exact. The expected numbers fix rounding, clamping and orientation, so a
 * change to any of these rules has to change the numbers here too.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/surfaces/HalfFloat.h"

using namespace Ptv::Surfaces;
using namespace ImageTests;

namespace {

// Starts from a null pointer, so convertTo has to supply the surface itself, and the pointer stays
// null when the target format is Invalid. The mask is passed by address; its bits pick the
// channels to dither, and 0 dithers none.
Surface::SPtr convert(const Surface::SPtr& source, SurfaceFormat format, std::uint8_t mask = 0)
{
    Surface::SPtr out;
    source->convertTo(out, format, &mask);
    return out;
}

// T must match the component type of the surface: std::uint16_t serves for both 16-bit and half
// samples. Values come in memory order, so blue is first for the BGR formats.
template <typename T>
std::vector<T> samplesOf(const Surface& surface)
{
    std::vector<T> values;
    // Widening the width first keeps the whole product in std::size_t rather than 32 bits.
    const std::size_t count = std::size_t(surface.desc.width) * surface.desc.height * channelCount(surface.desc.format);
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(sampleAt<T>(surface, i));
    return values;
}

} // namespace

TEST(SurfaceConversionTest, ChannelOrderAndSwaps)
{
    auto bgr = surfaceOf<std::uint8_t>(1, 1, BGR8, {1, 2, 3});
    EXPECT_EQ(samplesOf<std::uint8_t>(*convert(bgr, RGB8)), (std::vector<std::uint8_t>{3, 2, 1}));
    auto rgb = surfaceOf<std::uint8_t>(1, 1, RGB8, {10, 20, 30});
    EXPECT_EQ(samplesOf<std::uint8_t>(*convert(rgb, BGRA8)), (std::vector<std::uint8_t>{30, 20, 10, 255}));
    // Widening from 8 to 16 bits multiplies by 257, so 3, 2, 1 become 771, 514, 257 and 255 would
    // reach exactly 65535. The missing alpha is filled in as opaque.
    EXPECT_EQ(samplesOf<std::uint16_t>(*convert(bgr, RGBA16)), (std::vector<std::uint16_t>{771, 514, 257, 65535}));
    // Narrowing to 8 bits keeps the high byte and does not round: 0x00FF gives 0x00, although it
    // is nearly one full 8-bit step.
    auto rgb16 = surfaceOf<std::uint16_t>(1, 1, RGB16, {0x1234, 0xABCD, 0x00FF});
    EXPECT_EQ(samplesOf<std::uint8_t>(*convert(rgb16, BGR8)), (std::vector<std::uint8_t>{0x00, 0xAB, 0x12}));
    auto bgra = surfaceOf<std::uint8_t>(1, 1, BGRA8, {1, 2, 3, 4});
    auto fromBgra = convert(bgra, BGR8);
    EXPECT_EQ(fromBgra->desc.format, BGR8);
    EXPECT_EQ(samplesOf<std::uint8_t>(*fromBgra), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(samplesOf<std::uint8_t>(*convert(bgra, RGBA8)), (std::vector<std::uint8_t>{3, 2, 1, 4}));
}

TEST(SurfaceConversionTest, ComponentRules)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Floats are clamped to 0..1, scaled and rounded: 0.25 x 255 = 63.75 gives 64. NaN has no
    // order, so it needs a defined result, and that is 0.
    auto floats = surfaceOf<float>(4, 1, GrayFloat, {-0.5f, 0.25f, 1.5f, nan});
    EXPECT_EQ(samplesOf<std::uint8_t>(*convert(floats, Gray8)), (std::vector<std::uint8_t>{0, 64, 255, 0}));

    // The low end is fixed value by value: 1 and 2 become zero, 3 becomes 0x0200 (2^-15) and 4
    // becomes 0x0400 (2^-14), the smallest normal half. Full scale is exactly 1.0, 0x3C00.
    auto words = surfaceOf<std::uint16_t>(5, 1, Gray16, {1, 2, 3, 4, 65535});
    EXPECT_EQ(samplesOf<std::uint16_t>(*convert(words, GrayHalf)),
              (std::vector<std::uint16_t>{0x0000, 0x0000, 0x0200, 0x0400, 0x3C00}));

    // These halves are 0.5, the value just below 1, 1 and -1. 0.5 x 255 = 127.5 rounds up to 128,
    // and the second, about 254.9, rounds to 255.
    auto halves = surfaceOf<std::uint16_t>(4, 1, GrayHalf, {0x3800, 0x3BFF, 0x3C00, 0xBC00});
    EXPECT_EQ(samplesOf<std::uint8_t>(*convert(halves, Gray8)), (std::vector<std::uint8_t>{128, 255, 255, 0}));
    auto small = surfaceOf<std::uint16_t>(2, 1, GrayHalf, {0x3800, 0x0001});
    EXPECT_EQ(samplesOf<std::uint16_t>(*convert(small, Gray16)), (std::vector<std::uint16_t>{32768, 2}));

    // The middle byte shows the scale is 255 and not 256: 128 / 255 is about 0.50196, whose
    // nearest half is 0x3804, while 0.5 would be 0x3800.
    auto bytes = surfaceOf<std::uint8_t>(3, 1, Gray8, {0, 128, 255});
    EXPECT_EQ(samplesOf<float>(*convert(bytes, GrayFloat)), (std::vector<float>{0.0f, 128.0f / 255.0f, 1.0f}));
    EXPECT_EQ(samplesOf<std::uint16_t>(*convert(bytes, Gray16)), (std::vector<std::uint16_t>{0, 32896, 65535}));
    EXPECT_EQ(samplesOf<std::uint16_t>(*convert(bytes, GrayHalf)), (std::vector<std::uint16_t>{0x0000, 0x3804, 0x3C00}));
    auto full = surfaceOf<std::uint16_t>(1, 1, Gray16, {65535});
    EXPECT_EQ(samplesOf<float>(*convert(full, GrayFloat))[0], 1.0f);
}

TEST(SurfaceConversionTest, GreyAndAlphaChannels)
{
    // Grey is the plain average of the three colours, rounded to nearest: 10, 20, 30 give 20, a
    // sum of 1 gives 0 (0.33) and a sum of 2 gives 1 (0.67).
    auto rgb = surfaceOf<std::uint8_t>(4, 1, RGB8, {10, 20, 30, 0, 0, 1, 0, 0, 2, 255, 255, 255});
    EXPECT_EQ(samplesOf<std::uint8_t>(*convert(rgb, Gray8)), (std::vector<std::uint8_t>{20, 0, 1, 255}));
    // Three full samples add up to 196605, so the sum needs more than 16 bits to come back as
    // 65535.
    auto rgb16 = surfaceOf<std::uint16_t>(2, 1, RGB16, {0, 0, 1, 65535, 65535, 65535});
    EXPECT_EQ(samplesOf<std::uint16_t>(*convert(rgb16, Gray16)), (std::vector<std::uint16_t>{0, 65535}));
    // Alpha stays out of the average: (30 + 60 + 90) / 3 = 60, and 77 is carried over unchanged.
    auto rgba = surfaceOf<std::uint8_t>(1, 1, RGBA8, {30, 60, 90, 77});
    EXPECT_EQ(samplesOf<std::uint8_t>(*convert(rgba, GrayAlpha8)), (std::vector<std::uint8_t>{60, 77}));
    auto gray = surfaceOf<std::uint8_t>(1, 1, Gray8, {42});
    EXPECT_EQ(samplesOf<std::uint8_t>(*convert(gray, RGBA8)), (std::vector<std::uint8_t>{42, 42, 42, 255}));
    auto grayAlpha = surfaceOf<float>(1, 1, GrayAlphaFloat, {0.5f, 0.25f});
    EXPECT_EQ(samplesOf<float>(*convert(grayAlpha, RGBAFloat)), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.25f}));
    auto rgbaHalf = surfaceOf<std::uint16_t>(1, 1, RGBAHalf, {0x3C00, 0x3C00, 0x3C00, 0x3800});
    EXPECT_EQ(samplesOf<std::uint16_t>(*convert(rgbaHalf, GrayAlphaHalf)), (std::vector<std::uint16_t>{0x3C00, 0x3800}));
}

TEST(SurfaceConversionTest, EveryPairKeepsSizeOrientationAndMetadata)
{
    // Counting starts at 1 because format 0 is Invalid. The description fields get values that can
    // be recognised in the result, and the flip gives the source a negative stride that the
    // results must keep.
    for (SurfaceFormat from = 1; from < SurfaceFormatCount; ++from) {
        auto source = patternSurface(5, 3, from);
        source->desc.alphaState = 0;
        source->desc.tag = 9;
        source->desc.flags = 2;
        source->flipVertically();
        for (SurfaceFormat to = 1; to < SurfaceFormatCount; ++to) {
            // Mask 0 takes the plain path and 255 sets every bit, so both paths must agree on
            // size, stride and metadata.
            for (std::uint8_t mask : {std::uint8_t(0), std::uint8_t(255)}) {
                auto out = convert(source, to, mask);
                ASSERT_TRUE(out) << from << "->" << to;
                EXPECT_EQ(out->desc.format, to);
                EXPECT_EQ(out->desc.width, 5u);
                EXPECT_EQ(out->desc.height, 3u);
                // With false, rowStride gives the negative packed stride, so the output is upside
                // down like its source and has no padding.
                EXPECT_EQ(out->desc.stride, rowStride(5, to, false)) << from << "->" << to;
                EXPECT_EQ(out->desc.alphaState, 0u);
                EXPECT_EQ(out->desc.tag, 9u);
                EXPECT_EQ(out->desc.flags, 2u);
            }
        }
        // Same format: a byte-for-byte copy.
        auto same = convert(source, from);
        // Rows are compared one at a time over their pixel bytes, which leaves stride and padding
        // out of the comparison.
        for (std::uint32_t y = 0; y < 3; ++y)
            EXPECT_EQ(std::memcmp(same->row(y), source->row(y), source->rowBytes()), 0);
    }
    auto source = patternSurface(2, 2, RGB8);
    EXPECT_EQ(convert(source, Invalid), nullptr);
    Surface::SPtr out;
    // A null mask pointer is accepted and the conversion still takes place.
    source->convertTo(out, RGBA8, nullptr);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->desc.format, RGBA8);
}

TEST(SurfaceConversionTest, ConvertIntoAnExistingDestination)
{
    auto source = surfaceOf<std::uint8_t>(2, 1, RGB8, {1, 2, 3, 4, 5, 6});
    // No format is passed below: the destination's own BGRA8 decides the channel order and the
    // added opaque alpha.
    auto destination = makeSharedSurface(Surface(SurfaceDesc(2, 1, BGRA8), 64));
    source->convertTo(destination, nullptr);
    EXPECT_EQ(samplesOf<std::uint8_t>(*destination), (std::vector<std::uint8_t>{3, 2, 1, 255, 6, 5, 4, 255}));
}

TEST(DitheringTest, SierraDiffusionGivesTheKnownRows)
{
    struct Case
    {
        SurfaceFormat format;
        float floatValue;
        std::uint16_t wordValue;
        std::vector<std::uint8_t> expected;
    };
    // Each value falls between two output levels, so the error carried to neighbours must mix
    // them: 0.5 x 255 = 127.5 gives 127 and 128, 0.3 x 255 = 76.5 gives 76 and 77, and 32996 /
    // 257, about 128.4, gives 128 and 129. The exact pattern depends on the diffusion weights and
    // the scan order.
    const Case cases[] = {
        {GrayFloat, 0.5f, 0,
         {127, 127, 128, 128, 128, 127, 128, 127, 127, 128, 127, 128, 128, 128, 127, 127, 128, 128}},
        {GrayFloat, 0.3f, 0, {76, 76, 77, 77, 77, 76, 77, 76, 76, 77, 76, 77, 77, 77, 76, 76, 77, 77}},
        {Gray16, 0.0f, 32996,
         {128, 128, 129, 129, 129, 128, 128, 128, 128, 129, 128, 128, 129, 129, 128, 128, 129, 129}},
    };
    for (const Case& c : cases) {
        auto source = makeSharedSurface(Surface(SurfaceDesc(6, 3, c.format), 64));
        for (std::uint32_t y = 0; y < 3; ++y) {
            for (std::uint32_t x = 0; x < 6; ++x) {
                if (c.format == GrayFloat)
                    reinterpret_cast<float*>(source->row(y))[x] = c.floatValue;
                else
                    reinterpret_cast<std::uint16_t*>(source->row(y))[x] = c.wordValue;
            }
        }
        auto first = convert(source, Gray8, 1);
        EXPECT_EQ(samplesOf<std::uint8_t>(*first), c.expected) << c.format << " " << c.floatValue;
        // A second run must repeat the first, so no diffusion error may survive from one call to
        // the next.
        auto second = convert(source, Gray8, 1);
        EXPECT_EQ(samplesOf<std::uint8_t>(*first), samplesOf<std::uint8_t>(*second));
    }
}

TEST(DitheringTest, MaskSelectsChannels)
{
    auto source = makeSharedSurface(Surface(SurfaceDesc(8, 4, RGBFloat), 64));
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t i = 0; i < 24; ++i)
            reinterpret_cast<float*>(source->row(y))[i] = 0.3f + 0.01f * float(i % 3);
    // The channels hold 0.30, 0.31 and 0.32 throughout. Mask 1 sets bit 0, which selects red
    // alone, so green and blue must match the undithered result exactly.
    const auto plain = samplesOf<std::uint8_t>(*convert(source, RGB8, 0));
    const auto red = samplesOf<std::uint8_t>(*convert(source, RGB8, 1));
    // One changed red sample is enough, because diffusion leaves some pixels at the value plain
    // rounding gives.
    bool redChanged = false;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (i % 3 == 0)
            redChanged = redChanged || red[i] != plain[i];
        else {
            EXPECT_EQ(red[i], plain[i]) << i;
        }
    }
    EXPECT_TRUE(redChanged);

    // Negative floats dither to zero halves where the plain rule keeps the sign.
    auto negative = surfaceOf<float>(1, 1, GrayFloat, {-0.25f});
    EXPECT_EQ(samplesOf<std::uint16_t>(*convert(negative, GrayHalf, 1))[0], 0x0000);
    EXPECT_EQ(samplesOf<std::uint16_t>(*convert(negative, GrayHalf, 0))[0], 0xB400);
}

TEST(SurfacePixelOpsTest, PasteCopyIntoAndRect)
{
    auto source = patternSurface(4, 4, Gray8);
    Surface destination(SurfaceDesc(8, 8, Gray8), 64);
    destination.clearPixels();
    // At x = -2, y = 6 the paste is clipped on two sides: source columns 2 and 3 land in columns 0
    // and 1, and source rows 0 and 1 land in rows 6 and 7. Column 2 must therefore stay clear.
    source->pasteInto(destination, -2, 6);
    EXPECT_EQ(destination.row(6)[0], source->row(0)[2]);
    EXPECT_EQ(destination.row(7)[1], source->row(1)[3]);
    EXPECT_EQ(destination.row(6)[2], 0);

    Surface untouched(SurfaceDesc(8, 8, Gray8), 64);
    untouched.clearPixels();
    // The two pastes lie just outside the right and left edges. copyInto does not clip: at x = 5
    // four columns would end at 9, past the width of 8, so nothing at all is written. At 4, 4
    // below, the source fits exactly.
    source->pasteInto(untouched, 8, 0);
    source->pasteInto(untouched, -4, 0);
    source->copyInto(untouched, 5, 4);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            ASSERT_EQ(untouched.row(y)[x], 0);
    source->copyInto(untouched, 4, 4);
    EXPECT_EQ(untouched.row(7)[7], source->row(3)[3]);

    auto bottomUp = patternSurface(4, 4, RGB8);
    bottomUp->flipVertically();
    // The copy keeps the upside-down orientation but packs its rows: two RGB8 pixels make a stride
    // of -6. Its first row starts one pixel, 3 bytes, into row 1 of the source.
    Surface rect = bottomUp->copyRect(1, 1, 2, 2);
    EXPECT_EQ(rect.desc.stride, -6);
    EXPECT_EQ(std::memcmp(rect.row(0), bottomUp->row(1) + 3, 6), 0);
    EXPECT_TRUE(bottomUp->copyRect(0, 0, 0, 2).isEmpty());
    // A rectangle reaching over an edge gives null instead of a clipped copy; one ending exactly
    // at the edge, as 2 + 2 = 4 does, is accepted.
    EXPECT_EQ(copySurfaceRect(bottomUp, QRect(3, 3, 2, 2)), nullptr);
    EXPECT_EQ(copySurfaceRect(bottomUp, QRect(-1, 0, 2, 2)), nullptr);
    EXPECT_TRUE(copySurfaceRect(bottomUp, QRect(2, 2, 2, 2)));
}

TEST(SurfacePixelOpsTest, FillAndPremultiply)
{
    Surface grayAlpha(SurfaceDesc(2, 2, GrayAlpha8), 64);
    // For grey with alpha the second argument is the alpha: 0.5 x 255 = 127.5 is stored as 128.
    grayAlpha.fill(1.0f, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(grayAlpha.row(1)[2], 255);
    EXPECT_EQ(grayAlpha.row(1)[3], 128);
    Surface bgra(SurfaceDesc(1, 1, BGRA8), 64);
    // Arguments are given red first whatever the layout, so red ends up in the third byte here.
    // The float fill below stores 2 and -1 without clamping.
    bgra.fill(1, 0, 0, 1);
    EXPECT_EQ(samplesOf<std::uint8_t>(bgra), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    Surface floats(SurfaceDesc(1, 1, RGBAFloat), 64);
    floats.fill(2, -1, 0, 1);
    EXPECT_EQ(samplesOf<float>(floats), (std::vector<float>{2, -1, 0, 1}));
    Surface words(SurfaceDesc(1, 1, RGBA16), 64);
    words.fill(0.5f, 0, 0, 0);
    EXPECT_EQ(samplesOf<std::uint16_t>(words)[0], 32768);

    // Colour is scaled by alpha / 255 and rounded: 128 x 128 / 255 = 64.25 gives 64. Alpha itself
    // is kept. The cases after it use the source as its own destination.
    auto rgba = surfaceOf<std::uint8_t>(1, 1, RGBA8, {255, 128, 0, 128});
    Surface::SPtr premultiplied;
    rgba->premultiplyAlpha(premultiplied);
    EXPECT_EQ(samplesOf<std::uint8_t>(*premultiplied), (std::vector<std::uint8_t>{128, 64, 0, 128}));
    auto rgba16 = surfaceOf<std::uint16_t>(1, 1, RGBA16, {65535, 0, 0, 32768});
    rgba16->premultiplyAlpha(*rgba16);
    EXPECT_EQ(samplesOf<std::uint16_t>(*rgba16), (std::vector<std::uint16_t>{32768, 0, 0, 32768}));
    auto ga = surfaceOf<std::uint8_t>(1, 1, GrayAlpha8, {200, 0});
    ga->premultiplyAlpha(*ga);
    EXPECT_EQ(samplesOf<std::uint8_t>(*ga), (std::vector<std::uint8_t>{0, 0}));
}

TEST(SurfacePixelOpsTest, ChannelsClonesAndFlips)
{
    auto bgra = surfaceOf<std::uint8_t>(2, 1, BGRA8, {1, 2, 3, 4, 5, 6, 7, 8});
    bgra->desc.tag = 3;
    Surface::SPtr red;
    // Channel 0 means red even in a blue-first layout, so bytes 3 and 7 are taken. The result is a
    // new Gray8 surface that inherits the tag.
    bgra->extractChannel(red, 0);
    ASSERT_TRUE(red);
    EXPECT_EQ(red->desc.format, Gray8);
    EXPECT_EQ(red->desc.alphaState, 2u);
    EXPECT_EQ(red->desc.tag, 3u);
    EXPECT_EQ(samplesOf<std::uint8_t>(*red), (std::vector<std::uint8_t>{3, 7}));
    auto bgr = surfaceOf<std::uint8_t>(1, 1, BGR8, {1, 2, 3});
    Surface::SPtr last;
    // Index 3 on a three-channel surface takes the last sample in memory, which is red for BGR8
    // and blue for RGB8.
    bgr->extractChannel(last, 3);
    EXPECT_EQ(samplesOf<std::uint8_t>(*last), (std::vector<std::uint8_t>{3}));
    auto rgb = surfaceOf<std::uint8_t>(1, 1, RGB8, {1, 2, 3});
    Surface::SPtr blue;
    rgb->extractChannel(blue, 3);
    EXPECT_EQ(samplesOf<std::uint8_t>(*blue), (std::vector<std::uint8_t>{3}));

    // Rows of 9 bytes lie 12 apart, bottom up. The clone keeps that stride, and the comparison
    // covers the pixel bytes without the padding.
    auto padded = patternSurface(3, 2, RGB8, -12);
    auto clone = cloneSurface(padded);
    EXPECT_EQ(clone->desc, padded->desc);
    EXPECT_EQ(std::memcmp(clone->row(1), padded->row(1), 9), 0);
    EXPECT_EQ(cloneSurface(makeEmptySharedSurface()), nullptr);

    auto topDown = patternSurface(3, 2, RGB8);
    // Both flips must end with a positive stride. Turning a top-down surface over in place would
    // make its stride negative, so its rows are copied in reverse; the bottom-up one below needs
    // only a new description over the same pixels.
    auto copy = flippedSurface(topDown, true);
    EXPECT_NE(copy->pixels, topDown->row(1));
    EXPECT_EQ(copy->desc.stride, 9);
    EXPECT_EQ(std::memcmp(copy->row(0), topDown->row(1), 9), 0);
    auto bottomUp = patternSurface(3, 2, RGB8, -9);
    auto view = flippedSurface(bottomUp, true);
    EXPECT_EQ(view->desc.stride, 9);
    EXPECT_EQ(view->pixels, bottomUp->row(1));
    // The view keeps its source alive.
    const std::uint8_t expected = bottomUp->row(1)[0];
    bottomUp.reset();
    EXPECT_EQ(view->row(0)[0], expected);
}
