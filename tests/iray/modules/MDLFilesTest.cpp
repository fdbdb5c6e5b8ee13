/*
 * Runs the module file helpers on real files, links, FIFOs and folder trees, and checks how paths
 * become display paths, database names and distinct file names. Tests that touch the disk each
 * build their own temporary folder, so they share no state. Two helpers make and remove very deep
 * folder chains through directory descriptors; the copy and the listing then walk those chains on
 * a small stack. Refused operations are checked twice, by the returned value and by what is left
 * on disk.
 */
#include <gtest/gtest.h>

#include "iray/modules/MDLFiles.h"
#include "iray/modules/MDLModuleLocation.h"
#include "iray/modules/saver/MDLModuleParser.h"
#include "iray/types/MDLTextureReference.h"

#include "support/RunOnStack.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

using namespace Ptv::IRay;

TEST(MDLFilesTest, ModuleLocations)
{
    // In the third case the backslashes become slashes, the search path C:/mdl/ is cut off despite
    // its closing slash, and nvidia/core_definitions.mdl is left, which gives
    // mdl::nvidia::core_definitions. An axf file drops its folders and everything from the first
    // dot of its name, so Car Paint.rev.axf becomes mdl::axf::Car_Paint. A leading digit turns
    // into X, as in Xd_look.
    const struct
    {
        const char* path;
        // Folders that may be cut from the front of the path. With /a and /a/b both given,
        // /a/b/c.mdl is cut at /a and keeps b/c.mdl.
        std::vector<std::string> searchPaths;
        // A path below none of the search paths is kept whole behind the prefix, hence the double
        // slash before other/x.mdl; the database name skips the empty part.
        const char* displayPath;
        const char* databaseName;
    } cases[] = {
        {"${shader}/base.mdl", {}, "${shader}/base.mdl", "mdl::base"},
        {"C:/mdl/nvidia/core_definitions.mdl", {"C:\\mdl"}, "${shader}/nvidia/core_definitions.mdl",
         "mdl::nvidia::core_definitions"},
        {"C:\\mdl\\nvidia\\core_definitions.mdl", {"C:/mdl/"}, "${shader}/nvidia/core_definitions.mdl",
         "mdl::nvidia::core_definitions"},
        {"/other/x.mdl", {"/mdl"}, "${shader}//other/x.mdl", "mdl::other::x"},
        {"/a/b/c.mdl", {"/a", "/a/b"}, "${shader}/b/c.mdl", "mdl::b::c"},
        {"materials/Car Paint.rev.axf", {}, "${shader}/materials/Car Paint.rev.axf", "mdl::axf::Car_Paint"},
        {"3d look.AXF", {}, "${shader}/3d look.AXF", "mdl::axf::Xd_look"},
        {"a/b", {}, "${shader}/a/b", "mdl::a::b"},
        {"${shader}y.mdr", {}, "${shader}/y.mdr", "mdl::y"},
    };
    for (const auto& c : cases) {
        const MDLModuleLocation location = toModuleLocation(c.path, c.searchPaths);
        EXPECT_EQ(location.path, c.displayPath) << c.path;
        EXPECT_EQ(location.databaseName, c.databaseName) << c.path;
    }
    // A location made from a database name alone has no file path.
    EXPECT_EQ(MDLModuleLocation::fromDatabaseName("mdl::x").path, "");
    EXPECT_EQ(toMDLIdentifier(""), "");
    // The leading underscore becomes X since it can't start the identifier, the hyphen becomes an
    // underscore, and the digit may stay because it isn't first.
    EXPECT_EQ(toMDLIdentifier("_a-b9"), "Xa_b9");
    // Slashes play no part in finding the extension, so a dot in a folder name counts as well.
    EXPECT_EQ(getFileExtension("dir.old/file"), "old/file");
    EXPECT_EQ(getFileExtension("file."), "");
    EXPECT_EQ(getFileExtension("file"), "");
    // A null texture still converts to a value with a type, the 2D texture.
    EXPECT_EQ(convertITypeTexture(nullptr)->getType()->getName().str(), "mdl::texture_2d");
}

