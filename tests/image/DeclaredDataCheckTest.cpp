// Small files whose headers declare more than they hold, or numbers that
// FreeImage's readers take otherwise than they stand: the declared data
// check refuses each (one fault a file), the codec refuses it before
// FreeImage reads a pixel, and a sound file of each kind passes.
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <QBuffer>

#include <gtest/gtest.h>

#include <FreeImage.h>

#include "ImageTestSupport.h"
#include "image/plugins/DeclaredDataCheck.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

using namespace Ptv::Image::Plugins;
using ImageTests::be16;
using ImageTests::be32;
using ImageTests::le16;
using ImageTests::le32;

namespace {

struct Case
{
    const char* name;
    int fif;
    QByteArray bytes;
    const char* format;
};

QByteArray radianceImage(const char* sizes, qsizetype pixelBytes)
{
    return QByteArray("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n") + sizes + '\n' + QByteArray(pixelBytes, '\x40');
}

QByteArray sunRasterImage(std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t type,
                     qsizetype pixelBytes)
{
    return be32(0x59A66A95) + be32(width) + be32(height) + be32(depth) + be32(std::uint32_t(pixelBytes)) + be32(type)
           + be32(0) + be32(0) + QByteArray(pixelBytes, '\x11');
}

// A byte-encoded 8-bit Sun raster image of the data given in hexadecimal.
QByteArray byteEncodedSunRaster(std::uint32_t width, std::uint32_t height, const char* data)
{
    const QByteArray bytes = QByteArray::fromHex(data);
    return be32(0x59A66A95) + be32(width) + be32(height) + be32(8) + be32(std::uint32_t(bytes.size())) + be32(2)
           + be32(0) + be32(0) + bytes;
}

// An SGI image of one byte a sample; run-length encoded ones have a table
// entry for each row of each channel, all pointing at `offset`.
QByteArray sgiImage(std::uint16_t width, std::uint16_t height, std::uint16_t channels, bool packed, std::uint32_t offset,
               qsizetype pixelBytes)
{
    QByteArray bytes = be16(474) + QByteArray(1, packed ? '\1' : '\0') + QByteArray(1, '\1') + be16(3) + be16(width)
                       + be16(height) + be16(channels) + be32(0) + be32(255);
    bytes += QByteArray(512 - bytes.size(), '\0');
    if (packed) {
        for (int i = 0; i < height * channels; ++i)
            bytes += be32(offset);
        for (int i = 0; i < height * channels; ++i)
            bytes += be32(3);
    }
    return bytes + QByteArray(pixelBytes, '\x01');
}

QByteArray wbmpImage(std::uint8_t width, std::uint8_t height, qsizetype pixelBytes)
{
    return QByteArray::fromHex("0000") + char(width) + char(height) + QByteArray(pixelBytes, '\x55');
}

// A DirectDraw surface of four-character code `code` (none: 32-bit BGRA).
QByteArray ddsImage(std::uint32_t width, std::uint32_t height, const char* code, qsizetype pixelBytes)
{
    QByteArray bytes = QByteArray("DDS ") + le32(124) + le32(0x1007) + le32(height) + le32(width) + le32(0) + le32(0)
                       + le32(0) + QByteArray(44, '\0');
    bytes += le32(32) + (code ? le32(0x4) + QByteArray(code, 4) + le32(0) : le32(0x41) + le32(0) + le32(32))
             + le32(0x00FF0000) + le32(0x0000FF00) + le32(0x000000FF) + le32(0xFF000000);
    return bytes + le32(0x1000) + QByteArray(16, '\0') + QByteArray(pixelBytes, '\x33');
}

QByteArray bmpImage(std::int32_t width, std::int32_t height, std::uint16_t depth, qsizetype pixelBytes)
{
    const std::uint32_t offset = 14 + 40;
    return QByteArray("BM") + le32(offset + std::uint32_t(pixelBytes)) + le32(0) + le32(offset) + le32(40)
           + le32(std::uint32_t(width)) + le32(std::uint32_t(height)) + le16(1) + le16(depth) + le32(0) + le32(0)
           + le32(2835) + le32(2835) + le32(0) + le32(0) + QByteArray(pixelBytes, '\x44');
}

// An ILBM picture: bitmap header, body of `bodyBytes` (declared as
// `declaredBody` when given), with chunks put before and after the header.
QByteArray ilbmImage(std::uint16_t width, std::uint16_t height, std::uint8_t planes, qsizetype bodyBytes,
                std::uint32_t declaredBody = 0, const QByteArray& beforeHeader = {},
                const QByteArray& afterHeader = {})
{
    const QByteArray header = be16(width) + be16(height) + be16(0) + be16(0) + char(planes) + QByteArray(3, '\0')
                              + be16(0) + QByteArray::fromHex("0101") + be16(width) + be16(height);
    QByteArray palette;
    for (int i = 0; i < 256; ++i)
        palette += QByteArray(3, char(i));
    const QByteArray form = QByteArray("ILBM") + beforeHeader + "BMHD" + be32(std::uint32_t(header.size())) + header
                            + afterHeader + "CMAP"
                            + be32(768) + palette + "BODY"
                            + be32(declaredBody ? declaredBody : std::uint32_t(bodyBytes)) + QByteArray(bodyBytes, '\x0F');
    return QByteArray("FORM") + be32(std::uint32_t(form.size())) + form;
}

const QByteArray MngSignature = QByteArray::fromHex("8A4D4E470D0A1A0A");
const QByteArray JngSignature = QByteArray::fromHex("8B4A4E470D0A1A0A");

// A MNG stream of one PNG image whose header gives its sides.
QByteArray mngStream(std::uint32_t width, std::uint32_t height, bool ended = true)
{
    const QByteArray header = be32(16) + be32(16) + be32(1) + be32(1) + be32(1) + be32(0) + be32(1);
    return MngSignature + ImageTests::pngChunk("MHDR", header)
           + ImageTests::pngChunk("IHDR", be32(width) + be32(height) + QByteArray::fromHex("0806000000"))
           + ImageTests::pngChunk("IDAT", QByteArray::fromHex("789C030000000001")) + ImageTests::pngChunk("IEND", {})
           + (ended ? ImageTests::pngChunk("MEND", {}) : QByteArray());
}

// A JNG image of 16 x 16 colour pixels whose JPEG data (written by Qt)
// declares a frame of its own sides.
QByteArray jngImage(std::uint16_t width, std::uint16_t height)
{
    const QByteArray jpeg = ImageTests::jpegDeclaring(ImageTests::gradientImage(16, 16, false), width, height);
    return JngSignature + ImageTests::pngChunk("JHDR", be32(16) + be32(16) + QByteArray::fromHex("0A08000000000000"))
           + ImageTests::pngChunk("JDAT", jpeg) + ImageTests::pngChunk("IEND", {});
}

// A JPEG 2000 code stream whose size marker gives the area, the components
// (three by default) and the tiles (one by default), the rest of the
// stream left out.
QByteArray j2kStream(std::uint32_t width, std::uint32_t height, std::uint16_t components = 3,
                     std::uint32_t tileWidth = 0, std::uint32_t tileHeight = 0)
{
    return QByteArray::fromHex("FF4FFF51") + be16(std::uint16_t(38 + 3 * components)) + be16(0) + be32(width)
           + be32(height) + be32(0) + be32(0) + be32(tileWidth ? tileWidth : width)
           + be32(tileHeight ? tileHeight : height) + be32(0) + be32(0) + be16(components)
           + QByteArray::fromHex("070101").repeated(components) + QByteArray::fromHex("FFD9");
}

// A JPEG of 16 x 16 colour pixels whose frame declares the sides given.
QByteArray colourJpegDeclaring(std::uint16_t width, std::uint16_t height, const QByteArray& beforeFrame = {})
{
    return ImageTests::jpegDeclaring(ImageTests::gradientImage(16, 16, false), width, height, beforeFrame);
}

// A grey TIFF of 8-bit samples, `width` x `length` pixels in one tile of
// `tileWidth` x `tileLength` holding `tileBytes`.
// A second tile width, when given, follows the first.
QByteArray tiledTiff(std::uint32_t width, std::uint32_t length, std::uint32_t tileWidth, std::uint32_t tileLength,
                     qsizetype tileBytes, std::uint32_t secondTileWidth = 0)
{
    std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>> tags = {
        {256, 4, width},      {257, 4, length},     {258, 3, 8},   {259, 3, 1}, {262, 3, 1},
        {277, 3, 1},          {284, 3, 1},          {322, 4, tileWidth}, {323, 4, tileLength},
        {324, 4, 0}, {325, 4, std::uint32_t(tileBytes)}};
    if (secondTileWidth)
        tags.insert(tags.begin() + 8, {322, 4, secondTileWidth});
    std::get<2>(tags[tags.size() - 2]) = std::uint32_t(8 + 2 + tags.size() * 12 + 4);
    QByteArray bytes = QByteArray("II") + le16(42) + le32(8) + le16(std::uint16_t(tags.size()));
    for (const auto& [tag, type, value] : tags)
        bytes += le16(tag) + le16(type) + le32(1) + (type == 3 ? le16(std::uint16_t(value)) + le16(0) : le32(value));
    return bytes + le32(0) + QByteArray(tileBytes, '\x55');
}

// A grey JPEG in squares of 256 pixels of two levels (100 and 120), written
// by FreeImage, baseline or progressive; a progressive one's last scan (a
// refinement of every block in a few bytes) is given `repeats` more times.
QByteArray greySquaresJpeg(int width, int height, bool progressive, int repeats = 0)
{
    const QByteArray jpeg = ImageTests::encodeWithFreeImage(
        FIF_JPEG, FIT_BITMAP, width, height, 8,
        [width, height](void* bits, int pitch) {
            // FreeImage's rows run bottom up.
            for (int y = 0; y < height; ++y) {
                auto* row = static_cast<std::uint8_t*>(bits) + qsizetype(height - 1 - y) * pitch;
                for (int x = 0; x < width; ++x)
                    row[x] = std::uint8_t(100 + ((x / 256 + y / 256) & 1) * 20);
            }
        },
        (progressive ? JPEG_PROGRESSIVE : 0) | 75);
    const qsizetype last = jpeg.lastIndexOf(QByteArray::fromHex("FFDA"));
    if (last < 0 || !jpeg.endsWith(QByteArray::fromHex("FFD9")))
        return {};
    const QByteArray scan = jpeg.mid(last, jpeg.size() - 2 - last);
    return jpeg.left(jpeg.size() - 2) + scan.repeated(repeats) + QByteArray::fromHex("FFD9");
}

// The JPEG split as a JPEG-compressed TIFF keeps it: its quantisation
// tables as a stream of tables alone, and the rest (with the Huffman tables,
// which a progressive file optimises for each image) as the abbreviated
// stream of a strip.
std::pair<QByteArray, QByteArray> jpegTablesAndStream(const QByteArray& jpeg)
{
    QByteArray tables = QByteArray::fromHex("FFD8"), stream = QByteArray::fromHex("FFD8");
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && jpeg.at(at) == char(0xFF) && std::uint8_t(jpeg.at(at + 1)) != 0xDA) {
        const qsizetype length = qsizetype(std::uint8_t(jpeg.at(at + 2))) << 8 | std::uint8_t(jpeg.at(at + 3));
        (std::uint8_t(jpeg.at(at + 1)) == 0xDB ? tables : stream) += jpeg.mid(at, 2 + length);
        at += 2 + length;
    }
    return {tables + QByteArray::fromHex("FFD9"), stream + jpeg.mid(at)};
}

