#include "colormanagement/ColorSpaceTransform.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "colormanagement/GPUShaderPass.h"
#include "colormanagement/PixelRows.h"
#include "image/surfaces/Surface.h"

namespace Ptv::ColorManagement {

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
    tbb::parallel_for(
        tbb::blocked_range<unsigned>(0, height, 1),
        [&](const tbb::blocked_range<unsigned>& range) {
            transform.applyToPixels(width, range.end() - range.begin(), format, alphaMode, rowStride,
                                    pixels + std::int64_t(range.begin()) * rowStride);
        },
        tbb::static_partitioner());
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