// A distinct file name: the name itself or its stem numbered before its
// extensions; with the numbers kept, a name asks only from the number after
// the one it was last given on.
TEST(MDLFilesTest, DistinctFileNames)
{
    // Records each question put to the predicate, so that the number and order of the lookups can
    // be checked as well as the result.
    std::vector<std::string> asked;
    std::set<std::string> taken = {"a.tar.gz", "a_1.tar.gz"};
    const auto isTaken = [&](const std::string& name) {
        asked.push_back(name);
        return taken.count(name) > 0;
    };
    // The plain name and number 1 are taken, so number 2 is given. It goes before the first dot,
    // which keeps tar.gz whole.
    EXPECT_EQ(makeDistinctFileName("a.tar.gz", isTaken), "a_2.tar.gz");
    EXPECT_EQ(makeDistinctFileName("b", isTaken), "b");
    std::unordered_map<std::string, int> tried;
    // Drops the questions of the two calls above, which kept no numbers.
    asked.clear();
    for (const char* expected : {"a_2.tar.gz", "a_3.tar.gz", "a_4.tar.gz"}) {
        const std::string name = makeDistinctFileName("a.tar.gz", isTaken, tried);
        EXPECT_EQ(name, expected);
        // The test marks the name as taken itself, as a caller would by creating the file.
        taken.insert(name);
    }
    // The first round asks three times and the next two once each, five in all. Starting over in
    // each round would take 3 + 4 + 5 = 12.
    EXPECT_EQ(asked, (std::vector<std::string>{"a.tar.gz", "a_1.tar.gz", "a_2.tar.gz", "a_3.tar.gz", "a_4.tar.gz"}));
    EXPECT_EQ(makeDistinctFileName("b", isTaken, tried), "b");
}

TEST(MDLFilesTest, ListingFiles)
{
    QTemporaryDir folder;
    const QString root = folder.path();
    for (const char* name : {"a.MDL", "b.mdl", "c.txt", "sub/d.mdr", "sub/deeper/e.axf", ".hidden/f.mdl"})
        ASSERT_TRUE(TestSupport::writeFile(root + "/" + name, "x"));
    // An entry already in the list shows that the results are appended and don't replace it.
    std::vector<std::string> files = {"kept"};
    ASSERT_TRUE(listFiles(root.toStdString(), {"mdl", "mdr", "axf"}, false, files));
    // Folder order isn't fixed, so the found files are sorted; the entry that was there before
    // stays out of the sort.
    std::sort(files.begin() + 1, files.end());
    // The extension is matched without regard to case, so a.MDL is found by mdl.
    EXPECT_EQ(files, (std::vector<std::string>{"kept", (root + "/a.MDL").toStdString(),
                                               (root + "/b.mdl").toStdString()}));
    files.clear();
    ASSERT_TRUE(listFiles(root.toStdString(), {"mdl", "mdr", "axf"}, true, files));
    // Six files were written and only c.txt has another extension. The file in the hidden folder
    // is counted too.
    EXPECT_EQ(files.size(), 5u);
    files.clear();
    ASSERT_TRUE(listFiles(root.toStdString(), {}, false, files));
    // An empty list of extensions accepts any file: the three directly in the folder.
    EXPECT_EQ(files.size(), 3u);
    // A folder that can't be listed is a failure, unlike one that merely holds no match.
    EXPECT_FALSE(listFiles((root + "/missing").toStdString(), {}, true, files));
    EXPECT_FALSE(listFiles("", {}, true, files));
}

