// Small hostile image and font files, one fault each: every one is refused
// before a decoder allocates what its header asks for or reads outside the
// bytes, and sound files of the same kinds still read.
#include <functional>
#include <tuple>
#include <vector>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <FreeImage.h>
#include <stb/stb_truetype.h>

#include "ImageTestSupport.h"
#include "image/font/FontDatabase.h"
#include "image/plugins/ExrHeaderCheck.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

using namespace Ptv::Surfaces;

namespace {

using ImageTests::be16;
using ImageTests::be32;
using ImageTests::le16;
using ImageTests::le32;

// An OpenEXR header with one attribute of an unknown type whose size runs
// far past the end of the file.
QByteArray exrWithHugeAttribute()
{
    return QByteArray::fromHex("762F3101" "02000000") + QByteArray("comment\0zzzz\0", 13) + le32(0x7FFFFFF0)
           + QByteArray(16, 'x');
}

// One OpenEXR attribute: name, type, declared size and value.
QByteArray exrAttribute(const char* name, const char* type, const QByteArray& value, std::int32_t size = -1)
{
    return QByteArray(name) + '\0' + QByteArray(type) + '\0' + le32(std::uint32_t(size < 0 ? value.size() : size))
           + value;
}

QByteArray box(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    return le32(std::uint32_t(x0)) + le32(std::uint32_t(y0)) + le32(std::uint32_t(x1)) + le32(std::uint32_t(y1));
}

// A scan-line OpenEXR header of one half channel with the data window's
// rows and an extra attribute; no pixels.
QByteArray exrHeader(std::int32_t rows, const QByteArray& extra)
{
    return QByteArray::fromHex("762F3101" "02000000")
           + exrAttribute("channels", "chlist", QByteArray("R\0", 2) + le32(1) + le32(0) + le32(1) + le32(1) + QByteArray(1, '\0'))
           + exrAttribute("compression", "compression", QByteArray(1, '\0'))
           + exrAttribute("dataWindow", "box2i", box(0, 0, 0, rows - 1))
           + exrAttribute("displayWindow", "box2i", box(0, 0, 0, 0))
           + exrAttribute("lineOrder", "lineOrder", QByteArray(1, '\0'))
           + exrAttribute("pixelAspectRatio", "float", le32(0x3F800000))
           + exrAttribute("screenWindowCenter", "v2f", le32(0) + le32(0))
           + exrAttribute("screenWindowWidth", "float", le32(0x3F800000)) + extra + QByteArray(1, '\0') + QByteArray(16, '\0');
}

// The attributes of an uncompressed OpenEXR part of four half channels
// whose data window is `width` x `rows`, with `extra` among them; the
// null byte that ends them.
QByteArray exrPartAttributes(std::int32_t width, std::int32_t rows, const QByteArray& extra = QByteArray())
{
    QByteArray channels;
    for (const char* name : {"A", "B", "G", "R"})
        channels += QByteArray(name) + '\0' + le32(1) + le32(0) + le32(1) + le32(1);
    return exrAttribute("channels", "chlist", channels + QByteArray(1, '\0'))
           + exrAttribute("compression", "compression", QByteArray(1, '\0'))
           + exrAttribute("dataWindow", "box2i", box(0, 0, width - 1, rows - 1))
           + exrAttribute("displayWindow", "box2i", box(0, 0, width - 1, rows - 1))
           + exrAttribute("lineOrder", "lineOrder", QByteArray(1, '\0'))
           + exrAttribute("pixelAspectRatio", "float", le32(0x3F800000))
           + exrAttribute("screenWindowCenter", "v2f", le32(0) + le32(0))
           + exrAttribute("screenWindowWidth", "float", le32(0x3F800000)) + extra + QByteArray(1, '\0');
}

// A scan-line OpenEXR file of the part's attributes and one chunk of 16
// bytes, for its first row, behind its table of one offset.
QByteArray exrOneChunk(const QByteArray& attributes)
{
    const QByteArray header = QByteArray::fromHex("762F3101" "02000000") + attributes;
    return header + le32(std::uint32_t(header.size() + 8)) + le32(0) + le32(0) + le32(16) + QByteArray(16, '\x3C');
}

// A scan-line OpenEXR file of four half channels, uncompressed, whose data
// window is `width` x `rows` and whose table of chunk offsets and chunks
// are made by `chunks` (given the offset the first chunk would have).
QByteArray exrScanLines(std::int32_t width, std::int32_t rows,
                        const std::function<QByteArray(std::uint32_t firstChunk)>& chunks)
{
    const QByteArray header = QByteArray::fromHex("762F3101" "02000000") + exrPartAttributes(width, rows);
    return header + chunks(std::uint32_t(header.size() + rows * 8));
}

// An OpenEXR file of `parts` scan-line parts like those of `exrScanLines`,
// each declaring `declaredChunks` chunks (its rows when negative), whose
// tables of chunk offsets and chunks are made by `chunks` (given the
// offset the first chunk would have).
QByteArray exrParts(int parts, std::int32_t width, std::int32_t rows,
                    const std::function<QByteArray(std::uint32_t firstChunk)>& chunks, std::int32_t declaredChunks = -1)
{
    QByteArray header = QByteArray::fromHex("762F3101" "02100000");
    const std::int32_t count = declaredChunks < 0 ? rows : declaredChunks;
    for (int part = 0; part < parts; ++part) {
        header += exrPartAttributes(width, rows,
                                    exrAttribute("chunkCount", "int", le32(std::uint32_t(count)))
                                        + exrAttribute("name", "string", "part" + QByteArray::number(part))
                                        + exrAttribute("type", "string", "scanlineimage"));
    }
    header += QByteArray(1, '\0');
    return header + chunks(std::uint32_t(header.size() + parts * count * 8));
}

// A tiled OpenEXR file of one part in mipmap levels (rounded down), of
// four half channels, uncompressed, `size` x `size` pixels in tiles of
// `tile` x `tile`: its `offsets` chunk offsets and its chunks are made by
// `chunks` (given the offset the first chunk would have).
QByteArray exrMipmapTiles(std::int32_t size, std::uint32_t tile, std::uint32_t offsets,
                          const std::function<QByteArray(std::uint32_t firstChunk)>& chunks)
{
    const QByteArray header =
        QByteArray::fromHex("762F3101" "02020000")
        + exrPartAttributes(size, size, exrAttribute("tiles", "tiledesc", le32(tile) + le32(tile) + QByteArray(1, '\1')));
    return header + chunks(std::uint32_t(header.size()) + offsets * 8);
}

// The uncompressed data of a block of four half channels, `width` x `rows`
// pixels: each row, each channel's samples in turn, all of the value.
QByteArray exrBlock(std::int32_t width, std::int32_t rows, std::uint16_t value = 0x3C00)
{
    return le16(value).repeated(qsizetype(width) * rows * 4);
}

// Offsets of `count` chunks, the first at `first`, `step` bytes apart.
QByteArray exrOffsets(std::uint32_t count, std::uint32_t first, std::uint32_t step)
{
    QByteArray table;
    for (std::uint32_t i = 0; i < count; ++i)
        table += le32(first + i * step) + le32(0);
    return table;
}

// Found by fuzzing: a header whose compression attribute is misnamed (so
// ZIP, 16 rows a block) and whose data window is 11075586 x 3 pixels of
// four halves; OpenEXR allocated a block buffer of 1.4 GB for it.
QByteArray exrFoundByFuzzing()
{
    return QByteArray::fromHex(

             "762F3101020000006368616E6E656C730063686C69737400490000004100010000000000000001000000010000004200"
             "010000000000000001000000010000004700010000000000000001000000010000005200010000000000000001000000"
             "0100000000636F6D7072657341696F6E00636F6D7072657373696F6E0001000000036461746157696E646F7700626F78"
             "3269001000000000000000000000000100A90002000000646973706C6179576E57696E646F77576964746800666C6F61"
             "7400040000000000803F005301000000000000000000002A000000785EDB1EDDD07072A9D0497308B97409983C290000"
             "0052D1E6B5A5AD0E4C9675D68249F71D004A000000803F73637265656E57696E646F7743656E74657200763266000800"
             "0000000000000000000073637265656E57696E646F775700000000000000000000000000000000000000000000000000"
             "00000000000000006964746800666C6F617400040000000000803F005301000000000000000000002A000000785EDB1E"
             "DDD07072A9D0497308B97409983C2900000052D1E6B5A5AD0E4C9675D68249F71D004A0E17B9");
}

// A GIF of one frame, by default as large as its logical screen.
QByteArray gifHeader(std::uint16_t width, std::uint16_t height, std::uint16_t frameWidth = 0,
                     std::uint16_t frameHeight = 0)
{
    return QByteArray("GIF89a") + le16(width) + le16(height) + QByteArray::fromHex("800000" "000000FFFFFF")
           + QByteArray::fromHex("21F90400000000" "00") + QByteArray::fromHex("2C00000000")
           + le16(frameWidth ? frameWidth : width) + le16(frameHeight ? frameHeight : height)
           + QByteArray::fromHex("00" "0202" "4C01" "00" "3B");
}

QByteArray sgiHeader(std::uint16_t width, std::uint16_t height, std::uint16_t channels)
{
    QByteArray bytes = be16(474) + QByteArray::fromHex("0001") + be16(3) + be16(width) + be16(height) + be16(channels);
    return bytes + QByteArray(512 - bytes.size(), '\0') + QByteArray(64, '\0');
}

// A minimal TrueType font made for these tests: .notdef and one square
// glyph mapped from 'A' and 'V' (format 4), horizontal metrics, a kerning
// pair and Macintosh and Windows names ("Fuzz Sans", "Regular").
QByteArray tinyFont()
{
    return QByteArray::fromHex(
        "000100000009000000000000636D6170000000000000009C00000036676C796600000000000000D40000004468656164"
        "00000000000001180000003668686561000000000000015000000024686D747800000000000001740000000C6B65726E"
        "0000000000000180000000186C6F63610000000000000198000000086D61787000000000000001A0000000206E616D65"
        "00000000000001C00000006600000001000300010000000C0004002A0000000600040001000200410056FFFF00000041"
        "0056FFFFFFC0000000010000000400000002000000010032000001C202580003000001010101003201900000FE700000"
        "00000258000000010032000001C202580003000001010101003201900000FE7000000000025800000001000000010000"
        "000000005F0F3CF5000003E8000000000000000000000000000000000000FF3801F40320000000080002000000000000"
        "000100000320FF38006401F40000000001C200010000000000000000000000000000000301F4003201F4003201F40032"
        "00000001000000140001000100000000000000010002FFB0000000000011002200010000000300040001000000000001"
        "000000000000000000000000000000000000000400360001000000000001000900000001000000000002000700090003"
        "000104090001001200100003000104090002000E002246757A7A2053616E73526567756C617200460075007A007A0020"
        "00530061006E00730052006500670075006C006100720000");
}

// The offset of the font's table with that tag (its directory record at
// `record` when asked for).
int fontTable(const QByteArray& font, const char* tag, int* record = nullptr)
{
    const int tables = qFromBigEndian<std::uint16_t>(font.constData() + 4);
    for (int i = 0; i < tables; ++i) {
        const char* r = font.constData() + 12 + 16 * i;
        if (std::memcmp(r, tag, 4) == 0) {
            if (record)
                *record = 12 + 16 * i;
            return int(qFromBigEndian<std::uint32_t>(r + 8));
        }
    }
    return -1;
}

QByteArray patchedFont(const char* tag, int at, const QByteArray& bytes)
{
    QByteArray font = tinyFont();
    font.replace(fontTable(font, tag) + at, bytes.size(), bytes);
    return font;
}

// The kern table's bytes read as a GPOS table whose lookup list announces
// 65535 lookups.
QByteArray fontWithHugeLookupList()
{
    QByteArray font = tinyFont();
    int record = 0;
    const int kern = fontTable(font, "kern", &record);
    font.replace(record, 4, "GPOS");
    font.replace(kern, 12, QByteArray::fromHex("00010000" "000A0000" "000AFFFF"));
    return font;
}

// A file that counts how often it is asked for bytes or to move.
class CountingFile : public QFile
{
public:
    using QFile::QFile;
    qint64 reads = 0;

