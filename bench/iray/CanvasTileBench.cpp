// Pixels through the tile interface: writing then reading every pixel of a
// 4096 × 4096 float RGBA buffer through the tile that presents it to the
// renderer (one virtual call per pixel and access), against a plain loop
// writing and reading the same values in the same buffer. The tile should
// stay within 3 times the plain loop.
//
// Run: bench_canvas_tile                 (Google Benchmark runs, then a summary)
//      bench_canvas_tile --summary-only  (the summary alone)
//      bench_canvas_tile --once=CASE:N   (one timed run of an N × N buffer)

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <benchmark/benchmark.h>

#include "bench/support/BenchSupport.h"
#include "iray/scene/Canvas.h"
#include "iray/scene/IRayCanvas.h"

namespace {

using Ptv::IRay::Canvas;

constexpr int side = 4096;

Canvas::SPtr colourBuffer(int n)
{
    const Canvas::SPtr buffer = Canvas::create(Ptv::IRay::KindResultFp, std::uint64_t(n), std::uint64_t(n));
    if (!buffer) {
        std::fprintf(stderr, "no buffer of %d x %d\n", n, n);
        std::exit(1);
    }
    // Touch every page first: the timed loops compare pixel access, not the
    // first mapping of the memory.
    std::memset(buffer->getPixels(), 0, buffer->byteSize());
    return buffer;
}

/// Ends the process unless the sum is that of the values written: blue and
/// alpha give 1.5 a pixel, red and green cycle through 0 to 1 in 256 steps.
void checkSum(double sum, int n)
{
    const double pixels = double(n) * double(n);
    const double expected = pixels * 1.5 + pixels; // the mean of each cycling channel is 0.5
    if (std::abs(sum - expected) > expected * 1e-3) {
        std::fprintf(stderr, "wrong pixel sum %f, expected %f\n", sum, expected);
        std::exit(1);
    }
}

double throughTile(int n)
{
    const Canvas::SPtr buffer = colourBuffer(n);
    const rsdk::Handle<Ptv::IRay::IRayCanvas> canvas(new Ptv::IRay::IRayCanvas(buffer));
    const rsdk::Handle<rsdk::ITile> tile(canvas->get_tile(0));
    const auto w = static_cast<std::uint32_t>(n);
    Ptv::Bench::TimedRegion timed;
    for (std::uint32_t y = 0; y < w; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const float value[4] = {float(x & 255) / 255.0f, float(y & 255) / 255.0f, 0.5f, 1.0f};
            tile->set_pixel(x, y, value);
        }
    }
    double sum = 0.0;
    for (std::uint32_t y = 0; y < w; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            float value[4];
            tile->get_pixel(x, y, value);
            sum += double(value[0]) + value[1] + value[2] + value[3];
        }
    }
    const double seconds = timed.seconds();
    benchmark::DoNotOptimize(sum);
    checkSum(sum, n);
    return seconds;
}

double plainLoop(int n)
{
    const Canvas::SPtr buffer = colourBuffer(n);
    float* pixels = reinterpret_cast<float*>(buffer->getPixels());
    const auto w = static_cast<std::size_t>(n);
    Ptv::Bench::TimedRegion timed;
    for (std::size_t y = 0; y < w; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            float* pixel = pixels + (x + y * w) * 4;
            pixel[0] = float(x & 255) / 255.0f;
            pixel[1] = float(y & 255) / 255.0f;
            pixel[2] = 0.5f;
            pixel[3] = 1.0f;
        }
    }
    benchmark::ClobberMemory();
    double sum = 0.0;
    for (std::size_t y = 0; y < w; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            const float* pixel = pixels + (x + y * w) * 4;
            sum += double(pixel[0]) + pixel[1] + pixel[2] + pixel[3];
        }
    }
    const double seconds = timed.seconds();
    benchmark::DoNotOptimize(sum);
    checkSum(sum, n);
    return seconds;
}

void BM_ThroughTile(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, throughTile);
}
BENCHMARK(BM_ThroughTile)->Arg(side)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainLoop(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, plainLoop);
}
BENCHMARK(BM_PlainLoop)->Arg(side)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"tile", [](int n) { throughTile(n); }}, {"plain", [](int n) { plainLoop(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    const double tile = Ptv::Bench::leastOf(3, [] { return throughTile(side); });
    const double plain = Ptv::Bench::leastOf(3, [] { return plainLoop(side); });
    std::printf("4096 x 4096 float RGBA   tile: %8.2f ms   plain loop: %8.2f ms   ratio %.2f (limit 3)\n",
                tile * 1000, plain * 1000, tile / plain);
    return 0;
}
