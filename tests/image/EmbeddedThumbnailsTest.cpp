// Thumbnails FreeImage decodes beside the image it returns, whose headers it
// reads only while it decodes: the JPEG thumbnails of Exif data and of
// Photoshop resources, and the images a TIFF names as its thumbnail. Small
// files declaring huge ones, or placing one where FreeImage reads outside
// the file, are refused before FreeImage reads them; sound files of the
// same kinds read, their thumbnails counted.
#include <algorithm>
#include <cstring>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <FreeImage.h>

#include "ImageTestSupport.h"
#include "SampleImages.h"
#include "image/plugins/DeclaredDataCheck.h"
#include "image/plugins/EmbeddedThumbnails.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

using namespace Ptv::Image::Plugins;
using ImageTests::be16;
using ImageTests::be32;
using ImageTests::le16;
using ImageTests::le32;

namespace {

// A grey JPEG of 8 x 8 pixels whose frame declares the sides given.
QByteArray greyJpegDeclaring(std::uint16_t width, std::uint16_t height)
{
    QImage image(8, 8, QImage::Format_Grayscale8);
    image.fill(Qt::gray);
    return ImageTests::jpegDeclaring(image, width, height);
}

// Big-endian Exif data (no signature) of an empty first directory whose
// link leads to a second directory placing the thumbnail at `place`, of
// `size` bytes (by default right behind the directory, at its own size).
QByteArray exifData(const QByteArray& thumbnail, std::uint32_t place = 0, std::uint32_t size = 0)
{
    const std::uint32_t behind = 8 + 6 + 2 + 2 * 12 + 4;
    return QByteArray("MM") + be16(42) + be32(8) + be16(0) + be32(14) + be16(2) + be16(513) + be16(4) + be32(1)
           + be32(place ? place : behind) + be16(514) + be16(4) + be32(1)
           + be32(size ? size : std::uint32_t(thumbnail.size())) + be32(0) + thumbnail;
}

// The JPEG with an APP1 segment of the Exif data right behind its start.
QByteArray withExif(const QByteArray& jpeg, const QByteArray& exif)
{
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + exif;
    return jpeg.left(2) + QByteArray::fromHex("FFE1") + be16(std::uint16_t(app1.size() + 2)) + app1 + jpeg.mid(2);
}

// A Photoshop image resource block.
QByteArray resource(std::uint16_t id, QByteArray data)
{
    const std::uint32_t length = std::uint32_t(data.size());
    if (data.size() % 2)
        data += '\0';
    return QByteArray("8BIM") + be16(id) + be16(0) + be32(length) + data;
}

// A Photoshop thumbnail resource holding the JPEG data.
QByteArray thumbnailResource(const QByteArray& jpeg)
{
    return resource(1036, be32(1) + be32(160) + be32(120) + be32(480) + be32(57600) + be32(std::uint32_t(jpeg.size()))
                              + be16(24) + be16(1) + jpeg);
}

// A Photoshop thumbnail resource of rows as they are: `height` rows of
// `rowBytes` declared, `dataBytes` present, of `bits` a pixel.
QByteArray rawThumbnailResource(std::uint32_t width, std::uint32_t height, std::uint32_t rowBytes, qsizetype dataBytes,
                                std::uint16_t bits = 24)
{
    return resource(1036, be32(0) + be32(width) + be32(height) + be32(rowBytes) + be32(rowBytes * height)
                              + be32(std::uint32_t(dataBytes)) + be16(bits) + be16(1) + QByteArray(dataBytes, '\x40'));
}

// A Photoshop file of 4 x 2 RGB pixels, its image resources as given.
QByteArray photoshopImage(const QByteArray& resources)
{
    return QByteArray("8BPS") + be16(1) + QByteArray(6, '\0') + be16(3) + be32(2) + be32(4) + be16(8) + be16(3)
           + be32(0) + be32(std::uint32_t(resources.size())) + resources + be32(0) + be16(0)
           + QByteArray(3 * 4 * 2, '\x60');
}

using TiffEntry = std::tuple<std::uint16_t, std::uint16_t, std::uint32_t, std::uint32_t>;

// The entries of an uncompressed grey image of 8-bit samples, its strip
// of `stripBytes` at `strip`.
std::vector<TiffEntry> greyImage(std::uint32_t width, std::uint32_t length, std::uint32_t strip,
                                 std::uint32_t stripBytes, std::uint16_t planar = 1, std::uint16_t bits = 8)
{
    return {{256, 4, 1, width}, {257, 4, 1, length}, {258, 3, 1, bits},     {259, 3, 1, 1},
            {262, 3, 1, 1},     {273, 4, 1, strip},  {277, 3, 1, 1},        {278, 4, 1, length},
            {279, 4, 1, stripBytes}, {284, 3, 1, planar}};
}

// A little-endian TIFF of the directories, each at the offset given and
// linked to the next; `extra` is laid at its offset, the file is `size`
// bytes long.
QByteArray tiffFile(const std::vector<std::pair<std::uint32_t, std::vector<TiffEntry>>>& directories,
                    const std::vector<std::pair<std::uint32_t, QByteArray>>& extra, qsizetype size)
{
    QByteArray bytes = QByteArray("II") + le16(42) + le32(directories.front().first);
    bytes += QByteArray(size - bytes.size(), '\x20');
    for (std::size_t d = 0; d < directories.size(); ++d) {
        auto entries = directories[d].second;
        std::sort(entries.begin(), entries.end());
        QByteArray ifd = le16(std::uint16_t(entries.size()));
        for (const auto& [tag, type, count, value] : entries)
            ifd += le16(tag) + le16(type) + le32(count) + (type == 3 ? le16(std::uint16_t(value)) + le16(0) : le32(value));
        ifd += le32(d + 1 < directories.size() ? directories[d + 1].first : 0);
        bytes.replace(directories[d].first, ifd.size(), ifd);
    }
    for (const auto& [at, data] : extra)
        bytes.replace(at, data.size(), data);
    return bytes;
}

const QByteArray exifDirectory = le16(1) + le16(36864) + le16(7) + le32(4) + QByteArray("0230") + le32(0);

// A TIFF of one pixel whose first directory names Exif data and links to
// a second image of the sides given.
QByteArray tiffWithNextImage(std::uint32_t width, std::uint32_t length)
{
    auto first = greyImage(1, 1, 240, 1);
    first.push_back({34665, 4, 1, 250});
    return tiffFile({{8, first}, {300, greyImage(width, length, 500, 16)}}, {{250, exifDirectory}}, 600);
}

// A TIFF of one pixel whose first sub-image has the sides given.
QByteArray tiffWithSubImage(std::uint32_t width, std::uint32_t length, std::uint16_t planar = 1,
                            std::uint16_t bits = 8)
{
    auto first = greyImage(1, 1, 240, 1);
    first.push_back({330, 4, 1, 300});
    QByteArray bytes = tiffFile({{8, first}}, {}, 600);
    auto sub = greyImage(width, length, 500, 16, planar, bits);
    std::sort(sub.begin(), sub.end());
    QByteArray ifd = le16(std::uint16_t(sub.size()));
    for (const auto& [tag, type, count, value] : sub)
        ifd += le16(tag) + le16(type) + le32(count) + (type == 3 ? le16(std::uint16_t(value)) + le16(0) : le32(value));
    return bytes.replace(300, ifd.size() + 4, ifd + le32(0));
}

// A little-endian big TIFF of one pixel whose first sub-image's sides are
// 64-bit numbers.
QByteArray bigTiffWithSubImage(std::uint64_t width, std::uint64_t length)
{
    const auto le64 = [](std::uint64_t value) { return le32(std::uint32_t(value)) + le32(std::uint32_t(value >> 32)); };
    const auto directory = [&](const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint64_t>>& entries) {
        QByteArray bytes = le64(entries.size());
        for (const auto& [tag, type, value] : entries)
            bytes += le16(tag) + le16(type) + le64(1) + le64(value);
        return bytes + le64(0);
    };
    QByteArray bytes = QByteArray("II") + le16(43) + le16(8) + le16(0) + le64(16);
    bytes += directory({{256, 16, 1}, {257, 16, 1}, {258, 3, 8}, {273, 16, 400}, {279, 16, 1}, {330, 18, 200}});
    bytes += QByteArray(200 - bytes.size(), '\0');
    bytes += directory({{256, 16, width}, {257, 16, length}, {258, 3, 8}, {273, 16, 400}, {279, 16, 16}});
    return bytes + QByteArray(416 - bytes.size(), '\x20');
}

// A TIFF of one pixel whose Photoshop tag holds the resources.
QByteArray tiffWithResources(const QByteArray& resources)
{
    auto first = greyImage(1, 1, 240, 1);
    first.push_back({34377, 7, std::uint32_t(resources.size()), 600});
    return tiffFile({{8, first}}, {{600, resources}}, 600 + resources.size());
}

QByteArray smallJpeg()
{
    return ImageTests::encodeWithQt(ImageTests::gradientImage(12, 9, false), "jpg");
}

// Photoshop resources of a JPEG thumbnail whose last 8 bytes start a
// thumbnail block of rows of 888 bytes for 300 pixels, which goes on behind
// it.
QByteArray thumbnailHidingAnother()
{
    QByteArray jpeg = smallJpeg();
    if (jpeg.size() % 2)
        jpeg += '\0'; // no pad byte: the hidden header ends the block
    return thumbnailResource(jpeg + QByteArray("8BIM") + be16(1036) + be16(0)) + be32(28 + 888 * 4) + be32(0)
           + be32(300) + be32(4) + be32(888) + be32(888 * 4) + be32(888 * 4) + be16(24) + be16(1)
           + QByteArray(888 * 4, '\0');
}

// A lossless WebP of 4 x 4 pixels in the extended format, with an Exif
// chunk of the Exif data behind its signature (as FreeImage reads it).
QByteArray webpWithExif(const QByteArray& exif)
{
    const QByteArray simple = ImageTests::encodeWithFreeImage(
        FIF_WEBP, FIT_BITMAP, 4, 4, 24, [](void* bits, int pitch) { std::memset(bits, 0x60, std::size_t(pitch) * 4); },
        WEBP_LOSSLESS);
    if (!simple.startsWith("RIFF") || simple.mid(8, 4) != "WEBP")
        return {};
    const auto chunk = [](const QByteArray& name, const QByteArray& data) {
        return name + le32(std::uint32_t(data.size())) + data + (data.size() % 2 ? QByteArray(1, '\0') : QByteArray());
    };
    // The canvas header: the flag of Exif data, then the sides less one in
    // 24 bits each.
    const QByteArray header = QByteArray::fromHex("08000000") + QByteArray::fromHex("030000") + QByteArray::fromHex("030000");
    const QByteArray body = QByteArray("WEBP") + chunk("VP8X", header) + simple.mid(12)
                            + chunk("EXIF", QByteArray("Exif\0\0", 6) + exif);
    return QByteArray("RIFF") + le32(std::uint32_t(body.size())) + body;
}

// The JPEG with an APP0 segment of the JFIF extension holding a JPEG
// thumbnail right behind its start.
QByteArray withJfxxThumbnail(const QByteArray& jpeg, const QByteArray& thumbnail)
{
    const QByteArray app0 = QByteArray("JFXX\0\x10", 6) + thumbnail;
    return jpeg.left(2) + QByteArray::fromHex("FFE0") + be16(std::uint16_t(app0.size() + 2)) + app0 + jpeg.mid(2);
}

// A progressive JPEG whose APP1 segment of the Exif data lies in front of
// its last scan, where libjpeg reads it while it starts.
QByteArray withExifBetweenScans(const QByteArray& exif)
{
    const QByteArray jpeg = ImageTests::jpegRepeatingItsLastScan(64, 0);
    const qsizetype last = jpeg.lastIndexOf(QByteArray::fromHex("FFDA"));
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + exif;
    return jpeg.left(last) + QByteArray::fromHex("FFE1") + be16(std::uint16_t(app1.size() + 2)) + app1
           + jpeg.mid(last);
}

// A JNG image of the JPEG data, in chunks of 4 kB.
QByteArray jngOf(const QByteArray& jpeg, std::uint32_t width, std::uint32_t height)
{
    QByteArray chunks;
    for (qsizetype at = 0; at < jpeg.size(); at += 4096)
        chunks += ImageTests::pngChunk("JDAT", jpeg.mid(at, 4096));
    return QByteArray::fromHex("8B4A4E470D0A1A0A")
           + ImageTests::pngChunk("JHDR", be32(width) + be32(height) + QByteArray::fromHex("0808080800000000"))
           + chunks + ImageTests::pngChunk("IEND", {});
}

std::uint64_t thumbnailBytes(int fif, const QByteArray& bytes, bool& sound)
{
    QBuffer buffer;
    buffer.setData(bytes);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    std::uint64_t total = 0;
    sound = embeddedThumbnails(fif, &buffer, total);
    EXPECT_EQ(buffer.pos(), 0);
    return total;
}

} // namespace

