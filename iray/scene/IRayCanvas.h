#pragma once

#include "iray/scene/Canvas.h"
#include "iray/scene/IRayTileBase.h"
#include "iray/scene/InterfaceImplement.h"
#include "platform/rsdk/Image.h"

#include <string>

namespace Ptv::IRay {

/// A buffer presented to the renderer SDK as a canvas of one layer and one
/// tile; the tile keeps the buffer alive as long as the SDK holds it.
class IRayCanvas final : public InterfaceImplement<rsdk::ICanvas>
{
public:
    /// No tile for an empty buffer or an unknown pixel type.
    explicit IRayCanvas(const Canvas::SPtr& canvas);

    std::uint32_t get_resolution_x() const override { return m_tile ? m_tile->get_resolution_x() : 0; }
    std::uint32_t get_resolution_y() const override { return m_tile ? m_tile->get_resolution_y() : 0; }
    const char* get_type() const override { return m_typeName.c_str(); }
    std::uint32_t get_layers_size() const override { return 1; }
    float get_gamma() const override { return m_gamma; }
    void set_gamma(float gamma) override { m_gamma = gamma; }
    const rsdk::ITile* get_tile(std::uint32_t layer) const override;
    rsdk::ITile* get_tile(std::uint32_t layer) override;

    const std::string& getName() const { return m_name; }
    /// The tile (not a new reference), null for none.
    IRayTileBase* tile() const { return m_tile.get(); }

private:
    ~IRayCanvas() override = default;

    std::string m_name;
    std::string m_typeName;
    float m_gamma = 1.0f;
    rsdk::Handle<IRayTileBase> m_tile;
};

} // namespace Ptv::IRay
