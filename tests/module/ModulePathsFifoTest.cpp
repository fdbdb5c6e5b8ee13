// The module layer's public file helpers on FIFOs: reading lines, copying
// a file or a folder tree and writing lines refuse a FIFO at once, named
// directly, through a link or inside a copied folder, where they used to
// wait for a writer or a reader for ever; a write never replaces a FIFO.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <list>
#include <string>

#include <unistd.h>

#include "module/ModulePaths.h"
#include "support/FileDoorTools.h"
#include "support/TestSupport.h"

namespace {

using namespace Ptv::Module;

class ModulePathsFifoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("tree/sub"));
        ASSERT_TRUE(TestSupport::writeFile(m_dir.filePath("tree/a.txt"), "a"));
        ASSERT_TRUE(TestSupport::makeFifo(path("tree/sub/pipe")));
        ASSERT_EQ(::symlink(path("tree/sub/pipe").c_str(), path("link").c_str()), 0);
    }
    std::string path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)).toStdString(); }
    /// Runs the helper within a time limit, releasing the FIFO if it blocks.
    bool answers(const std::function<bool()>& call, const char* what) const
    {
        bool result = true;
        EXPECT_TRUE(TestSupport::returnsWithin([&] { result = call(); }, std::chrono::seconds(10),
                                               [&] { TestSupport::releaseFifo(path("tree/sub/pipe")); }))
            << what << " blocked on the FIFO";
        return result;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ModulePathsFifoTest, HelpersRefuseAFifoWithoutBlocking)
{
    std::list<std::string> lines;
    const struct
    {
        const char* what;
        std::function<bool()> call;
    } cases[] = {
        {"reading lines of a FIFO", [&] { return readLines(lines, path("tree/sub/pipe")); }},
        {"reading lines through a link", [&] { return readLines(lines, path("link")); }},
        {"copying a FIFO", [&] { return copyFile(path("tree/sub/pipe"), path("copy")); }},
        {"copying a FIFO over a file", [&] { return copyRecursively(path("link"), path("copy")); }},
        {"copying a folder that holds a FIFO", [&] { return copyRecursively(path("tree"), path("copied")); }},
        {"writing lines to a FIFO", [&] { return writeLines(path("tree/sub/pipe"), {"x"}); }},
        {"writing lines through a link", [&] { return writeLines(path("link"), {"x"}); }},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(answers(c.call, c.what)) << c.what;
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(TestSupport::isFifo(path("tree/sub/pipe")));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path("link"))).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("copy"))));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("copied/sub/pipe"))));
}

// Regular files still go through, links to them included, and the lines read
// back as written.
TEST_F(ModulePathsFifoTest, RegularFilesStillGoThrough)
{
    ASSERT_TRUE(writeLines(path("lines.txt"), {"one", "two", ""}));
    EXPECT_EQ(TestSupport::readFile(QString::fromStdString(path("lines.txt"))), "one\ntwo\n");
    ASSERT_EQ(::symlink(path("lines.txt").c_str(), path("to-lines").c_str()), 0);
    std::list<std::string> lines;
    EXPECT_TRUE(readLines(lines, path("to-lines")));
    EXPECT_EQ(lines, (std::list<std::string>{"one", "two", ""}));
    EXPECT_TRUE(writeLines(path("to-lines"), {"three"}));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path("to-lines"))).isSymLink());
    EXPECT_EQ(TestSupport::readFile(QString::fromStdString(path("lines.txt"))), "three");
    EXPECT_TRUE(copyFile(path("lines.txt"), path("copy.txt")));
    EXPECT_FALSE(copyFile(path("lines.txt"), path("copy.txt"))) << "the copy does not replace";
    EXPECT_EQ(TestSupport::readFile(QString::fromStdString(path("copy.txt"))), "three");
}