TEST(EmbeddedThumbnailsTest, FilesWhoseThumbnailsAskForTooMuchOrLieOutsideThemAreRefused)
{
    // Thumbnails of 6000 x 6000 pixels (a bitmap of 108 MB, and what libjpeg
    // needs beside it) or, for TIFF, images of 6000 x 6000 in a strip of
    // 16 bytes, in files of a few kilobytes.
    const QByteArray hugeJpeg = greyJpegDeclaring(6000, 6000);
    ASSERT_FALSE(hugeJpeg.isEmpty());
    const struct
    {
        const char* name;
        int fif;
        QByteArray bytes;
        const char* format;
    } hostile[] = {
        {"jpg of an Exif thumbnail of 6000 x 6000", FIF_JPEG, withExif(smallJpeg(), exifData(hugeJpeg)), "jpg"},
        // FreeImage checks the thumbnail's end in 32 bits, and reads 4 GiB
        // past the data for this one.
        {"jpg of an Exif thumbnail whose place and length wrap around", FIF_JPEG,
         withExif(smallJpeg(), exifData(smallJpeg(), 0xFFFFFF00u, 0x200)), "jpg"},
        {"jpg of a thumbnail whose own Exif thumbnail is 6000 x 6000", FIF_JPEG,
         withExif(smallJpeg(), exifData(withExif(greyJpegDeclaring(16, 16), exifData(hugeJpeg)))), "jpg"},
        {"jpg whose Exif directory runs past its data", FIF_JPEG,
         withExif(smallJpeg(), QByteArray("MM") + be16(42) + be32(8) + be16(400) + QByteArray(16, '\0')), "jpg"},
        {"psd of a thumbnail resource of 6000 x 6000", FIF_PSD, photoshopImage(thumbnailResource(hugeJpeg)), "psd"},
        {"psd of Exif data whose thumbnail is 6000 x 6000", FIF_PSD, photoshopImage(resource(1058, exifData(hugeJpeg))),
         "psd"},
        {"tif whose next image, its Exif thumbnail, is 6000 x 6000", FIF_TIFF, tiffWithNextImage(6000, 6000), "tif"},
        {"webp of an Exif thumbnail of 6000 x 6000", FIF_WEBP, webpWithExif(exifData(hugeJpeg)), "webp"},
        {"jpg of a JFIF extension thumbnail of 6000 x 6000", FIF_JPEG, withJfxxThumbnail(smallJpeg(), hugeJpeg), "jpg"},
        {"progressive jpg of Exif data between its scans whose thumbnail is 6000 x 6000", FIF_JPEG,
         withExifBetweenScans(exifData(hugeJpeg)), "jpg"},
        {"jng of Exif data whose thumbnail is 6000 x 6000", FIF_JNG, jngOf(withExif(smallJpeg(), exifData(hugeJpeg)), 12, 9),
         "jng"},
        {"raw of a thumbnail of 6000 x 6000", FIF_RAW, ImageTests::panasonicRaw(64, 48, 64, 48, 32768, hugeJpeg), "rw2"},
        {"tif whose sub-image is 6000 x 6000", FIF_TIFF, tiffWithSubImage(6000, 6000), "tif"},
        // Sides of 2^32 each: their product wraps around 64 bits to 0.
        {"big tif whose sub-image is 2^32 x 2^32", FIF_TIFF,
         bigTiffWithSubImage(std::uint64_t(1) << 32, std::uint64_t(1) << 32), "tif"},
        {"tif whose Photoshop resources hold a thumbnail of 6000 x 6000", FIF_TIFF,
         tiffWithResources(thumbnailResource(hugeJpeg)), "tif"},
        {"tif whose Photoshop resources run past the tag", FIF_TIFF,
         tiffWithResources(thumbnailResource(smallJpeg()).left(60)), "tif"},
        // Rows as they are: FreeImage allocates the bitmap by the sides, and
        // copies three bytes a pixel of each row.
        {"psd of a thumbnail of 4000 x 3000 pixels in rows of 24 bytes", FIF_PSD,
         photoshopImage(rawThumbnailResource(4000, 3000, 12000, 24)), "psd"},
        {"psd of a thumbnail whose rows of 888 bytes hold 300 pixels", FIF_PSD,
         photoshopImage(rawThumbnailResource(300, 4, 888, 888 * 4)), "psd"},
        {"tif whose Photoshop resources hold rows of 888 bytes for 300 pixels", FIF_TIFF,
         tiffWithResources(rawThumbnailResource(300, 4, 888, 888 * 4)), "tif"},
        // Found by fuzzing: FreeImage looks for a block's signature 4 bytes
        // at a time, and finds this thumbnail behind 4 bytes of no block
        // (read as a block, they would make a name of the signature and
        // step over the thumbnail into blocks of zeros).
        {"tif whose Photoshop resources hold rows of 888 bytes for 300 pixels behind 4 bytes of no block", FIF_TIFF,
         tiffWithResources(QByteArray::fromHex("01020304")
                           + resource(1036, be32(0) + be32(300) + be32(4) + be32(888) + be32(888 * 4) + be32(3556)
                                                + be16(24) + be16(1) + QByteArray(3556, '\0'))),
         "tif"},
        // Found by fuzzing: FreeImage goes on 28 bytes before a thumbnail's
        // end, and reads the block whose header ends this one.
        {"tif whose Photoshop thumbnail ends with the header of one of short rows", FIF_TIFF,
         tiffWithResources(thumbnailHidingAnother()), "tif"},
        // Found by fuzzing: JPEG data that is none makes FreeImage go on
        // with a header it did not read, and ask for petabytes.
        {"tif whose Photoshop thumbnail's JPEG data starts no stream", FIF_TIFF,
         tiffWithResources(thumbnailResource(QByteArray(40, '\0') + smallJpeg().mid(2))), "tif"},
        // Found by fuzzing: FreeImage allocates the bitmap at 23 bits a pixel,
        // and writes past it.
        {"psd of a thumbnail of rows of 23 bits a pixel", FIF_PSD, photoshopImage(rawThumbnailResource(4, 2, 12, 24, 23)),
         "psd"},
    };
    const std::uint64_t smallFileLimit = std::uint64_t(64) << 20;
    FreeimageSurfaceCodecFactory factory;
    std::vector<ImageTests::HostileImage> files;
    for (const auto& c : hostile) {
        bool sound = true;
        const std::uint64_t bytes = thumbnailBytes(c.fif, c.bytes, sound);
        EXPECT_TRUE(!sound || bytes > smallFileLimit) << c.name << ": " << bytes;
        files.push_back({c.name, c.bytes, c.format});
    }
    // Through the codec: refused before FreeImage reads it, so neither
    // FreeImage nor libtiff reports anything.
    const std::vector<QStringList> logged = ImageTests::readRefused(factory, files);
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(logged[i].isEmpty()) << files[i].name << ": " << logged[i].join(QLatin1Char('|')).toStdString();
}

