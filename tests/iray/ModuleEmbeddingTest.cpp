// Embedding of the package modules that a saved module imports, on module
// files in a temporary folder with imports resolved by the test: blocks
// between separators, translated names, merged version and import lines,
// unused definitions dropped and the others hidden.
#include "iray/modules/saver/ImportRegistry.h"
#include "iray/modules/saver/PostProcessPasses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace Ptv::IRay;
using Lines = std::vector<std::string>;

namespace {

// Compared as a whole line with the output, so it must match what the pass writes character for
// character.
const std::string separator = "//===================================================";

// The imported modules are real files, because the pass gets just a path for them from the
// resolver, while the root module is handed over as lines. Each test has its own fixture object,
// so folder, modules and counts start empty.
class ModuleEmbedding : public ::testing::Test
{
protected:
    /// Writes a package module "::ptv::<name>" and makes it resolvable.
    void addModule(const std::string& name, const Lines& lines)
    {
        const QString path = QDir(m_folder.path()).filePath(QString::fromStdString(name) + ".mdl");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const std::string& line : lines)
            file.write((line + "\n").c_str());
        // The key is the text of an import statement, the value its database name and its file.
        // For "a" that is "::ptv::a" with "mdl::ptv::a" and a.mdl in the temporary folder.
        m_modules["::ptv::" + name] = {"mdl::ptv::" + name, path.toStdString()};
    }
    ImportResolver resolver()
    {
        // The function keeps a pointer to the fixture and must not outlive it. embed uses it up
        // within one call.
        return [this](const std::string& module) {
            // Counted before the lookup, so standard and unknown modules are counted as well.
            ++m_resolutions[module];
            // These resolve to a name without a file. The name lies outside "mdl::ptv", so their
            // import lines are kept and no text is needed.
            if (module == "::anno" || module == "::df")
                return ResolvedImport{"mdl" + module, std::string()};
            const auto found = m_modules.find(module);
            // An unknown module gives an empty result instead of an error, and the pass then
            // leaves its import as it is.
            return found == m_modules.end() ? ResolvedImport() : found->second;
        };
    }
    Lines embed(const Lines& root)
    {
        // A new pass is made for each call. No m.mdl is written by the fixture; the name only
        // stands for the root whose lines follow.
        return SaverPasses::makeEmbedImports(resolver(), "mdl::ptv")->run("m.mdl", root);
    }

    QTemporaryDir m_folder;
    std::map<std::string, ResolvedImport> m_modules;
    std::map<std::string, int> m_resolutions;
};

} // namespace

TEST_F(ModuleEmbedding, PackageModulesAreMergedWithTranslatedNames)
{
    // f has its body on the signature line, so the pass must split the line to put the annotation
    // block before "= x". Nothing uses the second function.
    addModule("a", {"mdl 1.7;", "import ::df::*;", "export float f(float x) = x;", "export float unused() = 1.0;"});
    const Lines output = embed({
        "mdl 1.6;",
        "import ::anno::*;",
        "import ::ptv::a::*;",
        "",
        "export material m(float v = 1.0)",
        "= material(",
        "  ior: ::ptv::a::f(v)",
        ");",
    });
    // The version is the module's 1.7 and not the root's 1.6, and the module's import of ::df
    // moves up to the root's imports. A new name joins the database name with underscores, a 0 and
    // the simple name: "mdl::ptv::a" and "f" give "mdl_ptv_a_0_f". The root's own material gets no
    // hidden block.
    const Lines expected = {
        "mdl 1.7;",
        "import ::anno::*;",
        "import ::df::*;",
        separator,
        "// Import of mdl::ptv::a",
        "export float mdl_ptv_a_0_f(float x)",
        "[[",
        "\t::anno::hidden()",
        "]] = x;",
        // The unused definition went with the lines up to the next
        // statement: the closing separator and the blank lines.
        "export material m(float v = 1.0)",
        "= material(",
        "  ior: mdl_ptv_a_0_f(v)",
        ");",
    };
    EXPECT_EQ(output, expected);
    // Each import text is resolved once per run.
    for (const auto& [module, count] : m_resolutions)
        EXPECT_EQ(count, 1) << module;
}

