// The module saver's pass that moves the textures a module names into the
// folder beside it, on files in a temporary folder.
#include "iray/modules/saver/PostProcessPasses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../../SaverTestFiles.h"
#include "support/FileDoorTools.h"

using namespace Ptv::IRay;
using SaverTest::readAll;
using SaverTest::writeFile;
using Lines = std::vector<std::string>;

namespace {

class MoveTexturesPass : public ::testing::Test
{
protected:
    QString path(const QString& relative) const { return QDir(m_folder.path()).filePath(relative); }
    MDLModuleSaver::PostProcess::Result run(const QString& module, const Lines& lines) const
    {
        return SaverPasses::makeMoveTextures()->run(path(module).toStdString(), lines);
    }

    QTemporaryDir m_folder;
};

TEST_F(MoveTexturesPass, MovesTexturesIntoTheModulesFolder)
{
    writeFile(path("tex/a.png"), "A");
    const auto output = run("mat.mdl", {"t = texture_2d(\"tex/a.png\", gamma),", "u = texture_2d(\"tex/a.png\")",
                                         "l = light_profile(\"tex/a.ies\")", "v = texture_3d(\"tex/a.png\")"});
    EXPECT_EQ(output, (Lines{"t = texture_2d(\"./mat/a.png\", gamma),", "u = texture_2d(\"./mat/a.png\")",
                             "l = light_profile(\"tex/a.ies\")", "v = texture_3d(\"tex/a.png\")"}));
    EXPECT_EQ(readAll(path("mat/a.png")), "A");
    // The 3D texture still names it there.
    EXPECT_EQ(readAll(path("tex/a.png")), "A");
    writeFile(path("tex/b.png"), "B");
    EXPECT_EQ(run("mat.mdl", {"t = texture_2d(\"tex/b.png\")"}), Lines{"t = texture_2d(\"./mat/b.png\")"});
    EXPECT_EQ(readAll(path("mat/b.png")), "B");
    EXPECT_FALSE(QFile::exists(path("tex/b.png")));
}

// A file no reference names at a texture's name in the folder is replaced
// only by the whole copy: a copy whose write fails (here past a file-size
// limit, as on a full disk) fails the pass with its reason and leaves that
// file and the source, and the reference keeps naming the source; without
// the limit the copy replaces it.
TEST_F(MoveTexturesPass, AFailedCopyLeavesTheFileAtItsName)
{
    const std::string texture(64 * 1024, 'T');
    writeFile(path("tex/a.png"), texture);
    writeFile(path("mat/a.png"), "OLD");
    const Lines lines{"t = texture_2d(\"tex/a.png\")"};
    {
        const TestSupport::FileSizeLimit limit(16 * 1024);
        const auto failed = run("mat.mdl", lines);
        EXPECT_FALSE(failed.done());
        EXPECT_EQ(failed.lines, lines);
        EXPECT_NE(failed.failure.value_or("").find("cannot copy the texture '" + path("tex/a.png").toStdString()),
                  std::string::npos)
            << failed.failure.value_or("");
    }
    EXPECT_EQ(readAll(path("mat/a.png")), "OLD");
    EXPECT_EQ(readAll(path("tex/a.png")).size(), texture.size());
    EXPECT_EQ(QDir(path("mat")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"a.png"});
    EXPECT_EQ(run("mat.mdl", lines), Lines{"t = texture_2d(\"./mat/a.png\")"});
    EXPECT_EQ(readAll(path("mat/a.png")).size(), texture.size());
    EXPECT_FALSE(QFile::exists(path("tex/a.png")));
}

// A reference whose parts stand on lines of their own, or apart by blanks
// and comments, moves its texture as a plain one does; one in a comment is
// no reference.
TEST_F(MoveTexturesPass, FindsReferencesAcrossLinesBlanksAndComments)
{
    writeFile(path("tex/a.png"), "A");
    writeFile(path("tex/b.png"), "B");
    const auto output = run("mat.mdl", {"t = texture_2d(", "    \"tex/a.png\", gamma),",
                                         "u = texture_2d /* plain */ (\t\"tex/a.png\"),",
                                         "// v = texture_2d(\"tex/b.png\")", "w = texture_2d", "(", "\"tex/b.png\")"});
    EXPECT_EQ(output, (Lines{"t = texture_2d(", "    \"./mat/a.png\", gamma),",
                             "u = texture_2d /* plain */ (\t\"./mat/a.png\"),", "// v = texture_2d(\"tex/b.png\")",
                             "w = texture_2d", "(", "\"./mat/b.png\")"}));
    EXPECT_EQ(readAll(path("mat/a.png")), "A");
    EXPECT_EQ(readAll(path("mat/b.png")), "B");
    EXPECT_FALSE(QFile::exists(path("tex/a.png")));
    EXPECT_EQ(run("none.mdl", {}), Lines{});
}

// A texture moved into the module's folder takes the place of no file that
// another reference names there, and a file that a reference of another
// kind names stays where it is: every reference names a file after the
// pass, and the file it named before.
TEST_F(MoveTexturesPass, LeavesEveryFileAReferenceNames)
{
    writeFile(path("a.png"), "OUTER");
    writeFile(path("m/a.png"), "INNER");
    writeFile(path("m/a_1.png"), "INNER1");
    writeFile(path("tex/v.png"), "V");
    const auto output = run("m.mdl", {"t = texture_2d(\"a.png\")", "u = texture_2d(\"m/a.png\")",
                                       "w = texture_2d(\"m/a_1.png\")", "v = texture_2d(\"tex/v.png\")",
                                       "c = texture_cube(\"tex/v.png\")"});
    EXPECT_EQ(output, (Lines{"t = texture_2d(\"./m/a_2.png\")", "u = texture_2d(\"./m/a.png\")",
                             "w = texture_2d(\"./m/a_1.png\")", "v = texture_2d(\"./m/v.png\")",
                             "c = texture_cube(\"tex/v.png\")"}));
    EXPECT_EQ(readAll(path("m/a.png")), "INNER");
    EXPECT_EQ(readAll(path("m/a_1.png")), "INNER1");
    EXPECT_EQ(readAll(path("m/a_2.png")), "OUTER");
    EXPECT_FALSE(QFile::exists(path("a.png")));
    EXPECT_EQ(readAll(path("m/v.png")), "V");
    EXPECT_EQ(readAll(path("tex/v.png")), "V");
}

TEST_F(MoveTexturesPass, FolderIsNamedAfterTheFileWithoutItsExtensionAndMadeWithoutTextures)
{
    writeFile(path("b.png"), "B");
    EXPECT_EQ(run("my.mat.mdl", {"texture_2d(\"b.png\")"}), Lines{"texture_2d(\"./my.mat/b.png\")"});
    EXPECT_EQ(readAll(path("my.mat/b.png")), "B");
    EXPECT_FALSE(QFileInfo::exists(path("my")));
    EXPECT_EQ(run("plain.mdl", {"no texture", "texture_2d(\"\")", "texture_2d(\"missing.png\")"}),
              (Lines{"no texture", "texture_2d(\"\")", "texture_2d(\"missing.png\")"}));
    EXPECT_TRUE(QFileInfo(path("plain")).isDir());
}

TEST_F(MoveTexturesPass, KeepsFilesOutsideTheWorkingFolderAndDistinctFilesDistinct)
{
    QTemporaryDir outside;
    const QString userFile = QDir(outside.path()).filePath("a.png");
    writeFile(userFile, "USER");
    writeFile(path("work/x/a.png"), "X");
    writeFile(path("up.png"), "UP");
    const auto output = SaverPasses::makeMoveTextures()->run(
        path("work/m.mdl").toStdString(),
        {"texture_2d(\"" + userFile.toStdString() + "\")", "texture_2d(\"x/a.png\")", "texture_2d(\"../up.png\")"});
    EXPECT_EQ(output, (Lines{"texture_2d(\"./m/a.png\")", "texture_2d(\"./m/a_1.png\")", "texture_2d(\"./m/up.png\")"}));
    // Files of the user stay where they were; the working folder's own
    // texture moved.
    EXPECT_EQ(readAll(userFile), "USER");
    EXPECT_EQ(readAll(path("up.png")), "UP");
    EXPECT_FALSE(QFile::exists(path("work/x/a.png")));
    EXPECT_EQ(readAll(path("work/m/a.png")), "USER");
    EXPECT_EQ(readAll(path("work/m/a_1.png")), "X");
    EXPECT_EQ(readAll(path("work/m/up.png")), "UP");
}

} // namespace
