#pragma once

#include <cstdint>
#include <functional>

#include "colormanagement/PixelFormat.h"

namespace Ptv::ColorManagement {

/// Brings `height` rows of `width` pixels of `format` (row r at pixels +
/// r × rowStride) to `rowOperation` as rows of float RGBA working pixels and
/// back, in place. Each working pixel is bounded below (colour to -FLT_MAX,
/// alpha to 0), unpremultiplied when `inputAlphaMode` is premultiplied and the
/// layout has alpha, scaled and offset lane by lane, clamped (colour to
/// [0, FLT_MAX], alpha to [0, 1]); the row operation then runs once on the
/// scratch row (also for a width of 0), and the row is premultiplied again
/// when `outputAlphaMode` asks for it and packed back. A format above 18 does
/// nothing. One scratch block is allocated per call (std::bad_alloc before any
/// pixel is touched); an exception from the row operation leaves the rows not
/// yet packed unchanged.
void processPixelRows(const std::function<void(float* scratchRow)>& rowOperation, std::uint32_t width,
                      std::uint32_t height, PixelFormat format, AlphaMode inputAlphaMode, AlphaMode outputAlphaMode,
                      const Float4& scale, const Float4& offset, std::int64_t rowStride, std::uint8_t* pixels);

} // namespace Ptv::ColorManagement
