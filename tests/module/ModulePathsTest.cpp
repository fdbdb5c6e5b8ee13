#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "module/ModulePaths.h"
#include "support/RunOnStack.h"

namespace {

using namespace Ptv::Module;

std::string pathsTestWrite(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path.toStdString();
}

QByteArray pathsTestRead(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(ModulePathsTest, PathTexts)
{
    const struct
    {
        const char* path;
        const char* directory;
        bool inside;
    } cases[] = {
        {"C:/lib/mod.mdl", "C:/lib", true},
        {"C:/lib/mod.mdl", "C:/lib/", true},
        {"C:/lib", "C:/lib", true},
        {"C:/library/x", "C:/lib", false},
        {"c:/lib/x", "C:/lib", false},
        {"C:\\lib\\x", "C:\\lib", false},
        {"", "", true},
        {"/x", "", true},
        {"x", "", false},
        {"/lib/../etc/x", "/lib", false},
        {"/lib/./a/../b", "/lib", true},
        {"/lib/a/../../lib/b", "/lib", true},
        {"/lib/..", "/lib", false},
        {"/x", "/lib/..", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPathInside(c.path, c.directory), c.inside) << c.path << " in " << c.directory;

    EXPECT_EQ(cleanPathText("/a/./b//c/../d/"), "/a/b/d");
    EXPECT_EQ(cleanPathText("/../x"), "/x");
    EXPECT_EQ(cleanPathText("../x/./y"), "../x/y");
    EXPECT_EQ(cleanPathText("C:/../x"), "C:/x");
    EXPECT_EQ(cleanPathText("a/.."), ".");

    EXPECT_EQ(fileSuffix("x.tar.gz"), "gz");
    EXPECT_EQ(fileSuffix("x"), "");
    EXPECT_EQ(fileSuffix("x."), "");
    EXPECT_EQ(fileSuffix("dir.old/file"), "old/file");
    std::string out = "kept";
    EXPECT_FALSE(absoluteFilePath(out, ""));
    EXPECT_FALSE(fileName(out, ""));
    EXPECT_FALSE(absoluteFilePathInDir(out, "", "x"));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(absoluteFilePath(out, "a/b.mdl"));
    EXPECT_EQ(out, currentPath() + "/a/b.mdl");
    EXPECT_TRUE(baseName(out, "C:/dir/x.tar.gz"));
    EXPECT_EQ(out, "x");
    EXPECT_TRUE(fileName(out, "C:/dir/x.tar.gz"));
    EXPECT_EQ(out, "x.tar.gz");
    EXPECT_TRUE(absoluteFilePathInDir(out, "/lib", "m.mdl"));
    EXPECT_EQ(out, "/lib/m.mdl");
    EXPECT_TRUE(absoluteDirPath(out, "/lib/sub/m.mdl"));
    EXPECT_EQ(out, "/lib/sub");
    const QTemporaryDir temp;
    const std::string missingParent = temp.path().toStdString() + "/missing/child";
    EXPECT_TRUE(parentDirPath(out, missingParent));
    EXPECT_EQ(out, missingParent);
    EXPECT_TRUE(parentDirPath(out, temp.path().toStdString() + "/."));
    EXPECT_EQ(out, QFileInfo(temp.path()).absolutePath().toStdString());
}

TEST(ModulePathsTest, LinesAndCopies)
{
    const QTemporaryDir temp;
    const QString root = temp.path();
    const std::string ab = pathsTestWrite(root + "/ab.txt", "a\nb\n");
    std::list<std::string> lines{"before"};
    EXPECT_TRUE(readLines(lines, ab));
    EXPECT_EQ(lines, (std::list<std::string>{"before", "a", "b", ""}));
    std::list<std::string> none;
    EXPECT_FALSE(readLines(none, (root + "/missing").toStdString()));
    EXPECT_FALSE(readLines(none, ""));
    EXPECT_TRUE(none.empty());

    const std::string written = (root + "/written.txt").toStdString();
    EXPECT_TRUE(writeLines(written, {"a", "b"}));
    EXPECT_EQ(pathsTestRead(written), "a\nb");
    EXPECT_TRUE(writeLines(written, {}));
    EXPECT_EQ(pathsTestRead(written), "");
    EXPECT_FALSE(writeLines("", {"a"}));
    // A file that cannot be written keeps its old content.
    EXPECT_TRUE(writeLines(written, {"old"}));
    EXPECT_FALSE(writeLines((root + "/no/such/dir/f.txt").toStdString(), {"x"}));
    EXPECT_EQ(pathsTestRead(written), "old");

    // Files: copyFile refuses an existing destination, copyRecursively
    // replaces it.
    const std::string target = pathsTestWrite(root + "/target.txt", "target");
    EXPECT_FALSE(copyFile(ab, target));
    EXPECT_EQ(pathsTestRead(target), "target");
    EXPECT_TRUE(copyRecursively(ab, target));
    EXPECT_EQ(pathsTestRead(target), "a\nb\n");
    // A source that cannot be read leaves the destination as it was.
    EXPECT_FALSE(copyRecursively((root + "/missing.txt").toStdString(), target));
    EXPECT_EQ(pathsTestRead(target), "a\nb\n");

    // Trees; an empty source directory creates nothing.
    QDir(root).mkpath("empty");
    EXPECT_TRUE(copyRecursively((root + "/empty").toStdString(), (root + "/emptyCopy").toStdString()));
    EXPECT_FALSE(dirExists((root + "/emptyCopy").toStdString()));
    pathsTestWrite(root + "/tree/a.mdl", "A");
    pathsTestWrite(root + "/tree/sub/.hidden.mdl", "H");
    EXPECT_TRUE(copyRecursively((root + "/tree").toStdString(), (root + "/copy").toStdString()));
    EXPECT_EQ(pathsTestRead((root + "/copy/a.mdl").toStdString()), "A");
    EXPECT_EQ(pathsTestRead((root + "/copy/sub/.hidden.mdl").toStdString()), "H");
    // Into its own tree: refused, nothing created.
    EXPECT_FALSE(copyRecursively((root + "/tree").toStdString(), (root + "/tree/sub/again").toStdString()));
    EXPECT_FALSE(dirExists((root + "/tree/sub/again").toStdString()));
    EXPECT_FALSE(copyRecursively((root + "/tree").toStdString(), (root + "/tree/../tree").toStdString()));

    EXPECT_TRUE(makePath((root + "/made/deep").toStdString()));
    EXPECT_TRUE(dirExists((root + "/made/deep").toStdString()));
    EXPECT_TRUE(removeDirRecursively((root + "/made").toStdString()));
    EXPECT_FALSE(dirExists((root + "/made").toStdString()));
    EXPECT_TRUE(removeFile(target));
    EXPECT_FALSE(fileExists(target));
    EXPECT_FALSE(fileExists(""));
}

// A folder whose name is no UTF-8 is listed by its bytes: decoded into a
// text, it named another folder, and the listing found nothing there.
TEST(ModulePathsTest, AListingKeepsTheBytesOfTheFolderName)
{
    const QTemporaryDir temp;
    const std::string folder = QFile::encodeName(temp.path()).toStdString() + "/mod\xff\xfeules";
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    const std::string file = folder + "/a.mdl";
    std::FILE* made = std::fopen(file.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    std::vector<std::string> files;
    EXPECT_TRUE(listFiles(files, folder, {"mdl"}, true));
    EXPECT_EQ(files, std::vector<std::string>{file});
}

TEST(ModulePathsTest, Listings)
{
    const QTemporaryDir temp;
    const QString root = temp.path();
    pathsTestWrite(root + "/a.mdl", "");
    pathsTestWrite(root + "/B.MDL", "");
    pathsTestWrite(root + "/notes.txt", "");
    pathsTestWrite(root + "/sub/c.mdl", "");
    pathsTestWrite(root + "/.hidden/d.mdl", "");
    pathsTestWrite(root + "/nodot/e.mdl", "");
    std::vector<std::string> files{"kept"};
    EXPECT_FALSE(listFiles(files, (root + "/missing").toStdString(), {}, true));
    EXPECT_FALSE(listFiles(files, "", {}, true));
    EXPECT_EQ(files, std::vector<std::string>{"kept"});

    files.clear();
    EXPECT_TRUE(listFiles(files, root.toStdString(), {}, false));
    EXPECT_EQ(files.size(), 3u);
    files.clear();
    EXPECT_TRUE(listFiles(files, root.toStdString(), {"mdl"}, true));
    std::sort(files.begin(), files.end());
    const std::string r = root.toStdString();
    EXPECT_EQ(files, (std::vector<std::string>{r + "/.hidden/d.mdl", r + "/B.MDL", r + "/a.mdl",
                                               r + "/nodot/e.mdl", r + "/sub/c.mdl"}));

    // A link back to an ancestor is followed once, not forever.
    std::error_code error;
    std::filesystem::create_directory_symlink(r, r + "/sub/loop", error);
    ASSERT_FALSE(error) << error.message();
    files.clear();
    EXPECT_TRUE(listFiles(files, r, {"mdl"}, true));
    EXPECT_EQ(files.size(), 5u);
    EXPECT_TRUE(copyRecursively(r + "/sub", r + "/../" + QFileInfo(root).fileName().toStdString() + "-copy"));
    removeDirRecursively(r + "-copy");
}

// A copy into the source's parent would put the source's subfolder of the
// same name over the source; one into a folder that does not exist yet,
// under a link back into the source, would copy the copy into itself
// folder after folder. Both are refused, and the source stays whole.
TEST(ModulePathsTest, CopiesThatWouldMeetTheirSourceAreRefused)
{
    const QTemporaryDir temp;
    const QString root = temp.path();
    pathsTestWrite(root + "/outer/outer/f.txt", "inner");
    pathsTestWrite(root + "/outer/sub/g.txt", "g");
    const std::string r = root.toStdString();
    std::error_code error;
    std::filesystem::create_directory_symlink(r + "/outer", r + "/alias", error);
    ASSERT_FALSE(error) << error.message();
    const struct
    {
        std::string destination;
        const char* why;
    } cases[] = {
        {r, "the source's parent"},
        {r + "/alias/sub/copy", "a new folder under a link back into the source"},
        {r + "/alias/sub/new/copy", "new folders under a link back into the source"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(copyRecursively(r + "/outer", c.destination)) << c.why;
        EXPECT_EQ(pathsTestRead(r + "/outer/outer/f.txt"), "inner") << c.why;
        EXPECT_EQ(pathsTestRead(r + "/outer/sub/g.txt"), "g") << c.why;
        EXPECT_FALSE(dirExists(r + "/outer/sub/copy")) << c.why;
        EXPECT_FALSE(dirExists(r + "/outer/sub/new")) << c.why;
    }
}

// A tree one folder per level, as deep as a path of the file system can go
// (each level adds two bytes to it): copying it, listing its files and
// removing it walk it on the small stack, a folder's own files listed
// before those below it.
TEST(ModulePathsTest, DeepTreesAreWalkedWithoutAFramePerLevel)
{
    const QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    // Room for the copy's root and for a file name at the deepest level.
    const std::size_t levels = (3800 - root.size()) / 2;
    std::string deepest = root + "/t";
    std::vector<std::string> expected;
    for (std::size_t level = 0; level < levels; ++level) {
        deepest += "/d";
        if (level % 500 == 0)
            expected.push_back(deepest + "/f.mdl");
    }
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(deepest)));
    for (const std::string& file : expected)
        pathsTestWrite(QString::fromStdString(file), "F");
    pathsTestWrite(QString::fromStdString(root + "/t/top.mdl"), "T");
    expected.insert(expected.begin(), root + "/t/top.mdl");

    bool copied = false;
    bool listed = false;
    bool removed = false;
    std::vector<std::string> files;
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        copied = copyRecursively(root + "/t", root + "/c");
        listed = listFiles(files, root + "/t", {"mdl"}, true);
        removed = removeDirRecursively(root + "/t");
    }));
    EXPECT_TRUE(copied);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(removed);
    EXPECT_FALSE(dirExists(root + "/t"));
    EXPECT_EQ(files, expected);
    for (std::string file : expected) {
        const QByteArray content = file == expected.front() ? "T" : "F";
        file.replace(root.size() + 1, 1, "c");
        EXPECT_EQ(pathsTestRead(file), content) << file.size();
    }
}

} // namespace

