// The display kernels against a plain scalar model of the row pipeline, over
// every layout, view and output alpha mode, and the worked facts of each
// layout.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "ColorTestSupport.h"
#include "colormanagement/DisplayTransform.h"
#include "colormanagement/displaykernels/DisplayKernels.h"

using namespace Ptv::ColorManagement;
using namespace ColorTests;

namespace {

// ---------------------------------------------------------------------------
// The scalar model.

struct Layout
{
    unsigned type;     // 1 byte, 2 word, 3 half, 4 float
    unsigned channels; // 1 to 4
    // Memory holds blue, green, red. Unpacking and packing swap lanes 0 and 2, while alpha keeps
    // its place.
    bool blueFirst;
};

// The table is indexed by the pixel format code, so code must be 0 to 18. Code 4 is four bytes
// with red first, code 12 is two halves, and codes 5 and 6 have equal entries.
Layout layoutOf(unsigned code)
{
    static const Layout layouts[19] = {
        {1, 1, false}, {1, 2, false}, {1, 3, false}, {1, 3, true},  {1, 4, false}, {1, 4, true}, {1, 4, true},
        {2, 1, false}, {2, 2, false}, {2, 3, false}, {2, 4, false}, {3, 1, false}, {3, 2, false}, {3, 3, false},
        {3, 4, false}, {4, 1, false}, {4, 2, false}, {4, 3, false}, {4, 4, false}};
    return layouts[code];
}

unsigned componentBytes(const Layout& l)
{
    return l.type == 1 ? 1 : l.type == 4 ? 4 : 2;
}

// Code 13, three halves, takes 6 bytes; code 18, four floats, takes 16.
unsigned pixelBytes(unsigned code)
{
    const Layout l = layoutOf(code);
    return l.channels * componentBytes(l);
}

// The float nearest to 1/255, lying slightly above it. It is given by its bits so that the model
// multiplies by exactly this value.
const float K8 = floatOf(0x3B808081u);
// The float nearest to 1/65535, lying slightly below it. Together with truncation on output this
// is why some 16-bit values come back one lower, as SixteenBitFacts counts.
const float K16 = floatOf(0x37800080u);
const float FloatMax = std::numeric_limits<float>::max();

// The model's own half conversions, written from the IEEE 754 definition in
// double arithmetic, sharing nothing with the program's: the exact value of
// every half, and the nearest half of a float with ties away from zero.
float modelHalfToFloat(std::uint16_t h)
{
    // Splits the half into 1 sign bit, 5 exponent bits and 10 mantissa bits.
    const bool negative = (h & 0x8000) != 0;
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    if (exponent == 31) {
        // Infinity, or a NaN whose payload moves up into the float's.
        return floatOf((negative ? 0x80000000u : 0u) | 0x7F800000u | std::uint32_t(mantissa) << 13);
    }
    // Subnormals are multiples of 2^-24; normal halves add the implicit 1024. For 0x3C00 the
    // exponent is 15 and the mantissa 0, so 1024 * 2^-10 = 1.
    const double magnitude = exponent == 0 ? std::ldexp(double(mantissa), -24)
                                           : std::ldexp(double(1024 + mantissa), exponent - 25);
    // The narrowing loses nothing, because a half has at most 11 significant bits. Negating a zero
    // magnitude keeps negative zero.
    return float(negative ? -magnitude : magnitude);
}

// Rounds by adding one half and taking the floor of the magnitude, with the sign put back by bits.
// That sends ties away from zero for both signs.
std::uint16_t modelFloatToHalf(float v)
{
    // signbit also sees the sign of negative zero and of a NaN, which a comparison with zero would
    // miss.
    const std::uint16_t sign = std::signbit(v) ? 0x8000 : 0;
    // The payload is dropped, so each NaN becomes the quiet NaN of its sign.
    if (std::isnan(v))
        return sign | 0x7E00;
    const double magnitude = std::fabs(double(v));
    // 65520 lies halfway between the largest half, 65504, and 65536. Ties go away from zero, so it
    // already becomes infinity.
    if (magnitude >= 65520.0)
        return sign | 0x7C00;
    // Below 2^-14 the step is fixed: 2^-25 gives floor(0.5 + 0.5) = 1, and 2^-26 gives floor(0.25
    // + 0.5) = 0. Rounding up to 1024 yields 0x0400, which is the correct smallest normal half, so
    // no carry is needed.
    if (magnitude < std::ldexp(1.0, -14)) {
        // Multiples of 2^-24; 1024 of them is the smallest normal half.
        return std::uint16_t(sign | std::uint16_t(std::floor(magnitude * 16777216.0 + 0.5)));
    }
    int exponent = 0;
    std::frexp(magnitude, &exponent); // magnitude = f * 2^exponent, f in [0.5, 1)
    // frexp returns a fraction below 1, so its exponent is one above the usual one: 1.0 is 0.5 *
    // 2^1 and gets an unbiased exponent of 0.
    int unbiased = exponent - 1;
    // Scales the value to units of the last mantissa bit. For 1 + 2^-11 this is 1024.5, which
    // rounds to 1025 and gives 0x3C01.
    double steps = std::floor(std::ldexp(magnitude, 10 - unbiased) + 0.5); // in [1024, 2048]
    // Rounding reached the next power of two. 1.9998 gives 2048 steps, which become 1024 with the
    // exponent raised by one, that is 2.0. The exponent cannot pass the half range here, because
    // 65520 and above have already returned.
    if (steps == 2048.0) {
        steps = 1024.0;
        ++unbiased;
    }
    // Removes the implicit 1024 and adds the exponent bias of 15; 2.0 has an unbiased exponent of
    // 1 and becomes 16 << 10 = 0x4000.
    return std::uint16_t(sign | (unbiased + 15) << 10 | (int(steps) - 1024));
}

// The order of the operands matters: a NaN fails the comparison and yields the bound, and
// maxOf(-0.0f, 0.0f) yields positive zero.
float maxOf(float x, float bound)
{
    return x > bound ? x : bound; // the bound on NaN and on equality
}

// As with maxOf, a NaN yields the bound, so it turns into the upper limit wherever minOf is
// applied first.
float minOf(float x, float bound)
{
    return x < bound ? x : bound;
}

// Bytes and words are scaled to the range 0 to 1. Halves and floats come through as stored, so
// they may be negative, above 1, infinite or NaN. The pointer needs no alignment, since get copies
// the bytes.
float readComponent(const Layout& l, const std::uint8_t* p)
{
    switch (l.type) {
    case 1:
        return float(p[0]) * K8;
    case 2:
        return float(get<std::uint16_t>(p)) * K16;
    case 3:
        return modelHalfToFloat(get<std::uint16_t>(p));
    default:
        return get<float>(p);
    }
}

void writeComponent(const Layout& l, std::uint8_t* p, float v)
{
    switch (l.type) {
    case 1:
        // Taking the minimum first turns a NaN into 1 and so into 255; the other order would give
        // 0. The cast truncates, so 0.5 * 255 = 127.5 is stored as 127.
        p[0] = std::uint8_t(std::int32_t(maxOf(minOf(v, 1.0f), 0.0f) * 255.0f));
        break;
    case 2:
        put<std::uint16_t>(p, std::uint16_t(std::int32_t(maxOf(minOf(v, 1.0f), 0.0f) * 65535.0f)));
        break;
    case 3:
        // Halves are not clamped, so 70000 becomes infinity and negative values stay negative.
        put<std::uint16_t>(p, modelFloatToHalf(v));
        break;
    default:
        put<float>(p, v);
        break;
    }
}

// Spreads one pixel into red, green, blue and alpha lanes, whatever its layout, so the later steps
// need not know the channel order.
void modelUnpack(unsigned code, const std::uint8_t* p, float lanes[4])
{
    const Layout l = layoutOf(code);
    const unsigned size = componentBytes(l);
    float c[4];
    for (unsigned i = 0; i < l.channels; ++i)
        c[i] = readComponent(l, p + i * size);
    // Alpha for layouts that store none: what a full-scale component of the same type reads as.
    // Both products round to exactly 1.0f.
    const float one = l.type == 1 ? 255.0f * K8 : l.type == 2 ? 65535.0f * K16 : 1.0f;
    switch (l.channels) {
    // Grey goes to all three colour lanes, so the red, green and blue views of such a layout look
    // alike.
    case 1:
        lanes[0] = lanes[1] = lanes[2] = c[0], lanes[3] = one;
        break;
    case 2:
        lanes[0] = lanes[1] = lanes[2] = c[0], lanes[3] = c[1];
        break;
    case 3:
        lanes[0] = c[0], lanes[1] = c[1], lanes[2] = c[2], lanes[3] = one;
        break;
    default:
        lanes[0] = c[0], lanes[1] = c[1], lanes[2] = c[2], lanes[3] = c[3];
        break;
    }
    // Done last, so that lane 0 is red in every layout and a view number can pick its lane
    // directly.
    if (l.blueFirst)
        std::swap(lanes[0], lanes[2]);
}

// The reverse of modelUnpack: lanes without a place in the layout are dropped.
void modelPack(unsigned code, std::uint8_t* p, const float lanesIn[4])
{
    const Layout l = layoutOf(code);
    const unsigned size = componentBytes(l);
    float lanes[4] = {lanesIn[0], lanesIn[1], lanesIn[2], lanesIn[3]};
    // Swaps a copy, since the caller's lanes are const.
    if (l.blueFirst)
        std::swap(lanes[0], lanes[2]);
    // Grey is taken from the red lane alone; green and blue are lost even when they differ from
    // it.
    if (l.channels == 1) {
        writeComponent(l, p, lanes[0]);
    } else if (l.channels == 2) {
        writeComponent(l, p, lanes[0]);
        writeComponent(l, p + size, lanes[3]);
    } else {
        for (unsigned i = 0; i < l.channels; ++i)
            writeComponent(l, p + i * size, lanes[i]);
    }
}

using RowFunction = std::function<void(std::uint32_t, float*)>;

// The display pipeline with straight input, as the steps describe it.
void modelDisplay(unsigned view, unsigned code, bool premultipliedOutput, const float scale[4], const float offset[4],
                  const RowFunction& transform, std::uint32_t width, std::uint32_t height, std::int64_t stride,
                  std::uint8_t* pixels)
{
    // Layouts with two or four channels store alpha; those with one or three do not, and
    // premultiplied output leaves them alone.
    const bool hasAlpha = layoutOf(code).channels % 2 == 0;
    // One row of four floats per pixel, reused for every row; the transform works on it and not on
    // the caller's pixels.
    std::vector<float> scratch(std::size_t(width) * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        // The offset is signed, so with a negative stride row 1 lies before row 0 in memory.
        std::uint8_t* row = pixels + std::int64_t(y) * stride;
        for (std::uint32_t x = 0; x < width; ++x) {
            float p[4];
            modelUnpack(code, row + x * pixelBytes(code), p);
            // Removes NaN and negative infinity before any arithmetic: colour becomes the lowest
            // finite float and alpha becomes 0. Positive infinity passes here and is limited after
            // scale and offset.
            for (int i = 0; i < 4; ++i)
                p[i] = maxOf(p[i], i == 3 ? 0.0f : -FloatMax);
            float q[4] = {p[0], p[1], p[2], p[3]};
            // Views 1 to 4 copy red, green, blue or alpha into the three colour lanes; view 0
            // keeps the pixel.
            if (view >= 1 && view <= 4)
                q[0] = q[1] = q[2] = p[view - 1];
            if (view == 4)
                q[3] = p[3];
            for (int i = 0; i < 4; ++i) {
                // Scale and offset go by the lane written, not by the channel shown, so the Alpha
                // view uses the three colour factors on its copies of alpha.
                float t = q[i] * scale[i];
                t = t + offset[i];
                // A NaN from the scale or offset becomes the upper limit, the largest float for
                // colour and 1 for alpha. The lower limit also turns negative zero into positive
                // zero.
                q[i] = maxOf(minOf(t, i == 3 ? 1.0f : FloatMax), 0.0f);
                scratch[x * 4 + i] = q[i];
            }
        }
        // Runs once per row, after the whole row is in scratch. The Alpha view skips it, because
        // alpha is not a colour.
        if (view != 4 && transform)
            transform(width, scratch.data());
        for (std::uint32_t x = 0; x < width; ++x) {
            float q[4] = {scratch[x * 4], scratch[x * 4 + 1], scratch[x * 4 + 2], scratch[x * 4 + 3]};
            // Comes after the transform, so it multiplies by the alpha the transform left, which
            // may lie above 1. Nothing is clamped between here and packing.
            if (premultipliedOutput && hasAlpha)
                for (int i = 0; i < 3; ++i)
                    q[i] = q[i] * q[3];
            modelPack(code, row + x * pixelBytes(code), q);
        }
    }
}

// Maps a view number to its kernel. The alpha kernel takes no record and therefore has no
// transform to call.
void runView(unsigned view, const DisplayRowTransform* record, std::uint32_t width, std::uint32_t height,
             std::uint32_t code, AlphaMode in, AlphaMode out, const float* scale, const float* offset,
             std::int64_t stride, std::uint8_t* pixels)
{
    const auto format = PixelFormat(code);
    switch (view) {
    case 0:
        return displayPixelRowsRGBA(record, width, height, format, in, out, scale, offset, stride, pixels);
    case 1:
        return displayPixelRowsR(record, width, height, format, in, out, scale, offset, stride, pixels);
    case 2:
        return displayPixelRowsG(record, width, height, format, in, out, scale, offset, stride, pixels);
    case 3:
        return displayPixelRowsB(record, width, height, format, in, out, scale, offset, stride, pixels);
    default:
        return displayPixelRowsA(width, height, format, in, out, scale, offset, stride, pixels);
    }
}

// A colour-space stand-in that moves values outside [0, 1] and plants
// infinities, NaN and negative zero.
void wildTransform(std::uint32_t width, float* row)
{
    // The specials sit at x = 3, 4, 5 and 6 first, so a row of 7 pixels already meets all of them,
    // while a row of 1 or 3 meets none.
    for (std::uint32_t x = 0; x < width; ++x) {
        float* p = row + 4 * x;
        // Maps 0 to -0.25 and 1 to 1.5, so both ends leave the unit range and packing has to
        // clamp.
        p[0] = p[0] * 1.75f - 0.25f;
        p[1] = p[1] * -0.5f + 0.75f;
        p[2] = p[2] + 0.125f;
        if (x % 7 == 3)
            p[1] = std::numeric_limits<float>::quiet_NaN();
        if (x % 11 == 5)
            p[2] = -std::numeric_limits<float>::infinity();
        if (x % 13 == 6)
            p[0] = -0.0f;
        // Alpha enters at no more than 1 and can leave as 2, which exercises premultiplying by an
        // alpha above 1.
        if (x % 5 == 4)
            p[3] = p[3] * 2.0f;
    }
}

// Random pixel bytes; float and half layouts get specials now and then.
std::vector<std::uint8_t> randomBytes(std::size_t count, std::mt19937& random)
{
    // With all bits random, a half has the exponent of infinity or NaN about once in 32 and a
    // float about once in 256. The generator is passed by reference, so successive calls give
    // different bytes.
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes)
        b = std::uint8_t(random());
    return bytes;
}

