/*
 * Converts between float and half by letting a float multiplication shift the exponent, which
 * handles subnormal halves without a separate branch.
 */
#include "image/surfaces/HalfFloat.h"

namespace Ptv::Surfaces {

std::uint16_t floatToHalf(float value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (magnitude >= 0x7F800000u)
        return std::uint16_t(sign | (magnitude == 0x7F800000u ? 0x7C00u : 0x7E00u));
    const float truncated = std::bit_cast<float>(magnitude & ~0xFFFu);
    // The factor is 2^-112, the difference between the two exponent biases. For 1.0 the sum is
    // 0x07801000, and shifting by 13 gives 0x3C00.
    const float scaled = truncated * std::bit_cast<float>(0x07800000u);
    std::uint32_t sum = std::bit_cast<std::uint32_t>(scaled) + 0x1000u;
    if (sum > 0x0F800000u)
        sum = 0x0F800000u;
    return std::uint16_t(sign | (sum >> 13));
}

float halfToFloat(std::uint16_t half)
{
    float value = std::bit_cast<float>(std::uint32_t(half & 0x7FFFu) << 13) * std::bit_cast<float>(0x77800000u);
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    // Only halves with the top exponent, infinity and NaN, reach 65536 here.
    if (value >= 65536.0f)
        bits |= 0x7F800000u;
    bits |= std::uint32_t(half & 0x8000u) << 16;
    return std::bit_cast<float>(bits);
}

} // namespace Ptv::Surfaces
