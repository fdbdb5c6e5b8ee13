// Array values of the renderer SDK stand-in, whatever they keep inside: an
// element object handed out or handed in is the element from then on (what
// is done through it is done to the array, and it stays the same object
// while it is held), resizing keeps what stays, and copies and comparisons
// go by the elements. Every kind of atomic element runs the same cases as
// an array of vectors, whose elements have always been objects. And the
// array constructors of module defaults give their elements, in each
// written form, with the import's messages.
#include "../MDLFixtures.h"
#include "../RendererTestSupport.h"

#include "platform/rsdk/Mdl.h"
#include "platform/rsdk/Values.h"

#include <functional>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

using namespace Ptv::IRay;

namespace {

/// An element type, how a case puts the value numbered k into an element
/// and how it reads an element back.
struct ElementKind
{
    const char* name;
    // Takes the factory of the running test, because the Enum kind names a type of a module that
    // SetUp has to load first.
    std::function<rsdk::Handle<const rsdk::IType>(rsdk::IType_factory&)> type;
    // Changes the object it is given in place. Values may repeat over k (Bool has two, Enum
    // three), but neighbouring k give different values in every kind, so the cases can tell k from
    // k + 1.
    std::function<void(rsdk::IValue*, int)> set;
    // Gives text for every kind, so that the cases compare plain strings whatever the element type
    // is.
    std::function<std::string(const rsdk::IValue*)> read;
};

// GoogleTest finds this overload by the type's namespace and prints the kind's name in its
// messages; without it the parameter would be shown as raw bytes.
void PrintTo(const ElementKind& value, std::ostream* out)
{
    *out << value.name;
}

// Default stream formatting: a bool reads "1" or "0", and numbers keep six significant digits,
// enough to tell apart the largest values used here, such as 299.5 and 298.75.
template<class T>
std::string text(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

const ElementKind elementKinds[] = {
    {"Bool", [](rsdk::IType_factory& f) { return rsdk::Handle<const rsdk::IType>(f.create_bool()); },
     [](rsdk::IValue* v, int k) { rsdk::queryInterface<rsdk::IValue_bool>(v)->set_value(k % 2 == 1); },
     [](const rsdk::IValue* v) { return text(rsdk::queryInterface<const rsdk::IValue_bool>(v)->get_value()); }},
    {"Int", [](rsdk::IType_factory& f) { return rsdk::Handle<const rsdk::IType>(f.create_int()); },
     [](rsdk::IValue* v, int k) { rsdk::queryInterface<rsdk::IValue_int>(v)->set_value(k); },
     [](const rsdk::IValue* v) { return text(rsdk::queryInterface<const rsdk::IValue_int>(v)->get_value()); }},
    // Codes out of the order of the values: arrays order by code.
    {"Enum", [](rsdk::IType_factory& f) { return rsdk::Handle<const rsdk::IType>(f.create_enum("::arrays::e")); },
     [](rsdk::IValue* v, int k) { EXPECT_EQ(rsdk::queryInterface<rsdk::IValue_enum>(v)->set_index(k % 3), 0); },
     [](const rsdk::IValue* v) { return std::string(rsdk::queryInterface<const rsdk::IValue_enum>(v)->get_name()); }},
    {"Float", [](rsdk::IType_factory& f) { return rsdk::Handle<const rsdk::IType>(f.create_float()); },
     [](rsdk::IValue* v, int k) { rsdk::queryInterface<rsdk::IValue_float>(v)->set_value(k + 0.5f); },
     [](const rsdk::IValue* v) { return text(rsdk::queryInterface<const rsdk::IValue_float>(v)->get_value()); }},
    {"Double", [](rsdk::IType_factory& f) { return rsdk::Handle<const rsdk::IType>(f.create_double()); },
     [](rsdk::IValue* v, int k) { rsdk::queryInterface<rsdk::IValue_double>(v)->set_value(k - 0.25); },
     [](const rsdk::IValue* v) { return text(rsdk::queryInterface<const rsdk::IValue_double>(v)->get_value()); }},
    {"String", [](rsdk::IType_factory& f) { return rsdk::Handle<const rsdk::IType>(f.create_string()); },
     [](rsdk::IValue* v, int k) { rsdk::queryInterface<rsdk::IValue_string>(v)->set_value(("s" + text(k)).c_str()); },
     [](const rsdk::IValue* v) { return std::string(rsdk::queryInterface<const rsdk::IValue_string>(v)->get_value()); }},
    {"Float2",
     [](rsdk::IType_factory& f) {
         const rsdk::Handle<const rsdk::IType_float> element(f.create_float());
         return rsdk::Handle<const rsdk::IType>(f.create_vector(element.get(), 2));
     },
     [](rsdk::IValue* v, int k) {
         // Only component 0 is written and read back; component 1 keeps its default. The component
         // is itself an object, so the write has to pass through two levels, component to vector
         // and vector to array.
         const rsdk::Handle<rsdk::IValue> first(rsdk::queryInterface<rsdk::IValue_vector>(v)->get_value(0));
         first.as<rsdk::IValue_float>()->set_value(float(k));
     },
     [](const rsdk::IValue* v) {
         const rsdk::Handle<const rsdk::IValue> first(rsdk::queryInterface<const rsdk::IValue_vector>(v)->get_value(0));
         return text(first.as<const rsdk::IValue_float>()->get_value());
     }},
};

// Reduces a comparison result to -1, 0 or 1, so that two results can be matched by direction
// alone, whatever their size.
int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Gives each case a running renderer, an open transaction with the module ::arrays loaded, and the
// two factories made for that transaction. The helpers build arrays and single elements of the
// parameter's type, and express what a case expects through the same set and read functions that
// the array elements go through.
class StandInArrayValuesTest : public RendererTest::RendererFixture, public testing::WithParamInterface<ElementKind>
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // The indices 0, 1 and 2 carry the codes 5, 1 and 3, so by code the order is b, c, a, and
        // a comparison that went by index would give another result.
        m_folder.write("arrays.mdl", "mdl 1.7;\nexport enum e { a = 5, b = 1, c = 3 };\n");
        ASSERT_EQ(context().getMdlConfiguration()->add_mdl_path(m_folder.path().c_str()), 0);
        m_transaction = rsdk::Handle<rsdk::ITransaction>(context().getGlobalScope()->create_transaction());
        rsdk::Handle<rsdk::IMdl_execution_context> execution(context().getMdlFactory()->create_execution_context());
        // The search path has to be known before this call, and the module has to be loaded before
        // the Enum kind asks the type factory for ::arrays::e below.
        ASSERT_EQ(context().getMdlImpexpApi()->load_module(m_transaction.get(), "::arrays", execution.get()), 0);
        m_types = context().createTypeFactory(m_transaction.get());
        m_values = context().createValueFactory(m_transaction.get());
        ASSERT_TRUE(m_types && m_values);
        m_element = GetParam().type(*m_types);
        ASSERT_TRUE(m_element);
    }
    // Lets go of the type, the values and the factories before the transaction they were made for
    // is committed, and of the transaction before the renderer is taken down.
    void TearDown() override
    {
        m_element = {};
        m_values = {};
        m_types = {};
        // GoogleTest runs TearDown even when an assertion ended SetUp early, so there may be no
        // transaction yet.
        if (m_transaction)
            m_transaction->commit();
        m_transaction = {};
        RendererFixture::TearDown();
    }

