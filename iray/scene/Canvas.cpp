#include "iray/scene/Canvas.h"

#include "iray/scene/BaseCanvas.h"
#include "iray/scene/CanvasMemoryObserver.h"
#include "iray/runtime/IRayContext.h"
#include "image/surfaces/Surface.h"
#include "core/CallsUnderWay.h"
#include "core/ListenerCall.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

namespace Ptv::IRay {

namespace {

/// The process's observer. Its calls are marked under way under its
/// address: replacing it waits until no other thread still calls the one it
/// replaces (`Ptv::Core::CallsUnderWay`).
struct ObserverSlot
{
    std::mutex mutex;
    CanvasMemoryObserver* observer = nullptr;
};

ObserverSlot& observerSlot()
{
    static ObserverSlot slot;
    return slot;
}

/// Calls the observer, if one is installed, marked as under way.
template<class Call>
void tellObserver(const Call& call)
{
    ObserverSlot& slot = observerSlot();
    CanvasMemoryObserver* observer = nullptr;
    std::optional<Ptv::Core::CallsUnderWay::Running> underWay;
    {
        std::lock_guard lock(slot.mutex);
        observer = slot.observer;
        if (!observer)
            return;
        underWay.emplace(observer);
    }
    // Buffers are built and dropped by code an exception may not leave (a
    // destructor, the SDK's render threads): an observer's exception stops
    // here, is logged, and costs the observer that one report.
    Ptv::Core::callListener(QStringLiteral("Renderer"), QStringLiteral("A canvas memory observer failed"),
                            [&] { call(*observer); });
}

/// width × height × bytes, or 0 when it overflows, exceeds the largest
/// buffer or a side does not fit the tiles' 32-bit coordinates.
std::uint64_t checkedByteSize(std::uint64_t width, std::uint64_t height, std::uint32_t bytes)
{
    if (width == 0 || height == 0 || bytes == 0)
        return 0;
    if (width > std::numeric_limits<std::uint32_t>::max() || height > std::numeric_limits<std::uint32_t>::max())
        return 0;
    const std::uint64_t pixels = width * height; // both below 2^32: no overflow
    if (pixels > Canvas::MaxBytes / bytes)
        return 0;
    return pixels * bytes;
}

/// The pixel type of a surface format and the format it is first converted
/// to (the same format when none is needed); false without a pixel type.
bool pixelTypeOfSurface(Surfaces::SurfaceFormat format, std::int32_t& pixelType, Surfaces::SurfaceFormat& target)
{
    using namespace Surfaces;
    target = format;
    switch (format) {
    case Gray8:
        pixelType = PixelSint8;
        return true;
    case RGB8:
        pixelType = PixelRgb;
        return true;
    case BGR8:
        pixelType = PixelRgb;
        target = RGB8;
        return true;
    case RGBA8:
        pixelType = PixelRgba;
        return true;
    case BGRA8:
        pixelType = PixelRgba;
        target = RGBA8;
        return true;
    case Gray16:
    case GrayHalf:
        pixelType = PixelFloat32;
        target = GrayFloat;
        return true;
    case RGB16:
        pixelType = PixelRgb16;
        return true;
    case RGBA16:
        pixelType = PixelRgba16;
        return true;
    case RGBHalf:
        pixelType = PixelFloat32x3;
        target = RGBFloat;
        return true;
    case RGBAHalf:
        pixelType = PixelFloat32x4;
        target = RGBAFloat;
        return true;
    case GrayFloat:
        pixelType = PixelFloat32;
        return true;
    case RGBFloat:
        pixelType = PixelFloat32x3;
        return true;
    case RGBAFloat:
        pixelType = PixelColor;
        return true;
    default:
        return false;
    }
}

/// A packed surface of the description; null when the memory is not had.
std::shared_ptr<Surfaces::Surface> allocatePackedSurface(const Surfaces::SurfaceDesc& desc)
{
    try {
        return std::make_shared<Surfaces::Surface>(desc, Surfaces::Surface::DefaultAlignment);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace

bool setCanvasMemoryObserver(CanvasMemoryObserver* observer)
{
    ObserverSlot& slot = observerSlot();
    CanvasMemoryObserver* replaced = nullptr;
    {
        std::lock_guard lock(slot.mutex);
        replaced = std::exchange(slot.observer, observer);
    }
    // The caller may end the observer it replaced once this returns true
    // (an observer replacing itself from inside a call is not waited for).
    if (!replaced || replaced == observer)
        return true;
    return Ptv::Core::CallsUnderWay::waitForOthers(replaced);
}

CanvasMemoryObserver* canvasMemoryObserver()
{
    ObserverSlot& slot = observerSlot();
    std::lock_guard lock(slot.mutex);
    return slot.observer;
}

Canvas::Canvas(std::int32_t kind, std::int32_t pixelType, std::uint64_t width, std::uint64_t height)
    : m_kind(kind), m_pixelType(pixelType), m_width(width), m_height(height)
{
    tellObserver([this](CanvasMemoryObserver& observer) { observer.allocated(byteSize()); });
}

Canvas::~Canvas()
{
    if (m_ownsPixels)
        std::free(m_pixels);
    tellObserver([this](CanvasMemoryObserver& observer) { observer.released(byteSize()); });
    m_surface.reset();
    if (m_sdkCanvas)
        m_sdkCanvas->release();
}

std::uint64_t Canvas::byteSize() const
{
    return m_width * m_height * bytesPerPixel(m_pixelType);
}

Canvas::SPtr Canvas::create(CanvasKind kind, std::uint64_t width, std::uint64_t height)
{
    const std::int32_t pixelType = canvasKindPixelType(kind);
    const std::uint64_t bytes = checkedByteSize(width, height, bytesPerPixel(pixelType));
    if (bytes == 0)
        return {};
    void* pixels = std::calloc(bytes, 1);
    if (!pixels)
        return {};
    SPtr canvas(new Canvas(kind, pixelType, width, height));
    canvas->m_pixels = static_cast<std::uint8_t*>(pixels);
    canvas->m_ownsPixels = true;
    return canvas;
}

Canvas::SPtr Canvas::create(Context* context, PixelType pixelType, std::uint64_t width, std::uint64_t height)
{
    const std::uint32_t tileBytes = tileBytesPerPixel(pixelType);
    if (checkedByteSize(width, height, bytesPerPixel(pixelType)) == 0)
        return {};
    const auto api = apiComponent<rsdk::IImage_api>(context);
    if (!api)
        return {};
    const rsdk::Handle<rsdk::ICanvas> made(api->create_canvas(canvasTypeName(pixelType).c_str(),
                                                              static_cast<std::uint32_t>(width),
                                                              static_cast<std::uint32_t>(height), 1, false, 0.0f));
    if (!made)
        return {};
    auto* base = new BaseCanvas(made.get(), sdkLibraryLeaseOf(context));
    rsdk::ITile* tile = base->sdkTile();
    // The SDK's tile must hold exactly the pixels the buffer addresses.
    if (!tile || !tile->get_data() || tile->get_resolution_x() != width || tile->get_resolution_y() != height
        || pixelTypeFromName(tile->get_type() ? tile->get_type() : "") != pixelType || tileBytes == 0) {
        base->release();
        return {};
    }
    SPtr canvas(new Canvas(KindPlain, pixelType, width, height));
    canvas->m_pixels = static_cast<std::uint8_t*>(tile->get_data());
    canvas->m_sdkCanvas = base;
    return canvas;
}

Canvas::SPtr Canvas::create(Context* context, CanvasKind kind, std::uint64_t width, std::uint64_t height)
{
    return create(context, static_cast<PixelType>(canvasKindPixelType(kind)), width, height);
}

Canvas::SPtr Canvas::create(PixelType pixelType, const std::shared_ptr<Surfaces::Surface>& surface)
{
    if (!surface || surface->isEmpty())
        return {};
    const std::uint32_t tileBytes = tileBytesPerPixel(pixelType);
    // The tiles address packed rows of whole pixels of the pixel type: the
    // surface's pixels must have that size, and rows with another stride
    // are first copied into a packed surface.
    if (tileBytes == 0 || Surfaces::bytesPerPixel(surface->format()) != tileBytes
        || checkedByteSize(surface->width(), surface->height(), bytesPerPixel(pixelType)) == 0)
        return {};
    std::shared_ptr<Surfaces::Surface> packed = surface;
    if (surface->stride() != std::int64_t(surface->width()) * tileBytes) {
        packed = allocatePackedSurface(Surfaces::SurfaceDesc(surface->width(), surface->height(), surface->format()));
        if (!packed || packed->isEmpty())
            return {};
        for (std::uint32_t y = 0; y < surface->height(); ++y)
            std::memcpy(packed->row(y), surface->row(y), surface->rowBytes());
    }
    SPtr canvas(new Canvas(KindPlain, pixelType, packed->width(), packed->height()));
    canvas->m_pixels = packed->pixels;
    canvas->m_surface = std::move(packed);
    return canvas;
}

Canvas::SPtr Canvas::create(const std::shared_ptr<Surfaces::Surface>& surface)
{
    if (!surface || surface->isEmpty())
        return {};
    std::int32_t pixelType = NoPixelType;
    Surfaces::SurfaceFormat target = Surfaces::Invalid;
    if (!pixelTypeOfSurface(surface->format(), pixelType, target))
        return {};
    if (target == surface->format())
        return create(static_cast<PixelType>(pixelType), surface);
    std::shared_ptr<Surfaces::Surface> converted;
    try {
        surface->convertTo(converted, target);
    } catch (const std::bad_alloc&) {
        return {};
    }
    if (!converted || converted->isEmpty() || converted->format() != target)
        return {};
    return create(static_cast<PixelType>(pixelType), converted);
}

Canvas::SPtr Canvas::create(const Surfaces::Surface& surface)
{
    if (surface.isEmpty())
        return {};
    const Surfaces::SurfaceDesc desc(surface.width(), surface.height(), surface.format());
    if (checkedByteSize(desc.width, desc.height, Surfaces::bytesPerPixel(desc.format)) == 0)
        return {};
    const auto copy = allocatePackedSurface(desc);
    if (!copy || copy->isEmpty())
        return {};
    for (std::uint32_t y = 0; y < surface.height(); ++y)
        std::memcpy(copy->row(y), surface.row(y), surface.rowBytes());
    return create(copy);
}

} // namespace Ptv::IRay
