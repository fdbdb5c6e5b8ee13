/*
 * Pins down when two Type values are equal, when they are compatible, and what the accessors
 * return for a kind they do not fit. Equality looks at kind, modifier and metadata, and the
 * metadata are compared by content, so descriptions built separately can match. Compatibility is
 * looser and ignores modifiers and names. The last test covers member lookup in a StructDesc,
 * where names may repeat.
 */
#include <gtest/gtest.h>

#include "module/EnumDesc.h"
#include "module/MatrixDesc.h"
#include "module/PluginDesc.h"
#include "module/StructDesc.h"
#include "module/Type.h"
#include "module/TypeMetaEnum.h"
#include "module/TypeMetaList.h"

using Ptv::Module::Type;

// Kind, modifier and metadata must all match; a difference in one of them is enough to make two
// types unequal.
TEST(ModuleTypeTest, EqualityByKindModifierAndMeta)
{
    EXPECT_EQ(Type(), Type());
    EXPECT_NE(Type(), Type(Type::KindVoid));
    EXPECT_NE(Type(Type::KindFloat), Type(Type::KindFloat, Type::ModifierUniform));
    EXPECT_EQ(Type(Type::KindFloat, Type::ModifierVarying), Type(Type::KindFloat, Type::ModifierVarying));

    // Lists compare element and size; built separately they are still equal.
    const Type float3(Type::KindFloat3);
    // The second list has its own element object, so this fails if metadata are compared by
    // address.
    EXPECT_EQ(Type::makeList(float3, 3), Type::makeList(Type(Type::KindFloat3), 3));
    EXPECT_NE(Type::makeList(float3, 3), Type::makeList(float3, 4));
    // The modifier of the element counts too: a uniform float3 element makes a different list.
    EXPECT_NE(Type::makeList(float3, 3), Type::makeList(Type(Type::KindFloat3, 1), 3));
    // A null meta never equals a present one.
    EXPECT_NE(Type(Type::KindList), Type::makeList(float3, 0));
    // Comparing the outer lists has to go down into the inner ones.
    EXPECT_EQ(Type::makeList(Type::makeList(Type(Type::KindInt), 2), 3),
              Type::makeList(Type::makeList(Type(Type::KindInt), 2), 3));
}

TEST(ModuleTypeTest, CompoundTypesCompareByDescriptionName)
{
    auto full = std::make_shared<Ptv::Module::EnumDesc>("A");
    // Two separate descriptions with the same name are equal. This lets a type read from text,
    // which knows only the name, match the full one.
    EXPECT_EQ(Type::makeEnum(full), Type::makeEnum(std::make_shared<Ptv::Module::EnumDesc>("A")));
    EXPECT_NE(Type::makeEnum(full), Type::makeEnum(std::make_shared<Ptv::Module::EnumDesc>("B")));

    // Same name, other kind: the metadata are equal, the types are not.
    const Type enumType = Type::makeEnum(std::make_shared<Ptv::Module::EnumDesc>("Pair"));
    const Type structType = Type::makeStruct(std::make_shared<Ptv::Module::StructDesc>("Pair"));
    // The metadata comparison does not look at the kind, so Type itself must compare kinds before
    // it can tell these two apart.
    EXPECT_TRUE(enumType.getMeta()->equals(*structType.getMeta()));
    EXPECT_NE(enumType, structType);
    EXPECT_EQ(enumType.getEnumDesc()->getName(), "Pair");
    // Asking for the description of another kind gives null, not a wrongly cast pointer.
    EXPECT_EQ(enumType.getStructDesc(), nullptr);
    EXPECT_EQ(structType.getStructDesc()->getName(), "Pair");

    using Ptv::Module::MatrixDesc;
    const Type m34 = Type::makeMatrix(std::make_shared<MatrixDesc>(Type(Type::KindDouble), 3, 4));
    EXPECT_EQ(m34, Type::makeMatrix(std::make_shared<MatrixDesc>(Type(Type::KindDouble), 3, 4)));
    // The order of the dimensions matters: 3 by 4 is not 4 by 3.
    EXPECT_NE(m34, Type::makeMatrix(std::make_shared<MatrixDesc>(Type(Type::KindDouble), 4, 3)));
    EXPECT_NE(m34, Type::makeMatrix(std::make_shared<MatrixDesc>(Type(Type::KindFloat), 3, 4)));
    // A matrix does not report its dimensions as a list size.
    EXPECT_EQ(m34.getListSize(), 0u);
    EXPECT_EQ(m34.getMatrixDesc()->dim1, 4u);

    // Plug-in types are equal when the plug-in kinds are, whatever the ids.
    auto first = std::make_shared<Ptv::Module::PluginDesc>("::m::a", "compnode");
    auto second = std::make_shared<Ptv::Module::PluginDesc>("::m::b", "compnode");
    auto other = std::make_shared<Ptv::Module::PluginDesc>("::m::a", "mvxinstance");
    EXPECT_EQ(Type::makePlugin(first), Type::makePlugin(second));
    EXPECT_NE(Type::makePlugin(first), Type::makePlugin(other));
    // Returns the very object passed in, as shared_ptr equality compares addresses.
    EXPECT_EQ(Type::makePlugin(first).getPluginDesc(), first);
}

