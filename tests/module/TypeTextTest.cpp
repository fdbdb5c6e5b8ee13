/*
 * Covers the text form of Type in both directions: the names of kinds and modifiers, toString, and
 * fromString. Most simple types survive a round trip, but reading is stricter than writing, and
 * some texts that toString produces read back as an empty type. Text that can't be read gives kind
 * 0 and no error. Types read from text hold descriptions with only a name, and a custom kind gets
 * metadata only once its name is registered.
 */
#include <gtest/gtest.h>

#include "module/EnumDesc.h"
#include "module/MatrixDesc.h"
#include "module/MetaProviderRegistry.h"
#include "module/OpaqueMetaCustom.h"
#include "module/PluginDesc.h"
#include "module/StructDesc.h"
#include "module/Type.h"

using Ptv::Module::Type;

TEST(ModuleTypeTextTest, KindNames)
{
    // The literal numbers are deliberate: reordering the enumerators would break these lines,
    // while a check against the enumerators would still pass.
    EXPECT_EQ(Type::kindName(1), "void");
    EXPECT_EQ(Type::kindName(23), "ColorRGBA");
    EXPECT_EQ(Type::kindName(28), "Transform");
    EXPECT_EQ(Type::kindName(35), "custom");
    // Numbers just outside 1 to 35 have an empty name.
    EXPECT_EQ(Type::kindName(0), "");
    EXPECT_EQ(Type::kindName(36), "");
    // Since an empty name maps back to 0, this also proves that each kind has a name and that no
    // two kinds share one.
    for (int kind = 1; kind <= 35; ++kind)
        EXPECT_EQ(Type::kindFromName(Type::kindName(kind)), kind);
    // Names are case-sensitive, and 0, the empty kind, is the answer for an unknown one.
    EXPECT_EQ(Type::kindFromName("Float"), 0);
    EXPECT_EQ(Type::kindFromName(""), 0);
    EXPECT_EQ(Type::modifierToString(1), "uniform");
    EXPECT_EQ(Type::modifierToString(2), "varying");
    EXPECT_EQ(Type::modifierToString(3), "");
}

