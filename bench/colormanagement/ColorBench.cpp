// Display kernels on a 4096 x 4096 buffer of every pixel layout against a
// plain scalar loop of the same formula over the same bytes and a memcpy of
// them (target: the grey and RGBA kernels at least twice the scalar speed); pixel format
// conversion, dithering and the parallel colour transform of a 4096 x 4096
// surface. Prints MB/s per layout and per conversion after the benchmarks.
#include "bench/support/BenchSupport.h"
#include "colormanagement/ColorSpaceTransform.h"
#include "colormanagement/displaykernels/DisplayKernels.h"
#include "image/surfaces/HalfFloat.h"
#include "image/surfaces/Surface.h"

#include <benchmark/benchmark.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace Ptv::Bench;
using namespace Ptv::ColorManagement;

namespace {

// Width and height in pixels of each image here. The largest layout, RGBAFloat at 16 bytes per
// pixel, takes 4096 * 4096 * 16 = 268435456 bytes per buffer, and the display benchmark holds
// three buffers at once.
constexpr std::uint32_t Side = 4096;

// Describes how one pixel layout is stored, so that the test data and the scalar loop can be
// chosen without a case per layout.
struct LayoutInfo
{
    const char* name;
    unsigned componentBytes; // 1, 2 (word or half), 4
    // Tells the two kinds of 2-byte component apart: half float when true, 16-bit integer when
    // false. It is false for the 4-byte floats too.
    bool half;
    unsigned channels;
};

// The index is the layout's code: it is cast to PixelFormat for the kernel and compared with
// literal numbers in scalarDisplayFormula and isGreyOrRgba. A row moved or inserted here would
// pair a kernel with the wrong scalar loop.
const LayoutInfo Layouts[19] = {
    {"Gray8", 1, false, 1},         {"GrayAlpha8", 1, false, 2},    {"RGB8", 1, false, 3},
    {"BGR8", 1, false, 3},          {"RGBA8", 1, false, 4},         {"BGRA8", 1, false, 4},
    {"BGRA8 (6)", 1, false, 4},     {"Gray16", 2, false, 1},        {"GrayAlpha16", 2, false, 2},
    {"RGB16", 2, false, 3},         {"RGBA16", 2, false, 4},        {"GrayHalf", 2, true, 1},
    {"GrayAlphaHalf", 2, true, 2},  {"RGBHalf", 2, true, 3},        {"RGBAHalf", 2, true, 4},
    {"GrayFloat", 4, false, 1},     {"GrayAlphaFloat", 4, false, 2}, {"RGBFloat", 4, false, 3},
    {"RGBAFloat", 4, false, 4}};

// Indexed by lane (R, G, B, A), not by the order of the components in memory. Alpha keeps a factor
// of 1, so only the colours are darkened.
const float Scale[4] = {0.75f, 0.75f, 0.75f, 1.0f};
const float Offset[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// Builds tightly packed rows of test data for a layout code, which must be below 19. Floats and
// halves repeat 0, 0.001 up to 0.999, so they stay finite and within 0 to 1.
std::vector<std::uint8_t> bufferFor(unsigned code)
{
    const LayoutInfo& l = Layouts[code];
    std::vector<std::uint8_t> bytes(std::size_t(Side) * Side * l.componentBytes * l.channels);
    if (l.componentBytes == 4) {
        auto* f = reinterpret_cast<float*>(bytes.data());
        for (std::size_t i = 0; i < bytes.size() / 4; ++i)
            f[i] = float(i % 1000) * 0.001f;
    } else if (l.half) {
        auto* h = reinterpret_cast<std::uint16_t*>(bytes.data());
        for (std::size_t i = 0; i < bytes.size() / 2; ++i)
            h[i] = Ptv::Surfaces::floatToHalf(float(i % 1000) * 0.001f);
    } else {
        // 16-bit integer layouts are filled here too, byte by byte. As 13 is odd, the product
        // modulo 256 runs through all 256 byte values before it repeats.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 13);
    }
    return bytes;
}

// The reference: the display formula of the RGBA view with straight alpha
// and no colour-space transform, written as a plain scalar loop over the
// components the layout stores (what the output depends on): each one
// unpacked to float, then the sanitising floor, scale, offset and clamp of
// its lane (R for grey, A for alpha), and packed back. This benchmark is
// compiled without automatic vectorisation (bench/CMakeLists.txt): the loop
// stands for the scalar form of the kernel.
float scalarMax(float x, float bound)
{
    // The order of the operands matters for NaN: the comparison is false, so a NaN in x gives the
    // bound. The floor in scalarDisplayLoop relies on this to remove NaN.
    return x > bound ? x : bound;
}

float scalarMin(float x, float bound)
{
    return x < bound ? x : bound;
}

// Reads one component as float. Integers are scaled by their inverse factor, halves are expanded
// and floats pass unchanged; the half flag only matters for 2-byte components.
template <typename Component>
float unpackComponent(const std::uint8_t* p, bool half)
{
    Component c;
    std::memcpy(&c, p, sizeof c);
    if constexpr (sizeof(Component) == 1)
        return float(c) * Ptv::Surfaces::SampleRules::InvByte;
    else if constexpr (sizeof(Component) == 2)
        return half ? Ptv::Surfaces::halfToFloat(c) : float(c) * Ptv::Surfaces::SampleRules::InvWord;
    else
        return c;
}

// The inverse of unpackComponent. Integers are clamped to 0 to 1 before the cast, since converting
// a float outside the integer's range is undefined, and the cast drops the fraction: 0.5 * 255 =
// 127.5 is stored as 127. Halves and floats are not clamped here.
template <typename Component>
void packComponent(std::uint8_t* p, float v, bool half)
{
    Component c;
    if constexpr (sizeof(Component) == 1)
        c = Component(std::int32_t(scalarMax(scalarMin(v, 1.0f), 0.0f) * 255.0f));
    else if constexpr (sizeof(Component) == 2)
        c = half ? Ptv::Surfaces::floatToHalf(v)
                 : Component(std::int32_t(scalarMax(scalarMin(v, 1.0f), 0.0f) * 65535.0f));
    else
        c = v;
    std::memcpy(p, &c, sizeof c);
}

// Works in place. The size is in bytes and must be a whole number of pixels, because the loop
// steps by pixel over a count of components and has no case for a remainder.
template <typename Component>
void scalarDisplayLoop(const LayoutInfo& l, bool blueFirst, std::uint8_t* bytes, std::size_t size)
{
    // Only alpha has a real range of 0 to 1. Colours are bounded by the finite float limits, so
    // values above 1 survive in half and float layouts; negative ones become 0 in the last clamp.
    const float floor[4] = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(), 0.0f};
    const float ceiling[4] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::max(), 1.0f};
    // The lane of each stored component.
    unsigned lanes[4] = {0, 1, 2, 3};
    // The second component of a grey and alpha pixel is alpha, so it must take lane 3 with its own
    // scale and bounds, not the green lane.
    if (l.channels == 2)
        lanes[1] = 3;
    // Gives lanes 2, 1, 0, 3 for blue-first storage. The three colour lanes have equal factors at
    // present, so the swap changes the result only once Scale or Offset differ between red and
    // blue.
    if (blueFirst)
        std::swap(lanes[0], lanes[2]);
    const unsigned channels = l.channels;
    const std::size_t count = size / sizeof(Component);
    for (std::size_t i = 0; i < count; i += channels) {
        std::uint8_t* p = bytes + i * sizeof(Component);
        for (unsigned k = 0; k < channels; ++k) {
            const unsigned lane = lanes[k];
            // A stored float of 0.4 in a colour lane gives 0.4 * 0.75 + 0 = 0.3. A NaN becomes the
            // lowest float here and then 0 in the clamp below.
            const float v = scalarMax(unpackComponent<Component>(p, l.half), floor[lane]) * Scale[lane] + Offset[lane];
            packComponent<Component>(p, scalarMax(scalarMin(v, ceiling[lane]), 0.0f), l.half);
            p += sizeof(Component);
        }
    }
}

