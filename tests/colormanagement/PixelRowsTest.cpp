// The row processor of colour-space transforms, their application to
// buffers (one call, in parallel over rows) and the thumbnail table.
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <tbb/task_arena.h>

#include <gtest/gtest.h>

#include "ColorTestSupport.h"
#include "colormanagement/PixelRows.h"
#include "colormanagement/ThumbnailTransform.h"
#include "image/surfaces/HalfFloat.h"
#include "image/surfaces/Surface.h"

using namespace Ptv::ColorManagement;
using namespace ColorTests;

namespace {

// Every row call in this file passes this pair, with which identityRow gives 8-bit values back
// unchanged, so the expected numbers come from the layout, the alpha modes and the row operation
// alone.
const Float4 Unit = {1, 1, 1, 1};
const Float4 Zero = {0, 0, 0, 0};

void identityRow(float*) {}

// Adds 1/4 to red in float, leaving the rest.
ColorSpaceTransformCPtr redShift()
{
    return std::make_shared<FunctionTransform>([](std::uint32_t width, std::uint32_t height, std::int64_t stride,
                                                  float* pixels) {
        for (std::uint32_t y = 0; y < height; ++y) {
            // The stride is signed and counts bytes, so the row address is worked out on a byte
            // pointer; on a float pointer the step would be four times too long.
            float* row = reinterpret_cast<float*>(reinterpret_cast<std::uint8_t*>(pixels) + std::int64_t(y) * stride);
            // Four floats make a pixel, so index 4 * x is red; green, blue and alpha are not
            // touched.
            for (std::uint32_t x = 0; x < width; ++x)
                row[4 * x] += 0.25f;
        }
    });
}

} // namespace

// The count carries over from one call to the next, so each check also shows that the later calls
// added nothing.
TEST(PixelRowsTest, RowOperationCallsAndSizes)
{
    int calls = 0;
    std::vector<std::uint8_t> bytes = {7, 8, 9};
    // Width 0 does not skip the operation: it still runs once for each of the four rows, with no
    // pixel to read or store.
    processPixelRows([&calls](float*) { ++calls; }, 0, 4, PixelFormat::RGB8, AlphaMode::Straight,
                     AlphaMode::Straight, Unit, Zero, 3, bytes.data());
    EXPECT_EQ(calls, 4);
    processPixelRows([&calls](float*) { ++calls; }, 1, 0, PixelFormat::RGB8, AlphaMode::Straight,
                     AlphaMode::Straight, Unit, Zero, 3, bytes.data());
    EXPECT_EQ(calls, 4);
    // An unknown layout code ends the call before the operation runs, although width and height
    // are both 1.
    processPixelRows([&calls](float*) { ++calls; }, 1, 1, PixelFormat(19), AlphaMode::Straight, AlphaMode::Straight,
                     Unit, Zero, 3, bytes.data());
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{7, 8, 9}));
}

TEST(PixelRowsTest, IdentityRoundTrips)
{
    // Every 8-bit value comes back; of the 16-bit ones, 512 come back one lower.
    std::vector<std::uint8_t> bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[i] = std::uint8_t(i);
    const auto original = bytes;
    // All 256 levels lie in a single row, so the stride equals the width.
    processPixelRows(identityRow, 256, 1, PixelFormat::Gray8, AlphaMode::Straight, AlphaMode::Straight, Unit, Zero,
                     256, bytes.data());
    EXPECT_EQ(bytes, original);

    std::vector<std::uint16_t> words(65536);
    for (int i = 0; i < 65536; ++i)
        words[i] = std::uint16_t(i);
    std::vector<std::uint8_t> wordBytes(words.size() * 2);
    // The processor takes raw bytes, so the words are copied in and later read back by value; the
    // stride is 65536 x 2 = 131072 bytes.
    std::memcpy(wordBytes.data(), words.data(), wordBytes.size());
    processPixelRows(identityRow, 65536, 1, PixelFormat::Gray16, AlphaMode::Straight, AlphaMode::Straight, Unit, Zero,
                     131072, wordBytes.data());
    const auto back = valuesOf<std::uint16_t>(wordBytes);
    int lower = 0;
    for (int i = 0; i < 65536; ++i) {
        // The error goes one way only: a value may come back one lower, never higher, as happens
        // when a product just below a whole number is truncated. ASSERT stops at the first bad
        // value instead of reporting thousands.
        ASSERT_LE(i - back[i], 1);
        ASSERT_GE(i - back[i], 0);
        lower += back[i] != i;
    }
    EXPECT_EQ(lower, 512);
    // Samples of both outcomes: 257, 261 and 32896 lose one, while 32768 comes back exactly.
    EXPECT_EQ(back[257], 256);
    EXPECT_EQ(back[261], 260);
    EXPECT_EQ(back[32896], 32895);
    EXPECT_EQ(back[32768], 32768);
}

