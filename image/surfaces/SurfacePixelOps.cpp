// Pixel operations that keep the pixel format: copies, placement, fills,
// premultiplication and single channels.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/surfaces/HalfFloat.h"
#include "image/surfaces/SampleAccess.h"
#include "image/surfaces/Surface.h"

namespace Ptv::Surfaces {

namespace {

// Memory position of a logical channel (red, green, blue, alpha order).
unsigned memoryChannel(SurfaceFormat format, unsigned logical)
{
    // Turns a logical channel into its position within a pixel. In BGRA8, red (0) is at 2 and blue
    // (2) at 0, while green and alpha stay in place.
    const unsigned channels = channelCount(format);
    if (channels == 0)
        return 0;
    if (isBGR(format)) {
        if (logical == 0)
            return 2;
        if (logical == 2)
            return 0;
    }
    // A channel beyond the format falls back to its last one: asking a GrayAlpha8 surface for 3
    // gives 1, its alpha, and a grey surface always gives 0.
    return std::min(logical, channels - 1);
}

using SampleAccess::load;
using SampleAccess::store;

std::uint32_t unitToInteger(float component, float scale)
{
    // The negated comparison catches NaN as well as negative values; converting either to an
    // unsigned integer would be undefined.
    if (!(component >= 0.0f))
        return 0;
    // Clamps to 1 and rounds to nearest: 0.5 with scale 255 gives 128, and 1.0 gives 255.5, cut to
    // 255.
    return std::uint32_t(std::min(component, 1.0f) * scale + 0.5f);
}

} // namespace

void Surface::copyTo(Surface& destination) const
{
    const std::uint64_t bytes = rowBytes();
    // Only the size is checked. The bytes are copied as they are, so both formats must have the
    // same layout.
    if (!pixels || !destination.holds(desc.height, bytes))
        return;
    // Row by row, because the strides may differ in padding or sign.
    for (std::uint32_t y = 0; y < desc.height; ++y)
        std::memcpy(destination.row(y), row(y), bytes);
}

void Surface::copyInto(Surface& destination, std::uint32_t x, std::uint32_t y) const
{
    if (desc.width == 0 || desc.height == 0 || x >= destination.desc.width || y >= destination.desc.height)
        return;
    // All or nothing: a rectangle that sticks out is not clipped but refused. The sums are 64-bit
    // because 4000000000 + 500000000 would wrap to 205032704 in 32 bits and appear to fit.
    if (std::uint64_t(x) + desc.width > destination.desc.width
        || std::uint64_t(y) + desc.height > destination.desc.height)
        return;
    Surface target = destination.subSurface(x, y, desc.width, desc.height);
    copyTo(target);
}

void Surface::pasteInto(Surface& destination, std::int32_t x, std::int32_t y) const
{
    if (!pixels || !destination.pixels)
        return;
    // Clips instead of refusing. A source 100 wide placed at x = -30 in a destination 50 wide
    // gives left 0 and right 50, and the source is read from column 30 to 79.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(destination.desc.width, std::int64_t(x) + desc.width);
    const std::int64_t bottom = std::min<std::int64_t>(destination.desc.height, std::int64_t(y) + desc.height);
    // Must come before the differences are cast to unsigned, where a negative one would become
    // huge. Edges that merely touch pass here with a size of 0 and are stopped by the next test.
    if (right < left || bottom < top)
        return;
    const Surface source = subSurface(std::uint32_t(std::max<std::int64_t>(-std::int64_t(x), 0)),
                                      std::uint32_t(std::max<std::int64_t>(-std::int64_t(y), 0)),
                                      std::uint32_t(right - left), std::uint32_t(bottom - top));
    if (!source.pixels || source.desc.width == 0 || source.desc.height == 0)
        return;
    if (left < destination.desc.width && top < destination.desc.height
        && left + source.desc.width <= destination.desc.width
        && top + source.desc.height <= destination.desc.height) {
        Surface target = destination.subSurface(std::uint32_t(left), std::uint32_t(top), source.desc.width,
                                                source.desc.height);
        source.copyTo(target);
    }
}

Surface Surface::copyRect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) const
{
    // The rectangle is not clipped, so the caller must keep it inside this surface.
    const Surface source = subSurface(x, y, width, height);
    if (!source.pixels)
        return Surface();
    SurfaceDesc target = source.desc;
    // The view still has the stride of the full image; the copy gets a packed one in the same row
    // direction, so 10 pixels of RGB8 take 30 bytes a row.
    target.stride = rowStride(width, desc.format, source.desc.stride > 0);
    Surface result(target, DefaultAlignment);
    source.copyTo(result);
    return result;
}