// Picks the loop by component size. Halves and 16-bit integers share the uint16_t loop, which
// tells them apart by the layout's half flag.
void scalarDisplayFormula(unsigned code, std::uint8_t* bytes, std::size_t size)
{
    const LayoutInfo& l = Layouts[code];
    // The codes of BGR8 and the two BGRA8 rows of Layouts.
    const bool blueFirst = code == 3 || code == 5 || code == 6;
    if (l.componentBytes == 1)
        scalarDisplayLoop<std::uint8_t>(l, blueFirst, bytes, size);
    else if (l.componentBytes == 2)
        scalarDisplayLoop<std::uint16_t>(l, blueFirst, bytes, size);
    else
        scalarDisplayLoop<float>(l, blueFirst, bytes, size);
}

// The grey and RGBA layouts, whose kernels are held to twice the speed of the
// scalar loop.
bool isGreyOrRgba(unsigned code)
{
    // The blue-first four-channel codes 5 and 6 count as RGBA. Grey with alpha and three-channel
    // layouts are measured as well, but get no verdict in the table.
    return code == 0 || code == 4 || code == 5 || code == 6 || code == 7 || code == 10 || code == 11 || code == 14
           || code == 15 || code == 18;
}

// Best seconds of each of the three loops. The start value is far above a real run, so the first
// measurement replaces it.
struct DisplayTimes
{
    double kernel = 1e9;
    double scalar = 1e9;
    double copy = 1e9;
};

