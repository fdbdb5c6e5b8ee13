// Value types and the parameter, parameter-set and filter records.

#include <memory>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdata/desc/Type.h"

using namespace Ptv::MVXData::Desc;
using Ptv::Data::Vec;

namespace {

// Both lookups compare the whole number and do not split it into bits: 0x3 is COLOR and GRAYSCALE
// together, yet it has no name of its own. Values outside the table, such as -1, get the fallback
// text and do not fail.
TEST(ValueTypes, NamesAreLookedUpByExactValue)
{
    struct Case
    {
        // The two names are separate tables, not one text in two spellings: 0x8000 displays as
        // "Path" while toString answers "Unknown type", and 0 has the display name "no type".
        int type;
        const char* upper;
        const char* display;
    };
    const Case cases[] = {
        {0, "Unknown type", "no type"},
        {0x1, "COLOR", "Color"},
        {0x2, "GRAYSCALE", "Grayscale"},
        {0x4, "BOOLEAN", "Boolean"},
        {0x8, "Unknown type", "Unknown type"},
        {0x10, "INTEGER1", "Integer"},
        {0x20, "INTEGER2", "Integer2"},
        {0x40, "INTEGER3", "Integer3"},
        {0x80, "INTEGER4", "Integer4"},
        {0x100, "FLOAT1", "Float"},
        {0x200, "FLOAT2", "Float2"},
        {0x400, "FLOAT3", "Float3"},
        {0x800, "FLOAT4", "Float4"},
        {0x1000, "Unknown type", "Fx-Map parameter"},
        {0x2000, "Unknown type", "Unknown type"},
        {0x4000, "STRING", "String"},
        {0x8000, "Unknown type", "Path"},
        {0x10000, "Unknown type", "Void"},
        {0x20000, "Unknown type", "Template1"},
        {0x3, "Unknown type", "Unknown type"},
        {0x900, "Unknown type", "Unknown type"},
        {-1, "Unknown type", "Unknown type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Type::toString(c.type), QString::fromLatin1(c.upper));
        EXPECT_EQ(Type::getDisplayName(c.type), QString::fromLatin1(c.display));
    }
}

// The masks are unions of single type bits, so a change to one bit shows in several of them.
// NUMERIC_TYPES is 0xF0 | 0xF00 = 0xFF0, VALUE_TYPES adds BOOLEAN (0x4) to give 0xFF4, and
// VARIABLE_TYPES adds 0x4000 and 0x8000 to give 0xCFF4.
TEST(ValueTypes, RecurringMasks)
{
    EXPECT_EQ(Type::IMAGE_TYPES, 0x3);
    EXPECT_EQ(Type::INTEGER_TYPES, 0xF0);
    EXPECT_EQ(Type::FLOAT_TYPES, 0xF00);
    EXPECT_EQ(Type::NUMERIC_TYPES, 0xFF0);
    EXPECT_EQ(Type::VALUE_TYPES, 0xFF4);
    EXPECT_EQ(Type::VARIABLE_TYPES, 0xCFF4);
    EXPECT_EQ(Type::NON_IMAGE_TYPES, 0x1CFF4);
    EXPECT_EQ(Type::ANY_IMAGE_OR_VALUE, 0x4FF7);
    // FLOAT1 (0x100) and FLOAT4 (0x800) joined: a grayscale value is one float, a colour value
    // four.
    EXPECT_EQ(Type::COLOR_OR_GRAYSCALE_VALUE, 0x900);
}

TEST(SetProperty, InsertsOrReplacesOnlyWithOverwrite)
{
    Properties properties;
    // The result tells whether the value was stored. A refused call leaves the old value in place,
    // and an overwrite replaces it without adding a second entry.
    EXPECT_TRUE(setProperty(properties, "min", "0", false));
    EXPECT_FALSE(setProperty(properties, "min", "1", false));
    EXPECT_EQ(properties.at("min"), "0");
    EXPECT_TRUE(setProperty(properties, "min", "2", true));
    EXPECT_EQ(properties.at("min"), "2");
    EXPECT_EQ(properties.size(), 1u);
}

// Default holders the readers accept must be stored exactly as given.
TEST(ParameterForms, FieldsNotGivenStayEmpty)
{
    Properties props{{"editorID", "color"}};
    const Parameter plain("p", 0x100, "Label", "Help");
    EXPECT_EQ(plain.identifier, "p");
    EXPECT_EQ(plain.type, 0x100);
    EXPECT_FALSE(plain.isConnectable);
    EXPECT_EQ(plain.flags, 0);
    EXPECT_TRUE(plain.defaultValue.empty());
    EXPECT_TRUE(plain.enumItems.empty());
    EXPECT_TRUE(plain.properties.empty());
    EXPECT_EQ(plain.label, "Label");
    EXPECT_EQ(plain.description, "Help");

    // The place of the bool decides its meaning. After the flags it is the default value, so
    // isConnectable stays false; right after the type, as for input1 below, it is isConnectable
    // and no default is stored.
    const Parameter withBool("b", Type::BOOLEAN, 0x4, true, "B", "");
    EXPECT_EQ(withBool.flags, 0x4);
    EXPECT_EQ(boost::any_cast<bool>(withBool.defaultValue), true);
    EXPECT_FALSE(withBool.isConnectable);

    const Parameter withUnsigned("seed", Type::INTEGER1, 0x20248, 7u, "S", "", props);
    // any_cast by value demands the exact stored type and throws otherwise, so 7u must stay an
    // unsigned int and not become an int or a Vec<int, 1>.
    EXPECT_EQ(boost::any_cast<unsigned int>(withUnsigned.defaultValue), 7u);
    EXPECT_EQ(withUnsigned.properties, props);

    // With a vector straight after the type there is no flags argument, and the flags are 0.
    const Parameter colour("c", 0x900, Vec<float, 4>(0.f, 0.f, 0.f, 1.f), "C", "");
    EXPECT_EQ(colour.flags, 0);
    EXPECT_EQ((boost::any_cast<Vec<float, 4>>(colour.defaultValue)), (Vec<float, 4>(0, 0, 0, 1)));

    const Parameter input("input1", Type::IMAGE_TYPES, true, 0x21, "Input", "");
    EXPECT_TRUE(input.isConnectable);
    EXPECT_EQ(input.flags, 0x21);
    EXPECT_TRUE(input.defaultValue.empty());

    // The fullest form: connectable, flags, default and properties together. Type 0x903 joins the
    // image bits 0x3 with the value bits 0x900, so the parameter can take an image or hold a plain
    // colour.
    const Parameter background("background", 0x903, true, 0x1, Vec<float, 4>(1, 1, 1, 1),
                               "Background", "", props);
    EXPECT_TRUE(background.isConnectable);
    EXPECT_EQ(background.flags, 0x1);
    EXPECT_EQ((boost::any_cast<Vec<float, 4>>(background.defaultValue)), (Vec<float, 4>(1, 1, 1, 1)));
    EXPECT_EQ(background.properties, props);

    // Here the label and the description come before the type, unlike in the other forms.
    const Parameter fxConnector("output0", "Output 0", "Output 0", Type::FXMAP_PARAMETER, true);
    EXPECT_EQ(fxConnector.label, "Output 0");
    EXPECT_EQ(fxConnector.type, 0x1000);
    EXPECT_TRUE(fxConnector.isConnectable);

    // In this form the flags come last, after the texts, and must still land in flags and not in a
    // default value.
    const Parameter reordered("i", Type::IMAGE_TYPES, true, "I", "", 0x1003);
    EXPECT_EQ(reordered.flags, 0x1003);
    EXPECT_TRUE(reordered.isConnectable);

    Parameter::EnumItems items = appendEnumItem({}, "a", "A", "");
    const Parameter dropdown("mode", Type::INTEGER1, DROPDOWN, Vec<int, 1>(0), std::move(items),
                             "Mode", "");
    EXPECT_EQ(dropdown.enumItems.size(), 1u);
    EXPECT_EQ((boost::any_cast<Vec<int, 1>>(dropdown.defaultValue)[0]), 0);

    // A boost::any default is cloned, and a copy of a parameter is deep.
    Parameter copy(background);
    // Only the copy gets a new holder. If the two shared one, the cast below would find a
    // Vec<float, 1> in background and throw.
    copy.defaultValue = Vec<float, 1>(0.5f);
    EXPECT_EQ((boost::any_cast<Vec<float, 4>>(background.defaultValue)), (Vec<float, 4>(1, 1, 1, 1)));
    // A default that already is a boost::any must not be wrapped in a second one, or the cast to
    // the vector type would throw.
    const Parameter fromAny("a", 0x100, 0x40, boost::any(Vec<float, 1>(2.f)), "A", "");
    EXPECT_EQ((boost::any_cast<Vec<float, 1>>(fromAny.defaultValue)[0]), 2.f);
}

// Plain int, float or double defaults would be refused by the readers of the
// value types: they do not compile.
static_assert(!DefaultHolder<int>);
static_assert(!DefaultHolder<float>);
static_assert(!DefaultHolder<double>);
// A pointer converts to bool without a cast, so a text could otherwise slip in as a bool default.
static_assert(!DefaultHolder<const char*>);
static_assert(DefaultHolder<unsigned int> && DefaultHolder<bool>);
static_assert(DefaultHolder<Vec<int, 2>> && DefaultHolder<Ptv::Data::Color<Vec<float, 3>>>);
// An int converts to bool without a cast, so these arguments could be taken for type, connectable
// and flags, the form used for input1 above. The call must match no constructor, or an intended
// default would silently end up as flags.
static_assert(!std::is_constructible_v<Parameter, const char*, int, int, int, const char*,
                                       const char*>);
// The same holds for a double, which would be cut down to an int and read as flags.
static_assert(!std::is_constructible_v<Parameter, const char*, int, int, double, const char*,
                                       const char*>);

TEST(EnumItems, AutomaticNumberingAndDefaultLookup)
{
    Parameter::EnumItems items;
    // The first item gets the value 0. appendEnumItem returns the longer list, so the result has
    // to be assigned back.
    items = appendEnumItem(items, "first", "First", "");
    const Parameter::EnumItems before = items;
    items = appendEnumItem(items, "second", "Second", "", DEFAULT_ITEM);
    items = appendEnumItem(items, "third", "Third", "3rd");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(before.size(), 1u); // the given list stays as it was
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(items[i].value, i);
    EXPECT_EQ(items[2].description, "3rd");

    // The search returns an iterator into the list it was given, and end() when no item matches,
    // so the result must be checked before it is used.
    auto found = findEnumItemByFlags(items, DEFAULT_ITEM);
    ASSERT_NE(found, items.end());
    EXPECT_EQ(found->identifier, "second");

    // Whole-word comparison: a hidden default item (0x80C00) is not 0xC00.
    Parameter::EnumItems hidden = appendEnumItem({}, "x", "X", "", DEFAULT_ITEM | HIDDEN);
    EXPECT_EQ(findEnumItemByFlags(hidden, DEFAULT_ITEM), hidden.end());

    // An explicit value is kept; numbering continues after it.
    Parameter::EnumItems explicitValues = appendEnumItem({}, "a", "A", "", 0, 10);
    explicitValues = appendEnumItem(explicitValues, "b", "B", "");
    // One more than the value of the item before it, 10 + 1, and not the item's position, which is
    // 1.
    EXPECT_EQ(explicitValues[1].value, 11);
}

TEST(ParametersSetRecord, IdentifierComesFromKind)
{
    // Kinds 0 and 1 have fixed identifiers, and the name passed in does not become the identifier.
    // A set of kind 2 keeps the given name, as the gradient keys below show.
    EXPECT_EQ(ParametersSet(0, "Common_parameters", "", "").identifier, "__common__");
    EXPECT_EQ(ParametersSet(1, "Filters_parameters", "", "").identifier, "__main__");
    const ParametersSet keys(2, "gradientrgba", "Gradient RGBA", "", 0, "gradient_key_rgba");
    EXPECT_EQ(keys.identifier, "gradientrgba");
    EXPECT_EQ(keys.structName, "gradient_key_rgba");
    EXPECT_EQ(keys.kind, 2);
    // Without parameters there is no main input; the pointer is set as parameters are added.
    EXPECT_EQ(keys.mainInput, nullptr);
    EXPECT_TRUE(keys.parameters.empty());
}

// Copying a set would delete its parameters twice.
static_assert(!std::is_copy_constructible_v<ParametersSet>);
static_assert(!std::is_copy_assignable_v<ParametersSet>);

TEST(ParametersSetRecord, DuplicatesAndMainInput)
{
    // The set takes over the parameters made with new here, so the test deletes none of them. The
    // raw pointers stay usable for comparison as long as the set lives.
    ParametersSet set(1, "Filters_parameters", "Specific Parameters", "");
    auto* first = new Parameter("input1", 0x3, true, 0x3, "Input", "");
    auto* duplicate = new Parameter("input1", 0x3, true, 0x21, "Input again", "");
    auto* floatMain = new Parameter("amount", Type::FLOAT1, MAIN_INPUT, "Amount", "");
    // 0x903 holds value bits too, but its image bits 0x3 are enough to make it a candidate for
    // main input.
    auto* textBackground = new Parameter("background", 0x903, true, 0x23, "Background", "");
    // addParameter returns the set itself, which lets calls be chained.
    set.addParameter(first).addParameter(duplicate);
    EXPECT_EQ(set.mainInput, duplicate); // 0x21 with an image type
    set.addParameter(floatMain);
    EXPECT_EQ(set.mainInput, duplicate); // MAIN_INPUT on FLOAT1 changes nothing
    set.addParameter(textBackground);
    EXPECT_EQ(set.mainInput, textBackground); // the last one wins
    // A null parameter is ignored: five calls leave four entries in the list.
    set.addParameter(nullptr);

    ASSERT_EQ(set.parameters.size(), 4u);
    // The list keeps the duplicate, the index does not: four parameters share the three
    // identifiers input1, amount and background. The index keeps the parameter added first,
    // although the main input moved on to the duplicate.
    EXPECT_EQ(set.byIdentifier.size(), 3u);
    EXPECT_EQ(set.getParameter("input1"), first);
    // Identifiers are case-sensitive, and an unknown or empty one gives null.
    EXPECT_EQ(set.getParameter("Input1"), nullptr);
    EXPECT_EQ(set.getParameter(""), nullptr);
    // The set deletes all four, the duplicate included (checked by the
    // sanitizer builds and leak checkers).
}

// Parameters put in, taken out and replaced where they stand keep the
// index of identifiers and the main input as a set built in the new order
// has them (an identifier left unindexed shows as one fewer entry).
TEST(ParametersSetRecord, ParametersChangedInPlace)
{
    ParametersSet set(1, "Filters_parameters", "Specific Parameters", "");
    auto* a = new Parameter("a", Type::FLOAT1, "A", "");
    auto* b = new Parameter("b", Type::FLOAT1, "B", "");
    set.addParameter(a).addParameter(b);
    auto* image = new Parameter("image", 0x1, true, MAIN_INPUT, "Image", "");
    // Position 1 lies between a and b; what stood there moves up by one.
    set.insertParameter(1, image);
    ASSERT_EQ(set.parameters, (std::vector<Parameter*>{a, image, b}));
    EXPECT_EQ(set.mainInput, image);
    EXPECT_EQ(set.getParameter("image"), image);

    auto* renamed = new Parameter("image2", 0x1, true, MAIN_INPUT, "Image", "");
    // The set hands the replaced parameter back to the caller, who now owns it. Keeping it in
    // former keeps the pointer image valid for the check below.
    const std::unique_ptr<Parameter> former = set.replaceParameter(1, renamed);
    EXPECT_EQ(former.get(), image);
    ASSERT_EQ(set.parameters, (std::vector<Parameter*>{a, renamed, b}));
    // The old identifier must leave the index with its parameter. An entry left behind would point
    // at an object the set no longer owns.
    EXPECT_EQ(set.getParameter("image"), nullptr);
    EXPECT_EQ(set.getParameter("image2"), renamed);
    // The main input has to follow the replacement for the same reason: image now belongs to
    // former.
    EXPECT_EQ(set.mainInput, renamed);
    EXPECT_EQ(set.byIdentifier.size(), set.parameters.size());

    const std::unique_ptr<Parameter> taken = set.takeParameter(1);
    EXPECT_EQ(taken.get(), renamed);
    ASSERT_EQ(set.parameters, (std::vector<Parameter*>{a, b}));
    // Neither a nor b has an image type, so no other parameter can take over as main input.
    EXPECT_EQ(set.mainInput, nullptr);
    EXPECT_EQ(set.getParameter("image2"), nullptr);
    // Two parameters are left, so index 2 is one past the end: nothing is taken and the result is
    // null.
    EXPECT_EQ(set.takeParameter(2), nullptr);

    // A second parameter of an identifier: taking the first out leaves it
    // unindexed, taking the second out leaves the first filed.
    auto* again = new Parameter("a", Type::FLOAT1, "A again", "");
    // A position beyond the end appends: 5 in a list of two puts the parameter at index 2.
    set.insertParameter(5, again);
    ASSERT_EQ(set.parameters, (std::vector<Parameter*>{a, b, again}));
    EXPECT_EQ(set.getParameter("a"), a);
    EXPECT_EQ(set.byIdentifier.size(), 2u);
    // The returned owner is a temporary, so the parameter is deleted at the end of this line and
    // again must not be used after it.
    EXPECT_EQ(set.takeParameter(2).get(), again);
    EXPECT_EQ(set.getParameter("a"), a);
    // Replacing needs an existing position. Index 2 is past the end of two parameters, so the call
    // returns null and the list does not grow.
    EXPECT_EQ(set.replaceParameter(2, new Parameter("c", Type::FLOAT1, "C", "")), nullptr);
    ASSERT_EQ(set.parameters.size(), 2u);
}

TEST(FilterRecord, SetsLookupAndMainInput)
{
    auto filter = std::make_shared<Filter>("blend", 1, 3, 0x2000, "Blend", "Bld", "Help");
    EXPECT_EQ(filter->kind, FILTER_BLEND);
    EXPECT_EQ(filter->flags, 0x2000);
    // A filter starts without sets, so there is no main set and no main input to find; both
    // questions can be asked before any set is added.
    EXPECT_FALSE(filter->hasMainInput());
    EXPECT_EQ(filter->getMainParametersSet(), nullptr);

    // The call is static and takes the shared pointer of the filter that is to receive the set. It
    // comes first because the common set is expected at index 0.
    Filter::addCommonParameters(filter);
    auto main = std::make_shared<ParametersSet>(1, "Filters_parameters", "Specific Parameters",
                                                "Blend specific parameters");
    main->addParameter(new Parameter("source", 0x3, true, 0x21, "Foreground", ""));
    filter->addParametersSet(main);
    // A null set is ignored, which leaves two sets in the list.
    filter->addParametersSet(nullptr);

    ASSERT_EQ(filter->parametersSets.size(), 2u);
    EXPECT_EQ(filter->parametersSets[0]->identifier, "__common__");
    EXPECT_EQ(filter->getParametersSet("__common__"), filter->parametersSets[0]);
    EXPECT_EQ(filter->getMainParametersSet(), main);
    // Sets are found by identifier, not by the name given to the constructor: a set of kind 1
    // answers to "__main__".
    EXPECT_EQ(filter->getParametersSet("Filters_parameters"), nullptr);
    // The filter's answer comes from its sets: the source parameter, an image type with flags
    // 0x21, became the main input of the set added above.
    EXPECT_TRUE(filter->hasMainInput());

    // Two filters never share their common set.
    auto other = std::make_shared<Filter>("uniform", 7, 3, "Uniform Color", "Clr", "");
    Filter::addCommonParameters(other);
    EXPECT_NE(other->parametersSets[0], filter->parametersSets[0]);
    // The form without a flags argument leaves the flags at 0.
    EXPECT_EQ(other->flags, 0);

    // Only two texts follow the numbers here, the label and the description, so the short label
    // stays empty.
    const Filter instance("compinstance", 20, 0, "Instance", "Graph instance");
    EXPECT_TRUE(instance.shortLabel.empty());
    EXPECT_EQ(instance.kind, FILTER_COMPINSTANCE);
}

} // namespace