TEST(PixelRowsTest, AlphaModesAndBounds)
{
    using V = std::vector<std::uint8_t>;
    // Premultiplied alpha 0: the colour enters unscaled and is stored as 0.
    V pixel = {10, 20, 30, 0};
    std::vector<float> seen;
    // The floats are copied out inside the operation, because the pointer is only known to be good
    // during the call. Red 10 must arrive as 10 times the 8-bit scale factor, without a division
    // by the alpha of 0.
    processPixelRows([&seen](float* p) { seen.assign(p, p + 4); }, 1, 1, PixelFormat::RGBA8,
                     AlphaMode::Premultiplied, AlphaMode::Premultiplied, Unit, Zero, 4, pixel.data());
    EXPECT_FLOAT_EQ(seen[0], 10 * ColorTests::floatOf(0x3B808081u));
    // Packing multiplies the colour by alpha 0, so the 10, 20, 30 of the input do not survive even
    // an operation that changes nothing.
    EXPECT_EQ(pixel, (V{0, 0, 0, 0}));
    // Code 6 gives the results of code 5.
    V five = {1, 50, 200, 128, 255, 0, 9, 255};
    V six = five;
    // One pixel has alpha 128 and the other 255, so both partly covered and opaque colours are
    // compared between the two codes.
    processPixelRows(identityRow, 2, 1, PixelFormat::BGRA8, AlphaMode::Premultiplied, AlphaMode::Premultiplied, Unit,
                     Zero, 8, five.data());
    processPixelRows(identityRow, 2, 1, PixelFormat::BGRA8Alias, AlphaMode::Premultiplied, AlphaMode::Premultiplied,
                     Unit, Zero, 8, six.data());
    EXPECT_EQ(five, six);

    // Float bounds: NaN colour 0, +inf FLT_MAX, -inf and negatives 0, alpha
    // within [0, 1]; with premultiplied input an alpha of 2 halves the colour.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto floats = bytesOf<float>({nan, inf, -inf, 2.0f, -1.0f, 0.5f, 1.5f, nan});
    std::vector<float> inside;
    processPixelRows([&inside](float* p) { inside.assign(p, p + 8); }, 2, 1, PixelFormat::RGBAFloat,
                     AlphaMode::Straight, AlphaMode::Straight, Unit, Zero, 32, floats.data());
    // Read as two pixels: NaN, inf, -inf, 2 becomes 0, FLT_MAX, 0, 1, and -1, 0.5, 1.5, NaN
    // becomes 0, 0.5, 1.5, 0. Colour has no upper limit at 1, alpha has, and a NaN alpha counts as
    // 0.
    EXPECT_EQ(inside, (std::vector<float>{0, std::numeric_limits<float>::max(), 0, 1, 0, 0.5f, 1.5f, 0}));
    auto premultiplied = bytesOf<float>({0.5f, 1.0f, 0.25f, 2.0f});
    processPixelRows([&inside](float* p) { inside.assign(p, p + 4); }, 1, 1, PixelFormat::RGBAFloat,
                     AlphaMode::Premultiplied, AlphaMode::Straight, Unit, Zero, 16, premultiplied.data());
    // The colour is divided by the alpha as it came in, before that is limited to 1: 0.5 / 2 =
    // 0.25. The relative tolerance of 4e-4 leaves room for a division that is not exact.
    EXPECT_NEAR(inside[0], 0.25f, 0.25f * 4e-4f);
    EXPECT_EQ(inside[3], 1.0f);

    // A NaN from the operation: integer layouts store full scale, half stores
    // the quiet NaN, float stores the NaN; values above 1 stay in half.
    auto nanRow = [](float* p) { p[0] = std::numeric_limits<float>::quiet_NaN(), p[1] = 1.5f; };
    V rgb = {1, 2, 3};
    processPixelRows(nanRow, 1, 1, PixelFormat::RGB8, AlphaMode::Straight, AlphaMode::Straight, Unit, Zero, 3,
                     rgb.data());
    // Red is the NaN and green is 1.5 limited to 1, so both become 255; blue 3 is untouched by the
    // operation and makes the round trip.
    EXPECT_EQ(rgb, (V{255, 255, 3}));
    auto halves = bytesOf<std::uint16_t>({0, 0, 0});
    processPixelRows(nanRow, 1, 1, PixelFormat::RGBHalf, AlphaMode::Straight, AlphaMode::Straight, Unit, Zero, 6,
                     halves.data());
    // Green 1.5 is stored as 0x3E00, so the half layout does not limit colour to 1 as the integer
    // layouts do.
    EXPECT_EQ(valuesOf<std::uint16_t>(halves), (std::vector<std::uint16_t>{0x7E00, 0x3E00, 0}));

    // Grey and alpha float: exactly 8 bytes per pixel, the alpha second.
    std::vector<std::uint8_t> grey(8 * 2 + 4, 0xAB);
    // Two pixels fill 16 of the 20 bytes; the last four keep the fill value 0xAB to show a write
    // past the row.
    std::memcpy(grey.data(), bytesOf<float>({0.25f, 0.5f, 0.75f, 1.0f}).data(), 16);
    // Grey travels in the first float of each four-float pixel, hence p[0] and p[4]. The output is
    // premultiplied: 0.25 x 2 x alpha 0.5 = 0.25, and 0.75 x 2 x alpha 1 = 1.5.
    processPixelRows([](float* p) { p[0] *= 2, p[4] *= 2; }, 2, 1, PixelFormat::GrayAlphaFloat, AlphaMode::Straight,
                     AlphaMode::Premultiplied, Unit, Zero, 16, grey.data());
    EXPECT_EQ(valuesOf<float>(std::vector<std::uint8_t>(grey.begin(), grey.begin() + 16)),
              (std::vector<float>{0.25f, 0.5f, 1.5f, 1.0f}));
    EXPECT_EQ(grey[16], 0xAB);
}

