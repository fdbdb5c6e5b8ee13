// Display kernels on a 4096 x 4096 buffer of every pixel layout against a
// plain scalar copy-and-scale loop over the same bytes; pixel format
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
#include <map>
#include <string>
#include <vector>

using namespace Ptv::Bench;
using namespace Ptv::ColorManagement;

namespace {

constexpr std::uint32_t Side = 4096;

struct LayoutInfo
{
    const char* name;
    unsigned componentBytes; // 1, 2 (word or half), 4
    bool half;
    unsigned channels;
};

const LayoutInfo Layouts[19] = {
    {"Gray8", 1, false, 1},         {"GrayAlpha8", 1, false, 2},    {"RGB8", 1, false, 3},
    {"BGR8", 1, false, 3},          {"RGBA8", 1, false, 4},         {"BGRA8", 1, false, 4},
    {"BGRA8 (6)", 1, false, 4},     {"Gray16", 2, false, 1},        {"GrayAlpha16", 2, false, 2},
    {"RGB16", 2, false, 3},         {"RGBA16", 2, false, 4},        {"GrayHalf", 2, true, 1},
    {"GrayAlphaHalf", 2, true, 2},  {"RGBHalf", 2, true, 3},        {"RGBAHalf", 2, true, 4},
    {"GrayFloat", 4, false, 1},     {"GrayAlphaFloat", 4, false, 2}, {"RGBFloat", 4, false, 3},
    {"RGBAFloat", 4, false, 4}};

const float Scale[4] = {0.75f, 0.75f, 0.75f, 1.0f};
const float Offset[4] = {0.0f, 0.0f, 0.0f, 0.0f};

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
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 13);
    }
    return bytes;
}

// The reference: every component read, taken to float, scaled, clamped where
// the layout stores integers, and written back, in one plain loop.
void scalarCopyAndScale(unsigned code, std::uint8_t* bytes, std::size_t size)
{
    const LayoutInfo& l = Layouts[code];
    const std::size_t components = size / l.componentBytes;
    const unsigned channels = l.channels;
    if (l.componentBytes == 1) {
        for (std::size_t i = 0; i < components; ++i) {
            const float v = float(bytes[i]) * (1.0f / 255.0f) * Scale[i % channels];
            bytes[i] = std::uint8_t(std::min(std::max(v, 0.0f), 1.0f) * 255.0f);
        }
    } else if (l.half) {
        auto* h = reinterpret_cast<std::uint16_t*>(bytes);
        for (std::size_t i = 0; i < components; ++i)
            h[i] = Ptv::Surfaces::floatToHalf(Ptv::Surfaces::halfToFloat(h[i]) * Scale[i % channels]);
    } else if (l.componentBytes == 2) {
        auto* w = reinterpret_cast<std::uint16_t*>(bytes);
        for (std::size_t i = 0; i < components; ++i) {
            const float v = float(w[i]) * (1.0f / 65535.0f) * Scale[i % channels];
            w[i] = std::uint16_t(std::min(std::max(v, 0.0f), 1.0f) * 65535.0f);
        }
    } else {
        auto* f = reinterpret_cast<float*>(bytes);
        for (std::size_t i = 0; i < components; ++i)
            f[i] = f[i] * Scale[i % channels];
    }
}

std::map<unsigned, std::vector<PairedTimes>> g_display;
std::map<unsigned, std::size_t> g_displayBytes;

void BM_DisplayKernelAgainstScalarLoop(benchmark::State& state)
{
    const unsigned code = unsigned(state.range(0));
    std::vector<std::uint8_t> ours = bufferFor(code);
    std::vector<std::uint8_t> reference = ours;
    const std::int64_t stride = std::int64_t(ours.size() / Side);
    for (auto _ : state) {
        const double oursSeconds = secondsOf([&] {
            displayPixelRowsRGBA(nullptr, Side, Side, PixelFormat(code), AlphaMode::Straight, AlphaMode::Straight,
                                 Scale, Offset, stride, ours.data());
        });
        state.SetIterationTime(oursSeconds);
        const double referenceSeconds = secondsOf([&] { scalarCopyAndScale(code, reference.data(), reference.size()); });
        benchmark::DoNotOptimize(reference.data());
        g_display[code].push_back({oursSeconds, referenceSeconds});
    }
    g_displayBytes[code] = ours.size();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(ours.size()));
    state.SetLabel(Layouts[code].name);
}

