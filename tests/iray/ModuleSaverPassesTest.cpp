// The module saver's text passes on line fixtures, without the renderer:
// restored annotations and their imports, empty annotations and blocks,
// moved textures, and the pass lists of the saver.
#include "iray/MDLBoolean.h"
#include "iray/MDLNames.h"
#include "iray/MDLString.h"
#include "iray/MDLText.h"
#include "iray/MDLTypeString.h"
#include "iray/modules/MDLFiles.h"
#include "iray/modules/saver/PostProcessPasses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "SaverTestFiles.h"

using namespace Ptv::IRay;
using SaverTest::readAll;
using SaverTest::writeFile;
using Lines = std::vector<std::string>;

namespace {

// Builds the form in which a saved module carries an annotation that the renderer did not take:
// the text in Base64 behind "BA_". Base64 has no quotes or backslashes, so the annotation's own
// quotes need no escaping inside the string.
std::string marker(const std::string& annotation)
{
    return "::anno::unused(\"BA_" + toBase64(annotation) + "\")";
}


} // namespace

TEST(NotExportableAnnotationsPass, RestoresMarkersAndImportsTheirModulesAfterTheVersionLine)
{
    const auto pass = SaverPasses::makeNotExportableAnnotations();
    EXPECT_EQ(pass->name(), "NotExportableAnnotations");
    // The first marker has a comma behind it and the others have none; what follows a marker is
    // not part of it. The last annotation also has a type from another module in its argument.
    const Lines input = {
        "mdl 1.7;",
        "import ::anno::*;",
        "export material m()",
        "[[",
        "\t" + marker("::ptv::base::annotations::visible_by_default(true)") + ",",
        "\t" + marker("::ptv::base::annotations::sampler_usage(\"a\",\"b\")"),
        "\t" + marker("::other::tag(::third::T(1))"),
        "]]",
        "= material();",
    };
    const Lines output = pass->run("unused.mdl", input);
    // The imports come out in reverse order of appearance, as each new one goes directly below the
    // version line and the blank. Two annotations of one module share an import, and ::third is
    // imported for the argument type alone. The commas stay as they were, and none is added.
    const Lines expected = {
        "mdl 1.7;",
        "",
        "import ::third::*;",
        "import ::other::*;",
        "import ::ptv::base::annotations::*;",
        "import ::anno::*;",
        "export material m()",
        "[[",
        "\t::ptv::base::annotations::visible_by_default(true),",
        "\t::ptv::base::annotations::sampler_usage(\"a\",\"b\")",
        "\t::other::tag(::third::T(1))",
        "]]",
        "= material();",
    };
    EXPECT_EQ(output, expected);
    // The input list is left as it was.
    EXPECT_EQ(input[4], "\t" + marker("::ptv::base::annotations::visible_by_default(true)") + ",");
}

TEST(NotExportableAnnotationsPass, DropsBrokenMarkerLinesAndDecodesEachMarkerOfALine)
{
    const auto pass = SaverPasses::makeNotExportableAnnotations();
    const std::string first = "::ptv::a::x(1)";
    const std::string second = "::ptv::b::y(\"t\")";
    // The first marker has nothing to decode and the second lacks its closing quote and bracket.
    // In both cases the whole line goes, brackets included, instead of leaving half a marker in
    // the module.
    const Lines input = {
        "mdl 1.6;",
        "[[ ::anno::unused(\"BA_\") ]]",
        "[[ ::anno::unused(\"BA_abc ]]",
        "[[ " + marker(first) + ", " + marker(second) + ", ::anno::description(\"d\") ]]",
    };
    // The description was not restored from a marker, so it brings no import of ::anno.
    const Lines expected = {
        "mdl 1.6;",
        "",
        "import ::ptv::b::*;",
        "import ::ptv::a::*;",
        "[[ " + first + ", " + second + ", ::anno::description(\"d\") ]]",
    };
    EXPECT_EQ(pass->run("m.mdl", input), expected);
}

TEST(NotExportableAnnotationsPass, ImportsFollowAVersionLineBelowALeadingComment)
{
    const auto pass = SaverPasses::makeNotExportableAnnotations();
    // The version line has to be searched for and not taken to be the first line, as an import
    // ahead of it would not be valid MDL. The marker sits in the middle of a line, whose text on
    // both sides stays.
    const Lines input = {"// generated", "mdl 1.7;", "export float f() [[ " + marker("::ptv::a::x()") + " ]] = 0.0;"};
    const Lines expected = {"// generated", "mdl 1.7;", "", "import ::ptv::a::*;",
                            "export float f() [[ ::ptv::a::x() ]] = 0.0;"};
    EXPECT_EQ(pass->run("m.mdl", input), expected);
    // Without a version line the imports follow the first line.
    EXPECT_EQ(pass->run("m.mdl", {"a", marker("::ptv::a::x()")}),
              (Lines{"a", "", "import ::ptv::a::*;", "::ptv::a::x()"}));
}