// A little-endian grey TIFF of 8-bit samples whose strips (of
// `rowsPerStrip` rows), or tiles (of `tileSide` pixels square) when given,
// are the JPEG streams given (compression 7), behind the JPEGTables tag
// when there are tables. `declaredParts` (when not 0) replaces the count
// of offsets and byte counts the directory declares. With `oneStream` the
// parts (all alike) are written once, every offset naming them.
QByteArray jpegTiff(std::uint32_t width, std::uint32_t length, std::uint32_t rowsPerStrip, std::uint32_t tileSide,
                    const QByteArray& tables, const std::vector<QByteArray>& parts, std::uint32_t declaredParts = 0,
                    bool oneStream = false)
{
    struct Entry
    {
        std::uint16_t tag, type;
        std::uint32_t count;
        QByteArray values; // inline when at most 4 bytes
    };
    const auto shortEntry = [](std::uint16_t tag, std::uint16_t value) {
        return Entry{tag, 3, 1, le16(value) + le16(0)};
    };
    const auto longEntry = [](std::uint16_t tag, std::uint32_t value) { return Entry{tag, 4, 1, le32(value)}; };
    const std::uint32_t count = declaredParts ? declaredParts : std::uint32_t(parts.size());
    QByteArray counts;
    for (const QByteArray& part : parts)
        counts += le32(std::uint32_t(part.size()));
    std::vector<Entry> entries = {longEntry(256, width), longEntry(257, length), shortEntry(258, 8),
                                  shortEntry(259, 7), shortEntry(262, 1)};
    const bool tiled = tileSide != 0;
    if (!tiled)
        entries.push_back({273, 4, count, {}});
    entries.push_back(shortEntry(277, 1));
    if (!tiled) {
        entries.push_back(longEntry(278, rowsPerStrip));
        entries.push_back({279, 4, count, counts});
    } else {
        entries.push_back(longEntry(322, tileSide));
        entries.push_back(longEntry(323, tileSide));
        entries.push_back({324, 4, count, {}});
        entries.push_back({325, 4, count, counts});
    }
    if (!tables.isEmpty())
        entries.push_back({347, 7, std::uint32_t(tables.size()), tables});
    // The directory at 8, then the values that do not fit their entries,
    // then the streams.
    const std::uint32_t directoryEnd = 8 + 2 + 12 * std::uint32_t(entries.size()) + 4;
    std::uint32_t dataAt = directoryEnd + (parts.size() == 1 ? 0 : 4 * std::uint32_t(parts.size()));
    QByteArray offsets;
    for (const QByteArray& part : parts) {
        offsets += le32(dataAt);
        if (!oneStream || &part == &parts.back())
            dataAt += std::uint32_t(part.size());
    }
    QByteArray directory = le16(std::uint16_t(entries.size())), outside;
    std::uint32_t outsideAt = dataAt;
    for (Entry& entry : entries) {
        const bool isOffsets = entry.tag == 273 || entry.tag == 324;
        if (isOffsets)
            entry.values = offsets;
        directory += le16(entry.tag) + le16(entry.type) + le32(entry.count);
        if (entry.values.size() <= 4) {
            directory += entry.values.leftJustified(4, '\0');
        } else if (isOffsets) {
            directory += le32(directoryEnd); // right behind the directory
        } else {
            directory += le32(outsideAt);
            outside += entry.values;
            outsideAt += std::uint32_t(entry.values.size());
        }
    }
    directory += le32(0);
    QByteArray file = QByteArray("II") + le16(42) + le32(8) + directory;
    if (parts.size() != 1)
        file += offsets;
    for (const QByteArray& part : parts)
        if (!oneStream || &part == &parts.back())
            file += part;
    return file + outside;
}

} // namespace

