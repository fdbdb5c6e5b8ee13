#include "ImageTestSupport.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <FreeImage.h>

#include "image/codec/SurfaceCodecManager.h"
#include "image/plugins/DeclaredDataCheck.h"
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

bool holdsDeclaredData(int fif, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    const bool holds = Ptv::Image::Plugins::fileHoldsDeclaredData(fif, &buffer);
    EXPECT_EQ(buffer.pos(), 0) << "the check moved the device";
    return holds;
}

bool readWithFreeImage(FreeimageSurfaceCodecFactory& factory, const QByteArray& bytes, const QByteArray& format,
                       Surface::SPtr& out)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return factory.create(&buffer, format)->read(out, nullptr);
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& body)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : type + body) {
        crc ^= std::uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    QByteArray length(4, '\0'), sum(4, '\0');
    qToBigEndian(std::uint32_t(body.size()), length.data());
    qToBigEndian(crc ^ 0xFFFFFFFFu, sum.data());
    return length + type + body + sum;
}

namespace {

QStringList* g_messages = nullptr;

} // namespace

QByteArray pngOfSize(std::uint32_t width, std::uint32_t height)
{
    QByteArray header(8, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    return QByteArray::fromHex("89504E470D0A1A0A") + pngChunk("IHDR", header + QByteArray::fromHex("1006000000"))
           + pngChunk("IDAT", QByteArray::fromHex("789C030000000001")) + pngChunk("IEND", QByteArray());
}

QByteArray bmpHeader(std::uint32_t width, std::uint32_t height, std::uint16_t bpp)
{
    const std::uint32_t palette = bpp == 1 ? 8 : 0;
    return QByteArray("BM") + le32(54 + palette) + le32(0) + le32(54 + palette) + le32(40) + le32(width)
           + le32(height) + le16(1) + le16(bpp) + le32(0) + le32(0) + le32(2835) + le32(2835)
           + le32(bpp == 1 ? 2 : 0) + le32(0) + QByteArray::fromHex("FF000000" "0000FF00").left(int(palette));
}

std::vector<QStringList> readRefused(FreeimageSurfaceCodecFactory& factory, const std::vector<HostileImage>& files)
{
    std::vector<QStringList> logged(files.size());
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (g_messages)
                g_messages->append(text);
        });
    for (std::size_t i = 0; i < files.size(); ++i) {
        g_messages = &logged[i];
        auto previous = patternSurface(1, 1, Gray8);
        Surface::SPtr out = previous;
        EXPECT_FALSE(readWithFreeImage(factory, files[i].bytes, files[i].format, out)) << files[i].name;
        EXPECT_EQ(out, previous) << files[i].name;
    }
    g_messages = nullptr;
    qInstallMessageHandler(before);
    return logged;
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

QByteArray jpegDeclaring(const QImage& image, std::uint16_t width, std::uint16_t height, const QByteArray& beforeFrame)
{
    QByteArray bytes = encodeWithQt(image, "jpg");
    const qsizetype frame = bytes.indexOf(QByteArray::fromHex("FFC0"));
    if (frame < 0)
        return {};
    bytes.replace(frame + 5, 4, be16(height) + be16(width));
    return bytes.insert(frame, beforeFrame);
}

QByteArray jpegRepeatingItsLastScan(int side, int repeats)
{
    const QByteArray sound = encodeWithFreeImage(
        FIF_JPEG, FIT_BITMAP, side, side, 8,
        [side](void* bits, int pitch) {
            for (int y = 0; y < side; ++y) {
                auto* row = static_cast<std::uint8_t*>(bits) + qsizetype(y) * pitch;
                for (int x = 0; x < side; ++x)
                    row[x] = std::uint8_t(100 + ((x / 256 + y / 256) & 1) * 20);
            }
        },
        JPEG_PROGRESSIVE | 75);
    const qsizetype last = sound.lastIndexOf(QByteArray::fromHex("FFDA"));
    if (last < 0 || !sound.endsWith(QByteArray::fromHex("FFD9")))
        return {};
    const QByteArray scan = sound.mid(last, sound.size() - 2 - last);
    return sound.left(sound.size() - 2) + scan.repeated(repeats) + QByteArray::fromHex("FFD9");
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