BENCHMARK(BM_DisplayKernelAgainstScalarLoop)->DenseRange(0, 18)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

using namespace Ptv::Surfaces;

struct ConversionCase
{
    const char* name;
    SurfaceFormat from;
    SurfaceFormat to;
    std::uint8_t mask;
};

const ConversionCase Conversions[] = {
    {"RGBA8 -> RGBAFloat", RGBA8, RGBAFloat, 0},      {"RGBAFloat -> RGBA8", RGBAFloat, RGBA8, 0},
    {"RGBAFloat -> BGRA8 dithered", RGBAFloat, BGRA8, 255}, {"RGBA16 -> RGBA8 dithered", RGBA16, RGBA8, 255},
    {"RGBAFloat -> RGBAHalf dithered", RGBAFloat, RGBAHalf, 255}, {"BGRA8 -> RGBA16", BGRA8, RGBA16, 0},
    {"RGBAHalf -> RGBAFloat", RGBAHalf, RGBAFloat, 0}, {"RGB8 -> Gray8", RGB8, Gray8, 0}};

std::map<int, double> g_conversionSeconds;
std::map<int, double> g_conversionParallelSeconds;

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
    Surface target(SurfaceDesc(Side, Side, c.to), 64);
    double bestSeconds = 1e9;
    for (auto _ : state) {
        const double seconds = secondsOf([&] {
            tbb::parallel_for(tbb::blocked_range<std::uint32_t>(0, Side, 64),
                              [&](const tbb::blocked_range<std::uint32_t>& rows) {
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

BENCHMARK(BM_ConversionInBands)->Arg(0)->Arg(1)->Arg(5)->Arg(6)->Arg(7)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A colour-space transform (a matrix and a power per row) over a 4096 x 4096
// RGBA8 image: one thread against the oneTBB parallel application.
class MatrixTransform : public ColorSpaceTransform
{
public:
    bool isNoOp() const override { return false; }
    void apply(std::uint32_t width, std::uint32_t height, std::int64_t stride, float* pixels) const override
    {
        for (std::uint32_t y = 0; y < height; ++y) {
            float* p = reinterpret_cast<float*>(reinterpret_cast<std::uint8_t*>(pixels) + std::int64_t(y) * stride);
            for (std::uint32_t x = 0; x < width; ++x, p += 4) {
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
        return nullptr;
    }

protected:
    void doPrepare(int) const override {}
};

double g_transformSerial = 0;
double g_transformParallel = 0;

void BM_TransformRGBA8(benchmark::State& state)
{
    const bool parallel = state.range(0) != 0;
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
        std::printf("\nDisplay kernels, RGBA view, 4096 x 4096, in place (MB/s of the buffer):\n");
        std::printf("%-4s %-15s %10s %10s %7s  %s\n", "code", "layout", "kernel", "scalar", "ratio", "target <= 2");
        for (const auto& [code, pairs] : g_display) {
            const double ours = best(pairs, &PairedTimes::ours);
            const double reference = best(pairs, &PairedTimes::reference);
            const double ratio = medianRatio(pairs);
            std::printf("%-4u %-15s %10.0f %10.0f %7.2f  %s\n", code, Layouts[code].name,
                        megabytesPerSecond(g_displayBytes[code], ours),
                        megabytesPerSecond(g_displayBytes[code], reference), ratio, ratio <= 2.0 ? "met" : "MISSED");
        }
    }
    const double sourceBytes[] = {4.0, 16.0, 16.0, 8.0, 16.0, 4.0, 8.0, 3.0};
    if (!g_conversionSeconds.empty()) {
        std::printf("\nPixel format conversion, 4096 x 4096 (MB/s of the source), one thread / bands on oneTBB:\n");
        for (const auto& [index, seconds] : g_conversionSeconds) {
            const std::size_t bytes = std::size_t(sourceBytes[index] * Side * Side);
            std::printf("%-32s %8.0f", Conversions[index].name, megabytesPerSecond(bytes, seconds));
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
