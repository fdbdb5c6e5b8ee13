/*
 * Pins how MDL names are converted and cut apart, by comparing the results for literal names with
 * fixed texts. Two spellings run through the cases: the MDL form, such as "::base::x", and the
 * database form, "mdl::base::x". The first case fixes the conversion to database form; the later
 * ones cut names into module part, simple name, signature, version and array size. Several
 * functions also write through a string pointer, and strings preset to "untouched" show whether
 * they did.
 */
#include <gtest/gtest.h>

#include "iray/types/MDLNames.h"

using namespace Ptv::IRay;

TEST(MDLNamesTest, DatabaseFormOfShortAndUnusualTexts)
{
    // A leading "::" just receives the root, so "::base" becomes "mdl::base", while a trailing
    // "::" is dropped, so "base::" gives the same name. A bare "::" counts as leading and keeps
    // its separator. "mdl" gets no second root, but "md" does get one.
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {{"", ""},
                 {"double", "mdl::double"},
                 {"::base", "mdl::base"},
                 {"base::", "mdl::base"},
                 {"::", "mdl::"},
                 {"mdl", "mdl"},
                 {"mdl::", "mdl"},
                 {"mdl::base", "mdl::base"},
                 {"md", "mdl::md"},
                 {":", "mdl:::"},
                 {"<builtins>", "mdl::<builtins>"},
                 {"anno::unused(string)", "mdl::anno::unused(string)"}};
    for (const auto& c : cases) {
        EXPECT_EQ(toMDLDatabaseName(c.text), c.expected) << c.text;
        EXPECT_EQ(MDLPath(c.text).str(), c.expected) << c.text;
    }
}

TEST(MDLNamesTest, NamesTakenApart)
{
    // Separators inside a signature must not move the cut: "::df::scatter_mode" is a parameter
    // type, so the module stays "mdl::df". The signature starts at the last "(", which is why
    // "bool2(bool,bool).x(bool2)" keeps its first bracket pair and counts one parameter.
    const struct
    {
        const char* name;
        const char* module;
        const char* simple;
        const char* withoutSignature;
        std::uint64_t parameters;
    } cases[] = {
        {"mdl::df::simple_glossy_bsdf$1.5(float,float,color,float3,::df::scatter_mode,string)", "mdl::df",
         "simple_glossy_bsdf$1.5(float,float,color,float3,::df::scatter_mode,string)", "simple_glossy_bsdf$1.5", 6},
        {"mdl::<builtins>::light_profile(string)", "mdl::<builtins>", "light_profile(string)", "light_profile", 1},
        {"mdl::<builtins>::operator<(int,int)", "mdl::<builtins>", "operator<(int,int)", "operator<", 2},
        {"mdl::anno::display_name(string)", "mdl::anno", "display_name(string)", "display_name", 1},
        {"mdl::T[](...)", "mdl", "T[](...)", "T[]", 1},
        {"mdl::operator[](<0>[],int)", "mdl", "operator[](<0>[],int)", "operator[]", 2},
        {"mdl::operator<(int,int)", "mdl", "operator<(int,int)", "operator<", 2},
        {"mdl::bool2(bool,bool).x(bool2)", "mdl", "bool2(bool,bool).x(bool2)", "bool2(bool,bool).x", 1},
        {"mdl::float[3]", "mdl", "float[3]", "float[3]", 0},
        {"mdl::float2", "mdl", "float2", "float2", 0},
        {"", "", "", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getModulePart(c.name), c.module) << c.name;
        EXPECT_EQ(getSimpleName(c.name), c.simple) << c.name;
        EXPECT_EQ(getSimpleNameWithoutSignature(c.name), c.withoutSignature) << c.name;
        EXPECT_EQ(getParameterCount(c.name), c.parameters) << c.name;
    }
    EXPECT_EQ(getModulePart("::float"), "");
    EXPECT_EQ(getModulePart("::base"), "");
    EXPECT_EQ(getModuleDatabaseName("mdl::<builtins>::texture_2d(string,::tex::gamma_mode,string)").str(),
              "mdl::<builtins>");
    EXPECT_EQ(getModuleDatabaseName("::df::diffuse").str(), "mdl::df");
    EXPECT_EQ(getModuleDatabaseName("double").str(), "");
}