// A folder whose name is not UTF-8 is removed by its own bytes, never by
// the name a QString would make of them (the replacement character).
TEST(ModulePathsTest, RemovalKeepsTheBytesOfTheName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = QDir(dir.path()).canonicalPath().toStdString();
    const std::string raw = root + "/data\xff";
    const std::string replaced = root + "/data\xef\xbf\xbd";
    for (const std::string& folder : {raw, replaced}) {
        std::filesystem::create_directories(folder + "/sub");
        std::filesystem::path file(folder + "/sub/f.txt");
        FILE* out = std::fopen(file.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs("f", out);
        std::fclose(out);
    }
    EXPECT_TRUE(removeDirRecursively(raw));
    EXPECT_FALSE(std::filesystem::exists(raw));
    EXPECT_TRUE(std::filesystem::exists(replaced + "/sub/f.txt"));
}

// Only a folder is removed: a file, or a link (to a file, to a folder, to
// nothing) given as the folder answers false and stays; nothing there is
// done.
TEST(ModulePathsTest, RemovalRefusesWhatIsNoFolder)
{
    const QTemporaryDir temp;
    const std::string r = temp.path().toStdString();
    pathsTestWrite(QString::fromStdString(r + "/file.txt"), "f");
    pathsTestWrite(QString::fromStdString(r + "/folder/in.txt"), "i");
    std::error_code error;
    std::filesystem::create_symlink(r + "/file.txt", r + "/to-file", error);
    std::filesystem::create_directory_symlink(r + "/folder", r + "/to-folder", error);
    std::filesystem::create_symlink(r + "/none", r + "/to-nothing", error);
    ASSERT_FALSE(error) << error.message();
    for (const char* name : {"file.txt", "to-file", "to-folder", "to-nothing"}) {
        EXPECT_FALSE(removeDirRecursively(r + "/" + name)) << name;
        EXPECT_TRUE(std::filesystem::is_symlink(r + "/" + name) || std::filesystem::exists(r + "/" + name)) << name;
    }
    EXPECT_EQ(pathsTestRead(r + "/file.txt"), "f");
    EXPECT_EQ(pathsTestRead(r + "/folder/in.txt"), "i");
    EXPECT_TRUE(removeDirRecursively(r + "/missing"));
}

// A tree copy that fails (a FIFO at the bottom of a chain, reached after
// every folder above it was made) takes back what it made: the
// destination is as it was.
TEST(ModulePathsTest, AFailedTreeCopyTakesBackWhatItMade)
{
    const QTemporaryDir temp;
    const std::string r = temp.path().toStdString();
    pathsTestWrite(QString::fromStdString(r + "/target/kept.txt"), "k");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(r + "/source/a/b/c")));
    ASSERT_EQ(::mkfifo((r + "/source/a/b/c/pipe").c_str(), 0600), 0);
    EXPECT_FALSE(copyRecursively(r + "/source", r + "/target/new"));
    EXPECT_FALSE(std::filesystem::exists(r + "/target/new"));
    EXPECT_FALSE(copyRecursively(r + "/source", r + "/target"));
    EXPECT_FALSE(std::filesystem::exists(r + "/target/a"));
    EXPECT_EQ(pathsTestRead(r + "/target/kept.txt"), "k");
}

