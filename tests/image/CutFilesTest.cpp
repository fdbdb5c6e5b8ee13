// Files of every kind the FreeImage codec reads, whole and cut short: the
// whole file reads, every cut one is refused, however far its decoder gets
// with the bytes that are there.
#include <set>

#include <gtest/gtest.h>

#include <FreeImage.h>

#include "ImageTestSupport.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

using namespace Ptv::Surfaces;

namespace {

using ImageTests::be16;
using ImageTests::be32;
using ImageTests::le16;
using ImageTests::le32;

constexpr int Width = 64;
constexpr int Height = 48;

// Bytes that compress badly, so that a cut lands among the pixels.
QByteArray noise(qsizetype size, std::uint32_t seed = 7)
{
    QByteArray bytes(size, '\0');
    for (char& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = char(seed >> 24);
    }
    return bytes;
}

// A file of the kind written by FreeImage's own writer from a bitmap of
// noise (or of samples between 0 and 1 for float bitmaps).
QByteArray written(int fif, int type, int bpp, int flags = 0, int width = Width, int height = Height)
{
    return ImageTests::encodeWithFreeImage(fif, type, width, height, bpp, [type, height](void* bits, int pitch) {
        const QByteArray fill = noise(qsizetype(pitch) * height);
        std::memcpy(bits, fill.constData(), std::size_t(fill.size()));
        if (type == FIT_RGBF || type == FIT_FLOAT) {
            auto* samples = static_cast<float*>(bits);
            for (int i = 0; i < pitch * height / 4; ++i)
                samples[i] = float(std::uint8_t(fill[i])) / 255.0f;
        }
    }, flags);
}

// A run-length encoded 8-bit BMP of grey levels: each row runs of two
// pixels, then its end.
QByteArray bmpRle8()
{
    QByteArray palette;
    for (int i = 0; i < 256; ++i)
        palette += char(i) + QByteArray(1, char(i)) + char(i) + '\0';
    QByteArray pixels;
    const QByteArray levels = noise(Width / 2 * Height);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width / 2; ++x)
            pixels += char(2) + QByteArray(1, levels[y * Width / 2 + x]);
        // Each row ends, the last one with the bitmap.
        pixels += QByteArray::fromHex(y + 1 < Height ? "0000" : "0001");
    }
    const std::uint32_t offset = 14 + 40 + 1024;
    return QByteArray("BM") + le32(offset + std::uint32_t(pixels.size())) + le32(0) + le32(offset) + le32(40)
           + le32(Width) + le32(Height) + le16(1) + le16(8) + le32(1) + le32(std::uint32_t(pixels.size()))
           + le32(2835) + le32(2835) + le32(256) + le32(0) + palette + pixels;
}

// An uncompressed 32-bit DirectDraw surface.
QByteArray dds()
{
    QByteArray header = QByteArray("DDS ") + le32(124) + le32(0x100F) + le32(Height) + le32(Width) + le32(Width * 4)
                        + le32(0) + le32(0) + QByteArray(44, '\0');
    header += le32(32) + le32(0x41) + le32(0) + le32(32) + le32(0x00FF0000) + le32(0x0000FF00) + le32(0x000000FF)
              + le32(0xFF000000);
    header += le32(0x1000) + QByteArray(16, '\0');
    return header + noise(Width * Height * 4);
}

// A TIFF whose directory comes first and whose pixels follow in one strip.
QByteArray tiffDirectoryFirst()
{
    const std::uint32_t entries = 9;
    const std::uint32_t bitsAt = 8 + 2 + entries * 12 + 4;
    const std::uint32_t pixelsAt = bitsAt + 6;
    const std::uint32_t pixelBytes = Width * Height * 3;
    auto entry = [](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        QByteArray field = le16(tag) + le16(type) + le32(count);
        return field + (type == 3 && count == 1 ? le16(std::uint16_t(value)) + le16(0) : le32(value));
    };
    QByteArray bytes = QByteArray("II") + le16(42) + le32(8) + le16(entries);
    bytes += entry(256, 3, 1, Width) + entry(257, 3, 1, Height) + entry(258, 3, 3, bitsAt) + entry(259, 3, 1, 1)
             + entry(262, 3, 1, 2) + entry(273, 4, 1, pixelsAt) + entry(277, 3, 1, 3) + entry(278, 3, 1, Height)
             + entry(279, 4, 1, pixelBytes);
    bytes += le32(0) + le16(8) + le16(8) + le16(8);
    return bytes + noise(pixelBytes);
}

// An uncompressed SGI image of three channels.
QByteArray sgi()
{
    QByteArray header = be16(474) + QByteArray::fromHex("0001") + be16(3) + be16(Width) + be16(Height) + be16(3)
                        + be32(0) + be32(255);
    header += QByteArray(512 - header.size(), '\0');
    return header + noise(Width * Height * 3);
}

