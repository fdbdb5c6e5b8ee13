#pragma once

#include <cstdint>
#include <memory>

#include "colormanagement/PixelFormat.h"

namespace Ptv::ColorManagement {

class ColorSpaceTransform;

/// A colour-space transform frozen into a 256-entry table for 8-bit
/// thumbnails; no table when the transform is a no-op.
class ThumbnailTransform
{
public:
    explicit ThumbnailTransform(const ColorSpaceTransform& transform);
    ~ThumbnailTransform();
    ThumbnailTransform(const ThumbnailTransform&) = delete;
    ThumbnailTransform& operator=(const ThumbnailTransform&) = delete;

    /// The table, null for a no-op transform.
    const std::uint8_t* lut() const { return m_lut; }
    /// Replaces the 8-bit colour components of Gray8, RGB8, RGBA8 (alpha kept)
    /// and code 6 (bytes 1 to 3) through the table; other formats untouched.
    void apply(std::uint32_t width, std::uint32_t height, PixelFormat format, std::int64_t rowStride,
               std::uint8_t* pixels) const;

private:
    std::uint8_t* m_lut = nullptr;
};

} // namespace Ptv::ColorManagement
