// The module saver on the renderer SDK stand-in: saving a module through
// its working folder and the passes, the working folder's name and
// removal, failures that leave the target as it was, the element export's
// codes, and the naming and backup helpers.
#include "MDLFixtures.h"
#include "SaverTestFiles.h"

#include "iray/modules/MDLFiles.h"
#include "iray/modules/saver/MDLModuleSaver.h"
#include "iray/modules/saver/ModuleTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Ptv::IRay;
using SaverTest::readAll;
using SaverTest::writeFile;
using Lines = std::vector<std::string>;

namespace {

// Saving drops the annotation block with the empty description and redirects the texture path,
// while the element export has to give this text back unchanged. Both expectations below depend on
// its exact line breaks.
const char* const SavedModuleSource = "mdl 1.7;\n"
                                      "import ::anno::*;\n"
                                      "import ::tex::*;\n"
                                      "export float tint(\n"
                                      "    texture_2d t = texture_2d(\"tex/a.png\", ::tex::gamma_default)\n"
                                      "    [[\n"
                                      "        ::anno::description(\"\")\n"
                                      "    ]]\n"
                                      ") = 0.0;\n";


// Sources live in the search folder of the base fixture, and what is saved goes to a second
// temporary folder, so a listing of the target shows just what the saver left there.
class MDLModuleSaverTest : public RendererTest::MDLFixture
{
protected:
    QString out(const QString& relative) const { return QDir(m_target.path()).filePath(relative); }
    MDLModule::SPtr savedModule()
    {
        // Resources of the module are looked up beside it.
        m_folder.write("saved/tex/a.png", "PNG");
        return importModule("saved/m.mdl", SavedModuleSource);
    }

    QTemporaryDir m_target;
};

} // namespace