TEST(ModuleTypeTextTest, Printing)
{
    // Holds the plain int kind, so the nested list below prints its element as "int".
    const Type int2(Type::KindInt);
    // A non-zero modifier is written in front with one blank. This happens even if the kind is
    // empty, giving "varying " with its trailing blank, or if the modifier has no name, giving "
    // float" for 7. An empty element drops the angle brackets, as in list[2]. A plug-in type
    // prints its id alone, without even the uniform modifier.
    const struct
    {
        Type type;
        const char* text;
    } cases[] = {
        {Type(Type::KindFloat), "float"},
        {Type(Type::KindFloat, Type::ModifierUniform), "uniform float"},
        {Type(Type::KindInt3, Type::ModifierVarying), "varying int3"},
        {Type::makeList(Type(Type::KindFloat), 3), "list<float>[3]"},
        {Type::makeList(Type::makeList(int2, 2), 3), "list<list<int>[2]>[3]"},
        {Type::makeList(Type(), 2), "list[2]"},
        {Type::makeEnum(std::make_shared<Ptv::Module::EnumDesc>("Mode")), "enum{Mode}"},
        {Type::makeStruct(std::make_shared<Ptv::Module::StructDesc>("Pair")), "struct{Pair}"},
        {Type::makeMatrix(std::make_shared<Ptv::Module::MatrixDesc>(Type(Type::KindDouble), 3, 4)),
         "matrix<double>[3][4]"},
        {Type::makePlugin(std::make_shared<Ptv::Module::PluginDesc>("graphatomic://compnode_output", "compnode"),
                          Type::ModifierUniform),
         "graphatomic://compnode_output"},
        {Type(), ""},
        {Type(Type::KindEmpty, Type::ModifierVarying), "varying "},
        {Type(Type::KindFloat, 7), " float"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.type.toString(), c.text);
}

TEST(ModuleTypeTextTest, ReadingPlainAndQualified)
{
    // The qualifier is exactly one word and one blank. With two blanks the second stays in the
    // kind name, so "uniform  float" keeps modifier 1 but has kind 0. An unknown first word such
    // as "Uniform" is dropped, leaving an unqualified float. A size after a plain kind is ignored:
    // "float[3]" is just a float.
    const struct
    {
        const char* text;
        int kind;
        int modifier;
    } cases[] = {
        {"float", 14, 0},          {"uniform float", 14, 1}, {"varying double4", 21, 2}, {"Float", 0, 0},
        {"uniform  float", 0, 1},  {"Uniform float", 14, 0}, {"uniform floot", 0, 1},   {"float[3]", 14, 0},
        {"custom{Anything}", 35, 0}, {"Plugin", 30, 0},      {"", 0, 0},
    };
    for (const auto& c : cases) {
        const Type type = Type::fromString(c.text);
        EXPECT_EQ(type.getKind(), c.kind) << c.text;
        EXPECT_EQ(type.getModifier(), c.modifier) << c.text;
        // No row here yields metadata, not even custom{Anything}, whose name has no registered
        // provider.
        EXPECT_EQ(type.getMeta(), nullptr) << c.text;
    }
    for (const char* text : {"float", "uniform float", "varying double4", "ColorRGBA"})
        EXPECT_EQ(Type::fromString(text).toString(), text);
}

TEST(ModuleTypeTextTest, ReadingCompoundTypes)
{
    EXPECT_EQ(Type::fromString("list<float>[3]"), Type::makeList(Type(Type::KindFloat), 3));
    // Empty brackets read as size 0, the open length.
    EXPECT_EQ(Type::fromString("list<float>[]"), Type::makeList(Type(Type::KindFloat), 0));
    // The size is read up to the first character that is not a digit, so "5x" counts as 5, while
    // "x" alone, in the loop below, makes the whole type empty.
    EXPECT_EQ(Type::fromString("list<float>[5x]"), Type::makeList(Type(Type::KindFloat), 5));
    EXPECT_EQ(Type::fromString("list[4]"), Type::makeList(Type(), 4));
    // In front of a list the qualifier is understood and applies to the list itself.
    EXPECT_EQ(Type::fromString("uniform list<float>[3]").getModifier(), 1);
    EXPECT_EQ(Type::fromString("uniform list<float>[3]").getListSize(), 3u);
    EXPECT_EQ(Type::fromString("list<enum{Mode}>[2]"),
              Type::makeList(Type::makeEnum(std::make_shared<Ptv::Module::EnumDesc>("Mode")), 2));
    // Each of these gives an entirely empty type, never a half-filled one. A list needs exactly
    // one size and a matrix needs an element and two sizes. An element can be neither qualified
    // nor itself a list, so the nested list that toString writes does not read back.
    for (const char* empty : {"list<float>", "list<float>[2][3]", "list<floot>[3]", "list<float>[x]",
                              "matrix<float>[3]", "matrix[3][4]", "enum", "list", "struct", "list<uniform float>[3]",
                              "list<list<int>[2]>[3]", "uniform enum{Mode}"}) {
        EXPECT_EQ(Type::fromString(empty).getKind(), 0) << empty;
        EXPECT_EQ(Type::fromString(empty).getMeta(), nullptr) << empty;
    }
    const Type matrix = Type::fromString("matrix<float>[3][4]");
    // Stops the test on null, because the next lines dereference the description.
    ASSERT_NE(matrix.getMatrixDesc(), nullptr);
    EXPECT_EQ(matrix.getMatrixDesc()->dim0, 3u);
    EXPECT_EQ(matrix.getMatrixDesc()->dim1, 4u);
    EXPECT_EQ(matrix.getMatrixDesc()->element, Type(Type::KindFloat));
    EXPECT_EQ(matrix.toString(), "matrix<float>[3][4]");

    // Braces hold a name with blanks; the placeholder equals the full type.
    const Type mode = Type::fromString("enum{My Mode}");
    ASSERT_NE(mode.getEnumDesc(), nullptr);
    EXPECT_EQ(mode.getEnumDesc()->getName(), "My Mode");
    EXPECT_EQ(mode, Type::makeEnum(std::make_shared<Ptv::Module::EnumDesc>("My Mode")));
    // A name may hold what other types bracket with: it reads back as
    // written.
    for (const char* text : {"enum{Mode[2]}", "struct{Pair<a>}", "enum{a[<b}"}) {
        const Type named = Type::fromString(text);
        EXPECT_EQ(named.toString(), text);
        EXPECT_EQ(Type::fromString(named.toString()), named) << text;
    }
    // Braces are matched before square brackets get a meaning, so a lone "[" stays part of the
    // name.
    EXPECT_EQ(Type::fromString("enum{a[b}").getEnumDesc()->getName(), "a[b");
    const Type unnamed = Type::fromString("struct{}");
    // An empty name still creates a description; empty braces are not the same as a bare "struct",
    // which reads as empty.
    ASSERT_NE(unnamed.getStructDesc(), nullptr);
    EXPECT_EQ(unnamed.getStructDesc()->getName(), "");
    // Descriptions of no name, read from braces or from a size, write braces.
    for (const char* text : {"struct{}", "enum{}", "struct[3]", "enum[2]"}) {
        const Type read = Type::fromString(text);
        ASSERT_NE(read.getKind(), 0) << text;
        // Compares types, not texts: "struct[3]" is written with braces, so the text changes but
        // the type must not.
        EXPECT_EQ(Type::fromString(read.toString()), read) << text << " written " << read.toString();
    }
}

TEST(ModuleTypeTextTest, CustomKinds)
{
    // A name no other test registers: the registry lives for the process.
    EXPECT_EQ(Type::fromString("custom{TextureRef}").getMeta(), nullptr);
    // Building the type in code needs no registration; only reading it from text does.
    const Type made = Type::makeCustom("TextureRef");
    EXPECT_EQ(made.getKind(), Type::KindCustom);
    ASSERT_NE(made.getMeta(), nullptr);
    EXPECT_EQ(made.toString(), "custom{TextureRef}");

    Ptv::Module::registerOpaqueCustomType("TextureRef");
    Ptv::Module::registerOpaqueCustomType("TextureRef"); // the first registration stays
    EXPECT_TRUE(Type::customMetaProviders().hasProvider("TextureRef"));
    const Type read = Type::fromString("custom{TextureRef}");
    ASSERT_NE(read.getMeta(), nullptr);
    // The registered provider must create the opaque kind of metadata. A successful cast shows
    // this, where a non-null pointer alone would not.
    EXPECT_NE(dynamic_cast<const Ptv::Module::OpaqueMetaCustom*>(read.getMeta().get()), nullptr);
    // The type read through the registry equals the one built directly, though their metadata were
    // made separately.
    EXPECT_EQ(read, made);
    EXPECT_EQ(read.toString(), "custom{TextureRef}");
    EXPECT_NE(read, Type::makeCustom("Other"));
    // A qualifier in front of a braced kind is read into the kind name.
    const Type uniform = Type::fromString("uniform custom{TextureRef}");
    // The modifier has already been taken when the kind name fails to match, so it remains on an
    // otherwise empty type.
    EXPECT_EQ(uniform.getKind(), 0);
    EXPECT_EQ(uniform.getModifier(), 1);
}
