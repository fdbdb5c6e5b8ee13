#pragma once

#include "iray/scene/Canvas.h"
#include "iray/scene/InterfaceImplement.h"
#include "platform/rsdk/Image.h"

#include <string>

namespace Ptv::IRay {

/// A buffer presented to the renderer SDK as a tile: its packed rows at the
/// buffer's full width, of which the top-left part (width and height
/// divided by the subsampling divisor) is addressed. Pixels outside that
/// part are neither read nor written. `IRayTile` supplies the pixel
/// operations of one component type and count.
class IRayTileBase : public InterfaceImplement<rsdk::ITile>
{
public:
    explicit IRayTileBase(Canvas::SPtr canvas);

    const char* get_type() const override { return m_typeName.c_str(); }
    std::uint32_t get_resolution_x() const override { return m_resolutionX; }
    std::uint32_t get_resolution_y() const override { return m_resolutionY; }
    const void* get_data() const override { return m_pixels; }
    void* get_data() override { return m_pixels; }

    /// Divisors below 1 count as 1.
    void setDivisor(std::int32_t divisor);
    std::int32_t getDivisor() const { return m_divisor; }
    const Canvas::SPtr& getCanvas() const { return m_canvas; }

protected:
    bool inside(std::uint32_t x, std::uint32_t y) const { return x < m_resolutionX && y < m_resolutionY; }
    /// Index of pixel (x, y) counted in pixels from the start.
    std::size_t pixelIndex(std::uint32_t x, std::uint32_t y) const
    {
        return std::size_t(x) + std::size_t(y) * m_width;
    }

    std::uint32_t m_width;
    std::uint32_t m_height;
    std::uint8_t* m_pixels;

private:
    std::int32_t m_divisor = 1;
    std::uint32_t m_resolutionX;
    std::uint32_t m_resolutionY;
    std::string m_typeName;
    Canvas::SPtr m_canvas;
};

} // namespace Ptv::IRay