struct Geometry
{
    std::uint32_t width;
    std::uint32_t height;
    // May be odd, so the rows of word, half and float layouts also start at unaligned addresses.
    unsigned padding;   // bytes after each row's pixels
    bool bottomUp;      // negative stride
    unsigned misalign;  // start offset of the block
};

} // namespace

// The parameter is the pixel format code, so a failure names the layout by its number.
class DisplayKernelModelTest : public ::testing::TestWithParam<unsigned>
{
};

// Every layout, view and output alpha mode, with straight input, gives
// bit for bit the scalar model's bytes; padding and bytes outside the buffer
// stay as they were.
TEST_P(DisplayKernelModelTest, MatchesTheScalarModel)
{
    const unsigned code = GetParam();
    // A fixed seed for each code makes a failing case repeatable.
    std::mt19937 random(1234 + code);
    // Covers a single pixel, an empty row, rows of odd and of even length, tight and padded rows,
    // and both row directions.
    const Geometry geometries[] = {{5, 3, 4, false, 0}, {1, 2, 0, false, 1}, {7, 2, 3, true, 3},
                                   {16, 2, 0, false, 0}, {0, 2, 8, false, 0}, {3, 1, 1, true, 1}};
    // The third variant has a negative red scale and halves alpha, which reaches the lower clamp
    // and the alpha path.
    const float scales[][4] = {{1, 1, 1, 1}, {2, 0.5f, 3, 1}, {-1, 1, 0.25f, 0.5f}};
    const float offsets[][4] = {{0, 0, 0, 0}, {0.125f, -0.25f, 0, 0.25f}, {0, 0, 0.5f, 0}};
    for (const Geometry& g : geometries) {
        const std::size_t rowBytes = std::size_t(g.width) * pixelBytes(code);
        const std::size_t strideBytes = rowBytes + g.padding;
        const std::size_t blockBytes = strideBytes * g.height;
        for (unsigned view = 0; view < 5; ++view) {
            for (int variant = 0; variant < 3; ++variant) {
                for (bool premultipliedOutput : {false, true}) {
                    for (bool withTransform : {false, true}) {
                        SCOPED_TRACE(testing::Message() << "code " << code << " view " << view << " width " << g.width
                                                        << " variant " << variant << " premultiplied "
                                                        << premultipliedOutput << " transform " << withTransform);
                        // Guard bytes around the block.
                        const auto original = randomBytes(blockBytes + g.misalign + 32, random);
                        // Kernel and model start from the same bytes. Comparing the whole vectors
                        // later therefore covers padding and guard bytes as well as pixels.
                        auto actual = original;
                        auto expected = original;
                        // 16 guard bytes come before the block and 16 after it; the misalignment
                        // moves the start further on.
                        std::uint8_t* actualStart = actual.data() + 16 + g.misalign;
                        std::uint8_t* expectedStart = expected.data() + 16 + g.misalign;
                        const std::int64_t stride = g.bottomUp ? -std::int64_t(strideBytes) : std::int64_t(strideBytes);
                        // A bottom-up image starts at the last row in memory. For code 0 and the 7
                        // by 2 geometry the stride is 10, so the first row is at offset 10 and the
                        // second at 0. The height check keeps height - 1 from wrapping at zero.
                        const std::size_t firstRow = g.bottomUp && g.height ? strideBytes * (g.height - 1) : 0;

                        FunctionTransform transform(
                            [](std::uint32_t w, std::uint32_t, std::int64_t, float* row) { wildTransform(w, row); });
                        // The shared pointer does not own the transform, which lives on the stack,
                        // so its deleter does nothing and the test can still read the call count
                        // afterwards.
                        DisplayTransform display(withTransform ? ColorSpaceTransformCPtr(std::shared_ptr<FunctionTransform>(
                                                                     &transform, [](FunctionTransform*) {}))
                                                               : ColorSpaceTransformCPtr());
                        std::uint32_t width = g.width;
                        // The record only holds the addresses of the display transform and the
                        // width, so both must outlive the kernel call.
                        const DisplayRowTransform record{&display, &width};
                        runView(view, &record, g.width, g.height, code, AlphaMode::Straight,
                                premultipliedOutput ? AlphaMode::Premultiplied : AlphaMode::Straight, scales[variant],
                                offsets[variant], stride, actualStart + firstRow);
                        modelDisplay(view, code, premultipliedOutput, scales[variant], offsets[variant],
                                     withTransform ? RowFunction(wildTransform) : RowFunction(), g.width, g.height,
                                     stride, expectedStart + firstRow);
                        ASSERT_EQ(actual, expected);
                        // One call per row, also for the geometry of width 0. The Alpha view must
                        // make none.
                        if (withTransform && view != 4) {
                            EXPECT_EQ(transform.calls.load(), int(g.height));
                        } else {
                            EXPECT_EQ(transform.calls.load(), 0);
                        }
                    }
                }
            }
        }
    }
}

