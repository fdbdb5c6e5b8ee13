// Every surface layout saved in every file type the FreeImage codec writes:
// a save that answers true leaves a file that a fresh codec of a fresh
// factory reads back, at the surface's size and, for the file types that
// keep their samples, with the surface's colours.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <QBuffer>

#include <gtest/gtest.h>

#include <FreeImage.h>

#include "ImageTestSupport.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"
#include "image/surfaces/HalfFloat.h"

using namespace Ptv::Surfaces;

namespace {

constexpr std::uint32_t RoundTripWidth = 9;
constexpr std::uint32_t RoundTripHeight = 7;

// The sample of channel c of pixel (x, y), between 0 and 255.
unsigned level(std::uint32_t x, std::uint32_t y, unsigned c)
{
    return (x * 29 + y * 17 + c * 61 + 5) % 256;
}

// A surface of the layout whose samples are the levels above, in the
// layout's own component type.
Surface::SPtr leveledSurface(SurfaceFormat format)
{
    auto surface = makeSharedSurface(Surface(SurfaceDesc(RoundTripWidth, RoundTripHeight, format), 64));
    const unsigned channels = channelCount(format);
    for (std::uint32_t y = 0; y < RoundTripHeight; ++y) {
        std::uint8_t* row = surface->row(y);
        for (std::uint32_t x = 0; x < RoundTripWidth; ++x) {
            for (unsigned c = 0; c < channels; ++c) {
                const unsigned v = level(x, y, c);
                const std::size_t i = std::size_t(x) * channels + c;
                switch (componentType(format)) {
                case ComponentFloat:
                    reinterpret_cast<float*>(row)[i] = float(v) / 255.0f;
                    break;
                case ComponentHalf:
                    reinterpret_cast<std::uint16_t*>(row)[i] = floatToHalf(float(v) / 255.0f);
                    break;
                case ComponentUInt16:
                    reinterpret_cast<std::uint16_t*>(row)[i] = std::uint16_t(v * 257);
                    break;
                default:
                    row[i] = std::uint8_t(v);
                    break;
                }
            }
        }
    }
    return surface;
}

// The largest difference of the red, green and blue samples of two surfaces
// of one size, both seen as float RGBA.
float largestColourDifference(const Surface& a, const Surface& b)
{
    Surface::SPtr fa, fb;
    const std::uint8_t none = 0;
    a.convertTo(fa, RGBAFloat, &none);
    b.convertTo(fb, RGBAFloat, &none);
    if (!fa || !fb)
        return 1e9f;
    float largest = 0;
    for (std::uint32_t y = 0; y < RoundTripHeight; ++y) {
        const auto* ra = reinterpret_cast<const float*>(fa->row(y));
        const auto* rb = reinterpret_cast<const float*>(fb->row(y));
        for (std::uint32_t x = 0; x < RoundTripWidth; ++x)
            for (unsigned c = 0; c < 3; ++c)
                largest = std::max(largest, std::fabs(ra[x * 4 + c] - rb[x * 4 + c]));
    }
    return largest;
}

} // namespace

TEST(SaveRoundTripTest, EverySavedLayoutReadsBackThroughAFreshLoad)
{
    // File types whose coding changes samples: lossy by default, shared
    // exponents, one bit a pixel.
    const std::set<int> changesSamples = {FIF_JPEG, FIF_WEBP, FIF_HDR, FIF_WBMP};
    std::vector<std::string> unreadable;
    int saved = 0;
    for (int fif = 0; fif < FreeImage_GetFIFCount(); ++fif) {
        if (!FreeimageSurfaceCodecFactory::isWritable(fif))
            continue;
        const QByteArray type = QByteArray(FreeImage_GetFIFExtensionList(FREE_IMAGE_FORMAT(fif))).split(',').first();
        for (SurfaceFormat format = 1; format < SurfaceFormatCount; ++format) {
            const std::string name = type.toStdString() + " of layout " + std::to_string(format);
            SCOPED_TRACE(name);
            const Surface::SPtr source = leveledSurface(format);
            QByteArray bytes;
            bool written = false;
            {
                FreeimageSurfaceCodecFactory writer;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                written = writer.create(&buffer, type)->write(source, nullptr);
            }
            if (!written)
                continue;
            ++saved;
            FreeimageSurfaceCodecFactory reader;
            Surface::SPtr back;
            if (!ImageTests::readWithFreeImage(reader, bytes, type, back) || !back) {
                unreadable.push_back(name);
                continue;
            }
            EXPECT_EQ(back->desc.width, RoundTripWidth);
            EXPECT_EQ(back->desc.height, RoundTripHeight);
            if (!changesSamples.count(fif) && back->desc.width == RoundTripWidth && back->desc.height == RoundTripHeight) {
                EXPECT_LE(largestColourDifference(*source, *back), 2.0f / 255.0f);
            }
        }
    }
    EXPECT_GT(saved, 100);
    EXPECT_TRUE(unreadable.empty()) << "saved, and not read back: " << ::testing::PrintToString(unreadable);
}

TEST(SaveRoundTripTest, GreySurfacesSavedAsPhotoshopFilesAreWidened)
{
    // FreeImage's Photoshop writer writes 8-bit and float grey bitmaps its
    // reader refuses: 8-bit grey goes as 32-bit colour, float grey as
    // 16-bit grey, which it reads back.
    for (const auto& [format, readBack] : std::vector<std::pair<SurfaceFormat, SurfaceFormat>>{
             {Gray8, BGRA8}, {GrayFloat, Gray16}, {Gray16, Gray16}, {GrayHalf, Gray16}}) {
        SCOPED_TRACE(std::to_string(format));
        QByteArray bytes;
        FreeimageSurfaceCodecFactory factory;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            ASSERT_TRUE(factory.create(&buffer, "psd")->write(leveledSurface(format), nullptr));
        }
        Surface::SPtr back;
        ASSERT_TRUE(ImageTests::readWithFreeImage(factory, bytes, "psd", back));
        EXPECT_EQ(back->desc.format, readBack);
        EXPECT_LE(largestColourDifference(*leveledSurface(format), *back), 2.0f / 255.0f);
    }
}
