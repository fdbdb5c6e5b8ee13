#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "CoreTestSupport.h"
#include "core/System.h"
#include "support/TestSupport.h"

using namespace Ptv::Core;

namespace {

QStringList relativeSorted(const QStringList& files, const QString& root)
{
    QStringList result;
    for (const QString& file : files)
        result << QDir(root).relativeFilePath(file);
    result.sort();
    return result;
}

class SystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TestSupport::writeFile(src("a.txt"), "a");
        TestSupport::writeFile(src("sub/b.txt"), "b");
        TestSupport::writeFile(src("sub/deep/c.txt"), "c");
        TestSupport::writeFile(src(".hidden/d.txt"), "d");
        TestSupport::writeFile(src(".e.txt"), "e");
    }
    QString src(const QString& rel = QString()) const { return dir.filePath("src/" + rel); }
    QString dst(const QString& rel = QString()) const { return dir.filePath("dst/" + rel); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SystemTest, ListFilesRecursiveSkipsHiddenEntries)
{
    QStringList files;
    System::listFiles(files, src(), System::Recursive);
    EXPECT_EQ(relativeSorted(files, src()), QStringList({"a.txt", "sub/b.txt", "sub/deep/c.txt"}));
    for (const QString& file : files)
        EXPECT_TRUE(QDir::isAbsolutePath(file));
}

TEST_F(SystemTest, ListFilesFlagsAndSingleFiles)
{
    QStringList files;
    System::listFiles(files, src(), 0);
    EXPECT_TRUE(files.isEmpty());
    System::listFiles(files, src(".e.txt"), 0);
    System::listFiles(files, src(".e.txt"), System::Recursive | System::SkipDotFolder);
    EXPECT_EQ(files.size(), 2);
    System::listFiles(files, src("missing"), System::Recursive);
    EXPECT_EQ(files.size(), 2);

    QStringList hidden;
    System::listFiles(hidden, src(".hidden"), System::Recursive | System::SkipDotFolder);
    EXPECT_TRUE(hidden.isEmpty());
    System::listFiles(hidden, src(".hidden"), System::Recursive);
    EXPECT_EQ(relativeSorted(hidden, src()), QStringList({".hidden/d.txt"}));
}

TEST_F(SystemTest, CopyDirectoryCopiesTheTree)
{
    CoreTest::LogCapture capture;
    EXPECT_TRUE(System::copyDirectory(src(), dst()));
    EXPECT_EQ(TestSupport::readFile(dst("a.txt")), "a");
    EXPECT_EQ(TestSupport::readFile(dst("sub/deep/c.txt")), "c");
    EXPECT_FALSE(QFile::exists(dst(".e.txt")));
    EXPECT_TRUE(capture.texts("System").isEmpty());
}

TEST_F(SystemTest, CopyDirectoryReportsAnExistingTarget)
{
    TestSupport::writeFile(dst("sub/b.txt"), "kept");
    CoreTest::LogCapture capture;
    EXPECT_FALSE(System::copyDirectory(src(), dst()));
    EXPECT_EQ(TestSupport::readFile(dst("sub/b.txt")), "kept");
    EXPECT_EQ(TestSupport::readFile(dst("sub/deep/c.txt")), "c");
    EXPECT_EQ(capture.texts("System"),
              QStringList({"Unable to copy file:", "   from:" + QFileInfo(src("sub/b.txt")).absoluteFilePath(),
                           "   to  :" + QFileInfo(dst("sub/b.txt")).absoluteFilePath()}));
    for (const CoreTest::LogLine& line : capture.lines())
        EXPECT_EQ(line.level, 0);
}

TEST_F(SystemTest, CopyDirectoryReportsAFolderThatCannotBeMade)
{
    // A file stands where the folder "sub" has to go.
    TestSupport::writeFile(dst("sub"), "in the way");
    CoreTest::LogCapture capture;
    EXPECT_FALSE(System::copyDirectory(src(), dst()));
    EXPECT_TRUE(capture.texts("System").contains("Fail to make path file: " + QDir(dst()).absoluteFilePath("sub")));
    EXPECT_EQ(TestSupport::readFile(dst("a.txt")), "a");
}

// A folder gets its copy only for a file that goes into it: hidden
// entries and empty folders make nothing. A destination inside the source,
// or holding it, is refused and reported.
TEST_F(SystemTest, CopyDirectoryMakesFoldersForFilesOnlyAndNeverIntoItself)
{
    ASSERT_TRUE(QDir().mkpath(src("empty/emptier")));
    TestSupport::writeFile(src("hiddenOnly/.x.txt"), "x");
    EXPECT_TRUE(System::copyDirectory(src(), dst()));
    EXPECT_EQ(TestSupport::readFile(dst("sub/deep/c.txt")), "c");
    EXPECT_FALSE(QFileInfo::exists(dst("empty")));
    EXPECT_FALSE(QFileInfo::exists(dst("hiddenOnly")));
    EXPECT_FALSE(QFileInfo::exists(dst(".hidden")));

    CoreTest::LogCapture capture;
    EXPECT_FALSE(System::copyDirectory(src(), src("sub/again")));
    EXPECT_FALSE(System::copyDirectory(src("sub"), src()));
    EXPECT_FALSE(QFileInfo::exists(src("sub/again")));
    EXPECT_EQ(TestSupport::readFile(src("sub/b.txt")), "b");
    EXPECT_EQ(capture.texts("System").size(), 2);
}

