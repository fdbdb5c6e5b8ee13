/*
 * Exercises MDL values without a renderer: they are built from type objects, changed through
 * setters, resizing and reset, then read back as numbers or text. A refused change has to report
 * false, and the tests read the value again afterwards to see what is left of it. Copies are
 * compared with their source for contents and for the type object they carry. The tests share no
 * state, just the two small builders of types and arrays below.
 */
#include <gtest/gtest.h>

#include "iray/ElementValues.h"
#include "iray/MDLArray.h"
#include "iray/MDLBoolean.h"
#include "iray/MDLColor.h"
#include "iray/MDLDouble.h"
#include "iray/MDLEnum.h"
#include "iray/MDLFloat.h"
#include "iray/MDLInteger.h"
#include "iray/MDLMatrix.h"
#include "iray/MDLParameterReference.h"
#include "iray/MDLString.h"
#include "iray/MDLStruct.h"
#include "iray/MDLTypeParameterReference.h"
#include "iray/MDLTypeString.h"
#include "iray/MDLVector.h"

#include <limits>

using namespace Ptv::IRay;

namespace {

// A negative size gives an array of deferred size, which starts empty and can be resized. Other
// sizes are fixed by the type.
std::shared_ptr<MDLArray> floatArray(std::int32_t size)
{
    const auto type = size < 0 ? MDLTypeArray::create(MDLTypeFloat::create())
                               : MDLTypeArray::create(MDLTypeFloat::create(), size);
    return MDLArray::create(DataFactory(), type);
}

// The values 5 and 7 differ from their indices 0 and 1, so code that mixes up value and index
// fails the tests.
std::shared_ptr<MDLTypeEnum> enumAB()
{
    return std::make_shared<MDLTypeEnum>(
        MDLPath("::m::e"), std::vector<MDLTypeEnum::Value>{{"a", "", 5, 0}, {"b", "", 7, 1}}, 0, Type::None);
}

} // namespace

TEST(MDLValuesTest, ArraysFromTheirTypes)
{
    const auto array = floatArray(3);
    // A fixed size comes with its elements already made, here three zeros.
    ASSERT_EQ(array->getElements().size(), 3u);
    for (const auto& element : array->getElements()) {
        const auto value = std::dynamic_pointer_cast<MDLFloat>(element);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getValue(), 0.0f);
        // Each default carries a new type of its own, equal by name.
        EXPECT_NE(value->getType(), array->getArrayType()->getElementType(0));
        EXPECT_EQ(value->getType()->getName().str(), "mdl::float");
    }
    EXPECT_TRUE(floatArray(-1)->getElements().empty());
    // A type of the wrong kind gives null instead of an empty value, so callers must check the
    // result.
    EXPECT_EQ(MDLArray::create(DataFactory(), MDLTypeFloat::create()), nullptr);
    EXPECT_EQ(MDLStruct::create(DataFactory(), MDLTypeFloat::create()), nullptr);
}

TEST(MDLValuesTest, ResizingArrays)
{
    const auto deferred = floatArray(-1);
    ASSERT_TRUE(deferred->resize(2));
    // Marks the first element, so that growing to 5 and cutting back to 1 can be seen to keep it.
    std::dynamic_pointer_cast<MDLFloat>(deferred->getElements()[0])->setValue(1.5f);
    EXPECT_TRUE(deferred->resize(5));
    EXPECT_EQ(deferred->getElements().size(), 5u);
    EXPECT_EQ(deferred->getElements()[0]->toString(), "1.5");
    EXPECT_TRUE(deferred->resize(1));
    EXPECT_EQ(deferred->toString(), "[1.5]");
    // A count no memory can hold is refused; the elements stay.
    for (const std::uint64_t huge : {std::numeric_limits<std::uint64_t>::max(), std::uint64_t(1) << 62}) {
        // The second count fits its integer type, but the memory does not: at 8 bytes for each
        // element, 2^62 of them come to 2^65 bytes.
        EXPECT_FALSE(deferred->resize(huge)) << huge;
        EXPECT_EQ(deferred->toString(), "[1.5]");
    }

    const auto fixed = floatArray(3);
    // A fixed size accepts no count but its own: 2 is refused, and 3 reports success.
    EXPECT_FALSE(fixed->resize(2));
    EXPECT_EQ(fixed->getElements().size(), 3u);
    EXPECT_TRUE(fixed->resize(3));

    const auto copy = std::dynamic_pointer_cast<MDLArray>(deferred->cloneWithModifier(DataFactory(), Type::Uniform));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getElements().size(), 1u);
    // The copy is deep: its elements are objects of their own, so changing them does not reach the
    // source.
    EXPECT_NE(copy->getElements()[0], deferred->getElements()[0]);
    EXPECT_EQ(copy->getType()->getModifier(), Type::Uniform);
    EXPECT_EQ(copy->toString(), "[1.5]");
    deferred->reset();
    // Reset works on the elements and not on the count. One element is left, set to 0, although
    // the deferred array began with none.
    EXPECT_EQ(deferred->toString(), "[0]");
}