    bool seek(qint64 position) override
    {
        ++reads;
        return QFile::seek(position);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        ++reads;
        return QFile::readData(data, maxSize);
    }
};

// A TGA file: header, pixels, and optionally the TGA 2.0 extension area
// (with a postage stamp of 1 x 1 pixels when `stampOffset` is -1, or at the
// offset given) and the footer naming it at `extensionOffset` (-1: where it
// is written).
QByteArray tga(std::uint8_t type, std::uint16_t width, std::uint16_t height, std::uint8_t depth,
               const QByteArray& pixels, bool footer = false, std::int64_t extensionOffset = -1,
               std::int64_t stampOffset = 0)
{
    QByteArray bytes(18, '\0');
    bytes[2] = char(type);
    qToLittleEndian(width, bytes.data() + 12);
    qToLittleEndian(height, bytes.data() + 14);
    bytes[16] = char(depth);
    bytes += pixels;
    if (!footer)
        return bytes;
    const std::uint32_t extensionAt = std::uint32_t(bytes.size());
    QByteArray extension(495, '\0');
    qToLittleEndian(std::uint16_t(495), extension.data());
    const std::uint32_t stampAt = extensionAt + 495;
    if (stampOffset != 0)
        qToLittleEndian(std::uint32_t(stampOffset < 0 ? stampAt : std::uint64_t(stampOffset)), extension.data() + 486);
    bytes += extension;
    if (stampOffset < 0)
        bytes += QByteArray::fromHex("0101") + QByteArray(depth / 8, '\x40');
    bytes += le32(extensionOffset < 0 ? extensionAt : std::uint32_t(extensionOffset)) + le32(0)
             + QByteArray("TRUEVISION-XFILE.", 18);
    return bytes;
}

// An icon of one bitmap image: directory, bitmap header with the height
// of pixels and mask, palette, pixels and mask (`pixelBytes` of each row
// given, padded to four bytes).
QByteArray icon(std::int32_t width, std::int32_t height, std::uint16_t depth, qsizetype pixelBytes)
{
    QByteArray image = le32(40) + le32(std::uint32_t(width)) + le32(std::uint32_t(height * 2)) + le16(1) + le16(depth)
                       + QByteArray(24, '\0');
    if (depth <= 8)
        image += QByteArray(4 << depth, '\x20');
    image += QByteArray(pixelBytes, '\x55');
    return le16(0) + le16(1) + le16(1) + QByteArray(4, '\0') + le16(1) + le16(depth) + le32(std::uint32_t(image.size()))
           + le32(22) + image;
}

// A TIFF of 2 x 2 pixels of the bits per sample (none: no such tag), planar
// configuration and samples per pixel, in one strip per plane.
QByteArray tiffImage(int bitsPerSample, int planar, int samples, bool bigEndian = false)
{
    const auto u16 = [bigEndian](std::uint32_t v) { return bigEndian ? be16(std::uint16_t(v)) : le16(std::uint16_t(v)); };
    const auto u32 = [bigEndian](std::uint32_t v) { return bigEndian ? be32(v) : le32(v); };
    const int bits = bitsPerSample > 0 ? bitsPerSample : 1;
    const int planes = planar == 2 ? samples : 1;
    const std::uint32_t stripBytes = std::uint32_t((2 * bits * (planar == 2 ? 1 : samples) + 7) / 8 * 2);
    std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t, std::uint32_t>> tags = {
        {256, 3, 1, 2}, {257, 3, 1, 2}, {259, 3, 1, 1}, {262, 3, 1, samples == 1 ? 1u : 2u}, {277, 3, 1, samples},
        {278, 3, 1, 2}, {284, 3, 1, planar}};
    if (bitsPerSample > 0)
        tags.emplace_back(258, 3, 1, bitsPerSample);
    const std::uint32_t count = std::uint32_t(tags.size()) + 2;
    const std::uint32_t data = 8 + 2 + 12 * count + 4;
    const std::uint32_t table = data + stripBytes * std::uint32_t(planes);
    QByteArray tables;
    if (planes == 1) {
        tags.emplace_back(273, 4, 1, data);
        tags.emplace_back(279, 4, 1, stripBytes);
    } else {
        tags.emplace_back(273, 4, planes, table);
        tags.emplace_back(279, 4, planes, table + 4 * std::uint32_t(planes));
        for (int i = 0; i < planes; ++i)
            tables += u32(data + std::uint32_t(i) * stripBytes);
        for (int i = 0; i < planes; ++i)
            tables += u32(stripBytes);
    }
    std::sort(tags.begin(), tags.end());
    QByteArray bytes = QByteArray(bigEndian ? "MM" : "II") + u16(42) + u32(8) + u16(count);
    for (const auto& [tag, type, values, value] : tags)
        bytes += u16(tag) + u16(type) + u32(values) + (type == 3 && values == 1 ? u16(value) + u16(0) : u32(value));
    return bytes + u32(0) + QByteArray(qsizetype(stripBytes) * planes, '\x55') + tables;
}

// A grey TIFF of `width` x `length` pixels of 1 bit in one strip of `stripBytes`
// (compressed or not, FreeImage allocates its bitmap first).
QByteArray bilevelTiff(std::uint32_t width, std::uint32_t length, std::uint32_t stripBytes)
{
    const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>> tags = {
        {256, 4, width}, {257, 4, length}, {258, 3, 1},      {259, 3, 1},         {262, 3, 1},
        {273, 4, 0},     {277, 3, 1},      {278, 4, length}, {279, 4, stripBytes}};
    const std::uint32_t data = 8 + 2 + 12 * std::uint32_t(tags.size()) + 4;
    QByteArray bytes = QByteArray("II") + le16(42) + le32(8) + le16(std::uint16_t(tags.size()));
    for (const auto& [tag, type, value] : tags) {
        const std::uint32_t v = tag == 273 ? data : value;
        bytes += le16(tag) + le16(type) + le32(1) + (type == 3 ? le16(std::uint16_t(v)) + le16(0) : le32(v));
    }
    return bytes + le32(0) + QByteArray(qsizetype(stripBytes), '\x55');
}

} // namespace