TEST(MDLFilesTest, OnlyRegularFilesAreReadCopiedOrWritten)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    const std::string pipe = root + "/pipe.mdl";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string regular = root + "/regular.mdl";
    ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(regular), "mdl 1.7;\n"));
    const std::string link = root + "/link.mdl";
    ASSERT_EQ(::symlink(regular.c_str(), link.c_str()), 0);

    // A FIFO would block each of these for good, /dev/zero never end.
    for (const std::string& source : {pipe, std::string("/dev/zero")}) {
        // Fresh for each source, so an empty result can't be confused with leftovers.
        std::vector<std::string> lines;
        EXPECT_FALSE(readLines(source, lines)) << source;
        EXPECT_TRUE(lines.empty()) << source;
        // The target doesn't exist yet, so the refusal comes from the kind of the source and not
        // from an existing target.
        EXPECT_FALSE(copyFile(source, root + "/copied.mdl")) << source;
        EXPECT_FALSE(copyRecursively(source, root + "/copied.mdl")) << source;
        EXPECT_TRUE(MDLModuleParser(source).lines().empty()) << source;
    }
    EXPECT_FALSE(fileExists(root + "/copied.mdl"));
    EXPECT_FALSE(writeLines(pipe, {"x"}));
    // A folder holding a FIFO is not copied whole.
    ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(root + "/tree/a.txt"), "a"));
    ASSERT_EQ(::mkfifo((root + "/tree/pipe").c_str(), 0600), 0);
    // One FIFO among regular files is enough to fail the whole copy.
    EXPECT_FALSE(copyRecursively(root + "/tree", root + "/tree-copy"));

    // Links to regular files are followed.
    std::vector<std::string> lines;
    EXPECT_TRUE(readLines(link, lines));
    // The parser gives one line for this text, while readLines adds an empty one after a closing
    // line break.
    EXPECT_EQ(MDLModuleParser(link).lines(), (std::vector<std::string>{"mdl 1.7;"}));
    EXPECT_TRUE(writeLines(link, {"mdl 1.8;"}));
    // Read through the target's own path: the write went through the link and did not put a new
    // file in its place.
    EXPECT_EQ(TestSupport::readFile(QString::fromStdString(regular)), QByteArray("mdl 1.8;"));
    EXPECT_TRUE(copyFile(link, root + "/copied.mdl"));
}

TEST(MDLFilesTest, LinesAndCopies)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    const std::string path = root + "/lines.txt";
    ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(path), "one\ntwo\n"));
    std::vector<std::string> lines;
    ASSERT_TRUE(readLines(path, lines));
    // The closing line break yields an empty last entry. Lines are joined with breaks only between
    // them when written, so this entry is what brings the same bytes back.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", ""}));
    ASSERT_TRUE(writeLines(root + "/copy.txt", lines));
    EXPECT_EQ(TestSupport::readFile(QString::fromStdString(root + "/copy.txt")), QByteArray("one\ntwo\n"));
    EXPECT_FALSE(readLines(root + "/missing.txt", lines));
    // Missing parent folders are not made for the file.
    EXPECT_FALSE(writeLines(root + "/no/folder/x.txt", lines));

    ASSERT_TRUE(makePath(root + "/empty"));
    EXPECT_TRUE(copyRecursively(root + "/empty", root + "/target"));
    // Copying an empty folder succeeds without making the target, so success doesn't promise that
    // the target exists.
    EXPECT_FALSE(dirExists(root + "/target"));
    ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(root + "/tree/sub/x.txt"), "x"));
    EXPECT_TRUE(copyRecursively(root + "/tree", root + "/copied"));
    EXPECT_TRUE(fileExists(root + "/copied/sub/x.txt"));
    EXPECT_FALSE(copyRecursively(root + "/none", root + "/copied"));
    EXPECT_FALSE(copyFile(path, root + "/copy.txt")); // the target exists
    std::string parent;
    ASSERT_TRUE(getParentDirPath(root + "/tree/sub", parent));
    EXPECT_EQ(parent, root + "/tree");
    std::string base;
    ASSERT_TRUE(getBaseName("a/b.c.d", base));
    // The folder is dropped and the name ends at its first dot, not its last.
    EXPECT_EQ(base, "b");
    EXPECT_FALSE(getBaseName("", base));
    EXPECT_TRUE(removeRecursively(root + "/copied"));
    EXPECT_FALSE(dirExists(root + "/copied"));
}

namespace {

/// Makes `depth` folders "a" in one another below the folder, each from the
/// one above it (a path from the root would be walked whole each time).
bool makeChain(const std::string& folder, int depth)
{
    int at = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < depth && at >= 0; ++i) {
        // Either call failing gives -1, which ends the loop and is reported below.
        const int next = ::mkdirat(at, "a", 0700) == 0 ? ::openat(at, "a", O_RDONLY | O_DIRECTORY) : -1;
        ::close(at);
        // Just one folder is held open at a time, whatever the depth.
        at = next;
    }
    // Covers a start folder that couldn't be opened as well as a step that failed.
    if (at < 0)
        return false;
    ::close(at);
    return true;
}