    /// A deferred-size array of `size` default elements.
    rsdk::Handle<rsdk::IValue_array> array(std::size_t size) const
    {
        const rsdk::Handle<const rsdk::IType_array> type(m_types->create_deferred_sized_array(m_element.get(), "N"));
        rsdk::Handle<rsdk::IValue_array> made(m_values->create_array(type.get()));
        EXPECT_TRUE(made);
        EXPECT_EQ(made->get_size(), 0u);
        // A deferred-size array starts empty and gets its elements from this call; "N" above is
        // just the name of the open size.
        EXPECT_EQ(made->set_size(size), 0);
        return made;
    }
    /// A fresh element value holding value k.
    rsdk::Handle<rsdk::IValue> element(int k) const
    {
        rsdk::Handle<rsdk::IValue> made(m_values->create(m_element.get()));
        GetParam().set(made.get(), k);
        return made;
    }
    // The text that value k reads as after passing through a fresh element of the kind. For k = 4
    // that is "4" for Int, "4.5" for Float, "3.75" for Double, "s4" for String, "0" for Bool and
    // "b" for Enum, as 4 % 3 = 1.
    std::string expected(int k) const { return GetParam().read(element(k).get()); }
    // The text of an element nobody has set, taken from the value factory so that no default is
    // written down per kind.
    std::string defaultText() const
    {
        return GetParam().read(rsdk::Handle<rsdk::IValue>(m_values->create(m_element.get())).get());
    }
    // Reads one element and drops its object again, so a check made through this helper does not
    // itself keep an element object held. An index without an element fails the test and gives an
    // empty text.
    std::string at(const rsdk::IValue_array& values, std::size_t index) const
    {
        const rsdk::Handle<const rsdk::IValue> item(values.get_value(index));
        EXPECT_TRUE(item);
        return item ? GetParam().read(item.get()) : std::string();
    }
    /// Puts value k into every element i through the element's object,
    /// dropping each object at once.
    static void fillThroughObjects(rsdk::IValue_array& values, const ElementKind& kind)
    {
        for (std::size_t i = 0; i < values.get_size(); ++i) {
            const rsdk::Handle<rsdk::IValue> item(values.get_value(i));
            kind.set(item.get(), int(i));
        }
    }

