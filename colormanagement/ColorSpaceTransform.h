#pragma once

#include <cstdint>
#include <memory>

#include "colormanagement/PixelFormat.h"

namespace Ptv::Surfaces {
class Surface;
}

namespace Ptv::ColorManagement {

class GPUShaderPass;
struct GPUShaderPassDesc;

/// Turns pixels of one colour space into another. Every transform works in
/// place on rows of float RGBA pixels; `applyToPixels` brings rows of any
/// pixel layout to it. Transforms are immutable and may be applied from
/// several threads at once on disjoint rows.
class ColorSpaceTransform
{
public:
    virtual ~ColorSpaceTransform();
    /// True when the transform leaves every pixel unchanged.
    virtual bool isNoOp() const = 0;
    /// Whether images should be widened (8-bit to 16-bit, 16-bit and half to
    /// float) before this transform runs on them.
    virtual bool needsHighPrecisionInput() const;

protected:
    /// Lets a transform build what it needs before being used by up to
    /// `maxThreads` threads at once.
    virtual void doPrepare(int maxThreads) const = 0;

public:
    /// Transforms `height` rows of `width` float RGBA pixels in place; row i
    /// starts i × rowStrideBytes bytes after `pixels`.
    virtual void apply(std::uint32_t width, std::uint32_t height, std::int64_t rowStrideBytes,
                       float* pixels) const = 0;
    /// The transform as a GLSL shader pass.
    virtual std::shared_ptr<const GPUShaderPass> buildGPUShaderPass(const GPUShaderPassDesc& desc) const = 0;

    void prepare(int maxThreads) const { doPrepare(maxThreads); }
    /// Applies the transform to rows of any layout: nothing for a no-op, float
    /// RGBA with straight alpha directly, everything else row by row through
    /// float RGBA (`processPixelRows`). A format above 18 changes nothing.
    void applyToPixels(std::uint32_t width, std::uint32_t height, PixelFormat format, AlphaMode alphaMode,
                       std::int64_t rowStride, std::uint8_t* pixels) const;
    std::shared_ptr<const GPUShaderPass> createGPUShaderPass(const GPUShaderPassDesc& desc) const;
};

using ColorSpaceTransformCPtr = std::shared_ptr<const ColorSpaceTransform>;

/// Applies a transform to an image in place, rows split over the oneTBB worker
/// threads (grain 1, static partitioner); returns when every row is done. In
/// a build with ThreadSanitizer, which does not see oneTBB's synchronisation,
/// the rows go to plain threads instead, so that races between them are
/// reported (see `parallelRowsRunOnPlainThreads`).
void parallelApplyTransform(std::uint32_t width, std::uint32_t height, PixelFormat format, AlphaMode alphaMode,
                            std::int64_t rowStride, std::uint8_t* pixels, const ColorSpaceTransform& transform);

/// Whether `parallelApplyTransform` runs its rows on plain threads rather
/// than on oneTBB's: true in a build with ThreadSanitizer.
bool parallelRowsRunOnPlainThreads();

/// Applies a transform to a surface in place through `parallelApplyTransform`,
/// with the surface's layout and alpha state translated. A surface without
/// pixels or of a format with no layout (0, above 18) is left untouched and
/// answers false.
bool parallelApplyTransformToSurface(Ptv::Surfaces::Surface& surface, const ColorSpaceTransform& transform);

} // namespace Ptv::ColorManagement
