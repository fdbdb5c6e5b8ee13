// FreeImage's readers on several threads at once: a sound file of every
// kind the codec reads, loaded by several threads together, gives what it
// gives loaded on one. A reader that keeps state outside the call (a run
// it has not finished, tables of its own) gives another thread's pixels
// or fails; the codec has those take turns.
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QBuffer>

#include <gtest/gtest.h>

#include <FreeImage.h>

#include "ImageTestSupport.h"
#include "SampleImages.h"
#include "image/plugins/FreeimageContext.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"

using namespace Ptv::Surfaces;

namespace {

// What a read gave: its answer, the surface's layout and every row.
QByteArray readDigest(FreeimageSurfaceCodecFactory& factory, const ImageTests::HostileImage& file)
{
    Surface::SPtr surface;
    QBuffer buffer;
    buffer.setData(file.bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!factory.create(&buffer, file.format)->read(surface, nullptr) || !surface)
        return QByteArray("refused");
    QByteArray digest = QByteArray::number(surface->desc.width) + "x" + QByteArray::number(surface->desc.height)
                        + " format " + QByteArray::number(int(surface->desc.format)) + ":";
    for (std::uint32_t y = 0; y < surface->desc.height; ++y)
        digest.append(reinterpret_cast<const char*>(surface->row(y)), qsizetype(surface->rowBytes()));
    return digest;
}

} // namespace

TEST(ReaderThreadsTest, EveryKindReadOnSeveralThreadsGivesWhatItGivesOnOne)
{
    std::vector<ImageTests::SampleImage> kinds = ImageTests::sampleOfEveryKind();
    // LibRaw unpacks 32 kB of sensor data for every sample of 64 x 48.
    kinds.push_back({FIF_RAW, {"camera raw", ImageTests::panasonicRaw(64, 48, 64, 48, 32768), "nef"}});
    // Runs long enough to be read while another thread reads them.
    kinds.push_back({FIF_RAS, {"sun raster, byte-encoded, 1024 x 256", ImageTests::sunRasterByteEncoded(1024, 256), "ras"}});
    std::set<int> covered;
    for (const auto& kind : kinds)
        covered.insert(kind.fif);
    for (int fif = 0; fif < FreeImage_GetFIFCount(); ++fif) {
        if (FreeimageSurfaceCodecFactory::isReadable(fif) && fif != FIF_FAXG3) {
            EXPECT_TRUE(covered.count(fif)) << "no file of " << FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT(fif));
        }
    }

    FreeimageSurfaceCodecFactory factory;
    constexpr int Threads = 4;
    constexpr int LoadsPerThread = 6;
    std::set<std::string> differing;
    for (const auto& [fif, file] : kinds) {
        const QByteArray alone = readDigest(factory, file);
        ASSERT_NE(alone, QByteArray("refused")) << file.name;
        // Every thread loads the same file at once, again and again: each
        // goes on past its own loads until every thread has done its own
        // (ten times as many at most), so that the loads overlap however
        // the threads are scheduled.
        std::atomic<int> ready{0};
        std::atomic<int> finished{0};
        std::atomic<int> loads{0};
        std::atomic<int> mismatches{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t) {
            threads.emplace_back([&, file = file]() {
                ready.fetch_add(1);
                while (ready.load() < Threads)
                    std::this_thread::yield();
                for (int i = 1;; ++i) {
                    loads.fetch_add(1);
                    if (readDigest(factory, file) != alone)
                        mismatches.fetch_add(1);
                    if (i == LoadsPerThread)
                        finished.fetch_add(1);
                    if (i >= LoadsPerThread && (finished.load() == Threads || i >= 10 * LoadsPerThread))
                        break;
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        if (mismatches.load() > 0) {
            differing.insert(std::string(file.name) + " (" + std::to_string(mismatches.load()) + " of "
                             + std::to_string(loads.load()) + ")");
        }
    }
    EXPECT_TRUE(differing.empty()) << ::testing::PrintToString(differing);
}

TEST(ReaderThreadsTest, TheReadersThatKeepStateTakeTurns)
{
    using Ptv::Image::Plugins::FreeimageContext;
    for (const int fif : {FIF_EXR, FIF_RAS})
        EXPECT_TRUE(FreeimageContext::readerKeepsState(fif)) << FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT(fif));
    // One lock for the process: a second factory's codecs wait for the
    // first's.
    std::shared_ptr<void> held = FreeimageContext::lockForFormat(FIF_RAS);
    ASSERT_TRUE(held != nullptr);
    std::atomic<bool> taken{false};
    std::thread other([&taken]() {
        const std::shared_ptr<void> mine = FreeimageContext::lockForFormat(FIF_EXR);
        taken.store(true);
    });
    for (int i = 0; i < 1000 && !taken.load(); ++i)
        std::this_thread::yield();
    EXPECT_FALSE(taken.load());
    held.reset();
    other.join();
    EXPECT_TRUE(taken.load());
}

TEST(ReaderThreadsTest, FormatsOfExtensionsFoundOnSeveralThreadsAreThoseFoundOnOne)
{
    // FreeImage finds a format by extension with strtok, whose state the
    // threads share: unguarded, they read each other's lists, freed.
    const std::vector<QByteArray> extensions = {"png", "jpg", "tif", "exr", "bmp", "tga", "hdr", "psd"};
    std::vector<int> expected;
    for (const QByteArray& extension : extensions)
        expected.push_back(FreeimageSurfaceCodecFactory::formatOfExtension(extension));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2000; ++round) {
                const size_t i = size_t(round + t) % extensions.size();
                if (FreeimageSurfaceCodecFactory::formatOfExtension(extensions[i]) != expected[i])
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_NE(expected.front(), int(FIF_UNKNOWN));
}