TEST(DeclaredDataCheckTest, FilesThatDoNotHoldWhatTheirHeadersDeclareAreRefused)
{
    const std::vector<Case> hostile = {
        {"hdr height of forty digits", FIF_HDR, radianceImage("-Y 1234567890123456789012345678901234567890 +X 4", 400), "hdr"},
        {"hdr negative height", FIF_HDR, radianceImage("-Y -5 +X 4", 400), "hdr"},
        {"hdr negative width, other orientation", FIF_HDR, radianceImage("+X 5 +Y -4", 400), "hdr"},
        {"hdr height of 2^32 + 1: wraps to 1", FIF_HDR, radianceImage("-Y 4294967297 +X 4", 400), "hdr"},
        {"hdr 30000 x 30000 flat pixels in 400 bytes", FIF_HDR, radianceImage("-Y 30000 +X 30000", 400), "hdr"},
        {"hdr 4 x 5 flat pixels, one row short", FIF_HDR, radianceImage("-Y 5 +X 4", 64), "hdr"},
        {"hdr without its size line", FIF_HDR, QByteArray("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n"), "hdr"},
        {"pfm width of 2^32 + 2: wraps to 2", FIF_PFM, QByteArray("Pf\n4294967298 1\n-1.0\n") + QByteArray(8, '\0'), "pfm"},
        {"pfm 4000 x 4000 floats in 64 bytes", FIF_PFM, QByteArray("PF\n4000 4000\n-1.0\n") + QByteArray(64, '\0'), "pfm"},
        // Found by fuzzing: FreeImage's comment runs to the line feed, past a
        // carriage return, so its sides are 40000 x 40000 (200 MB of bits).
        {"pbm whose comment holds a carriage return before other sides", FIF_PBM,
         QByteArray("P1\n# x\r1 1\n40000 40000\n0 1 0 1\n"), "pbm"},
        {"ppm 4000 x 4000 in 64 bytes", FIF_PPMRAW, QByteArray("P6\n4000 4000\n255\n") + QByteArray(64, '\0'), "ppm"},
        {"ras 30000 x 30000 x 24 bits in 16 bytes", FIF_RAS, sunRasterImage(30000, 30000, 24, 1, 16), "ras"},
        {"ras row of 2^32 bits: FreeImage's row length wraps to 0", FIF_RAS, sunRasterImage(1u << 27, 1, 32, 1, 16), "ras"},
        {"ras byte-encoded 30000 x 30000 in 16 bytes", FIF_RAS, sunRasterImage(30000, 30000, 8, 2, 16), "ras"},
        // FreeImage's reader keeps the rest of the run for the next file.
        {"ras byte-encoded, a run of 201 in an image of 8 bytes", FIF_RAS, byteEncodedSunRaster(4, 2, "80C833"), "ras"},
        {"ras byte-encoded, runs that end before the image", FIF_RAS, byteEncodedSunRaster(4, 2, "800633"), "ras"},
        {"ras byte-encoded, a run cut after its marker", FIF_RAS, byteEncodedSunRaster(4, 2, "80063380"), "ras"},
        {"sgi 4000 x 4000 x 3 verbatim in 64 bytes", FIF_SGI, sgiImage(4000, 4000, 3, false, 0, 64), "sgi"},
        {"sgi run-length rows past the end", FIF_SGI, sgiImage(4, 4, 1, true, 0x7FFFFFF0, 4), "sgi"},
        {"sgi run-length table past the end", FIF_SGI, sgiImage(4, 4000, 3, true, 600, 0).left(1024), "sgi"},
        {"wbmp 127 x 127 in 16 bytes", FIF_WBMP, wbmpImage(127, 127, 16), "wbmp"},
        // Found by fuzzing: behind its extension header, 57984 x 26624
        // pixels (184 MiB) in 10 bytes.
        {"wbmp whose extension header comes before its sides", FIF_WBMP,
         QByteArray::fromHex("00FE0B00FFC500FFC1D0"), "wbmp"},
        {"wbmp width of 2^16 + 5: FreeImage keeps 5", FIF_WBMP,
         QByteArray::fromHex("0000" "848005" "02") + QByteArray(4, '\x55'), "wbmp"},
        {"dds dxt1 4096 x 4096 in 16 bytes", FIF_DDS, ddsImage(4096, 4096, "DXT1", 16), "dds"},
        {"dds bgra 4096 x 4096 in 16 bytes", FIF_DDS, ddsImage(4096, 4096, nullptr, 16), "dds"},
        {"bmp 4096 x 4096 x 24 bits in 16 bytes", FIF_BMP, bmpImage(4096, 4096, 24, 16), "bmp"},
        {"bmp top-down 4096 x 4096 in 16 bytes", FIF_BMP, bmpImage(4096, -4096, 24, 16), "bmp"},
        {"ilbm 30000 x 30000 x 24 planes in a body of 16 bytes", FIF_IFF, ilbmImage(30000, 30000, 24, 16), "iff"},
        {"ilbm body declared past the end", FIF_IFF, ilbmImage(64, 48, 8, 16, 0x7FFFFFF0), "iff"},
        // FreeImage takes the last of two bitmap headers.
        {"ilbm of a 16 x 4 header, then one of 20000 x 20000", FIF_IFF,
         ilbmImage(16, 4, 8, 64, 0, {},
                   QByteArray("BMHD") + be32(20) + be16(20000) + be16(20000) + be32(0) + QByteArray::fromHex("08000000")
                       + be16(0) + QByteArray::fromHex("0101") + be16(16) + be16(4)), "iff"},
        {"ilbm followed, past its FORM, by a header of 20000 x 20000", FIF_IFF,
         ilbmImage(16, 4, 8, 64) + "BMHD" + be32(20) + be16(20000) + be16(20000) + be32(0)
             + QByteArray::fromHex("08000000") + be16(0) + QByteArray::fromHex("0101") + be16(16) + be16(4), "iff"},
        // An odd chunk without its pad byte: FreeImage's reader loops for ever.
        {"ilbm whose odd chunk lacks its pad byte", FIF_IFF,
         ilbmImage(16, 4, 8, 64, 0, QByteArray("ANNO") + be32(3) + "abc"), "iff"},
        // FreeImage reads the sides as decimal numbers, and reads the bytes
        // of the bitmap for ever at the end of a file that holds fewer.
        {"xbm width of 010: ten to FreeImage, two bytes a row", FIF_XBM,
         QByteArray("#define x_width 010\n#define x_height 2\nstatic char x_bits[] = {\n  0x01, 0x02 };\n"), "xbm"},
        {"xbm width given twice, 8 and 16", FIF_XBM,
         QByteArray("#define x_width 8\n#define x_height 2\n#define y_width 16\nstatic char x_bits[] = {\n  0x01, 0x02 };\n"),
         "xbm"},
        {"xbm whose line holds two defines", FIF_XBM,
         QByteArray("#define x_width 8 #define x_height 2\nstatic char x_bits[] = {\n  0x01, 0x02 };\n"), "xbm"},
        {"xbm width of 0x10", FIF_XBM,
         QByteArray("#define x_width 0x10\n#define x_height 2\nstatic char x_bits[] = {\n  0x01, 0x02, 0x03, 0x04 };\n"),
         "xbm"},
        {"tif of 16 x 16 pixels in a tile of 65536 x 65536", FIF_TIFF, tiledTiff(16, 16, 65536, 65536, 16), "tif"},
        {"tif of 16 x 16 pixels in a tile of 2048 x 1024", FIF_TIFF, tiledTiff(16, 16, 2048, 1024, 16), "tif"},
        {"tif whose tile width is given twice, 16 and 65536", FIF_TIFF, tiledTiff(16, 16, 16, 65536, 16, 65536), "tif"},
    };
    for (const Case& c : hostile)
        EXPECT_FALSE(ImageTests::holdsDeclaredData(c.fif, c.bytes)) << c.name;

    // Through the codec: refused before FreeImage reads a pixel, so FreeImage
    // reports nothing.
    FreeimageSurfaceCodecFactory factory;
    std::vector<ImageTests::HostileImage> files;
    for (const Case& c : hostile)
        files.push_back({c.name, c.bytes, c.format});
    const std::vector<QStringList> logged = ImageTests::readRefused(factory, files);
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(logged[i].filter(QStringLiteral("Freeimage")).isEmpty())
            << files[i].name << ": " << logged[i].join(QLatin1Char('|')).toStdString();
}

