// The file door's walk of folder trees: copies that would meet their own
// copy or write over their source are refused, the destination resolved
// through the nearest folder of it that exists; each folder is met once,
// by device and inode; a tree of any depth is walked without a frame per
// level; removal never follows a link.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <thread>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FileTree.h"
#include "support/RunOnStack.h"
#include "support/TestSupport.h"

namespace {

using namespace Ptv::Core;

class FileTreeTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::string path(const std::string& relative) const { return m_root + "/" + relative; }
    void write(const std::string& relative, const char* content) const
    {
        ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(path(relative)), content));
    }
    std::string read(const std::string& relative) const
    {
        return TestSupport::readFile(QString::fromStdString(path(relative))).toStdString();
    }
    void link(const std::string& target, const std::string& relative) const
    {
        ASSERT_EQ(::symlink(path(target).c_str(), path(relative).c_str()), 0) << relative;
    }
    /// Every entry below the folder, relative to the root, sorted.
    std::vector<std::string> entries(const std::string& relative) const
    {
        std::vector<std::string> found;
        FileTree::WalkOptions options;
        options.followLinks = false;
        FileTree::walk(path(relative), options, [&](const FileTree::Entry& entry) {
            if (!entry.relative.empty())
                found.push_back(entry.relative);
            return FileTree::Step::Go;
        });
        std::sort(found.begin(), found.end());
        return found;
    }

    QTemporaryDir m_dir;
    const std::string m_root = QDir(m_dir.path()).canonicalPath().toStdString();
};

} // namespace

// A destination that is the source, lies inside it or holds it is refused
// before anything is written, also when it is reached through a link and
// does not exist yet; the source stays as it was.
TEST_F(FileTreeTest, CopiesThatMeetTheirSourceAreRefused)
{
    write("outer/outer/f.txt", "inner");
    write("outer/g.txt", "outer");
    link("outer", "alias");
    const struct
    {
        const char* destination;
        const char* why;
    } cases[] = {
        {"outer", "the source itself"},
        {"outer/../outer/.", "the source written otherwise"},
        {"", "the source's parent, where its subfolder of the same name would go over it"},
        {"outer/copy", "a new folder inside the source"},
        {"alias/outer/copy/deeper", "a new folder inside the source, under a link to it"},
        {"alias/missing/../outer/copy", "a new folder inside the source, climbing back"},
        {"alias", "a link to the source"},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(FileTree::copy(path("outer"), path(c.destination), FileTree::CopyOptions{}, reason)) << c.why;
        EXPECT_FALSE(reason.empty()) << c.why;
        EXPECT_EQ(entries("outer"), (std::vector<std::string>{"g.txt", "outer", "outer/f.txt"})) << c.why;
        EXPECT_EQ(read("outer/outer/f.txt"), "inner") << c.why;
    }
    std::string reason;
    EXPECT_TRUE(FileTree::copy(path("outer"), path("elsewhere/copy"), FileTree::CopyOptions{}, reason)) << reason;
    EXPECT_EQ(entries("elsewhere/copy"), (std::vector<std::string>{"g.txt", "outer", "outer/f.txt"}));
}

TEST_F(FileTreeTest, DestinationsResolveThroughTheirNearestExistingFolder)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("real/sub"))));
    link("real", "alias");
    EXPECT_EQ(FileTree::resolveThroughExisting(path("alias/sub/new/../x/./y")), path("real/sub/x/y"));
    EXPECT_EQ(FileTree::resolveThroughExisting(path("alias/sub/..")), path("real"));
    EXPECT_EQ(FileTree::resolveThroughExisting(path("alias")), path("real"));
    EXPECT_TRUE(FileTree::isWithin(path("real/sub"), path("real")));
    EXPECT_TRUE(FileTree::isWithin(path("real"), path("real")));
    EXPECT_FALSE(FileTree::isWithin(path("realm"), path("real")));
}

// A link inside the source to a folder the copy writes into fails the copy
// rather than copying the copy into itself.
TEST_F(FileTreeTest, ALinkIntoTheCopyFailsIt)
{
    write("src/a.txt", "a");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("dst"))));
    link("dst", "src/z-to-dst");
    link("", "src/z-to-top");
    for (const char* leading : {"src/z-to-dst", "src/z-to-top"}) {
        std::string reason;
        EXPECT_FALSE(FileTree::copy(path("src"), path("dst/copy"), FileTree::CopyOptions{}, reason)) << leading;
        EXPECT_NE(reason.find("leads into the copy"), std::string::npos) << reason;
        ::unlink(path(leading).c_str());
    }
}

