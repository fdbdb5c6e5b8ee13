// Camera raw files whose sensor, margins included, is far larger than the
// image FreeImage's header gives: LibRaw unpacks the whole sensor, so its
// size is asked for before FreeImage reads the file.
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include <QBuffer>

#include <gtest/gtest.h>

#include <FreeImage.h>

#include "ImageTestSupport.h"
#include "LibjpegFiles.h"
#include "SampleImages.h"
#include "image/plugins/CameraRawSize.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

using namespace Ptv::Image::Plugins;
using ImageTests::panasonicRaw;

namespace {

bool sizesOf(const QByteArray& bytes, std::uint64_t& sensorPixels, std::uint64_t& imagePixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    const bool identified = cameraRawSize(&buffer, sensorPixels, imagePixels);
    EXPECT_EQ(buffer.pos(), 0);
    return identified;
}

} // namespace

TEST(CameraRawSizeTest, ASensorFarLargerThanItsImageIsRefusedBeforeLibRawUnpacksIt)
{
    // 12000 x 8000 pixels of sensor (768 MB as LibRaw may keep them) around
    // an image of 64 x 48, in a file of 9 kB.
    const QByteArray hostile = panasonicRaw(12000, 8000, 64, 48);
    std::uint64_t sensorPixels = 0, imagePixels = 0;
    ASSERT_TRUE(sizesOf(hostile, sensorPixels, imagePixels));
    EXPECT_EQ(sensorPixels, 12000u * 8000u);
    EXPECT_LE(imagePixels, 64u * 64u);
    FreeimageSurfaceCodecFactory factory;
    const std::vector<QStringList> logged =
        ImageTests::readRefused(factory, {{"raw of a 12000 x 8000 sensor around 64 x 48 pixels", hostile, "nef"}});
    EXPECT_TRUE(logged.front().isEmpty()) << logged.front().join(QLatin1Char('|')).toStdString();

    // Bytes LibRaw does not identify have no size.
    EXPECT_FALSE(sizesOf(QByteArray(600, '\x11'), sensorPixels, imagePixels));
}

TEST(CameraRawSizeTest, ASensorOfItsImagesSizeReads)
{
    const QByteArray sound = panasonicRaw(64, 48, 64, 48);
    std::uint64_t sensorPixels = 0, imagePixels = 0;
    ASSERT_TRUE(sizesOf(sound, sensorPixels, imagePixels));
    EXPECT_EQ(sensorPixels, 64u * 48u);
    FreeimageSurfaceCodecFactory factory;
    Ptv::Surfaces::Surface::SPtr out;
    ASSERT_TRUE(ImageTests::readWithFreeImage(factory, sound, "nef", out));
    EXPECT_EQ(out->desc.width * out->desc.height, imagePixels);
}

namespace {

// A tile of a lossy DNG: a progressive JPEG of three components of one
// flat grey written by libjpeg, its last scan (a refinement of the third component's AC
// coefficients) given `repeats` more times.
QByteArray dngTile(int width, int height, int repeats)
{
    std::vector<ImageTests::JpegScan> script{{{0, 1, 2}, 0, 0, 0, 1}};
    for (int c = 0; c < 3; ++c)
        script.push_back({{c}, 1, 63, 0, 1});
    script.push_back({{0, 1, 2}, 0, 0, 1, 0});
    for (int c = 0; c < 3; ++c)
        script.push_back({{c}, 1, 63, 1, 0});
    const QByteArray file = ImageTests::libjpegWrite(width, height, {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}}, script, true);
    const ImageTests::JpegParts parts = ImageTests::jpegParts(file);
    if (parts.scans.empty())
        return {};
    const auto [at, end] = parts.scans.back();
    return file.left(end) + file.mid(at, end - at).repeated(repeats) + file.mid(end);
}

} // namespace

