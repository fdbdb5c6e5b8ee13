#pragma once

namespace Ptv::Module {

/// Payload of a "ColorRGB" value: red, green and blue as 32-bit floats.
struct ColorRGB
{
    ColorRGB() = default;
    /// All three channels set to `all`.
    explicit ColorRGB(float all)
        : r(all)
        , g(all)
        , b(all)
    {
    }
    ColorRGB(float r, float g, float b)
        : r(r)
        , g(g)
        , b(b)
    {
    }

    /// Channel by channel as numbers: a NaN channel equals nothing.
    friend bool operator==(const ColorRGB&, const ColorRGB&) = default;

    float r = 0;
    float g = 0;
    float b = 0;
};

} // namespace Ptv::Module
