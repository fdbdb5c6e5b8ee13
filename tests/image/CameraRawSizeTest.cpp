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
