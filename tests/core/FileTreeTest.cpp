// The file door's walk of folder trees: copies that would meet their own
// copy or write over their source are refused, the destination resolved
// through the nearest folder of it that exists; each folder is met once,
// by device and inode; a tree of any depth is walked without a frame per
// level, a name per level and a bounded number of open folders; removal
// never follows a link; each file of a copy is a save of the door, and a
// copy that stops takes back what it made.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "core/FileTree.h"
#include "core/OutputFile.h"
#include "support/FileDoorTools.h"
#include "support/RunOnStack.h"
#include "core/Sanitizers.h"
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

    /// Every entry of the folder itself (hidden ones included), sorted.
    std::set<std::string> names(const std::string& relative) const
    {
        std::set<std::string> found;
        FileTree::walk(path(relative), FileTree::WalkOptions{}, [&](const FileTree::Entry& entry) {
            if (!entry.relative.empty())
                found.insert(entry.name);
            return entry.relative.empty() ? FileTree::Step::Go : FileTree::Step::Skip;
        });
        return found;
    }
    /// Makes `depth` folders of the name in one another below the folder
    /// (made), each from the one above it, and a file "leaf" of `leaf` in
    /// the deepest; false when that fails.
    bool makeChain(const std::string& relative, int depth, const std::string& name, const std::string& leaf) const
    {
        if (!QDir().mkpath(QString::fromStdString(path(relative))))
            return false;
        int at = ::open(path(relative).c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < depth && at >= 0; ++i) {
            const int next = ::mkdirat(at, name.c_str(), 0700) == 0 ? ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY) : -1;
            ::close(at);
            at = next;
        }
        if (at < 0)
            return false;
        const int file = ::openat(at, "leaf", O_WRONLY | O_CREAT | O_EXCL, 0600);
        const bool written = file >= 0 && ::write(file, leaf.data(), leaf.size()) == ssize_t(leaf.size());
        if (file >= 0)
            ::close(file);
        ::close(at);
        return written;
    }
    /// What the file "leaf" at the bottom of a chain made by `makeChain`
    /// holds, read from the folder above each; "<missing>" when it cannot.
    std::string chainLeaf(const std::string& relative, int depth, const std::string& name) const
    {
        int at = ::open(path(relative).c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < depth && at >= 0; ++i) {
            const int next = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(at);
            at = next;
        }
        const int file = at < 0 ? -1 : ::openat(at, "leaf", O_RDONLY);
        if (at >= 0)
            ::close(at);
        if (file < 0)
            return "<missing>";
        std::string bytes(4096, '\0');
        const ssize_t got = ::read(file, bytes.data(), bytes.size());
        ::close(file);
        bytes.resize(got < 0 ? 0 : std::size_t(got));
        return bytes;
    }

    QTemporaryDir m_dir;
    const std::string m_root = QDir(m_dir.path()).canonicalPath().toStdString();
};

/// Runs the call in a process of its own: its exit status (0 when the call
/// answered true, 1 when false), or 128 and the signal that ended it.
int inChild(const std::function<bool()>& call)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(call() ? 0 : 1);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

/// The peak resident size of the process in KiB, and a fresh start of it
/// at the present size (false where the system refuses).
long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}
/// The peak memory a deep walk may add: a sanitizer keeps what is freed
/// aside for a while (each folder listing's buffer among it).
#if defined(KESTRUNE_SANITIZER)
constexpr long peakBoundKiB = 192 * 1024;
#else
constexpr long peakBoundKiB = 16 * 1024;
#endif

bool restartPeak()
{
    // Huge pages would count two megabytes for each block the walk touches.
    ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && clear.write("5") == 1;
}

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

// Below a held folder a removal takes a name of its own: an absolute path
// or one with an empty part names no folder below it and is refused,
// nothing removed, as the door's other forms below a held folder refuse it.
TEST_F(FileTreeTest, RemovalBelowAHeldFolderTakesOnlyPlainNames)
{
    FileDoor::Folder held;
    std::string reason;
    write("h/abs/x.txt", "x");
    write("h/a/b/y.txt", "y");
    ASSERT_TRUE(held.open(path("h"), reason)) << reason;
    for (const char* relative : {"/abs", "a/", "a//b", "/a/b", "a/./b", "a/../abs", "", "."}) {
        SCOPED_TRACE(relative);
        EXPECT_FALSE(FileTree::remove(held, path("h"), relative, reason));
        EXPECT_NE(reason.find("names no folder below"), std::string::npos) << reason;
        EXPECT_EQ(read("h/abs/x.txt"), "x");
        EXPECT_EQ(read("h/a/b/y.txt"), "y");
    }
    EXPECT_TRUE(FileTree::remove(held, path("h"), "a/b", reason)) << reason;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("h/a/b"))));
    EXPECT_EQ(read("h/abs/x.txt"), "x");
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