TEST(PixelRowsTest, NegativeStrideAndThrowingOperation)
{
    // Rows in descending memory order; a throwing operation leaves the rows
    // not yet packed unchanged and frees the scratch block.
    std::vector<std::uint8_t> rows = {10, 20, 30};
    int row = 0;
    // Taken once the vector has its memory, so that the later comparison counts only what the call
    // allocates and frees.
    const long long balance = AllocationCounter::balance();
    EXPECT_THROW(processPixelRows(
                     [&row](float* p) {
                         // True on the second call only: the first row has been packed by then,
                         // the second fails and the third is never reached.
                         if (row++ == 1)
                             throw std::runtime_error("row failed");
                         p[0] = 1.0f;
                     },
                     1, 3, PixelFormat::Gray8, AlphaMode::Straight, AlphaMode::Straight, Unit, Zero, -1,
                     rows.data() + 2),
                 std::runtime_error);
    EXPECT_EQ(AllocationCounter::balance(), balance);
    // With stride -1 from the last byte, the first row is the 30, which becomes 255. The operation
    // throws on the 20, so it and the 10 stay.
    EXPECT_EQ(rows, (std::vector<std::uint8_t>{10, 20, 255}));
}

TEST(ColorSpaceTransformTest, ApplyToPixelsPaths)
{
    // The no-op touches nothing, whatever the format.
    std::vector<std::uint8_t> bytes = {1, 2, 3, 4};
    // The codes include 0, 19 and the largest 32-bit value, so the no-op has to return before it
    // looks at the layout.
    for (std::uint32_t code : {0u, 4u, 18u, 19u, 0xFFFFFFFFu}) {
        getSharedNoOpTransform()->applyToPixels(1, 1, PixelFormat(code), AlphaMode::Premultiplied, 4, bytes.data());
        EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    }
    // Straight float RGBA goes to apply in one call, unbounded; premultiplied
    // float goes row by row through the row processor.
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::int64_t>> calls;
    // Notes the size and stride of each apply call and leaves the pixels alone, so a change in the
    // buffer comes from the path taken.
    FunctionTransform recording([&calls](std::uint32_t w, std::uint32_t h, std::int64_t s, float*) {
        calls.emplace_back(w, h, s);
    });
    auto floats = bytesOf<float>({-1, 2, 3, 0.5f, -1, 2, 3, 0.5f, 9, 9, 9, 9, 9, 9, 9, 9});
    recording.applyToPixels(2, 2, PixelFormat::RGBAFloat, AlphaMode::Straight, 32, floats.data());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_tuple(2u, 2u, std::int64_t(32)));
    // The negative red is still there, as the direct path does not limit the values.
    EXPECT_EQ(valuesOf<float>(floats)[0], -1.0f);
    calls.clear();
    recording.applyToPixels(2, 2, PixelFormat::RGBAFloat, AlphaMode::Premultiplied, 32, floats.data());
    ASSERT_EQ(calls.size(), 2u);
    // Each row arrives as an image of its own with height 1 and the stride of the whole buffer.
    EXPECT_EQ(calls[1], std::make_tuple(2u, 1u, std::int64_t(32)));
    // The same -1 is now 0, because the row processor limits colour on the way in.
    EXPECT_EQ(valuesOf<float>(floats)[0], 0.0f);
}

