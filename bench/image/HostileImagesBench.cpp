// Image files whose cost could grow faster than their bytes, read through
// the FreeImage codec at N and 10N (bench/instruction-ratios.sh counts the
// instructions of each case with --once=CASE:N):
// - jpeg-repeated-scans: a progressive 512 x 512 grey JPEG repeating its
//   last refinement scan N times (refused once the scans pass the bound:
//   the check stops there);
// - jng-chunks: a JNG image whose JPEG data comes in N chunks (the data is
//   read once the image ends, not again at each chunk);
// - jpeg-exif-between-scans: a progressive 512 x 512 JPEG with N segments
//   of Exif data between its scans, each with a thumbnail of 8 x 8 pixels
//   (each found and checked once, and decoded by FreeImage);
// - sun-raster-runs: a byte-encoded Sun raster of N rows of runs, walked
//   by the declared-data check and decoded;
// - xbm-defines-on-one-line: an X bitmap whose first line holds N
//   "#define"s (refused at its second, not read again from each);
// - xbm-define-lines: an X bitmap of N lines of its width's "#define".
// - tiff-jpeg-strips: a JPEG-compressed TIFF of N progressive strips of
//   16 x 8 pixels, the last repeating its last refinement scan 1000 times
//   (each strip walked once by the declared-data check, which refuses the
//   file at the last).
// - tiff-jpeg-strips-one-stream: a JPEG-compressed TIFF of N strips of
//   64N x 8 pixels all naming one progressive stream (walked once, each
//   decode counted: read at N, refused once the decodes pass what the
//   file's size allows at 10N);
// - psd-thumbnail-chain: a Photoshop file of N thumbnail resources, each
//   one's JPEG data an application segment leading libjpeg into the
//   next's, to an image of 8 x 8 at the end (refused once libjpeg would
//   read more than the file's size allows);
// - dng-tile-repeated-scans: a lossy DNG of 512 x 256 pixels in two tiles,
//   the second repeating its last refinement scan N times (refused at the
//   scan bound, as the same JPEG alone);
// - dng-tiles-of-their-own: a lossy DNG of N tiles of 32 x 32 across,
//   each naming a progressive stream of its own (each tried by libjpeg in
//   LibRaw's order, then decoded by LibRaw);
// - jpeg-arithmetic-progression: an arithmetic-coded grey JPEG of 2816 x
//   N/10 pixels sending every bit of every coefficient alone (704 scans:
//   read at N, refused at 10N, where its decode would cost more than the
//   costliest Huffman-coded file of its size).
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QtEndian>

#include <FreeImage.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "archive/Crc32.h"
#include "bench/support/BenchSupport.h"
#include "image/plugins/FreeimageIO.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