// Each file of a tree copy is a save of the file door: a read-only file is
// not replaced, and one replaced keeps its extended attributes and, where
// the user may give them, its owner and group, taking the source's bytes
// and permissions.
TEST_F(FileTreeTest, TreeCopiesReplaceFilesByTheDoorsRules)
{
    write("s/ro.txt", "new");
    write("d/ro.txt", "old");
    ASSERT_EQ(::chmod(path("d/ro.txt").c_str(), 0444), 0);
    std::string reason;
    EXPECT_FALSE(FileTree::copy(path("s"), path("d"), FileTree::CopyOptions{}, reason));
    EXPECT_NE(reason.find("read-only"), std::string::npos) << reason;
    EXPECT_EQ(read("d/ro.txt"), "old");

    write("t/kept.txt", "new");
    ASSERT_EQ(::chmod(path("t/kept.txt").c_str(), 0640), 0);
    write("e/kept.txt", "old");
    ASSERT_EQ(::chmod(path("e/kept.txt").c_str(), 0600), 0);
    const bool attributes = ::setxattr(path("e/kept.txt").c_str(), "user.note", "kept", 4, 0) == 0;
    const bool owners = ::geteuid() == 0;
    if (owners) {
        ASSERT_EQ(::chown(path("e/kept.txt").c_str(), 65534, 65534), 0);
    }
    ASSERT_TRUE(FileTree::copy(path("t"), path("e"), FileTree::CopyOptions{}, reason)) << reason;
    EXPECT_EQ(read("e/kept.txt"), "new");
    struct stat status {};
    ASSERT_EQ(::stat(path("e/kept.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    if (owners) {
        EXPECT_EQ(status.st_uid, 65534u);
        EXPECT_EQ(status.st_gid, 65534u);
    }
    if (attributes) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(path("e/kept.txt").c_str(), "user.note", value, sizeof value), 4);
        EXPECT_EQ(std::string(value), "kept");
    }
}

// A copy killed while it writes a file leaves the save's temporary file (a
// named one where the file system gives no file without a name); the next
// copy into the folder takes it away, as the next save does.
TEST_F(FileTreeTest, AKilledCopysTemporaryFilesGoWithTheNextCopy)
{
    write("s/small.txt", "small");
    ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(path("s/big.bin")), QByteArray(3 << 20, 'b')));
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named temporary files" : "files without a name");
        std::string reason;
        ASSERT_TRUE(FileTree::remove(path("d"), reason)) << reason;
        // Past a file-size limit the system ends the process.
        const int killed = inChild([&] {
            const rlimit size{1 << 20, 1 << 20};
            const rlimit core{0, 0};
            ::setrlimit(RLIMIT_CORE, &core);
            ::setrlimit(RLIMIT_FSIZE, &size);
            OutputFile::setUnnamedFiles(!named);
            std::string why;
            return FileTree::copy(path("s"), path("d"), FileTree::CopyOptions{}, why);
        });
        ASSERT_EQ(killed, 128 + SIGXFSZ);
        std::set<std::string> left = names("d");
        left.erase("small.txt");
        if (named) {
            EXPECT_EQ(left.size(), 1u) << "the killed copy left no temporary file to take away";
        }
        EXPECT_EQ(inChild([&] {
                      OutputFile::setUnnamedFiles(!named);
                      std::string why;
                      return FileTree::copy(path("s"), path("d"), FileTree::CopyOptions{}, why);
                  }),
                  0);
        EXPECT_EQ(names("d"), (std::set<std::string>{"big.bin", "small.txt"}));
        EXPECT_EQ(read("d/big.bin").size(), std::size_t(3 << 20));
    }
}

