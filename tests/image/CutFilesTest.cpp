// Files of every kind the FreeImage codec reads, whole and cut short: the
// whole file reads, every cut one is refused, however far its decoder gets
// with the bytes that are there.
#include <set>

#include <gtest/gtest.h>

#include <FreeImage.h>

#include "ImageTestSupport.h"
#include "SampleImages.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

using namespace Ptv::Surfaces;

TEST(CutFilesTest, EveryReadableKindRefusesACutFile)
{
    FreeimageSurfaceCodecFactory factory;
    // Each kind with the format it stands for.
    const std::vector<ImageTests::SampleImage> kinds = ImageTests::sampleOfEveryKind();
    // Kinds no table entry can stand for: a G3 fax stream declares no size
    // (its rows run to the end of the data); camera raw files and PICT
    // drawings are not written here, and FreeImage's JPEG XR writer fails
    // on every bitmap.
    const std::set<int> unwritten = {FIF_FAXG3, FIF_RAW, FIF_PICT, FIF_JXR};
    std::set<int> covered;
    for (const auto& kind : kinds)
        covered.insert(kind.fif);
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
    QByteArray narrow = ImageTests::pcxImage();
    const QByteArray half = ImageTests::le16(ImageTests::SampleWidth / 2);
    narrow.replace(66, 2, half);
    ImageTests::readRefused(factory, {{"pcx short lines", narrow, "pcx"}});
}
