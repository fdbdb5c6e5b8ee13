#pragma once

#include <bit>
#include <cstdint>

namespace Ptv::Surfaces {

/// Single-precision float to half bit pattern: rounded to nearest with ties
/// away from zero, overflow to infinity, every NaN to the quiet NaN.
std::uint16_t floatToHalf(float value);
/// Half bit pattern to float; exact for every pattern.
float halfToFloat(std::uint16_t half);

/// Elementary sample rules shared by the pixel operations.
namespace SampleRules {

/// 1/255 (bit pattern 0x3B808081).
inline const float InvByte = std::bit_cast<float>(0x3B808081u);
/// 65537 × 2^-32 (bit pattern 0x37800080), the float nearest 1/65535.
inline const float InvWord = std::bit_cast<float>(0x37800080u);

/// Half of a non-negative float, rounded toward zero (for inputs in range).
inline std::uint16_t fastHalf(float value)
{
    const std::uint32_t b = std::bit_cast<std::uint32_t>(value);
    return std::uint16_t(((b >> 16) & 0xC000u) | ((b >> 13) & 0x3FFFu));
}

inline std::uint8_t halfTo8(std::uint16_t h)
{
    if (h == 0 || (h & 0x8000u))
        return 0;
    if (h >= 0x3C00u)
        return 255;
    return std::uint8_t(((h & 0x3FFu) | 0x400u) >> (17 - (h >> 10)));
}

inline std::uint16_t halfTo16(std::uint16_t h)
{
    if (h == 0 || (h & 0x8000u))
        return 0;
    if (h >= 0x3C00u)
        return 65535;
    const std::uint32_t m = (h & 0x3FFu) | 0x400u;
    const std::uint32_t e = h >> 10;
    return std::uint16_t(e < 9 ? m >> (9 - e) : m << (e - 9));
}

inline std::uint8_t floatTo8(float x)
{
    if (!(x >= 0.0f))
        return 0;
    return std::uint8_t(std::int32_t((x < 1.0f ? x : 1.0f) * 255.0f + 0.5f));
}

inline std::uint16_t floatTo16(float x)
{
    if (!(x >= 0.0f))
        return 0;
    return std::uint16_t(std::int32_t((x < 1.0f ? x : 1.0f) * 65535.0f + 0.5f));
}

/// 16-bit sample to half: the input 1 is taken as 0 before the product.
inline std::uint16_t wordToHalf(std::uint16_t v)
{
    return fastHalf(float(v == 1 ? 0 : v) * InvWord);
}

inline std::uint16_t byteToHalf(std::uint8_t v)
{
    return fastHalf(float(v) * InvByte);
}

} // namespace SampleRules

} // namespace Ptv::Surfaces
