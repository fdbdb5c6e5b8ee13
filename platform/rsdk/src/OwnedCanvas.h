#pragma once

// Canvases whose pixels the stand-in owns (made by its image API).

#include "platform/rsdk/Image.h"

#include <cstddef>
#include <string>

namespace rsdk::impl {

/// Bytes of one pixel of a pixel type name, 0 for an unknown one.
std::size_t pixelTypeBytes(const std::string& pixelType);
/// A canvas of zeroed pixels (a new reference); null for an unknown pixel
/// type, no pixel, no layer or more than 1 << 30 pixels per layer.
ICanvas* makeOwnedCanvas(const std::string& pixelType, std::uint32_t width, std::uint32_t height,
                         std::uint32_t layers, float gamma);
/// A canvas of the same type and size with the pixels of the canvas's
/// first layer read through its tile (a new reference); null when it
/// cannot be made.
ICanvas* copyCanvas(const ICanvas& canvas);

} // namespace rsdk::impl