TEST_F(ModuleEmbedding, ModulesImportingEachOtherAreCopiedOnce)
{
    // The bodies stand on a second line here, as a use on the first line of a definition does not
    // count when unused ones are dropped.
    addModule("a", {"mdl 1.7;", "import ::ptv::b::*;", "export float fa()", "= ::ptv::b::fb();"});
    addModule("b", {"mdl 1.7;", "import ::ptv::a::*;", "export float fb()", "= 1.0;"});
    // Both spellings of a qualified name, with and without the leading colons, have to be
    // translated.
    const Lines output = embed({"mdl 1.7;", "import ::ptv::a::*;", "import ::ptv::b::*;", "export float g()",
                                "= ::ptv::a::fa() + ptv::b::fb();"});
    int blocksOfA = 0;
    int blocksOfB = 0;
    for (const std::string& line : output) {
        blocksOfA += line == "// Import of mdl::ptv::a" ? 1 : 0;
        blocksOfB += line == "// Import of mdl::ptv::b" ? 1 : 0;
        // These modules import only each other, so every import is replaced by a block or
        // vanishes.
        EXPECT_EQ(line.find("import "), std::string::npos) << line;
    }
    // b imports a while a is still being embedded. If that opened another block, the embedding
    // would not end.
    EXPECT_EQ(blocksOfA, 1);
    EXPECT_EQ(blocksOfB, 1);
    // The last line belongs to the root and shows that both names were translated there too.
    EXPECT_EQ(output.back(), "= mdl_ptv_a_0_fa() + mdl_ptv_b_0_fb();");
    // a's use of b was translated inside a's block.
    EXPECT_NE(std::find(output.begin(), output.end(), "= mdl_ptv_b_0_fb();"), output.end());
}

TEST_F(ModuleEmbedding, BlocksFollowTheImportTreeBetweenSeparators)
{
    // The root imports a and b, and a imports b: b's block sits inside a's,
    // at a's import of it; the root's own import of b only vanishes.
    addModule("b", {"mdl 1.7;", "export float fb()", "= 1.0;"});
    addModule("a", {"mdl 1.7;", "import ::ptv::b::*;", "export float fa()", "= ::ptv::b::fb();"});
    // The comment line between the two imports marks the place where a's block ends and where the
    // import of b leaves nothing behind.
    const Lines output = embed({"mdl 1.6;", "import ::anno::*;", "import ::ptv::a::*;", "// between",
                                "import ::ptv::b::*;", "export float g()", "= ::ptv::a::fa() + ::ptv::b::fb();"});
    // A block opens with a separator and its title and closes with a separator and a blank line.
    // As b closes before fa starts, fb is defined ahead of its use.
    const Lines expected = {
        "mdl 1.7;",
        "import ::anno::*;",
        separator,
        "// Import of mdl::ptv::a",
        separator,
        "// Import of mdl::ptv::b",
        "export float mdl_ptv_b_0_fb()",
        "[[",
        "\t::anno::hidden()",
        "]]",
        "= 1.0;",
        separator,
        "",
        "export float mdl_ptv_a_0_fa()",
        "[[",
        "\t::anno::hidden()",
        "]]",
        "= mdl_ptv_b_0_fb();",
        separator,
        "",
        "// between",
        "export float g()",
        "= mdl_ptv_a_0_fa() + mdl_ptv_b_0_fb();",
    };
    EXPECT_EQ(output, expected);
}

TEST_F(ModuleEmbedding, UsesOnTheFirstLineDoNotKeepADefinition)
{
    addModule("a", {"mdl 1.7;", "export float one() = 1.0;", "export float two() = 2.0;"});
    // g uses one() on its first line and h uses two() on its second. Only the latter counts as a
    // use, so the definition of two stays and that of one goes.
    const Lines output = embed({"mdl 1.7;", "import ::ptv::a::*;", "export float g() = ::ptv::a::one();",
                                "export float h()", "= ::ptv::a::two();", "export float kept() = 0.0;"});
    // The lines are joined into one text so that a search can span a line break, as the last check
    // does.
    const std::string text = [&] {
        std::string all;
        for (const std::string& line : output)
            all += line + "\n";
        return all;
    }();
    EXPECT_EQ(text.find("export float mdl_ptv_a_0_one()"), std::string::npos) << text;
    EXPECT_NE(text.find("export float mdl_ptv_a_0_two()"), std::string::npos) << text;
    // Root definitions stay and are never hidden.
    EXPECT_NE(text.find("export float kept() = 0.0;"), std::string::npos) << text;
    // A hidden definition has its signature cut off before the "=" and the block on the next line,
    // and this is the text that would then appear.
    EXPECT_EQ(text.find("kept()\n[["), std::string::npos) << text;
}

TEST_F(ModuleEmbedding, ImportsOutsideThePackageAndUnresolvedOnesStay)
{
    const Lines root = {"mdl 1.7;", "import ::anno::*;", "import ::nowhere::*;", "export float g() = 0.0;"};
    // With nothing to embed the pass returns its input unchanged, the position of the imports
    // included.
    EXPECT_EQ(embed(root), root);
}