TEST(DeclaredDataCheckTest, SoundFilesOfTheSameKindsPassAndRead)
{
    const std::vector<Case> sound = {
        {"hdr 4 x 5 flat", FIF_HDR, radianceImage("-Y 5 +X 4", 80), "hdr"},
        {"hdr other orientation", FIF_HDR, radianceImage("+X 5 +Y 4", 80), "hdr"},
        {"hdr run-length encoded rows", FIF_HDR,
         QByteArray("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 8\n")
             + QByteArray::fromHex("02020008" "8840" "8840" "8840" "8880").repeated(2), "hdr"},
        {"pfm 2 x 2", FIF_PFM, QByteArray("Pf\n2 2\n-1.0\n") + QByteArray(16, '\0'), "pfm"},
        {"pbm 2 x 2 behind a comment holding a carriage return", FIF_PBM,
         QByteArray("P1\n# a comment\r with a carriage return\n2 2\n0 1 1 0\n"), "pbm"},
        {"ppm 2 x 2", FIF_PPMRAW, QByteArray("P6\n2 2\n255\n") + QByteArray(12, '\x20'), "ppm"},
        {"ras 4 x 4 x 24 bits", FIF_RAS, sunRasterImage(4, 4, 24, 1, 48), "ras"},
        {"ras byte-encoded 4 x 2, a run, a marker byte, a run", FIF_RAS, byteEncodedSunRaster(4, 2, "8003338000800255"),
         "ras"},
        {"sgi 4 x 4 x 3 verbatim", FIF_SGI, sgiImage(4, 4, 3, false, 0, 48), "sgi"},
        {"sgi 4 x 4 run-length rows sharing their run", FIF_SGI,
         sgiImage(4, 4, 1, true, 512 + 32, 0) + QByteArray::fromHex("045500"), "sgi"},
        {"wbmp 16 x 4", FIF_WBMP, wbmpImage(16, 4, 8), "wbmp"},
        {"wbmp 16 x 4 behind extension headers", FIF_WBMP,
         QByteArray::fromHex("00" "80" "8001" "62" "0102030405060708" "1004") + QByteArray(8, '\x55'), "wbmp"},
        {"dds dxt1 8 x 8", FIF_DDS, ddsImage(8, 8, "DXT1", 32), "dds"},
        {"dds bgra 4 x 4", FIF_DDS, ddsImage(4, 4, nullptr, 64), "dds"},
        {"bmp 4 x 4 x 24 bits", FIF_BMP, bmpImage(4, 4, 24, 48), "bmp"},
        {"bmp top-down 4 x 4", FIF_BMP, bmpImage(4, -4, 24, 48), "bmp"},
        {"ilbm 16 x 4 x 8 planes", FIF_IFF, ilbmImage(16, 4, 8, 2 * 8 * 4), "iff"},
        {"ilbm with an odd chunk and its pad byte", FIF_IFF,
         ilbmImage(16, 4, 8, 2 * 8 * 4, 0, QByteArray("ANNO") + be32(3) + QByteArray("abc\0", 4)), "iff"},
        {"xbm 10 x 2", FIF_XBM,
         QByteArray("#define x_width 10\n#define x_height 2\nstatic char x_bits[] = {\n  0x01, 0x02, 0x03, 0x04 };\n"), "xbm"},
        {"tif of 16 x 16 pixels in one tile", FIF_TIFF, tiledTiff(16, 16, 16, 16, 256), "tif"},
        {"tif of 10 x 10 pixels in a tile of 1024 x 1024", FIF_TIFF, tiledTiff(10, 10, 1024, 1024, 1 << 20), "tif"},
    };
    FreeimageSurfaceCodecFactory factory;
    for (const Case& c : sound) {
        EXPECT_TRUE(ImageTests::holdsDeclaredData(c.fif, c.bytes)) << c.name;
        Ptv::Surfaces::Surface::SPtr out;
        EXPECT_TRUE(ImageTests::readWithFreeImage(factory, c.bytes, c.format, out)) << c.name;
        EXPECT_TRUE(out && out->desc.width > 0 && out->desc.height > 0) << c.name;
    }
}