// The end of the range is not included, so the codes run from 0 to 18.
INSTANTIATE_TEST_SUITE_P(EveryLayout, DisplayKernelModelTest, ::testing::Range(0u, 19u));

namespace {

// Runs one view over a single row of bytes with straight input.
std::vector<std::uint8_t> displayRow(unsigned view, unsigned code, std::vector<std::uint8_t> bytes,
                                     AlphaMode in = AlphaMode::Straight, AlphaMode out = AlphaMode::Straight,
                                     Float4 scale = {1, 1, 1, 1}, Float4 offset = {0, 0, 0, 0},
                                     const ColorSpaceTransformCPtr& transform = nullptr)
{
    // The width follows from the number of bytes: 8 bytes of code 4 are two pixels. The input must
    // therefore hold whole pixels.
    const std::uint32_t width = std::uint32_t(bytes.size() / pixelBytes(code));
    DisplayTransform display(transform);
    std::uint32_t w = width;
    const DisplayRowTransform record{&display, &w};
    // The bytes were taken by value and are changed in place, so the caller's vector stays
    // available for comparison.
    runView(view, &record, width, 1, code, in, out, scale.data(), offset.data(), std::int64_t(bytes.size()),
            bytes.data());
    return bytes;
}

ColorSpaceTransformCPtr transformOf(FunctionTransform::Function f)
{
    return std::make_shared<FunctionTransform>(std::move(f));
}

} // namespace