// A walk keeps a name per level, not the path of each level: a chain of
// folders of long names, whose paths add up to hundreds of megabytes, is
// listed, copied and removed in a few megabytes.
TEST_F(FileTreeTest, ADeepTreeCostsMemoryInProportionToItsDepth)
{
    constexpr int depth = 800;
    const std::string name(250, 'n');
    ASSERT_TRUE(makeChain("t", depth, name, "leaf"));
    const int answer = inChild([&] {
        if (!restartPeak())
            return true;
        const long before = peakKiB();
        std::vector<std::string> files;
        std::string reason;
        const bool done = FileTree::listFiles(path("t"), {}, true, FileTree::Order::FilesFirst, files)
            && files.size() == 1 && FileTree::copy(path("t"), path("c"), FileTree::CopyOptions{}, reason)
            && FileTree::remove(path("t"), reason);
        // The deepest path alone is 200 KB; the paths of every level 80 MB,
        // held several times over.
        return done && peakKiB() - before < peakBoundKiB;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(chainLeaf("c", depth, name), "leaf");
    std::string reason;
    EXPECT_TRUE(FileTree::remove(path("c"), reason)) << reason;
}

// A copy of a chain deeper than the usual limit of open files keeps a
// bounded number of destination folders open, as the walk does for the
// source: copied whole under that limit, listed and removed as well.
TEST_F(FileTreeTest, ADeepCopyKeepsNoDescriptorPerLevel)
{
    constexpr int depth = 1500;
    ASSERT_TRUE(makeChain("t", depth, "a", "bottom"));
    const int answer = inChild([&] {
        const rlimit files{1024, 1024};
        if (::setrlimit(RLIMIT_NOFILE, &files) != 0)
            return false;
        std::vector<std::string> listed;
        std::string reason;
        return FileTree::copy(path("t"), path("c"), FileTree::CopyOptions{}, reason)
            && FileTree::listFiles(path("c"), {}, true, FileTree::Order::InTurn, listed) && listed.size() == 1
            && FileTree::remove(path("t"), reason);
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(chainLeaf("c", depth, "a"), "bottom");
    std::string reason;
    EXPECT_TRUE(FileTree::remove(path("c"), reason)) << reason;
}

// A deep folder with two deep folders in it, under a low limit of open
// files: climbing back from the first, the walk opens that folder again
// from far above it and lets go of the folders it opened on the way, so
// that the second is walked too; listed, copied and removed whole.
TEST_F(FileTreeTest, AFolderOpenedAgainFromFarAboveHoldsNoDescriptorPerLevel)
{
    constexpr int depth = 500;
    ASSERT_TRUE(makeChain("t", depth, "a", "top"));
    std::string fork = "t";
    for (int i = 0; i < depth; ++i)
        fork += "/a";
    ASSERT_TRUE(makeChain(fork + "/x", 100, "a", "one"));
    ASSERT_TRUE(makeChain(fork + "/y", 100, "a", "two"));
    const int answer = inChild([&] {
        const rlimit files{64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &files) != 0)
            return false;
        std::vector<std::string> listed;
        std::string reason;
        return FileTree::listFiles(path("t"), {}, true, FileTree::Order::InTurn, listed) && listed.size() == 3
            && FileTree::copy(path("t"), path("c"), FileTree::CopyOptions{}, reason) && FileTree::remove(path("t"), reason);
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(chainLeaf(fork.replace(0, 1, "c") + "/x", 100, "a"), "one");
    EXPECT_EQ(chainLeaf(fork + "/y", 100, "a"), "two");
    std::string reason;
    EXPECT_TRUE(FileTree::remove(path("c"), reason)) << reason;
}

// A copy that stops at a failure (here the last file of the tree, made a
// FIFO as the copy reaches it) takes back the files it put where nothing
// was and the folders it made, the destination's missing parents
// included; what was there before stays, a file it replaced with the new
// content.
TEST_F(FileTreeTest, ACopyThatStopsTakesBackWhatItMade)
{
    write("s/top.txt", "top");
    write("s/old.txt", "new");
    write("s/sub/in.txt", "in");
    write("s/made/a/b.txt", "b");
    write("s/made/c.txt", "c");
    write("s/last/x.txt", "x");
    std::size_t files = 0;
    FileTree::walk(path("s"), FileTree::WalkOptions{}, [&](const FileTree::Entry& entry) {
        files += entry.kind == FileTree::Kind::File;
        return FileTree::Step::Go;
    });
    // The copy's last file becomes a FIFO as the copy reaches it.
    FileTree::CopyOptions options;
    std::size_t met = 0;
    std::string fifo;
    options.take = [&](const FileTree::Entry& entry) {
        if (entry.kind == FileTree::Kind::File && ++met == files) {
            fifo = entry.path;
            ::unlink(entry.path.c_str());
            ::mkfifo(entry.path.c_str(), 0600);
        }
        return true;
    };
    const auto restore = [&] {
        ::unlink(fifo.c_str());
        write(fifo.substr(m_root.size() + 1), "again");
        met = 0;
    };
    std::string reason;
    EXPECT_FALSE(FileTree::copy(path("s"), path("fresh/deeper/d"), options, reason));
    EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("fresh"))));
    restore();

    write("d/keep.txt", "keep");
    write("d/old.txt", "old");
    write("d/sub/mine.txt", "mine");
    EXPECT_FALSE(FileTree::copy(path("s"), path("d"), options, reason));
    EXPECT_EQ(entries("d"), (std::vector<std::string>{"keep.txt", "old.txt", "sub", "sub/mine.txt"}));
    EXPECT_EQ(read("d/keep.txt"), "keep");
    EXPECT_EQ(read("d/sub/mine.txt"), "mine");
    // Replaced before the failure, or not reached.
    EXPECT_TRUE(read("d/old.txt") == "new" || read("d/old.txt") == "old") << read("d/old.txt");
    restore();

    // A copy that goes on past failures keeps what it copied.
    options.stopAtFailure = false;
    EXPECT_FALSE(FileTree::copy(path("s"), path("g"), options, reason));
    EXPECT_EQ(read("g/top.txt"), "top");
    EXPECT_EQ(read("g/made/a/b.txt"), "b");
}

// A copy whose `take` or `failed` throws, at any of its calls, in a copy
// that stops at a failure or goes on, takes back the files and folders it
// made before the exception reaches the caller; what stood in the
// destination's folder before stays.
TEST_F(FileTreeTest, ACopyWhoseCallbackThrowsTakesBackWhatItMade)
{
    write("s/a.txt", "a");
    write("s/sub/b.txt", "b");
    write("s/sub/deeper/c.txt", "c");
    write("d/keep.txt", "kept");
    struct Case
    {
        const char* name;
        bool failing; // a FIFO in the source, and `failed` throws
        bool stopAtFailure;
    };
    const std::vector<Case> cases{{"take stops", false, true},
                                  {"take goes on", false, false},
                                  {"failed stops", true, true},
                                  {"failed goes on", true, false}};
    for (const Case& test : cases) {
        ::unlink(path("s/sub/pipe").c_str());
        if (test.failing) {
            ASSERT_EQ(::mkfifo(path("s/sub/pipe").c_str(), 0600), 0);
        }
        FileTree::CopyOptions options;
        options.stopAtFailure = test.stopAtFailure;
        int calls = 0;
        int throwAt = 0;
        const auto call = [&] {
            if (++calls == throwAt)
                throw std::runtime_error("thrown");
        };
        if (test.failing)
            options.failed = [&](const FileTree::CopyFailure&) { call(); };
        else
            options.take = [&](const FileTree::Entry&) {
                call();
                return true;
            };
        // The calls a copy makes, the copy then taken away.
        std::string reason;
        EXPECT_EQ(FileTree::copy(path("s"), path("d/new/deeper"), options, reason), !test.failing) << test.name;
        const int total = calls;
        ASSERT_GT(total, 0) << test.name;
        if (QFileInfo::exists(QString::fromStdString(path("d/new")))) {
            ASSERT_TRUE(FileTree::remove(path("d/new"), reason)) << reason;
        }
        ASSERT_EQ(entries("d"), std::vector<std::string>{"keep.txt"}) << test.name;
        for (throwAt = 1; throwAt <= total; ++throwAt) {
            SCOPED_TRACE(std::string(test.name) + ", throwing at call " + std::to_string(throwAt));
            calls = 0;
            const int before = TestSupport::openDescriptors();
            EXPECT_THROW(FileTree::copy(path("s"), path("d/new/deeper"), options, reason), std::runtime_error);
            EXPECT_EQ(TestSupport::openDescriptors(), before) << "a descriptor stayed open";
            EXPECT_EQ(entries("d"), std::vector<std::string>{"keep.txt"});
            EXPECT_EQ(read("d/keep.txt"), "kept");
        }
    }
}

// The folders a copy makes on the way to its destination are made and
// taken back below the folders holding them: a folder swapped for a link
// while the copy runs leads neither the copy nor its take-back outside,
// where a user's empty folder of the same name stays.
TEST_F(FileTreeTest, ACopyTakesBackOnlyTheFoldersItMadeWhateverStandsAtTheirNamesSince)
{
    write("s/a.txt", "a");
    write("s/b.txt", "b");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("d"))));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("elsewhere/new"))));
    // At the copy's last file, that file becomes a FIFO (the copy fails
    // there) and d a link to elsewhere.
    FileTree::CopyOptions options;
    int met = 0;
    options.take = [&](const FileTree::Entry& entry) {
        if (entry.kind == FileTree::Kind::File && ++met == 2) {
            ::unlink(entry.path.c_str());
            ::mkfifo(entry.path.c_str(), 0600);
            EXPECT_EQ(::rename(path("d").c_str(), path("d.away").c_str()), 0);
            link("elsewhere", "d");
        }
        return true;
    };
    std::string reason;
    EXPECT_FALSE(FileTree::copy(path("s"), path("d/new/deeper"), options, reason));
    EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
    EXPECT_EQ(entries("elsewhere"), (std::vector<std::string>{"new"}));
    EXPECT_EQ(entries("d.away"), (std::vector<std::string>{}));

    // A copy that goes on whole after the swap lands wholly in the folders
    // it made, none of it through the link.
    ::unlink(path("d").c_str());
    ASSERT_EQ(::rename(path("d.away").c_str(), path("d").c_str()), 0);
    for (const char* name : {"s/a.txt", "s/b.txt"}) {
        ::unlink(path(name).c_str());
        write(name, "again");
    }
    met = 0;
    options.take = [&](const FileTree::Entry& entry) {
        if (entry.kind == FileTree::Kind::File && ++met == 1) {
            EXPECT_EQ(::rename(path("d").c_str(), path("d.away").c_str()), 0);
            link("elsewhere", "d");
        }
        return true;
    };
    EXPECT_TRUE(FileTree::copy(path("s"), path("d/new/deeper"), options, reason)) << reason;
    EXPECT_EQ(entries("elsewhere"), (std::vector<std::string>{"new"}));
    EXPECT_EQ(entries("d.away"), (std::vector<std::string>{"new", "new/deeper", "new/deeper/a.txt", "new/deeper/b.txt"}));
}

