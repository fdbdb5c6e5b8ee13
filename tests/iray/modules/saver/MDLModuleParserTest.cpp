// The line-based scanner of MDL module text, on line fixtures.
#include "iray/modules/saver/MDLModuleParser.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

using namespace Ptv::IRay;
using Parser = MDLModuleParser;
using Def = MDLModuleParser::DefinitionDesc;

namespace {

// The result of parse() is not looked at, so a test sees whatever the scan found in its lines.
std::shared_ptr<Parser> parsed(std::vector<std::string> lines)
{
    auto parser = std::make_shared<Parser>(std::move(lines));
    parser->parse();
    return parser;
}

} // namespace

TEST(MDLModuleParserTest, VersionLines)
{
    // A version needs two whole numbers after the exact word "mdl"; blanks and tabs around them do
    // not matter. 99999999999 is beyond the 32-bit range (at most 2147483647) and makes the line
    // no version, not a wrapped number.
    const struct
    {
        const char* line;
        bool version;
        int major;
        int minor;
    } cases[] = {
        {"mdl 1.7;", true, 1, 7},  {"  mdl\t1.6;", true, 1, 6}, {"mdl 1;", false, 0, 0},
        {"mdl 1.x;", false, 0, 0}, {"mdl x.1;", false, 0, 0},   {"mdl 99999999999.1;", false, 0, 0},
        {"", false, 0, 0},         {"mdlx 1.7;", false, 0, 0},
    };
    for (const auto& c : cases) {
        std::int32_t major = 0, minor = 0;
        EXPECT_EQ(Parser::parseVersion(c.line, major, minor), c.version) << c.line;
        // The numbers are compared for accepted lines only; what a refused line leaves in them is
        // not laid down here.
        if (c.version) {
            EXPECT_EQ(major, c.major) << c.line;
            EXPECT_EQ(minor, c.minor) << c.line;
        }
    }
    // A malformed version is no version line: the scan goes on.
    auto parser = parsed({"mdl 1.x;", "import ::df::*;"});
    EXPECT_TRUE(parser->versions().empty());
    ASSERT_EQ(parser->imports().size(), 1u);
}

TEST(MDLModuleParserTest, ImportsAndTheirModules)
{
    // Kind 1 is an "import" line, 2 a "using" line, 0 neither. The module loses its "::*" and
    // semicolon, so "import ::df::*;" gives "::df"; a single imported name is joined to it, so
    // "using ::df import diffuse;" gives "::df::diffuse".
    const struct
    {
        const char* line;
        int kind;
        const char* module;
    } cases[] = {
        {"import ::df::*;", 1, "::df"},
        {"import ::df::diffuse;", 1, "::df::diffuse"},
        {"using ::df import *;", 2, "::df"},
        {"using ::df import diffuse;", 2, "::df::diffuse"},
        {"import ::a::*, ::b::*;", 1, "::a::*,"},
        {"import ::df::*; // base", 1, "::df::*;"},
        {"export using ::df import *;", 0, ""},
        {"important = 1;", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parser::importKind(c.line), c.kind) << c.line;
        auto parser = parsed({c.line});
        // These lines leave no import descriptor, so the checks below, which read the first one,
        // must be skipped.
        if (c.kind == 0) {
            EXPECT_TRUE(parser->imports().empty()) << c.line;
            continue;
        }
        ASSERT_EQ(parser->imports().size(), 1u) << c.line;
        EXPECT_EQ(parser->imports()[0]->module, c.module) << c.line;
        EXPECT_EQ(parser->imports()[0]->declaration, c.line);
        // Pointers are compared: the lookup hands out the same descriptor that the list holds, not
        // a copy.
        EXPECT_EQ(parser->findImport(c.module), parser->imports()[0]);
    }
}