// A tree copy keeps every name's bytes: a newline, bytes that are no UTF-8,
// a leading dash.
TEST(ModulePathsTest, TreeCopiesKeepTheBytesOfNames)
{
    const QTemporaryDir temp;
    const std::string r = QDir(temp.path()).canonicalPath().toStdString();
    const std::vector<std::string> names{"-dash", "new\nline", "bad\xff"};
    ASSERT_EQ(::mkdir((r + "/source").c_str(), 0700), 0);
    for (const std::string& folder : names) {
        ASSERT_EQ(::mkdir((r + "/source/" + folder).c_str(), 0700), 0);
        for (const std::string& file : names) {
            std::FILE* out = std::fopen((r + "/source/" + folder + "/" + file).c_str(), "w");
            ASSERT_NE(out, nullptr);
            std::fputs(file.c_str(), out);
            std::fclose(out);
        }
    }
    ASSERT_TRUE(copyRecursively(r + "/source", r + "/copy"));
    for (const std::string& folder : names) {
        for (const std::string& file : names) {
            std::FILE* in = std::fopen((r + "/copy/" + folder + "/" + file).c_str(), "r");
            ASSERT_NE(in, nullptr) << folder << "/" << file;
            char text[32] = {};
            EXPECT_EQ(std::fread(text, 1, sizeof text - 1, in), file.size());
            std::fclose(in);
            EXPECT_EQ(std::string(text), file);
        }
    }
    EXPECT_TRUE(removeDirRecursively(r + "/copy/bad\xff"));
    EXPECT_FALSE(std::filesystem::exists(r + "/copy/bad\xff"));
    EXPECT_TRUE(std::filesystem::exists(r + "/copy/-dash/bad\xff"));
}
