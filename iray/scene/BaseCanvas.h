#pragma once

#include "iray/scene/InterfaceImplement.h"
#include "platform/rsdk/Image.h"

#include <memory>

namespace Ptv::IRay {

class SdkLibraryLease;

/// A canvas the renderer SDK made, presented as a canvas and as its own
/// single tile; the divisor subsamples it like a buffer's tile. The SDK
/// canvas's sizes are read once: a canvas does not change its resolution.
/// It keeps the share of the SDK library it is given, which releasing the
/// SDK's canvas needs.
class BaseCanvas final : public InterfaceImplement2<rsdk::ICanvas, rsdk::ITile>
{
public:
    /// Takes a reference of the canvas and its tile of layer 0.
    explicit BaseCanvas(rsdk::ICanvas* canvas, std::shared_ptr<const SdkLibraryLease> sdkLibrary = {});

    std::uint32_t get_resolution_x() const override;
    std::uint32_t get_resolution_y() const override;
    const char* get_type() const override;
    std::uint32_t get_layers_size() const override { return m_canvas ? m_canvas->get_layers_size() : 0; }
    float get_gamma() const override { return m_canvas ? m_canvas->get_gamma() : 1.0f; }
    void set_gamma(float gamma) override;
    const rsdk::ITile* get_tile(std::uint32_t layer) const override;
    rsdk::ITile* get_tile(std::uint32_t layer) override;

    void get_pixel(std::uint32_t x, std::uint32_t y, float* floats) const override;
    void set_pixel(std::uint32_t x, std::uint32_t y, const float* floats) override;
    const void* get_data() const override { return m_tile ? m_tile->get_data() : nullptr; }
    void* get_data() override { return m_tile ? m_tile->get_data() : nullptr; }

    void setDivisor(std::int32_t divisor) { m_divisor = divisor < 1 ? 1 : divisor; }
    /// The SDK's tile (not a new reference), null when it gave none.
    rsdk::ITile* sdkTile() const { return m_tile.get(); }

private:
    ~BaseCanvas() override = default;
    /// The SDK tile's coordinates of pixel (x, y) of this canvas; false
    /// outside it.
    bool locate(std::uint32_t x, std::uint32_t y, std::uint32_t& tileX, std::uint32_t& tileY) const;

    // Declared first: the library outlives the handles.
    std::shared_ptr<const SdkLibraryLease> m_sdkLibrary;
    rsdk::Handle<rsdk::ICanvas> m_canvas;
    rsdk::Handle<rsdk::ITile> m_tile;
    std::int32_t m_divisor = 1;
    std::uint32_t m_canvasWidth = 0;
    std::uint32_t m_canvasHeight = 0;
    std::uint64_t m_tileWidth = 0;
};

} // namespace Ptv::IRay