TEST(DeclaredDataCheckTest, ImagesInsideContainersAreSizedBeforeFreeImageDecodesThem)
{
    // The header FreeImage reads only while it decodes: the PNG image of a
    // MNG stream, the JPEG frame of a JNG image, the size marker of a JPEG
    // 2000 code stream; and the chunks of an IFF picture.
    const auto measured = [](const QByteArray& bytes, auto&& measure) {
        QBuffer buffer;
        buffer.setData(bytes);
        EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
        const bool answer = measure(&buffer);
        EXPECT_EQ(buffer.pos(), 0);
        return answer;
    };
    std::uint64_t pixels = 0, bits = 0;
    const auto mngPixels = [&](QIODevice* device) { return mngLargestImage(device, pixels, bits); };
    EXPECT_TRUE(measured(mngStream(30000, 30000), mngPixels));
    EXPECT_EQ(pixels, 30000u * 30000u);
    EXPECT_TRUE(measured(jngImage(30000, 30000), mngPixels));
    EXPECT_EQ(pixels, 30000u * 30000u);
    EXPECT_TRUE(measured(jngImage(8, 8), mngPixels));
    EXPECT_EQ(pixels, 16u * 16u);
    // A stream that does not end, one whose chunk runs past the end, and one
    // whose side does not fit in 31 bits.
    EXPECT_FALSE(measured(mngStream(16, 16, false), mngPixels));
    EXPECT_FALSE(measured(MngSignature, mngPixels));
    EXPECT_FALSE(measured(MngSignature + be32(0x7FFFFFF0) + "IHDR" + QByteArray(32, '\0'), mngPixels));
    EXPECT_FALSE(measured(mngStream(0x80000000u, 1), mngPixels));

    std::uint64_t width = 0, height = 0, components = 0, tiles = 0;
    const auto j2kSize = [&](QIODevice* device) { return jpeg2000ImageSize(device, width, height, components, tiles); };
    EXPECT_TRUE(measured(j2kStream(40000, 30000), j2kSize));
    EXPECT_EQ(width, 40000u);
    EXPECT_EQ(height, 30000u);
    EXPECT_EQ(components, 3u);
    EXPECT_EQ(tiles, 1u);
    EXPECT_TRUE(measured(j2kStream(4000, 4000, 1, 16, 15), j2kSize));
    EXPECT_EQ(tiles, 250u * 267u);
    EXPECT_FALSE(measured(j2kStream(4000, 4000, 1).replace(28, 4, be32(0)), j2kSize)); // tiles of no height
    const QByteArray stream = j2kStream(40000, 30000);
    const QByteArray jp2 = be32(12) + "jP  " + QByteArray::fromHex("0D0A870A") + be32(20) + "ftyp" + "jp2 " + be32(0)
                           + "jp2 " + be32(std::uint32_t(8 + stream.size())) + "jp2c" + stream;
    width = height = 0;
    EXPECT_TRUE(measured(jp2, j2kSize));
    EXPECT_EQ(width, 40000u);
    EXPECT_FALSE(measured(be32(12) + "jP  " + QByteArray::fromHex("0D0A870A") + be32(0x7FFFFFF0) + "ftyp", j2kSize));

    const auto iffSize = [&](QIODevice* device) { return iffPictureSize(device, width, height, bits); };
    EXPECT_TRUE(measured(ilbmImage(30000, 20000, 24, 16), iffSize));
    EXPECT_EQ(width, 30000u);
    EXPECT_EQ(height, 20000u);
    EXPECT_FALSE(measured(ilbmImage(64, 48, 8, 16, 0x7FFFFFF0), iffSize));

    // Through the codec each is refused before FreeImage allocates it.
    // A PNG of one colour, compressed about as far as deflate goes, reads.
    QImage plain(2048, 2048, QImage::Format_RGBA8888);
    plain.fill(Qt::darkCyan);
    Ptv::Surfaces::Surface::SPtr out;
    FreeimageSurfaceCodecFactory factory;
    ASSERT_TRUE(ImageTests::readWithFreeImage(factory, ImageTests::encodeWithQt(plain, "png"), "png", out));
    EXPECT_EQ(out->desc.width, 2048u);

    const std::vector<ImageTests::HostileImage> files = {
        {"mng of a 30000 x 30000 png", mngStream(30000, 30000), "mng"},
        {"mng without its end", mngStream(16, 16, false), "mng"},
        {"jng of 16 x 16 whose jpeg frame is 30000 x 30000", jngImage(30000, 30000), "jng"},
        // 64 MB of bitmap, within the limit, but not with the coefficients
        // libjpeg may keep beside it.
        {"jng of 16 x 16 whose jpeg frame is 4000 x 4000", jngImage(4000, 4000), "jng"},
        {"j2k of 40000 x 30000 pixels", j2kStream(40000, 30000), "j2k"},
        // 64 MB of samples, within the limit, but 62500 tiles, whose coding
        // parameters OpenJPEG allocates at once (356 MB).
        {"j2k of 4000 x 4000 pixels in tiles of 16 x 16", j2kStream(4000, 4000, 1, 16, 16), "j2k"},
        {"jp2 of 40000 x 30000 pixels", jp2, "jp2"},
        {"ilbm of 30000 x 20000 x 24 planes", ilbmImage(30000, 20000, 24, 16), "iff"},
        // Deflate unpacks a byte to 1032 at most: 32 MiB of pixels do not fit
        // in a PNG of 60 bytes, nor in an icon holding it.
        {"png of 2048 x 2048 x 64 bits in 60 bytes", ImageTests::pngOfSize(2048, 2048), "png"},
        {"ico holding it", le16(0) + le16(1) + le16(1) + QByteArray(4, '\0') + le16(1) + le16(32)
                               + le32(std::uint32_t(ImageTests::pngOfSize(2048, 2048).size())) + le32(22)
                               + ImageTests::pngOfSize(2048, 2048), "ico"},
    };
    const std::vector<QStringList> logged = ImageTests::readRefused(factory, files);
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(logged[i].filter(QStringLiteral("Freeimage")).isEmpty())
            << files[i].name << ": " << logged[i].join(QLatin1Char('|')).toStdString();
}