TEST(HostileFilesTest, ImageHeadersAreRefusedBeforeTheDecoderAllocates)
{
    ImageTests::registerFreeImage();
    FreeimageSurfaceCodecFactory factory;
    const std::vector<ImageTests::HostileImage> files = {
        {"01 exr attribute of 2 GiB in a 50-byte file", exrWithHugeAttribute(), "exr"},
        {"02 exr string of 1 GiB: read byte by byte past the end",
         exrHeader(1, exrAttribute("comments", "string", QByteArray("x"), 1 << 30)), "exr"},
        {"03 exr preview of 65535 x 65535 pixels",
         exrHeader(1, exrAttribute("preview", "preview", le32(65535) + le32(65535))), "exr"},
        {"04 exr data window of 2^31 - 1 rows: a table of 2^31 chunk offsets", exrHeader(0x7FFFFFFF, QByteArray()), "exr"},
        {"05 exr cut after its magic number", QByteArray::fromHex("762F3101"), "exr"},
        {"06 bmp 2^30 x 2^30 x 32 bits: the byte count wraps 64 bits", ImageTests::bmpHeader(1u << 30, 1u << 30, 32), "bmp"},
        {"07 bmp 65536 x 32768 x 1 bit: 256 MiB in the file, 8 GiB as BGRA", ImageTests::bmpHeader(65536, 32768, 1), "bmp"},
        {"08 dds by its name, 0x6E6E6E6E x 0x6E6E6E6E", QByteArray(192, 'n'), "dds"},
        {"09 gif logical screen 65535 x 65535", gifHeader(65535, 65535), "gif"},
        {"09b gif of a 5 x 5 screen whose frame is 65535 x 65535", gifHeader(5, 5, 65535, 65535), "gif"},
        {"10 sgi 65535 x 65535 x 4 channels", sgiHeader(65535, 65535, 4), "sgi"},
        {"11 wbmp width of five bytes", QByteArray::fromHex("0000" "8F8080808000" "01") + QByteArray(64, '\0'), "wbmp"},
        {"12 png 8000 x 8000 x 64 bits (488 MiB) in a 60-byte file", ImageTests::pngOfSize(8000, 8000), "png"},
        // 2048 x 2048 pixels of four halves, decoded as 64 MiB of floats,
        // in files of about 20 KiB.
        {"12c exr whose table of chunk offsets is all zeros",
         exrScanLines(2048, 2048, [](std::uint32_t) { return QByteArray(2048 * 8 + 4096, '\0'); }), "exr"},
        {"12d exr whose offsets all name one chunk, that of the first row",
         exrScanLines(2048, 2048, [](std::uint32_t first) {
             return exrOffsets(2048, first, 0) + le32(0) + le32(2048 * 8) + QByteArray(2048 * 8, '\x3C');
         }), "exr"},
        {"12e exr whose chunks are each one byte long",
         exrScanLines(2048, 2048, [](std::uint32_t first) {
             QByteArray chunks;
             for (std::uint32_t y = 0; y < 2048; ++y)
                 chunks += le32(y) + le32(1) + QByteArray(1, '\x3C');
             return exrOffsets(2048, first, 9) + chunks;
         }), "exr"},
        {"12f exr whose first chunk claims more than its row unpacks to",
         exrScanLines(2048, 2048, [](std::uint32_t first) {
             return exrOffsets(2048, first, 8) + le32(0) + le32(2048 * 8 + 1) + QByteArray(2048 * 8 + 2, '\x3C');
         }), "exr"},
        // Found by fuzzing: OpenEXR allocates a buffer of a block (1.4 GB
        // for 16 rows of 11075585 pixels of four halves) before it reads a
        // chunk. Without its compression attribute a part is ZIP compressed,
        // 16 rows a block; a DWAA compressed part has blocks of 32 rows and
        // no known bound on what a chunk unpacks to.
        {"12g exr without its compression attribute, 11075585 pixels wide",
         exrOneChunk(exrPartAttributes(11075585, 3).replace(
             exrAttribute("compression", "compression", QByteArray(1, '\0')), QByteArray())), "exr"},
        {"12h exr of DWAA blocks, 11075585 pixels wide",
         exrOneChunk(exrPartAttributes(11075585, 3).replace(
             exrAttribute("compression", "compression", QByteArray(1, '\0')),
             exrAttribute("compression", "compression", QByteArray(1, '\x08')))), "exr"},
        {"12i exr found by fuzzing: a 422-byte file, a block buffer of 1.4 GB", exrFoundByFuzzing(), "exr"},
        // TGA: the decoder reads the footer wherever its signature ends the
        // file, and the areas it names, without checking them.
        {"13 tga of 25 bytes ending in the footer's signature", QByteArray::fromHex("020200000052005452554556495349") + QByteArray("ON-XFILE.", 10), "tga"},
        {"14 tga extension area past the end", tga(2, 2, 2, 24, QByteArray(12, 'p'), true, 0x7FFFFFF0), "tga"},
        {"15 tga postage stamp past the end", tga(2, 2, 2, 24, QByteArray(12, 'p'), true, -1, 0x7FFFFFF0), "tga"},
        {"16 tga postage stamp of 255 x 255 pixels in a few bytes",
         tga(2, 2, 2, 24, QByteArray(12, 'p'), true, -1, -1).replace(QByteArray::fromHex("0101"), QByteArray::fromHex("FFFF")), "tga"},
        {"17 tga without image data", tga(0, 2, 2, 24, QByteArray(12, 'p')), "tga"},
        {"18 tga of 78-bit pixels", tga(2, 2, 2, 78, QByteArray(40, 'p')), "tga"},
        {"19 tga of colour-map type 2", tga(2, 2, 2, 24, QByteArray(12, 'p')).replace(1, 1, "\x02"), "tga"},
        {"20 tga uncompressed, 4096 x 4096 pixels in 30 bytes", tga(2, 4096, 4096, 32, QByteArray(12, 'p')), "tga"},
        // Found by fuzzing: FreeImage writes a packet that runs past the
        // last pixel past its bitmap.
        {"20b rle grey tga of 6 x 250 pixels whose last packet holds 2 more",
         tga(11, 6, 250, 8, [] {
             QByteArray packets;
             for (int i = 0; i < 11; ++i)
                 packets += QByteArray(1, '\x7F') + QByteArray(128, '\x40');
             return packets + QByteArray(1, char(93)) + QByteArray(94, '\x40');
         }()), "tga"},
        // CUT: every zero packet moves the decoder down a row, past the last.
        {"21 cut whose row ends outrun its rows",
         le16(2) + le16(1) + le32(0) + QByteArray::fromHex("000000" "000000" "000000" "02AABB"), "cut"},
        {"22 cut whose run passes the row's end", le16(2) + le16(1) + le32(0) + QByteArray::fromHex("83AA"), "cut"},
        // ICO: the bitmap is sized by the header's absolute height, the
        // pixels read by its signed one.
        {"23 ico of negative height", icon(2, -2, 24, 2 * 8 + 2 * 4), "ico"},
        {"24 ico of 2-bit pixels", icon(2, 2, 2, 2 * 4 + 2 * 4), "ico"},
        {"25 ico whose pixels are cut", icon(64, 64, 32, 100), "ico"},
        {"26 ico whose image lies past the end", icon(2, 2, 24, 2 * 8 + 2 * 4).replace(18, 4, le32(0x7FFFFFF0)), "ico"},
        {"27 jxr whose metadata makes the JPEG XR library abort",
         QByteArray::fromHex("4949BC000000000000" "2F000002023201FFFFFFFFFFFF02000002"), "jxr"},
        // PSD: channels, sides and depth beyond the format's own limits.
        {"28 psd of 65283 channels",
         QByteArray("8BPS") + be16(1) + QByteArray(6, '\0') + be16(65283) + be32(48) + be32(64) + be16(8) + be16(3)
             + QByteArray(14, '\0'), "psd"},
        {"29 psd 2^32 - 2^24 pixels wide, of depth 0",
         QByteArray("8BPS") + be16(1) + QByteArray(6, '\0') + be16(3) + be32(255) + be32(0xFF000000u) + be16(0)
             + be16(0) + QByteArray(14, '\0'), "psd"},
        // XBM: FreeImage reads numbers until it has them all, for ever at
        // the end of the file.
        {"30 xbm with other bytes among its numbers",
         QByteArray("#define x_width 8\n#define x_height 2\nstatic unsigned char x_bits[] = {\n0x01, 0x\xAE\xAE, 0x02 };\n"), "xbm"},
        {"31 xbm whose array is declared in a way FreeImage does not know",
         QByteArray("#define x_width 8\n#define x_height 2\nstatic unsigned /har x_bits[] = {\n0x01, 0x02 };\n"), "xbm"},
        {"32 psd whose image resource runs past its section",
         QByteArray("8BPS") + be16(1) + QByteArray(6, '\0') + be16(1) + be32(2) + be32(2) + be16(8) + be16(1) + be32(0)
             + be32(20) + QByteArray("8BIM") + be16(65535) + be16(0) + be32(1000) + QByteArray(8, '\0') + be32(0)
             + be16(0) + QByteArray(4, '\x40'), "psd"},
        {"33 psd thumbnail shorter than its header",
         QByteArray("8BPS") + be16(1) + QByteArray(6, '\0') + be16(1) + be32(2) + be32(2) + be16(8) + be16(1) + be32(0)
             + be32(20) + QByteArray("8BIM") + be16(1036) + be16(0) + be32(8) + QByteArray(8, '\0') + be32(0)
             + be16(0) + QByteArray(4, '\x40'), "psd"},
        // TIFF: separate planes of samples smaller than a byte stop the
        // process inside FreeImage.
        {"34 tiff of separate planes of 1-bit samples", tiffImage(1, 2, 1), "tif"},
        {"35 big-endian tiff of separate planes of 4-bit samples", tiffImage(4, 2, 1, true), "tif"},
        {"36 tiff of separate planes without bits per sample (1 bit)", tiffImage(0, 2, 1), "tif"},
        // Found by fuzzing: FreeImage's rows of a bitmap start on 4-byte
        // boundaries, so a column of 1-bit pixels takes 32 times its bits
        // (a 558-byte file of 1 x 520093697 pixels asked for 2 GB).
        {"36b tiff of 1 x 2^26 pixels of 1 bit: 8 MiB of bits, 256 MiB of rows", bilevelTiff(1, 1u << 26, 1), "tif"},
        // PBM, PGM, PPM: sides whose digits wrap an int around make
        // FreeImage write past its bitmap.
        {"37 pbm whose width has 28 digits",
         QByteArray("P44445444444444444444444444444f\n2 2\n")
             + QByteArray::fromHex("2D312E3030303030320A2549923E30B76DDB3E000000002549123E"), "pbm"},
        {"38 ppm whose height, after a comment, has 10 digits",
         QByteArray("P6 2 # a comment 1\n4294967298 255\n") + QByteArray(32, '\x25'), "ppm"},
        {"12b xpm colour name of 300 characters: FreeImage's reader overflows its stack",
         QByteArray("/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"X c ") + QByteArray(300, 'A')
             + QByteArray("\",\n\"X\"};\n"),
         "xpm"},
    };
    // The refusal comes before FreeImage decodes anything: FreeImage reports
    // nothing, no failed allocation and no damaged data, and no bitmap is
    // left to mismatch. (Probing the format may seek past the end of the
    // buffer, which Qt reports.)
    const std::vector<QStringList> logged = ImageTests::readRefused(factory, files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        QStringList reported;
        for (const QString& text : logged[i]) {
            if (text.contains(QStringLiteral("Freeimage")) || text.contains(QStringLiteral("mismatched")))
                reported.append(text);
        }
        EXPECT_TRUE(reported.isEmpty()) << files[i].name << ": " << reported.join(QLatin1Char('|')).toStdString();
    }

    // Sound TGA files with their extension area and postage stamp read.
    for (const auto& [name, bytes] : {std::pair{"tga 2.0", tga(2, 2, 2, 24, QByteArray(12, 'p'), true)},
                                      std::pair{"tga 2.0 with a stamp", tga(2, 2, 2, 24, QByteArray(12, 'p'), true, -1, -1)},
                                      std::pair{"rle tga 2.0", tga(10, 2, 2, 24, QByteArray::fromHex("83404040"), true)}}) {
        Surface::SPtr out;
        ASSERT_TRUE(ImageTests::readWithFreeImage(factory, bytes, "tga", out)) << name;
        EXPECT_EQ(out->desc.width, 2u) << name;
    }

    for (const auto& [name, bytes] :
         {std::pair{"cut", le16(2) + le16(2) + le32(0) + QByteArray::fromHex("02AABB" "000000" "8240")},
          std::pair{"ico", icon(2, 2, 24, 2 * 8 + 2 * 4)},
          std::pair{"tif", tiffImage(1, 1, 1)},
          std::pair{"pgm", QByteArray("P5\n# 12345678901234\n2 000000000002\n255\n") + QByteArray(4, '\x40')},
          std::pair{"tif", tiffImage(8, 2, 3)},
          std::pair{"tif", tiffImage(16, 2, 1, true)},
          std::pair{"tif", bilevelTiff(3, 2, 2)},
          std::pair{"xbm", QByteArray("#define x_width 8\n#define x_height 2\nstatic char x_bits[] = {\n  0x01,\t0x02 };\n")}}) {
        Surface::SPtr out;
        ASSERT_TRUE(ImageTests::readWithFreeImage(factory, bytes, name, out)) << name;
        EXPECT_EQ(out->desc.height, 2u) << name;
    }

    // Small sound files of the same kinds still read.
    for (const auto& [fif, format, bpp] : {std::tuple{FIF_BMP, "bmp", 1}, std::tuple{FIF_GIF, "gif", 8},
                                           std::tuple{FIF_EXR, "exr", 0}}) {
        const QByteArray bytes = fif == FIF_EXR
                                     ? ImageTests::encodeWithFreeImage(fif, FIT_RGBAF, 3, 2, 128, [](void* bits, int pitch) {
                                           std::memset(bits, 0, std::size_t(pitch) * 2);
                                       })
                                     : ImageTests::encodeWithFreeImage(fif, FIT_BITMAP, 3, 2, bpp, [](void* bits, int pitch) {
                                           std::memset(bits, 0x55, std::size_t(pitch) * 2);
                                       });
        ASSERT_FALSE(bytes.isEmpty()) << format;
        Surface::SPtr out;
        ASSERT_TRUE(ImageTests::readWithFreeImage(factory, bytes, format, out)) << format;
        EXPECT_EQ(out->desc.width, 3u) << format;
        EXPECT_EQ(out->desc.height, 2u) << format;
    }
}

// A sub-block whose length runs past the end of a GIF, and after it the bytes
// of a frame of 65280 x 64513 pixels (4 GiB) that only a reader going on in
// place of skipping would meet: the decoder meets the end of the file and
// refuses it, without allocating that frame.
TEST(HostileFilesTest, AGifSubBlockRunningPastTheEndEndsTheFile)
{
    ImageTests::registerFreeImage();
    FreeimageSurfaceCodecFactory factory;
    const QByteArray bytes = QByteArray("GIF89a") + le16(5) + le16(5) + QByteArray::fromHex("000000" "21FF0B")
                             + QByteArray("NETSCAPE2.0") + QByteArray::fromHex("03FFFFFF" "0121" "F9" "04080A0000" "00")
                             + QByteArray::fromHex("2C00000000") + le16(65280) + le16(64513)
                             + QByteArray::fromHex("00" "0202" "4C01" "00" "3B");
    const std::vector<QStringList> logged = ImageTests::readRefused(factory, {{"gif", bytes, "gif"}});
    EXPECT_EQ(logged.front().filter(QStringLiteral("Freeimage")),
              QStringList{QStringLiteral("Freeimage Error>> EOF reading sub-block. (format: GIF)")});
}

TEST(HostileFilesTest, OpenExrFilesOfSeveralPartsOrLevelsAreCheckedAlike)
{
    FreeimageSurfaceCodecFactory factory;
    // 2048 x 2048 pixels of four halves, decoded as 64 MiB of floats, in
    // files of a few KiB: the decoder reads the first part, and the tiles of
    // the full resolution.
    const std::vector<ImageTests::HostileImage> files = {
        {"exr of parts whose first part's offsets all name one chunk, that of its first row",
         exrParts(1, 2048, 2048, [](std::uint32_t first) {
             return exrOffsets(2048, first, 0) + le32(0) + le32(0) + le32(2048 * 8) + exrBlock(2048, 1);
         }), "exr"},
        {"exr of two parts whose first part's chunks are each one byte long",
         exrParts(2, 2048, 2048, [](std::uint32_t first) {
             QByteArray chunks;
             for (std::uint32_t y = 0; y < 2048; ++y)
                 chunks += le32(0) + le32(y) + le32(1) + QByteArray(1, '\x3C');
             return exrOffsets(2048, first, 13) + exrOffsets(2048, first, 13) + chunks;
         }), "exr"},
        {"exr of parts declaring one chunk for its 2048 rows",
         exrParts(1, 2048, 2048, [](std::uint32_t first) {
             return exrOffsets(1, first, 0) + le32(0) + le32(0) + le32(2048 * 8) + exrBlock(2048, 1);
         }, 1), "exr"},
        {"exr of mipmap levels whose full resolution tile is one byte long",
         exrMipmapTiles(2048, 2048, 12, [](std::uint32_t first) {
             return exrOffsets(12, first, 0) + le32(0) + le32(0) + le32(0) + le32(0) + le32(1) + QByteArray(1, '\x3C');
         }), "exr"},
    };
    const std::vector<QStringList> logged = ImageTests::readRefused(factory, files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(logged[i].filter(QStringLiteral("Freeimage")).isEmpty())
            << files[i].name << ": " << logged[i].join(QLatin1Char('|')).toStdString();
    }

    // Sound files of these layouts still read: two parts of 3 x 2 pixels,
    // one chunk a row; 4 x 4 pixels in mipmap levels of 4, 2 and 1 pixels.
    const QByteArray parts = exrParts(2, 3, 2, [](std::uint32_t first) {
        const std::uint32_t chunkBytes = 12 + 3 * 8;
        QByteArray table, chunks;
        for (std::uint32_t part = 0; part < 2; ++part) {
            for (std::uint32_t y = 0; y < 2; ++y) {
                table += le32(first + (part * 2 + y) * chunkBytes) + le32(0);
                chunks += le32(part) + le32(y) + le32(3 * 8) + exrBlock(3, 1);
            }
        }
        return table + chunks;
    });
    const QByteArray levels = exrMipmapTiles(4, 4, 3, [](std::uint32_t first) {
        QByteArray table, chunks;
        for (std::uint32_t level = 0; level < 3; ++level) {
            const std::int32_t side = 4 >> level;
            table += le32(first + std::uint32_t(chunks.size())) + le32(0);
            chunks += le32(0) + le32(0) + le32(level) + le32(level) + le32(std::uint32_t(side * side * 8))
                      + exrBlock(side, side);
        }
        return table + chunks;
    });
    for (const auto& [name, bytes, width, height] :
         {std::tuple{"two parts", parts, 3u, 2u}, std::tuple{"mipmap levels", levels, 4u, 4u}}) {
        SCOPED_TRACE(name);
        Surface::SPtr out;
        ASSERT_TRUE(ImageTests::readWithFreeImage(factory, bytes, "exr", out));
        EXPECT_EQ(out->desc.width, width);
        EXPECT_EQ(out->desc.height, height);
    }
}

TEST(HostileFilesTest, FontsThatWouldBeReadOutsideTheirBytesGiveNoFace)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"13 cmap with 255 encoding records in a 54-byte table", patchedFont("cmap", 2, be16(0x00FF))},
        {"14 format 4 map of 32767 segments", patchedFont("cmap", 12 + 6, be16(0xFFFE))},
        {"15 format 4 glyph id array offset past the end", patchedFont("cmap", 12 + 36, be16(0xFFF0))},
        {"16 no long horizontal metric", patchedFont("hhea", 34, be16(0))},
        {"17 256 glyphs with metrics and locations for 3", patchedFont("maxp", 4, be16(0x0100))},
        {"18 glyph location past the glyf table", patchedFont("loca", 6, be16(0xFFFF))},
        {"19 kerning table of 32767 pairs", patchedFont("kern", 10, be16(0x7FFF))},
        {"20 GPOS lookup list of 65535 lookups", fontWithHugeLookupList()},
    };
    for (const Case& c : cases) {
        Ptv::Font::FontDatabase database;
        EXPECT_EQ(database.addFontFromData(QStringLiteral("Hostile"), c.bytes), nullptr) << c.name;
    }

    // The sound font gives a face that measures text.
    Ptv::Font::FontDatabase database;
    stbtt_fontinfo* face = database.addFontFromData(QStringLiteral("Tiny"), tinyFont());
    ASSERT_NE(face, nullptr);
    QString family, style;
    EXPECT_TRUE(Ptv::Font::readFamilyAndStyle(face, family, style));
    EXPECT_EQ(family, QStringLiteral("Fuzz Sans"));
    EXPECT_EQ(style, QStringLiteral("Regular"));
    EXPECT_EQ(stbtt_FindGlyphIndex(face, 'V'), 2);
    EXPECT_EQ(stbtt_GetGlyphKernAdvance(face, 1, 2), -80);
    const std::uint32_t text[] = {'A', 'V'};
    float x = 0, y = 0, width = 0, height = 0;
    Ptv::Font::measureText(face, 10.0f, 0, text, 2, x, y, width, height);
    // 'A' advances 500 and kerns -80 against 'V', whose box ends at 450;
    // both boxes start at 50. One unit is 10 / (800 + 200) pixels.
    EXPECT_FLOAT_EQ(width, float(500 - 80 + 450 - 50) * 0.01f);

    // A code point past Unicode is the missing glyph.
    const std::uint32_t beyond[] = {0xFFFFFFFFu, 'A'};
    const std::uint32_t missing[] = {'B', 'A'};
    float bx = 0, by = 0, bw = 0, bh = 0, mx = 1, my = 1, mw = 1, mh = 1;
    Ptv::Font::measureText(face, 10.0f, 0, beyond, 2, bx, by, bw, bh);
    Ptv::Font::measureText(face, 10.0f, 0, missing, 2, mx, my, mw, mh);
    EXPECT_EQ(bw, mw);
    EXPECT_EQ(bx, mx);
}