TEST_F(MDLModuleSaverTest, SaveWritesTheRewrittenModuleAndItsTextures)
{
    const auto module = savedModule();
    ASSERT_TRUE(module);
    MDLModuleSaver saver(&context(), true);
    ASSERT_TRUE(saver.save(module, out("out/m.mdl").toStdString()));
    const std::string text = readAll(out("out/m.mdl"));
    // The block held nothing but the empty description, so its brackets go as well. The texture
    // moves into a folder named after the module file, which turns "tex/a.png" into "./m/a.png".
    EXPECT_EQ(text, "mdl 1.7;\n"
                    "import ::anno::*;\n"
                    "import ::tex::*;\n"
                    "export float tint(\n"
                    "    texture_2d t = texture_2d(\"./m/a.png\", ::tex::gamma_default)\n"
                    ") = 0.0;\n");
    EXPECT_EQ(readAll(out("out/m/a.png")), "PNG");
    // The working folder is gone; the module's own files stay.
    EXPECT_EQ(QDir(out("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"m", "m.mdl"}));
    EXPECT_EQ(readAll(QString::fromStdString(m_folder.filePath("saved/tex/a.png"))), "PNG");
}

TEST_F(MDLModuleSaverTest, WorkingFolderTakesTheFirstFreeName)
{
    // The plain name .temp is taken and so is .temp_0, where the numbering starts, which leaves
    // .temp_1 as the first free one.
    QDir().mkpath(out(".temp"));
    QDir().mkpath(out(".temp_0"));
    const std::string working = MDLModuleSaver::makeTemporaryFilePath(out("m.mdl").toStdString());
    // The call creates the folder but returns the path of the module file inside it.
    EXPECT_EQ(QString::fromStdString(working), QDir::cleanPath(out(".temp_1/m.mdl")));
    EXPECT_TRUE(QFileInfo(out(".temp_1")).isDir());
    // Removed so that the name is free again for the save below, and a .temp_1 found after it
    // could only be a leftover of that save.
    QDir(out(".temp_1")).removeRecursively();

    const auto module = savedModule();
    ASSERT_TRUE(module);
    ASSERT_TRUE(MDLModuleSaver(&context(), false).save(module, out("m.mdl").toStdString()));
    EXPECT_FALSE(QFileInfo::exists(out(".temp_1")));
    // Clean-up is limited to the saver's own folder: the two that were there before must survive,
    // as they may belong to another save.
    EXPECT_TRUE(QFileInfo(out(".temp")).isDir());
    EXPECT_TRUE(QFileInfo(out(".temp_0")).isDir());
    EXPECT_EQ(MDLModuleSaver::makeTemporaryFilePath(""), "");
}

TEST_F(MDLModuleSaverTest, FailuresReportFalseAndKeepThePreviousTarget)
{
    MDLModuleSaver saver(&context(), false);
    // A null module is refused before a working folder is made, so the target folder stays empty.
    EXPECT_FALSE(saver.save(nullptr, out("m.mdl").toStdString()));
    // The listing includes hidden entries because a leading dot hides .temp on Unix, and a
    // leftover would otherwise go unnoticed.
    EXPECT_TRUE(QDir(m_target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // The built-ins have no source text: the export fails and its working
    // folder stays.
    writeFile(out("m.mdl"), "old");
    EXPECT_FALSE(saver.save(modules()->getBuiltinsModule(), out("m.mdl").toStdString()));
    EXPECT_TRUE(QFileInfo(out(".temp")).isDir());
    EXPECT_EQ(readAll(out("m.mdl")), "old");
}

TEST_F(MDLModuleSaverTest, UnreadableOrMalformedWorkingCopiesAreRefused)
{
    const MDLModuleSaver saver(&context(), false);
    EXPECT_FALSE(saver.processWorkingCopy(out("missing/m.mdl").toStdString()));
    // The x makes the version in the first line unreadable as a number, and the copy is refused
    // although the rest is well formed.
    writeFile(out("w/m.mdl"), "mdl 1.x;\nexport float f() = 0.0;\n");
    EXPECT_FALSE(saver.processWorkingCopy(out("w/m.mdl").toStdString()));
    writeFile(out("w/ok.mdl"), "mdl 1.7;\nfloat f()\n[[\n]] = 0.0;\n");
    EXPECT_TRUE(saver.processWorkingCopy(out("w/ok.mdl").toStdString()));
    // The copy is rewritten in place. The empty block is cut from its opening to its closing
    // brackets, and the blank that stood before the equals sign stays, so the last line now starts
    // with it.
    EXPECT_EQ(readAll(out("w/ok.mdl")), "mdl 1.7;\nfloat f()\n = 0.0;\n");
}

TEST_F(MDLModuleSaverTest, TransferReplacesFilesWholeAndTheModuleLast)
{
    // The folder that holds the working module is what gets transferred: its files land beside the
    // target module under the same relative paths.
    writeFile(out("work/.temp/m.mdl"), "new module");
    writeFile(out("work/.temp/m/a.png"), "new texture");
    writeFile(out("target/m.mdl"), "old module");
    ASSERT_TRUE(MDLModuleSaver::transferTemporaryFolder(out("work/.temp/m.mdl").toStdString(),
                                                        out("target/m.mdl").toStdString()));
    EXPECT_EQ(readAll(out("target/m.mdl")), "new module");
    // The folder target/m did not exist before, so the transfer has to create it.
    EXPECT_EQ(readAll(out("target/m/a.png")), "new texture");
    EXPECT_FALSE(QFileInfo::exists(out("work/.temp")));

    // A resource that cannot be written stops the transfer before the
    // module: the previous module stays whole.
    writeFile(out("work/.temp/m.mdl"), "newer module");
    writeFile(out("work/.temp/b.ies"), "profile");
    // A folder with the name of the file blocks the write, which makes the failure repeatable
    // without changing permissions.
    QDir().mkpath(out("target/b.ies"));
    EXPECT_FALSE(MDLModuleSaver::transferTemporaryFolder(out("work/.temp/m.mdl").toStdString(),
                                                         out("target/m.mdl").toStdString()));
    // Had the module gone first, "newer module" would now stand here and could refer to a profile
    // that never arrived.
    EXPECT_EQ(readAll(out("target/m.mdl")), "new module");
    // The working folder goes after a failed transfer too, in contrast to a failed export, which
    // leaves it behind.
    EXPECT_FALSE(QFileInfo::exists(out("work/.temp")));
    EXPECT_FALSE(MDLModuleSaver::transferTemporaryFolder("", out("target/m.mdl").toStdString()));
}

TEST_F(MDLModuleSaverTest, ElementExportCodes)
{
    const auto module = savedModule();
    ASSERT_TRUE(module);
    // The export does not create the folder of its file. With e missing it returns 7, and the same
    // call returns 0 once the folder exists.
    EXPECT_EQ(exportElement(&context(), out("e/m.mdl").toStdString(), module->getDatabaseName()), 7);
    QDir().mkpath(out("e"));
    EXPECT_EQ(exportElement(&context(), out("e/m.mdl").toStdString(), module->getDatabaseName()), 0);
    // The passes of the saver do not run here: the empty description and the path "tex/a.png" are
    // still in the text.
    EXPECT_EQ(readAll(out("e/m.mdl")), SavedModuleSource);
    m_sink->clear();
    EXPECT_EQ(exportElement(&context(), out("e/x.mdl").toStdString(), "mdl::nothing"), 7);
    EXPECT_TRUE(m_sink->contains("there is no element named 'mdl::nothing'", 2));
    // An empty list of elements is an error as well and must not leave an empty file behind.
    EXPECT_EQ(exportElements(&context(), out("e/y.mdl").toStdString(), {}), 7);
    EXPECT_FALSE(QFileInfo::exists(out("e/y.mdl")));
    // A null context has a code of its own, 1, apart from the 7 of the other failures.
    EXPECT_EQ(exportElement(nullptr, out("e/z.mdl").toStdString(), module->getDatabaseName()), 1);
}

TEST_F(MDLModuleSaverTest, MaterialNamesAreFixedAndLogged)
{
    const MDLModuleSaver saver(&context(), false);
    std::vector<std::string> names = {"", "1st coat", "a b", "ok"};
    m_sink->clear();
    saver.fixMaterialNames(names);
    // An empty name becomes "material", a leading digit gets "material_" put in front, and blanks
    // turn into underscores. "1st coat" needs both of the last two.
    EXPECT_EQ(names, (std::vector<std::string>{"material", "material_1st_coat", "a_b", "ok"}));
    EXPECT_TRUE(m_sink->contains("Fix material name from '1st coat' to 'material_1st_coat'", 1));
    names = {"x", "x", "x"};
    m_sink->clear();
    saver.fixMaterialNames(names);
    // Of three equal names the last one stays plain. The first becomes "x_1", and the second ends
    // as "x_1_2", built on the suffixed name, and not as "x_2".
    EXPECT_EQ(names, (std::vector<std::string>{"x_1", "x_1_2", "x"}));
    EXPECT_TRUE(m_sink->contains("Fix material name from 'x' to 'x_1'", 1));
    EXPECT_TRUE(m_sink->contains("Fix material name from 'x' to 'x_1_2'", 1));
}

// These helpers need no renderer, so the test does without the fixture and its start-up.
TEST(MDLModuleSaverHelpers, BackupsTextsAndNumbers)
{
    QTemporaryDir folder;
    const std::string path = QDir(folder.path()).filePath("m.mdl").toStdString();
    ASSERT_TRUE(writeLines(path, {"mdl 1.7;", "a"}));
    {
        ModuleTextFile file(path);
        ASSERT_TRUE(file.isRead());
        file.lines.push_back("b");
        // A named backup goes to a file beside the original, with the name and .bak appended, and
        // leaves the original alone. With an empty name, as below, the lines go to the original
        // path itself.
        file.writeBackup("CleanAnnotations");
        EXPECT_EQ(readAll(QString::fromStdString(path + ".CleanAnnotations.bak")), "mdl 1.7;\na\nb");
        EXPECT_EQ(readAll(QString::fromStdString(path)), "mdl 1.7;\na");
        file.writeBackup("");
        EXPECT_EQ(readAll(QString::fromStdString(path)), "mdl 1.7;\na\nb");
        // Added after the last explicit write, so "c" can reach the disk only through the
        // destructor at the end of this block.
        file.lines.push_back("c");
    }
    // The file writes its lines back when it ends.
    EXPECT_EQ(readAll(QString::fromStdString(path)), "mdl 1.7;\na\nb\nc");

    std::string text = "a.b.a";
    // The replacement contains the text searched for, so the search has to go on behind each
    // insertion. Starting again at the same place would never end.
    EXPECT_TRUE(MDLModuleSaver::replaceAll(text, "a", "aa"));
    EXPECT_EQ(text, "aa.b.aa");
    // An empty search text would match at every position, so it is refused like one that does not
    // occur.
    EXPECT_FALSE(MDLModuleSaver::replaceAll(text, "", "x"));
    EXPECT_FALSE(MDLModuleSaver::replaceAll(text, "z", "x"));
    EXPECT_EQ(MDLModuleSaver::spacesToUnderscores(" a b "), "_a_b_");
    // With -1 the text has 18 significant digits, enough to show that 0.1 has no exact binary
    // form. With 3 digits, 1.5 is not padded to "1.50".
    EXPECT_EQ(MDLModuleSaver::doubleToText(0.1, -1), "0.100000000000000006");
    EXPECT_EQ(MDLModuleSaver::doubleToText(1.5, 3), "1.5");
}