TEST(DisplayKernelTest, WorkedExampleOfCode4)
{
    const std::vector<std::uint8_t> pixel = {200, 100, 50, 128};
    using V = std::vector<std::uint8_t>;
    EXPECT_EQ(displayRow(1, 4, pixel), (V{200, 200, 200, 128}));
    // 200 * 128 / 255 is about 100.4 and is cut to 100; alpha itself is not multiplied.
    EXPECT_EQ(displayRow(1, 4, pixel, AlphaMode::Straight, AlphaMode::Premultiplied), (V{100, 100, 100, 128}));
    EXPECT_EQ(displayRow(4, 4, pixel), (V{128, 128, 128, 128}));
    // In the Alpha view the copies of alpha are multiplied by alpha again: 128 * 128 / 255 is
    // about 64.3, stored as 64.
    EXPECT_EQ(displayRow(4, 4, pixel, AlphaMode::Straight, AlphaMode::Premultiplied), (V{64, 64, 64, 128}));
    // Red doubles to 400 and saturates at 255, while alpha has a scale of 1 and stays.
    EXPECT_EQ(displayRow(0, 4, pixel, AlphaMode::Straight, AlphaMode::Straight, {2, 2, 2, 1}), (V{255, 200, 100, 128}));
}

TEST(DisplayKernelTest, EightBitFacts)
{
    using V = std::vector<std::uint8_t>;
    // Every byte value comes back through a neutral pass, in every layout.
    for (unsigned code = 0; code <= 6; ++code) {
        V all;
        // 256 pixels make the run of 0 to 255 end on a whole pixel for one to four components.
        for (int i = 0; i < 256 * int(pixelBytes(code)); ++i)
            all.push_back(std::uint8_t(i % 256));
        EXPECT_EQ(displayRow(0, code, all), all) << code;
    }
    // Exposure +1 doubles and saturates; exposure -1 halves rounding down.
    EXPECT_EQ(displayRow(0, 4, {10, 127, 200, 77}, AlphaMode::Straight, AlphaMode::Straight, {2, 2, 2, 1}),
              (V{20, 254, 255, 77}));
    EXPECT_EQ(displayRow(0, 4, {10, 127, 255, 77}, AlphaMode::Straight, AlphaMode::Straight, {0.5f, 0.5f, 0.5f, 1}),
              (V{5, 63, 127, 77}));
    // Code 0 in the Alpha view: the filled alpha through scale and offset.
    EXPECT_EQ(displayRow(4, 0, {3, 90, 250}, AlphaMode::Straight, AlphaMode::Straight, {0.5f, 1, 1, 1}, {0.25f, 0, 0, 0}),
              (V{191, 191, 191}));
    // Without stored alpha the view shows the filled value of 1, so every pixel is white whatever
    // its colour.
    EXPECT_EQ(displayRow(4, 2, {1, 2, 3, 4, 5, 6}), (V{255, 255, 255, 255, 255, 255}));
    // Code 1: grey 200 alpha 128, premultiplied output.
    EXPECT_EQ(displayRow(0, 1, {200, 128}, AlphaMode::Straight, AlphaMode::Premultiplied), (V{100, 128}));
    EXPECT_EQ(displayRow(4, 1, {200, 128}), (V{128, 128}));
    // Red view of the blue-first layouts puts the red byte (byte 2) everywhere.
    EXPECT_EQ(displayRow(1, 5, {10, 20, 30, 40}), (V{30, 30, 30, 40}));
    EXPECT_EQ(displayRow(1, 3, {10, 20, 30}), (V{30, 30, 30}));
    // Codes 5 and 6 are one layout.
    const V bgra = {9, 80, 200, 31, 255, 0, 17, 0};
    for (unsigned view = 0; view < 5; ++view)
        EXPECT_EQ(displayRow(view, 5, bgra, AlphaMode::Premultiplied, AlphaMode::Premultiplied),
                  displayRow(view, 6, bgra, AlphaMode::Premultiplied, AlphaMode::Premultiplied));
    // Premultiplied input with alpha 0: colour kept with straight output,
    // zero with premultiplied output.
    EXPECT_EQ(displayRow(0, 4, {10, 20, 30, 0}, AlphaMode::Premultiplied, AlphaMode::Straight), (V{10, 20, 30, 0}));
    EXPECT_EQ(displayRow(0, 4, {10, 20, 30, 0}, AlphaMode::Premultiplied, AlphaMode::Premultiplied), (V{0, 0, 0, 0}));
    // Any non-zero mode counts as premultiplied.
    EXPECT_EQ(displayRow(0, 4, {10, 20, 30, 0}, AlphaMode(2), AlphaMode(7)), (V{0, 0, 0, 0}));
    // A NaN scale saturates; a NaN left by the transform packs as 255.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(displayRow(0, 4, {10, 20, 30, 40}, AlphaMode::Straight, AlphaMode::Straight, {nan, 1, 1, 1}),
              (V{255, 20, 30, 40}));
    EXPECT_EQ(displayRow(0, 4, {10, 20, 30, 40}, AlphaMode::Straight, AlphaMode::Straight, {1, 1, 1, 1}, {0, 0, 0, 0},
                         transformOf([nan](std::uint32_t, std::uint32_t, std::int64_t, float* p) { p[1] = nan; })),
              (V{10, 255, 30, 40}));
    // Premultiplied input and output: a colour byte may come back one lower.
    const V white = displayRow(0, 4, {255, 255, 255, 255}, AlphaMode::Premultiplied, AlphaMode::Premultiplied);
    // Dividing by alpha and multiplying back may lose a little, and truncation turns even a tiny
    // loss into a whole step, so 254 has to be allowed.
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(white[i], 254);
    // Alpha takes no part in the division and multiplication, so it must come back exactly.
    EXPECT_EQ(white[3], 255);
}