TEST(EmbeddedThumbnailsTest, ThumbnailImagesOfATiffAreCheckedAsItsImageIs)
{
    // FreeImage stops the process on separate planes of less than a byte a
    // sample, in a thumbnail as in the image.
    const QByteArray bytes = tiffWithSubImage(16, 16, 2, 1);
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_TIFF, bytes));
    FreeimageSurfaceCodecFactory factory;
    ImageTests::readRefused(factory, {{"tif whose sub-image has separate planes of 1 bit", bytes, "tif"}});
}

TEST(EmbeddedThumbnailsTest, APhotoshopFileOfExifData3IsRefused)
{
    // Found by fuzzing: FreeImage's reader stops the process on a block of
    // Exif data 3 (1059), whatever it holds; Exif data 1 (1058) reads.
    const QByteArray bytes = photoshopImage(resource(1059, exifData(greyJpegDeclaring(40, 30))));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_PSD, bytes));
    FreeimageSurfaceCodecFactory factory;
    ImageTests::readRefused(factory, {{"psd of Exif data 3", bytes, "psd"}});
    Ptv::Surfaces::Surface::SPtr out;
    EXPECT_TRUE(ImageTests::readWithFreeImage(factory, photoshopImage(resource(1058, exifData(greyJpegDeclaring(40, 30)))),
                                              "psd", out));
}

