/*
 * Wraps an SDK canvas so that one object answers as both canvas and tile. Pixel calls go through
 * locate, which maps a position in the image, reduced by the divisor, to the SDK's tile; positions
 * outside are ignored. A null canvas leaves the sizes at 0, so no pixel is reached.
 */
#include "iray/scene/BaseCanvas.h"

namespace Ptv::IRay {

BaseCanvas::BaseCanvas(rsdk::ICanvas* canvas, std::shared_ptr<const SdkLibraryLease> sdkLibrary)
    : m_sdkLibrary(std::move(sdkLibrary)), m_canvas(rsdk::Handle<rsdk::ICanvas>::retained(canvas))
{
    if (!m_canvas)
        return;
    m_tile = rsdk::Handle<rsdk::ITile>(m_canvas->get_tile(0));
    m_canvasWidth = m_canvas->get_resolution_x();
    m_canvasHeight = m_canvas->get_resolution_y();
    m_tileWidth = m_tile ? m_tile->get_resolution_x() : 0;
}

std::uint32_t BaseCanvas::get_resolution_x() const
{
    return m_canvasWidth / static_cast<std::uint32_t>(m_divisor);
}

std::uint32_t BaseCanvas::get_resolution_y() const
{
    return m_canvasHeight / static_cast<std::uint32_t>(m_divisor);
}

const char* BaseCanvas::get_type() const
{
    return m_canvas ? m_canvas->get_type() : "";
}

void BaseCanvas::set_gamma(float gamma)
{
    if (m_canvas)
        m_canvas->set_gamma(gamma);
}

const rsdk::ITile* BaseCanvas::get_tile(std::uint32_t) const
{
    // The caller gets a reference of its own to release; as the wrapper is its own tile, it counts
    // one more on itself.
    retain();
    return this;
}

rsdk::ITile* BaseCanvas::get_tile(std::uint32_t)
{
    retain();
    return this;
}

bool BaseCanvas::locate(std::uint32_t x, std::uint32_t y, std::uint32_t& tileX, std::uint32_t& tileY) const
{
    const std::uint32_t width = get_resolution_x();
    if (!m_tile || m_tileWidth == 0 || x >= width || y >= get_resolution_y())
        return false;
    // The reduced image's pixels are numbered row by row and laid end to end in the tile: with
    // canvas and tile 8 by 8 and divisor 2, (1, 3) is index 13, at tile (5, 1).
    const std::uint64_t index = std::uint64_t(x) + std::uint64_t(y) * width;
    tileX = static_cast<std::uint32_t>(index % m_tileWidth);
    tileY = static_cast<std::uint32_t>(index / m_tileWidth);
    return true;
}

void BaseCanvas::get_pixel(std::uint32_t x, std::uint32_t y, float* floats) const
{
    std::uint32_t tileX = 0, tileY = 0;
    if (locate(x, y, tileX, tileY))
        m_tile->get_pixel(tileX, tileY, floats);
}

void BaseCanvas::set_pixel(std::uint32_t x, std::uint32_t y, const float* floats)
{
    std::uint32_t tileX = 0, tileY = 0;
    if (locate(x, y, tileX, tileY))
        m_tile->set_pixel(tileX, tileY, floats);
}

} // namespace Ptv::IRay
