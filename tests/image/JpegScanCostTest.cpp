// What the scans of a JPEG file cost libjpeg, read from its bytes before it
// decodes them: files libjpeg itself writes, however many scans their
// progression takes, are read; files whose scans pass over the image far
// more often than any encoder's are refused, whatever they name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <FreeImage.h>

#include "ImageTestSupport.h"
#include "LibjpegFiles.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

using namespace Ptv::Image::Plugins;
using ImageTests::JpegComponent;
using ImageTests::JpegScan;

namespace {

// The same script for each of several components, one after the other.
std::vector<JpegScan> forEachComponent(const std::vector<JpegScan>& script, int components)
{
    std::vector<JpegScan> all;
    for (int c = 0; c < components; ++c)
        for (JpegScan scan : script) {
            scan.components = {c};
            all.push_back(scan);
        }
    return all;
}

// The file with the scan at `index` repeated `repeats` times behind the
// last one.
QByteArray repeatingScan(const QByteArray& file, std::size_t index, int repeats)
{
    const ImageTests::JpegParts parts = ImageTests::jpegParts(file);
    if (index >= parts.scans.size())
        return {};
    const auto [at, end] = parts.scans[index];
    const qsizetype last = parts.scans.back().second;
    return file.left(last) + file.mid(at, end - at).repeated(repeats) + file.mid(last);
}

} // namespace

TEST(JpegScanCostTest, ProgressionsLibjpegWritesAreRead)
{
    // A scan that sends one coefficient costs a block far less than one
    // that sends all 64: 127 scans of one coefficient each (and a
    // refinement of each), which libjpeg decodes without a warning, are no
    // 127 passes over the image.
    struct Written
    {
        const char* name;
        QByteArray bytes;
        std::size_t scans;
    };
    const std::vector<JpegComponent> grey{{1, 1, 1}};
    const std::vector<JpegComponent> colour{{1, 2, 2}, {2, 1, 1}, {3, 1, 1}};
    const std::vector<JpegScan> perCoefficient = ImageTests::scanPerCoefficientScript();
    const std::vector<Written> files{
        {"grey, a scan for each coefficient and each refinement",
         ImageTests::libjpegWrite(256, 192, grey, perCoefficient), 127},
        {"three components, subsampled, each sent coefficient by coefficient",
         ImageTests::libjpegWrite(256, 192, colour, forEachComponent(perCoefficient, 3)), 381},
        {"grey, successive approximation down to the last bit of every coefficient",
         ImageTests::libjpegWrite(256, 192, grey,
                                  {{{0}, 0, 0, 0, 3}, {{0}, 1, 63, 0, 3}, {{0}, 0, 0, 3, 2}, {{0}, 1, 63, 3, 2},
                                   {{0}, 0, 0, 2, 1}, {{0}, 1, 63, 2, 1}, {{0}, 0, 0, 1, 0}, {{0}, 1, 63, 1, 0}}),
         8},
    };
    FreeimageSurfaceCodecFactory factory;
    for (const Written& file : files) {
        ASSERT_FALSE(file.bytes.isEmpty()) << file.name;
        ASSERT_EQ(ImageTests::jpegParts(file.bytes).scans.size(), file.scans) << file.name;
        long warnings = -1;
        ASSERT_TRUE(ImageTests::libjpegDecodes(file.bytes, warnings)) << file.name;
        EXPECT_EQ(warnings, 0) << file.name;
        EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_JPEG, file.bytes)) << file.name;
        Ptv::Surfaces::Surface::SPtr out;
        ASSERT_TRUE(ImageTests::readWithFreeImage(factory, file.bytes, "jpg", out)) << file.name;
        EXPECT_EQ(out->desc.width, 256u) << file.name;
        EXPECT_EQ(out->desc.height, 192u) << file.name;
    }
}

TEST(JpegScanCostTest, ScansPassingOverTheImageTooOftenAreRefused)
{
    const std::vector<JpegComponent> grey{{1, 1, 1}};
    const QByteArray perCoefficient = ImageTests::libjpegWrite(256, 192, grey, ImageTests::scanPerCoefficientScript());
    ASSERT_FALSE(perCoefficient.isEmpty());

    // Two components of one identifier: libjpeg decodes the first that
    // carries it for every scan that names it, whatever the last is. The
    // first of these has 16 times the blocks of the second.
    const QByteArray twoComponents = ImageTests::libjpegWrite(
        256, 192, {{1, 4, 4}, {2, 1, 1}},
        {{{0}, 0, 0, 0, 0}, {{1}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 0}, {{1}, 1, 63, 0, 0}}, true);
    ASSERT_FALSE(twoComponents.isEmpty());
    const ImageTests::JpegParts parts = ImageTests::jpegParts(twoComponents);
    ASSERT_EQ(parts.scans.size(), 4u);
    QByteArray oneIdentifier = twoComponents.left(parts.headerEnd);
    const qsizetype frame = oneIdentifier.indexOf(QByteArray::fromHex("FFC2"));
    ASSERT_GT(frame, 0);
    ASSERT_EQ(oneIdentifier.at(frame + 10 + 3), char(2)); // the second component's identifier
    oneIdentifier[frame + 10 + 3] = char(1);
    {
        const auto [dcAt, dcEnd] = parts.scans[0];
        const auto [acAt, acEnd] = parts.scans[2];
        oneIdentifier += twoComponents.mid(dcAt, dcEnd - dcAt) + twoComponents.mid(acAt, acEnd - acAt).repeated(1000)
                         + QByteArray::fromHex("FFD9");
    }
    EXPECT_LT(oneIdentifier.size(), 64 * 1024);

    const std::vector<ImageTests::HostileImage> hostile{
        {"a scan of one coefficient repeated 4000 times", repeatingScan(perCoefficient, 126, 4000), "jpg"},
        {"two components of one identifier, the larger's scan repeated 1000 times", oneIdentifier, "jpg"},
    };
    for (const ImageTests::HostileImage& file : hostile) {
        ASSERT_FALSE(file.bytes.isEmpty()) << file.name;
        EXPECT_FALSE(ImageTests::holdsDeclaredData(FIF_JPEG, file.bytes)) << file.name;
    }
    FreeimageSurfaceCodecFactory factory;
    ImageTests::readRefused(factory, hostile);

    // A hundred repeats of a scan of one coefficient cost less than the
    // bound.
    EXPECT_TRUE(ImageTests::holdsDeclaredData(FIF_JPEG, repeatingScan(perCoefficient, 126, 100)));
}