TEST(NotExportableAnnotationsPass, WrappedAnnotationsComeBackThroughThePass)
{
    AnnotationRecord refused;
    refused.name = "mdl::ptv::base::annotations::label(string)";
    // The quotes in the value test the escaping: they must be escaped once in the annotation's
    // text and come back unchanged from the Base64.
    refused.arguments.push_back({"s", MDLString::create(MDLTypeString::create(), "a \"b\"")});
    AnnotationRecord accepted;
    accepted.name = "mdl::anno::hidden()";
    // The list keeps its length and order. A standard annotation passes through as it is, while
    // one from another module is put into the single string argument of an unused annotation.
    const auto wrapped = MDLModuleSaver::wrapNotExportableAnnotations(nullptr, {accepted, refused});
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_EQ(wrapped[0].name, "mdl::anno::hidden()");
    EXPECT_EQ(wrapped[1].name, "mdl::anno::unused(string)");
    ASSERT_EQ(wrapped[1].arguments.size(), 1u);
    EXPECT_EQ(wrapped[1].arguments[0].name, "description");
    // This text must have exactly the form that the pass looks for. A change to the wrapping or to
    // the writing of annotations has to be matched in the pass, and this test ties the three
    // together.
    const std::string text = MDLModuleSaver::annotationToMDLText(wrapped[1]);
    const Lines restored = SaverPasses::makeNotExportableAnnotations()->run("m.mdl", {"mdl 1.7;", text});
    // The restored text is MDL source and no longer a database name: the "mdl" prefix and the
    // signature "(string)" are gone.
    EXPECT_EQ(restored,
              (Lines{"mdl 1.7;", "", "import ::ptv::base::annotations::*;",
                     "::ptv::base::annotations::label(\"a \\\"b\\\"\")"}));
}