// Two links to one folder and a link back up: the walk lists the folder
// once and reports the second meeting and the loop; with Replay the second
// place is given what the first held, from the record.
TEST_F(FileTreeTest, EachFolderIsMetOnce)
{
    write("top/shared/s.txt", "s");
    write("top/shared/deep/d.txt", "d");
    link("top/shared", "top/one");
    link("top/shared", "top/two");
    link("top", "top/shared/deep/up");
    for (const FileTree::Repeats repeats : {FileTree::Repeats::Skip, FileTree::Repeats::Replay}) {
        std::vector<std::string> files;
        int again = 0;
        int loops = 0;
        FileTree::WalkOptions options;
        options.repeats = repeats;
        EXPECT_TRUE(FileTree::walk(path("top"), options, [&](const FileTree::Entry& entry) {
            if (entry.again)
                (entry.loop ? loops : again) += 1;
            if (entry.kind == FileTree::Kind::File)
                files.push_back(entry.relative.substr(entry.relative.find('/') + 1));
            return FileTree::Step::Go;
        }));
        std::sort(files.begin(), files.end());
        EXPECT_EQ(again, 2);
        EXPECT_EQ(loops, 1);
        if (repeats == FileTree::Repeats::Skip)
            EXPECT_EQ(files, (std::vector<std::string>{"deep/d.txt", "s.txt"}));
        else
            EXPECT_EQ(files, (std::vector<std::string>{"deep/d.txt", "deep/d.txt", "deep/d.txt", "s.txt", "s.txt",
                                                       "s.txt"}));
    }
}

// 1,500 folders in one another: listed, copied and removed on the small
// stack, a folder's own files before those below it.
TEST_F(FileTreeTest, DeepTreesTakeNoFramePerLevel)
{
    constexpr int depth = 1500;
    std::string deepest = "t";
    for (int level = 0; level < depth; ++level)
        deepest += "/a";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path(deepest))));
    write(deepest + "/leaf.mdl", "leaf");
    write("t/top.mdl", "top");
    bool listed = false;
    bool copied = false;
    bool removed = false;
    std::vector<std::string> files;
    std::string reason;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        listed = FileTree::listFiles(path("t"), {"MDL"}, true, FileTree::Order::FilesFirst, files);
        copied = FileTree::copy(path("t"), path("c"), FileTree::CopyOptions{}, reason);
        removed = FileTree::remove(path("t"), reason);
    }));
    EXPECT_TRUE(listed);
    EXPECT_EQ(files, (std::vector<std::string>{path("t/top.mdl"), path(deepest + "/leaf.mdl")}));
    EXPECT_TRUE(copied) << reason;
    EXPECT_EQ(read("c" + deepest.substr(1) + "/leaf.mdl"), "leaf");
    EXPECT_TRUE(removed) << reason;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("t"))));
    ASSERT_TRUE(FileTree::remove(path("c"), reason)) << reason;
}

// Removal takes links out, never what they name.
TEST_F(FileTreeTest, RemovalNeverFollowsALink)
{
    write("kept/k.txt", "k");
    write("gone/sub/g.txt", "g");
    link("kept", "gone/sub/to-kept");
    link("kept/k.txt", "gone/to-file");
    std::string reason;
    EXPECT_TRUE(FileTree::remove(path("gone"), reason)) << reason;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("gone"))));
    EXPECT_EQ(read("kept/k.txt"), "k");
    EXPECT_TRUE(FileTree::remove(path("missing"), reason));
    EXPECT_FALSE(FileTree::remove(path("kept/k.txt"), reason));
    EXPECT_EQ(read("kept/k.txt"), "k");
}