TEST(CameraRawSizeTest, TheJpegDataOfALossyDngIsHeldToTheScanBound)
{
    // LibRaw has libjpeg decode each tile of a lossy DNG image, from the
    // place its table gives to the end of the stream, as a JPEG file of its
    // own: a tile of 256 x 256 repeating its last refinement scan 1000
    // times (16 kB) is refused as the same JPEG data alone is; so is a tile
    // whose frame is larger than the tile (libjpeg allocates by the frame).
    // Sound tiles read, also when every tile names one stream.
    const QByteArray sound = dngTile(256, 256, 0);
    const QByteArray hostile = dngTile(256, 256, 1000);
    ASSERT_FALSE(sound.isEmpty());
    long warnings = -1;
    ASSERT_TRUE(ImageTests::libjpegDecodes(sound, warnings));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_JPEG, hostile));
    const QByteArray soundDng = ImageTests::lossyDng(512, 256, 256, {sound, sound});
    const QByteArray oneStream = ImageTests::lossyDng(512, 512, 256, {sound, sound, sound, sound}, true);
    const QByteArray hostileDng = ImageTests::lossyDng(512, 256, 256, {sound, hostile});
    const QByteArray largeFrame = ImageTests::lossyDng(512, 256, 256, {sound, dngTile(512, 256, 0)});
    EXPECT_LT(hostileDng.size(), 64 * 1024);
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_RAW, soundDng));
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_RAW, oneStream));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_RAW, hostileDng));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_RAW, largeFrame));
    // A table of tiles past the end of the file.
    QByteArray cut = soundDng;
    cut.truncate(200);
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_RAW, cut));
    // JPEG data libjpeg cannot decode to its end: the file ends inside the
    // scans of its last tile, or a tile holds no JPEG data.
    ASSERT_TRUE(soundDng.endsWith(sound));
    for (const qsizetype missing : {qsizetype(100), sound.size() / 2}) {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_RAW, soundDng.left(soundDng.size() - missing)));
    }
    const QByteArray notJpeg = ImageTests::lossyDng(512, 256, 256, {sound, QByteArray(sound.size(), '\x55')});
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_RAW, notJpeg));

    // JPEG data whose scans are not cut short but on which libjpeg stops
    // with an error before LibRaw reads the first row (which LibRaw leaves
    // without destroying the decompressor): a Huffman table between two
    // scans counting more codes than its segment holds, a progressive scan
    // whose band is no band, a quantisation table numbered past libjpeg's
    // four.
    std::vector<ImageTests::HostileImage> libjpegErrors;
    const auto withByte = [&sound](const char* marker, qsizetype from, qsizetype offset, char value) {
        QByteArray tile = sound;
        const qsizetype at = tile.indexOf(QByteArray(marker, 2), from);
        if (at >= 0)
            tile[at + offset] = value;
        return at >= 0 ? tile : QByteArray();
    };
    const qsizetype firstScan = ImageTests::jpegParts(sound).headerEnd;
    const std::pair<const char*, QByteArray> faults[] = {
        {"dng whose tile's Huffman table counts 33 codes of one bit", withByte("\xFF\xC4", firstScan, 5, 33)},
        {"dng whose tile's scan of the DC coefficient runs on to 63", withByte("\xFF\xDA", firstScan + 2, 7, 0)},
        {"dng whose tile's quantisation table is number 5", withByte("\xFF\xDB", 0, 4, 5)}};
    for (const auto& [what, tile] : faults) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(tile.isEmpty());
        ASSERT_FALSE(ImageTests::libjpegDecodes(tile, warnings));
        ASSERT_EQ(ImageTests::jpegParts(tile).scans.size(), ImageTests::jpegParts(sound).scans.size());
        const QByteArray dng = ImageTests::lossyDng(512, 256, 256, {sound, tile});
        EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_RAW, dng));
        libjpegErrors.push_back({what, dng, "dng"});
    }

    // LibRaw decodes the tiles through one decompressor: a tile that uses
    // a Huffman table it does not define takes the one the tile before
    // left, here one defined after its last scan whose codes overflow
    // (libjpeg refuses it when the next tile starts). Without tables of
    // its own behind a sound tile, or behind that one, a tile reads.
    // LibRaw reads a tile's rows into a buffer of three components: a
    // tile of four (which overruns it) or of one (which leaves two thirds
    // of it as the memory was) is refused.
    const std::vector<ImageTests::JpegComponent> colour{{1, 1, 1}, {2, 1, 1}, {3, 1, 1}};
    const QByteArray baseline = ImageTests::libjpegWrite(256, 256, colour, {{{0, 1, 2}, 0, 63, 0, 0}});
    QByteArray noTables = baseline;
    for (qsizetype at; (at = noTables.indexOf(QByteArray("\xFF\xC4", 2))) >= 0;)
        noTables.remove(at, 2 + (uchar(noTables[at + 2]) << 8 | uchar(noTables[at + 3])));
    QByteArray overflowingTable = sound;
    overflowingTable.insert(sound.size() - 2,
                            QByteArray("\xFF\xC4\x00\x16\x00\x03", 6) + QByteArray(18, '\0'));
    const QByteArray inherited = ImageTests::lossyDng(512, 256, 256, {overflowingTable, noTables});
    const QByteArray fourComponents = ImageTests::lossyDng(
        512, 256, 256,
        {baseline,
         ImageTests::libjpegWrite(256, 256, {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}}, {{{0, 1, 2, 3}, 0, 63, 0, 0}})});
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_RAW, ImageTests::lossyDng(512, 256, 256, {baseline, noTables})));
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_RAW, ImageTests::lossyDng(512, 256, 256, {overflowingTable, baseline})));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_RAW, inherited));
    const QByteArray oneComponent =
        ImageTests::lossyDng(512, 256, 256, {baseline, ImageTests::libjpegWrite(256, 256, {{1, 1, 1}}, {{{0}, 0, 63, 0, 0}})});
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_RAW, fourComponents));
    EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_RAW, oneComponent));

    FreeimageSurfaceCodecFactory factory;
    for (const QByteArray& file : {soundDng, oneStream}) {
        Ptv::Surfaces::Surface::SPtr out;
        ASSERT_TRUE(ImageTests::readWithFreeImage(factory, file, "dng", out));
        EXPECT_GT(out->desc.width, 200u);
    }
    std::vector<ImageTests::HostileImage> refused{
        {"dng whose tile repeats its last scan 1000 times", hostileDng, "dng"},
        {"dng whose tile's frame is twice the tile", largeFrame, "dng"},
        {"dng cut inside its last tile's scans", soundDng.left(soundDng.size() - 100), "dng"},
        {"dng whose tile holds no JPEG data", notJpeg, "dng"},
        {"dng whose tile uses the overflowing Huffman table the tile before left", inherited, "dng"},
        {"dng whose tile has four components", fourComponents, "dng"},
        {"dng whose tile has one component", oneComponent, "dng"}};
    refused.insert(refused.end(), libjpegErrors.begin(), libjpegErrors.end());
    ImageTests::readRefused(factory, refused);
}