TEST(CleanAnnotationsPass, DropsEmptyAnnotationsAndTheBlocksTheyEmpty)
{
    const auto pass = SaverPasses::makeCleanAnnotations();
    EXPECT_EQ(pass->name(), "CleanAnnotations");
    struct Case
    {
        Lines input;
        Lines expected;
    };
    // Empty arguments are cut from the end of in_group, so ("A","","") becomes ("A"), and with
    // nothing left the annotation goes. A block goes once its brackets stand on adjacent lines;
    // other text on those lines stays, as in "float f() ". In the case starting with "x [[" the
    // first line survives as "x " and keeps its index, so the next pair is looked at and cut too.
    const std::vector<Case> cases = {
        {{"a", "\t::anno::description(\"\"),", "\t::anno::description(\"x\")"}, {"a", "\t::anno::description(\"x\")"}},
        {{"\t::anno::in_group(\"A\",\"\",\"\"),", "\t::anno::in_group(\"A\",\"B\",\"\")", "::anno::in_group(\"\",\"\")"},
         {"\t::anno::in_group(\"A\"),", "\t::anno::in_group(\"A\",\"B\")"}},
        {{"export material m()", "\t[[", "\t\t::anno::author(\"\"),", "\t\t::anno::key_words(string[]())", "\t]]",
          "= material();"},
         {"export material m()", "= material();"}},
        {{"float f() [[", "]] = 0.0;"}, {"float f() ", " = 0.0;"}},
        {{"x [[ y ]] z [[", "]]"}, {"x [[ y ]] z [[", "]]"}},
        {{}, {}},
        {{"[["}, {"[["}},
        // The line that comes to stand at the index after a removal is
        // passed over.
        {{"[[", "]]", "[[", "]]"}, {"[[", "]]"}},
        {{"x [[", "]]", "[[", "]]"}, {"x "}},
        {{"[[", "]] y", "[[", "]]"}, {" y"}},
        {{"\t::anno::copyright_notice(\"\")", "\t::anno::display_name(\"\")", "\t::anno::in_group(\"\")"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pass->run("m.mdl", c.input), c.expected);
}

TEST(RemoveEmptyAnnotationsBlockPass, CutsAdjacentOpenAndClosePairs)
{
    const auto pass = SaverPasses::makeRemoveEmptyAnnotationsBlock();
    EXPECT_EQ(pass->name(), "RemoveEmptyAnnotationsBlock");
    // In contrast to CleanAnnotations, only the brackets are cut and no line is removed: the
    // indentation of "[[" stays as a line of two blanks.
    EXPECT_EQ(pass->run("m.mdl", {"a", "  [[", "  ]] = x;", "b"}), (Lines{"a", "  ", "   = x;", "b"}));
    // A line between the brackets, whatever it holds, keeps the block.
    EXPECT_EQ(pass->run("m.mdl", {"[[", "y", "]]"}), (Lines{"[[", "y", "]]"}));
    EXPECT_EQ(pass->run("m.mdl", {}), Lines{});
    // Each line is compared with the one after it, so an opening bracket on the last line must not
    // make the pass read past the end.
    EXPECT_EQ(pass->run("m.mdl", {"[["}), Lines{"[["});
}

// Each test works in its own temporary folder, which Qt removes with the fixture, so moved files
// cannot disturb another test.
class MoveTexturesPass : public ::testing::Test
{
protected:
    QString path(const QString& relative) const { return QDir(m_folder.path()).filePath(relative); }
    Lines run(const QString& module, const Lines& lines) const
    {
        // The pass takes two things from the module's path: the folder against which relative
        // textures are resolved, and the name of the texture folder. The module file itself need
        // not exist.
        return SaverPasses::makeMoveTextures()->run(path(module).toStdString(), lines);
    }

    QTemporaryDir m_folder;
};

TEST_F(MoveTexturesPass, MovesTexturesIntoTheModulesFolder)
{
    writeFile(path("tex/a.png"), "A");
    // Two lines name the same file. It is moved once and both get the same new path, so the second
    // must not fail because the file has already left its place. Arguments behind the path, such
    // as gamma, are kept.
    const Lines output = run("mat.mdl", {"t = texture_2d(\"tex/a.png\", gamma),", "u = texture_2d(\"tex/a.png\")",
                                         "l = light_profile(\"tex/a.ies\")", "v = texture_3d(\"tex/a.png\")"});
    EXPECT_EQ(output, (Lines{"t = texture_2d(\"./mat/a.png\", gamma),", "u = texture_2d(\"./mat/a.png\")",
                             "l = light_profile(\"tex/a.ies\")", "v = texture_3d(\"tex/a.png\")"}));
    EXPECT_EQ(readAll(path("mat/a.png")), "A");
    // The file lay in the module's own folder, so it is moved and not copied.
    EXPECT_FALSE(QFile::exists(path("tex/a.png")));
}

TEST_F(MoveTexturesPass, FolderIsNamedAfterTheFileWithoutItsExtensionAndMadeWithoutTextures)
{
    writeFile(path("b.png"), "B");
    // Only the last extension is cut, so "my.mat.mdl" gives "my.mat" and not "my".
    EXPECT_EQ(run("my.mat.mdl", {"texture_2d(\"b.png\")"}), Lines{"texture_2d(\"./my.mat/b.png\")"});
    EXPECT_EQ(readAll(path("my.mat/b.png")), "B");
    EXPECT_FALSE(QFileInfo::exists(path("my")));
    // An empty path and a file that does not exist leave their lines unchanged, as there is
    // nothing to move.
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
    // The working folder is "work", where the module lies. "../up.png" is relative but leads out
    // of it, so it is treated like the user's absolute path: copied, with the source left in
    // place.
    const Lines output = SaverPasses::makeMoveTextures()->run(
        path("work/m.mdl").toStdString(),
        {"texture_2d(\"" + userFile.toStdString() + "\")", "texture_2d(\"x/a.png\")", "texture_2d(\"../up.png\")"});
    // Names are given in line order. The user's a.png comes first and keeps its name, and the
    // other a.png becomes a_1.png; without the number one would overwrite the other.
    EXPECT_EQ(output, (Lines{"texture_2d(\"./m/a.png\")", "texture_2d(\"./m/a_1.png\")", "texture_2d(\"./m/up.png\")"}));
    // Files of the user stay where they were; the working folder's own
    // texture moved.
    EXPECT_EQ(readAll(userFile), "USER");
    EXPECT_EQ(readAll(path("up.png")), "UP");
    EXPECT_FALSE(QFile::exists(path("work/x/a.png")));
    // The contents show that each new path leads to the right file, which the names alone would
    // not.
    EXPECT_EQ(readAll(path("work/m/a.png")), "USER");
    EXPECT_EQ(readAll(path("work/m/a_1.png")), "X");
    EXPECT_EQ(readAll(path("work/m/up.png")), "UP");
}

TEST(ModuleSaverPassLists, HoldThePassesInTheirOrder)
{
    // Turns one of the saver's pass lists into names, so that order and number are compared at
    // once.
    const auto names = [](const MDLModuleSaver& saver, int list) {
        Lines out;
        for (const auto& pass : saver.passes()[static_cast<std::size_t>(list)])
            out.push_back(pass->name());
        return out;
    };
    // The lists can be read from a saver without a context, so this test needs no renderer.
    const MDLModuleSaver plain(nullptr, false);
    // The restoring comes before the cleaning, so that the cleaning also sees the annotations that
    // were hidden in markers.
    EXPECT_EQ(names(plain, 0), (Lines{"NotExportableAnnotations", "CleanAnnotations", "MoveTextures"}));
    EXPECT_EQ(names(plain, 1), Lines{"RemoveEmptyAnnotationsBlock"});
    const MDLModuleSaver embedding(nullptr, true);
    // The flag adds the embedding at the end of the second list, so it works on text from which
    // the empty blocks are already gone.
    EXPECT_EQ(names(embedding, 1), (Lines{"RemoveEmptyAnnotationsBlock", "EmbedImports"}));
}
