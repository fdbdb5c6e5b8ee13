/*
 * Checks the compound payloads a Value can carry: enums, structs, matrices and plugin instances.
 * The tests build a description object first, make a payload or a default Value from it, and then
 * look at lookups, writes, copies and equality. Descriptions are held by shared pointer, so one
 * can serve several payloads, and much of the checking is about what copies share and what they
 * don't. No state passes between the tests, because each builds the descriptions it uses.
 */
#include <gtest/gtest.h>

#include "module/EnumDesc.h"
#include "module/MatrixDesc.h"
#include "module/Plugin.h"
#include "module/PluginDesc.h"
#include "module/StructDesc.h"
#include "module/ValueDataT.h"

namespace {

using namespace Ptv::Module;

// Items are added in the order of the braces, so an item's place in the list is the index the
// tests expect for it.
std::shared_ptr<EnumDesc> makeEnumDesc(const std::string& name, std::initializer_list<std::pair<const char*, int>> items)
{
    auto desc = std::make_shared<EnumDesc>(name);
    for (const auto& [itemName, value] : items)
        desc->addItem(itemName, value);
    return desc;
}

// The result has exactly the type int. That matters because lookups and member writes here don't
// convert: a float 5.0 or an unsigned 1 is refused where an int is held.
Value intValue(int n)
{
    return Value::DataT<int>::create(n);
}

TEST(ModuleEnumValueTest, ItemsFoundByValue)
{
    // "a" and "c" both hold 3, so a lookup of 3 has two candidates. The expected index 0 and name
    // "a" show that the first one in order wins.
    const auto desc = makeEnumDesc("Mode", {{"a", 3}, {"b", 5}, {"c", 3}});
    const Enum first(desc, 3);
    EXPECT_EQ(first.getIndex(), 0u);
    EXPECT_EQ(first.getItemName(), "a");
    EXPECT_EQ(first.getIntValue(), 3);
    EXPECT_TRUE(first.getValue() == intValue(3));
    EXPECT_EQ(Enum(desc, intValue(5)).getIndex(), 1u);

    // A value no item holds: no current item.
    const Enum missing(desc, 9);
    // The raw index marks the missing item with noItem, while the getters below give an empty
    // result. An empty result differs from index 0, which is the valid answer for the first enum
    // above.
    EXPECT_EQ(missing.getRawIndex(), Enum::noItem);
    EXPECT_FALSE(missing.getIndex());
    EXPECT_FALSE(missing.getItemName());
    EXPECT_FALSE(missing.getIntValue());
    EXPECT_TRUE(missing.getValue().isEmpty());
    // A null description is accepted by the constructor and simply leaves the enum without an
    // index.
    EXPECT_FALSE(Enum(nullptr, 3).getIndex());

    // Without items: position 0 names no item.
    const Enum empty(std::make_shared<EnumDesc>("E"));
    EXPECT_EQ(empty.getRawIndex(), 0u);
    EXPECT_FALSE(empty.getIndex());
    EXPECT_EQ(empty.getItem(0), nullptr);

    // A refused write keeps the current item. After 5 selects index 1, float 5.0 matches no int
    // item and 7 is held by none, so the index is still 1 at the end.
    Enum moving(desc);
    EXPECT_TRUE(moving.setValue(5));
    EXPECT_EQ(moving.getIndex(), 1u);
    EXPECT_FALSE(moving.setValue(Value::DataT<float>::create(5.0f)));
    EXPECT_FALSE(moving.setValue(7));
    EXPECT_EQ(moving.getIndex(), 1u);

    Value value = Value::fromEnum(Enum(desc));
    EXPECT_EQ(value.getType(), Type::makeEnum(desc));
    // The same lookup, reached through the Value that holds the enum. It gives false for a number
    // without an item, for a Value of another type and for an empty Value.
    EXPECT_TRUE(value.setEnumValue(3));
    EXPECT_EQ(value.get<Enum>()->getIndex(), 0u);
    EXPECT_FALSE(value.setEnumValue(4));
    Value notEnum = intValue(3);
    EXPECT_FALSE(notEnum.setEnumValue(3));
    EXPECT_FALSE(Value().setEnumValue(3));
}

TEST(ModuleEnumValueTest, DescriptionLookups)
{
    auto desc = std::make_shared<EnumDesc>("Mixed");
    desc->addItem("x", Value::DataT<float>::create(1.0f));
    // The name "x" is used twice and both items stay: a lookup by name stops at the float, while
    // hasValue(2) below still finds this one.
    desc->addItem("x", 2);
    desc->addItem("n", Value());
    desc->addItem(EnumDesc::Item{"y", intValue(4), "Why", ""});
    EXPECT_TRUE(desc->hasItem("y"));
    EXPECT_FALSE(desc->hasItem("Y"));
    EXPECT_FALSE(desc->getItemIntValue("x")); // the first "x" holds a float
    EXPECT_EQ(desc->getItemIntValue("y"), 4);
    // Only the first item counts here. It holds a float, so there is no result, although later
    // items hold the ints 2 and 4. The item value type is likewise the first item's.
    EXPECT_FALSE(desc->getFirstIntValue());
    EXPECT_EQ(desc->getItemValueType(), Type(Type::KindFloat));
    EXPECT_EQ(desc->getItemName(4), "y");
    // The int 1 is not found, because the first item's 1.0 is a float.
    EXPECT_FALSE(desc->getItemName(1));
    EXPECT_TRUE(desc->hasValue(2));
    // An empty Value is found only because item "n" holds one; the unsigned description below has
    // no such item and gives false.
    EXPECT_TRUE(desc->hasValue(Value()));
    EXPECT_TRUE(desc->hasValue(Value::DataT<float>::create(1.0f)));
    EXPECT_EQ(desc->getItems()[3].label, "Why");

    auto unsignedItems = std::make_shared<EnumDesc>("U");
    unsignedItems->addItem("five", Value::DataT<unsigned int>::create(5u));
    EXPECT_FALSE(unsignedItems->hasValue(5));
    EXPECT_FALSE(unsignedItems->hasValue(Value()));
    EXPECT_EQ(std::make_shared<EnumDesc>("none")->getItemValueType(), Type());
}

TEST(ModuleEnumValueTest, Equality)
{
    // The two descriptions share the name "Mode" but not their items. Equality looks at the
    // description's name and the current item's value, so "b" at 1 equals "q" at 1, while the same
    // value under the name "Other" does not.
    const auto one = makeEnumDesc("Mode", {{"a", 0}, {"b", 1}});
    const auto other = makeEnumDesc("Mode", {{"z", 7}, {"q", 1}});
    // Equal item values, other positions: equal.
    EXPECT_TRUE(Enum(one, 1) == Enum(other, 1));
    EXPECT_FALSE(Enum(one, 0) == Enum(one, 1));
    EXPECT_FALSE(Enum(one, 1) == Enum(makeEnumDesc("Other", {{"b", 1}}), 1));
    // No description: equal to nothing, its own copy included.
    const Enum bare;
    const Enum bareCopy = bare;
    EXPECT_FALSE(bare == bareCopy);
    EXPECT_FALSE(Value::fromEnum(bare) == Value(Value::fromEnum(bare)));
    // Both without current item: equal when the names are.
    EXPECT_TRUE(Enum(one, 5) == Enum(other, 6));
    // No item of the first description holds 5, but "z" holds 7, so just one side has a current
    // item and the two differ.
    EXPECT_FALSE(Enum(one, 5) == Enum(other, 7));
}

TEST(ModuleStructValueTest, MembersFromTheDescription)
{
    auto desc = std::make_shared<StructDesc>("Pair");
    // Kept in a variable so that the test can compare addresses: the struct's member must hold
    // this very object, not an equal copy.
    auto five = std::make_shared<Value>(intValue(5));
    desc->addMember(std::make_shared<StructDesc::Member>("first", Type(Type::KindInt), nullptr));
    desc->addMember(std::make_shared<StructDesc::Member>("second", Type(Type::KindInt), five));
    desc->addMember(std::make_shared<StructDesc::Member>("untyped", Type(), nullptr));

    const Struct pair(desc);
    ASSERT_EQ(pair.getMembers().size(), 3u);
    EXPECT_EQ(pair.getMembers()[0]->desc->name, "first");
    // A member with a type but no default gets the default of its type, here 0. Without a type
    // there is nothing to create, and the value pointer stays null.
    EXPECT_TRUE(*pair.getMembers()[0]->value == intValue(0));
    EXPECT_EQ(pair.getMembers()[1]->value.get(), five.get());
    EXPECT_EQ(pair.getMembers()[2]->value, nullptr);
    EXPECT_EQ(pair.getMember("second")->desc->name, "second");
    EXPECT_EQ(pair.getMember("Second"), nullptr);
    EXPECT_TRUE(Struct(nullptr).getMembers().empty());

    Struct grown(desc);
    auto extra = std::make_shared<StructDesc::Member>("extra", Type(Type::KindBool), nullptr);
    EXPECT_TRUE(grown.addMember(extra));
    // Member names are unique within a struct, so a second "extra" is refused even with another
    // type. With the null member refused too, the count is 3 + 1 = 4.
    EXPECT_FALSE(grown.addMember(std::make_shared<StructDesc::Member>("extra", Type(Type::KindInt), nullptr)));
    EXPECT_FALSE(grown.addMember(nullptr));
    EXPECT_EQ(grown.getMembers().size(), 4u);
}

TEST(ModuleStructValueTest, SettingMembers)
{
    auto inner = std::make_shared<StructDesc>("Inner");
    inner->addMember(std::make_shared<StructDesc::Member>("value", Type(Type::KindFloat), nullptr));
    auto innerDefault = std::make_shared<Value>(Value::createDefault(Type::makeStruct(inner)));
    auto outer = std::make_shared<StructDesc>("Outer");
    outer->addMember(std::make_shared<StructDesc::Member>("inner", Type::makeStruct(inner), innerDefault));
    outer->addMember(std::make_shared<StructDesc::Member>("count", Type(Type::KindInt), nullptr));
    outer->addMember(std::make_shared<StructDesc::Member>("", Type(Type::KindInt), nullptr));
    outer->addMember(std::make_shared<StructDesc::Member>("free", Type(), nullptr));
    const Type outerType = Type::makeStruct(outer);

    Value value = Value::createDefault(outerType);
    const Value copy = value; // shares the member records
    const Value two = Value::DataT<float>::create(2.0f);
    ASSERT_TRUE(value.setStructMember("inner.value", two));
    // Dereferences each step without a check, so it may only be given structs that have both
    // "inner" and its "value" filled.
    const auto readInner = [](const Value& v) {
        const Value& member = *v.get<Struct>()->getMember("inner")->value;
        return *member.get<Struct>()->getMember("value")->value->get<float>();
    };
    // The write shows in the copy too, because it goes through the member records both share. It
    // must still land in an object other than innerDefault, which later structs start from.
    EXPECT_EQ(readInner(value), 2.0f);
    EXPECT_EQ(readInner(copy), 2.0f);
    // The description's default object is not written: a struct built
    // later starts from the default again.
    EXPECT_EQ(*innerDefault->get<Struct>()->getMember("value")->value->get<float>(), 0.0f);
    EXPECT_EQ(readInner(Value::createDefault(outerType)), 0.0f);

    // The member holds a new object equal to the argument.
    Value three = intValue(3);
    ASSERT_TRUE(value.setStructMember("count", three));
    *three.get<int>() = 4;
    EXPECT_TRUE(*value.get<Struct>()->getMember("count")->value == intValue(3));
    EXPECT_TRUE(value.setStructMember("count.", intValue(6))); // a trailing stop adds no part
    EXPECT_TRUE(*copy.get<Struct>()->getMember("count")->value == intValue(6));
    // A stop closes a part, so "." yields one part with an empty name. The empty path yields no
    // part at all and is refused in the table below.
    EXPECT_TRUE(value.setStructMember(".", intValue(1))); // the member with the empty name

    // Each row breaks one rule. The last three name existing members but differ in type: unsigned
    // instead of int, a uniform modifier instead of none, and a struct with another description.
    const struct
    {
        const char* path;
        Value value;
    } refused[] = {
        {"", intValue(1)},
        {"count.value", two},   // count holds an int
        {"missing", two},
        {"free.value", two},    // no value object on the way
        {"inner.missing", two},
        {"count", Value::DataT<unsigned int>::create(1u)},
        {"inner.value", Value(std::make_unique<Value::DataT<float>>(Type(Type::KindFloat, Type::ModifierUniform), 1.0f))},
        {"inner", Value::createDefault(Type::makeStruct(std::make_shared<StructDesc>("Other")))},
    };
    for (const auto& r : refused) {
        const Value before = value;
        EXPECT_FALSE(value.setStructMember(r.path, r.value)) << r.path;
        EXPECT_TRUE(value == before) << r.path;
    }
    Value number = intValue(1);
    EXPECT_FALSE(number.setStructMember("count", intValue(1)));
}

TEST(ModuleStructValueTest, Equality)
{
    auto ab = std::make_shared<StructDesc>("S");
    ab->addMember(std::make_shared<StructDesc::Member>("a", Type(Type::KindInt), nullptr));
    ab->addMember(std::make_shared<StructDesc::Member>("b", Type(Type::KindInt), nullptr));
    auto ba = std::make_shared<StructDesc>("S");
    ba->addMember(std::make_shared<StructDesc::Member>("b", Type(Type::KindInt), nullptr));
    ba->addMember(std::make_shared<StructDesc::Member>("a", Type(Type::KindInt), nullptr));
    // By position, first holds 1, 2 (a, b) and second holds 1, 2 (b, a), so they are equal
    // although the members named "a" differ. Setting b to 2 makes second 2, 2, and equality ends.
    Struct first(ab);
    Struct second(ba);
    ASSERT_TRUE(first.setMember("a", intValue(1)));
    ASSERT_TRUE(first.setMember("b", intValue(2)));
    ASSERT_TRUE(second.setMember("b", intValue(1)));
    ASSERT_TRUE(second.setMember("a", intValue(2)));
    EXPECT_TRUE(first == second); // members match by position
    ASSERT_TRUE(second.setMember("b", intValue(2)));
    EXPECT_FALSE(first == second);

    Struct bare;
    // Description names are compared only when both structs have one: a struct without a
    // description equals an empty "Any", while empty "A" and "B" differ.
    EXPECT_TRUE(bare == Struct(std::make_shared<StructDesc>("Any")));
    EXPECT_FALSE(Struct(std::make_shared<StructDesc>("A")) == Struct(std::make_shared<StructDesc>("B")));
    Struct longer(ab);
    longer.addMember(std::make_shared<StructDesc::Member>("c", Type(Type::KindInt), nullptr));
    EXPECT_FALSE(longer == Struct(ab));

    auto untyped = std::make_shared<StructDesc>("U");
    untyped->addMember(std::make_shared<StructDesc::Member>("u", Type(), nullptr));
    auto typed = std::make_shared<StructDesc>("U");
    typed->addMember(std::make_shared<StructDesc::Member>("u", Type(Type::KindInt), nullptr));
    // Two null member values count as equal; a null against the int 0 of the typed member does
    // not.
    EXPECT_TRUE(Struct(untyped) == Struct(untyped));
    EXPECT_FALSE(Struct(untyped) == Struct(typed));
}

TEST(ModuleMatrixValueTest, CellsAndEquality)
{
    const auto desc = std::make_shared<MatrixDesc>(Type(Type::KindFloat), 2, 3);
    const Value value = Value::createDefault(Type::makeMatrix(desc));
    const Matrix* matrix = value.get<Matrix>();
    ASSERT_NE(matrix, nullptr);
    ASSERT_EQ(matrix->getValues().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(matrix->getValues()[i] == Value::DataT<float>::create(0.0f)) << i;
        // Compares each cell with those before it, 15 pairs for 6 cells. Equal zeros must not
        // share one data object, or a change made through one cell would show in others.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(matrix->getValues()[i].getData(), matrix->getValues()[j].getData());
    }

    // Equal cells: equal, whatever description object they come from.
    const Matrix same(std::make_shared<MatrixDesc>(Type(Type::KindFloat), 2, 3));
    EXPECT_TRUE(*matrix == same);
    Matrix changed = same;
    changed.getValues()[4] = Value::DataT<float>::create(1.0f);
    EXPECT_FALSE(changed == same);
    EXPECT_TRUE(same.getValues()[4] == Value::DataT<float>::create(0.0f)); // the copy is a copy
    // A zero dimension gives no cells. Payload equality looks at cells alone, so 0 by 3 floats
    // equal 4 by 0 ints.
    EXPECT_TRUE(Matrix(std::make_shared<MatrixDesc>(Type(Type::KindFloat), 0, 3)).getValues().empty());
    EXPECT_TRUE(Matrix(std::make_shared<MatrixDesc>(Type(Type::KindFloat), 0, 3)) ==
                Matrix(std::make_shared<MatrixDesc>(Type(Type::KindInt), 4, 0)));
    // The record compares dimensions through its type; the payload does not.
    const Matrix transposed(std::make_shared<MatrixDesc>(Type(Type::KindFloat), 3, 2));
    EXPECT_TRUE(transposed == same);
    EXPECT_FALSE(Value::DataT<Matrix>::create(transposed) == Value::DataT<Matrix>::create(same));
    // A matrix type without a description has no dimensions to build from, so its default is an
    // empty Value.
    EXPECT_TRUE(Value::createDefault(Type(Type::KindMatrix)).isEmpty());
}

// The smallest concrete plugin: it hands back the description it was given, so two instances can
// share one description and differ only in identity.
class TestPlugin : public Plugin
{
public:
    explicit TestPlugin(std::shared_ptr<PluginDesc> desc)
        : m_desc(std::move(desc))
    {
    }
    std::shared_ptr<PluginDesc> getPluginDesc() const override { return m_desc; }
    std::string toString() const override { return "instance"; }

private:
    std::shared_ptr<PluginDesc> m_desc;
};

TEST(ModulePluginValueTest, InstancesAndTypes)
{
    const Value none = Value::makePluginValue(nullptr);
    ASSERT_FALSE(none.isEmpty());
    EXPECT_EQ(none.getType(), Type());
    // The Value is not empty: it holds a shared pointer that is null. So get() gives a valid
    // address, and the pointer found there is null.
    ASSERT_NE(none.get<std::shared_ptr<Plugin>>(), nullptr);
    EXPECT_EQ(*none.get<std::shared_ptr<Plugin>>(), nullptr);
    EXPECT_TRUE(none == Value::makePluginValue(nullptr));

    auto desc = std::make_shared<PluginDesc>("::m::node", "compnode");
    auto first = std::make_shared<TestPlugin>(desc);
    auto second = std::make_shared<TestPlugin>(desc);
    const Value value = Value::makePluginValue(first);
    EXPECT_EQ(value.getType(), Type::makePlugin(desc));
    EXPECT_TRUE(value == Value(value));
    // Both instances have the same description and thus the same type; they differ because
    // equality goes by instance.
    EXPECT_FALSE(value == Value::makePluginValue(second));
    const Value copy = value;
    // Copying a Value shares the plugin instead of cloning it. The temporary copy made for the
    // equality check above is gone by now, so it adds nothing to the count.
    EXPECT_EQ(first.use_count(), 3); // the test, and the two values
    EXPECT_EQ(copy.getType().getPluginDesc(), desc);
    // The default instance is null, as with makePluginValue(nullptr), but here the type keeps the
    // description, since it comes from the requested type and not from an instance.
    const Value defaultPlugin = Value::createDefault(Type::makePlugin(desc));
    EXPECT_EQ(*defaultPlugin.get<std::shared_ptr<Plugin>>(), nullptr);
    EXPECT_EQ(defaultPlugin.getType().getPluginDesc(), desc);
}

} // namespace