// A standard 24-bit Sun raster image.
QByteArray sunRaster()
{
    return be32(0x59A66A95) + be32(Width) + be32(Height) + be32(24) + be32(Width * Height * 3) + be32(1) + be32(0)
           + be32(0) + noise(Width * Height * 3);
}

// A run-length encoded 24-bit PCX image: every byte a literal (bytes from
// 0xC0 up as runs of one).
QByteArray pcx()
{
    QByteArray header = QByteArray::fromHex("0A050108") + le16(0) + le16(0) + le16(Width - 1) + le16(Height - 1)
                        + le16(72) + le16(72) + QByteArray(48, '\0') + QByteArray(1, '\0') + QByteArray(1, '\3')
                        + le16(Width) + le16(1) + le16(0) + le16(0);
    header += QByteArray(128 - header.size(), '\0');
    QByteArray body;
    for (const char c : noise(Width * Height * 3)) {
        if (std::uint8_t(c) >= 0xC0)
            body += char(0xC1);
        body += c;
    }
    return header + body;
}

// An X bitmap: text of hexadecimal bytes.
QByteArray xbm()
{
    QByteArray text = QByteArray("#define cut_width ") + QByteArray::number(Width) + "\n#define cut_height "
                      + QByteArray::number(Height) + "\nstatic unsigned char cut_bits[] = {\n";
    const QByteArray bits = noise(Width / 8 * Height);
    for (int i = 0; i < bits.size(); ++i)
        text += "0x" + QByteArray::number(std::uint8_t(bits[i]), 16).rightJustified(2, '0') + (i + 1 < bits.size() ? ", " : "};\n");
    return text;
}

// A Koala Painter picture: load address, bitmap, two colour tables and the
// background colour.
QByteArray koala()
{
    return QByteArray::fromHex("0060") + noise(10001);
}

// A Dr. Halo CUT image: each row a byte count and literal runs.
QByteArray halo()
{
    QByteArray bytes = le16(Width) + le16(Height) + le16(0);
    const QByteArray pixels = noise(Width * Height);
    for (int y = 0; y < Height; ++y) {
        QByteArray row;
        for (int x = 0; x < Width; x += 32)
            row += char(32) + pixels.mid(y * Width + x, 32);
        row += char(0);
        bytes += le16(std::uint16_t(row.size())) + row;
    }
    return bytes;
}

// An uncompressed 8-plane ILBM picture with its colour map.
QByteArray ilbm()
{
    const QByteArray header = be16(Width) + be16(Height) + be16(0) + be16(0) + QByteArray::fromHex("08000000")
                              + be16(0) + QByteArray::fromHex("0101") + be16(Width) + be16(Height);
    const QByteArray body = noise(Width / 8 * 8 * Height);
    const QByteArray form = QByteArray("ILBM") + "BMHD" + be32(std::uint32_t(header.size())) + header + "CMAP"
                            + be32(768) + noise(768, 3) + "BODY" + be32(std::uint32_t(body.size())) + body;
    return QByteArray("FORM") + be32(std::uint32_t(form.size())) + form;
}

// A Kodak Photo CD image: its base resolution of 768 x 512 pixels, two
// rows of luma and one of chroma at a time, at 0x30000.
QByteArray photoCd()
{
    return QByteArray(0x30000, '\0') + noise(768 * 512 * 3 / 2);
}

QByteArray mngChunk(const char* name, const QByteArray& data)
{
    return ImageTests::pngChunk(name, data);
}

// A MNG stream of one frame: its header, the chunks of a PNG image, its
// end.
QByteArray mng()
{
    const QByteArray png = written(FIF_PNG, FIT_BITMAP, 24);
    const QByteArray header = ImageTests::be32(Width) + ImageTests::be32(Height) + ImageTests::be32(1)
                              + ImageTests::be32(1) + ImageTests::be32(1) + ImageTests::be32(0) + ImageTests::be32(1);
    return QByteArray::fromHex("8A4D4E470D0A1A0A") + mngChunk("MHDR", header) + png.mid(8) + mngChunk("MEND", {});
}

} // namespace