/// Removes a chain made by `makeChain` and the files in it, deepest first,
/// each from the one above it.
void removeChain(const std::string& folder, int depth)
{
    // Keeps a descriptor for each level, because removal goes back up and needs the parent of each
    // folder.
    std::vector<int> folders{::open(folder.c_str(), O_RDONLY | O_DIRECTORY)};
    for (int i = 0; i < depth && folders.back() >= 0; ++i)
        folders.push_back(::openat(folders.back(), "a", O_RDONLY | O_DIRECTORY));
    // The test comes before the decrement, so three entries are visited as 2, 1, 0 and the
    // unsigned index is never used after wrapping.
    for (std::size_t i = folders.size(); i-- > 0;) {
        // Only the last entry can be negative, when the chain is shorter than the depth given or
        // couldn't be opened; the levels above it are still removed.
        if (folders[i] < 0)
            continue;
        ::unlinkat(folders[i], "leaf.txt", 0);
        // The deepest folder has no child. For the others the child was emptied in the pass
        // before, which removing a folder requires.
        if (i + 1 < folders.size())
            ::unlinkat(folders[i], "a", AT_REMOVEDIR);
        ::close(folders[i]);
    }
}

} // namespace

TEST(MDLFilesTest, FolderCopiesTakeAnyDepthAndNeverEnterThemselves)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    // Deeper than a recursion per folder fits the small stack.
    constexpr int depth = 800;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "/tree")));
    ASSERT_TRUE(makeChain(root + "/tree", depth));
    std::string deep = root + "/tree";
    // Each level adds two characters, so 800 levels add 1,600 and the path stays usable in a
    // single call, below the 4,096 bytes Linux allows.
    for (int i = 0; i < depth; ++i)
        deep += "/a";
    ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(deep + "/leaf.txt"), "leaf"));
    ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(root + "/tree/top.txt"), "top"));
    // Starts false and is set on the small stack, so only a copy that reported success can pass.
    bool copied = false;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] { copied = copyRecursively(root + "/tree", root + "/c"); }));
    EXPECT_TRUE(copied);
    std::string copiedLeaf = root + "/c";
    for (int i = 0; i < depth; ++i)
        copiedLeaf += "/a";
    EXPECT_EQ(TestSupport::readFile(QString::fromStdString(copiedLeaf + "/leaf.txt")), QByteArray("leaf"));
    EXPECT_EQ(TestSupport::readFile(QString::fromStdString(root + "/c/top.txt")), QByteArray("top"));
    // The same depth as for making the chain; a smaller one would leave the deeper folders in
    // place. The file top.txt is not touched and goes with the temporary folder.
    removeChain(root + "/tree", depth);
    removeChain(root + "/c", depth);

    // Into itself: refused. A link back to a folder it is in is left out,
    // not copied until the paths run out; a folder linked twice is copied
    // once, where the copy meets it first.
    ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(root + "/ring/x/f.txt"), "f"));
    ASSERT_EQ(::symlink((root + "/ring").c_str(), (root + "/ring/x/back").c_str()), 0);
    // Leaving out the link back is not a failure: the copy reports success and the real file
    // arrives.
    EXPECT_TRUE(copyRecursively(root + "/ring", root + "/ring-copy"));
    EXPECT_EQ(TestSupport::readFile(QString::fromStdString(root + "/ring-copy/x/f.txt")), QByteArray("f"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(root + "/ring-copy/x/back")));
    // The destination lies below the source, so the walk would meet its own output.
    EXPECT_FALSE(copyRecursively(root + "/ring", root + "/ring/x/inside"));
    ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(root + "/shared/s.txt"), "s"));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "/two")));
    ASSERT_EQ(::symlink((root + "/shared").c_str(), (root + "/two/one").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/shared").c_str(), (root + "/two/other").c_str()), 0);
    EXPECT_TRUE(copyRecursively(root + "/two", root + "/two-copy"));
    std::vector<std::string> copiedOnce;
    ASSERT_TRUE(listFiles(root + "/two-copy", {}, true, copiedOnce));
    // Which of the two links received the file depends on the order the folder is read in, so only
    // the count and the content are checked.
    ASSERT_EQ(copiedOnce.size(), 1u);
    EXPECT_EQ(TestSupport::readFile(QString::fromStdString(copiedOnce.front())), QByteArray("s"));
}

// Folders each holding two links to the next (a lattice) are copied once
// each, not once for each road to them; a copy of the lattice that fails
// at its bottom takes back what it made.
TEST(MDLFilesTest, ALatticeOfLinksIsCopiedOnce)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    // Two links per level give 2^12 = 4,096 roads to the last folder. Following each one would
    // copy 8,191 files in all, against 13 when each folder is copied once.
    constexpr int levels = 12;
    // Runs one past the links: folders l0 to l12 exist, and the last has a file but no links.
    for (int level = 0; level <= levels; ++level) {
        const std::string name = root + "/l" + std::to_string(level);
        ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(name + "/file.txt"), "x"));
        if (level < levels) {
            const std::string next = root + "/l" + std::to_string(level + 1);
            // The next folder doesn't exist yet at this point; a symbolic link may be made before
            // its target.
            ASSERT_EQ(::symlink(next.c_str(), (name + "/a").c_str()), 0);
            ASSERT_EQ(::symlink(next.c_str(), (name + "/b").c_str()), 0);
        }
    }
    EXPECT_TRUE(copyRecursively(root + "/l0", root + "/copy"));
    std::vector<std::string> files;
    ASSERT_TRUE(listFiles(root + "/copy", {}, true, files));
    EXPECT_EQ(files.size(), std::size_t(levels + 1));

    // The same lattice was copied just above, so the FIFO at the bottom is the only cause of the
    // failure.
    ASSERT_EQ(::mkfifo((root + "/l" + std::to_string(levels) + "/pipe").c_str(), 0600), 0);
    EXPECT_FALSE(copyRecursively(root + "/l0", root + "/failed"));
    EXPECT_FALSE(dirExists(root + "/failed"));
}