    RendererTest::MDLSearchFolder m_folder;
    // Open from SetUp to TearDown; the factories and the values they make are used only within
    // that time.
    rsdk::Handle<rsdk::ITransaction> m_transaction;
    rsdk::Handle<rsdk::IType_factory> m_types;
    rsdk::Handle<rsdk::IValue_factory> m_values;
    // The element type of the current parameter, shared by the arrays and by the single elements,
    // so that set_value finds matching types.
    rsdk::Handle<const rsdk::IType> m_element;
};

} // namespace

TEST_P(StandInArrayValuesTest, ElementsChangeThroughTheirObjectsAndCopiesFollow)
{
    const auto values = array(300);
    fillThroughObjects(*values, GetParam());
    // A second pass reads the elements back after all objects of the first pass were dropped, so
    // the values must have reached the array and not just the objects.
    for (std::size_t i = 0; i < 300; ++i)
        ASSERT_EQ(at(*values, i), expected(int(i))) << i;
    EXPECT_EQ(at(*values, 300 - 1), expected(299));
    // Index 300 is one past the end and gives a null handle.
    EXPECT_FALSE(rsdk::Handle<const rsdk::IValue>(values->get_value(300)));

    rsdk::Handle<rsdk::IValue_array> copy(rsdk::queryInterface<rsdk::IValue_array>(m_values->clone(values.get())).get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(m_values->compare(values.get(), copy.get()), 0);
    // The copy is a copy: a change to it leaves the array.
    GetParam().set(rsdk::Handle<rsdk::IValue>(copy->get_value(7)).get(), 8);
    EXPECT_EQ(at(*values, 7), expected(7));
    EXPECT_EQ(at(*copy, 7), expected(8));
    // The two arrays differ only at index 7, so that element decides. The direction depends on the
    // kind: for Enum 7 is b with code 1 and 8 is c with code 3, while for Bool 7 is true and 8 is
    // false. It is therefore taken from two single elements.
    EXPECT_EQ(sign(m_values->compare(values.get(), copy.get())),
              sign(m_values->compare(element(7).get(), element(8).get())));
}

TEST_P(StandInArrayValuesTest, AValueSetIsKeptAndHeldElementsStayThemselves)
{
    const auto values = array(300);
    const rsdk::Handle<rsdk::IValue> given = element(5);
    EXPECT_EQ(values->set_value(3, given.get()), 0);
    GetParam().set(given.get(), 6); // the array keeps the value itself
    EXPECT_EQ(at(*values, 3), expected(6));
    // Asking for the element gives back the very object that was handed in, not an equal one.
    EXPECT_EQ(rsdk::Handle<rsdk::IValue>(values->get_value(3)).get(), given.get());

    // From here on this object is held, so the array has to keep giving out this one for index 5,
    // however many other elements are visited in between.
    const rsdk::Handle<rsdk::IValue> held(values->get_value(5));
    for (int round = 0; round < 1000; ++round) {
        // Runs over the indices 6 to 295, three times and a part of a fourth. Each visit makes and
        // drops an object, and the indices 3, 4 and 5 are never touched, which the checks below
        // rely on.
        const std::size_t other = 6 + std::size_t(round) % 290;
        GetParam().set(rsdk::Handle<rsdk::IValue>(values->get_value(other)).get(), int(other));
    }
    EXPECT_EQ(rsdk::Handle<rsdk::IValue>(values->get_value(5)).get(), held.get());
    // The write comes after all the other visits and must still reach the array through the old
    // object.
    GetParam().set(held.get(), 9);
    EXPECT_EQ(at(*values, 5), expected(9));
    EXPECT_EQ(at(*values, 3), expected(6));
    EXPECT_EQ(at(*values, 100), expected(100));
    // Nothing was ever written to index 4, so it shows whether a write to a neighbour spilled
    // over.
    EXPECT_EQ(at(*values, 4), defaultText());
}

TEST_P(StandInArrayValuesTest, ResizingKeepsWhatStaysAndLetsGoOfTheRest)
{
    const auto values = array(300);
    fillThroughObjects(*values, GetParam());
    // Holds an element that the shrinking below cuts off; the handle keeps the object alive after
    // the array has let go of it.
    const rsdk::Handle<rsdk::IValue> held(values->get_value(250));
    EXPECT_EQ(values->set_size(200), 0);
    EXPECT_EQ(values->get_size(), 200u);
    GetParam().set(held.get(), 1); // no longer the array's
    EXPECT_EQ(values->set_size(300), 0);
    // The element that comes back at 250 is new: it shows neither the 250 from before nor the 1
    // written to the held object. For Bool the value 250 reads like the default, so there the 1 is
    // what would give the old object away.
    EXPECT_EQ(at(*values, 250), defaultText());
    EXPECT_NE(rsdk::Handle<rsdk::IValue>(values->get_value(250)).get(), held.get());
    // Index 199 is the last one that stayed through the smaller size.
    EXPECT_EQ(at(*values, 199), expected(199));
    EXPECT_EQ(at(*values, 150), expected(150));
}

TEST_P(StandInArrayValuesTest, RefusedElementsAndSizesChangeNothing)
{
    const auto values = array(3);
    const rsdk::Handle<rsdk::IValue> given = element(2);
    // Each refusal has its own code: -1 for a null value, -2 for an index outside the array, here
    // 3 in an array of 3, and -3 for a value of another type.
    EXPECT_EQ(values->set_value(0, nullptr), -1);
    EXPECT_EQ(values->set_value(3, given.get()), -2);
    // The value of a wrong type must differ from the element type in each kind, so Int gets a
    // float and all the others get an int.
    const bool isInt = std::string(GetParam().name) == "Int";
    const rsdk::Handle<rsdk::IValue> other(isInt ? static_cast<rsdk::IValue*>(m_values->create_float(1.0f))
                                                 : static_cast<rsdk::IValue*>(m_values->create_int(1)));
    EXPECT_EQ(values->set_value(0, other.get()), -3);
    EXPECT_EQ(at(*values, 0), defaultText());
    // An immediate-size array has its elements from the start, and its size belongs to the type,
    // so even set_size answers with -1.
    const rsdk::Handle<const rsdk::IType_array> sized(m_types->create_immediate_sized_array(m_element.get(), 3));
    const rsdk::Handle<rsdk::IValue_array> immediate(m_values->create_array(sized.get()));
    ASSERT_TRUE(immediate);
    EXPECT_EQ(immediate->get_size(), 3u);
    EXPECT_EQ(immediate->set_size(4), -1);
    EXPECT_EQ(at(*immediate, 2), defaultText());
}

TEST_P(StandInArrayValuesTest, ArraysCompareByTheirElementsInOrder)
{
    const auto shorter = array(1);
    const auto longer = array(2);
    const auto other = array(2);
    // All three arrays begin with value 2, which leaves the decision to the length or to the
    // second element: they end up as [2], [2, 0] and [2, 1].
    for (const auto* values : {&shorter, &longer, &other})
        EXPECT_EQ((*values)->set_value(0, element(2).get()), 0);
    // Values 0 and 1 of the enum are in the other order of their codes.
    EXPECT_EQ((*longer).set_value(1, element(0).get()), 0);
    EXPECT_EQ((*other).set_value(1, element(1).get()), 0);
    // The shorter array equals the beginning of the longer one and comes before it.
    EXPECT_LT(m_values->compare(shorter.get(), longer.get()), 0);
    // For Int 0 comes before 1, but for Enum value 0 has code 5 and value 1 has code 1, so the
    // direction turns round. The arrays must follow their elements in both cases, and also with
    // the arguments swapped.
    EXPECT_EQ(sign(m_values->compare(longer.get(), other.get())),
              sign(m_values->compare(element(0).get(), element(1).get())));
    EXPECT_EQ(sign(m_values->compare(other.get(), longer.get())),
              sign(m_values->compare(element(1).get(), element(0).get())));
    EXPECT_EQ(m_values->compare(longer.get(), longer.get()), 0);
}

// The kind's name becomes the end of the test name, so the names have to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, StandInArrayValuesTest, testing::ValuesIn(elementKinds),
                         [](const testing::TestParamInfo<ElementKind>& info) { return std::string(info.param.name); });

