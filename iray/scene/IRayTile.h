/*
 * Converts between the four floats of a colour and the stored components of a pixel, for each
 * component type and count. Both directions skip coordinates outside the tile, then find the pixel
 * by its index times the full pixel size.
 */
#pragma once

#include "iray/scene/IRayTileBase.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace Ptv::IRay {

namespace TileComponents {

/// A float as an unsigned component: scaled to the type's range, truncated
/// and capped; negative values and NaN give 0.
template<class T>
T encode(float value)
{
    if constexpr (std::is_same_v<T, float>) {
        return value;
    } else {
        // For bytes 0.5 becomes 127.5 and is stored as 127. For 32-bit components the scale is one
        // above the top value, so 0.5 gives exactly 2147483648 and 1.0 is capped to 4294967295.
        constexpr double scale = std::is_same_v<T, unsigned int> ? 4294967296.0 : double(T(~T(0)));
        constexpr double top = double(T(~T(0)));
        if (!(value > 0.0f))
            return T(0);
        const double scaled = double(value) * scale;
        // Compared before the cast, because converting a double beyond the type's range is
        // undefined.
        return scaled >= top ? T(~T(0)) : T(scaled);
    }
}

template<class T>
float decode(T value)
{
    if constexpr (std::is_same_v<T, float>)
        return value;
    else if constexpr (std::is_same_v<T, unsigned int>)
        return float(double(value) * (1.0 / 4294967296.0));
    else
        return float(value) / float(T(~T(0)));
}

} // namespace TileComponents

/// The tile of a buffer of N components of type T per pixel.
template<class T, int N>
class IRayTile final : public IRayTileBase
{
public:
    using IRayTileBase::IRayTileBase;

    void get_pixel(std::uint32_t x, std::uint32_t y, float* floats) const override
    {
        // Leaves `floats` untouched, so the caller should fill it beforehand if it reads the
        // result regardless.
        if (!inside(x, y))
            return;
        if constexpr (N == 5 || (N == 2 && std::is_same_v<T, float>)) {
            return; // no colour to read from these layouts
        } else {
            T components[N];
            std::memcpy(components, m_pixels + pixelIndex(x, y) * sizeof(T) * N, sizeof(components));
            if constexpr (N == 1) {
                // A single component is spread as grey over three channels, with full alpha.
                floats[0] = floats[1] = floats[2] = TileComponents::decode(components[0]);
                floats[3] = 1.0f;
            } else {
                for (int i = 0; i < (N < 4 ? N : 4); ++i)
                    floats[i] = TileComponents::decode(components[i]);
                if constexpr (N == 3)
                    floats[3] = 1.0f;
            }
        }
    }

    void set_pixel(std::uint32_t x, std::uint32_t y, const float* floats) override
    {
        if (!inside(x, y))
            return;
        // At most four floats are read; in a five-component pixel the fifth keeps its old value,
        // while the offset still steps by all five.
        constexpr int written = N < 4 ? N : 4;
        T components[written];
        for (int i = 0; i < written; ++i)
            components[i] = TileComponents::encode<T>(floats[i]);
        std::memcpy(m_pixels + pixelIndex(x, y) * sizeof(T) * N, components, sizeof(components));
    }

protected:
    ~IRayTile() override = default;
};

} // namespace Ptv::IRay
