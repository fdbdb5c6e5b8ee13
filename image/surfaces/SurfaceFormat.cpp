/*
 * Answers questions about pixel format codes from two tables indexed by the code: channel count
 * and component type. The sizes, strides and most predicates are derived from these two lookups,
 * so a code beyond the tables yields 0 channels, 0 bytes and a zero stride. formatFor goes the
 * other way, from component type and channel count back to a code.
 */
#include "image/surfaces/SurfaceFormat.h"

namespace Ptv::Surfaces {

namespace {

// Entries follow the order of the format codes, so a new code needs an entry at its own index in
// both tables. Code 5, RGBA8, reads 4 here.
constexpr unsigned ChannelCounts[SurfaceFormatCount] = {
    0, 1, 2, 3, 3, 4, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};

// Each entry is the one-channel code of the same type: RGB16 is 9 and reads 7, which is Gray16.
constexpr SurfaceFormat ComponentTypes[SurfaceFormatCount] = {
    0, 1, 1, 1, 1, 1, 1, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15};

} // namespace

// Codes above 18 describe no layout; they answer like Invalid instead of
// reading past the tables.
unsigned channelCount(SurfaceFormat format)
{
    return format < SurfaceFormatCount ? ChannelCounts[format] : 0;
}

SurfaceFormat componentType(SurfaceFormat format)
{
    return format < SurfaceFormatCount ? ComponentTypes[format] : 0;
}

unsigned bitsPerComponent(SurfaceFormat format)
{
    return bytesPerComponent(format) * 8;
}

unsigned bytesPerComponent(SurfaceFormat format)
{
    switch (componentType(format)) {
    case ComponentUInt8:
        return 1;
    case ComponentUInt16:
    case ComponentHalf:
        return 2;
    case ComponentFloat:
        return 4;
    default:
        return 0;
    }
}

unsigned bytesPerPixel(SurfaceFormat format)
{
    return channelCount(format) * bytesPerComponent(format);
}

std::int64_t rowStride(std::uint32_t width, SurfaceFormat format, bool topDown)
{
    // The width is widened first, so the product is formed in 64 bits. 100 pixels of RGB8 give
    // 300, or -300 for bottom-up.
    const std::int64_t stride = std::int64_t(width) * bytesPerPixel(format);
    return topDown ? stride : -stride;
}

bool hasAlpha(SurfaceFormat format)
{
    const unsigned channels = channelCount(format);
    return channels == 2 || channels == 4;
}

bool isColor(SurfaceFormat format)
{
    return channelCount(format) >= 3;
}

bool isGray(SurfaceFormat format)
{
    // Invalid has 0 channels and so counts as grey too.
    return channelCount(format) <= 2;
}

bool isBGR(SurfaceFormat format)
{
    return format == BGR8 || format == BGRA8;
}

bool isFloatingPoint(SurfaceFormat format)
{
    // Relies on the half and float codes standing after all integer ones.
    return format >= GrayHalf;
}

SurfaceFormat formatFor(SurfaceFormat type, unsigned channels)
{
    // Keeps the index inside the five-entry tables; 0 channels gives Invalid.
    if (channels > 4)
        return Invalid;
    switch (type) {
    case ComponentUInt8: {
        constexpr SurfaceFormat table[5] = {0, Gray8, GrayAlpha8, RGB8, RGBA8};
        return table[channels];
    }
    case ComponentUInt16: {
        constexpr SurfaceFormat table[5] = {0, Gray16, GrayAlpha16, RGB16, RGBA16};
        return table[channels];
    }
    case ComponentHalf: {
        constexpr SurfaceFormat table[5] = {0, GrayHalf, GrayAlphaHalf, RGBHalf, RGBAHalf};
        return table[channels];
    }
    case ComponentFloat: {
        constexpr SurfaceFormat table[5] = {0, GrayFloat, GrayAlphaFloat, RGBFloat, RGBAFloat};
        return table[channels];
    }
    default:
        return Invalid;
    }
}

SurfaceFormat formatWithoutAlpha(SurfaceFormat format)
{
    switch (format) {
    case RGBA8:
        return RGB8;
    case BGRA8:
        return BGR8;
    case RGBA16:
        return RGB16;
    case RGBAHalf:
        return RGBHalf;
    case RGBAFloat:
        return RGBFloat;
    default:
        return format;
    }
}

// Bytes go to words, while words and halves go to float; float formats map to themselves.
// Blue-first codes map to red-first ones, so the pixels need reordering as well.
SurfaceFormat higherPrecisionFormat(SurfaceFormat format)
{
    switch (format) {
    case Invalid:
        return Invalid;
    case Gray8:
        return Gray16;
    case GrayAlpha8:
        return GrayAlpha16;
    case RGB8:
    case BGR8:
        return RGB16;
    case RGBA8:
    case BGRA8:
        return RGBA16;
    default:
        return formatFor(ComponentFloat, channelCount(format));
    }
}

} // namespace Ptv::Surfaces