TEST(NameTranslation, ReplacesStandaloneWordsFromTheFirstOccurrenceOn)
{
    NameTranslationTable table;
    table.append("::ptv::s::disk", "mdl_ptv_s_0_disk");
    table.append("ptv::s::disk", "mdl_ptv_s_0_disk");
    table.append("::ptv::s::ring", "mdl_ptv_s_0_ring");
    const auto simple = table.toSimpleNames();
    // Reducing to simple names keeps one pair per entry, so "disk" is there twice. The second pair
    // does no harm: in "mdl_ptv_s_0_disk" the name is part of a longer word and is not replaced
    // again.
    ASSERT_EQ(simple->pairs().size(), 3u);
    EXPECT_EQ(simple->pairs()[0].from, "disk");
    EXPECT_EQ(simple->pairs()[2].from, "ring");
    struct Case
    {
        std::string input;
        std::string full;
        std::string simple;
    };
    // The full table leaves a bare "disk" alone, since its entries are qualified. The simple table
    // also hits the last part of a qualified name, as a colon ends a word, and leaves the
    // qualifier in front: "::ptv::s::disk" becomes "::ptv::s::mdl_ptv_s_0_disk". Comment lines are
    // not translated.
    const std::vector<Case> cases = {
        {"disk(1) + disk(2)", "disk(1) + disk(2)", "mdl_ptv_s_0_disk(1) + mdl_ptv_s_0_disk(2)"},
        // A longer word holding the name does not end the search.
        {"xdisk disk", "xdisk disk", "xdisk mdl_ptv_s_0_disk"},
        {"float f = disk;", "float f = disk;", "float f = mdl_ptv_s_0_disk;"},
        {"::ptv::s::disk(ptv::s::disk)", "mdl_ptv_s_0_disk(mdl_ptv_s_0_disk)", "::ptv::s::mdl_ptv_s_0_disk(ptv::s::mdl_ptv_s_0_disk)"},
        {"// disk", "// disk", "// disk"},
        {"", "", ""},
        {"ring ::ptv::s::ring", "ring mdl_ptv_s_0_ring", "mdl_ptv_s_0_ring ::ptv::s::mdl_ptv_s_0_ring"},
    };
    for (const Case& c : cases) {
        Lines full = {c.input};
        applyTranslations(table, full);
        EXPECT_EQ(full.front(), c.full) << c.input;
        Lines flat = {c.input};
        applyTranslations(*simple, flat);
        EXPECT_EQ(flat.front(), c.simple) << c.input;
    }
}

TEST(NameTranslation, AnEmptyNameIsNotTranslated)
{
    // A module text may name a definition "f::" or "::": its simple name is
    // empty.
    NameTranslationTable table;
    table.append("::ptv::s::", "mdl_ptv_s_0_");
    table.append("", "mdl_ptv_s_0_unnamed");
    table.append("::ptv::s::disk", "mdl_ptv_s_0_disk");
    const auto simple = table.toSimpleNames();
    // The empty entries stay in the table and keep their positions, so it is the translation that
    // has to pass over them. An empty text is found at any position, and replacing it would put
    // the new name where no name stands.
    ASSERT_EQ(simple->pairs().size(), 3u);
    EXPECT_EQ(simple->pairs()[0].from, "");
    // The second table is the reduced one, where the empty name comes from "::ptv::s::" as well.
    // The entry for disk, which follows the empty ones, must still be applied in both.
    for (const NameTranslationTable* applied : {&table, simple.get()}) {
        Lines lines = {"float f = disk;", "::ptv::s::disk()"};
        applyTranslations(*applied, lines);
        EXPECT_EQ(lines[0], applied == &table ? "float f = disk;" : "float f = mdl_ptv_s_0_disk;");
        EXPECT_EQ(lines[1], applied == &table ? "mdl_ptv_s_0_disk()" : "::ptv::s::mdl_ptv_s_0_disk()");
    }
}

TEST(EmbeddedTextSteps, MergeVersionsAndGatherImports)
{
    // One statement remains, at the place of the first, and lines before it such as a comment stay
    // ahead of it.
    EXPECT_EQ(mergeVersionStatements({"// c", "mdl 1.6;", "a", "mdl 1.7;", "mdl 1.7;", "b"}),
              (Lines{"// c", "mdl 1.7;", "a", "b"}));
    // A text without a version statement does not get one.
    EXPECT_EQ(mergeVersionStatements({"a", "b"}), (Lines{"a", "b"}));
    // All imports gather where the first one stood, in order of first appearance and without
    // repeats, so "x" moves behind the import of ::b.
    EXPECT_EQ(gatherImports({"mdl 1.7;", "import ::a::*;", "x", "import ::b::*;", "import ::a::*;", "y"}),
              (Lines{"mdl 1.7;", "import ::a::*;", "import ::b::*;", "x", "y"}));
    EXPECT_TRUE(isInPackage("mdl::ptv", "mdl::ptv"));
    EXPECT_TRUE(isInPackage("mdl::ptv::a", "mdl::ptv"));
    // The same first letters are not enough: after the package name the text must end or go on
    // with "::".
    EXPECT_FALSE(isInPackage("mdl::ptvx::a", "mdl::ptv"));
    EXPECT_FALSE(isInPackage("", "mdl::ptv"));
}
