/*
 * Wraps a pixel buffer for the renderer SDK by choosing the tile class that fits its pixel type.
 * Name, type name and gamma are copied once at construction, so a later change of the buffer's
 * gamma does not reach a canvas already made.
 */
#include "iray/scene/IRayCanvas.h"

#include "iray/scene/IRayTile.h"

namespace Ptv::IRay {

namespace {

IRayTileBase* makeTile(const Canvas::SPtr& canvas)
{
    if (!canvas || !canvas->getPixels())
        return nullptr;
    // Component size times count must equal the type's tile bytes, or pixels would be addressed at
    // wrong offsets: `PixelRgb16` takes three shorts, 6 bytes. Types with the same layout share a
    // tile class.
    switch (canvas->getPixelType()) {
    case PixelSint8:
        return new IRayTile<unsigned char, 1>(canvas);
    case PixelSint32:
        return new IRayTile<unsigned int, 1>(canvas);
    case PixelRgb:
        return new IRayTile<unsigned char, 3>(canvas);
    case PixelRgba:
    case PixelRgbe:
        return new IRayTile<unsigned char, 4>(canvas);
    case PixelRgbea:
        return new IRayTile<unsigned char, 5>(canvas);
    case PixelRgb16:
        return new IRayTile<unsigned short, 3>(canvas);
    case PixelRgba16:
        return new IRayTile<unsigned short, 4>(canvas);
    case PixelRgbFp:
    case PixelFloat32x3:
        return new IRayTile<float, 3>(canvas);
    case PixelFloat32:
        return new IRayTile<float, 1>(canvas);
    case PixelFloat32x2:
        return new IRayTile<float, 2>(canvas);
    case PixelFloat32x4:
    case PixelColor:
        return new IRayTile<float, 4>(canvas);
    default:
        return nullptr;
    }
}

} // namespace

IRayCanvas::IRayCanvas(const Canvas::SPtr& canvas)
    : m_name(canvas ? canvas->getKindName() : std::string()),
      m_typeName(canvas ? canvas->getPixelTypeName() : std::string()), m_gamma(canvas ? canvas->getGamma() : 1.0f),
      m_tile(makeTile(canvas))
{
}

const rsdk::ITile* IRayCanvas::get_tile(std::uint32_t layer) const
{
    if (layer != 0 || !m_tile)
        return nullptr;
    // Adds a reference for the caller, who must release it; without it that release would take
    // away the reference `m_tile` holds.
    m_tile->retain();
    return m_tile.get();
}

rsdk::ITile* IRayCanvas::get_tile(std::uint32_t layer)
{
    if (layer != 0 || !m_tile)
        return nullptr;
    m_tile->retain();
    return m_tile.get();
}

} // namespace Ptv::IRay