TEST(DisplayKernelTest, SixteenBitFacts)
{
    // A neutral pass: exactly the 512 values m * 2^j (m = 257, 261, ... 509,
    // j = 0 to 7) come back one lower, no other changes.
    std::vector<std::uint16_t> words(65536);
    for (int i = 0; i < 65536; ++i)
        words[i] = std::uint16_t(i);
    std::vector<std::uint8_t> bytes(words.size() * 2);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    // Code 7 is a single grey word, so the Green view shows the same value as any other colour
    // view.
    const auto back = valuesOf<std::uint16_t>(displayRow(2, 7, bytes));
    int lower = 0;
    for (int v = 0; v < 65536; ++v) {
        bool special = false;
        for (int j = 0; j < 8 && !special; ++j)
            for (int m = 257; m <= 509; m += 4)
                special = special || (m << j) == v;
        // 257 * K16 needs one bit more than a float holds and is rounded down. Times 65535 it ends
        // just below 257, and truncation gives 256. Shifting by j changes only the exponent, so
        // the loss repeats for each doubling.
        ASSERT_EQ(back[v], special ? v - 1 : v) << v;
        lower += special;
    }
    // 64 values of m times 8 shifts, with no value reached twice.
    EXPECT_EQ(lower, 512);

    using W = std::vector<std::uint16_t>;
    // Truncation: full scale times 0.5 is 32767.
    EXPECT_EQ(valuesOf<std::uint16_t>(displayRow(0, 9, bytesOf<std::uint16_t>({65535, 65535, 65535}),
                                                 AlphaMode::Straight, AlphaMode::Straight, {0.5f, 1, 1, 1})),
              (W{32767, 65535, 65535}));
    // Code 8 in the Alpha view, straight and premultiplied output.
    EXPECT_EQ(valuesOf<std::uint16_t>(displayRow(4, 8, bytesOf<std::uint16_t>({1000, 30000}))), (W{30000, 30000}));
    // Alpha is 30000 / 65535, about 0.4578, and 30000 times that is 13733.1. The grey value 1000
    // plays no part.
    EXPECT_EQ(valuesOf<std::uint16_t>(displayRow(4, 8, bytesOf<std::uint16_t>({1000, 30000}), AlphaMode::Premultiplied,
                                                 AlphaMode::Premultiplied)),
              (W{13733, 30000}));
    // Codes 7 and 9 ignore the alpha modes.
    const auto rgb = bytesOf<std::uint16_t>({1, 40000, 65535});
    EXPECT_EQ(displayRow(0, 9, rgb, AlphaMode::Premultiplied, AlphaMode::Straight), rgb);
    // Premultiplied opaque white stays within the estimate's bound.
    const auto white = valuesOf<std::uint16_t>(displayRow(0, 10, bytesOf<std::uint16_t>({65535, 65535, 65535, 65535}),
                                                          AlphaMode::Premultiplied, AlphaMode::Premultiplied));
    // Allows a loss of up to 24 steps out of 65535.
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(white[i], 65511);
    EXPECT_EQ(white[3], 65535);
}