// Keyed by layout code; the ordered map makes the table print in the order of Layouts, with the
// codes that were run.
std::map<unsigned, DisplayTimes> g_display;
std::map<unsigned, std::size_t> g_displayBytes;

// Times the kernel, the scalar loop and the memcpy in turn within each iteration, so that a change
// in the machine's load touches all three. Only the kernel's time goes to the benchmark library;
// the others are kept for the table in main.
void BM_DisplayKernelAgainstScalarLoop(benchmark::State& state)
{
    const unsigned code = unsigned(state.range(0));
    std::vector<std::uint8_t> ours = bufferFor(code);
    // A separate copy of the same bytes. Kernel and scalar loop both write in place, so each
    // buffer is darkened once per iteration and both loops meet input with the same number of
    // passes behind it.
    std::vector<std::uint8_t> reference = ours;
    std::vector<std::uint8_t> copy(ours.size());
    const std::int64_t stride = std::int64_t(ours.size() / Side);
    DisplayTimes& times = g_display[code];
    for (auto _ : state) {
        const double oursSeconds = secondsOf([&] {
            displayPixelRowsRGBA(nullptr, Side, Side, PixelFormat(code), AlphaMode::Straight, AlphaMode::Straight,
                                 Scale, Offset, stride, ours.data());
        });
        state.SetIterationTime(oursSeconds);
        times.kernel = std::min(times.kernel, oursSeconds);
        times.scalar = std::min(times.scalar, secondsOf([&] { scalarDisplayFormula(code, reference.data(), reference.size()); }));
        // Makes the result count as used, so that the compiler cannot drop the timed work.
        benchmark::DoNotOptimize(reference.data());
        times.copy = std::min(times.copy, secondsOf([&] { std::memcpy(copy.data(), reference.data(), copy.size()); }));
        benchmark::DoNotOptimize(copy.data());
    }
    g_displayBytes[code] = ours.size();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(ours.size()));
    state.SetLabel(Layouts[code].name);
}

// The range includes 18 and must cover the rows of Layouts. Manual time is needed because an
// iteration also runs the scalar loop and the memcpy, which would otherwise count as kernel time.
BENCHMARK(BM_DisplayKernelAgainstScalarLoop)->DenseRange(0, 18)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

using namespace Ptv::Surfaces;

struct ConversionCase
{
    const char* name;
    SurfaceFormat from;
    SurfaceFormat to;
    // Handed to the conversion as its last argument: 255 in the dithered cases, 0 in the others.
    std::uint8_t mask;
};

// The index of a row is used by the Arg and DenseRange registrations, by both result maps and by
// sourceBytes in main; all of them have to follow a change of the order or number of rows.
const ConversionCase Conversions[] = {
    {"RGBA8 -> RGBAFloat", RGBA8, RGBAFloat, 0},      {"RGBAFloat -> RGBA8", RGBAFloat, RGBA8, 0},
    {"RGBAFloat -> BGRA8 dithered", RGBAFloat, BGRA8, 255}, {"RGBA16 -> RGBA8 dithered", RGBA16, RGBA8, 255},
    {"RGBAFloat -> RGBAHalf dithered", RGBAFloat, RGBAHalf, 255}, {"BGRA8 -> RGBA16", BGRA8, RGBA16, 0},
    {"RGBAHalf -> RGBAFloat", RGBAHalf, RGBAFloat, 0}, {"RGB8 -> Gray8", RGB8, Gray8, 0}};

std::map<int, double> g_conversionSeconds;
std::map<int, double> g_conversionParallelSeconds;

// Fills a surface by component type; integer formats of 8 and 16 bits get a byte pattern. The
// period of 997 is odd, so in a four-channel format each channel meets all 997 values, not just
// every fourth one.
Surface::SPtr sourceSurface(SurfaceFormat format)
{
    auto surface = makeSharedSurface(Surface(SurfaceDesc(Side, Side, format), 64));
    if (componentType(format) == ComponentFloat) {
        auto* f = reinterpret_cast<float*>(surface->pixels);
        for (std::size_t i = 0; i < surface->byteSize() / 4; ++i)
            f[i] = float(i % 997) / 997.0f;
    } else if (componentType(format) == ComponentHalf) {
        auto* h = reinterpret_cast<std::uint16_t*>(surface->pixels);
        for (std::size_t i = 0; i < surface->byteSize() / 2; ++i)
            h[i] = Ptv::Surfaces::floatToHalf(float(i % 997) / 997.0f);
    } else {
        for (std::size_t i = 0; i < surface->byteSize(); ++i)
            surface->pixels[i] = std::uint8_t(i * 7);
    }
    return surface;
}

