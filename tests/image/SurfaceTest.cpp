/*
 * Checks the foundations of the surface code: format tables, block size arithmetic, ownership,
 * views, the transparency scan, refusal of small destinations, and single-sample half conversions.
 * Sizes are tested at the limits of 32 and 64 bits, mostly through descriptions alone, so that no
 * huge allocation is needed. Ownership is observed through deleters that count their calls, and
 * stray writes through a block filled with a known byte. Pixel pointers and strides are compared
 * directly, because the address of row 0 and the sign of the stride together define a surface's
 * orientation.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/Sanitizers.h"
#include "image/surfaces/CpuFeatures.h"
#include "image/surfaces/HalfFloat.h"
#include "image/surfaces/Surface.h"

using namespace Ptv::Surfaces;

namespace {

// A stride of 0 keeps the packed, top-down stride set by the description's constructor; any other
// value replaces it and may be negative or include padding. The block is aligned to 64 bytes.
Surface makeSurface(std::uint32_t width, std::uint32_t height, SurfaceFormat format, std::int64_t stride = 0)
{
    SurfaceDesc desc(width, height, format);
    if (stride != 0)
        desc.stride = stride;
    return Surface(desc, 64);
}

} // namespace

TEST(SurfaceFormatTest, TablesAndDerivedProperties)
{
    // Both tables are indexed by the format number, with Invalid at 0. Dividing bytes by channels
    // gives the sample size: 1 byte up to format 6, 2 bytes for 7 to 14 and 4 bytes from 15 on. A
    // change in the numbering breaks these rows.
    const unsigned channels[] = {0, 1, 2, 3, 3, 4, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
    const unsigned bytes[] = {0, 1, 2, 3, 3, 4, 4, 2, 4, 6, 8, 2, 4, 6, 8, 4, 8, 12, 16};
    for (SurfaceFormat f = 0; f < SurfaceFormatCount; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(channelCount(f), channels[f]);
        EXPECT_EQ(bytesPerPixel(f), bytes[f]);
        EXPECT_EQ(hasAlpha(f), channels[f] == 2 || channels[f] == 4);
        EXPECT_EQ(isColor(f), channels[f] >= 3);
        EXPECT_EQ(isGray(f), channels[f] <= 2);
        EXPECT_EQ(isFloatingPoint(f), f >= 11);
        // The way back from component type and channel count cannot express channel order and
        // yields the red-first format, so blue-first formats are left out.
        if (f != Invalid && !isBGR(f)) {
            EXPECT_EQ(formatFor(componentType(f), channelCount(f)), f);
        }
    }
    EXPECT_EQ(bitsPerComponent(RGBAHalf), 16u);
    EXPECT_EQ(bitsPerComponent(GrayFloat), 32u);
    EXPECT_EQ(rowStride(4, RGBA8, false), -16);
    EXPECT_EQ(rowStride(4, Invalid, true), 0);
    // Alpha is removed from colour formats here, while grey with alpha stays as it is. Going up in
    // precision from BGRA8 gives RGBA16, so the blue-first order is not kept.
    EXPECT_EQ(formatWithoutAlpha(GrayAlpha16), GrayAlpha16);
    EXPECT_EQ(formatWithoutAlpha(BGRA8), BGR8);
    EXPECT_EQ(higherPrecisionFormat(BGRA8), RGBA16);
    EXPECT_EQ(higherPrecisionFormat(RGBHalf), RGBFloat);
    EXPECT_EQ(higherPrecisionFormat(Invalid), Invalid);
    EXPECT_EQ(formatFor(7, 4), 10u);
    EXPECT_EQ(formatFor(3, 2), 0u);
    EXPECT_EQ(formatFor(1, 3), RGB8);
}

TEST(SurfaceTest, AllocationStrideAndAlignment)
{
    Surface packed = makeSurface(4, 2, RGBA8);
    ASSERT_NE(packed.pixels, nullptr);
    EXPECT_EQ(packed.desc.stride, 16);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(packed.pixels) % 64, 0u);

    // With a negative stride the aligned address is the start of the block, not the pixel pointer.
    // Row 0 is the last row in memory, here 16 bytes in.
    Surface bottomUp = makeSurface(4, 2, RGBA8, -16);
    EXPECT_EQ(bottomUp.desc.stride, -16);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bottomUp.memoryRange().first) % 64, 0u);
    EXPECT_EQ(bottomUp.pixels, bottomUp.memoryRange().first + 16);
    EXPECT_EQ(bottomUp.memoryRange().second, 32u);

    // The size counts the padding of every row, the last one included: 3 x 20 = 60. The row size
    // counts pixels only: 4 x 4 = 16.
    Surface padded = makeSurface(4, 3, RGBA8, 20);
    EXPECT_EQ(padded.desc.stride, 20);
    EXPECT_EQ(padded.byteSize(), 60u);
    EXPECT_EQ(padded.rowBytes(), 16u);

    // Without width or height there is neither a block nor a deleter, and sharing such a surface
    // gives null rather than a pointer to an empty one.
    for (auto [w, h] : {std::pair{0u, 4u}, std::pair{4u, 0u}}) {
        Surface empty = makeSurface(w, h, RGB8);
        EXPECT_EQ(empty.pixels, nullptr);
        EXPECT_FALSE(bool(empty.deleter));
        EXPECT_EQ(makeSharedSurface(std::move(empty)), nullptr);
    }
}

TEST(SurfaceTest, BlockSizesAreComputedIn64BitsAndChecked)
{
    // A description without a stride for one row of 268,435,457 float RGBA
    // pixels: 4,294,967,312 bytes, which a 32-bit product makes 16 (and the
    // fill that followed wrote far past the block).
    SurfaceDesc wide(268435457u, 1, RGBAFloat);
    // A stride of 0 makes the row size come from width and pixel size, which is the product that
    // must be formed in 64 bits.
    wide.stride = 0;
    std::uint64_t rowSize = 0, size = 0;
    ASSERT_TRUE(Surface::blockSize(wide, rowSize, size));
    EXPECT_EQ(rowSize, 268435457ull * 16);
    EXPECT_EQ(size, 268435457ull * 16);
    // The surface below claims 4 GiB over these 16 bytes. That works only because rowBytes is
    // computed from the description and touches no pixel.
    std::uint8_t pixel[16] = {};
    EXPECT_EQ(Surface(pixel, wide).rowBytes(), 268435457ull * 16);
    wide.height = 3;
    ASSERT_TRUE(Surface::blockSize(wide, rowSize, size));
    EXPECT_EQ(size, 3 * 268435457ull * 16);

    // Sizes past 64 bits (or past a signed stride) have no block: the
    // allocating constructor throws before it asks for memory.
    SurfaceDesc huge(0xFFFFFFFFu, 0xFFFFFFFFu, RGBAFloat);
    // The lowest 64-bit value has no positive counterpart, so its magnitude cannot be taken by
    // negating it. The tall case has a valid stride of 2^40, but times nearly 2^32 rows it comes
    // to about 2^72 bytes.
    SurfaceDesc lowest(4, 2, RGBA8);
    lowest.stride = std::numeric_limits<std::int64_t>::min();
    SurfaceDesc tall(4, 0xFFFFFFFFu, RGBA8);
    tall.stride = std::int64_t(1) << 40;
    // A stride shorter than a row of its pixels, either way up: a fill of
    // its rows ran past the block.
    SurfaceDesc shortRows(1000, 4, RGBA8);
    // A row here needs 1000 x 4 = 4000 bytes, so 4 is far too short and -3996 misses by a single
    // pixel.
    shortRows.stride = 4;
    SurfaceDesc shortUpsideDown(1000, 4, RGBA8);
    shortUpsideDown.stride = -3996;
    for (const SurfaceDesc& desc : {huge, lowest, tall, shortRows, shortUpsideDown}) {
        EXPECT_FALSE(Surface::blockSize(desc, rowSize, size)) << desc.width << " x " << desc.height;
        EXPECT_THROW(Surface(desc, Surface::DefaultAlignment), std::bad_alloc) << desc.width << " x " << desc.height;
    }

    // A small one is what it always was.
    ASSERT_TRUE(Surface::blockSize(SurfaceDesc(4, 2, RGBA8), rowSize, size));
    EXPECT_EQ(rowSize, 16u);
    EXPECT_EQ(size, 32u);
}

TEST(SurfaceTest, OwnershipMoveAndReset)
{
    int released = 0;
    std::uint8_t byte = 0;
    Surface owner(&byte, SurfaceDesc(1, 1, Gray8), [&released]() { ++released; });
    Surface other = makeSurface(2, 2, Gray8);
    // Assignment must release the block the target held before taking over the new one, so the
    // counter reaches 1 here.
    owner = std::move(other);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(other.pixels, nullptr);
    EXPECT_EQ(other.desc.width, 2u); // the moved-from surface keeps its description

    Surface foreign(&byte, SurfaceDesc(1, 1, Gray8), [&released]() { ++released; });
    // Moving hands the deleter on without running it. The count stays at 1 until reset, which runs
    // it once and restores a default description.
    Surface moved(std::move(foreign));
    EXPECT_EQ(released, 1);
    moved.reset();
    EXPECT_EQ(released, 2);
    EXPECT_EQ(moved.desc, SurfaceDesc());
    {
        // Built without a deleter, this is a view: leaving the scope must not release the byte.
        Surface view(&byte, SurfaceDesc(1, 1, Gray8));
    }
    EXPECT_EQ(released, 2);

    Surface shared = makeSurface(3, 3, RGB8);
    auto* pixels = shared.pixels;
    // Sharing takes over the block without copying: the pixel address is unchanged and the source
    // surface is left without pixels.
    auto pointer = makeSharedSurface(std::move(shared));
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->pixels, pixels);
    EXPECT_EQ(shared.pixels, nullptr);
    EXPECT_TRUE(makeEmptySharedSurface()->isEmpty());
}

TEST(SurfaceTest, FlipAndSubSurface)
{
    Surface surface = makeSurface(3, 3, Gray8, 12);
    auto* start = surface.pixels;
    // A flip moves no pixels. It points at the last row, 2 x 12 = 24 bytes on, and negates the
    // stride, so a second flip restores both values.
    surface.flipVertically();
    EXPECT_EQ(surface.pixels, start + 24);
    EXPECT_EQ(surface.desc.stride, -12);
    surface.flipVertically();
    EXPECT_EQ(surface.pixels, start);
    EXPECT_EQ(surface.desc.stride, 12);

    Surface rgb = makeSurface(4, 4, RGB8);
    rgb.desc.tag = 7;
    // The view starts one row and one pixel in, 12 + 3 = 15 bytes, and keeps the parent's stride
    // of 12 so that its rows line up. It has no deleter, so the parent must outlive it.
    Surface sub = rgb.subSurface(1, 1, 2, 2);
    EXPECT_EQ(sub.pixels, rgb.pixels + 15);
    EXPECT_EQ(sub.desc.stride, 12);
    EXPECT_EQ(sub.desc.tag, 7u);
    EXPECT_FALSE(bool(sub.deleter));
    // Right and bottom are exclusive: 3 - 1 = 2 columns and 4 - 1 = 3 rows.
    Surface ltrb = rgb.subSurfaceLTRB(1, 1, 3, 4);
    EXPECT_EQ(ltrb.desc.width, 2u);
    EXPECT_EQ(ltrb.desc.height, 3u);
    EXPECT_TRUE(Surface().subSurface(0, 0, 1, 1).isEmpty());
}

TEST(SurfaceTest, TransparencyScan)
{
    // Grey with alpha is reported as having no transparency even when its alpha bytes are 0.
    Surface grayAlpha = makeSurface(2, 2, GrayAlpha8);
    std::memset(grayAlpha.pixels, 0, grayAlpha.byteSize());
    EXPECT_FALSE(grayAlpha.hasTransparency());

    Surface rgba = makeSurface(2, 2, RGBA8);
    std::memset(rgba.pixels, 255, rgba.byteSize());
    EXPECT_FALSE(rgba.hasTransparency());
    // Byte 7 of the second row is the alpha of the very last pixel, so the scan has to reach the
    // end, and 254 already counts as transparent.
    rgba.row(1)[7] = 254;
    EXPECT_TRUE(rgba.hasTransparency());

    Surface floats = makeSurface(2, 1, RGBAFloat);
    auto* values = reinterpret_cast<float*>(floats.pixels);
    std::fill(values, values + 8, 1.0f);
    EXPECT_FALSE(floats.hasTransparency());
    // NaN compares false with everything, so a test for alpha below 1 would miss it; it has to
    // count as transparent.
    values[7] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(floats.hasTransparency());

    Surface halves = makeSurface(1, 1, RGBAHalf);
    auto* h = reinterpret_cast<std::uint16_t*>(halves.pixels);
    // Only the alpha is set, as the colour samples must not matter. 0x3C00 is 1.0 and 0x3BFF is
    // the next half below it.
    h[3] = 0x3C00;
    EXPECT_FALSE(halves.hasTransparency());
    h[3] = 0x3BFF;
    EXPECT_TRUE(halves.hasTransparency());
}

// A row wider than 2^30 RGBA8 pixels takes more than 2^32 bytes: one mebibyte
// of opaque pixels mapped over and over gives such a row without its memory.
TEST(SurfaceTest, TransparencyScanReachesPastFourGibibytesOfRow)
{
#ifdef KESTRUNE_THREAD_SANITIZER
    GTEST_SKIP() << "the thread sanitizer writes shadow memory for every byte the scan reads: the four "
                    "gibibytes mapped from one mebibyte would take well over twice as much of real memory";
#endif
    constexpr std::size_t Chunk = std::size_t(1) << 20;
    // The opaque part is 2^30 pixels, exactly 2^32 bytes, and one more pixel follows. A byte
    // offset held in 32 bits would wrap to 0 there and read the first, opaque pixel again.
    constexpr std::uint32_t Width = (std::uint32_t(1) << 30) + 1;
    constexpr std::size_t Opaque = std::size_t(Width - 1) * 4;
    const std::size_t span = Opaque + Chunk;
    const int chunk = memfd_create("opaque-pixels", 0);
    ASSERT_GE(chunk, 0);
    ASSERT_EQ(ftruncate(chunk, off_t(Chunk)), 0);
    void* opaque = mmap(nullptr, Chunk, PROT_READ | PROT_WRITE, MAP_SHARED, chunk, 0);
    ASSERT_NE(opaque, MAP_FAILED);
    std::memset(opaque, 255, Chunk);
    // The bytes belong to the memory file, so they survive this unmapping and appear in each later
    // mapping of it.
    munmap(opaque, Chunk);
    // Reserving the whole range first gives one contiguous address space. MAP_FIXED replaces
    // whatever is mapped at its address, so it may be used only inside this reservation.
    auto* base = static_cast<std::uint8_t*>(mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
    ASSERT_NE(static_cast<void*>(base), MAP_FAILED);
    for (std::size_t at = 0; at < Opaque; at += Chunk)
        ASSERT_NE(mmap(base + at, Chunk, PROT_READ, MAP_SHARED | MAP_FIXED, chunk, 0), MAP_FAILED);
    // Existing mappings stay valid after the descriptor is closed.
    close(chunk);
    // The tail gets private, writable memory of its own, so changing the last pixel leaves the
    // repeated opaque mebibyte alone.
    ASSERT_NE(mmap(base + Opaque, Chunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0), MAP_FAILED);
    base[Opaque + 0] = base[Opaque + 1] = base[Opaque + 2] = 255;
    base[Opaque + 3] = 0; // the last pixel, x = 2^30, is clear

    const Surface row(base, SurfaceDesc(Width, 1, RGBA8));
    EXPECT_TRUE(row.hasTransparency());
    // Making that one pixel opaque must turn the answer round, which shows that it alone caused
    // the first result.
    base[Opaque + 3] = 255;
    EXPECT_FALSE(row.hasTransparency());
    munmap(base, span);
}

// Every operation that writes a source's rows into a destination it is given
// refuses one too small for them and writes nothing: the destination is a
// view into a larger block whose every byte must stay as it was. One of the
// right size takes the pixels and nothing beside it changes.
TEST(SurfaceTest, DestinationsTooSmallAreRefused)
{
    struct Case
    {
        const char* name;
        SurfaceFormat source;
        SurfaceFormat destination;
        std::function<void(const Surface&, Surface&)> run;
    };
    // Wraps the same pixels in a shared surface, so whatever an operation writes through the
    // pointer appears in the surrounding block.
    auto shared = [](Surface& destination) { return std::make_shared<Surface>(destination.view()); };
    // One bit for each of four channels, so all of them take the dithering path.
    const std::uint8_t dither = 0xF;
    const std::vector<Case> cases = {
        {"copyTo", RGBA8, RGBA8, [](const Surface& s, Surface& d) { s.copyTo(d); }},
        {"copyTo, shared destination", RGBA8, RGBA8,
         [&](const Surface& s, Surface& d) { Surface::SPtr to = shared(d); s.copyTo(to); }},
        {"convertTo, shared destination of its own format", RGBA8, RGBA16,
         [&](const Surface& s, Surface& d) { Surface::SPtr to = shared(d); s.convertTo(to); }},
        {"convertTo, shared destination of the same format", RGB8, RGB8,
         [&](const Surface& s, Surface& d) { Surface::SPtr to = shared(d); s.convertTo(to); }},
        {"convertPixels, blue-first and dithered", RGBAFloat, BGRA8,
         [&](const Surface& s, Surface& d) { s.convertPixels(d, BGRA8, dither); }},
        {"swapRedBlue", RGBA8, BGRA8, [](const Surface& s, Surface& d) { s.swapRedBlue(d); }},
        {"swapRedBlue, shared destination", RGB8, BGR8,
         [&](const Surface& s, Surface& d) {
             Surface::SPtr to = shared(d);
             // This overload reports whether it ran. Both formats use 3 bytes per pixel, so
             // comparing row bytes amounts to comparing widths.
             EXPECT_EQ(s.swapRedBlue(to), d.rowBytes() >= s.rowBytes() && d.height() >= s.height());
         }},
        {"convertChannelCount", RGB8, RGBA8, [](const Surface& s, Surface& d) { s.convertChannelCount(d, 4); }},
        {"convertChannelCount, floats", GrayFloat, RGBFloat,
         [](const Surface& s, Surface& d) { s.convertChannelCount(d, 3); }},
        {"convertComponentType", RGBA8, RGBA16,
         [](const Surface& s, Surface& d) { s.convertComponentType(d, ComponentUInt16, 0); }},
        {"convertComponentType, dithered", RGBA16, RGBA8,
         [&](const Surface& s, Surface& d) { s.convertComponentType(d, ComponentUInt8, dither); }},
        {"convertComponentType, blue-first", BGR8, RGBHalf,
         [](const Surface& s, Surface& d) { s.convertComponentType(d, ComponentHalf, 0); }},
        {"premultiplyAlpha", RGBA8, RGBA8, [](const Surface& s, Surface& d) { s.premultiplyAlpha(d); }},
        {"extractChannel", RGBA16, Gray16, [](const Surface& s, Surface& d) { s.extractChannel(d, 2); }},
        {"copyChannel", RGB8, GrayAlpha8, [](const Surface& s, Surface& d) { s.copyChannel(0, d, 1); }},
        {"linearToSRGB", RGBA8, RGBA8, [](const Surface& s, Surface& d) { s.linearToSRGB(d); }},
        {"sRGBToLinear", RGBFloat, RGBFloat, [](const Surface& s, Surface& d) { s.sRGBToLinear(d); }},
    };
    // The destination starts at 2, 2 in a 24 x 24 block. Even a full 8 x 8 write into a smaller
    // view ends at 10, so an overrun lands in the block and is counted.
    constexpr std::uint32_t Side = 8, Block = 24;
    constexpr std::uint8_t Untouched = 0xA5;
    // Destinations of 4 x 4, 8 x 4, 4 x 8 pixels, and 8 x 8 (the source's size).
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{4, 4}, {Side, 4}, {4, Side}, {Side, Side}};
    for (const Case& c : cases) {
        Surface source = makeSurface(Side, Side, c.source);
        // Since 37 is odd, the byte values repeat only after 256 steps: 11, 48, 85 and so on.
        // Varied data makes it practically certain that a real write differs from the filler.
        for (std::uint64_t i = 0; i < source.byteSize(); ++i)
            source.pixels[i] = std::uint8_t(i * 37 + 11);
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(testing::Message() << c.name << " into " << width << " x " << height);
            Surface block = makeSurface(Block, Block, c.destination);
            std::memset(block.pixels, Untouched, block.byteSize());
            Surface destination = block.subSurface(2, 2, width, height);
            c.run(source, destination);
            std::uint64_t inside = 0, outside = 0;
            for (std::uint32_t y = 0; y < Block; ++y) {
                for (std::uint64_t x = 0; x < block.rowBytes(); ++x) {
                    // The bounds are in bytes: for a view 4 pixels wide at 4 bytes each they run
                    // from 8 up to, but not including, 24.
                    const bool within = y >= 2 && y < 2 + height && x >= 2 * bytesPerPixel(c.destination)
                                        && x < (2 + std::uint64_t(width)) * bytesPerPixel(c.destination);
                    if (block.row(y)[x] != Untouched)
                        ++(within ? inside : outside);
                }
            }
            EXPECT_EQ(outside, 0u);
            // A written byte may happen to equal the filler, so a full-size destination is only
            // required to change somewhere, not in every byte.
            if (width == Side && height == Side)
                EXPECT_GT(inside, 0u);
            else
                EXPECT_EQ(inside, 0u);
        }
    }
}

TEST(HalfFloatTest, Conversions)
{
    // The pairs sit on rounding limits. 65504 is the largest finite half, and 65520, halfway to
    // the next step, becomes infinity while 65519 does not. Ties go away from zero: 2^-25 gives
    // 0x0001 and 1 + 2^-11 gives 0x3C01, where rounding to even would give 0x0000 and 0x3C00. The
    // signs of zero and NaN are kept.
    const std::pair<float, std::uint16_t> toHalf[] = {
        {1.0f, 0x3C00}, {65504.0f, 0x7BFF}, {65519.0f, 0x7BFF}, {65520.0f, 0x7C00}, {0.1f, 0x2E66},
        {-2.0f, 0xC000}, {std::ldexp(1.0f, -24), 0x0001}, {std::ldexp(1.0f, -25), 0x0001},
        {std::ldexp(1.0f, -26), 0x0000}, {1e-8f, 0x0000}, {1.0f + std::ldexp(1.0f, -11), 0x3C01},
        {-0.0f, 0x8000}, {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00}, {std::numeric_limits<float>::quiet_NaN(), 0x7E00},
        {-std::numeric_limits<float>::quiet_NaN(), 0xFE00}};
    for (auto [value, half] : toHalf)
        EXPECT_EQ(floatToHalf(value), half) << value;

    EXPECT_EQ(halfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(halfToFloat(0x7BFF), 65504.0f);
    EXPECT_TRUE(std::isinf(halfToFloat(0x7C00)) && halfToFloat(0x7C00) > 0);
    EXPECT_TRUE(std::isinf(halfToFloat(0xFC00)) && halfToFloat(0xFC00) < 0);
    // Every 16-bit pattern that is not NaN must survive the way to float and back, including
    // subnormals, infinities and negative zero. The comparison is on bits, so a lost sign would be
    // noticed.
    for (std::uint32_t h = 0; h < 0x10000; ++h) {
        const float f = halfToFloat(std::uint16_t(h));
        if (!std::isnan(f)) {
            ASSERT_EQ(floatToHalf(f), h) << h;
        }
    }

    using namespace SampleRules;
    // The single-sample rules scale, round and clamp: 0.5 x 255 = 127.5 gives 128, and -1 gives 0.
    EXPECT_EQ(halfTo8(0x3800), 128);
    EXPECT_EQ(halfTo8(0x3BFF), 255);
    EXPECT_EQ(halfTo8(0x3C00), 255);
    EXPECT_EQ(halfTo8(0xBC00), 0);
    EXPECT_EQ(halfTo16(0x3800), 32768);
    EXPECT_EQ(halfTo16(0x0001), 2);
    EXPECT_EQ(floatTo8(-0.5f), 0);
    EXPECT_EQ(floatTo8(0.25f), 64);
    EXPECT_EQ(floatTo8(1.5f), 255);
    EXPECT_EQ(floatTo8(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(wordToHalf(1), 0x0000);
    EXPECT_EQ(wordToHalf(3), 0x0200);
    EXPECT_EQ(wordToHalf(65535), 0x3C00);
}

TEST(CpuFeaturesTest, ComputedOnceAndNeverZero)
{
    const std::uint32_t features = Ptv::Surfaces::cpuFeatures();
    // This bit is required on every platform, so the result can never be 0.
    EXPECT_TRUE(features & 0x200u);
#if defined(__x86_64__)
    EXPECT_TRUE(features & 0x8u); // every x86-64 processor has SSE2
#endif
    // Repeated calls must agree, so callers may ask again at any time.
    EXPECT_EQ(Ptv::Surfaces::cpuFeatures(), features);
}
