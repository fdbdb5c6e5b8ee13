// The resource references of MDL source text: the constructors, the
// blanks, line breaks and comments allowed between their parts, the texts
// that are no references, and the rewriting of their paths.
#include "platform/MdlResourceReferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Ptv::Platform::MdlResourceReferences;
using Kind = MdlResourceReferences::Kind;

namespace {

/// "kind:path" of every reference of the text.
std::vector<std::string> found(const std::string& text)
{
    std::vector<std::string> result;
    for (const auto& reference : MdlResourceReferences::find(text))
        result.push_back(std::string(MdlResourceReferences::constructorName(reference.kind)) + ":" + reference.path);
    return result;
}

TEST(MdlResourceReferences, FindsEveryConstructorHoweverItIsSpaced)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> references;
    };
    const Case cases[] = {
        {"texture_2d(\"a.png\", ::tex::gamma_default)", {"texture_2d:a.png"}},
        {"texture_2d( \"a.png\")", {"texture_2d:a.png"}},
        {"texture_2d(\t\"a.png\")", {"texture_2d:a.png"}},
        {"texture_2d(\n    \"a.png\")", {"texture_2d:a.png"}},
        {"texture_2d\r\n(\r\n\"a.png\")", {"texture_2d:a.png"}},
        {"texture_2d /* a */ ( // b\n /* c\n d */ \"a.png\")", {"texture_2d:a.png"}},
        {"::tex::texture_2d(\"a.png\")", {"texture_2d:a.png"}},
        {"texture_3d(\"v.vdb\") texture_cube(\"c.dds\") texture_ptex(\"p.ptx\")",
         {"texture_3d:v.vdb", "texture_cube:c.dds", "texture_ptex:p.ptx"}},
        {"light_profile(\n\"lp/a.ies\"), bsdf_measurement (\"m/b.mbsdf\")",
         {"light_profile:lp/a.ies", "bsdf_measurement:m/b.mbsdf"}},
        {"texture_2d(\"a\\\"b\\\\c.png\")", {"texture_2d:a\"b\\c.png"}},
        {"texture_2d(\"\")", {"texture_2d:"}},
        // The path given by the name of its parameter.
        {"texture_2d(name: \"a.png\", gamma: ::tex::gamma_srgb)", {"texture_2d:a.png"}},
        {"light_profile( name /* the file */ :\n \"b.ies\") bsdf_measurement(name:\"c.mbsdf\")",
         {"light_profile:b.ies", "bsdf_measurement:c.mbsdf"}},
        // The name among other named arguments, in any order: literals,
        // calls, commas in comments and parentheses before it pass by.
        {"texture_2d(gamma: ::tex::gamma_srgb, name: \"a.png\")", {"texture_2d:a.png"}},
        {"texture_2d(selector: \"R\", name: \"a.png\")", {"texture_2d:a.png"}},
        {"texture_2d(name: \"a.png\", selector: \"R\")", {"texture_2d:a.png"}},
        {"texture_2d(selector: f(\"x,\", (1, 2)) /* , name: \"no.png\" */, gamma: g[0],\n name: (\"a.png\"))",
         {"texture_2d:a.png"}},
        // A path in parentheses.
        {"texture_2d((\"a.png\")) light_profile(name: ( /* */ (\"b.ies\")))", {"texture_2d:a.png", "light_profile:b.ies"}},
        // No references: a comment, a string, another name, no literal
        // first, a literal a line break or the end cuts off, a type name.
        {"// texture_2d(\"a.png\")\n/* light_profile(\"b.ies\") */", {}},
        {"string s = \"texture_2d(\\\"a.png\\\")\";", {}},
        {"my_texture_2d(\"a.png\") texture_2dx(\"b.png\")", {}},
        {"texture_2d(name, \"a.png\") texture_2d t = x; texture_2d()", {}},
        {"texture_2d(gamma: \"a.png\") texture_2d(name::x, \"b.png\") texture_2d(name \"c.png\")", {}},
        {"texture_2d(selector: \"R\", gamma: g) texture_2d(selector: \"R\"", {}},
        {"texture_2d(x, name: \"a.png\") texture_2d(selector: f(name: \"b.png\"))", {}},
        {"texture_2d(\"a.png\n\") light_profile(\"b.ies", {}},
        {"texture_2d(/* never closed \"a.png\")", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(c.text), c.references) << c.text;
}

TEST(MdlResourceReferences, GivesWhereEachLiteralStands)
{
    const std::string text = "x = texture_2d(\n  \"tex/a.png\", g);";
    const auto references = MdlResourceReferences::find(text);
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0].kind, Kind::Texture2d);
    EXPECT_EQ(text.substr(references[0].literalBegin, references[0].literalEnd - references[0].literalBegin),
              "\"tex/a.png\"");
    EXPECT_TRUE(MdlResourceReferences::isTexture(Kind::TexturePtex));
    EXPECT_FALSE(MdlResourceReferences::isTexture(Kind::LightProfile));
    EXPECT_FALSE(MdlResourceReferences::isTexture(Kind::BsdfMeasurement));
}

TEST(MdlResourceReferences, RewritesThePathsItIsGivenAndKeepsTheRest)
{
    const std::string text = "a = texture_2d(\n \"t.png\"), b = light_profile( \"p.ies\"),\n"
                             "// texture_2d(\"t.png\")\nc = texture_2d(\"t.png\")";
    std::vector<std::string> asked;
    const std::string rewritten =
        MdlResourceReferences::rewrite(text, [&](const MdlResourceReferences::Reference& reference) {
            asked.push_back(reference.path);
            return reference.kind == Kind::Texture2d ? std::optional<std::string>("./m/\"q\".png") : std::nullopt;
        });
    EXPECT_EQ(rewritten, "a = texture_2d(\n \"./m/\\\"q\\\".png\"), b = light_profile( \"p.ies\"),\n"
                         "// texture_2d(\"t.png\")\nc = texture_2d(\"./m/\\\"q\\\".png\")");
    EXPECT_EQ(asked, (std::vector<std::string>{"t.png", "p.ies", "t.png"}));
    // The rewritten path reads back as given.
    EXPECT_EQ(found(rewritten), (std::vector<std::string>{"texture_2d:./m/\"q\".png", "light_profile:p.ies",
                                                          "texture_2d:./m/\"q\".png"}));
    EXPECT_EQ(MdlResourceReferences::literal("a\tb\nc"), "\"a\\tb\\nc\"");
    EXPECT_EQ(MdlResourceReferences::rewrite("", [](const auto&) { return std::optional<std::string>("x"); }), "");
}

} // namespace
