/*
 * Runs all 256 byte values through a colour-space transform once, as one grey row, and then maps
 * thumbnail bytes through that table, which the object owns.
 */
#include "colormanagement/ThumbnailTransform.h"

#include <cstdlib>
#include <new>

#include "colormanagement/ColorSpaceTransform.h"

namespace Ptv::ColorManagement {

ThumbnailTransform::ThumbnailTransform(const ColorSpaceTransform& transform)
{
    if (transform.isNoOp())
        return;
    auto* table = static_cast<std::uint8_t*>(std::malloc(256));
    if (!table)
        throw std::bad_alloc();
    // Starting from the identity, entry i becomes the transform's result for grey level i.
    for (int i = 0; i < 256; ++i)
        table[i] = std::uint8_t(i);
    try {
        transform.applyToPixels(256, 1, PixelFormat::Gray8, AlphaMode::Straight, 256, table);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the table is freed here.
        std::free(table);
        throw;
    }
    m_lut = table;
}

ThumbnailTransform::~ThumbnailTransform()
{
    std::free(m_lut);
}

void ThumbnailTransform::apply(std::uint32_t width, std::uint32_t height, PixelFormat format,
                               std::int64_t rowStride, std::uint8_t* pixels) const
{
    if (!m_lut || !pixels)
        return;
    unsigned bytes = 0;
    unsigned first = 0;
    unsigned count = 0;
    switch (format) {
    case PixelFormat::Gray8:
        bytes = 1, first = 0, count = 1;
        break;
    case PixelFormat::RGB8:
        bytes = 3, first = 0, count = 3;
        break;
    case PixelFormat::RGBA8:
        bytes = 4, first = 0, count = 3;
        break;
    case PixelFormat::BGRA8Alias:
        // Byte 0 of each pixel is skipped and stays unchanged.
        bytes = 4, first = 1, count = 3;
        break;
    default:
        return;
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        // The signed offset lets a negative stride walk the rows backwards in memory.
        std::uint8_t* p = pixels + std::int64_t(y) * rowStride;
        for (std::uint32_t x = 0; x < width; ++x, p += bytes) {
            // Each component is looked up by its own value alone, without regard to the others.
            for (unsigned c = first; c < first + count; ++c)
                p[c] = m_lut[p[c]];
        }
    }
}

} // namespace Ptv::ColorManagement
