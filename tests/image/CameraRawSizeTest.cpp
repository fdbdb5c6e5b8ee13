// Camera raw files whose sensor, margins included, is far larger than the
// image FreeImage's header gives: LibRaw unpacks the whole sensor, so its
// size is asked for before FreeImage reads the file.
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include <QBuffer>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/plugins/CameraRawSize.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

using namespace Ptv::Image::Plugins;
using ImageTests::le16;
using ImageTests::le32;

namespace {

// A Panasonic raw file of 12-bit samples: a sensor of `sensorWidth` x
// `sensorHeight` pixels whose image is the `width` x `height` of its top
// left corner; 8 kB of sensor data (the blocks LibRaw reads it in) follow
// the directory.
QByteArray panasonicRaw(std::uint16_t sensorWidth, std::uint16_t sensorHeight, std::uint16_t width,
                        std::uint16_t height)
{
    std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t, std::uint32_t>> entries = {
        {0x01, 7, 4, 0x30333130},   {0x02, 3, 1, sensorWidth}, {0x03, 3, 1, sensorHeight}, {0x04, 3, 1, 0},
        {0x05, 3, 1, 0},            {0x06, 3, 1, height},      {0x07, 3, 1, width},        {0x09, 3, 1, 1},
        {0x0A, 3, 1, 12},           {0x17, 3, 1, 100},         {0x10F, 2, 10, 300},        {0x110, 2, 6, 320},
        {0x111, 4, 1, 512},         {0x116, 4, 1, sensorHeight}, {0x117, 4, 1, 8192},      {0x118, 4, 1, 512}};
    std::sort(entries.begin(), entries.end());
    QByteArray bytes = QByteArray("IIU") + '\0' + le32(8) + le16(std::uint16_t(entries.size()));
    for (const auto& [tag, type, count, value] : entries)
        bytes += le16(tag) + le16(type) + le32(count) + (type == 3 ? le16(std::uint16_t(value)) + le16(0) : le32(value));
    bytes += le32(0);
    bytes += QByteArray(300 - bytes.size(), '\0') + QByteArray("Panasonic\0", 10);
    bytes += QByteArray(320 - bytes.size(), '\0') + QByteArray("DMC-G\0", 6);
    return bytes + QByteArray(512 - bytes.size(), '\0') + QByteArray(8192, '\x5A');
}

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
