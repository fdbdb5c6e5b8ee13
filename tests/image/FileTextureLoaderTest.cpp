/*
 * Drives FileTextureLoader against real files in a temporary folder that each test gets anew.
 * Surfaces are saved, loaded back and compared row by row, and the folder is then searched for
 * leftovers, so a failed save is judged by its return value and by what it did to the disk. The
 * fixture registers FreeImage before a test body saves or loads anything. The last test saves one
 * name from two threads and also takes the file locks directly.
 */
#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/codec/FileLockRegistry.h"
#include "image/codec/FileTextureLoader.h"

using namespace Ptv::Surfaces;
using namespace Ptv::Image::Codec;
using namespace ImageTests;

namespace {


// Size and format are compared first: this keeps b.row(y) within b and makes a.rowBytes() the
// right length for both. Rows are fetched one at a time, so two surfaces can be equal although
// their strides differ.
bool sameImage(const Surface& a, const Surface& b)
{
    if (a.desc.width != b.desc.width || a.desc.height != b.desc.height || a.desc.format != b.desc.format)
        return false;
    for (std::uint32_t y = 0; y < a.desc.height; ++y) {
        if (std::memcmp(a.row(y), b.row(y), a.rowBytes()) != 0)
            return false;
    }
    return true;
}

} // namespace

class FileTextureLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test of the fixture makes this call again in the same process, so the registration
        // has to bear being repeated.
        registerFreeImage();
        // A fatal failure in SetUp keeps the test body from running, so no test writes to paths
        // under a folder that was not created.
        ASSERT_TRUE(m_dir.isValid());
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Deleted with its content when the fixture goes. As googletest builds a new fixture for each
    // test, files of one test are not seen by the next.
    QTemporaryDir m_dir;
};

TEST_F(FileTextureLoaderTest, SaveAndLoadThroughFreeImageAndRaw)
{
    // The folders "deep/er" do not exist yet, so the save has to create both levels before it can
    // write.
    auto source = patternSurface(6, 4, BGRA8);
    ASSERT_TRUE(FileTextureLoader::save(source, path("deep/er/image.png")));
    EXPECT_FALSE(QFile::exists(path("deep/er/image.png.tmp")));
    SurfaceCodecOptions metadata;
    auto back = FileTextureLoader::load(path("deep/er/image.png"), &metadata);
    ASSERT_TRUE(back);
    EXPECT_TRUE(sameImage(*back, *source));
    EXPECT_TRUE(metadata.hasPixelsPerMeter());
    EXPECT_TRUE(FileTextureLoader::canLoad(path("deep/er/image.png")));

    // Half-float pixels take the .surface route. Here the whole description has to come back, not
    // just the size and format that sameImage compares.
    auto half = patternSurface(3, 3, RGBAHalf, -32);
    ASSERT_TRUE(FileTextureLoader::save(half, path("image.surface")));
    auto raw = FileTextureLoader::load(path("image.surface"));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->desc, half->desc);
    EXPECT_TRUE(sameImage(*raw, *half));

    // Without a suffix the content decides.
    ASSERT_TRUE(QFile::copy(path("deep/er/image.png"), path("nosuffix")));
    EXPECT_TRUE(FileTextureLoader::load(path("nosuffix")));
}