void BM_Conversion(benchmark::State& state)
{
    const ConversionCase& c = Conversions[state.range(0)];
    const auto source = sourceSurface(c.from);
    // Kept outside the loop so that later iterations convert into the same surface. With the best
    // time taken, a one-off cost of the first pass does not decide the result.
    Surface target;
    double bestSeconds = 1e9;
    for (auto _ : state) {
        const double seconds = secondsOf([&] { source->convertTo(target, c.to, c.mask); });
        bestSeconds = std::min(bestSeconds, seconds);
        state.SetIterationTime(seconds);
    }
    g_conversionSeconds[int(state.range(0))] = bestSeconds;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source->byteSize()));
    state.SetLabel(c.name);
}

BENCHMARK(BM_Conversion)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The conversions are sequential; a caller can split a surface into bands of
// rows (views) and convert them on the oneTBB threads. Dithering diffuses its
// error over rows and is left out.
void BM_ConversionInBands(benchmark::State& state)
{
    const ConversionCase& c = Conversions[state.range(0)];
    const auto source = sourceSurface(c.from);
    // Allocated in full before the timing, since the bands write into views of it.
    Surface target(SurfaceDesc(Side, Side, c.to), 64);
    double bestSeconds = 1e9;
    for (auto _ : state) {
        const double seconds = secondsOf([&] {
            // A range of 64 rows or fewer is not split further, which keeps the work per task well
            // above the cost of scheduling it. The call returns when all bands are done, so the
            // time covers the whole surface.
            tbb::parallel_for(tbb::blocked_range<std::uint32_t>(0, Side, 64),
                              [&](const tbb::blocked_range<std::uint32_t>& rows) {
                                  // Source and target views cover the same rows, and the ranges do
                                  // not overlap, so no two threads write the same row.
                                  const Surface in = source->subSurface(0, rows.begin(), Side, rows.size());
                                  Surface out = target.subSurface(0, rows.begin(), Side, rows.size());
                                  const std::uint8_t none = 0;
                                  in.convertPixels(out, c.to, none);
                              });
        });
        bestSeconds = std::min(bestSeconds, seconds);
        state.SetIterationTime(seconds);
    }
    g_conversionParallelSeconds[int(state.range(0))] = bestSeconds;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source->byteSize()));
    state.SetLabel(c.name);
}

// Leaves out 2, 3 and 4, the dithered rows of Conversions; the table shows only the one-thread
// rate for them.
BENCHMARK(BM_ConversionInBands)->Arg(0)->Arg(1)->Arg(5)->Arg(6)->Arg(7)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A colour-space transform (a matrix and a power per row) over a 4096 x 4096
// RGBA8 image: one thread against the oneTBB parallel application.
class MatrixTransform : public ColorSpaceTransform
{
public:
    bool isNoOp() const override { return false; }
    // Keeps no state, so several threads may run it at once on different rows. The weights of each
    // output sum to 1 (0.8 + 0.15 + 0.05), so a grey pixel stays grey up to rounding; alpha is
    // left alone.
    void apply(std::uint32_t width, std::uint32_t height, std::int64_t stride, float* pixels) const override
    {
        for (std::uint32_t y = 0; y < height; ++y) {
            // The stride is in bytes, so the row offset is added to a byte pointer before the cast
            // back to float.
            float* p = reinterpret_cast<float*>(reinterpret_cast<std::uint8_t*>(pixels) + std::int64_t(y) * stride);
            for (std::uint32_t x = 0; x < width; ++x, p += 4) {
                // All three inputs are read before the first write, because each output depends on
                // all of them and the pixel is overwritten in place.
                const float r = p[0], g = p[1], b = p[2];
                p[0] = 0.8f * r + 0.15f * g + 0.05f * b;
                p[1] = 0.1f * r + 0.85f * g + 0.05f * b;
                p[2] = 0.02f * r + 0.08f * g + 0.9f * b;
            }
        }
    }
    std::shared_ptr<const Ptv::ColorManagement::GPUShaderPass>
    buildGPUShaderPass(const Ptv::ColorManagement::GPUShaderPassDesc&) const override
    {
        // There is no GPU form of this transform; the benchmark applies it on the processor only.
        return nullptr;
    }

protected:
    // Nothing to prepare: the coefficients are constants in apply.
    void doPrepare(int) const override {}
};

