#include "core/MurmurHash3.h"

#include <cstring>

namespace Ptv::Core {

namespace {

inline std::uint32_t murmurRotateLeft(std::uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

} // namespace

std::uint32_t murmurHash3x86_32(const void* data, std::size_t length, std::uint32_t seed)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::size_t blocks = length / 4;
    const std::uint32_t c1 = 0xcc9e2d51;
    const std::uint32_t c2 = 0x1b873593;
    std::uint32_t h = seed;

    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint32_t k = std::uint32_t(bytes[4 * i]) | std::uint32_t(bytes[4 * i + 1]) << 8 |
                          std::uint32_t(bytes[4 * i + 2]) << 16 | std::uint32_t(bytes[4 * i + 3]) << 24;
        k *= c1;
        k = murmurRotateLeft(k, 15);
        k *= c2;
        h ^= k;
        h = murmurRotateLeft(h, 13);
        h = h * 5 + 0xe6546b64;
    }

    const unsigned char* tail = bytes + blocks * 4;
    std::uint32_t k = 0;
    switch (length & 3) {
    case 3:
        k ^= std::uint32_t(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= std::uint32_t(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = murmurRotateLeft(k, 15);
        k *= c2;
        h ^= k;
        break;
    default:
        break;
    }

    // The length is mixed in as a 32-bit value, as the reference does.
    h ^= std::uint32_t(length);
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

} // namespace Ptv::Core