TEST_F(FileTextureLoaderTest, LoadFailures)
{
    // A known suffix is not enough for a yes: canLoad accepts "damaged.png" further down, but a
    // missing file with the same suffix gives false.
    EXPECT_EQ(FileTextureLoader::load(path("missing.png")), nullptr);
    EXPECT_FALSE(FileTextureLoader::canLoad(path("missing.png")));

    QFile text(path("notes.xyz"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain words, no image");
    text.close();
    EXPECT_EQ(FileTextureLoader::load(path("notes.xyz")), nullptr);
    EXPECT_FALSE(FileTextureLoader::canLoad(path("notes.xyz")));

    // A sound XPM file: XPM files are never read, and not said to be.
    QFile pixmap(path("icon.xpm"));
    ASSERT_TRUE(pixmap.open(QIODevice::WriteOnly));
    pixmap.write("/* XPM */\nstatic char *icon[] = {\n\"2 1 1 1\",\n\"X c #FF0000\",\n\"XX\"};\n");
    pixmap.close();
    EXPECT_FALSE(FileTextureLoader::canLoad(path("icon.xpm")));
    EXPECT_EQ(FileTextureLoader::load(path("icon.xpm")), nullptr);

    // A damaged file whose suffix a codec accepts: probing says yes, loading fails.
    QFile damaged(path("damaged.png"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // 30 bytes hold the 8-byte PNG signature and 22 of the 25 bytes of the header chunk. The file
    // therefore starts like a PNG but ends before any pixel data.
    damaged.write(encodeWithQt(gradientImage(8, 8, true), "png").left(30));
    damaged.close();
    EXPECT_TRUE(FileTextureLoader::canLoad(path("damaged.png")));
    EXPECT_EQ(FileTextureLoader::load(path("damaged.png")), nullptr);

    QFile cut(path("cut.surface"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(QByteArray::fromHex("A134568A01000000010000000000000000000000050000000200000000000000080000"));
    cut.close();
    EXPECT_EQ(FileTextureLoader::load(path("cut.surface")), nullptr);
}

TEST_F(FileTextureLoaderTest, SaveFailuresLeaveTheOldFile)
{
    auto source = patternSurface(4, 4, RGBA8);
    EXPECT_FALSE(FileTextureLoader::save(source, QString()));
    // The suffix is refused without a trace: neither the final name nor the .tmp name may exist
    // afterwards.
    EXPECT_FALSE(FileTextureLoader::save(source, path("image.xyz")));
    EXPECT_FALSE(QFile::exists(path("image.xyz.tmp")));
    EXPECT_FALSE(QFile::exists(path("image.xyz")));

    // A folder path that runs through a file cannot be created.
    QFile blocker(path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(FileTextureLoader::save(source, path("blocker/inside.png")));

    // A failing codec keeps the old file.
    ASSERT_TRUE(FileTextureLoader::save(source, path("keep.png")));
    // The lambda's QFile closes when it returns, so the test has no handle open on keep.png while
    // the failing saves run.
    const QByteArray before = [&]() {
        QFile f(path("keep.png"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Two different failures hit the same existing file, pixels the save refuses for this suffix
    // and a null surface. The bytes are compared once, after both.
    EXPECT_FALSE(FileTextureLoader::save(patternSurface(4, 4, GrayAlpha8), path("keep.png")));
    EXPECT_FALSE(FileTextureLoader::save(nullptr, path("keep.png")));
    QFile after(path("keep.png"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    EXPECT_FALSE(QFile::exists(path("keep.png.tmp")));

    // A final name that cannot be removed (a folder with content) stays as it was.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("taken.png/inside"));
    EXPECT_FALSE(FileTextureLoader::save(source, path("taken.png")));
    EXPECT_TRUE(QFileInfo(path("taken.png/inside")).isDir());
    EXPECT_FALSE(QFile::exists(path("taken.png.tmp")));
}

TEST_F(FileTextureLoaderTest, OptionsAndStaleTemporaryFiles)
{
    auto source = patternSurface(32, 32, RGB8);
    auto bytesOf = [this](const QString& name) {
        QFile f(path(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    QFile stale(path("plain.jpg.tmp"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray(100000, 'x'));
    stale.close();
    ASSERT_TRUE(FileTextureLoader::save(source, path("plain.jpg")));
    // A file of that name is not the save's own: it stays as it was.
    EXPECT_EQ(bytesOf("plain.jpg.tmp"), QByteArray(100000, 'x'));

    SurfaceCodecOptions invalid;
    // An option that is present but holds an invalid QVariant must count as not set: the file has
    // to equal, byte for byte, the one saved without options.
    invalid.setValue("jpg_quality", QVariant());
    ASSERT_TRUE(FileTextureLoader::save(source, path("invalid.jpg"), &invalid));
    EXPECT_EQ(bytesOf("invalid.jpg"), bytesOf("plain.jpg"));

    SurfaceCodecOptions low;
    low.setValue("jpg_quality", 5);
    ASSERT_TRUE(FileTextureLoader::save(source, path("low.jpg"), &low));
    // The smaller file is the evidence that the quality value reached the encoder.
    EXPECT_LT(bytesOf("low.jpg").size(), bytesOf("plain.jpg").size());

    // An upper-case suffix still writes; the registered options are not found for it.
    ASSERT_TRUE(FileTextureLoader::save(source, path("upper.JPG")));
    EXPECT_TRUE(FileTextureLoader::load(path("upper.JPG")));
}

TEST_F(FileTextureLoaderTest, ConcurrentSavesOfOneName)
{
    auto first = patternSurface(64, 64, RGBA8);
    auto second = patternSurface(64, 64, Gray8);
    // Each thread writes its own element and both are read after the joins, so the plain array
    // needs no lock.
    bool results[2] = {false, false};
    std::thread a([&]() { results[0] = FileTextureLoader::save(first, path("shared.png")); });
    std::thread b([&]() { results[1] = FileTextureLoader::save(second, path("shared.png")); });
    a.join();
    b.join();
    EXPECT_TRUE(results[0]);
    EXPECT_TRUE(results[1]);
    EXPECT_FALSE(QFile::exists(path("shared.png.tmp")));
    auto back = FileTextureLoader::load(path("shared.png"));
    ASSERT_TRUE(back);
    // Either save may finish last, and the format tells which one did: the RGBA8 source comes back
    // as BGRA8, the Gray8 source as Gray8.
    EXPECT_TRUE(back->desc.format == BGRA8 || back->desc.format == Gray8);

    // One thread holds both handles at once, so locks of different names must not block each
    // other.
    auto handle = FileLockRegistry::instance().lock(path("x"));
    auto other = FileLockRegistry::instance().lock(path("y"));
    EXPECT_TRUE(handle && other);
}
