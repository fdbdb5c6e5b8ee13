// What an image save may write and replace: its temporary file is a new
// file of its own beside the target, so a link or a user's file at the name
// "<name>.tmp" is neither written through nor destroyed; and only a regular
// file (or nothing) is replaced, a FIFO or a device at the target, named
// directly or through a link, being refused without waiting for a reader.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ImageTestSupport.h"
#include "image/codec/FileTextureLoader.h"
#include "support/FileDoorTools.h"
#include "support/TestSupport.h"

#include <chrono>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Ptv::Surfaces;
using namespace Ptv::Image::Codec;
using namespace ImageTests;

namespace {

class FileTextureLoaderTargetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerFreeImage();
        ASSERT_TRUE(m_dir.isValid());
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    std::string spath(const QString& name) const { return path(name).toStdString(); }
    /// Saves within a time limit; a save that blocks fails the test.
    bool save(const QString& name)
    {
        bool saved = false;
        const auto image = patternSurface(8, 8, RGBA8);
        EXPECT_TRUE(TestSupport::returnsWithin([&] { saved = FileTextureLoader::save(image, path(name)); },
                                               std::chrono::seconds(10),
                                               [&] { TestSupport::releaseFifo(spath(name)); }))
            << name.toStdString() << " blocked the save";
        return saved;
    }

    QTemporaryDir m_dir;
};

} // namespace

// A link at "<name>.tmp" is not written through: the file it names keeps
// its text, and the image lands at its own name.
TEST_F(FileTextureLoaderTargetsTest, ALinkAtTheOldTemporaryNameIsNotFollowed)
{
    ASSERT_TRUE(TestSupport::writeFile(path("notes.txt"), "my notes"));
    ASSERT_EQ(::symlink(spath("notes.txt").c_str(), spath("image.bmp.tmp").c_str()), 0);
    EXPECT_TRUE(save("image.bmp"));
    EXPECT_EQ(TestSupport::readFile(path("notes.txt")), "my notes");
    EXPECT_TRUE(QFileInfo(path("image.bmp.tmp")).isSymLink());
    EXPECT_TRUE(FileTextureLoader::load(path("image.bmp")));
}

// A user's file of the name "<name>.tmp" stays as it was.
TEST_F(FileTextureLoaderTargetsTest, AFileAtTheOldTemporaryNameIsKept)
{
    ASSERT_TRUE(TestSupport::writeFile(path("image.png.tmp"), "mine"));
    EXPECT_TRUE(save("image.png"));
    EXPECT_EQ(TestSupport::readFile(path("image.png.tmp")), "mine");
    EXPECT_TRUE(FileTextureLoader::load(path("image.png")));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"image.png", "image.png.tmp"}));
}

// A FIFO or a device at the target, named directly or through a link, is
// refused and left as it is; a link to a regular file has the file replaced.
TEST_F(FileTextureLoaderTargetsTest, OnlyARegularTargetIsReplaced)
{
    ASSERT_TRUE(TestSupport::makeFifo(spath("pipe.png")));
    ASSERT_EQ(::symlink(spath("pipe.png").c_str(), spath("to-pipe.png").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", spath("to-device.png").c_str()), 0);
    EXPECT_FALSE(save("pipe.png"));
    EXPECT_TRUE(TestSupport::isFifo(spath("pipe.png")));
    EXPECT_FALSE(save("to-pipe.png"));
    EXPECT_TRUE(QFileInfo(path("to-pipe.png")).isSymLink());
    EXPECT_TRUE(TestSupport::isFifo(spath("pipe.png")));
    EXPECT_FALSE(save("to-device.png"));
    EXPECT_EQ(QFileInfo(path("to-device.png")).symLinkTarget(), QStringLiteral("/dev/null"));

    // A device node of its own in the folder, where the system lets the
    // test make one.
    if (::mknod(spath("device.png").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        EXPECT_FALSE(save("device.png"));
        struct stat status {};
        ASSERT_EQ(::lstat(spath("device.png").c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
    }

    ASSERT_TRUE(TestSupport::writeFile(path("real.png"), "earlier"));
    ASSERT_EQ(::symlink(spath("real.png").c_str(), spath("to-real.png").c_str()), 0);
    EXPECT_TRUE(save("to-real.png"));
    EXPECT_TRUE(QFileInfo(path("to-real.png")).isSymLink());
    EXPECT_TRUE(FileTextureLoader::load(path("real.png")));
}

// Cut short by a file-size limit, a save fails and the earlier image reads
// back whole.
TEST_F(FileTextureLoaderTargetsTest, ASaveCutShortLeavesTheEarlierImage)
{
    const auto earlier = patternSurface(4, 4, RGBA8);
    ASSERT_TRUE(FileTextureLoader::save(earlier, path("kept.tga")));
    const QByteArray before = TestSupport::readFile(path("kept.tga"));
    bool saved = true;
    {
        const TestSupport::FileSizeLimit limit(before.size() + 16);
        saved = FileTextureLoader::save(patternSurface(256, 256, RGBA8), path("kept.tga"));
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(TestSupport::readFile(path("kept.tga")), before);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"kept.tga"}));
}

// A save that fails leaves no folder it made for its target: of a suffix no
// codec writes, and cut short by a file-size limit; a folder that was there
// stays, and a save that succeeds keeps what it made.
TEST_F(FileTextureLoaderTargetsTest, AFailedSaveTakesBackTheFoldersItMade)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("there"));
    EXPECT_FALSE(FileTextureLoader::save(patternSurface(4, 4, RGBA8), path("there/new/deeper/image.nocodec")));
    {
        const TestSupport::FileSizeLimit limit(64);
        EXPECT_FALSE(FileTextureLoader::save(patternSurface(256, 256, RGBA8), path("there/cut/image.tga")));
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"there"}));
    EXPECT_EQ(QDir(path("there")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(FileTextureLoader::save(patternSurface(4, 4, RGBA8), path("made/image.tga")));
    EXPECT_TRUE(QFileInfo(path("made/image.tga")).isFile());
}

// A target whose folder is reached through a link (the folder itself, or
// one above the folders the save makes) is saved where the link leads.
TEST_F(FileTextureLoaderTargetsTest, AFolderReachedThroughALinkTakesTheImage)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("real"));
    ASSERT_EQ(::symlink(spath("real").c_str(), spath("linked").c_str()), 0);
    EXPECT_TRUE(FileTextureLoader::save(patternSurface(4, 4, RGBA8), path("linked/image.tga")));
    EXPECT_TRUE(FileTextureLoader::save(patternSurface(4, 4, RGBA8), path("linked/new/image.tga")));
    EXPECT_TRUE(QFileInfo(path("real/image.tga")).isFile());
    EXPECT_TRUE(QFileInfo(path("real/new/image.tga")).isFile());
    EXPECT_TRUE(QFileInfo(path("linked")).isSymLink());
}