TEST_F(SystemTest, CopyDirectoryEdgeCases)
{
    QTemporaryDir empty;
    EXPECT_TRUE(System::copyDirectory(empty.path(), dst()));
    EXPECT_FALSE(QFileInfo::exists(dst()));
    CoreTest::LogCapture capture;
    EXPECT_FALSE(System::copyDirectory(src("missing"), dst()));
    EXPECT_EQ(capture.texts("System").size(), 1);
}

TEST_F(SystemTest, RemoveDirectoryRecursively)
{
    // A file given as the folder is no folder: it stays, and the answer is
    // false.
    EXPECT_FALSE(System::removeDirectoryRecursively(src("a.txt")));
    EXPECT_EQ(TestSupport::readFile(src("a.txt")), "a");
    EXPECT_TRUE(System::removeDirectoryRecursively(src()));
    EXPECT_FALSE(QFileInfo::exists(src()));
    EXPECT_TRUE(System::removeDirectoryRecursively(dir.filePath("never-there")));
    EXPECT_FALSE(System::removeDirectoryRecursively(""));
}

// Folders each holding two links to the next: every folder is copied once,
// where the copy meets it first, not once for each road to it.
TEST_F(SystemTest, CopyDirectoryCopiesALatticeOfLinksOnce)
{
    constexpr int levels = 12;
    for (int level = 0; level <= levels; ++level) {
        const QString folder = dir.filePath(QStringLiteral("l%1").arg(level));
        TestSupport::writeFile(folder + "/file.txt", "x");
        if (level < levels) {
            ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("l%1").arg(level + 1)), folder + "/a"));
            ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("l%1").arg(level + 1)), folder + "/b"));
        }
    }
    EXPECT_TRUE(System::copyDirectory(dir.filePath("l0"), dst()));
    QStringList files;
    System::listFiles(files, dst(), System::Recursive);
    EXPECT_EQ(files.size(), levels + 1);
}

// A link to a folder given as the folder to remove, written with a
// trailing "/" or "/.", is refused: what it names stays.
TEST_F(SystemTest, RemoveDirectoryRefusesALinkGivenAsTheFolder)
{
    QTemporaryDir outside;
    TestSupport::writeFile(QDir(outside.path()).filePath("sub/precious.txt"), "p");
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath("alias")));
    for (const QString& root : {dir.filePath("alias"), dir.filePath("alias/"), dir.filePath("alias/.")}) {
        SCOPED_TRACE(root.toStdString());
        EXPECT_FALSE(System::removeDirectoryRecursively(root));
        EXPECT_EQ(TestSupport::readFile(QDir(outside.path()).filePath("sub/precious.txt")), "p");
    }
}

TEST_F(SystemTest, RemoveDirectoryDoesNotFollowLinks)
{
    QTemporaryDir outside;
    TestSupport::writeFile(QDir(outside.path()).filePath("precious.txt"), "p");
    ASSERT_TRUE(QFile::link(outside.path(), src("link")));
    EXPECT_TRUE(System::removeDirectoryRecursively(src()));
    EXPECT_EQ(TestSupport::readFile(QDir(outside.path()).filePath("precious.txt")), "p");
}

// A save may go where nothing is, or over a regular file (through a link
// too); never over a FIFO, a socket, a device or a folder, nor through a
// link to one of them.
TEST_F(SystemTest, OnlyARegularFileOrNothingIsASaveTarget)
{
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = src("a.txt");
    ASSERT_TRUE(QFile::link(fifo, dir.filePath("to-fifo")));
    ASSERT_TRUE(QFile::link(folder, dir.filePath("to-folder")));
    ASSERT_TRUE(QFile::link(file, dir.filePath("to-file")));
    ASSERT_TRUE(QFile::link(dir.filePath("nothing"), dir.filePath("to-nothing")));

    EXPECT_TRUE(System::isSaveTarget(file));
    EXPECT_TRUE(System::isSaveTarget(dir.filePath("to-file")));
    EXPECT_TRUE(System::isSaveTarget(dir.filePath("new.txt")));
    EXPECT_TRUE(System::isSaveTarget(dir.filePath("to-nothing")));
    EXPECT_FALSE(System::isSaveTarget(fifo));
    EXPECT_FALSE(System::isSaveTarget(dir.filePath("to-fifo")));
    EXPECT_FALSE(System::isSaveTarget(folder));
    EXPECT_FALSE(System::isSaveTarget(dir.filePath("to-folder")));
    EXPECT_FALSE(System::isSaveTarget(QString()));
    // A device of the machine, only looked at.
    EXPECT_FALSE(System::isSaveTarget(QStringLiteral("/dev/null")));
}

// A link to a folder being listed is not followed: the walk ends, and
// lists each file once.
TEST_F(SystemTest, ListFilesDoesNotFollowALinkLoop)
{
    ASSERT_TRUE(QFile::link(src(), src(QStringLiteral("sub/up"))));
    QStringList files;
    System::listFiles(files, src(), System::Recursive);
    EXPECT_EQ(relativeSorted(files, src()), (QStringList{"a.txt", "sub/b.txt", "sub/deep/c.txt"}));
}