// A root that is a link is refused however it is written: a trailing "/"
// or "/." does not make the removal follow it into what it names; a root
// that names no entry of its own ("x/..") is refused too.
TEST_F(FileTreeTest, RemovalRefusesARootThatIsALink)
{
    for (const char* root : {"alias", "alias/", "alias//", "alias/.", "alias/./", "alias/sub/.."}) {
        SCOPED_TRACE(root);
        write("out/keep.txt", "k");
        write("out/sub/keep.txt", "s");
        link("out", "alias");
        std::string reason;
        EXPECT_FALSE(FileTree::remove(path(root), reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(read("out/keep.txt"), "k");
        EXPECT_EQ(read("out/sub/keep.txt"), "s");
        EXPECT_TRUE(QFileInfo(QString::fromStdString(path("alias"))).isSymLink());
        ASSERT_EQ(::unlink(path("alias").c_str()), 0);
    }
}

// A folder of the tree exchanged for a link to a folder outside while the
// removal runs is never entered through the link: nothing outside goes.
TEST_F(FileTreeTest, RemovalRacingALinkSwapStaysInsideTheTree)
{
    constexpr int rounds = 10;
    constexpr int files = 1000;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("t/sub"))));
        for (int i = 0; i < files; ++i)
            write("t/f" + std::to_string(i), "t");
        write("outside/precious.txt", "p");
        write("outside/more/precious.txt", "p");
        link("outside", "swap");
        std::atomic<bool> done{false};
        std::thread swapper([&] {
            // Once the removal has begun (a file of the tree is gone), the
            // folder still there is exchanged for the link.
            while (!done) {
                for (int i = 0; i < files; i += 50) {
                    struct stat status {};
                    if (::lstat(path("t/f" + std::to_string(i)).c_str(), &status) != 0) {
                        ::renameat2(AT_FDCWD, path("swap").c_str(), AT_FDCWD, path("t/sub").c_str(), RENAME_EXCHANGE);
                        return;
                    }
                }
            }
        });
        std::string reason;
        FileTree::remove(path("t"), reason);
        done = true;
        swapper.join();
        EXPECT_EQ(read("outside/precious.txt"), "p");
        EXPECT_EQ(read("outside/more/precious.txt"), "p");
        std::string ignored;
        // "swap" is the link still, or the folder it was exchanged for.
        if (::unlink(path("swap").c_str()) != 0) {
            ASSERT_EQ(::rmdir(path("swap").c_str()), 0);
        }
        ASSERT_TRUE(FileTree::remove(path("t"), ignored)) << ignored;
        ASSERT_EQ(QFileInfo(QString::fromStdString(path("outside"))).isDir(), true);
    }
}

// A copy onto a destination that holds links into the source replaces
// the links with the copy's files and folders, never writing through them.
TEST_F(FileTreeTest, CopyReplacesLinksInTheDestination)
{
    write("s/f.txt", "f");
    write("s/g.txt", "g");
    write("s/x/a.txt", "x");
    write("s/keep/a.txt", "keep");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("d"))));
    link("s/g.txt", "d/f.txt");
    link("s/keep", "d/x");
    std::string reason;
    ASSERT_TRUE(FileTree::copy(path("s"), path("d"), FileTree::CopyOptions{}, reason)) << reason;
    EXPECT_EQ(read("s/g.txt"), "g");
    EXPECT_EQ(read("s/keep/a.txt"), "keep");
    EXPECT_EQ(read("d/f.txt"), "f");
    EXPECT_EQ(read("d/x/a.txt"), "x");
    EXPECT_FALSE(QFileInfo(QString::fromStdString(path("d/f.txt"))).isSymLink());
    EXPECT_FALSE(QFileInfo(QString::fromStdString(path("d/x"))).isSymLink());
}

// A destination made a link into the source between the copy's checks and
// its writes is never written through: nothing of the copy lands in the
// source.
TEST_F(FileTreeTest, ADestinationSwappedForALinkIntoTheSourceIsNotWrittenThrough)
{
    constexpr int rounds = 300;
    write("s/top.txt", "1");
    write("s/sub/low.txt", "2");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("d"))));
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        while (!done) {
            ::symlink(path("s/sub").c_str(), path("d/new").c_str());
            ::unlink(path("d/new").c_str());
        }
    });
    for (int round = 0; round < rounds; ++round) {
        std::string reason;
        FileTree::copy(path("s"), path("d/new"), FileTree::CopyOptions{}, reason);
        FileTree::remove(path("d/new"), reason);
        struct stat status {};
        if (::lstat(path("s/sub/top.txt").c_str(), &status) == 0) {
            ADD_FAILURE() << "the copy wrote into the source in round " << round;
            break;
        }
    }
    done = true;
    swapper.join();
    EXPECT_EQ(entries("s"), (std::vector<std::string>{"sub", "sub/low.txt", "top.txt"}));
}

