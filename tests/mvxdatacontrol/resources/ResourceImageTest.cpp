/*
 * Tests a holder that publishes one cached surface at a time and lets any thread read its size,
 * description and pixels. Publishing through setSurface emits the modified signal when the image
 * differs from the one held, and the tests count those signals. The helpers build pixels and wrap
 * them in a cached surface, and it is the identity of the wrapper that decides whether an image is
 * new. The table at the end feeds the same signal to the shared listener action tests.
 */
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "image/core/CachedSurface.h"
#include "image/surfaces/Surface.h"
#include "mvxdatacontrol/resources/ResourceImage.h"
#include "support/EmitterRowSlotEdits.h"

using Ptv::Image::Core::CachedSurface;
using Ptv::Resource::ResourceImage;
using Ptv::Surfaces::Surface;
using Ptv::Surfaces::SurfaceDesc;

namespace {

// The tests look at descriptions and pointers, not at pixel values, so nothing fills the memory
// made here.
std::shared_ptr<Surface> makeResourceImagePixels(std::uint32_t width, std::uint32_t height,
                                                 Ptv::Surfaces::SurfaceFormat format)
{
    return Ptv::Surfaces::makeSharedSurface(Surface(SurfaceDesc(width, height, format), 64));
}

// Each call makes a new wrapper, even over the same pixels, and the holder treats each wrapper as
// a separate image.
std::shared_ptr<CachedSurface> makeResourceImageCached(const std::shared_ptr<Surface>& pixels)
{
    return std::make_shared<CachedSurface>(nullptr, pixels);
}

} // namespace

TEST(ResourceImageTest, AnEmptyHolderHasNoImage)
{
    ResourceImage image;
    // The size of an empty holder is the invalid QSize, while the description below reports 0 by
    // 0, because its fields are unsigned.
    EXPECT_EQ(image.getSize(), QSize(-1, -1));
    EXPECT_FALSE(image.getSize().isValid());
    EXPECT_EQ(image.getImageInfo().width, 0u);
    EXPECT_EQ(image.getImageInfo().height, 0u);
    EXPECT_FALSE(image.isLoaded());
    EXPECT_EQ(image.getSurface(), nullptr);
    EXPECT_EQ(image.getCachedSurface(), nullptr);
    EXPECT_TRUE(image.getProfileDescription().isEmpty());
}

TEST(ResourceImageTest, PublishingAnnouncesOnlyAnotherImage)
{
    ResourceImage image;
    int modified = 0;
    // A connection without a receiver object runs the lambda directly inside the emitting call, so
    // the count is up to date as soon as setSurface returns.
    QObject::connect(&image, &ResourceImage::modified, [&] { ++modified; });

    image.setSurface(nullptr); // empty on empty
    EXPECT_EQ(modified, 0);

    const auto pixels = makeResourceImagePixels(8, 4, Ptv::Surfaces::RGBA8);
    const auto first = makeResourceImageCached(pixels);
    image.setSurface(first);
    image.setSurface(first);
    EXPECT_EQ(modified, 1);
    EXPECT_TRUE(image.isLoaded());
    EXPECT_EQ(image.getSize(), QSize(8, 4));
    EXPECT_EQ(image.getImageInfo().format, Ptv::Surfaces::RGBA8);
    EXPECT_EQ(image.getSurface(), pixels);

    // Another cached surface over the same pixels is another image.
    image.setSurface(makeResourceImageCached(pixels));
    EXPECT_EQ(modified, 2);

    // Clearing a filled holder is a change as well, so the count goes from 2 to 3, unlike the null
    // published on an empty holder at the start.
    image.setSurface(nullptr);
    EXPECT_EQ(modified, 3);
    EXPECT_FALSE(image.isLoaded());
    EXPECT_EQ(image.getSize(), QSize(-1, -1));
}

