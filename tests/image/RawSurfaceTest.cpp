/*
 * Checks the raw surface format byte by byte, then the codec and factory for it. Two helpers write
 * to and read from a fresh memory buffer, and the first test fixes the layout that later ones
 * patch by offset: five bytes of magic and version, 32 of header, pixels from 37. A recurring
 * check hands the reader a surface that is already set, to see that failure leaves it alone while
 * a stored null clears it. The codec tests turn on whether the device is open, in which mode, and
 * who opened it.
 */
#include <cstring>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/codec/RawSurfaceCodec.h"
#include "image/codec/RawSurfaceCodecFactory.h"
#include "image/codec/RawSurfaceFile.h"

using namespace Ptv::Image::Codec;
using namespace Ptv::Surfaces;
using ImageTests::patternSurface;

namespace {

QByteArray writeToBytes(const Surface::SPtr& surface)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(writeRawSurface(&buffer, surface));
    return buffer.data();
}

bool readFromBytes(const QByteArray& bytes, Surface::SPtr& surface)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readRawSurface(&buffer, surface);
}

// Row y of an image as its pixel bytes, whatever the orientation.
QByteArray rowOf(const Surface& surface, std::uint32_t y)
{
    return QByteArray(reinterpret_cast<const char*>(surface.row(y)), surface.rowBytes());
}

} // namespace

TEST(RawSurfaceFileTest, LayoutOfATopDownSurface)
{
    auto surface = patternSurface(2, 2, RGBA8);
    surface->desc.alphaState = 0;
    surface->desc.tag = 5;
    surface->desc.flags = 2;
    const QByteArray bytes = writeToBytes(surface);
    ASSERT_EQ(bytes.size(), 37 + 16);
    EXPECT_EQ(bytes.left(5), QByteArray::fromHex("A134568A01"));
    // The fields are big-endian: alpha state at 5, tag at 9, flags at 13, format at 17, height at
    // 21, the eight-byte stride at 25 and width at 33. The stride 8 is two pixels of four bytes.
    EXPECT_EQ(bytes.mid(5, 32), QByteArray::fromHex("00000000" "00000005" "00000002" "00000005" "00000002"
                                                    "0000000000000008" "00000002"));
    EXPECT_EQ(bytes.mid(37), QByteArray(reinterpret_cast<const char*>(surface->pixels), 16));

    Surface::SPtr back;
    ASSERT_TRUE(readFromBytes(bytes, back));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->desc, surface->desc);
    EXPECT_EQ(std::memcmp(back->pixels, surface->pixels, 16), 0);
}

TEST(RawSurfaceFileTest, BottomUpAndPaddedSurfacesKeepTheirLayout)
{
    auto surface = patternSurface(2, 3, RGBA8);
    surface->flipVertically();
    const QByteArray bytes = writeToBytes(surface);
    // The stride is signed: this is -8 in two's complement, and its sign is what records the
    // orientation.
    EXPECT_EQ(bytes.mid(25, 8), QByteArray::fromHex("FFFFFFFFFFFFFFF8"));
    // The block is stored from its lowest address: the flipped image's bottom row first.
    EXPECT_EQ(bytes.mid(37, 8), rowOf(*surface, 2));
    Surface::SPtr back;
    ASSERT_TRUE(readFromBytes(bytes, back));
    EXPECT_EQ(back->desc.stride, -8);
    for (std::uint32_t y = 0; y < 3; ++y)
        EXPECT_EQ(rowOf(*back, y), rowOf(*surface, y));

    // Rows of 8 pixel bytes lie 12 apart, and the 4 bytes between them are stored too: 3 x 12 =
    // 36.
    auto padded = patternSurface(2, 3, RGBA8, 12);
    const QByteArray paddedBytes = writeToBytes(padded);
    EXPECT_EQ(paddedBytes.size(), 37 + 36);
    ASSERT_TRUE(readFromBytes(paddedBytes, back));
    EXPECT_EQ(back->desc.stride, 12);
    EXPECT_EQ(std::memcmp(back->pixels, padded->pixels, 36), 0);
}