namespace {

QByteArray be32(std::uint32_t value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A progressive grey JPEG of squares of two levels, written by FreeImage,
// its last scan (a refinement of every block in about 16 bytes) given
// `repeats` more times before the end of the image.
QByteArray jpegRepeatingItsLastScan(int side, int repeats, int height = 0)
{
    height = height ? height : side;
    FIBITMAP* dib = FreeImage_Allocate(side, height, 8);
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < side; ++x)
            row[x] = BYTE(100 + ((x / 64 + y / 64) & 1) * 20);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FreeImageIO io = Ptv::Image::Plugins::makeFreeImageIO();
    FreeImage_SaveToHandle(FIF_JPEG, dib, &io, &buffer, JPEG_PROGRESSIVE | 75);
    FreeImage_Unload(dib);
    const qsizetype last = bytes.lastIndexOf(QByteArray::fromHex("FFDA"));
    const QByteArray scan = bytes.mid(last, bytes.size() - 2 - last);
    return bytes.left(bytes.size() - 2) + scan.repeated(repeats) + QByteArray::fromHex("FFD9");
}

QByteArray be16(std::uint16_t value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The JPEG above of 512 x 512 pixels with `segments` APP1 segments in
// front of its last scan, each of Exif data whose thumbnail is a JPEG of
// 8 x 8 pixels: libjpeg keeps them all while it reads the scans.
QByteArray jpegWithExifBetweenScans(int segments)
{
    FIBITMAP* dib = FreeImage_Allocate(8, 8, 8);
    QByteArray thumbnail;
    QBuffer buffer(&thumbnail);
    buffer.open(QIODevice::WriteOnly);
    FreeImageIO io = Ptv::Image::Plugins::makeFreeImageIO();
    FreeImage_SaveToHandle(FIF_JPEG, dib, &io, &buffer, 75);
    FreeImage_Unload(dib);
    // Big-endian Exif data: an empty first directory linking to a second
    // that places the thumbnail right behind it.
    const QByteArray exif = QByteArray("Exif\0\0MM", 8) + be16(42) + be32(8) + be16(0) + be32(14) + be16(2) + be16(513)
                            + be16(4) + be32(1) + be32(44) + be16(514) + be16(4) + be32(1)
                            + be32(std::uint32_t(thumbnail.size())) + be32(0) + thumbnail;
    const QByteArray segment = QByteArray::fromHex("FFE1") + be16(std::uint16_t(exif.size() + 2)) + exif;
    const QByteArray jpeg = jpegRepeatingItsLastScan(512, 0);
    const qsizetype last = jpeg.lastIndexOf(QByteArray::fromHex("FFDA"));
    return jpeg.left(last) + segment.repeated(segments) + jpeg.mid(last);
}

// A PNG chunk: PNG's CRC is the one 7z uses.
QByteArray pngChunk(const QByteArray& type, const QByteArray& body)
{
    const QByteArray covered = type + body;
    return be32(std::uint32_t(body.size())) + covered
           + be32(Ptv::Archive::Crc32::of(covered.constData(), std::uint64_t(covered.size())));
}

// A JNG image of the JPEG above, its data cut into `chunks` JDAT chunks.
QByteArray jngInChunks(int chunks)
{
    const QByteArray jpeg = jpegRepeatingItsLastScan(512, 0);
    QByteArray bytes = QByteArray::fromHex("8B4A4E470D0A1A0A")
                       + pngChunk("JHDR", be32(512) + be32(512) + QByteArray::fromHex("0808080800000000"));
    for (int i = 0; i < chunks; ++i) {
        const qsizetype from = jpeg.size() * i / chunks;
        const qsizetype to = jpeg.size() * (i + 1) / chunks;
        bytes += pngChunk("JDAT", jpeg.mid(from, to - from));
    }
    return bytes + pngChunk("IEND", {});
}

// A byte-encoded 8-bit Sun raster of 256 x `rows` pixels in runs of 16.
QByteArray sunRasterOfRuns(int rows)
{
    QByteArray data;
    for (int i = 0; i < rows * 16; ++i)
        data += char(0x80) + QByteArray(1, char(15)) + char(i % 127);
    return be32(0x59A66A95) + be32(256) + be32(std::uint32_t(rows)) + be32(8) + be32(std::uint32_t(data.size()))
           + be32(2) + be32(0) + be32(0) + data;
}

// An X bitmap of 8 x 2 pixels behind `lines` lines of its width's define,
// all on one line when `oneLine`.
QByteArray xbmWithDefines(int lines, bool oneLine)
{
    const QByteArray define = QByteArray("#define x_width 8") + (oneLine ? " " : "\n");
    return define.repeated(lines) + "\n#define x_height 2\nstatic char x_bits[] = {\n  0x01, 0x02 };\n";
}

QByteArray le16(std::uint16_t value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le32(std::uint32_t value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A little-endian grey TIFF of `strips` JPEG-compressed strips of 16 x 8
// pixels, each the progressive JPEG above (the last repeating its last
// scan 1000 times), its tables in the strip.
QByteArray tiffOfJpegStrips(int strips)
{
    const QByteArray sound = jpegRepeatingItsLastScan(16, 0, 8);
    const QByteArray hostile = jpegRepeatingItsLastScan(16, 1000, 8);
    const auto entry = [](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        return le16(tag) + le16(type) + le32(count) + le32(value);
    };
    const std::uint32_t count = std::uint32_t(strips);
    const std::uint32_t offsetsAt = 8 + 2 + 9 * 12 + 4, countsAt = offsetsAt + 4 * count;
    QByteArray offsets, counts, data;
    std::uint32_t at = countsAt + 4 * count;
    for (int i = 0; i < strips; ++i) {
        const QByteArray& strip = i + 1 < strips ? sound : hostile;
        offsets += le32(at);
        counts += le32(std::uint32_t(strip.size()));
        data += strip;
        at += std::uint32_t(strip.size());
    }
    return QByteArray("II") + le16(42) + le32(8) + le16(9) + entry(256, 4, 1, 16) + entry(257, 4, 1, 8 * count)
           + entry(258, 3, 1, 8) + entry(259, 3, 1, 7) + entry(262, 3, 1, 1) + entry(273, 4, count, offsetsAt)
           + entry(277, 3, 1, 1) + entry(278, 4, 1, 8) + entry(279, 4, count, countsAt) + le32(0) + offsets + counts
           + data;
}

// A little-endian grey TIFF of `strips` JPEG-compressed strips of 64N x 8
// pixels naming one stream, its tables in it.
QByteArray tiffOfStripsNamingOneStream(int strips)
{
    const QByteArray stream = jpegRepeatingItsLastScan(64 * strips, 0, 8);
    const auto entry = [](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        return le16(tag) + le16(type) + le32(count) + le32(value);
    };
    const std::uint32_t count = std::uint32_t(strips);
    const std::uint32_t offsetsAt = 8 + 2 + 9 * 12 + 4, countsAt = offsetsAt + 4 * count;
    const std::uint32_t streamAt = countsAt + 4 * count;
    QByteArray offsets, counts;
    for (int i = 0; i < strips; ++i) {
        offsets += le32(streamAt);
        counts += le32(std::uint32_t(stream.size()));
    }
    return QByteArray("II") + le16(42) + le32(8) + le16(9) + entry(256, 4, 1, 64 * count)
           + entry(257, 4, 1, 8 * count) + entry(258, 3, 1, 8) + entry(259, 3, 1, 7) + entry(262, 3, 1, 1)
           + entry(273, 4, count, offsetsAt) + entry(277, 3, 1, 1) + entry(278, 4, 1, 8)
           + entry(279, 4, count, countsAt) + le32(0) + offsets + counts + stream;
}

// A Photoshop file of 4 x 2 RGB pixels whose resources are `links`
// thumbnails, each one's JPEG data the start of an image and an APP0
// segment spanning the next resource's header and start of image, then a
// thumbnail of 8 x 8 pixels.
QByteArray photoshopThumbnailChain(int links)
{
    const auto thumbnail = [](const QByteArray& jpeg) {
        QByteArray data = be32(1) + be32(8) + be32(8) + be32(24) + be32(192) + be32(std::uint32_t(jpeg.size()))
                          + be16(24) + be16(1) + jpeg;
        const std::uint32_t length = std::uint32_t(data.size());
        if (data.size() % 2)
            data += '\0';
        return QByteArray("8BIM") + be16(1036) + be16(0) + be32(length) + data;
    };
    const QByteArray resources = thumbnail(QByteArray::fromHex("FFD8FFE0") + be16(2 + 12 + 28 + 2)).repeated(links)
                                 + thumbnail(jpegRepeatingItsLastScan(8, 0));
    return QByteArray("8BPS") + be16(1) + QByteArray(6, '\0') + be16(3) + be32(2) + be32(4) + be16(8) + be16(3)
           + be32(0) + be32(std::uint32_t(resources.size())) + resources + be32(0) + be16(0)
           + QByteArray(3 * 4 * 2, '\x60');
}

// A progressive colour JPEG written by FreeImage, its last scan repeated
// `repeats` more times.
QByteArray colourJpegRepeatingItsLastScan(int side, int repeats)
{
    FIBITMAP* dib = FreeImage_Allocate(side, side, 24);
    for (int y = 0; y < side; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < 3 * side; ++x)
            row[x] = BYTE(100 + ((x / 192 + y / 64) & 1) * 20);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FreeImageIO io = Ptv::Image::Plugins::makeFreeImageIO();
    FreeImage_SaveToHandle(FIF_JPEG, dib, &io, &buffer, JPEG_PROGRESSIVE | 75);
    FreeImage_Unload(dib);
    const qsizetype last = bytes.lastIndexOf(QByteArray::fromHex("FFDA"));
    const QByteArray scan = bytes.mid(last, bytes.size() - 2 - last);
    return bytes.left(bytes.size() - 2) + scan.repeated(repeats) + QByteArray::fromHex("FFD9");
}

// A lossy DNG of `width` x `height` pixels of three 8-bit linear raw
// samples in tiles of `side` square, each tile's stream given (across,
// then down).
QByteArray lossyDng(std::uint32_t width, std::uint32_t height, std::uint32_t side, const std::vector<QByteArray>& tiles)
{
    const auto entry = [](std::uint16_t tag, std::uint16_t type, std::uint32_t count, const QByteArray& value) {
        return le16(tag) + le16(type) + le32(count) + value.leftJustified(4, '\0');
    };
    // The directory of 15 entries at 8, the bits a sample, the makers'
    // texts and the tables of tiles behind it, then the tiles.
    const std::uint32_t n = std::uint32_t(tiles.size());
    const std::uint32_t behind = 8 + 2 + 15 * 12 + 4;
    const std::uint32_t tablesAt = behind + 6 + 6 + 6;
    QByteArray offsets, counts, data;
    for (const QByteArray& tile : tiles) {
        offsets += le32(tablesAt + 8 * n + std::uint32_t(data.size()));
        counts += le32(std::uint32_t(tile.size()));
        data += tile;
    }
    return QByteArray("II") + le16(42) + le32(8) + le16(15) + entry(254, 4, 1, le32(0)) + entry(256, 4, 1, le32(width))
           + entry(257, 4, 1, le32(height)) + entry(258, 3, 3, le32(behind)) + entry(259, 3, 1, le16(34892))
           + entry(262, 3, 1, le16(34892)) + entry(271, 2, 6, le32(behind + 6)) + entry(272, 2, 6, le32(behind + 12))
           + entry(277, 3, 1, le16(3)) + entry(322, 4, 1, le32(side)) + entry(323, 4, 1, le32(side))
           + entry(324, 4, n, le32(tablesAt)) + entry(325, 4, n, le32(tablesAt + 4 * n))
           + entry(50706, 1, 4, QByteArray::fromHex("01040000")) + entry(50708, 2, 6, le32(behind + 12)) + le32(0)
           + le16(8) + le16(8) + le16(8) + QByteArray("Maker", 6) + QByteArray("Model", 6) + offsets + counts + data;
}

// A lossy DNG of 512 x 256 pixels in two tiles of 256 x 256, the second
// repeating its last scan `repeats` times.
QByteArray lossyDngRepeatingAScan(int repeats)
{
    return lossyDng(512, 256, 256, {colourJpegRepeatingItsLastScan(256, 0), colourJpegRepeatingItsLastScan(256, repeats)});
}

// A lossy DNG of 32N x 32 pixels in N tiles of 32 x 32, each a progressive
// stream of its own.
QByteArray lossyDngOfTiles(int count)
{
    return lossyDng(32 * std::uint32_t(count), 32, 32,
                    std::vector<QByteArray>(std::size_t(count), colourJpegRepeatingItsLastScan(32, 0)));
}

// An arithmetic-coded grey JPEG of flat grey, `width` x `height`, written
// by libjpeg with every bit of every coefficient sent alone from bit 10.
QByteArray arithmeticJpegOfEveryBit(int width, int height)
{
    std::vector<jpeg_scan_info> script;
    for (int k = 0; k < 64; ++k) {
        script.push_back({1, {0}, k, k, 0, 10});
        for (int bit = 10; bit > 0; --bit)
            script.push_back({1, {0}, k, k, bit, bit - 1});
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    info.arith_code = TRUE;
    info.scan_info = script.data();
    info.num_scans = int(script.size());
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(width), 128);
    for (int y = 0; y < height; ++y) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    const QByteArray file(reinterpret_cast<const char*>(out), qsizetype(size));
    jpeg_destroy_compress(&info);
    std::free(out);
    return file;
}

// Seconds of reading the bytes through a codec (which may refuse them).
double timeRead(const QByteArray& bytes, const char* format)
{
    static FreeimageSurfaceCodecFactory factory;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Ptv::Surfaces::Surface::SPtr surface;
    const auto codec = factory.create(&buffer, format);
    Ptv::Bench::TimedRegion timed;
    codec->read(surface, nullptr);
    return timed.seconds();
}

const std::vector<Ptv::Bench::LinearCase>& cases()
{
    static const std::vector<Ptv::Bench::LinearCase> all = {
        {"jpeg-repeated-scans", 1000, [](int n) { return timeRead(jpegRepeatingItsLastScan(512, n), "jpg"); }},
        {"jng-chunks", 1000, [](int n) { return timeRead(jngInChunks(n), "jng"); }},
        {"jpeg-exif-between-scans", 100, [](int n) { return timeRead(jpegWithExifBetweenScans(n), "jpg"); }},
        {"sun-raster-runs", 1000, [](int n) { return timeRead(sunRasterOfRuns(n), "ras"); }},
        {"xbm-defines-on-one-line", 10000, [](int n) { return timeRead(xbmWithDefines(n, true), "xbm"); }},
        {"xbm-define-lines", 10000, [](int n) { return timeRead(xbmWithDefines(n, false), "xbm"); }},
        {"tiff-jpeg-strips", 1000, [](int n) { return timeRead(tiffOfJpegStrips(n), "tif"); }},
        {"tiff-jpeg-strips-one-stream", 100, [](int n) { return timeRead(tiffOfStripsNamingOneStream(n), "tif"); }},
        {"psd-thumbnail-chain", 1000, [](int n) { return timeRead(photoshopThumbnailChain(n), "psd"); }},
        {"dng-tile-repeated-scans", 1000, [](int n) { return timeRead(lossyDngRepeatingAScan(n), "dng"); }},
        {"dng-tiles-of-their-own", 100, [](int n) { return timeRead(lossyDngOfTiles(n), "dng"); }},
        {"jpeg-arithmetic-progression", 2560,
         [](int n) { return timeRead(arithmeticJpegOfEveryBit(2816, n / 10), "jpg"); }},
    };
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Ptv::Bench::runLinearCases(argc, argv, cases());
    return 0;
}