TEST(EmbeddedThumbnailsTest, SoundFilesWithThumbnailsReadAndTheirThumbnailsAreCounted)
{
    // Each thumbnail JPEG of 40 x 30 grey pixels, counted at 4 bytes a pixel
    // and its coefficients (5 x 4 blocks of 64, 2 bytes each); TIFF
    // thumbnail images at 8 bytes a pixel.
    const QByteArray thumbnail = greyJpegDeclaring(40, 30);
    const std::uint64_t jpegThumbnail = 40 * 30 * 4 + 5 * 4 * 64 * 2;
    const struct
    {
        const char* name;
        int fif;
        QByteArray bytes;
        const char* format;
        std::uint64_t thumbnails;
    } sound[] = {
        {"jpg without Exif data", FIF_JPEG, smallJpeg(), "jpg", 0},
        {"jpg of an Exif thumbnail", FIF_JPEG, withExif(smallJpeg(), exifData(thumbnail)), "jpg", jpegThumbnail},
        {"jpg of a thumbnail holding its own", FIF_JPEG,
         withExif(smallJpeg(), exifData(withExif(thumbnail, exifData(thumbnail)))), "jpg", 2 * jpegThumbnail},
        {"psd of a thumbnail resource", FIF_PSD, photoshopImage(thumbnailResource(thumbnail)), "psd", jpegThumbnail},
        {"psd of a thumbnail of rows as they are", FIF_PSD, photoshopImage(rawThumbnailResource(4, 2, 12, 24)), "psd",
         4 * 2 * 3},
        {"psd of Exif data with a thumbnail", FIF_PSD, photoshopImage(resource(1058, exifData(thumbnail))), "psd",
         jpegThumbnail},
        {"tif of a next image named by Exif data", FIF_TIFF, tiffWithNextImage(4, 4), "tif", 4 * 4 * 8},
        {"tif of a sub-image", FIF_TIFF, tiffWithSubImage(4, 4), "tif", 4 * 4 * 8},
        {"tif whose Photoshop resources hold a thumbnail", FIF_TIFF, tiffWithResources(thumbnailResource(thumbnail)),
         "tif", jpegThumbnail},
    };
    FreeimageSurfaceCodecFactory factory;
    for (const auto& c : sound) {
        bool soundData = false;
        EXPECT_EQ(thumbnailBytes(c.fif, c.bytes, soundData), c.thumbnails) << c.name;
        EXPECT_TRUE(soundData) << c.name;
        Ptv::Surfaces::Surface::SPtr out;
        EXPECT_TRUE(ImageTests::readWithFreeImage(factory, c.bytes, c.format, out)) << c.name;
        EXPECT_TRUE(out && out->desc.width > 0) << c.name;
    }
}