// Best seconds of each form; 0 means that it was not run, and main then leaves out the line
// comparing the two.
double g_transformSerial = 0;
double g_transformParallel = 0;

void BM_TransformRGBA8(benchmark::State& state)
{
    const bool parallel = state.range(0) != 0;
    // Code 4 is RGBA8 in Layouts and has to agree with the PixelFormat and the row stride of Side
    // * 4 = 16384 bytes passed below.
    std::vector<std::uint8_t> image = bufferFor(4);
    const MatrixTransform transform;
    double bestSeconds = 1e9;
    for (auto _ : state) {
        const double seconds = secondsOf([&] {
            if (parallel)
                parallelApplyTransform(Side, Side, PixelFormat::RGBA8, AlphaMode::Premultiplied, Side * 4,
                                       image.data(), transform);
            else
                transform.applyToPixels(Side, Side, PixelFormat::RGBA8, AlphaMode::Premultiplied, Side * 4,
                                        image.data());
        });
        bestSeconds = std::min(bestSeconds, seconds);
        state.SetIterationTime(seconds);
    }
    (parallel ? g_transformParallel : g_transformSerial) = bestSeconds;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(image.size()));
    state.SetLabel(parallel ? "parallel (oneTBB)" : "one thread");
}

BENCHMARK(BM_TransformRGBA8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Decimal megabytes: 67108864 bytes in 0.01 s give about 6711 MB/s. A time of zero gives 0 instead
// of a division by zero.
double megabytesPerSecond(std::size_t bytes, double seconds)
{
    return seconds > 0 ? double(bytes) / seconds / 1e6 : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    runBenchmarks(argc, argv);

    if (!g_display.empty()) {
        std::printf("\nDisplay kernels, RGBA view, straight alpha, 4096 x 4096, in place (MB/s of the buffer, best of\n"
                    "the runs); speed-up over the scalar loop of the same formula; the kernel's rate as a share of a\n"
                    "memcpy of the same bytes:\n");
        std::printf("%-4s %-15s %10s %10s %10s %8s %7s  %s\n", "code", "layout", "kernel", "scalar", "memcpy",
                    "speed-up", "memcpy", "target >= 2 (grey, RGBA)");
        for (const auto& [code, times] : g_display) {
            const std::size_t bytes = g_displayBytes[code];
            // Ratios of times, not of rates: 20 ms scalar against 8 ms kernel is a speed-up of
            // 2.5, and a memcpy of 4 ms makes the kernel's share 50%.
            const double speedUp = times.scalar / times.kernel;
            std::printf("%-4u %-15s %10.0f %10.0f %10.0f %8.2f %6.0f%%  %s\n", code, Layouts[code].name,
                        megabytesPerSecond(bytes, times.kernel), megabytesPerSecond(bytes, times.scalar),
                        megabytesPerSecond(bytes, times.copy), speedUp, 100.0 * times.copy / times.kernel,
                        !isGreyOrRgba(code) ? "" : speedUp >= 2.0 ? "met" : "MISSED");
        }
    }
    // Bytes per pixel of the source format of each row of Conversions, in the same order.
    const double sourceBytes[] = {4.0, 16.0, 16.0, 8.0, 16.0, 4.0, 8.0, 3.0};
    if (!g_conversionSeconds.empty()) {
        std::printf("\nPixel format conversion, 4096 x 4096 (MB/s of the source), one thread / bands on oneTBB:\n");
        for (const auto& [index, seconds] : g_conversionSeconds) {
            const std::size_t bytes = std::size_t(sourceBytes[index] * Side * Side);
            std::printf("%-32s %8.0f", Conversions[index].name, megabytesPerSecond(bytes, seconds));
            // Looked up with find, since operator[] would add an entry of zero seconds for a case
            // that has no banded run.
            const auto parallel = g_conversionParallelSeconds.find(index);
            if (parallel != g_conversionParallelSeconds.end())
                std::printf(" / %8.0f", megabytesPerSecond(bytes, parallel->second));
            std::printf("\n");
        }
    }
    if (g_transformSerial > 0 && g_transformParallel > 0)
        std::printf("\nColour transform of RGBA8 4096 x 4096: one thread %.0f MB/s, parallel %.0f MB/s\n",
                    megabytesPerSecond(std::size_t(Side) * Side * 4, g_transformSerial),
                    megabytesPerSecond(std::size_t(Side) * Side * 4, g_transformParallel));
    return 0;
}