TEST(CameraRawSizeTest, TheJpegDataOfAKodakRawIsWeighedAndTriedAsLibRawDecodesIt)
{
    // LibRaw swaps the bytes of a Kodak file's JPEG data in pairs before
    // libjpeg decodes it, and ends no decode that stops before the end of
    // the image, nor one of other sides than half the image's rows of
    // three components (libjpeg's memory stays taken). Sound data, swapped,
    // reads; data LibRaw would give up on is refused: the same JPEG data
    // unswapped, a frame of other sides, a Huffman table counting more
    // codes than its segment holds, more data than the file holds.
    const auto swapped = [](QByteArray data) {
        for (qsizetype i = 0; i + 1 < data.size(); i += 2)
            std::swap(data[i], data[i + 1]);
        return data;
    };
    const std::vector<ImageTests::JpegComponent> colour{{1, 1, 1}, {2, 1, 1}, {3, 1, 1}};
    const std::vector<ImageTests::JpegScan> baseline{{{0, 1, 2}, 0, 63, 0, 0}};
    const QByteArray jpeg = ImageTests::libjpegWrite(848, 488, colour, baseline);
    ASSERT_FALSE(jpeg.isEmpty());
    QByteArray badTable = jpeg;
    const qsizetype table = badTable.indexOf(QByteArray("\xFF\xC4", 2));
    ASSERT_GE(table, 0);
    badTable[table + 5] = 33;
    long warnings = -1;
    ASSERT_FALSE(ImageTests::libjpegDecodes(badTable, warnings));
    const QByteArray sound = ImageTests::kodakJpegRaw(swapped(jpeg));
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_RAW, sound));
    const std::vector<ImageTests::HostileImage> refused{
        {"kodak raw whose JPEG data is not swapped", ImageTests::kodakJpegRaw(jpeg), "dng"},
        {"kodak raw of 848 x 480 JPEG pixels",
         ImageTests::kodakJpegRaw(swapped(ImageTests::libjpegWrite(848, 480, colour, baseline))), "dng"},
        {"kodak raw whose Huffman table counts 33 codes of one bit", ImageTests::kodakJpegRaw(swapped(badTable)), "dng"},
        {"kodak raw whose data runs past the file", ImageTests::kodakJpegRaw(swapped(jpeg), jpeg.size() + 2), "dng"}};
    for (const ImageTests::HostileImage& file : refused) {
        SCOPED_TRACE(file.name);
        EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_RAW, file.bytes));
    }
    FreeimageSurfaceCodecFactory factory;
    Ptv::Surfaces::Surface::SPtr out;
    ASSERT_TRUE(ImageTests::readWithFreeImage(factory, sound, "dng", out));
    EXPECT_GE(out->desc.width, 848u); // stretched to square pixels
    ImageTests::readRefused(factory, refused);
}

