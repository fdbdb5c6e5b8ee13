#include "ImageTestSupport.h"

#include <QBuffer>

#include <FreeImage.h>

#include "image/codec/SurfaceCodecManager.h"
#include "image/plugins/FreeimageIO.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

namespace ImageTests {

using namespace Ptv::Surfaces;

void registerFreeImage()
{
    static const bool registered = []() {
        Ptv::Image::Codec::SurfaceCodecManager::instance().registerFactory(
            QSharedPointer<FreeimageSurfaceCodecFactory>::create(std::map<QString, QVariant>()));
        return true;
    }();
    (void)registered;
}

bool readWithFreeImage(FreeimageSurfaceCodecFactory& factory, const QByteArray& bytes, const QByteArray& format,
                       Surface::SPtr& out)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return factory.create(&buffer, format)->read(out, nullptr);
}

Surface::SPtr patternSurface(std::uint32_t width, std::uint32_t height, SurfaceFormat format, std::int64_t stride)
{
    SurfaceDesc desc(width, height, format);
    if (stride)
        desc.stride = stride;
    auto surface = makeSharedSurface(Surface(desc, 64));
    auto [start, length] = surface->memoryRange();
    for (std::uint64_t i = 0; i < length; ++i)
        start[i] = std::uint8_t(i * 7 + 3);
    return surface;
}

QByteArray encodeWithQt(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage gradientImage(int width, int height, bool withAlpha)
{
    QImage image(width, height, withAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1),
                                             (x + y) % 256, withAlpha ? (x * 40 + 15) % 256 : 255));
    }
    return image;
}

QByteArray encodeWithFreeImage(int fif, int imageType, int width, int height, int bpp,
                               const std::function<void(void* bits, int pitch)>& fill, int flags)
{
    FIBITMAP* dib = FreeImage_AllocateT(FREE_IMAGE_TYPE(imageType), width, height, bpp);
    if (!dib)
        return QByteArray();
    fill(FreeImage_GetBits(dib), int(FreeImage_GetPitch(dib)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FreeImageIO io = Ptv::Image::Plugins::makeFreeImageIO();
    FreeImage_SaveToHandle(FREE_IMAGE_FORMAT(fif), dib, &io, &buffer, flags);
    FreeImage_Unload(dib);
    return bytes;
}

} // namespace ImageTests
