/*
 * Takes size, pixel pointer and type name from a canvas and derives from them the resolution the
 * renderer is told.
 */
#include "iray/scene/IRayTileBase.h"

namespace Ptv::IRay {

// The canvas is moved into m_canvas, the last member declared, because the earlier initialisers
// still read the parameter.
IRayTileBase::IRayTileBase(Canvas::SPtr canvas)
    : m_width(canvas ? static_cast<std::uint32_t>(canvas->getWidth()) : 0),
      m_height(canvas ? static_cast<std::uint32_t>(canvas->getHeight()) : 0),
      m_pixels(canvas ? canvas->getPixels() : nullptr), m_resolutionX(m_width), m_resolutionY(m_height),
      m_typeName(canvas ? canvas->getPixelTypeName() : std::string()), m_canvas(std::move(canvas))
{
    // With a resolution of zero, inside() rejects every coordinate.
    if (!m_pixels)
        m_resolutionX = m_resolutionY = 0;
}

void IRayTileBase::setDivisor(std::int32_t divisor)
{
    m_divisor = divisor < 1 ? 1 : divisor;
    if (!m_pixels)
        return;
    // Integer division drops the remainder: width 1001 with divisor 2 gives 500 addressed columns.
    m_resolutionX = m_width / static_cast<std::uint32_t>(m_divisor);
    m_resolutionY = m_height / static_cast<std::uint32_t>(m_divisor);
}

} // namespace Ptv::IRay
