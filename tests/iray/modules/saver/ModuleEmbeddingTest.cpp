// Embedding of the package modules that a saved module imports, on module
// files in a temporary folder with imports resolved by the test: blocks
// between separators, translated names, merged version and import lines,
// unused definitions dropped and the others hidden; blocks nested along
// cycles, shared modules and long chains of imports.
#include "iray/modules/saver/ImportRegistry.h"
#include "iray/modules/saver/PostProcessPasses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace Ptv::IRay;
using Lines = std::vector<std::string>;

namespace {

// Must match the pass's own separator line character for character, because the expectations
// compare whole output lines with it.
const std::string separator = "//===================================================";

// Connects the tests to the pass: addModule writes a file and registers it, the resolver answers
// from that registry, and embed runs the pass on root lines with this resolver. Register modules
// before calling embed, since an import missing from the registry resolves to an empty result.
class ModuleEmbedding : public ::testing::Test
{
protected:
    /// Writes a package module "::ptv::<name>" and makes it resolvable.
    void addModule(const std::string& name, const Lines& lines)
    {
        // The file name carries no package part, so adding a name again within a test overwrites
        // the earlier file.
        const QString path = QDir(m_folder.path()).filePath(QString::fromStdString(name) + ".mdl");
        QFile file(path);
        // A fatal assertion only leaves addModule, not the calling test; the module then stays
        // unregistered and its import would be unresolved.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const std::string& line : lines)
            file.write((line + "\n").c_str());
        // Keyed by the import text without its "::*": for "a", the key "::ptv::a" yields the name
        // "mdl::ptv::a" and the path of a.mdl.
        m_modules["::ptv::" + name] = {"mdl::ptv::" + name, path.toStdString()};
    }
    // The returned function holds this fixture's pointer and reads m_modules when called, so it
    // must not outlive the fixture.
    ImportResolver resolver()
    {
        return [this](const std::string& module) {
            // Counted before the lookup, so unresolved names count too. Nothing resets the counts,
            // which add up over several embed calls in one test.
            ++m_resolutions[module];
            // These two resolve to a name such as "mdl::anno" but to no file, and that name lies
            // outside the package "mdl::ptv".
            if (module == "::anno" || module == "::df")
                return ResolvedImport{"mdl" + module, std::string()};
            const auto found = m_modules.find(module);
            return found == m_modules.end() ? ResolvedImport() : found->second;
        };
    }
    Lines embed(const Lines& root)
    {
        // The failure text is evaluated only if the expectation fails, so a successful run never
        // dereferences the optional. The expectation is not fatal: the lines are returned either
        // way.
        const auto result = SaverPasses::makeEmbedImports(resolver(), "mdl::ptv")->run("m.mdl", root);
        EXPECT_TRUE(result.done()) << *result.failure;
        return result.lines;
    }

    // GoogleTest builds a fresh fixture for each test, so files and registered modules last for
    // one test only.
    QTemporaryDir m_folder;
    std::map<std::string, ResolvedImport> m_modules;
    std::map<std::string, int> m_resolutions;
};

} // namespace

TEST_F(ModuleEmbedding, PackageModulesAreMergedWithTranslatedNames)
{
    // The module has a newer version than the root, an import the root lacks, one function that
    // the root's material uses and one that nothing uses. Each of these shows up separately in the
    // expected output.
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
    // The version is the higher of 1.6 and 1.7, and the module's ::df import joins the root's
    // imports at the top. The one-line definition of f is split at its "=" so that the annotation
    // block fits between signature and body.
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
    addModule("a", {"mdl 1.7;", "import ::ptv::b::*;", "export float fa()", "= ::ptv::b::fb();"});
    addModule("b", {"mdl 1.7;", "import ::ptv::a::*;", "export float fb()", "= 1.0;"});
    const Lines output = embed({"mdl 1.7;", "import ::ptv::a::*;", "import ::ptv::b::*;", "export float g()",
                                "= ::ptv::a::fa() + ptv::b::fb();"});
    int blocksOfA = 0;
    int blocksOfB = 0;
    for (const std::string& line : output) {
        // Whole lines are compared, so a header counts only if it stands alone and unaltered.
        blocksOfA += line == "// Import of mdl::ptv::a" ? 1 : 0;
        blocksOfB += line == "// Import of mdl::ptv::b" ? 1 : 0;
        // All imports here name package modules, so none may remain. The block headers do not
        // match, as they spell "Import" with a capital.
        EXPECT_EQ(line.find("import "), std::string::npos) << line;
    }
    EXPECT_EQ(blocksOfA, 1);
    EXPECT_EQ(blocksOfB, 1);
    // The root writes the second call as ptv::b::fb, without the leading colons, and it is
    // translated like the fully qualified one.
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
    const Lines output = embed({"mdl 1.6;", "import ::anno::*;", "import ::ptv::a::*;", "// between",
                                "import ::ptv::b::*;", "export float g()", "= ::ptv::a::fa() + ::ptv::b::fb();"});
    // A block closes with a separator and a blank line, so b's closing pair comes before a's own
    // function. The comment between the root's imports keeps its place after a's block.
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
    const Lines output = embed({"mdl 1.7;", "import ::ptv::a::*;", "export float g() = ::ptv::a::one();",
                                "export float h()", "= ::ptv::a::two();", "export float kept() = 0.0;"});
    // Joined into one text so that a search can span a line break, as the last check needs.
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
    // Hiding would split the line at its "=", as for f in the first test, and put "[[" directly
    // after "kept()".
    EXPECT_EQ(text.find("kept()\n[["), std::string::npos) << text;
}