TEST(ColorSpaceTransformTest, ParallelApplicationEqualsOneCall)
{
    const std::uint32_t width = 37, height = 301;
    std::vector<std::uint8_t> image(std::size_t(width) * 4 * height);
    // The pattern repeats after 251 bytes and a row has 148, so two rows are alike only when 251
    // rows apart. A row written to the wrong place therefore shows up in the comparison.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = std::uint8_t(i * 31 % 251);
    // Copied before the first call, since both ways of applying the transform work in place.
    auto sequential = image;
    const auto transform = redShift();
    parallelApplyTransform(width, height, PixelFormat::RGBA8, AlphaMode::Premultiplied, width * 4, image.data(),
                           *transform);
    transform->applyToPixels(width, height, PixelFormat::RGBA8, AlphaMode::Premultiplied, width * 4,
                             sequential.data());
    EXPECT_EQ(image, sequential);
    // The first pixel starts as 0, 31, 62, 93. Adding 0.25 to red and multiplying by alpha 93/255
    // gives about 23, which proves that the transform ran at all; two untouched images would be
    // equal too.
    EXPECT_NE(image[0], std::uint8_t(0)); // red moved up

    // Bottom-up buffers and every row once.
    std::vector<std::uint8_t> column(height, 0);
    std::mutex lock;
    std::multiset<std::uintptr_t> rows;
    FunctionTransform counting([&](std::uint32_t, std::uint32_t, std::int64_t, float* p) {
        // Rows run on several threads at once, and a standard container must not be changed by two
        // of them together.
        std::lock_guard<std::mutex> guard(lock);
        rows.insert(reinterpret_cast<std::uintptr_t>(p));
        p[0] = 1.0f;
    });
    // The pointer is to the last byte and the stride is -1, so row 0 is column[300] and row 300 is
    // column[0].
    parallelApplyTransform(1, height, PixelFormat::Gray8, AlphaMode::Straight, -1, column.data() + height - 1,
                           counting);
    // 301 calls for 301 rows, together with a column full of 255, mean that no row was left out
    // and none was done twice.
    EXPECT_EQ(counting.calls.load(), int(height));
    EXPECT_EQ(column, std::vector<std::uint8_t>(height, 255));
}

