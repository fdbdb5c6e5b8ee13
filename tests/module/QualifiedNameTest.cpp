/*
 * Checks the functions that take apart and join names whose parts are separated by "::", among
 * them names with signatures, template arguments and array sizes.
 */
#include <gtest/gtest.h>

#include "module/QualifiedName.h"

using namespace Ptv::Module;

TEST(ModuleQualifiedNameTest, ScopesAndSimpleNames)
{
    EXPECT_EQ(removeTrailingScope("::a::"), "::a");
    // One separator is taken off per call, not all of them.
    EXPECT_EQ(removeTrailingScope("::a::::"), "::a::");
    EXPECT_EQ(removeTrailingScope(":"), ":");
    EXPECT_EQ(removeTrailingScope("graphatomic://compnode?uid=3"), "graphatomic://compnode?uid=3");

    const struct
    {
        const char* name;
        // The scope ends before the part that carries template arguments: "::m::vec<int>::f" gives
        // "::m". The "<" of an operator name must not upset this, nor the commas of a signature.
        const char* scope;
    } scopes[] = {{"::m::sub::f(color,float)", "::m::sub"},
                  {"::<builtins>::operator<(int,int)", "::<builtins>"},
                  {"::m::T[3]", "::m"},
                  {"::m::vec<int>::f", "::m"},
                  {"fn", ""},
                  {"::fn", ""}};
    for (const auto& s : scopes)
        EXPECT_EQ(getScope(s.name), s.scope) << s.name;

    EXPECT_EQ(getModuleName("::m::sub::f(int)"), "::m::sub");
    EXPECT_EQ(getSimpleName("::m::f(int)"), "f(int)");
    EXPECT_EQ(getSimpleName("::f"), "");
    EXPECT_EQ(getSimpleName(""), "");
    EXPECT_EQ(getSimpleNameWithoutSignature("::m::f(int)"), "f");
    EXPECT_TRUE(hasSimpleScope("m::f"));
    EXPECT_TRUE(hasSimpleScope("f"));
    EXPECT_FALSE(hasSimpleScope("::m::f"));
}

TEST(ModuleQualifiedNameTest, JoiningAndSignatures)
{
    EXPECT_EQ(qualifyName("::m", "::f"), "::m::f");
    // One separator ends up between the parts whether or not the second brings its own, and a
    // trailing one is dropped.
    EXPECT_EQ(qualifyName("::m", "f"), "::m::f");
    EXPECT_EQ(qualifyName("::m", ""), "::m");
    EXPECT_EQ(qualifyName("::m", "f::"), "::m::f");
    std::string text = "::m";
    appendScope(text, "");
    EXPECT_EQ(text, "::m");
    appendScope(text, "f");
    EXPECT_EQ(text, "::m::f");

    EXPECT_EQ(removeSignature("::m::f(a,b)"), "::m::f");
    EXPECT_EQ(removeSignature("::m::f"), "::m::f");
    const struct
    {
        const char* name;
        // Counts need both parentheses: "f(a" gives 0. Their order is not looked at, as "f)("
        // gives 1, so a count means something only for a well-formed signature.
        std::uint64_t count;
    } counts[] = {{"f()", 0}, {"f(a)", 1}, {"f(a,b,c)", 3}, {"f", 0}, {"f(a", 0}, {"f)(", 1}};
    for (const auto& c : counts)
        EXPECT_EQ(getParameterCount(c.name), c.count) << c.name;

    EXPECT_EQ(afterFirstScope("::a::b"), "a::b");
    EXPECT_EQ(afterFirstScope("a"), "a");
    EXPECT_EQ(beforeFirstScope("m::a::b"), "m");
    EXPECT_EQ(beforeFirstScope("a"), "a");
    // Whole parts are compared: "::ab" starts with the text "::a" but is not inside it. A scope
    // does count as within itself.
    EXPECT_FALSE(isWithinScope("::ab", "::a"));
    EXPECT_TRUE(isWithinScope("::a::b", "::a"));
    EXPECT_TRUE(isWithinScope("::a", "::a"));
    EXPECT_FALSE(isWithinScope("::a::", "::a::b"));
}
