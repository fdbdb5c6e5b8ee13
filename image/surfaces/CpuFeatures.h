#pragma once

#include <cstdint>

namespace Ptv::Surfaces {

/// Processor features, computed once: 1 MMX, 4 SSE, 8 SSE2, 0x10 SSE3,
/// 0x20 SSSE3, 0x40 SSE4.1, 0x80 AVX (with operating-system support for its
/// registers), 0x400 F16C; 0x200 is always set, so a computed word is never 0.
std::uint32_t cpuFeatures();

} // namespace Ptv::Surfaces