TEST(EmbeddedThumbnailsTest, AThumbnailRepeatingOneScanIsRefused)
{
    // A JPEG thumbnail of 1024 x 1024 pixels repeating its last refinement
    // scan 1000 times (16 kB): libjpeg would decode all its blocks a
    // thousand times, twice. In a JPEG file's Exif data, in a Photoshop
    // file's thumbnail resource and in a TIFF file's Photoshop tag.
    const QByteArray hostile = ImageTests::jpegRepeatingItsLastScan(1024, 1000);
    const QByteArray sound = ImageTests::jpegRepeatingItsLastScan(1024, 0);
    ASSERT_FALSE(hostile.isEmpty());
    ASSERT_LT(hostile.size(), 60000); // fits an APP1 segment
    const auto files = [](const QByteArray& thumbnail) {
        return std::vector<std::pair<int, ImageTests::HostileImage>>{
            {FIF_JPEG, {"jpg with an exif thumbnail", withExif(smallJpeg(), exifData(thumbnail)), "jpg"}},
            {FIF_PSD, {"psd with a thumbnail resource", photoshopImage(thumbnailResource(thumbnail)), "psd"}},
            {FIF_TIFF, {"tif with a photoshop thumbnail", tiffWithResources(thumbnailResource(thumbnail)), "tif"}},
            {FIF_WEBP, {"webp with an exif thumbnail", webpWithExif(exifData(thumbnail)), "webp"}},
            {FIF_JPEG, {"jpg with a JFIF extension thumbnail", withJfxxThumbnail(smallJpeg(), thumbnail), "jpg"}},
            {FIF_JNG, {"jng with an exif thumbnail", jngOf(withExif(smallJpeg(), exifData(thumbnail)), 12, 9), "jng"}},
            {FIF_RAW,
             {"raw with a thumbnail", ImageTests::panasonicRaw(64, 48, 64, 48, 32768, thumbnail), "rw2"}}};
    };
    FreeimageSurfaceCodecFactory factory;
    std::vector<ImageTests::HostileImage> refused;
    // libjpeg reads a Photoshop file's thumbnail from the file as it lies:
    // data without its end marker goes on into the resources behind it.
    const qsizetype withoutEnd = sound.size() - 2;
    std::vector<std::pair<int, ImageTests::HostileImage>> hostileFiles = files(hostile);
    hostileFiles.push_back(
        {FIF_PSD,
         {"psd whose thumbnail's scans run on into the next resource",
          photoshopImage(thumbnailResource(hostile.left(withoutEnd)) + resource(1000, hostile.mid(withoutEnd))),
          "psd"}});
    for (const auto& [fif, file] : hostileFiles) {
        bool soundThumbnails = true;
        thumbnailBytes(fif, file.bytes, soundThumbnails);
        EXPECT_FALSE(soundThumbnails) << file.name;
        refused.push_back(file);
    }
    ImageTests::readRefused(factory, refused);
    for (const auto& [fif, file] : files(sound)) {
        bool soundThumbnails = false;
        EXPECT_GT(thumbnailBytes(fif, file.bytes, soundThumbnails), 1024u * 1024u) << file.name;
        EXPECT_TRUE(soundThumbnails) << file.name;
        Ptv::Surfaces::Surface::SPtr out;
        EXPECT_TRUE(ImageTests::readWithFreeImage(factory, file.bytes, file.format, out)) << file.name;
    }
}