TEST(DeclaredDataCheckTest, AJpegFrameIsSizedAsLibjpegFindsItBeforeFreeImageReadsTheHeader)
{
    // FreeImage has libjpeg start decompressing while it reads the header
    // alone, and libjpeg then allocates every coefficient of an image of
    // several scans: the frame is sized first, its coefficients counted
    // with the bitmap. FreeImage lets libjpeg step over a marker it does not
    // know without reading a segment behind it (fuzzing found a frame of
    // 60000 x 60000 behind one, for which libjpeg asked for gigabytes).
    const QByteArray unknownMarker = QByteArray::fromHex("FFB0FFFF");
    const QByteArray sound = colourJpegDeclaring(16, 16);
    ASSERT_FALSE(sound.isEmpty());
    const auto frame = [](const QByteArray& bytes, std::uint64_t& width, std::uint64_t& coefficients) {
        QBuffer buffer;
        buffer.setData(bytes);
        EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
        std::uint64_t height = 0, components = 0;
        const bool found = jpegFrameSize(&buffer, width, height, components, coefficients);
        EXPECT_EQ(buffer.pos(), 0);
        return found;
    };
    // An application segment whose length is 0 holds nothing, and libjpeg
    // reads on right behind it (found by fuzzing too).
    const QByteArray emptyApplicationSegment = QByteArray::fromHex("FFE00000");
    std::uint64_t width = 0, coefficients = 0;
    ASSERT_TRUE(frame(colourJpegDeclaring(4000, 3000, emptyApplicationSegment), width, coefficients));
    EXPECT_EQ(width, 4000u);
    ASSERT_TRUE(frame(colourJpegDeclaring(4000, 3000, unknownMarker), width, coefficients));
    EXPECT_EQ(width, 4000u);
    // Qt writes luminance at twice the chrominance: 500 x 375 blocks of
    // it, 250 x 188 of each chrominance, 64 coefficients of 2 bytes a block.
    EXPECT_EQ(coefficients, (500u * 376u + 2u * 250u * 188u) * 128u);
    EXPECT_TRUE(frame(sound, width, coefficients));
    EXPECT_EQ(width, 16u);
    EXPECT_FALSE(frame(QByteArray::fromHex("FFD8FFD9"), width, coefficients));

    // 4000 x 4000 pixels fit the bitmap limit of a small file (64 MiB) at 4
    // bytes a pixel, not with their coefficients.
    FreeimageSurfaceCodecFactory factory;
    const std::vector<ImageTests::HostileImage> files = {
        {"jpg of 4000 x 4000 pixels in less than a kilobyte", colourJpegDeclaring(4000, 4000), "jpg"},
        {"jpg of 4000 x 4000 pixels behind a marker libjpeg does not know", colourJpegDeclaring(4000, 4000, unknownMarker),
         "jpg"},
        {"jpg of 4000 x 4000 pixels behind an application segment of length 0",
         colourJpegDeclaring(4000, 4000, emptyApplicationSegment), "jpg"},
    };
    const std::vector<QStringList> logged = ImageTests::readRefused(factory, files);
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(logged[i].isEmpty()) << files[i].name << ": " << logged[i].join(QLatin1Char('|')).toStdString();
    Ptv::Surfaces::Surface::SPtr out;
    EXPECT_TRUE(ImageTests::readWithFreeImage(factory, sound, "jpg", out));
}