TEST(MDLModuleParserTest, DefinitionsAndTheirLines)
{
    // The numbers beside the lines count from 0, as firstLine does. A line beginning with
    // "export", blanks before it allowed, opens a definition that runs up to the next such line.
    auto parser = parsed({
        "// header comment",                        // 0: no descriptor
        "mdl 1.7;",                                 // 1
        "import ::df::*;",                          // 2
        "export material glossy(",                  // 3
        "    color tint = color(0.5)",              // 4
        ")",                                        // 5
        "[[",                                       // 6
        "    ::anno::hidden()",                     // 7
        "]]",                                       // 8
        "= material();",                            // 9
        "float helper() = 1.0;",                    // 10: belongs to glossy
        "export color tint(float x) = color(x);",   // 11
        "export uniform float level(int a) = 1.0;", // 12
        "export enum mode {",                       // 13
        "  a, b };",                                // 14
        "export const int count = 3;",              // 15
        "export material plain(*)",                 // 16
        "    = glossy(tint: tint(1.0));",           // 17
        "  export material m(",                     // 18
        "export material n  (",                     // 19
        "export using ::df import *;",              // 20
    });
    ASSERT_EQ(parser->versions().size(), 1u);
    EXPECT_EQ(parser->versions()[0]->firstLine, 1u);
    const auto& defs = parser->definitions();
    ASSERT_EQ(defs.size(), 9u);

    const auto glossy = parser->findDefinition("glossy");
    ASSERT_TRUE(glossy);
    EXPECT_EQ(glossy->firstLine, 3u);
    EXPECT_EQ(glossy->lineCount(), 8u);
    EXPECT_EQ(glossy->kind, Def::Material);
    EXPECT_TRUE(glossy->exported);
    EXPECT_EQ(glossy->keywords, "material");
    ASSERT_TRUE(glossy->parameterBlock);
    EXPECT_EQ(glossy->parameterBlock->end.line, 2u);
    ASSERT_TRUE(glossy->annotationBlock);
    EXPECT_EQ(glossy->annotationBlock->begin.line, 3u);

    // Index 0 is glossy, checked above. The "(*)" makes index 5 a variant, whose base is the
    // material called after "=". Index 8 is the "export using" line: it opens a definition but
    // fits no kind.
    const struct
    {
        std::size_t index;
        int kind;
        const char* keywords;
        const char* name;
        bool exported;
    } cases[] = {
        {1, Def::Function, "color", "tint", true},      {2, Def::Function, "uniform float", "level", true},
        {3, Def::Enum, "enum", "mode", true},           {4, Def::Constant, "const int", "count", true},
        {5, Def::MaterialVariant, "material", "plain", true}, {6, Def::Function, "export material", "m", false},
        {7, Def::Function, "material n", "", true},       {8, Def::Unclassified, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(defs[c.index]->kind, c.kind);
        EXPECT_EQ(defs[c.index]->keywords, c.keywords);
        EXPECT_EQ(defs[c.index]->name, c.name);
        EXPECT_EQ(defs[c.index]->exported, c.exported);
    }
    EXPECT_EQ(defs[5]->baseName, "glossy");

    // References: the variant uses glossy and tint; nothing uses level.
    EXPECT_TRUE(defs[5]->references(*glossy));
    EXPECT_TRUE(parser->isReferenced(*glossy));
    // The name stands in level's own line, which does not count as a reference.
    EXPECT_FALSE(parser->isReferenced(*defs[2]));
    // References go by word and not by meaning, which is why a mere parameter name counts. The
    // users come in file order, without the definition asked about.
    std::vector<std::shared_ptr<Def>> users;
    parser->referencingDefinitions(*defs[1], users);
    ASSERT_EQ(users.size(), 2u); // glossy's "tint" parameter and the variant
    EXPECT_EQ(users[0], glossy);
}

TEST(MDLModuleParserTest, FindWordLooksAtTheFirstOccurrenceOnly)
{
    // The first "color" starts at 5, right after an underscore, so it is no whole word; the search
    // ends there and does not reach the one at 11.
    EXPECT_FALSE(Parser::findWord("base_color color", "color").has_value());
    EXPECT_EQ(Parser::findWord("x color y", "color"), std::optional<std::size_t>(2));
    EXPECT_EQ(Parser::findWord("color", "color"), std::optional<std::size_t>(0));
    EXPECT_FALSE(Parser::findWord("colors", "color").has_value());
    // The third argument is where the search starts; from 1 on, the text holds no "color".
    EXPECT_FALSE(Parser::findWord("color x", "color", 1).has_value());
}

TEST(MDLModuleParserTest, Rewrites)
{
    auto parser = parsed({
        "export material a(color c = color(0))  = base(",       // no annotations
        "    c);",
        "export material b(",                                    // block over three lines
        "    float x,",
        "    float y)",
        "[[",
        "    ::anno::hidden()",
        "]]",
        "= base(x);",
        "export material c()",                                   // annotation block over two lines
        "[[",
        "]]",
        "= base();",
        "export const int k = 1;",
    });
    // Without a block, a new one is put right behind the parameter list. The rest of that line,
    // its two blanks included, moves behind the "]]", giving "]]  = base(".
    const auto a = parser->findDefinition("a")->withAnnotation("::anno::unused()");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->lines, (std::vector<std::string>{"export material a(color c = color(0))", "[[",
                                                  "\t::anno::unused()", "]]  = base(", "    c);"}));
    // The place in the original text is kept, although the copy has more lines.
    EXPECT_EQ(a->firstLine, 0u);

    const auto b = parser->findDefinition("b")->withAnnotation("::anno::unused()");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->lines[3], "[[");
    // The new annotation goes in first, so it needs a comma before the existing one; in the empty
    // block of "c" below it gets none.
    EXPECT_EQ(b->lines[4], "\t::anno::unused(),");
    EXPECT_EQ(b->firstLine, 2u);
    const auto c = parser->findDefinition("c")->withAnnotation("::anno::unused()");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->lines[2], "\t::anno::unused()");
    // A constant has no parameter list to put a block behind, so the result is null.
    EXPECT_FALSE(parser->findDefinition("k")->withAnnotation("::anno::unused()"));

    // Both the text and the flag must change, or the descriptor would contradict its own lines.
    const auto hidden = parser->findDefinition("b")->withoutExport();
    EXPECT_EQ(hidden->lines.front(), "material b(");
    EXPECT_FALSE(hidden->exported);
    const auto renamed = parser->findDefinition("b")->withName("b2");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->lines.front(), "export material b2(");
    EXPECT_EQ(renamed->name, "b2");
    // The original lines stay as they were.
    EXPECT_EQ(parser->lines()[2], "export material b(");
}

TEST(MDLModuleParserTest, FilesAreReadLineByLine)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("m.mdl").toStdString();
    {
        // The inner scope closes the stream, so the text is on disk before the parser opens the
        // file.
        std::ofstream out(path);
        // Both kinds of line break are mixed on purpose, and the last line has none; it still
        // counts as a line.
        out << "mdl 1.6;\r\nexport float f() = 1.0;\nlast line without break";
    }
    Parser parser(path);
    parser.parse();
    ASSERT_EQ(parser.lines().size(), 3u);
    EXPECT_EQ(parser.lines()[2], "last line without break");
    ASSERT_EQ(parser.versions().size(), 1u);
    EXPECT_EQ(parser.versions()[0]->minor, 6);

    Parser missing(folder.filePath("none.mdl").toStdString());
    // A file that is not there parses as an empty module, so true does not mean that anything was
    // read.
    EXPECT_TRUE(missing.parse());
    EXPECT_TRUE(missing.lines().empty());
    EXPECT_TRUE(missing.definitions().empty());
}