// A tree whose paths are longer than the system takes in one path is
// walked whole: each folder is opened from the one holding it.
TEST_F(FileTreeTest, PathsPastThePathLimitAreWalkedWhole)
{
    constexpr int depth = 40;
    const std::string name(200, 'n');
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("t"))));
    int fd = ::open(path("t").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < depth; ++level) {
        const int file = ::openat(fd, "f.txt", O_CREAT | O_WRONLY, 0666);
        ASSERT_GE(file, 0);
        ASSERT_EQ(::write(file, "x", 1), 1);
        ::close(file);
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0777), 0);
        const int below = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = below;
        ASSERT_GE(fd, 0);
    }
    ::close(fd);
    std::vector<std::string> files;
    EXPECT_TRUE(FileTree::listFiles(path("t"), {}, true, FileTree::Order::InTurn, files));
    EXPECT_EQ(files.size(), std::size_t(depth));
    std::string reason;
    EXPECT_TRUE(FileTree::copy(path("t"), path("c"), FileTree::CopyOptions{}, reason)) << reason;
    files.clear();
    EXPECT_TRUE(FileTree::listFiles(path("c"), {}, true, FileTree::Order::InTurn, files));
    EXPECT_EQ(files.size(), std::size_t(depth));
    EXPECT_TRUE(FileTree::remove(path("t"), reason)) << reason;
    EXPECT_TRUE(FileTree::remove(path("c"), reason)) << reason;
}

// A folder that cannot be listed (here: moved away after its folder was
// listed) fails the walk, the listing and the copy, where it counted as
// empty.
TEST_F(FileTreeTest, AFolderThatCannotBeListedFailsTheWalk)
{
    write("t/x/y/f.txt", "f");
    const auto moveAway = [this](const FileTree::Entry& entry) {
        if (entry.relative == "x")
            ::rename(path("t/x/y").c_str(), path("moved").c_str());
        return FileTree::Step::Go;
    };
    const auto moveBack = [this] { ASSERT_EQ(::rename(path("moved").c_str(), path("t/x/y").c_str()), 0); };
    EXPECT_FALSE(FileTree::walk(path("t"), FileTree::WalkOptions{}, moveAway));
    moveBack();
    FileTree::CopyOptions options;
    options.take = [&](const FileTree::Entry& entry) { return moveAway(entry) == FileTree::Step::Go; };
    std::string reason;
    EXPECT_FALSE(FileTree::copy(path("t"), path("c"), options, reason));
    EXPECT_FALSE(reason.empty());
    moveBack();
}

// Folders each holding two links to the next give each folder below again
// twice as often as the one above: what is given again is bounded, and a
// walk past the bound answers false instead of growing without end.
TEST_F(FileTreeTest, FoldersGivenAgainAreBounded)
{
    constexpr int levels = 16;
    for (int level = 0; level <= levels; ++level) {
        const std::string folder = "l" + std::to_string(level);
        write(folder + "/file.txt", "x");
        if (level < levels) {
            link("l" + std::to_string(level + 1), folder + "/a");
            link("l" + std::to_string(level + 1), folder + "/b");
        }
    }
    FileTree::WalkOptions options;
    options.repeats = FileTree::Repeats::Replay;
    std::size_t given = 0;
    EXPECT_FALSE(FileTree::walk(path("l0"), options, [&](const FileTree::Entry&) {
        ++given;
        return FileTree::Step::Go;
    }));
    EXPECT_LT(given, std::size_t(1) << 20);
    // A few levels are given again whole: the last level's file at each of
    // its 2^4 places.
    std::size_t last = 0;
    EXPECT_TRUE(FileTree::walk(path("l12"), options, [&](const FileTree::Entry& entry) {
        last += entry.kind == FileTree::Kind::File && std::count(entry.relative.begin(), entry.relative.end(), '/') == 4;
        return FileTree::Step::Go;
    }));
    EXPECT_EQ(last, std::size_t(1) << 4);
}