TEST(RawSurfaceFileTest, EveryFormatRoundTrips)
{
    // Format 0 is left out because the reader refuses it, as the damaged files below show.
    for (SurfaceFormat format = 1; format < SurfaceFormatCount; ++format) {
        auto surface = patternSurface(3, 2, format);
        Surface::SPtr back;
        ASSERT_TRUE(readFromBytes(writeToBytes(surface), back)) << format;
        EXPECT_EQ(back->desc, surface->desc);
        EXPECT_EQ(std::memcmp(back->pixels, surface->pixels, surface->byteSize()), 0);
    }
}

TEST(RawSurfaceFileTest, NullSurfaceAndVersions)
{
    const QByteArray header = writeToBytes(nullptr);
    EXPECT_EQ(header, QByteArray::fromHex("A134568A01"));
    auto previous = patternSurface(1, 1, Gray8);
    Surface::SPtr back = previous;
    ASSERT_TRUE(readFromBytes(header, back));
    EXPECT_EQ(back, nullptr);

    QByteArray bytes = writeToBytes(patternSurface(2, 2, Gray8));
    // Byte 4 holds the version. The writer gives 1 and the reader also takes 0; as a signed char
    // 0xFF is -1, which a signed test for at most 1 would let pass.
    for (char version : {char(2), char(0xFF)}) {
        QByteArray changed = bytes;
        changed[4] = version;
        back = previous;
        EXPECT_FALSE(readFromBytes(changed, back));
        EXPECT_EQ(back, previous);
    }
    bytes[4] = 0;
    EXPECT_TRUE(readFromBytes(bytes, back));
    EXPECT_TRUE(back);
}

TEST(RawSurfaceFileTest, DamagedFilesAreRefused)
{
    const QByteArray good = writeToBytes(patternSurface(4, 4, RGB8));
    auto previous = patternSurface(1, 1, Gray8);

    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    auto patched = [&good](int offset, const QByteArray& with) {
        QByteArray bytes = good;
        bytes.replace(offset, with.size(), with);
        return bytes;
    };
    // A row of four RGB8 pixels is 12 bytes, so a stride of 0B, 11, would make rows overlap. The
    // minimum stride has no positive counterpart in 64 bits, and the huge sizes ask for far more
    // pixels than the file holds.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"wrong magic", patched(0, QByteArray::fromHex("A134568B"))},
        {"short magic", good.left(3)},
        {"cut in header", good.left(20)},
        {"cut after stride", good.left(33)},
        {"cut in pixels", good.left(good.size() - 1)},
        {"format 0", patched(17, QByteArray::fromHex("00000000"))},
        {"format 19", patched(17, QByteArray::fromHex("00000013"))},
        {"format huge", patched(17, QByteArray::fromHex("FFFFFFFF"))},
        {"stride below row", patched(25, QByteArray::fromHex("000000000000000B"))},
        {"stride minimum", patched(25, QByteArray::fromHex("8000000000000000"))},
        {"huge height", patched(21, QByteArray::fromHex("7FFFFFFF"))},
        {"huge width", patched(33, QByteArray::fromHex("FFFFFFFF"))},
        {"huge stride", patched(25, QByteArray::fromHex("7FFFFFFFFFFFFFFF"))},
    };
    for (const Case& c : cases) {
        Surface::SPtr back = previous;
        EXPECT_FALSE(readFromBytes(c.bytes, back)) << c.name;
        EXPECT_EQ(back, previous) << c.name;
    }

    // A complete header that describes no pixels gives no surface.
    Surface::SPtr back = previous;
    // Height 0, though the pixel bytes still follow: the read succeeds and puts null in place of
    // the earlier surface.
    EXPECT_TRUE(readFromBytes(patched(21, QByteArray::fromHex("00000000")), back));
    EXPECT_EQ(back, nullptr);
}