TEST(DeclaredDataCheckTest, EveryFormatFreeImageReadsIsSizedBeforeItsBitmapIsAllocated)
{
    // Each format FreeImage offers for reading is refused, or its bitmap's
    // size is known before FreeImage allocates it: from FreeImage's own
    // reading of the header alone, from the checks of the declared size
    // and data, or because the format has one size.
    const std::set<int> sizedByTheChecks = {FIF_DDS, FIF_GIF, FIF_SGI, FIF_WBMP, FIF_IFF, FIF_MNG, FIF_JNG,
                                            FIF_J2K, FIF_JP2, FIF_XBM, FIF_EXR};
    const std::set<int> ofOneSize = {FIF_KOALA, FIF_PCD}; // 320 x 200; 768 x 512
    std::vector<std::string> unsized;
    for (int fif = 0; fif < FreeImage_GetFIFCount(); ++fif) {
        if (!FreeimageSurfaceCodecFactory::isReadable(fif))
            continue;
        if (!FreeImage_FIFSupportsNoPixels(FREE_IMAGE_FORMAT(fif)) && !sizedByTheChecks.count(fif)
            && !ofOneSize.count(fif))
            unsized.push_back(FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT(fif)));
    }
    EXPECT_TRUE(unsized.empty()) << ::testing::PrintToString(unsized);
    // The readers that do not survive hostile files are not offered.
    for (const int never : {FIF_XPM, FIF_JXR, FIF_PICT, FIF_FAXG3})
        EXPECT_FALSE(FreeimageSurfaceCodecFactory::isReadable(never)) << FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT(never));
}

TEST(DeclaredDataCheckTest, ASunRasterRunPastTheImageLeavesTheNextSunRasterAsItIs)
{
    // FreeImage's reader keeps the copies of a run it has not given yet for
    // the next file it reads, which then starts with them: the file whose
    // run passes its end is refused, and the next sound file reads as it
    // does alone.
    const QByteArray sound = byteEncodedSunRaster(4, 2, "8003338000800255");
    FreeimageSurfaceCodecFactory factory;
    Ptv::Surfaces::Surface::SPtr alone;
    ASSERT_TRUE(ImageTests::readWithFreeImage(factory, sound, "ras", alone));
    ImageTests::readRefused(factory, {{"a run of 201 in an image of 8 bytes", byteEncodedSunRaster(4, 2, "80C833"), "ras"}});
    Ptv::Surfaces::Surface::SPtr after;
    ASSERT_TRUE(ImageTests::readWithFreeImage(factory, sound, "ras", after));
    ASSERT_EQ(after->desc.width, 4u);
    ASSERT_EQ(after->desc.height, 2u);
    for (std::uint32_t y = 0; y < 2; ++y)
        EXPECT_EQ(std::memcmp(after->row(y), alone->row(y), after->rowBytes()), 0) << "row " << y;
    // The top row: 0x33 four times.
    EXPECT_EQ(ImageTests::sampleAt<std::uint8_t>(*alone, 0), 0x33);
}

TEST(DeclaredDataCheckTest, AJpegRepeatingOneScanIsRefusedBeforeLibjpegDecodesIt)
{
    // libjpeg decodes every block of a scan's components for each scan,
    // and FreeImage has it do so twice: a progressive 2048 x 2048 file
    // repeating its last refinement scan 3000 times (16 bytes each) cost
    // half a minute. The scans may cost 64 passes over the image's blocks,
    // each repeat (a refinement of 63 coefficients) almost one: the file's
    // own six scans (3.3 passes) and 40 repeats pass, 70 repeats do not.
    const QByteArray sound = ImageTests::jpegRepeatingItsLastScan(2048, 0);
    const QByteArray hostile = ImageTests::jpegRepeatingItsLastScan(2048, 3000);
    ASSERT_FALSE(sound.isEmpty());
    EXPECT_LT(hostile.size(), 80 * 1024);
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_JPEG, sound));
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_JPEG, ImageTests::jpegRepeatingItsLastScan(2048, 40)));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_JPEG, ImageTests::jpegRepeatingItsLastScan(2048, 70)));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_JPEG, hostile));

    // The JPEG data of a JNG image is held to the same bound.
    const auto jng = [](const QByteArray& jpeg) {
        QByteArray chunks;
        for (qsizetype at = 0; at < jpeg.size(); at += 4096)
            chunks += ImageTests::pngChunk("JDAT", jpeg.mid(at, 4096));
        return JngSignature
               + ImageTests::pngChunk("JHDR", be32(2048) + be32(2048) + QByteArray::fromHex("0808080800000000"))
               + chunks + ImageTests::pngChunk("IEND", {});
    };
    std::uint64_t pixels = 0, bits = 0;
    QBuffer soundJng;
    soundJng.setData(jng(sound));
    soundJng.open(QIODevice::ReadOnly);
    EXPECT_TRUE(mngLargestImage(&soundJng, pixels, bits));
    EXPECT_EQ(pixels, 2048u * 2048u);
    QBuffer hostileJng;
    hostileJng.setData(jng(hostile));
    hostileJng.open(QIODevice::ReadOnly);
    EXPECT_FALSE(mngLargestImage(&hostileJng, pixels, bits));

    FreeimageSurfaceCodecFactory factory;
    Ptv::Surfaces::Surface::SPtr out;
    EXPECT_TRUE(ImageTests::readWithFreeImage(factory, sound, "jpg", out));
    ImageTests::readRefused(factory, {{"jpg repeating its last scan 3000 times", hostile, "jpg"},
                                      {"jng of it", jng(hostile), "jng"}});
}