TEST(ColorSpaceTransformTest, ParallelRowsRunWhereTheThreadSanitizerSeesThem)
{
    // Threads of oneTBB (and a caller inside its arena) have an index in the
    // arena; plain threads, which ThreadSanitizer sees start and end, have
    // none. A build with ThreadSanitizer runs the rows on those.
    std::mutex lock;
    std::set<int> arenaIndices;
    std::set<std::thread::id> threads;
    FunctionTransform recording([&](std::uint32_t, std::uint32_t, std::int64_t, float*) {
        const std::lock_guard<std::mutex> guard(lock);
        // Has to be asked inside the operation, as the answer depends on the thread that runs the
        // row.
        arenaIndices.insert(tbb::this_task_arena::current_thread_index());
        threads.insert(std::this_thread::get_id());
    });
    const std::uint32_t height = 64;
    std::vector<std::uint8_t> column(height, 0);
    parallelApplyTransform(1, height, PixelFormat::Gray8, AlphaMode::Straight, 1, column.data(), recording);
    EXPECT_EQ(recording.calls.load(), int(height));
    const int noArena = tbb::task_arena::not_initialized;
    // Equal sets mean that every row saw no arena; a single row run by a oneTBB thread would add
    // another index and make this false.
    const bool outsideTbb = arenaIndices == std::set<int>{noArena};
    EXPECT_EQ(outsideTbb, parallelRowsRunOnPlainThreads());
    if (parallelRowsRunOnPlainThreads()) {
        // At least two threads shared the 64 rows, and the calling thread ran none of them.
        EXPECT_GE(threads.size(), 2u);
        EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    } else {
        EXPECT_EQ(arenaIndices.count(noArena), 0u);
    }
}

TEST(ThumbnailTransformTest, TableAndFormats)
{
    const ThumbnailTransform none(*getSharedNoOpTransform());
    // A null table marks a transform with nothing to do; callers of lut() must check for it before
    // they index.
    EXPECT_EQ(none.lut(), nullptr);
    std::vector<std::uint8_t> bytes = {1, 2, 3, 4};
    none.apply(1, 1, PixelFormat::RGBA8, 4, bytes.data());
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));

    // Halving: the table is the transform of the 256 grey levels.
    FunctionTransform halving([](std::uint32_t width, std::uint32_t, std::int64_t, float* p) {
        // Works on one row and halves all four floats, alpha included. The alpha bytes checked
        // below still stay as they were, since the table holds one value per grey level.
        for (std::uint32_t x = 0; x < width * 4; ++x)
            p[x] *= 0.5f;
    });
    const ThumbnailTransform half(halving);
    // ASSERT, because the checks that follow read through this pointer.
    ASSERT_NE(half.lut(), nullptr);
    // The product is truncated, not rounded: level 201 gives about 100.5 and is stored as 100.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(half.lut()[i], std::uint8_t(std::int32_t(float(i) * ColorTests::floatOf(0x3B808081u) * 0.5f * 255.0f)));
    using V = std::vector<std::uint8_t>;
    // The pixel is taken by value, so each run starts from fresh bytes, and its size serves as the
    // stride of a one-pixel row.
    auto run = [&half](PixelFormat format, V pixel) {
        half.apply(1, 1, format, std::int64_t(pixel.size()), pixel.data());
        return pixel;
    };
    const std::uint8_t* L = half.lut();
    EXPECT_EQ(run(PixelFormat::Gray8, {200}), (V{L[200]}));
    EXPECT_EQ(run(PixelFormat::RGB8, {200, 100, 50}), (V{L[200], L[100], L[50]}));
    EXPECT_EQ(run(PixelFormat::RGBA8, {200, 100, 50, 200}), (V{L[200], L[100], L[50], 200}));
    // Here the first byte passes through and the other three go through the table, while RGBA8
    // keeps its fourth byte.
    EXPECT_EQ(run(PixelFormat::BGRA8Alias, {200, 100, 50, 200}), (V{200, L[100], L[50], L[200]}));
    // GrayAlpha8 and BGRA8 come back unchanged: the table is not applied to these two layouts.
    EXPECT_EQ(run(PixelFormat::GrayAlpha8, {200, 100}), (V{200, 100}));
    EXPECT_EQ(run(PixelFormat::BGRA8, {200, 100, 50, 200}), (V{200, 100, 50, 200}));
}