TEST(HostileFilesTest, InstalledFontsStillGiveFaces)
{
    const QDir folder(QStringLiteral("/usr/share/fonts/truetype/dejavu"));
    const QStringList files = folder.entryList({QStringLiteral("*.ttf")}, QDir::Files);
    if (files.isEmpty()) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    Ptv::Font::FontDatabase database;
    for (const QString& file : files) {
        QFile font(folder.filePath(file));
        ASSERT_TRUE(font.open(QIODevice::ReadOnly));
        stbtt_fontinfo* face = database.addFontFromData(file, font.readAll());
        ASSERT_NE(face, nullptr) << file.toStdString();
        const std::uint32_t text[] = {'W', 'a', 'v', 'e', 'A', 'V'};
        float x = 0, y = 0, width = 0, height = 0;
        Ptv::Font::measureText(face, 20.0f, 0, text, 6, x, y, width, height);
        EXPECT_GT(width, 0.0f) << file.toStdString();
    }
}

TEST(HostileFilesTest, ACutFileIsNotAskedForBytesPixelByPixel)
{
    // A run-length encoded greyscale TGA of 65286 x 42 pixels cut after its
    // first packets: the decoder reads on, a packet at a time, for 2.7
    // million pixels, seeking before each. Once the bytes ran out the file is
    // not asked again: no system call a pixel.
    QByteArray tga = QByteArray::fromHex("00000B000000000000000000") + le16(65286) + le16(42) + QByteArray::fromHex("0808");
    for (int i = 0; i < 8; ++i)
        tga.append(QByteArray::fromHex("0501FF"));
    FreeimageSurfaceCodecFactory factory;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CountingFile file(folder.filePath(QStringLiteral("cut.tga")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(tga), tga.size());
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Surface::SPtr out;
    factory.create(&file, "tga")->read(out, nullptr);
    EXPECT_LT(file.reads, 1000);

    // From memory the decoder seeks past the end of the buffer, pixel by
    // pixel; the buffer is not asked to (it would warn each time).
    static int warnings = 0;
    warnings = 0;
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) { ++warnings; });
    ImageTests::readWithFreeImage(factory, tga, "tga", out);
    qInstallMessageHandler(before);
    EXPECT_LT(warnings, 100);

    // A sound run-length encoded TGA reads like the same image without
    // run-length encoding.
    const auto fill = [](void* bits, int pitch) {
        auto* bytes = static_cast<std::uint8_t*>(bits);
        for (int i = 0; i < pitch * 3; ++i)
            bytes[i] = std::uint8_t(i / 7);
    };
    Surface::SPtr decoded[2];
    for (const int flags : {int(TARGA_SAVE_RLE), 0}) {
        Surface::SPtr& into = decoded[flags ? 0 : 1];
        ASSERT_TRUE(ImageTests::readWithFreeImage(
            factory, ImageTests::encodeWithFreeImage(FIF_TARGA, FIT_BITMAP, 300, 3, 24, fill, flags), "tga", into));
        ASSERT_TRUE(into);
    }
    ASSERT_EQ(decoded[0]->desc, decoded[1]->desc);
    for (std::uint32_t y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(decoded[0]->row(y), decoded[1]->row(y), decoded[0]->rowBytes()), 0) << y;
}