TEST(EmbeddedThumbnailsTest, PhotoshopThumbnailsReadingOnIntoOneAnotherAreCountedForEveryDecode)
{
    // FreeImage has libjpeg decode each thumbnail resource of a Photoshop
    // file from the file as it lies, on past the resource: a link whose
    // JPEG data is an application segment spanning the next resource's
    // header and start of image leads libjpeg into the next link's, and so
    // on to one small image at the end. Each link is decoded, each read to
    // the end of the chain: 2,000 links of 46 bytes have libjpeg read 92
    // MB of a file of 92 kB. What libjpeg reads of the file's streams over
    // all their decodes is counted: the chain is refused; one of two
    // links reads.
    const QByteArray image = ImageTests::jpegRepeatingItsLastScan(8, 0);
    ASSERT_FALSE(image.isEmpty());
    const QByteArray link = thumbnailResource(QByteArray::fromHex("FFD8FFE0") + be16(2 + 12 + 28 + 2));
    ASSERT_EQ(link.size(), 46);
    const auto chain = [&](int links) { return photoshopImage(link.repeated(links) + thumbnailResource(image)); };
    bool sound = false;
    EXPECT_GT(thumbnailBytes(FIF_PSD, chain(2), sound), 3u * 8 * 8 * 4);
    EXPECT_TRUE(sound);
    thumbnailBytes(FIF_PSD, chain(2000), sound);
    EXPECT_FALSE(sound);
    FreeimageSurfaceCodecFactory factory;
    Ptv::Surfaces::Surface::SPtr out;
    EXPECT_TRUE(ImageTests::readWithFreeImage(factory, chain(2), "psd", out));
    ImageTests::readRefused(factory, {{"psd of 2,000 thumbnails reading on into one another", chain(2000), "psd"}});
}