void Surface::fill(float red, float green, float blue, float alpha)
{
    if (desc.format == Invalid || !pixels || desc.width == 0 || desc.height == 0)
        return;
    const float colour[4] = {red, green, blue, alpha};
    const unsigned channels = channelCount(desc.format);
    const unsigned componentBytes = bytesPerComponent(desc.format);
    // Only the first pixel is converted from the colour. It is then repeated along row 0, and row
    // 0 is copied to the others, so this order matters.
    std::uint8_t* first = row(0);
    for (unsigned k = 0; k < channels; ++k) {
        // For blue-first formats red and blue trade places through 2 - k, while green (1) and
        // alpha (3) keep theirs.
        const unsigned position = isBGR(desc.format) && k != 1 && k != 3 ? 2 - k : k;
        std::uint8_t* at = first + position * componentBytes;
        switch (componentType(desc.format)) {
        case ComponentUInt8:
            *at = std::uint8_t(unitToInteger(colour[k], 255.0f));
            break;
        case ComponentUInt16:
            store<std::uint16_t>(at, std::uint16_t(unitToInteger(colour[k], 65535.0f)));
            break;
        // Half and float components bypass unitToInteger, so values outside 0 to 1 are not clamped
        // by it.
        case ComponentHalf:
            store<std::uint16_t>(at, floatToHalf(colour[k]));
            break;
        case ComponentFloat:
            store<float>(at, colour[k]);
            break;
        default:
            break;
        }
    }
    const unsigned pixelBytes = bytesPerPixel(desc.format);
    for (std::uint32_t x = 1; x < desc.width; ++x)
        std::memcpy(first + std::size_t(x) * pixelBytes, first, pixelBytes);
    for (std::uint32_t y = 1; y < desc.height; ++y)
        std::memcpy(row(y), first, rowBytes());
}

void Surface::clearPixels()
{
    // The range begins at the lowest address, so bottom-up blocks are covered too, and padding
    // between rows is zeroed with the pixels.
    const auto [start, length] = memoryRange();
    if (start && length)
        std::memset(start, 0, length);
}

