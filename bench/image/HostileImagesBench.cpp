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
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QtEndian>

#include <FreeImage.h>

#include <cstdio>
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