// A copy to a destination reached through a link to the source, where
// nothing is yet, would copy its own copy into itself folder after folder:
// refused before anything is made, as a copy through a link met inside the
// walk is.
TEST(MDLFilesTest, FolderCopiesThroughALinkToTheSourceAreRefused)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(root + "/source/a/b/f.txt"), "f"));
    ASSERT_EQ(::symlink((root + "/source").c_str(), (root + "/alias").c_str()), 0);
    // The first destination has an existing parent. The second has none, so the link must be
    // noticed from the nearest folder that exists. The third goes through the link and back up,
    // and still ends inside the source.
    for (const char* destination : {"/alias/a/b/copy", "/alias/a/new/copy", "/alias/../source/a/copy"}) {
        EXPECT_FALSE(copyRecursively(root + "/source", root + destination)) << destination;
        std::vector<std::string> files;
        ASSERT_TRUE(listFiles(root + "/source", {}, true, files));
        // The source must hold its one file and no other after each refusal.
        EXPECT_EQ(files, std::vector<std::string>{root + "/source/a/b/f.txt"}) << destination;
        // The listing gives files only, so a folder left behind empty needs a check of its own.
        EXPECT_FALSE(dirExists(root + "/source/a/b/copy")) << destination;
        EXPECT_FALSE(dirExists(root + "/source/a/new")) << destination;
    }
}

// Folders 1,500 deep are listed on the small stack, each folder's files
// before those of its subfolders.
TEST(MDLFilesTest, ListingTakesAnyDepth)
{
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    constexpr int depth = 1500;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "/tree")));
    ASSERT_TRUE(makeChain(root + "/tree", depth));
    std::string deep = root + "/tree";
    // The 1,500 levels add 3,000 characters, which still fits the path limit of Linux for the file
    // written below.
    for (int i = 0; i < depth; ++i)
        deep += "/a";
    ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(deep + "/leaf.txt"), "leaf"));
    ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(root + "/tree/top.txt"), "top"));
    bool listed = false;
    std::vector<std::string> files;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] { listed = listFiles(root + "/tree", {"txt"}, true, files); }));
    EXPECT_TRUE(listed);
    // Compared without sorting, since the order is part of the promise: top.txt lies in the
    // outermost folder and must come before the leaf.
    EXPECT_EQ(files, (std::vector<std::string>{root + "/tree/top.txt", deep + "/leaf.txt"}));
    removeChain(root + "/tree", depth);
}
