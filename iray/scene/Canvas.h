#pragma once

#include "iray/scene/CanvasTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Ptv::Surfaces {
class Surface;
}

namespace Ptv::IRay {

class BaseCanvas;
class Context;

/// The program's pixel buffer: packed rows of one pixel type, owned, made
/// by the renderer SDK, or over an image surface kept alive with it. It is
/// handed to the SDK through `IRayCanvas` without copying.
class Canvas
{
public:
    using SPtr = std::shared_ptr<Canvas>;

    /// Largest buffer, in bytes, that is built.
    static constexpr std::uint64_t MaxBytes = std::uint64_t(1) << 36;

    /// Owned pixels of the kind's pixel type, zeroed.
    static SPtr create(CanvasKind kind, std::uint64_t width, std::uint64_t height);
    /// Pixels of a canvas the SDK's image API makes.
    static SPtr create(Context* context, PixelType pixelType, std::uint64_t width, std::uint64_t height);
    static SPtr create(Context* context, CanvasKind kind, std::uint64_t width, std::uint64_t height);
    /// Over a surface's pixels; the surface must hold packed rows of that
    /// pixel type (else a packed copy is taken).
    static SPtr create(PixelType pixelType, const std::shared_ptr<Surfaces::Surface>& surface);
    /// Over a surface, the pixel type chosen by its format (converted when
    /// needed); empty for formats without a pixel type.
    static SPtr create(const std::shared_ptr<Surfaces::Surface>& surface);
    /// Over a packed, aligned copy of the surface.
    static SPtr create(const Surfaces::Surface& surface);

    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    std::int32_t getKind() const { return m_kind; }
    std::string getKindName() const { return canvasKindName(m_kind); }
    std::int32_t getPixelType() const { return m_pixelType; }
    std::string getPixelTypeName() const { return pixelTypeName(m_pixelType); }
    std::uint64_t getWidth() const { return m_width; }
    std::uint64_t getHeight() const { return m_height; }
    std::uint8_t* getPixels() const { return m_pixels; }
    float getGamma() const { return m_gamma; }
    void setGamma(float gamma) { m_gamma = gamma; }
    /// The surface the pixels live in, if any.
    const std::shared_ptr<Surfaces::Surface>& getSurface() const { return m_surface; }
    /// width × height × bytes per pixel.
    std::uint64_t byteSize() const;

private:
    Canvas(std::int32_t kind, std::int32_t pixelType, std::uint64_t width, std::uint64_t height);

    std::int32_t m_kind;
    std::int32_t m_pixelType;
    std::uint64_t m_width;
    std::uint64_t m_height;
    std::uint8_t* m_pixels = nullptr;
    bool m_ownsPixels = false;
    float m_gamma = 1.0f;
    BaseCanvas* m_sdkCanvas = nullptr;
    std::shared_ptr<Surfaces::Surface> m_surface;
};

} // namespace Ptv::IRay
