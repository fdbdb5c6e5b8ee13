#pragma once

#include <cstdint>

#include "image/surfaces/Surface.h"

namespace Ptv::Surfaces::Dithering {

/// Error-diffusion quantisation (Sierra filter with a Park-Miller noise) of
/// the channels selected by `mask`; other channels follow the plain rule.
/// Input and output are red-first surfaces of the same size and channel
/// count; the output already holds pixels.
void wordToByte(const Surface& input, Surface& output, std::uint8_t mask);
void halfToByte(const Surface& input, Surface& output, std::uint8_t mask);
void floatToByte(const Surface& input, Surface& output, std::uint8_t mask);
void floatToWord(const Surface& input, Surface& output, std::uint8_t mask);
void wordToHalf(const Surface& input, Surface& output, std::uint8_t mask);
void floatToHalf(const Surface& input, Surface& output, std::uint8_t mask);

} // namespace Ptv::Surfaces::Dithering