TEST(MDLValuesTest, VectorsAndMatrices)
{
    const auto ints = MDLVector::create(MDLTypeVector::createInteger3());
    EXPECT_EQ(ints->toString(), "0;0;0");
    const auto strings = MDLVector::create(MDLTypeVector::create(MDLTypeString::create(), 3));
    // Strings cannot be vector components, so none are made, yet the count still reports the 3 of
    // the type. Code that walks the components must go by the list and not by the count.
    EXPECT_TRUE(strings->getComponents().empty());
    EXPECT_EQ(strings->getComponentCount(), 3u);

    const auto floats = MDLVector::create(1.0f, 0.5f, 0.25f);
    EXPECT_EQ(floats->toString(), "1;0.5;0.25");
    EXPECT_NE(floats->getComponents()[0]->getType(), floats->getComponents()[1]->getType());
    EXPECT_TRUE(floats->setComponent(2, MDLFloat::create(2.0f)));
    // Index 3 is one past the end. It is refused and the vector does not grow.
    EXPECT_FALSE(floats->setComponent(3, MDLFloat::create(2.0f)));
    EXPECT_EQ(floats->getComponents().size(), 3u);
    EXPECT_EQ(floats->toString(), "1;0.5;2");

    // Three columns of four rows, stored one column after the other.
    const auto matrix = MDLMatrix::create(MDLTypeMatrix::create(MDLTypeFloat::create(), 3, 4));
    EXPECT_EQ(matrix->getElementCount(), 12u);
    std::vector<float> values(12);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i);
    EXPECT_TRUE(matrix->setValues(values));
    // Column 2, row 1 sits at 2 × 4 + 1.
    EXPECT_EQ(matrix->getElements()[9]->toString(), "9");
    std::vector<double> asDouble;
    // The elements are floats, and reading them as doubles is refused rather than converted.
    EXPECT_FALSE(matrix->getValues(asDouble));
    // Thirteen values for twelve elements are turned down before the first is written, so element
    // 0 still reads 0 and not 1.
    EXPECT_FALSE(matrix->setValues(std::vector<float>(13, 1.0f)));
    EXPECT_EQ(matrix->getElements()[0]->toString(), "0");
    // A list that is too short is accepted and fills from the front: element 0 becomes 7, and
    // element 1 keeps its 1 from the earlier call.
    EXPECT_TRUE(matrix->setValues(std::vector<float>{7.0f}));
    std::vector<float> read;
    EXPECT_TRUE(matrix->getValues(read));
    EXPECT_EQ(read[0], 7.0f);
    EXPECT_EQ(read[1], 1.0f);

    // MDL matrices have two to four columns and rows, so 5 and 1 are both out of range.
    EXPECT_EQ(MDLMatrix::createFloatMatrix(5, 2), nullptr);
    EXPECT_EQ(MDLMatrix::createDoubleMatrix(1, 3), nullptr);
    const auto doubles = MDLMatrix::createDoubleMatrix(2, 2);
    ASSERT_NE(doubles, nullptr);
    EXPECT_TRUE(doubles->setValues(std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(doubles->toString(), "1;2;3;4");
}

TEST(MDLValuesTest, StructMembers)
{
    const std::vector<MDLTypeStruct::Member> members = {{MDLTypeFloat::create(), "f"}, {MDLTypeString::create(), "s"}};
    const auto type = std::make_shared<MDLTypeStruct>(DataFactory(), MDLPath("::m::s"), members, 0, Type::None);
    const auto value = MDLStruct::create(DataFactory(), type);
    ASSERT_NE(value, nullptr);
    ASSERT_EQ(value->getMembers().size(), 2u);
    EXPECT_EQ(value->getMember("x"), nullptr);
    EXPECT_TRUE(value->setMember(1, MDLString::create("abc")));
    EXPECT_FALSE(value->setMember(2, MDLString::create("lost")));
    EXPECT_EQ(value->getMember("s")->toString(), "abc");
    const auto copy = value->clone();
    EXPECT_EQ(copy->toString(), value->toString());
    // A plain clone shares the type object of its source, whereas cloneWithModifier has to give
    // the copy a type with the new modifier.
    EXPECT_EQ(copy->getType(), value->getType());
}

TEST(MDLValuesTest, EnumValues)
{
    const auto value = MDLEnum::create(enumAB());
    EXPECT_EQ(value->getValue(), 5);
    // Being between 5 and 7 is not enough: a number must be one of the listed values, and a
    // refused one leaves the old value in place.
    EXPECT_FALSE(value->setValue(6));
    EXPECT_EQ(value->getValue(), 5);
    EXPECT_TRUE(value->setValueByName("b"));
    EXPECT_EQ(value->getValue(), 7);
    EXPECT_FALSE(value->setValueByIndex(2));
    // Starts as true, so the false checked below must have been written by the call.
    bool notFound = true;
    EXPECT_EQ(value->getValueName(&notFound), "b");
    EXPECT_FALSE(notFound);
    EXPECT_EQ(value->getValueIndex(&notFound), 1u);
    value->reset();
    EXPECT_EQ(value->getValue(), 5);

    // An enum type without entries still gives a value. It holds 0, has no name, and the lookup
    // reports that through the flag.
    const auto empty = MDLEnum::create(std::make_shared<MDLTypeEnum>(MDLPath("::m::none"),
                                                                     std::vector<MDLTypeEnum::Value>{}, 0, Type::None));
    EXPECT_EQ(empty->getValue(), 0);
    EXPECT_EQ(empty->getValueName(&notFound), "");
    EXPECT_TRUE(notFound);
    EXPECT_EQ(MDLEnum::create(nullptr), nullptr);

    // Moves the value off its default of 5, so that a copy made afresh from the type would be
    // noticed.
    value->setValue(7);
    const auto copy = std::dynamic_pointer_cast<MDLEnum>(value->cloneWithModifier(DataFactory(), Type::Uniform));
    EXPECT_EQ(copy->getValue(), 7);
    EXPECT_EQ(copy->getType()->getModifier(), Type::Uniform);
}

TEST(MDLValuesTest, ParameterReferences)
{
    const auto reference = MDLParameterReference::createReferencing(MDLTypeFloat::create(), 7);
    EXPECT_EQ(reference->getType()->getName().str(), "mdl::paramref");
    EXPECT_EQ(reference->toString(), "7");
    const auto copy = std::dynamic_pointer_cast<MDLParameterReference>(reference->clone());
    EXPECT_EQ(copy->getIndex(), 7u);
    // The clone carries the index but not the referenced type. Reset does the opposite: the index
    // returns to 0 and the type stays.
    EXPECT_EQ(copy->getReferencedType(), nullptr);
    reference->reset();
    EXPECT_EQ(reference->getIndex(), 0u);
    EXPECT_NE(reference->getReferencedType(), nullptr);
}

TEST(MDLValuesTest, PlainListsOfElements)
{
    const auto vector = MDLVector::createBoolVector(3);
    EXPECT_TRUE(setElementValues(vector->getComponents(), std::vector<bool>{true, false, true}));
    std::vector<bool> flags;
    EXPECT_TRUE(getElementValues(vector->getComponents(), flags));
    EXPECT_EQ(flags, (std::vector<bool>{true, false, true}));
    std::vector<float> floats;
    EXPECT_FALSE(getElementValues(vector->getComponents(), floats));
    // One value for three components is refused and changes nothing, unlike the matrix above,
    // which takes a short list.
    EXPECT_FALSE(setElementValues(vector->getComponents(), std::vector<bool>{false}));
    EXPECT_EQ(vector->toString(), "true;false;true");
    // An empty list has no element whose type could match, and it counts as a failure.
    EXPECT_FALSE(getElementValues(DataList(), flags));

    const DataList mixed = {MDLInteger::create(1), MDLFloat::create(2.0f)};
    std::vector<std::int32_t> ints;
    // Reading stops at the float, but by then the output has its full size and the first number,
    // so its contents mean something only after true.
    EXPECT_FALSE(getElementValues(mixed, ints));
    ASSERT_EQ(ints.size(), 2u);
    EXPECT_EQ(ints[0], 1);
    // Writing is not all or nothing: the 4 is already stored when the float refuses the 5. After
    // false, the elements may be partly changed.
    EXPECT_FALSE(setElementValues(mixed, std::vector<std::int32_t>{4, 5}));
    EXPECT_EQ(mixed[0]->toString(), "4");
}

TEST(MDLValuesTest, ColourComponents)
{
    // This is where the sRGB curve passes from its straight part to the power function. On the
    // straight part, 12.92 × 0.0031308 gives 0.04045.
    EXPECT_NEAR(linearToSRGB(0.0031308f), 0.0404499f, 1e-6f);
    // On the curved part, 1.055 × 0.5^(1/2.4) − 0.055 gives 0.735357.
    EXPECT_NEAR(linearToSRGB(0.5f), 0.735357f, 1e-5f);
    EXPECT_NEAR(sRGBToLinear(0.04045f), 0.0031308f, 1e-7f);
    EXPECT_NEAR(sRGBToLinear(0.5f), 0.214041f, 1e-5f);
    const auto colour = MDLColor::create(std::vector<float>{0.5f, 0.5f, 0.5f, 0.25f});
    const auto encoded = colour->toSRGB();
    ASSERT_EQ(encoded.size(), 4u);
    EXPECT_NEAR(encoded[0], 0.735357f, 1e-5f);
    // The fourth component is passed through without encoding. The colour itself stays linear too,
    // as the result is a separate list.
    EXPECT_EQ(encoded[3], 0.25f);
    EXPECT_EQ(colour->getValue()[0], 0.5f);
    colour->reset();
    // Reset does not keep the number of components: four go in, and three zeros come out.
    EXPECT_EQ(colour->getValue(), (std::vector<float>{0, 0, 0}));
}
