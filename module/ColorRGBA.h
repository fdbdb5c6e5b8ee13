#pragma once

#include "module/ColorRGB.h"

namespace Ptv::Module {

/// Payload of a "ColorRGBA" value: red, green, blue and alpha as 32-bit
/// floats. A new colour is opaque black.
struct ColorRGBA
{
    ColorRGBA() = default;
    ColorRGBA(const ColorRGB& rgb, float alpha)
        : r(rgb.r)
        , g(rgb.g)
        , b(rgb.b)
        , a(alpha)
    {
    }
    ColorRGBA(float r, float g, float b, float a)
        : r(r)
        , g(g)
        , b(b)
        , a(a)
    {
    }

    ColorRGB rgb() const { return ColorRGB(r, g, b); }

    friend bool operator==(const ColorRGBA&, const ColorRGBA&) = default;

    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
};

} // namespace Ptv::Module
