#pragma once

#include <array>
#include <cstdint>

#include "image/surfaces/SurfaceFormat.h"

namespace Ptv::ColorManagement {

/// Pixel layout of a buffer handed to a colour transform. The codes follow
/// the surface formats, one lower in the 8-bit range (surface codes 1 to 6
/// are 0 to 5 here; 7 to 18 are the same). Code 6 is a second name of the
/// blue-first 8-bit RGBA layout and is converted exactly like code 5. Codes
/// above 18 are no layout: every operation taking a pixel format ignores them.
enum class PixelFormat : std::uint32_t {
    Gray8 = 0,
    GrayAlpha8 = 1,
    RGB8 = 2,
    BGR8 = 3,
    RGBA8 = 4,
    BGRA8 = 5,
    BGRA8Alias = 6,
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
    /// Returned for surface formats that have no layout here.
    Invalid = 0xFFFFFFFFu,
};

/// How colour relates to alpha in stored pixels. Any value other than 0
/// counts as premultiplied.
enum class AlphaMode : std::uint32_t {
    Straight = 0,
    Premultiplied = 1,
};

/// The channel view of a display: every channel, one colour channel shown as
/// grey (alpha kept), or alpha shown as grey and as alpha. The short and the
/// long enumerator names are the same values.
enum class ChannelView : std::uint32_t {
    RGBA = 0,
    R = 1,
    G = 2,
    B = 3,
    A = 4,
    Red = 1,
    Green = 2,
    Blue = 3,
    Alpha = 4,
};
using DisplayChannelView = ChannelView;

/// Four floats in lane order R, G, B, A (scale and offset vectors).
using Float4 = std::array<float, 4>;

/// Highest pixel format code that names a layout.
constexpr std::uint32_t LastPixelFormat = 18;

inline bool isPremultiplied(AlphaMode mode)
{
    return mode != AlphaMode::Straight;
}

/// The layout of a surface format: surface codes 1 to 6 become 0 to 5 and 7
/// to 18 stay; `Invalid` for 0 and for codes above 18, which every transform
/// then refuses instead of reading the buffer with a guessed layout.
PixelFormat pixelFormatOfSurface(Ptv::Surfaces::SurfaceFormat format);

/// The alpha mode of a surface's alpha state (0 premultiplied, else straight).
AlphaMode alphaModeOfSurface(std::uint32_t alphaState);

/// Float to half and back; the same rules as the surface operations use.
std::uint16_t floatToHalf(float value);
float halfToFloat(std::uint16_t half);

} // namespace Ptv::ColorManagement