TEST(PixelFormatTest, SurfaceCodesAndHalfRules)
{
    EXPECT_EQ(pixelFormatOfSurface(Ptv::Surfaces::Gray8), PixelFormat::Gray8);
    EXPECT_EQ(pixelFormatOfSurface(Ptv::Surfaces::BGRA8), PixelFormat::BGRA8);
    EXPECT_EQ(pixelFormatOfSurface(Ptv::Surfaces::Gray16), PixelFormat::Gray16);
    EXPECT_EQ(pixelFormatOfSurface(Ptv::Surfaces::RGBAFloat), PixelFormat::RGBAFloat);
    // Unknown codes are refused rather than read with a guessed layout.
    EXPECT_EQ(pixelFormatOfSurface(Ptv::Surfaces::Invalid), PixelFormat::Invalid);
    EXPECT_EQ(pixelFormatOfSurface(19), PixelFormat::Invalid);
    // Only 0 means premultiplied; both other values tried are read as straight.
    EXPECT_EQ(alphaModeOfSurface(0), AlphaMode::Premultiplied);
    EXPECT_EQ(alphaModeOfSurface(1), AlphaMode::Straight);
    EXPECT_EQ(alphaModeOfSurface(2), AlphaMode::Straight);
    for (std::uint32_t h = 0; h < 65536; ++h) {
        const float f = halfToFloat(std::uint16_t(h));
        // Compared as bits, because a NaN is not equal to itself and -0 equals 0; this holds the
        // two conversions to the same result for all 65536 codes.
        ASSERT_EQ(ColorTests::bitsOf(f), ColorTests::bitsOf(Ptv::Surfaces::halfToFloat(std::uint16_t(h))));
        // NaN codes are left out of the way back only. All others, the infinities and both zeros
        // among them, must return to their exact code.
        if (!std::isnan(f)) {
            ASSERT_EQ(floatToHalf(f), h);
        }
    }
}

TEST(ColorSpaceTransformTest, SurfacesKeepTheirLayoutAndRefuseUnknownCodes)
{
    // Surface code 6 (BGRA8) is layout 5; premultiplied surfaces go in as such.
    auto surface = std::make_shared<Ptv::Surfaces::Surface>(Ptv::Surfaces::SurfaceDesc(2, 1, Ptv::Surfaces::BGRA8), 64);
    // The bytes are in the order blue, green, red, alpha, so the red that the transform sees as
    // its first float is byte 2. Both pixels are opaque, which keeps premultiplication out of the
    // numbers.
    const std::uint8_t pixels[8] = {10, 20, 30, 255, 40, 50, 60, 255};
    std::memcpy(surface->pixels, pixels, 8);
    const auto transform = redShift();
    EXPECT_TRUE(parallelApplyTransformToSurface(*surface, *transform));
    EXPECT_EQ(surface->pixels[0], 10);                 // blue kept
    EXPECT_EQ(surface->pixels[2], std::uint8_t(93));   // red + 0.25 (trunc((30/255 + 0.25) x 255))
    // Codes 0 and above 18 describe no layout: refused, nothing read or written.
    for (std::uint32_t code : {0u, 19u, 200u}) {
        // Only the code in the description changes; the pixel memory stays valid, so the refusal
        // can come from the code alone.
        surface->desc.format = code;
        EXPECT_FALSE(parallelApplyTransformToSurface(*surface, *transform));
    }
    // Still the value of the first call; one more shift would have raised it by about 64.
    EXPECT_EQ(surface->pixels[2], std::uint8_t(93));
    // A surface made without a description is refused in the same way, by the return value and not
    // by an exception.
    Ptv::Surfaces::Surface empty;
    EXPECT_FALSE(parallelApplyTransformToSurface(empty, *transform));
}