TEST(HostileFilesTest, AShortReadWritesNothingPastTheBytesThatArrived)
{
    // 16 bytes of an icon directory: FreeImage's icon reader then asks the
    // handle for about 1 GiB into a buffer of 129 KiB, relying on the short
    // read. The handle must not fill the missing bytes in. (FreeImage then
    // makes an icon of what its buffer held; a result, if any, must be a
    // whole surface.)
    const QByteArray icon = QByteArray::fromHex("0000010000040000000100000421FFFF");
    FreeimageSurfaceCodecFactory factory;
    auto previous = ImageTests::patternSurface(1, 1, Gray8);
    Surface::SPtr out = previous;
    if (ImageTests::readWithFreeImage(factory, icon, "ico", out)) {
        ASSERT_TRUE(out);
        EXPECT_NE(out, previous);
        EXPECT_TRUE(out->pixels && out->desc.width > 0 && out->desc.height > 0);
    } else {
        EXPECT_EQ(out, previous);
    }
}

TEST(HostileFilesTest, OpenExrBlockBuffersAreBoundedBeforeOpenExrAllocatesThem)
{
    // OpenEXR allocates the buffer of a block (the rows of a chunk across
    // the data window, or a tile) when it opens the file: the check holds it
    // to the limit it is given, taking OpenEXR's default for an attribute
    // the header leaves out.
    constexpr std::uint64_t Limit = std::uint64_t(64) << 20;
    const QByteArray withoutCompression = exrOneChunk(exrPartAttributes(11075585, 3).replace(
        exrAttribute("compression", "compression", QByteArray(1, '\0')), QByteArray()));
    const QByteArray dwaa = exrOneChunk(exrPartAttributes(11075585, 3).replace(
        exrAttribute("compression", "compression", QByteArray(1, '\0')),
        exrAttribute("compression", "compression", QByteArray(1, '\x08'))));
    for (const auto& [name, bytes] : {std::pair{"no compression attribute", withoutCompression},
                                      std::pair{"dwaa", dwaa}, std::pair{"found by fuzzing", exrFoundByFuzzing()}}) {
        QBuffer buffer;
        buffer.setData(bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_FALSE(Ptv::Image::Plugins::exrHeaderFitsFile(&buffer, Limit)) << name;
        EXPECT_EQ(buffer.pos(), 0) << name;
    }
    // A DWAA part of 4096 pixels a row (32 rows of 32 KiB a block) is within
    // it; the same part is not within a limit of 512 KiB.
    const QByteArray narrow = exrOneChunk(exrPartAttributes(4096, 3).replace(
        exrAttribute("compression", "compression", QByteArray(1, '\0')),
        exrAttribute("compression", "compression", QByteArray(1, '\x08'))));
    QBuffer buffer;
    buffer.setData(narrow);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Ptv::Image::Plugins::exrHeaderFitsFile(&buffer, Limit));
    EXPECT_FALSE(Ptv::Image::Plugins::exrHeaderFitsFile(&buffer, 512 << 10));
}
