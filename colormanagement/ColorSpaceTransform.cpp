#include "colormanagement/ColorSpaceTransform.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "colormanagement/GPUShaderPass.h"
#include "colormanagement/PixelRows.h"
#include "core/Sanitizers.h"
#include "image/surfaces/Surface.h"

// ThreadSanitizer does not see the synchronisation inside oneTBB, a library
// not built with it, and its reports that pass through oneTBB are silenced:
// a race between the bodies of a loop run by oneTBB would not be reported.
// In a build with it the rows go to plain threads, whose start and end it
// sees, and races between the bodies are reported.
#if defined(KESTRUNE_THREAD_SANITIZER)
#define PTV_ROWS_ON_PLAIN_THREADS 1
#endif
#ifndef PTV_ROWS_ON_PLAIN_THREADS
#define PTV_ROWS_ON_PLAIN_THREADS 0
#endif

namespace Ptv::ColorManagement {

namespace {

/// Calls `body` (first row, end row) on ranges of rows that together cover
/// 0 to `height` once, in parallel, and returns when all are done.
template <typename Body>
void forEachRowRange(unsigned height, const Body& body)
{
#if PTV_ROWS_ON_PLAIN_THREADS
    // One contiguous range per thread, as the static partitioner makes them;
    // two threads at least, so that bodies overlap on one processor too.
    const unsigned threads = std::min(height, std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
    std::mutex lock;
    std::exception_ptr failure;
    const auto run = [&](unsigned begin, unsigned end) {
        try {
            body(begin, end);
        } catch (...) {
            const std::lock_guard<std::mutex> guard(lock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < threads; ++i) {
        const auto begin = unsigned(std::uint64_t(height) * i / threads);
        const auto end = unsigned(std::uint64_t(height) * (i + 1) / threads);
        try {
            workers.emplace_back(run, begin, end);
        } catch (const std::exception&) {
            run(begin, end); // no thread for it: on the calling one
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    if (failure)
        std::rethrow_exception(failure);
#else
    tbb::parallel_for(
        tbb::blocked_range<unsigned>(0, height, 1),
        [&](const tbb::blocked_range<unsigned>& range) { body(range.begin(), range.end()); },
        tbb::static_partitioner());
#endif
}

} // namespace

bool parallelRowsRunOnPlainThreads()
{
    return PTV_ROWS_ON_PLAIN_THREADS != 0;
}

ColorSpaceTransform::~ColorSpaceTransform() = default;

bool ColorSpaceTransform::needsHighPrecisionInput() const
{
    return true;
}

void ColorSpaceTransform::applyToPixels(std::uint32_t width, std::uint32_t height, PixelFormat format,
                                        AlphaMode alphaMode, std::int64_t rowStride, std::uint8_t* pixels) const
{
    if (isNoOp())
        return;
    if (format == PixelFormat::RGBAFloat && alphaMode == AlphaMode::Straight) {
        apply(width, height, rowStride, reinterpret_cast<float*>(pixels));
        return;
    }
    const Float4 scale = {1.0f, 1.0f, 1.0f, 1.0f};
    const Float4 offset = {0.0f, 0.0f, 0.0f, 0.0f};
    processPixelRows([this, width](float* scratchRow) { apply(width, 1, std::int64_t(width) * 16, scratchRow); },
                     width, height, format, alphaMode, alphaMode, scale, offset, rowStride, pixels);
}

std::shared_ptr<const GPUShaderPass> ColorSpaceTransform::createGPUShaderPass(const GPUShaderPassDesc& desc) const
{
    return buildGPUShaderPass(desc);
}

void parallelApplyTransform(std::uint32_t width, std::uint32_t height, PixelFormat format, AlphaMode alphaMode,
                            std::int64_t rowStride, std::uint8_t* pixels, const ColorSpaceTransform& transform)
{
    forEachRowRange(height, [&](unsigned begin, unsigned end) {
        transform.applyToPixels(width, end - begin, format, alphaMode, rowStride, pixels + std::int64_t(begin) * rowStride);
    });
}

bool parallelApplyTransformToSurface(Ptv::Surfaces::Surface& surface, const ColorSpaceTransform& transform)
{
    const PixelFormat format = pixelFormatOfSurface(surface.desc.format);
    if (!surface.pixels || format == PixelFormat::Invalid)
        return false;
    parallelApplyTransform(surface.desc.width, surface.desc.height, format, alphaModeOfSurface(surface.desc.alphaState),
                           surface.desc.stride, surface.pixels, transform);
    return true;
}

} // namespace Ptv::ColorManagement
