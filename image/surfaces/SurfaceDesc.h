#pragma once

#include <cstdint>

#include <QSize>

#include "image/surfaces/SurfaceFormat.h"

namespace Ptv::Surfaces {

/// Description of the pixel block of a surface: size, signed row stride
/// (negative for a bottom-up block), pixel format and the alpha, transfer and
/// flag words that travel with the pixels unchanged.
struct SurfaceDesc
{
    /// Colour channels premultiplied by alpha.
    static constexpr std::uint32_t AlphaPremultiplied = 0;
    /// Straight alpha: the alpha channel carries image data.
    static constexpr std::uint32_t AlphaStraight = 1;
    /// The image had no alpha of its own.
    static constexpr std::uint32_t AlphaNone = 2;
    /// Flag: components were signed integers in the source file.
    static constexpr std::uint32_t FlagSignedComponents = 2;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int64_t stride = 0;
    SurfaceFormat format = Invalid;
    std::uint32_t alphaState = AlphaStraight;
    std::uint32_t tag = 0;
    std::uint32_t flags = 0;

    SurfaceDesc() = default;
    /// A packed, top-down description of the given size and format.
    SurfaceDesc(std::uint32_t width, std::uint32_t height, SurfaceFormat format)
        : width(width), height(height), stride(rowStride(width, format, true)), format(format)
    {
    }
    SurfaceDesc(const QSize& size, SurfaceFormat format)
        : SurfaceDesc(std::uint32_t(size.width()), std::uint32_t(size.height()), format)
    {
    }

    bool operator==(const SurfaceDesc& other) const = default;
};

} // namespace Ptv::Surfaces