TEST(DeclaredDataCheckTest, AJpegCompressedTiffStripRepeatingOneScanIsRefusedBeforeLibtiffDecodesIt)
{
    // libtiff hands each strip or tile of a JPEG-compressed TIFF to libjpeg
    // as a JPEG stream of its own, and libjpeg decodes every block of the
    // strip's frame for each scan: each stream is held to the bound of a
    // JPEG file's scans, against its own frame. Two strips of 2048 x 1024
    // (progressive, which libtiff reads with a warning), the second
    // repeating its last refinement scan: 40 repeats pass, 70 and 1000 do
    // not; the same as two tiles of 1024 x 1024.
    const auto stream = [](int side, int height, bool progressive, int repeats) {
        return jpegTablesAndStream(greySquaresJpeg(side, height, progressive, repeats));
    };
    const auto [tables, sound] = stream(2048, 1024, true, 0);
    ASSERT_GT(sound.size(), 100);
    ASSERT_EQ(tables, stream(2048, 1024, true, 1000).first);
    const auto strips = [&tables = tables, &sound = sound, &stream](int repeats) {
        return jpegTiff(2048, 2048, 1024, 0, tables, {sound, stream(2048, 1024, true, repeats).second});
    };
    const auto tiles = [&tables = tables, &stream](int repeats) {
        return jpegTiff(2048, 1024, 0, 1024, tables,
                        {stream(1024, 1024, true, 0).second, stream(1024, 1024, true, repeats).second});
    };
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_TIFF, strips(0)));
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_TIFF, strips(40)));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_TIFF, strips(70)));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_TIFF, strips(1000)));
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_TIFF, tiles(40)));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_TIFF, tiles(1000)));

    // Offsets and byte counts declared beyond the file: a million strips in
    // a file of a few kilobytes.
    const QByteArray small = stream(64, 64, false, 0).second;
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_TIFF, jpegTiff(64, 128, 64, 0, tables, {small, small})));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_TIFF, jpegTiff(64, 128, 64, 0, tables, {small, small}, 1000000)));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_TIFF, jpegTiff(64, 128, 64, 0, tables, {small, small}, 0xFFFFFFFF)));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_TIFF, jpegTiff(128, 64, 0, 64, tables, {small, small}, 1000000)));

    // A JPEG-compressed image FreeImage decodes as the thumbnail of the
    // first: its sub-image, behind a plain first image of one pixel.
    const auto withSubImage = [](const QByteArray& subImage) {
        const auto entry = [](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
            return le16(tag) + le16(type) + le32(1) + le32(value);
        };
        const std::uint32_t first = std::uint32_t(subImage.size()) + 1;
        QByteArray file = subImage + QByteArray(1, char(0x80)) + le16(10) + entry(256, 4, 1) + entry(257, 4, 1)
                          + entry(258, 3, 8) + entry(259, 3, 1) + entry(262, 3, 1)
                          + entry(273, 4, first - 1) + entry(277, 3, 1) + entry(278, 4, 1) + entry(279, 4, 1)
                          + entry(330, 13, 8) + le32(0);
        return file.replace(4, 4, le32(first));
    };
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_TIFF, withSubImage(strips(40))));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_TIFF, withSubImage(strips(1000))));

    // Sound files read with their pixels, baseline and progressive: two
    // strips of 512 x 256 in squares of 256 pixels.
    FreeimageSurfaceCodecFactory factory;
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const auto [stripTables, strip] = stream(512, 256, progressive, 0);
        Ptv::Surfaces::Surface::SPtr out;
        ASSERT_TRUE(ImageTests::readWithFreeImage(factory, jpegTiff(512, 512, 256, 0, stripTables, {strip, strip}),
                                                  "tif", out));
        ASSERT_TRUE(out);
        ASSERT_EQ(out->desc.width, 512u);
        ASSERT_EQ(out->desc.height, 512u);
        const std::size_t channels = Ptv::Surfaces::channelCount(out->desc.format);
        const auto grey = [&out, channels](std::size_t x, std::size_t y) {
            return int(ImageTests::sampleAt<std::uint8_t>(*out, (y * 512 + x) * channels));
        };
        for (const auto& [x, y, expected] : {std::tuple{10, 10, 100}, {300, 10, 120}, {10, 300, 100}, {300, 500, 120}})
            EXPECT_NEAR(grey(std::size_t(x), std::size_t(y)), expected, 3) << x << ", " << y;
    }
    Ptv::Surfaces::Surface::SPtr out;
    EXPECT_TRUE(ImageTests::readWithFreeImage(factory, strips(0), "tif", out));
    ImageTests::readRefused(factory, {{"tiff strip repeating its last scan 1000 times", strips(1000), "tif"},
                                      {"tiff strip repeating its last scan 70 times", strips(70), "tif"},
                                      {"tiff tile repeating its last scan 1000 times", tiles(1000), "tif"},
                                      {"sub-image of a tiff repeating it", withSubImage(strips(1000)), "tif"},
                                      {"tiff of a million strips",
                                       jpegTiff(64, 128, 64, 0, tables, {small, small}, 1000000), "tif"}});
}

TEST(DeclaredDataCheckTest, StripsNamingOneStreamAreCountedForEveryDecode)
{
    // libtiff decodes a strip's stream for every strip that names it: a
    // stream of 2048 x 1024 pixels repeating its last refinement scan 40
    // times, within the bound of one strip, costs its decodes together
    // what the costliest JPEG file of the TIFF's size costs once named by
    // 14 strips, while the TIFF holds it once. Eight strips naming it read;
    // tiles are counted alike.
    const auto [tables, stream] = jpegTablesAndStream(greySquaresJpeg(2048, 1024, true, 40));
    ASSERT_GT(stream.size(), 100);
    const auto strips = [&tables = tables, &stream = stream](int count, bool oneStream) {
        return jpegTiff(2048, 1024 * std::uint32_t(count), 1024, 0, tables,
                        std::vector<QByteArray>(std::size_t(count), stream), 0, oneStream);
    };
    EXPECT_LT(strips(14, true).size(), 16 * 1024);
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_TIFF, strips(8, true)));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_TIFF, strips(14, true)));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_TIFF, strips(200, true)));
    const auto [tileTables, tile] = jpegTablesAndStream(greySquaresJpeg(1024, 1024, true, 40));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(
        FIF_TIFF, jpegTiff(1024 * 28, 1024, 0, 1024, tileTables, std::vector<QByteArray>(28, tile), 0, true)));
    // Strips of streams of their own bring their bytes, by which the work
    // allowed grows.
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_TIFF, strips(14, false)));

    FreeimageSurfaceCodecFactory factory;
    ImageTests::readRefused(factory, {{"tiff of 14 strips naming one stream", strips(14, true), "tif"},
                                      {"tiff of 200 strips naming one stream", strips(200, true), "tif"}});
}