// Names in MDL form, without module part or shorter than their module part
// in database form are cut by their own module part and never throw.
TEST(MDLNamesTest, SimpleNamesOfEveryForm)
{
    // For "a::x" the database module part "mdl::a" has six characters and the name itself four. A
    // cut at the converted length would start past the end, where std::string::substr throws.
    const struct
    {
        const char* name;
        const char* simple;
    } cases[] = {{"::base::file_texture", "file_texture"},
                 {"base::file_texture", "file_texture"},
                 {"mdl::base::file_texture", "file_texture"},
                 {"::float", "float"},
                 {"file_texture", "file_texture"},
                 {"x", "x"},
                 {"base::", ""},
                 {"a::x", "x"},
                 {"", ""}};
    for (const auto& c : cases) {
        EXPECT_NO_THROW(EXPECT_EQ(getSimpleName(c.name), c.simple) << c.name) << c.name;
        EXPECT_NO_THROW(getSimpleNameWithoutSignature(c.name)) << c.name;
        EXPECT_NO_THROW(getVersionSuffix(c.name)) << c.name;
    }
}

TEST(MDLNamesTest, VersionSuffixes)
{
    // A false result does not promise an untouched output. Without a "$" the string is left alone,
    // but a "$" with no version behind it returns false and still empties the string.
    std::string suffix = "untouched";
    EXPECT_TRUE(getVersionSuffix("mdl::material_volume$1.6(vdf,color,color)", &suffix));
    EXPECT_EQ(suffix, "$1.6");
    suffix = "untouched";
    EXPECT_FALSE(getVersionSuffix("mdl::df::diffuse(float)", &suffix));
    EXPECT_EQ(suffix, "untouched");
    EXPECT_FALSE(getVersionSuffix("mdl::df::odd$(float)", &suffix));
    EXPECT_EQ(suffix, "");

    std::string version = "untouched";
    // Here the version comes back without its "$", unlike the suffix above, and the signature
    // moves up to the name.
    EXPECT_EQ(getNameWithoutVersion("mdl::material_volume$1.6(vdf,color,color)", &version).str(),
              "mdl::material_volume(vdf,color,color)");
    EXPECT_EQ(version, "1.6");
    EXPECT_EQ(getNameWithoutVersion("mdl::df::x$1.5", &version).str(), "mdl::df::x");
    EXPECT_EQ(version, "1.5");
    EXPECT_EQ(getNameWithoutVersion("", &version).str(), "");
    EXPECT_EQ(version, "");
}

TEST(MDLNamesTest, ArraySizesSignaturesAndForms)
{
    // A size between the brackets is handed out as text and cut from the name; empty brackets
    // leave the output string unwritten.
    std::string size = "untouched";
    EXPECT_EQ(getNameWithoutArraySize("mdl::float[3]", &size), "mdl::float[]");
    EXPECT_EQ(size, "3");
    size = "untouched";
    EXPECT_EQ(getNameWithoutArraySize("mdl::float[]", &size), "mdl::float[]");
    EXPECT_EQ(size, "untouched");
    EXPECT_EQ(getNameWithoutArraySize("mdl::float", &size), "mdl::float");

    EXPECT_TRUE(hasSignature("mdl::x(int)"));
    EXPECT_FALSE(hasSignature("mdl::x"));
    EXPECT_EQ(getNameWithoutSignature("mdl::x(int)"), "mdl::x");
    EXPECT_EQ(getDatabaseNameWithoutSignature("::x(int)").str(), "mdl::x");
    EXPECT_EQ(getParameterCount("mdl::x)("), 1u); // ")" before "(": nothing counted
    EXPECT_EQ(getParameterCount("f(a,b"), 0u);
    // Counted from the last "(" to the last ")", as one more than the commas between: "a)b,c"
    // holds one comma, which makes 2. With no closing bracket at all, as in the line before, the
    // count is 0.
    EXPECT_EQ(getParameterCount("f(a)b,c)"), 2u);

    EXPECT_EQ(toMDLName("mdl::anno::display_name(string)"), "::anno::display_name(string)");
    EXPECT_EQ(toMDLName("mdl"), "mdl");
    EXPECT_EQ(getNameWithoutRoot("mdl::base::x"), "base::x");
    EXPECT_EQ(getNameWithoutRoot("double"), "double");
    EXPECT_EQ(stripMDLPrefix("mdl::base::x"), "base::x");
    EXPECT_EQ(stripMDLPrefix("mdl::"), "");
    EXPECT_EQ(stripMDLPrefix("mdl"), "mdl");

    EXPECT_EQ(joinQualifiedName("mdl::base", "file_texture").str(), "mdl::base::file_texture");
    EXPECT_EQ(joinQualifiedName("::base", "::x").str(), "mdl::base::x");
    // An empty second part returns the first as it stands: no root is added and the trailing "::"
    // stays.
    EXPECT_EQ(joinQualifiedName("base::", "").str(), "base::");

    std::string name = "mdl::base";
    EXPECT_EQ(appendComponent(name, "x"), "mdl::base::x");
    // The call before changed name itself, so appending nothing now returns the longer text.
    EXPECT_EQ(appendComponent(name, ""), "mdl::base::x");
    EXPECT_TRUE(endsWith("abab", "ab"));
    EXPECT_FALSE(endsWith("ab", "abab"));
}
