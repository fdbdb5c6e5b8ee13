#pragma once

#include <cstdint>

namespace Ptv::Surfaces {

/// Pixel format code of a surface: a channel count combined with a component
/// type. Channels are interleaved per pixel; alpha, where present, is last.
using SurfaceFormat = std::uint32_t;

/// The nineteen pixel format codes.
enum SurfaceFormatCode : SurfaceFormat {
    Invalid = 0,
    Gray8 = 1,
    GrayAlpha8 = 2,
    RGB8 = 3,
    BGR8 = 4,
    RGBA8 = 5,
    BGRA8 = 6,
    Gray16 = 7,
    GrayAlpha16 = 8,
    RGB16 = 9,
    RGBA16 = 10,
    GrayHalf = 11,
    GrayAlphaHalf = 12,
    RGBHalf = 13,
    RGBAHalf = 14,
    GrayFloat = 15,
    GrayAlphaFloat = 16,
    RGBFloat = 17,
    RGBAFloat = 18,
};

/// Number of format codes (0 to 18).
constexpr SurfaceFormat SurfaceFormatCount = 19;

/// Component types, written as the one-channel format of that type.
enum ComponentType : SurfaceFormat {
    ComponentNone = 0,
    ComponentUInt8 = 1,
    ComponentUInt16 = 7,
    ComponentHalf = 11,
    ComponentFloat = 15,
};

// Table-driven properties; codes above 18 are outside their domain.
unsigned channelCount(SurfaceFormat format);
SurfaceFormat componentType(SurfaceFormat format);
unsigned bitsPerComponent(SurfaceFormat format);
unsigned bytesPerComponent(SurfaceFormat format);
unsigned bytesPerPixel(SurfaceFormat format);
/// width × bytes per pixel, negated when `topDown` is false; 0 for Invalid.
std::int64_t rowStride(std::uint32_t width, SurfaceFormat format, bool topDown);
bool hasAlpha(SurfaceFormat format);
bool isColor(SurfaceFormat format);
bool isGray(SurfaceFormat format);
bool isBGR(SurfaceFormat format);
bool isFloatingPoint(SurfaceFormat format);
/// Format of a component type and channel count (0 to 4); never blue-first.
SurfaceFormat formatFor(SurfaceFormat componentType, unsigned channels);
SurfaceFormat formatWithoutAlpha(SurfaceFormat format);
SurfaceFormat higherPrecisionFormat(SurfaceFormat format);

} // namespace Ptv::Surfaces
