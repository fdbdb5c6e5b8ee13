#pragma once

#include <cstdint>

#include "colormanagement/PixelFormat.h"

namespace Ptv::ColorManagement {

class DisplayTransform;

/// What a display transform hands through a view entry to its kernel: the
/// display transform (through which the kernel reaches its colour-space
/// transform, once per row) and the row width. The Alpha view never reads it.
struct DisplayRowTransform
{
    const DisplayTransform* displayTransform = nullptr;
    const std::uint32_t* width = nullptr;
};

/// The display entry of one channel view: runs the display pipeline over a
/// buffer in place. Per row it unpacks the pixels of `format` into float
/// RGBA, undoes premultiplied input alpha, applies the view's swizzle, the
/// scale (exposure already folded into R, G and B) and the offset, clamps
/// (colour to [0, FLT_MAX], alpha to [0, 1]), runs the display transform's
/// colour-space transform over the row (not in the Alpha view), premultiplies
/// when the output asks for it and packs back. A format above 18 returns at
/// once without allocating; otherwise one scratch row of 16 × (width + 1)
/// bytes is taken and given back, also when the colour-space transform throws.
template <ChannelView View>
void applyDisplayView(const DisplayRowTransform* record, std::uint32_t width, std::uint32_t height,
                      PixelFormat format, AlphaMode inputAlphaMode, AlphaMode outputAlphaMode, const float* scale,
                      const float* offset, std::int64_t stride, std::uint8_t* pixels);

extern template void applyDisplayView<ChannelView::RGBA>(const DisplayRowTransform*, std::uint32_t, std::uint32_t,
                                                          PixelFormat, AlphaMode, AlphaMode, const float*,
                                                          const float*, std::int64_t, std::uint8_t*);
extern template void applyDisplayView<ChannelView::R>(const DisplayRowTransform*, std::uint32_t, std::uint32_t,
                                                       PixelFormat, AlphaMode, AlphaMode, const float*, const float*,
                                                       std::int64_t, std::uint8_t*);
extern template void applyDisplayView<ChannelView::G>(const DisplayRowTransform*, std::uint32_t, std::uint32_t,
                                                       PixelFormat, AlphaMode, AlphaMode, const float*, const float*,
                                                       std::int64_t, std::uint8_t*);
extern template void applyDisplayView<ChannelView::B>(const DisplayRowTransform*, std::uint32_t, std::uint32_t,
                                                       PixelFormat, AlphaMode, AlphaMode, const float*, const float*,
                                                       std::int64_t, std::uint8_t*);
extern template void applyDisplayView<ChannelView::A>(const DisplayRowTransform*, std::uint32_t, std::uint32_t,
                                                       PixelFormat, AlphaMode, AlphaMode, const float*, const float*,
                                                       std::int64_t, std::uint8_t*);

// The same entries under the names the display transform calls them by.
void displayPixelRowsRGBA(const DisplayRowTransform* record, std::uint32_t width, std::uint32_t height,
                          PixelFormat format, AlphaMode inputAlphaMode, AlphaMode outputAlphaMode, const float* scale,
                          const float* offset, std::int64_t stride, std::uint8_t* pixels);
void displayPixelRowsR(const DisplayRowTransform* record, std::uint32_t width, std::uint32_t height,
                       PixelFormat format, AlphaMode inputAlphaMode, AlphaMode outputAlphaMode, const float* scale,
                       const float* offset, std::int64_t stride, std::uint8_t* pixels);
void displayPixelRowsG(const DisplayRowTransform* record, std::uint32_t width, std::uint32_t height,
                       PixelFormat format, AlphaMode inputAlphaMode, AlphaMode outputAlphaMode, const float* scale,
                       const float* offset, std::int64_t stride, std::uint8_t* pixels);
void displayPixelRowsB(const DisplayRowTransform* record, std::uint32_t width, std::uint32_t height,
                       PixelFormat format, AlphaMode inputAlphaMode, AlphaMode outputAlphaMode, const float* scale,
                       const float* offset, std::int64_t stride, std::uint8_t* pixels);
/// The Alpha view reads no record.
void displayPixelRowsA(std::uint32_t width, std::uint32_t height, PixelFormat format, AlphaMode inputAlphaMode,
                       AlphaMode outputAlphaMode, const float* scale, const float* offset, std::int64_t stride,
                       std::uint8_t* pixels);

} // namespace Ptv::ColorManagement
