// Headers that announce more pixels than the file holds: refused before any
// pixel memory is allocated, from files and from streams.
#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/codec/RawSurfaceFile.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

using namespace Ptv::Surfaces;

namespace {

// A device that hands its bytes out as a stream: no size, no seeking.
class StreamDevice : public QIODevice
{
public:
    explicit StreamDevice(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_pos + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, m_bytes.size() - m_pos);
        if (n <= 0)
            return m_pos >= m_bytes.size() ? -1 : 0;
        std::memcpy(data, m_bytes.constData() + m_pos, std::size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_pos = 0;
};

QByteArray rawHeader(std::uint32_t format, std::uint32_t height, std::int64_t stride, std::uint32_t width)
{
    QByteArray bytes = QByteArray::fromHex("A134568A01") + QByteArray::fromHex("00000001" "00000000" "00000000");
    auto be32 = [&bytes](std::uint32_t v) {
        const std::uint32_t big = qToBigEndian(v);
        bytes.append(reinterpret_cast<const char*>(&big), 4);
    };
    be32(format);
    be32(height);
    const std::int64_t big = qToBigEndian(stride);
    bytes.append(reinterpret_cast<const char*>(&big), 8);
    be32(width);
    return bytes;
}

QByteArray hugeTga(std::uint16_t width, std::uint16_t height)
{
    QByteArray bytes(18, '\0');
    bytes[2] = 2; // true colour
    qToLittleEndian(width, bytes.data() + 12);
    qToLittleEndian(height, bytes.data() + 14);
    bytes[16] = 32;
    bytes[17] = 8;
    return bytes;
}

} // namespace

TEST(HostileHeaderTest, RawSurfaceHeadersFromStreamsAndFiles)
{
    // 65535 rows of 1 MiB announced, 16 bytes present: refused from a buffer
    // (its size is known) and from a stream (memory grows only with what
    // arrives), before the 64 GiB block is allocated.
    const QByteArray hostile = rawHeader(RGBAFloat, 65535, 1 << 20, 65536) + QByteArray(16, 'x');
    auto previous = ImageTests::patternSurface(1, 1, Gray8);
    {
        QBuffer buffer;
        buffer.setData(hostile);
        buffer.open(QIODevice::ReadOnly);
        Surface::SPtr out = previous;
        EXPECT_FALSE(Ptv::Image::Codec::readRawSurface(&buffer, out));
        EXPECT_EQ(out, previous);
    }
    {
        StreamDevice stream(hostile);
        Surface::SPtr out = previous;
        EXPECT_FALSE(Ptv::Image::Codec::readRawSurface(&stream, out));
        EXPECT_EQ(out, previous);
    }
    // A sound file reads the same from a stream as from a buffer.
    auto surface = ImageTests::patternSurface(3, 2, RGBA16, -24);
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Ptv::Image::Codec::writeRawSurface(&written, surface));
    StreamDevice stream(written.data());
    Surface::SPtr out;
    ASSERT_TRUE(Ptv::Image::Codec::readRawSurface(&stream, out));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->desc, surface->desc);
    for (std::uint32_t y = 0; y < 2; ++y)
        EXPECT_EQ(std::memcmp(out->row(y), surface->row(y), surface->rowBytes()), 0);
}

TEST(HostileHeaderTest, FreeImageHeadersAskingForTooMuch)
{
    FreeimageSurfaceCodecFactory factory;
    const std::vector<ImageTests::HostileImage> files = {
        {"png 60000 x 60000 x 64 bits", ImageTests::pngOfSize(60000, 60000), "png"},
        {"png 2^31 - 1 wide", ImageTests::pngOfSize(0x7FFFFFFF, 1), "png"},
        {"bmp 50000 x 50000 x 32 bits", ImageTests::bmpHeader(50000, 50000, 32), "bmp"},
        {"bmp top-down 50000 x 50000", ImageTests::bmpHeader(50000, std::uint32_t(-50000), 32), "bmp"},
        {"tga 65535 x 65535 x 32 bits", hugeTga(65535, 65535), "tga"},
    };
    // FreeImage reports a failed allocation through its message callback; the
    // size check must come first, so no allocation is ever attempted.
    for (const QStringList& messages : ImageTests::readRefused(factory, files)) {
        for (const QString& message : messages)
            EXPECT_FALSE(message.contains(QStringLiteral("allocation"), Qt::CaseInsensitive)) << message.toStdString();
    }
    // A small image of the same kinds still reads.
    Surface::SPtr out;
    ASSERT_TRUE(ImageTests::readWithFreeImage(
        factory, ImageTests::encodeWithQt(ImageTests::gradientImage(5, 4, true), "png"), "png", out));
    EXPECT_EQ(out->desc.width, 5u);
}