void Surface::premultiplyAlpha(Surface& destination) const
{
    if (!pixels)
        return;
    if (!destination.pixels) {
        destination = Surface(desc, DefaultAlignment);
        if (!destination.pixels)
            return;
        // A format without alpha is copied as it is.
        if (!hasAlpha(desc.format))
            copyTo(destination);
    }
    if (!hasAlpha(desc.format) || !destination.holds(desc.height, rowBytes()))
        return;
    const unsigned channels = channelCount(desc.format);
    const SurfaceFormat type = componentType(desc.format);
    const unsigned size = bytesPerComponent(desc.format);
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        const std::uint8_t* in = row(y);
        std::uint8_t* out = destination.row(y);
        // Each channel is read before its own place is written and alpha is written last with its
        // old value, so the result may go back into the source.
        for (std::uint32_t x = 0; x < desc.width; ++x, in += channels * size, out += channels * size) {
            const unsigned alphaAt = (channels - 1) * size;
            switch (type) {
            case ComponentUInt8: {
                // Multiplying by 257 and shifting by 16 stands in for a rounded division by 255:
                // 200 with alpha 128 gives 6612096 >> 16 = 100, and alpha 255 leaves 200
                // unchanged.
                const std::uint32_t a = in[alphaAt];
                for (unsigned c = 0; c + 1 < channels; ++c)
                    out[c] = std::uint8_t((in[c] * a * 257u + 32896u) >> 16);
                out[alphaAt] = std::uint8_t(a);
                break;
            }
            case ComponentUInt16: {
                const std::uint32_t a = load<std::uint16_t>(in + alphaAt);
                for (unsigned c = 0; c + 1 < channels; ++c) {
                    // The product of two words just fits 32 bits; the sum after it may not, hence
                    // the 64-bit step. Adding p >> 16 corrects for dividing by 65536 instead of
                    // 65535, so 32768 with alpha 65535 stays 32768.
                    const std::uint32_t p = std::uint32_t(load<std::uint16_t>(in + c * 2)) * a;
                    store<std::uint16_t>(out + c * 2, std::uint16_t((std::uint64_t(p) + (p >> 16) + 32768u) >> 16));
                }
                store<std::uint16_t>(out + alphaAt, std::uint16_t(a));
                break;
            }
            case ComponentHalf: {
                // The colours are multiplied in float, but alpha is stored back as its original
                // bits without a round trip.
                const std::uint16_t a = load<std::uint16_t>(in + alphaAt);
                const float af = halfToFloat(a);
                for (unsigned c = 0; c + 1 < channels; ++c)
                    store<std::uint16_t>(out + c * 2, floatToHalf(halfToFloat(load<std::uint16_t>(in + c * 2)) * af));
                store<std::uint16_t>(out + alphaAt, a);
                break;
            }
            case ComponentFloat: {
                const float a = load<float>(in + alphaAt);
                for (unsigned c = 0; c + 1 < channels; ++c)
                    store<float>(out + c * 4, load<float>(in + c * 4) * a);
                store<float>(out + alphaAt, a);
                break;
            }
            default:
                break;
            }
        }
    }
}

void Surface::extractChannel(Surface& destination, unsigned channel) const
{
    if (!pixels)
        return;
    if (!destination.pixels) {
        // A component type code is also the one-channel format of that type, so it serves directly
        // as the format: RGBA16 gives Gray16.
        SurfaceDesc target(desc.width, desc.height, componentType(desc.format));
        target.alphaState = SurfaceDesc::AlphaNone;
        target.tag = desc.tag;
        target.flags = 0;
        destination = Surface(target, DefaultAlignment);
        if (!destination.pixels)
            return;
    }
    copyChannel(channel, destination, 0);
}

void Surface::copyChannel(unsigned sourceChannel, Surface& destination, unsigned destinationChannel) const
{
    if (!pixels || !destination.pixels)
        return;
    // Samples are moved as raw bytes of the source's component size, without conversion, so the
    // destination must have the same component type.
    const unsigned size = bytesPerComponent(desc.format);
    if (size == 0)
        return;
    // Both channel numbers are logical, so copying channel 0 from BGRA8 to RGBA8 takes red from
    // byte 2 to byte 0. The destination's other channels are kept.
    const unsigned from = memoryChannel(desc.format, sourceChannel);
    const unsigned to = memoryChannel(destination.desc.format, destinationChannel);
    const unsigned sourceStep = channelCount(desc.format) * size;
    const unsigned destinationStep = channelCount(destination.desc.format) * size;
    if (!destination.holds(desc.height, std::uint64_t(desc.width) * destinationStep))
        return;
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        const std::uint8_t* in = row(y) + from * size;
        std::uint8_t* out = destination.row(y) + to * size;
        for (std::uint32_t x = 0; x < desc.width; ++x, in += sourceStep, out += destinationStep)
            std::memcpy(out, in, size);
    }
}

} // namespace Ptv::Surfaces