TEST(CutFilesTest, EveryReadableKindRefusesACutFile)
{
    FreeimageSurfaceCodecFactory factory;
    // Each kind with the format it stands for.
    const std::vector<std::pair<int, ImageTests::HostileImage>> kinds = {
        {FIF_BMP, {"bmp", written(FIF_BMP, FIT_BITMAP, 24), "bmp"}},
        {FIF_BMP, {"bmp rle", bmpRle8(), "bmp"}},
        {FIF_ICO, {"ico", written(FIF_ICO, FIT_BITMAP, 32, 0, 48, 48), "ico"}},
        {FIF_JPEG, {"jpeg", written(FIF_JPEG, FIT_BITMAP, 24, 100), "jpg"}},
        {FIF_JNG, {"jng", written(FIF_JNG, FIT_BITMAP, 24), "jng"}},
        {FIF_PBM, {"pbm", written(FIF_PBM, FIT_BITMAP, 1), "pbm"}},
        {FIF_PBMRAW, {"pbm raw", written(FIF_PBMRAW, FIT_BITMAP, 1), "pbm"}},
        {FIF_PGM, {"pgm", written(FIF_PGM, FIT_BITMAP, 8), "pgm"}},
        {FIF_PGMRAW, {"pgm raw", written(FIF_PGMRAW, FIT_BITMAP, 8), "pgm"}},
        {FIF_PPM, {"ppm", written(FIF_PPM, FIT_BITMAP, 24), "ppm"}},
        {FIF_PPMRAW, {"ppm raw", written(FIF_PPMRAW, FIT_BITMAP, 24), "ppm"}},
        {FIF_PNG, {"png", written(FIF_PNG, FIT_BITMAP, 24), "png"}},
        {FIF_TARGA, {"tga", written(FIF_TARGA, FIT_BITMAP, 24), "tga"}},
        {FIF_TARGA, {"tga rle", written(FIF_TARGA, FIT_BITMAP, 24, TARGA_SAVE_RLE), "tga"}},
        {FIF_TIFF, {"tiff", written(FIF_TIFF, FIT_BITMAP, 24), "tif"}},
        {FIF_TIFF, {"tiff, directory first", tiffDirectoryFirst(), "tif"}},
        {FIF_WBMP, {"wbmp", written(FIF_WBMP, FIT_BITMAP, 1), "wbmp"}},
        {FIF_PSD, {"psd", written(FIF_PSD, FIT_BITMAP, 24), "psd"}},
        {FIF_GIF, {"gif", written(FIF_GIF, FIT_BITMAP, 8), "gif"}},
        {FIF_HDR, {"hdr", written(FIF_HDR, FIT_RGBF, 96), "hdr"}},
        {FIF_EXR, {"exr", written(FIF_EXR, FIT_RGBF, 96), "exr"}},
        {FIF_J2K, {"j2k", written(FIF_J2K, FIT_BITMAP, 24), "j2k"}},
        {FIF_JP2, {"jp2", written(FIF_JP2, FIT_BITMAP, 24), "jp2"}},
        {FIF_PFM, {"pfm", written(FIF_PFM, FIT_FLOAT, 32), "pfm"}},
        {FIF_WEBP, {"webp", written(FIF_WEBP, FIT_BITMAP, 24, WEBP_LOSSLESS), "webp"}},
        {FIF_DDS, {"dds", dds(), "dds"}},
        {FIF_SGI, {"sgi", sgi(), "sgi"}},
        {FIF_RAS, {"sun raster", sunRaster(), "ras"}},
        {FIF_PCX, {"pcx", pcx(), "pcx"}},
        {FIF_XBM, {"xbm", xbm(), "xbm"}},
        {FIF_KOALA, {"koala", koala(), "koa"}},
        {FIF_CUT, {"cut", halo(), "cut"}},
        {FIF_IFF, {"ilbm", ilbm(), "iff"}},
        {FIF_PCD, {"photo cd", photoCd(), "pcd"}},
        {FIF_MNG, {"mng", mng(), "mng"}},
    };
    // Kinds no table entry can stand for: a G3 fax stream declares no size
    // (its rows run to the end of the data); camera raw files and PICT
    // drawings are not written here, and FreeImage's JPEG XR writer fails
    // on every bitmap.
    const std::set<int> unwritten = {FIF_FAXG3, FIF_RAW, FIF_PICT, FIF_JXR};
    std::set<int> covered;
    for (const auto& kind : kinds)
        covered.insert(kind.first);
    for (int fif = 0; fif < FreeImage_GetFIFCount(); ++fif) {
        if (FreeimageSurfaceCodecFactory::isReadable(fif) && !unwritten.count(fif)) {
            EXPECT_TRUE(covered.count(fif)) << "no cut file of " << FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT(fif));
        }
    }
    std::vector<ImageTests::HostileImage> cut;
    for (const auto& [fif, kind] : kinds) {
        SCOPED_TRACE(kind.name);
        EXPECT_GT(kind.bytes.size(), 200);
        Surface::SPtr whole;
        EXPECT_TRUE(ImageTests::readWithFreeImage(factory, kind.bytes, kind.format, whole));
        if (whole) {
            EXPECT_GT(whole->desc.width, 0u);
        }
        for (const qsizetype length : {kind.bytes.size() / 2, kind.bytes.size() * 5 / 6})
            cut.push_back({kind.name, kind.bytes.left(length), kind.format});
    }
    ImageTests::readRefused(factory, cut);
}

TEST(CutFilesTest, APcxWhoseLinesAreShorterThanItsWidthIsRefused)
{
    FreeimageSurfaceCodecFactory factory;
    // The whole image with each plane's line cut to half the width: the
    // decoder would fill rows past the bytes the header gives them.
    QByteArray narrow = pcx();
    const QByteArray half = le16(Width / 2);
    narrow.replace(66, 2, half);
    ImageTests::readRefused(factory, {{"pcx short lines", narrow, "pcx"}});
}
