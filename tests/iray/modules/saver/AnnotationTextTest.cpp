// Annotation acceptance, MDL text of annotations and values, and the
// modules an annotation signature refers to.
#include "iray/types/DataFactory.h"
#include "iray/types/MDLArray.h"
#include "iray/types/MDLDouble.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLText.h"
#include "iray/types/MDLString.h"
#include "iray/types/MDLTypeArray.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/MDLTypeString.h"
#include "iray/modules/saver/MDLModuleSaver.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Ptv::IRay;

namespace {

// Arguments are named by position, so two values become "a0" and "a1"; without values the record
// has a name only.
AnnotationRecord record(const std::string& name, std::vector<Data::SPtr> values = {})
{
    AnnotationRecord result{name, {}};
    for (std::size_t i = 0; i < values.size(); ++i)
        result.arguments.push_back({"a" + std::to_string(i), values[i]});
    return result;
}

// A negative size stands for an array type without a size: stringArray(-1) has the type string[],
// stringArray(3) the type string[3].
std::shared_ptr<MDLArray> stringArray(std::int32_t size)
{
    const Type::SPtr type = size < 0 ? MDLTypeArray::create(MDLTypeString::create())
                                     : MDLTypeArray::create(MDLTypeString::create(), size);
    return MDLArray::create(DataFactory(), type);
}

} // namespace

TEST(AnnotationTextTest, Acceptance)
{
    EXPECT_FALSE(MDLModuleSaver::isAnnotationAccepted(
        nullptr, record("mdl::ptv::base::annotations::visible_by_default(bool)")));
    // The signature is the same in this check and the next; only the argument's array type
    // differs, so acceptance looks at the values and not at the name alone.
    EXPECT_FALSE(MDLModuleSaver::isAnnotationAccepted(nullptr, record("mdl::anno::key_words(string[])", {stringArray(-1)})));
    EXPECT_TRUE(MDLModuleSaver::isAnnotationAccepted(nullptr, record("mdl::anno::key_words(string[])", {stringArray(3)})));
    EXPECT_TRUE(MDLModuleSaver::isAnnotationAccepted(nullptr, record("mdl::anno::hidden()")));
}

TEST(AnnotationTextTest, AnnotationsAndValuesAsMDL)
{
    // The leading "mdl" goes, and the parameter types in the parentheses give way to the argument
    // values, joined by commas without blanks.
    EXPECT_EQ(MDLModuleSaver::annotationToMDLText(record("mdl::anno::hidden()")), "::anno::hidden()");
    EXPECT_EQ(MDLModuleSaver::annotationToMDLText(record("mdl::anno::in_group(string,string)",
                                                         {MDLString::create("A"), MDLString::create("B")})),
              "::anno::in_group(\"A\",\"B\")");
    // Quotes, backslashes and line breaks would end the literal: escaped.
    EXPECT_EQ(MDLModuleSaver::valueToMDLText(MDLString::create("say \"hi\"\\\nnext")),
              "\"say \\\"hi\\\"\\\\\\nnext\"");

    // MDL has no literal for infinity, so the largest finite number of the type is written in its
    // place.
    EXPECT_EQ(MDLModuleSaver::valueToMDLText(MDLFloat::create(std::numeric_limits<float>::infinity())),
              "3.402823466e+38");
    EXPECT_EQ(MDLModuleSaver::valueToMDLText(MDLDouble::create(std::numeric_limits<double>::infinity())),
              "1.79769313486231571e+308");
    EXPECT_EQ(MDLModuleSaver::valueToMDLText(MDLFloat::create(0.5f)), MDLFloat::create(0.5f)->toString());

    auto floats = MDLArray::create(DataFactory(), MDLTypeArray::create(MDLTypeFloat::create(), 2));
    // The next line writes through the pointer, so a failed creation has to end the test here.
    ASSERT_TRUE(floats);
    floats->getElements() = {MDLFloat::create(1.0f), MDLFloat::create(2.0f)};
    // The size 2 of the type is left out of the text: the constructor is written "float[]" and
    // takes its length from the elements.
    EXPECT_EQ(MDLModuleSaver::valueToMDLText(floats),
              "float[](" + MDLFloat::create(1.0f)->toString() + "," + MDLFloat::create(2.0f)->toString() + ")");

    EXPECT_EQ(formatNumber(std::numeric_limits<float>::max()), "3.402823466e+38");
    // Nine digits after the point show the float's rounding error; with 3 digits asked for, 0.100
    // remains and loses its trailing zeros.
    EXPECT_EQ(formatNumber(0.1f), "0.100000001");
    EXPECT_EQ(formatNumber(0.1f, 3), "0.1");
}

TEST(AnnotationTextTest, ModulesOfSignatures)
{
    // The annotation's own module comes first, then those of parameter types, with repeats kept.
    // In "mdl::a::b::note(::c::T,float,mdl::d::U)" cutting "note" leaves "::a::b", "::c::T" gives
    // "::c", "float" has no module and "mdl::d::U" gives "::d".
    const struct
    {
        const char* signature;
        std::vector<std::string> modules;
    } cases[] = {
        {"::anno::in_group(string,string,string)", {"::anno"}},
        {"::anno::hidden()", {"::anno"}},
        {"mdl::a::b::note(::c::T,float,mdl::d::U)", {"::a::b", "::c", "::d"}},
        {"::a::b::note(::c::T, ::e::V,::c::W)", {"::a::b", "::c", "::c"}},
        {"::anno::hidden", {"::anno"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MDLModuleSaver::getAnnotationModules(c.signature), c.modules) << c.signature;
}