TEST_F(ModuleEmbedding, ImportsOutsideThePackageAndUnresolvedOnesStay)
{
    // ::anno resolves to a name outside the package and ::nowhere to an empty result. Neither is
    // an error: embed also expects the run to succeed, and the output equals the input line for
    // line.
    const Lines root = {"mdl 1.7;", "import ::anno::*;", "import ::nowhere::*;", "export float g() = 0.0;"};
    EXPECT_EQ(embed(root), root);
}

TEST_F(ModuleEmbedding, NestedBlocksAreTranslatedLevelByLevel)
{
    const std::string hidden = "\t::anno::hidden()";
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, Lines>> modules;
        Lines root;
        Lines expected;
    };
    // In the cycle, a opens b and b opens c; c's imports of a and b add no further blocks. Headers
    // therefore run a, b, c while the functions come out innermost first: fc, fb, fa. In the
    // diamond, c's only block lies within a's, yet b's later block still refers to mdl_ptv_c_0_fc.
    const std::vector<Case> cases = {
        {"a cycle: c imports a and b back, and those imports only vanish",
         {{"a", {"mdl 1.7;", "import ::ptv::b::*;", "export float fa()", "= ::ptv::b::fb();"}},
          {"b", {"mdl 1.7;", "import ::ptv::c::*;", "export float fb()", "= ptv::c::fc();"}},
          {"c", {"mdl 1.7;", "import ::ptv::a::*;", "import ::ptv::b::*;", "export float fc()", "= 1.0;"}}},
         {"mdl 1.7;", "import ::ptv::a::*;", "export float g()", "= ::ptv::a::fa();"},
         {"mdl 1.7;",
          separator, "// Import of mdl::ptv::a",
          separator, "// Import of mdl::ptv::b",
          separator, "// Import of mdl::ptv::c",
          "export float mdl_ptv_c_0_fc()", "[[", hidden, "]]", "= 1.0;", separator, "",
          "export float mdl_ptv_b_0_fb()", "[[", hidden, "]]", "= mdl_ptv_c_0_fc();", separator, "",
          "export float mdl_ptv_a_0_fa()", "[[", hidden, "]]", "= mdl_ptv_b_0_fb();", separator, "",
          "export float g()", "= mdl_ptv_a_0_fa();"}},
        {"a diamond: c is embedded in a, and b's use of it is translated all the same",
         {{"c", {"mdl 1.7;", "export float fc()", "= 1.0;"}},
          {"a", {"mdl 1.7;", "import ::ptv::c::*;", "export float fa()", "= ::ptv::c::fc();"}},
          {"b", {"mdl 1.7;", "import ::ptv::c::*;", "export float fb()", "= ptv::c::fc() + 1.0;"}}},
         {"mdl 1.7;", "import ::ptv::a::*;", "import ::ptv::b::*;", "export float g()",
          "= ::ptv::a::fa() + ::ptv::b::fb();"},
         {"mdl 1.7;",
          separator, "// Import of mdl::ptv::a",
          separator, "// Import of mdl::ptv::c",
          "export float mdl_ptv_c_0_fc()", "[[", hidden, "]]", "= 1.0;", separator, "",
          "export float mdl_ptv_a_0_fa()", "[[", hidden, "]]", "= mdl_ptv_c_0_fc();", separator, "",
          separator, "// Import of mdl::ptv::b",
          "export float mdl_ptv_b_0_fb()", "[[", hidden, "]]", "= mdl_ptv_c_0_fc() + 1.0;", separator, "",
          "export float g()", "= mdl_ptv_a_0_fa() + mdl_ptv_b_0_fb();"}},
        {"one name in two levels: the inner module's table comes first",
         {{"b", {"mdl 1.7;", "export float g()", "= 2.0;"}},
          {"a", {"mdl 1.7;", "import ::ptv::b::*;", "export float g()", "= ::ptv::b::g() + 1.0;"}}},
         {"mdl 1.7;", "import ::ptv::a::*;", "export float m()", "= ::ptv::a::g();"},
         {"mdl 1.7;",
          separator, "// Import of mdl::ptv::a",
          separator, "// Import of mdl::ptv::b",
          "export float mdl_ptv_b_0_g()", "[[", hidden, "]]", "= 2.0;", separator, "",
          "export float mdl_ptv_a_0_g()", "[[", hidden, "]]", "= mdl_ptv_b_0_g() + 1.0;", separator, "",
          "export float m()", "= mdl_ptv_a_0_g();"}},
    };
    for (const Case& c : cases) {
        // Limits each case to the modules it lists; files of the same name are rewritten by
        // addModule.
        m_modules.clear();
        for (const auto& [name, lines] : c.modules)
            addModule(name, lines);
        EXPECT_EQ(embed(c.root), c.expected) << c.what;
    }
}