namespace {

/// A module default written as an array constructor, and the elements it
/// gives or the import's message.
struct ConstructorCase
{
    const char* name;
    const char* parameterType;
    // Goes into the module source as written. A line break in it moves what follows to a later
    // line, which the line numbers in the messages take into account.
    const char* constructor;
    // The expected elements as valueText writes them; left empty where an error is expected.
    std::vector<std::string> elements;
    // Null when the import must succeed. Otherwise a part of the one message expected, from the
    // line number on.
    const char* message = nullptr;
};

const ConstructorCase constructorCases[] = {
    {"LiteralsOfEveryForm", "float[]", "float[](1, -2, 3.5, .5e1, 2f)", {"1", "-2", "3.5", "5", "2"}},
    {"LiteralsAroundACall", "float[]", "float[](1, float(2), 3)", {"1", "2", "3"}},
    {"ACallFirst", "float[]", "float[](float(2), 3)", {"2", "3"}},
    {"WrittenSize", "int[3]", "int[3](4, -5, 6)", {"4", "-5", "6"}},
    {"Strings", "string[]", "string[](\"a\", \"b\\\"c\", \"\")", {"a", "b\"c", ""}},
    {"Booleans", "bool[]", "bool[](true, false, true)", {"true", "false", "true"}},
    {"EnumNames", "::tex::gamma_mode[]", "::tex::gamma_mode[](::tex::gamma_srgb, gamma_linear)",
     {"gamma_srgb", "gamma_linear"}},
    {"Parenthesised", "double[]", "double[]((1), -(2), - 3, -0.25d)", {"1", "-2", "-3", "-0.25"}},
    {"NoElements", "float[]", "float[]()", {}},
    {"IntegerOutOfRange", "int[]", "int[](1,\n 99999999999)", {}, ":4: integer out of range"},
    {"WrongElementType", "float[]", "float[](1, \"a\")", {}, ":3: a value of type string where float is expected"},
    {"SizeOfOtherCount", "float[3]", "float[3](1, 2)", {}, ":3: array constructor of 2 elements for size 3"},
    {"TrailingComma", "float[]", "float[](1, 2,)", {}, ":3: expression expected before ')'"},
    {"NegatedString", "string[]", "string[](\"b\", -\"a\")", {}, ":3: only numbers can be negated"},
    {"DoubleForFloat", "float[]", "float[](1, 2d)", {}, ":3: a value of type double where float is expected"},
    {"MalformedNumber", "float[]", "float[](1,\n\n 2x)", {}, ":5: malformed number '2x'"},
};

void PrintTo(const ConstructorCase& value, std::ostream* out)
{
    *out << value.name;
}

// Picks the interface by the value's own kind, so the text does not depend on what the case
// declared. Booleans are spelled out here, unlike in text(). A kind not listed gives "?", which
// shows up as a differing element.
std::string valueText(const rsdk::IValue* value)
{
    switch (value->get_kind()) {
    case rsdk::IValue::VK_BOOL:
        return rsdk::queryInterface<const rsdk::IValue_bool>(value)->get_value() ? "true" : "false";
    case rsdk::IValue::VK_INT:
        return text(rsdk::queryInterface<const rsdk::IValue_int>(value)->get_value());
    case rsdk::IValue::VK_ENUM:
        return rsdk::queryInterface<const rsdk::IValue_enum>(value)->get_name();
    case rsdk::IValue::VK_FLOAT:
        return text(rsdk::queryInterface<const rsdk::IValue_float>(value)->get_value());
    case rsdk::IValue::VK_DOUBLE:
        return text(rsdk::queryInterface<const rsdk::IValue_double>(value)->get_value());
    case rsdk::IValue::VK_STRING:
        return rsdk::queryInterface<const rsdk::IValue_string>(value)->get_value();
    default:
        return "?";
    }
}

class StandInArrayConstructorsTest : public RendererTest::RendererFixture,
                                     public testing::WithParamInterface<ConstructorCase>
{
protected:
    RendererTest::MDLSearchFolder m_folder;
};

} // namespace

