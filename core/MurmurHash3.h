#pragma once

#include <cstddef>
#include <cstdint>

namespace Ptv::Core {

/// The published MurmurHash3 hash in its x86 32-bit variant over the bytes
/// (little-endian blocks, as on every platform this program runs on).
std::uint32_t murmurHash3x86_32(const void* data, std::size_t length, std::uint32_t seed = 0);

} // namespace Ptv::Core