TEST(DisplayKernelTest, TheModelsHalfConversionsKeepTheirFacts)
{
    // Every half to float and back: itself, NaNs as the quiet NaN of their
    // sign.
    for (int h = 0; h < 65536; ++h) {
        const float f = modelHalfToFloat(std::uint16_t(h));
        // All exponent bits set and a mantissa other than zero; the two infinities have a zero
        // mantissa and must come back unchanged.
        const bool nan = (h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0;
        ASSERT_EQ(modelFloatToHalf(f), nan ? std::uint16_t((h & 0x8000) | 0x7E00) : std::uint16_t(h)) << std::hex << h;
    }
    struct Case
    {
        std::uint32_t floatBits;
        std::uint16_t half;
    };
    // Pairs around the borders: just below, at and above the overflow limit, both signs of zero,
    // the smallest subnormal, and ties, which go away from zero, as 2.5 steps become 3.
    const Case cases[] = {
        {0x477FE000u, 0x7BFF}, // 65504
        {0x477FE800u, 0x7BFF}, // 65512
        {0x477FF000u, 0x7C00}, // 65520
        {0x7F7FFFFFu, 0x7C00}, // the largest float
        {0xC788B800u, 0xFC00}, // -70000
        {0x80000000u, 0x8000}, // -0
        {0x33000000u, 0x0001}, // 2^-25
        {0x32800000u, 0x0000}, // 2^-26
        {0x3F801000u, 0x3C01}, // 1 + 2^-11
        {0x34200000u, 0x0003}, // 2.5 x 2^-24
        {0x7FC00001u, 0x7E00}, // a NaN
        {0xFF800001u, 0xFE00}, // a negative NaN
    };
    for (const Case& c : cases)
        EXPECT_EQ(modelFloatToHalf(floatOf(c.floatBits)), c.half) << std::hex << c.floatBits;
    // The smallest subnormal half, 2^-24, is a normal number as a float.
    EXPECT_EQ(bitsOf(modelHalfToFloat(0x0001)), 0x33800000u);
    // The payload bit moves up by 13 places, from 0x0001 to 0x2000.
    EXPECT_EQ(bitsOf(modelHalfToFloat(0x7C01)), 0x7F802000u);
    EXPECT_EQ(bitsOf(modelHalfToFloat(0xFC00)), 0xFF800000u);
}

TEST(DisplayKernelTest, HalfFacts)
{
    using H = std::vector<std::uint16_t>;
    // Every non-negative finite half and +infinity come back bit for bit;
    // negatives, negative zero and NaN as 0.
    std::vector<std::uint16_t> halves(65536);
    for (int i = 0; i < 65536; ++i)
        halves[i] = std::uint16_t(i);
    std::vector<std::uint8_t> bytes(halves.size() * 2);
    std::memcpy(bytes.data(), halves.data(), bytes.size());
    const auto back = valuesOf<std::uint16_t>(displayRow(0, 11, bytes));
    for (int h = 0; h < 65536; ++h) {
        // 0x7C00 is positive infinity. The pipeline limits it to the largest float, which packs as
        // infinity again. Everything above is a NaN or has the sign bit set, and ends at 0.
        const bool positive = h <= 0x7C00;
        ASSERT_EQ(back[h], positive ? h : 0) << std::hex << h;
    }
    // No clamp of the half range; ties away from zero.
    EXPECT_EQ(valuesOf<std::uint16_t>(displayRow(0, 13, bytesOf<std::uint16_t>({0x78E2, 0, 0}), AlphaMode::Straight,
                                                 AlphaMode::Straight, {2, 1, 1, 1})),
              (H{0x7C00, 0, 0}));
    // 65504 + 16 = 65520 is the tie that becomes infinity; 65504 + 8 stays at 65504; 1 + 1/2048 is
    // a tie that rounds up to 0x3C01.
    EXPECT_EQ(valuesOf<std::uint16_t>(displayRow(0, 13, bytesOf<std::uint16_t>({0x7BFF, 0x7BFF, 0x3C00}),
                                                 AlphaMode::Straight, AlphaMode::Straight, {1, 1, 1, 1},
                                                 {16, 8, 1.0f / 2048, 0})),
              (H{0x7C00, 0x7BFF, 0x3C01}));
    // A NaN colour under a negative scale becomes the largest float: infinity.
    EXPECT_EQ(valuesOf<std::uint16_t>(displayRow(0, 14, bytesOf<std::uint16_t>({0x7E00, 0x3C00, 0x3C00, 0x3C00}),
                                                 AlphaMode::Straight, AlphaMode::Straight, {-1, 1, 1, 1}))[0],
              0x7C00);
    // Straight in, premultiplied out.
    EXPECT_EQ(valuesOf<std::uint16_t>(displayRow(0, 14, bytesOf<std::uint16_t>({0x4000, 0x3C00, 0x3800, 0x3800}),
                                                 AlphaMode::Straight, AlphaMode::Premultiplied)),
              (H{0x3C00, 0x3800, 0x3400, 0x3800}));
    // Alpha view of code 13 and of code 12 with an alpha of 2.
    EXPECT_EQ(valuesOf<std::uint16_t>(displayRow(4, 13, bytesOf<std::uint16_t>({0x1234, 0x5678, 0x9ABC}),
                                                 AlphaMode::Straight, AlphaMode::Straight, {1, 0.5f, 0.25f, 1})),
              (H{0x3C00, 0x3800, 0x3400}));
    // The stored alpha of 2 is kept in the colour lanes as 0x4000, but the alpha lane is limited
    // to 1, which is 0x3C00.
    EXPECT_EQ(valuesOf<std::uint16_t>(displayRow(4, 12, bytesOf<std::uint16_t>({0x3000, 0x4000}))),
              (H{0x4000, 0x3C00}));
    // What a transform returns is converted without a clamp.
    EXPECT_EQ(valuesOf<std::uint16_t>(displayRow(0, 13, bytesOf<std::uint16_t>({0, 0, 0}), AlphaMode::Straight,
                                                 AlphaMode::Straight, {1, 1, 1, 1}, {0, 0, 0, 0},
                                                 transformOf([](std::uint32_t, std::uint32_t, std::int64_t, float* p) {
                                                     // Both values beyond the half range become
                                                     // infinities of their own sign, and negative zero
                                                     // keeps its sign bit, since no clamp follows the
                                                     // transform.
                                                     p[0] = 70000.0f, p[1] = -70000.0f, p[2] = -0.0f;
                                                 }))),
              (H{0x7C00, 0xFC00, 0x8000}));
}

TEST(DisplayKernelTest, FloatFacts)
{
    using F = std::vector<float>;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto planting = [](F values) {
        return transformOf([values](std::uint32_t, std::uint32_t, std::int64_t, float* p) {
            // Copies 16 bytes, four floats, so a planting transform needs four values and suits
            // rows of one pixel.
            std::memcpy(p, values.data(), 16);
        });
    };
    // What the transform leaves is stored bit for bit.
    const auto stored = valuesOf<float>(displayRow(0, 18, bytesOf<float>({0, 0, 0, 1}), AlphaMode::Straight,
                                                   AlphaMode::Straight, {1, 1, 1, 1}, {0, 0, 0, 0},
                                                   planting({2.5f, -1.25f, inf, nan})));
    EXPECT_EQ(stored[0], 2.5f);
    EXPECT_EQ(stored[1], -1.25f);
    EXPECT_EQ(stored[2], inf);
    // A NaN is unequal to itself, so it needs its own check.
    EXPECT_TRUE(std::isnan(stored[3]));
    // Alpha 3 comes from the transform and is not limited again: 7 * 3 = 21 and 0.5 * 3 = 1.5,
    // while alpha itself is stored as 3.
    EXPECT_EQ(valuesOf<float>(displayRow(0, 18, bytesOf<float>({0, 0, 0, 1}), AlphaMode::Straight,
                                         AlphaMode::Premultiplied, {1, 1, 1, 1}, {0, 0, 0, 0},
                                         planting({7.0f, -0.0f, 0.5f, 3.0f}))),
              (F{21.0f, -0.0f, 1.5f, 3.0f}));
    // Code 15 in the Red view.
    EXPECT_EQ(valuesOf<float>(displayRow(1, 15, bytesOf<float>({7.5f, inf, -2.0f, -inf, nan}))),
              (F{7.5f, std::numeric_limits<float>::max(), 0, 0, 0}));
    // Alpha above 1: limited in the Red view; the Alpha view keeps colour lanes.
    EXPECT_EQ(valuesOf<float>(displayRow(1, 18, bytesOf<float>({0.25f, 0.5f, 0.75f, 1.5f}))),
              (F{0.25f, 0.25f, 0.25f, 1.0f}));
    // The copies of alpha in the colour lanes have the largest float as their limit, so 1.5 stays
    // there; only the alpha lane stops at 1.
    EXPECT_EQ(valuesOf<float>(displayRow(4, 18, bytesOf<float>({0.25f, 0.5f, 0.75f, 1.5f}))),
              (F{1.5f, 1.5f, 1.5f, 1.0f}));
    // Layouts without alpha in the Alpha view depend on scale and offset only.
    EXPECT_EQ(valuesOf<float>(displayRow(4, 17, bytesOf<float>({9, 9, 9, -1, nan, 3}), AlphaMode::Premultiplied,
                                         AlphaMode::Premultiplied, {-2, 3, nan, 5}, {0, 0.5f, 0, 0})),
              (F{0, 3.5f, std::numeric_limits<float>::max(), 0, 3.5f, std::numeric_limits<float>::max()}));
    // Code 16: the second float is alpha.
    EXPECT_EQ(valuesOf<float>(displayRow(0, 16, bytesOf<float>({0.2f, 0.5f, 0.9f, 1.0f}), AlphaMode::Straight,
                                         AlphaMode::Premultiplied)),
              (F{0.2f * 0.5f, 0.5f, 0.9f, 1.0f}));
    // The copied alpha of 0.5 is multiplied by alpha once more and gives 0.25.
    EXPECT_EQ(valuesOf<float>(displayRow(4, 16, bytesOf<float>({0.2f, 0.5f}), AlphaMode::Straight,
                                         AlphaMode::Premultiplied)),
              (F{0.25f, 0.5f}));
}

TEST(DisplayKernelTest, SizesAndUnknownFormats)
{
    // Codes above 18 touch nothing and allocate nothing.
    std::vector<std::uint8_t> bytes = {1, 2, 3, 4};
    // A scale of 2 would change any byte that was processed, so unchanged bytes show that nothing
    // was.
    const float scale[4] = {2, 2, 2, 2};
    const float offset[4] = {0, 0, 0, 0};
    for (std::uint32_t code : {19u, 255u, 0xFFFFFFFFu}) {
        // The counters cover the whole process, so the value is taken right before the calls and
        // compared right after them.
        const long long before = AllocationCounter::allocations.load();
        displayPixelRowsRGBA(nullptr, 1, 1, PixelFormat(code), AlphaMode::Straight, AlphaMode::Straight, scale,
                             offset, 4, bytes.data());
        displayPixelRowsA(1, 1, PixelFormat(code), AlphaMode::Straight, AlphaMode::Straight, scale, offset, 4,
                          bytes.data());
        EXPECT_EQ(AllocationCounter::allocations.load(), before);
        EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    }
    // One scratch row of 16 x (width + 1) bytes per buffer, given back.
    for (std::uint32_t width : {0u, 5u, 4096u}) {
        // The 4 spare bytes give width 0 a buffer that is not empty. The vector is created before
        // the counters are read, so its own block does not count.
        std::vector<std::uint8_t> row(std::size_t(width) * 4 + 4, 7);
        const long long before = AllocationCounter::allocations.load();
        const long long balance = AllocationCounter::balance();
        // With a stride of 0 all three rows fall on the same memory, so a buffer for one row is
        // enough.
        displayPixelRowsB(nullptr, width, 3, PixelFormat::BGRA8, AlphaMode::Straight, AlphaMode::Straight, scale,
                          offset, 0, row.data());
        EXPECT_EQ(AllocationCounter::allocations.load(), before + 1);
        // Width 5 asks for 96 bytes, and width 0 still asks for 16.
        EXPECT_EQ(AllocationCounter::lastSize.load(), 16 * (std::size_t(width) + 1));
        EXPECT_EQ(AllocationCounter::balance(), balance);
    }
    // Width 0: the transform is still called once per row with width 0;
    // height 0: never.
    FunctionTransform transform([](std::uint32_t width, std::uint32_t height, std::int64_t stride, float*) {
        // Each call hands over a single row, so the height is 1 and no stride is needed.
        EXPECT_EQ(width, 0u);
        EXPECT_EQ(height, 1u);
        EXPECT_EQ(stride, 0);
    });
    DisplayTransform display(
        ColorSpaceTransformCPtr(std::shared_ptr<FunctionTransform>(&transform, [](FunctionTransform*) {})));
    std::uint32_t width = 0;
    const DisplayRowTransform record{&display, &width};
    displayPixelRowsG(&record, 0, 3, PixelFormat::RGBA8, AlphaMode::Straight, AlphaMode::Straight, scale, offset, 0,
                      bytes.data());
    EXPECT_EQ(transform.calls.load(), 3);
    displayPixelRowsG(&record, 0, 0, PixelFormat::RGBA8, AlphaMode::Straight, AlphaMode::Straight, scale, offset, 0,
                      bytes.data());
    // The count is still 3, so height 0 added no call.
    EXPECT_EQ(transform.calls.load(), 3);
}

TEST(DisplayKernelTest, ThrowingTransformLeavesLaterRowsAndNoMemory)
{
    // Rows already done keep their new values, the others their old ones, and
    // the scratch row is given back.
    std::vector<std::uint8_t> pixels(4 * 2 * 4, 100);
    int rows = 0;
    auto throwing = std::make_shared<FunctionTransform>([&rows](std::uint32_t, std::uint32_t, std::int64_t, float*) {
        // The third call fails, after two rows have been finished.
        if (++rows == 3)
            throw std::runtime_error("transform failed");
    });
    DisplayTransform display(throwing);
    display.setScale({2, 2, 2, 1});
    // Taken after the setup, so only blocks from apply count. It is compared once the exception
    // has been caught, because the exception may hold heap memory too.
    const long long balance = AllocationCounter::balance();
    EXPECT_THROW(display.apply(2, 4, PixelFormat::RGBA8, 8, pixels.data()), std::runtime_error);
    EXPECT_EQ(AllocationCounter::balance(), balance);
    // Rows 0 and 1 were doubled from 100 to 200. Row 2 had only reached the scratch row when the
    // transform threw, so its pixels were not yet written, and row 3 was never started.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(pixels[row * 8], row < 2 ? 200 : 100) << row;
}