TEST(ResourceImageTest, AnImageWithoutAreaIsNotLoaded)
{
    ResourceImage image;
    // A surface description of width 0 (no pixels allocated for it).
    auto pixels = std::make_shared<Surface>(nullptr, SurfaceDesc(0, 5, Ptv::Surfaces::Gray8));
    image.setSurface(makeResourceImageCached(pixels));
    // A surface is held, yet it does not count as loaded because 0 times 5 has no area. The size
    // is still reported as 0 by 5, which QSize calls valid, so a valid size does not prove a
    // loaded image.
    EXPECT_FALSE(image.isLoaded());
    EXPECT_EQ(image.getImageInfo().height, 5u);
    EXPECT_EQ(image.getSize(), QSize(0, 5));
}

TEST(ResourceImageTest, ReceiversOfTheAnnouncementMayUseTheHolder)
{
    // `modified` comes after the lock is released: a receiver reads and
    // publishes again without deadlocking.
    ResourceImage image;
    const auto replacement = makeResourceImageCached(makeResourceImagePixels(2, 2, Ptv::Surfaces::Gray8));
    QSize seen;
    // The receiver triggers itself once: the 4 by 4 image arrives, the replacement is published,
    // and the nested signal overwrites seen with 2 by 2. Publishing the same replacement there
    // emits nothing, which ends the recursion.
    QObject::connect(&image, &ResourceImage::modified, [&] {
        seen = image.getSize();
        image.setProfileDescription(QStringLiteral("seen"));
        image.setSurface(replacement);
    });
    image.setSurface(makeResourceImageCached(makeResourceImagePixels(4, 4, Ptv::Surfaces::Gray8)));
    EXPECT_EQ(seen, QSize(2, 2)); // the receiver's own publication came last
    EXPECT_EQ(image.getCachedSurface(), replacement);
    EXPECT_EQ(image.getProfileDescription(), QStringLiteral("seen"));
}

TEST(ResourceImageTest, ReadersOnOtherThreadsSeeOneWholeImage)
{
    ResourceImage image;
    // The two images differ in width, height and format, so a mixed reading such as 3 by 5 matches
    // neither and is counted as torn.
    const auto small = makeResourceImageCached(makeResourceImagePixels(3, 7, Ptv::Surfaces::Gray8));
    const auto large = makeResourceImageCached(makeResourceImagePixels(9, 5, Ptv::Surfaces::RGBAFloat));
    // Has to come before the readers start, since they would count an empty holder as torn.
    image.setSurface(small);

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const SurfaceDesc desc = image.getImageInfo();
                const bool isSmall = desc.width == 3 && desc.height == 7 && desc.format == Ptv::Surfaces::Gray8;
                const bool isLarge = desc.width == 9 && desc.height == 5 && desc.format == Ptv::Surfaces::RGBAFloat;
                if (!isSmall && !isLarge)
                    ++torn;
                // A separate read that may already see the other image, so it is checked by itself
                // and not against desc.
                const auto pixels = image.getSurface();
                if (!pixels || (pixels->desc.width != 3 && pixels->desc.width != 9))
                    ++torn;
            }
        });
    }
    // Starts with large at i = 0 while small is held, then alternates, so each of the 2000 calls
    // replaces the image.
    for (int i = 0; i < 2000; ++i)
        image.setSurface(i % 2 ? small : large);
    // The readers loop until this is set, so it has to precede the joins, and the joins have to
    // precede the end of the locals that the readers capture by reference.
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(torn.load(), 0);
}

// ---- Every listener action ----------------------------------------------------------------

namespace {

const std::vector<TestSupport::EmitterRow>& resourceImageRows()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<TestSupport::EmitterRow> rows = {
        TestSupport::qtSignalRow<ResourceImage>(
            "ResourceImage modified", [] { return std::make_unique<ResourceImage>(); }, &ResourceImage::modified,
            [](ResourceImage& image, int call) {
                // A fresh wrapper on each call makes it another image for the holder, so the
                // signal is emitted whatever the call number is.
                image.setSurface(makeResourceImageCached(
                    makeResourceImagePixels(std::uint32_t(call), 2, Ptv::Surfaces::RGBA8)));
            },
            {},
            // Readers on any thread share the holder.
            [](ResourceImage& image, int) { (void)image.getSize(); }),
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(ResourceImageListenerActionsTest, resourceImageRows);
