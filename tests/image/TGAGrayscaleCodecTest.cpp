/*
 * Drives the grayscale TGA codec through FreeImage and checks both the bytes it writes and what a
 * reader makes of them. writeRows turns rows of samples into an in-memory file, and imageData cuts
 * header and footer away so that expectations can name the packet bytes alone. Two tests compare
 * those bytes, raw and run-length coded, one covers the choice of format and refused input, and
 * the last writes surfaces through the codec factory and reads the same buffer back.
 */
#include <cstring>
#include <vector>

#include <QBuffer>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/plugins/FreeimageIO.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"
#include "image/plugins/TGAGrayscaleCodec.h"

using namespace Ptv::Surfaces;
using namespace Ptv::Image::Plugins;
using namespace ImageTests;

namespace {

// Writes an 8-bit bitmap whose scanlines are the given rows.
QByteArray writeRows(const std::vector<std::vector<std::uint8_t>>& rows, int flags)
{
    // The first row sets the width, so there must be at least one row, and none may be longer than
    // the first: it would be copied past its scanline.
    const int width = int(rows.front().size());
    FIBITMAP* dib = FreeImage_Allocate(width, int(rows.size()), 8);
    // Copied line by line because FreeImage pads each scanline to a multiple of four bytes.
    // Scanline 0 is the bottom one.
    for (std::size_t y = 0; y < rows.size(); ++y)
        std::memcpy(FreeImage_GetScanLine(dib, int(y)), rows[y].data(), rows[y].size());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FreeImageIO io = makeFreeImageIO();
    TGAGrayscaleCodec codec;
    EXPECT_TRUE(codec.save(&io, dib, &buffer, -1, flags, nullptr));
    FreeImage_Unload(dib);
    return bytes;
}

QByteArray imageData(const QByteArray& file)
{
    return file.mid(18, file.size() - 18 - 26);
}

} // namespace

TEST(TGAGrayscaleCodecTest, HeaderFooterAndRawRows)
{
    const QByteArray file = writeRows({{1, 2}, {3, 4}}, 0);
    // 18 header bytes, 2 x 2 samples and 26 footer bytes: the scanline padding must not reach the
    // file.
    ASSERT_EQ(file.size(), 48);
    EXPECT_EQ(file.left(18), QByteArray::fromHex("000003" "00000000" "00" "00000000" "0200" "0200" "08" "08"));
    EXPECT_EQ(imageData(file), QByteArray::fromHex("01020304"));
    EXPECT_EQ(file.right(26), QByteArray::fromHex("0000000000000000") + QByteArray("TRUEVISION-XFILE.", 17)
                                  + QByteArray(1, '\0'));
    // Packets end with their row: 01 introduces the two literals 1 and 2, then 81 repeats 3 twice.
    const QByteArray rle = writeRows({{1, 2}, {3, 3}}, TGAGrayscaleCodec::RleFlag);
    EXPECT_EQ(rle[2], char(11));
    EXPECT_EQ(imageData(rle), QByteArray::fromHex("010102" "8103"));
}

TEST(TGAGrayscaleCodecTest, RunLengthPackets)
{
    // A packet's first byte holds the count less one, with the top bit set for a run: 82 07 is
    // three sevens, 00 09 a single literal nine.
    auto encode = [](std::vector<std::uint8_t> row) { return imageData(writeRows({row}, TGAGrayscaleCodec::RleFlag)); };
    EXPECT_EQ(encode({7, 7, 7, 9}), QByteArray::fromHex("8207" "0009"));
    EXPECT_EQ(encode({1, 2, 3}), QByteArray::fromHex("02010203"));
    EXPECT_EQ(encode({1, 2, 2}), QByteArray::fromHex("0001" "8102"));
    // A packet covers at most 128 samples, so 130 splits into 128 and 2, and 129 into 128 and a
    // lone literal.
    EXPECT_EQ(encode(std::vector<std::uint8_t>(130, 5)), QByteArray::fromHex("FF05" "8105"));
    EXPECT_EQ(encode(std::vector<std::uint8_t>(129, 5)), QByteArray::fromHex("FF05" "0005"));
    EXPECT_EQ(encode({4}), QByteArray::fromHex("0004"));

    std::vector<std::uint8_t> different(129);
    for (std::size_t i = 0; i < different.size(); ++i)
        different[i] = std::uint8_t(i);
    const QByteArray packets = encode(different);
    // 128 literals behind 7F, then the 129th sample in a packet of its own: 131 bytes.
    ASSERT_EQ(packets.size(), 1 + 128 + 1 + 1);
    EXPECT_EQ(quint8(packets[0]), 0x7F);
    EXPECT_EQ(quint8(packets[129]), 0x00);
    EXPECT_EQ(quint8(packets[130]), 128);
}

TEST(TGAGrayscaleCodecTest, PixelFormatAndRefusals)
{
    TGAGrayscaleCodec codec;
    EXPECT_EQ(codec.pixelFormat(nullptr), Gray8);
    EXPECT_EQ(codec.pixelFormat(patternSurface(1, 1, Gray16)), Gray8);
    EXPECT_EQ(codec.pixelFormat(patternSurface(1, 1, GrayFloat)), Gray8);
    EXPECT_EQ(codec.pixelFormat(patternSurface(1, 1, RGB8)), RGB8);
    EXPECT_EQ(codec.imageType(nullptr), FIT_BITMAP);
    FreeImageIO io = makeFreeImageIO();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(codec.save(&io, nullptr, &buffer, -1, 0, nullptr));
    FIBITMAP* dib = FreeImage_Allocate(2, 2, 8);
    EXPECT_FALSE(codec.save(&io, dib, nullptr, -1, 0, nullptr));
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(codec.save(&io, dib, &readOnly, -1, 0, nullptr));
    FreeImage_Unload(dib);
    EXPECT_TRUE(buffer.data().isEmpty());
}

TEST(TGAGrayscaleCodecTest, OneChannelSurfacesSavedAsTgaReadBack)
{
    FreeimageSurfaceCodecFactory factory;
    for (SurfaceFormat format : {Gray8, Gray16, GrayFloat}) {
        auto source = makeSharedSurface(Surface(SurfaceDesc(3, 2, format), 64));
        source->fill(0.5f, 0, 0, 0);
        // A black first sample in row 0 makes an upside-down or mirrored result show up in the
        // Gray8 checks below.
        source->row(0)[0] = format == Gray8 ? 0 : source->row(0)[0];
        for (bool rle : {false, true}) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            Ptv::Image::Codec::SurfaceCodecOptions options;
            options.setValue("tga_compression", rle ? "rle" : "default");
            ASSERT_TRUE(factory.create(&buffer, "tga")->write(source, &options));
            EXPECT_EQ(bytes[2], char(rle ? 11 : 3));
            EXPECT_EQ(bytes[16], char(8));
            // Reopening puts the position back at the start of the bytes just written.
            buffer.close();
            buffer.open(QIODevice::ReadOnly);
            Surface::SPtr back;
            ASSERT_TRUE(factory.create(&buffer, "tga")->read(back, nullptr));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->desc.width, 3u);
            if (format == Gray8) {
                EXPECT_EQ(back->row(1)[2], 128);
                EXPECT_EQ(back->row(0)[0], 0);
            } else {
                // Wider samples are dithered down to 8 bits.
                EXPECT_GE(back->row(1)[2], 127);
                EXPECT_LE(back->row(1)[2], 128);
            }
        }
    }
}