// Names are bytes on every road of the walk, the copy and the removal: a
// newline, bytes that are no UTF-8, a leading dash or space.
TEST_F(FileTreeTest, NamesKeepTheirBytes)
{
    const std::vector<std::string> odd{"-lead", "new\nline", "bad\xff\xfe", " space", "tab\there"};
    std::vector<std::string> expected;
    ASSERT_EQ(::mkdir(path("s").c_str(), 0700), 0);
    for (const std::string& folder : odd) {
        ASSERT_EQ(::mkdir(path("s/" + folder).c_str(), 0700), 0);
        for (const std::string& file : odd) {
            const int fd = ::open(path("s/" + folder + "/" + file).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, "x", 1), 1);
            ::close(fd);
            expected.push_back(folder + "/" + file);
        }
        expected.push_back(folder);
    }
    std::sort(expected.begin(), expected.end());
    std::string reason;
    ASSERT_TRUE(FileTree::copy(path("s"), path("c"), FileTree::CopyOptions{}, reason)) << reason;
    EXPECT_EQ(entries("c"), expected);
    std::vector<std::string> files;
    ASSERT_TRUE(FileTree::listFiles(path("c"), {}, true, FileTree::Order::FilesFirst, files));
    EXPECT_EQ(files.size(), odd.size() * odd.size());
    for (const std::string& file : files) {
        char byte = 0;
        const int fd = ::open(file.c_str(), O_RDONLY);
        EXPECT_TRUE(fd >= 0 && ::read(fd, &byte, 1) == 1 && byte == 'x') << file;
        ::close(fd);
    }
    ASSERT_TRUE(FileTree::remove(path("c/bad\xff\xfe"), reason)) << reason;
    EXPECT_EQ(names("c").count("bad\xff\xfe"), 0u);
    EXPECT_EQ(names("c").size(), odd.size() - 1);
}

// A link in the source back to a folder the copy is in is left out of the
// copy, or fails it with `loopsFail`; the copy otherwise goes on whole.
TEST_F(FileTreeTest, ALinkBackUpIsLeftOutOrFailsTheCopy)
{
    write("src/a.txt", "a");
    write("src/sub/b.txt", "b");
    link("src", "src/sub/back");
    for (const bool loopsFail : {false, true}) {
        SCOPED_TRACE(loopsFail);
        FileTree::CopyOptions options;
        options.loopsFail = loopsFail;
        const std::string to = loopsFail ? "failing" : "copied";
        std::string reason;
        EXPECT_EQ(FileTree::copy(path("src"), path(to), options, reason), !loopsFail) << reason;
        if (loopsFail) {
            EXPECT_FALSE(reason.empty());
        } else {
            EXPECT_EQ(entries(to), (std::vector<std::string>{"a.txt", "sub", "sub/b.txt"}));
        }
    }
}