TEST(ModuleTypeTest, AccessorsAndBaseKinds)
{
    // Base kinds run from 1 to 29 inclusive; both ends and their outer neighbours are checked.
    EXPECT_TRUE(Type::isBaseType(1));
    EXPECT_TRUE(Type::isBaseType(29));
    EXPECT_FALSE(Type::isBaseType(0));
    EXPECT_FALSE(Type::isBaseType(30));
    EXPECT_FALSE(Type::isBaseType(36));

    const Type list = Type::makeList(Type(Type::KindInt2), 5);
    EXPECT_EQ(list.getKind(), Type::KindList);
    EXPECT_EQ(list.getModifier(), 0);
    EXPECT_EQ(list.getListSize(), 5u);
    EXPECT_EQ(list.getListElementType(), Type(Type::KindInt2));
    // On a kind that is not a list the list accessors return an empty type and size 0, so callers
    // need not test the kind first.
    EXPECT_TRUE(Type(Type::KindFloat).getListElementType().isEmpty());
    EXPECT_EQ(Type(Type::KindFloat).getListSize(), 0u);
    EXPECT_EQ(Type(Type::KindFloat).getEnumDesc(), nullptr);
    EXPECT_EQ(Type(Type::KindFloat).getPluginDesc(), nullptr);

    // Compatibility: kinds alone, and the declared size of a sized list.
    EXPECT_TRUE(Type(Type::KindFloat).isCompatibleWith(Type(Type::KindFloat, Type::ModifierVarying)));
    EXPECT_FALSE(Type(Type::KindFloat).isCompatibleWith(Type(Type::KindInt)));
    // Two non-zero sizes must agree.
    EXPECT_FALSE(Type::makeList(Type(Type::KindFloat), 3).isCompatibleWith(Type::makeList(Type(Type::KindFloat), 4)));
    // Size 0 leaves the length open, and the element kinds, float and int here, are not compared.
    // Compatible therefore does not mean equal.
    EXPECT_TRUE(Type::makeList(Type(Type::KindFloat), 0).isCompatibleWith(Type::makeList(Type(Type::KindInt), 4)));
    EXPECT_TRUE(Type::makeEnum(std::make_shared<Ptv::Module::EnumDesc>("A"))
                    .isCompatibleWith(Type::makeEnum(std::make_shared<Ptv::Module::EnumDesc>("B"))));
}

TEST(ModuleTypeTest, StructMembersByName)
{
    using Ptv::Module::StructDesc;
    StructDesc desc("Pair");
    desc.addMember(std::make_shared<StructDesc::Member>("x", Type(Type::KindFloat), nullptr));
    desc.addMember(std::make_shared<StructDesc::Member>("y", Type(Type::KindInt), nullptr));
    // A second "x" is kept, not rejected or merged: the list grows to three, and lookup by name
    // returns the first match, the float. Reordering the additions would change what getMember
    // finds.
    desc.addMember(std::make_shared<StructDesc::Member>("x", Type(Type::KindBool), nullptr));
    ASSERT_EQ(desc.getMembers().size(), 3u);
    EXPECT_EQ(desc.getMember("x")->type, Type(Type::KindFloat));
    EXPECT_EQ(desc.getMember("y")->type, Type(Type::KindInt));
    // Lookup is case-sensitive and returns null for an unknown name, so callers must check before
    // using the result.
    EXPECT_EQ(desc.getMember("X"), nullptr);
    EXPECT_TRUE(desc.getMember("y")->text1.empty());
}