TEST(RawSurfaceFileTest, ProbeDoesNotConsume)
{
    QBuffer buffer;
    buffer.setData(writeToBytes(patternSurface(1, 1, Gray8)));
    buffer.open(QIODevice::ReadOnly);
    EXPECT_TRUE(isRawSurface(&buffer));
    // Whatever the answer, the position must be back at the start for the reader that gets the
    // device next.
    EXPECT_EQ(buffer.pos(), 0);

    QBuffer other;
    other.setData("\x89PNG\r\n");
    other.open(QIODevice::ReadOnly);
    EXPECT_FALSE(isRawSurface(&other));
    EXPECT_EQ(other.pos(), 0);
    EXPECT_EQ(other.read(4), QByteArray("\x89PNG"));
}

TEST(RawSurfaceCodecTest, FactoryCapabilities)
{
    RawSurfaceCodecFactory factory;
    EXPECT_EQ(factory.readableFormats(), (FormatList{{"surface", "Raw surface"}}));
    EXPECT_EQ(factory.writableFormats(), (FormatList{{"surface", "Raw surface"}}));

    QBuffer buffer;
    for (const char* other : {"Surface", "SURFACE", "surf", "", "png"})
        EXPECT_EQ(factory.capabilities(&buffer, other), 0) << other;
    // Names are matched with their case, and a refused one must not open the device.
    EXPECT_FALSE(buffer.isOpen());

    buffer.open(QIODevice::ReadOnly);
    // The answer is a set of bits, 1 for reading and 2 for writing, cut down to what the open mode
    // allows.
    EXPECT_EQ(factory.capabilities(&buffer, "surface"), 1);
    buffer.close();
    buffer.open(QIODevice::WriteOnly);
    EXPECT_EQ(factory.capabilities(&buffer, "surface"), 2);
    buffer.close();

    QTemporaryDir dir;
    QFile file(dir.filePath("closed.surface"));
    // A closed device is opened by the query itself and stays open, so both bits are given: 1 + 2
    // = 3.
    EXPECT_EQ(factory.capabilities(&file, "surface"), 3);
    EXPECT_TRUE(file.isOpen());
}

TEST(RawSurfaceCodecTest, ReadAndWriteThroughTheCodec)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("image.surface"));
    auto surface = patternSurface(5, 3, RGBAHalf);
    {
        RawSurfaceCodec codec(&file);
        ASSERT_TRUE(codec.write(surface, nullptr));
        // The codec opened the file, so it closes it again; below, files opened by the caller stay
        // open.
        EXPECT_FALSE(file.isOpen());
    }
    {
        RawSurfaceCodec codec(&file);
        Surface::SPtr back;
        ASSERT_TRUE(codec.read(back, nullptr));
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(back->desc, surface->desc);
    }
    {
        // Append keeps the image written above, which WriteOnly alone would truncate; the next
        // block still reads it.
        file.open(QIODevice::WriteOnly | QIODevice::Append);
        RawSurfaceCodec codec(&file);
        auto previous = patternSurface(1, 1, Gray8);
        Surface::SPtr back = previous;
        EXPECT_FALSE(codec.read(back, nullptr));
        EXPECT_EQ(back, previous);
        EXPECT_TRUE(file.isOpen());
        file.close();
    }
    {
        file.open(QIODevice::ReadOnly);
        RawSurfaceCodec codec(&file);
        EXPECT_FALSE(codec.write(surface, nullptr));
        Surface::SPtr back;
        // The refused write has left the stream intact, and the same codec goes on to read it.
        EXPECT_TRUE(codec.read(back, nullptr));
        EXPECT_TRUE(file.isOpen());
        file.close();
    }
    {
        QBuffer buffer;
        RawSurfaceCodec writer(&buffer);
        ASSERT_TRUE(writer.write(nullptr, nullptr));
        RawSurfaceCodec reader(&buffer);
        Surface::SPtr back = surface;
        ASSERT_TRUE(reader.read(back, nullptr));
        EXPECT_EQ(back, nullptr);
    }
}