TEST_F(ModuleEmbedding, ALongChainOfImportsIsEmbeddedLevelByLevel)
{
    // Module k imports module k + 1 and uses its function: the blocks nest
    // as deep as the chain and each level's names are translated.
    const auto module = [](int k) { return "c" + std::to_string(k); };
    // Gives the translated name of a level's function, for example "mdl_ptv_c2_0_f2" for k = 2.
    const auto flat = [&](int k) { return "mdl_ptv_" + module(k) + "_0_f" + std::to_string(k); };
    // With 1, the first module is also the last and imports nothing; 3 gives a small nest; 20000
    // is deep enough that work using a call frame per level could exhaust the stack.
    for (const int levels : {1, 3, 20000}) {
        m_modules.clear();
        for (int k = 0; k < levels; ++k) {
            const std::string f = "f" + std::to_string(k);
            // The last module ends the chain; an import of the next one would find nothing
            // registered.
            if (k + 1 == levels) {
                addModule(module(k), {"mdl 1.7;", "export float " + f + "(float x)", "= x;"});
                continue;
            }
            const std::string next = "::ptv::" + module(k + 1);
            addModule(module(k), {"mdl 1.7;", "import " + next + "::*;", "export float " + f + "(float x)",
                                  "= " + next + "::f" + std::to_string(k + 1) + "(x);"});
        }
        const Lines output = embed({"mdl 1.7;", "import ::ptv::c0::*;", "export float g()", "= ::ptv::c0::f0(1.0);"});

        Lines expected = {"mdl 1.7;"};
        // Every import stands before its module's function, so all headers open in a row before
        // the first definition.
        for (int k = 0; k < levels; ++k) {
            expected.push_back(separator);
            expected.push_back("// Import of mdl::ptv::" + module(k));
        }
        // Definitions follow from the innermost level outwards. For 3 levels the bodies are "=
        // x;", "= mdl_ptv_c2_0_f2(x);" and "= mdl_ptv_c1_0_f1(x);".
        for (int k = levels - 1; k >= 0; --k) {
            const std::string body = k + 1 == levels ? "= x;" : "= " + flat(k + 1) + "(x);";
            // The literals are wrapped in std::string because the braced list needs a single
            // element type.
            for (const std::string& line :
                 {"export float " + flat(k) + "(float x)", std::string("[["), std::string("\t::anno::hidden()"),
                  std::string("]]"), body, separator, std::string()})
                expected.push_back(line);
        }
        expected.push_back("export float g()");
        expected.push_back("= " + flat(0) + "(1.0);");

        // Has to be fatal: std::mismatch below gets no end for the expected lines and would read
        // past them if the output were longer.
        ASSERT_EQ(output.size(), expected.size()) << levels << " levels";
        const auto differs = std::mismatch(output.begin(), output.end(), expected.begin());
        // The message dereferences both iterators, which is valid because it is evaluated only
        // when a differing line was found.
        EXPECT_EQ(differs.first, output.end())
            << levels << " levels, line " << (differs.first - output.begin()) << ": '" << *differs.first
            << "' where '" << *differs.second << "' was expected";
    }
}