TEST_P(StandInArrayConstructorsTest, DefaultsGiveTheirElements)
{
    const ConstructorCase& test = GetParam();
    // Writes a module with the single function f, whose parameter a has the constructor under test
    // as its default. The import of ::tex lets the enum case use gamma_linear without its module
    // name.
    m_folder.write("ctor.mdl", std::string("mdl 1.7;\nimport ::tex::*;\nexport float f(") + test.parameterType
                                   + " a = " + test.constructor + ") = 0.0;\n");
    ASSERT_EQ(context().getMdlConfiguration()->add_mdl_path(m_folder.path().c_str()), 0);
    rsdk::Handle<rsdk::ITransaction> transaction(context().getGlobalScope()->create_transaction());
    rsdk::Handle<rsdk::IMdl_execution_context> execution(context().getMdlFactory()->create_execution_context());
    const std::int32_t loaded = context().getMdlImpexpApi()->load_module(transaction.get(), "::ctor", execution.get());
    std::vector<std::string> messages;
    // The messages are copied into strings right away, as each message handle lasts only to the
    // end of its statement.
    for (std::size_t i = 0; i < execution->get_messages_count(); ++i)
        messages.push_back(rsdk::Handle<const rsdk::IMessage>(execution->get_message(i))->get_string());
    // A failing case ends here: the load must give a negative result and exactly one message. Only
    // a part of it is searched for, so the text ahead of the line number does not matter.
    if (test.message) {
        EXPECT_LT(loaded, 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(test.message), std::string::npos) << messages[0];
        transaction->commit();
        return;
    }
    ASSERT_EQ(loaded, 0) << (messages.empty() ? std::string() : messages[0]);
    // The module is loaded under its MDL name ::ctor but looked up in the transaction as
    // mdl::ctor.
    const auto module = rsdk::Handle<const rsdk::IInterface>(transaction->access("mdl::ctor")).as<const rsdk::IModule>();
    ASSERT_TRUE(module);
    ASSERT_EQ(module->get_function_count(), 1u);
    const auto definition = rsdk::Handle<const rsdk::IInterface>(transaction->access(module->get_function(0)))
                                .as<const rsdk::IFunction_definition>();
    ASSERT_TRUE(definition);
    const rsdk::Handle<const rsdk::IExpression_list> defaults(definition->get_defaults());
    // The default has to be a constant holding the whole array, even when one of its elements was
    // written as a call like float(2).
    const auto constant =
        rsdk::Handle<const rsdk::IExpression>(defaults->get_expression("a")).as<const rsdk::IExpression_constant>();
    ASSERT_TRUE(constant);
    const auto values = rsdk::Handle<const rsdk::IValue>(constant->get_value()).as<const rsdk::IValue_array>();
    ASSERT_TRUE(values);
    std::vector<std::string> elements;
    for (std::size_t i = 0; i < values->get_size(); ++i)
        elements.push_back(valueText(rsdk::Handle<const rsdk::IValue>(values->get_value(i)).get()));
    // Comparing the whole lists checks the number and the order of the elements along with their
    // values; for NoElements both are empty.
    EXPECT_EQ(elements, test.elements);
    transaction->commit();
}

INSTANTIATE_TEST_SUITE_P(Forms, StandInArrayConstructorsTest, testing::ValuesIn(constructorCases),
                         [](const testing::TestParamInfo<ConstructorCase>& info) { return std::string(info.param.name); });
