/*
 * Checks the MDL type classes and the values made from them: names, modifiers, element access,
 * copies, default values and printed text. Types are handled through shared pointers, so many
 * cases compare addresses to learn whether a value shares the type it came from or got a new one.
 * clone shares the type, cloneWithModifier makes a new one, and createDefaultData does either,
 * depending on the kind of type. Names are compared in database form, such as "mdl::float", while
 * printing uses a separate wording.
 */
#include <gtest/gtest.h>

#include "iray/types/MDLBSDF.h"
#include "iray/types/MDLBSDFMeasurementReference.h"
#include "iray/types/MDLBoolean.h"
#include "iray/types/MDLCall.h"
#include "iray/types/MDLColor.h"
#include "iray/types/MDLDouble.h"
#include "iray/types/MDLEDF.h"
#include "iray/types/MDLHairBSDF.h"
#include "iray/types/MDLInteger.h"
#include "iray/types/MDLLightProfileReference.h"
#include "iray/types/MDLParameterReference.h"
#include "iray/types/MDLString.h"
#include "iray/types/MDLTextureReference.h"
#include "iray/types/MDLTypeArray.h"
#include "iray/types/MDLTypeCall.h"
#include "iray/types/MDLTypeColor.h"
#include "iray/types/MDLTypeEnum.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/MDLTypeMatrix.h"
#include "iray/types/MDLTypeParameterReference.h"
#include "iray/types/MDLTypeString.h"
#include "iray/types/MDLTypeStruct.h"
#include "iray/types/MDLTypeVector.h"
#include "iray/types/MDLVDF.h"
#include "iray/types/TypePrinting.h"

#include <sstream>

using namespace Ptv::IRay;

namespace {

// Takes the base class, so the wording has to follow from the object's actual type and not from
// the static type at the call.
std::string printed(const Type& type)
{
    std::ostringstream stream;
    stream << type;
    return stream.str();
}

} // namespace

TEST(MDLTypesTest, AtomicTypesAndTheirDefaults)
{
    const DataFactory factory;
    const auto uniformDouble = MDLTypeDouble::create(Type::Uniform);
    EXPECT_EQ(uniformDouble->getName().str(), "mdl::double");
    EXPECT_EQ(uniformDouble->getModifier(), 2);
    // The type is passed to its own method as a shared pointer so that the value can hold on to
    // it. Atomic types do not use that chance: the default gets a new type, and the uniform
    // modifier is lost with it.
    const auto value = std::dynamic_pointer_cast<MDLDouble>(uniformDouble->createDefaultData(factory, uniformDouble));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getValue(), 0.0);
    EXPECT_NE(value->getType(), uniformDouble);
    EXPECT_EQ(value->getType()->getName().str(), "mdl::double");
    EXPECT_EQ(value->getType()->getModifier(), Type::None);

    const auto first = MDLTypeInteger::create();
    const auto second = MDLTypeInteger::create();
    // Types are not interned: two calls give two objects, so equal types have to be recognised by
    // name, not by pointer.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getName(), second->getName());
    EXPECT_EQ(MDLTypeFloat::create(Type::Varying)->getName().str(), "mdl::float");
    EXPECT_EQ(MDLTypeBoolean::create()->getName().str(), "mdl::bool");
    EXPECT_EQ(MDLTypeString::create()->getName().str(), "mdl::string");
    // Asking for the modifier the type already has still gives a new object.
    const auto copy = first->cloneWithModifier(factory, Type::None);
    EXPECT_NE(copy, first);
    EXPECT_EQ(MDLString::createDefault()->getType()->getModifier(), Type::None);
    EXPECT_EQ(MDLBoolean::createDefault()->getType()->getModifier(), Type::None);
}

TEST(MDLTypesTest, CopiesShareOrRenewTheirType)
{
    const DataFactory factory;
    const auto value = MDLString::create("abc");
    const auto clone = value->clone();
    EXPECT_NE(clone, value);
    // A plain clone points at the same type object as its source, while the copies below carry the
    // text over but get a type of their own, even when the modifier stays the same.
    EXPECT_EQ(clone->getType(), value->getType());
    EXPECT_EQ(clone->toString(), "abc");
    const auto sameModifier = value->cloneWithModifier(factory, Type::None);
    EXPECT_NE(sameModifier->getType(), value->getType());
    EXPECT_EQ(sameModifier->toString(), "abc");
    const auto uniform = value->cloneWithModifier(factory, Type::Uniform);
    EXPECT_EQ(uniform->getType()->getModifier(), Type::Uniform);

    value->reset();
    EXPECT_EQ(value->getValue(), "");
    const auto flag = MDLBoolean::create(true);
    flag->reset();
    EXPECT_FALSE(flag->getValue());
    // A value keeps the type it was given, of whatever kind.
    const auto odd = MDLDouble::create(MDLTypeInteger::create(), 1.5);
    EXPECT_EQ(odd->getType()->getName().str(), "mdl::int");
}

TEST(MDLTypesTest, CompoundTypes)
{
    const DataFactory factory;
    // The second argument picks the overload. Type::None is a modifier and leaves the size
    // deferred, while the plain 0 further down is a size and makes a fixed array of no elements.
    const auto deferred = MDLTypeArray::create(MDLTypeFloat::create(), Type::None);
    EXPECT_EQ(deferred->getArraySize(), -1);
    EXPECT_TRUE(deferred->getSizeSymbol().empty());
    EXPECT_EQ(deferred->getName().str(), "mdl::float[]");
    // getSize gives 0 for a deferred array, so ask getArraySize, which gives -1, or isDeferredSize
    // to recognise one.
    EXPECT_EQ(deferred->getSize(), 0u);
    // The copy has to stay deferred; carrying the -1 over as if it were a real size would change
    // both the name and the answer of isDeferredSize.
    const auto deferredCopy =
        std::dynamic_pointer_cast<MDLTypeArray>(deferred->cloneWithModifier(factory, Type::Uniform));
    ASSERT_NE(deferredCopy, nullptr);
    EXPECT_TRUE(deferredCopy->isDeferredSize());
    EXPECT_EQ(deferredCopy->getName().str(), "mdl::float[]");
    // A size given as a string is a symbol, and it appears between the brackets of the name in
    // place of a number.
    const auto symbolic = std::make_shared<MDLTypeArray>(MDLTypeFloat::create(), std::string("N"), Type::None);
    EXPECT_EQ(symbolic->getName().str(), "mdl::float[N]");
    const auto empty = MDLTypeArray::create(MDLTypeFloat::create(), 0);
    EXPECT_EQ(empty->getArraySize(), 0);
    EXPECT_FALSE(empty->isDeferredSize());
    EXPECT_EQ(MDLTypeArray::create(MDLTypeFloat::create(), 4)->getName().str(), "mdl::float[4]");

    const auto float3 = MDLTypeVector::createFloat3();
    EXPECT_EQ(float3->getName().str(), "mdl::float3");
    // All elements of a vector have one type, so the index is not checked and even 99 gets an
    // answer. Structs differ: below, an index outside 0 to 2 gives a null pointer.
    EXPECT_EQ(float3->getElementType(99), float3->getElementType(0));

    // The name "a" occurs twice on purpose. A lookup by name finds the first, index 0, yet both
    // count towards the size of 3, so the second can be reached by index alone.
    const std::vector<MDLTypeStruct::Member> members = {
        {MDLTypeFloat::create(), "a"}, {MDLTypeString::create(), "b"}, {MDLTypeFloat::create(), "a"}};
    const auto structure = std::make_shared<MDLTypeStruct>(factory, MDLPath("::m::s"), members, 0, Type::None);
    // The same path in its two forms: the name is the database form, the symbol keeps the MDL
    // form.
    EXPECT_EQ(structure->getName().str(), "mdl::m::s");
    EXPECT_EQ(structure->getSymbol(), "::m::s");
    EXPECT_EQ(structure->getMemberIndex("a"), 0);
    EXPECT_EQ(structure->getMemberIndex("c"), -1);
    EXPECT_EQ(structure->getSize(), 3u);
    EXPECT_EQ(structure->getElementType(1), members[1].type);
    EXPECT_EQ(structure->getElementType(3), nullptr);
    EXPECT_EQ(structure->getElementType(-1), nullptr);

    const auto enumType = std::make_shared<MDLTypeEnum>(
        MDLPath("::tex::gamma_mode"),
        std::vector<MDLTypeEnum::Value>{{"gamma_default", "", 0, 0}, {"gamma_linear", "", 1, 1}}, 1, Type::None);
    EXPECT_EQ(enumType->getSymbol(), "::tex::gamma_mode");
    // The lookups return optionals, empty when nothing matches. This one must hold a value before
    // the next line reads through it.
    ASSERT_TRUE(enumType->findValue(1).has_value());
    EXPECT_EQ(enumType->findValue(1)->name, "gamma_linear");
    EXPECT_FALSE(enumType->findValueByName("gamma_srgb").has_value());
    EXPECT_FALSE(enumType->getValue(2).has_value());
    EXPECT_EQ(std::dynamic_pointer_cast<MDLTypeEnum>(enumType->cloneWithModifier(factory, Type::Uniform))
                  ->getValues()
                  .size(),
              2u);
}

TEST(MDLTypesTest, ColourMatrixTextureAndReferenceKinds)
{
    const DataFactory factory;
    const auto uniformColor = MDLTypeColor::create(Type::Uniform);
    // The default colour is black, and like the atomic types it gets a new type without the
    // uniform modifier.
    const auto colour = std::dynamic_pointer_cast<MDLColor>(uniformColor->createDefaultData(factory, uniformColor));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getValue(), (std::vector<float>{0, 0, 0}));
    EXPECT_NE(colour->getType(), uniformColor);
    EXPECT_EQ(colour->getType()->getModifier(), Type::None);

    // Built from three float4 vectors, so the size is 3 and the name ends in 3x4. The element type
    // is nevertheless the scalar float, not the vector that was passed in.
    const auto matrix = MDLTypeMatrix::create(MDLTypeVector::createFloat4(), 3, 4);
    EXPECT_EQ(matrix->getName().str(), "mdl::float3x4");
    EXPECT_EQ(matrix->getSize(), 3u);
    EXPECT_EQ(matrix->getElementType(0)->getName().str(), "mdl::float");

    const auto uniformTexture = MDLTypeTextureReference::create(0, Type::Uniform);
    const auto texture = uniformTexture->createDefaultData(factory, uniformTexture);
    // Unlike a colour, a default texture keeps the very type it was made from, and its uniform
    // modifier along with it.
    EXPECT_EQ(texture->getType(), uniformTexture);
    EXPECT_EQ(texture->toString(), "");
    const char* names[] = {"mdl::texture_2d", "mdl::texture_3d", "mdl::texture_cube", "mdl::texture_ptex",
                           "mdl::texture"};
    // Shapes 0 to 3 have names of their own; 4 and, below, -1 fall back to the plain
    // "mdl::texture".
    for (int shape = 0; shape <= 4; ++shape)
        EXPECT_EQ(MDLTypeTextureReference::getTypeName(shape).str(), names[shape]);
    EXPECT_EQ(MDLTypeTextureReference::getTypeName(-1).str(), "mdl::texture");

    const auto reference = MDLTextureReference::create(2, Type::None);
    reference->setValue("tex_a");
    // Changing the modifier builds a new type, which must take over shape 2 as well as the value;
    // otherwise the copy would turn into another kind of texture.
    const auto copied = std::dynamic_pointer_cast<MDLTextureReference>(reference->cloneWithModifier(factory, Type::Varying));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getValue(), "tex_a");
    EXPECT_EQ(std::dynamic_pointer_cast<MDLTypeTextureReference>(copied->getType())->getShape(), 2);
    EXPECT_EQ(copied->getType()->getModifier(), Type::Varying);
    EXPECT_EQ(reference->clone()->getType(), reference->getType());

    const auto paramref = MDLTypeParameterReference::create();
    EXPECT_EQ(paramref->getName().str(), "mdl::paramref");
}

TEST(MDLTypesTest, ResourceAndDistributionFunctionDefaults)
{
    const DataFactory factory;
    const auto lightProfile = MDLTypeLightProfileReference::create(Type::Uniform);
    const auto profileValue = lightProfile->createDefaultData(factory, lightProfile);
    // A light profile goes the way of the atomic types and gets a new type with no modifier,
    // whereas the kinds in the list below share theirs.
    EXPECT_NE(profileValue->getType(), lightProfile);
    EXPECT_EQ(profileValue->getType()->getModifier(), Type::None);
    EXPECT_EQ(profileValue->getType()->getName().str(), "mdl::light_profile");

    const std::vector<Type::SPtr> sharing = {
        MDLTypeBSDFMeasurementReference::create(Type::Uniform), MDLTypeBSDF::create(Type::Uniform),
        MDLTypeEDF::create(Type::Uniform), MDLTypeHairBSDF::create(Type::Uniform), MDLTypeVDF::create(Type::Uniform),
        MDLTypeCall::create(Type::Uniform)};
    // Paired with the list above by position, so both must be kept in the same order.
    const char* names[] = {"mdl::bsdf_measurement", "mdl::bsdf", "mdl::edf", "mdl::hair_bsdf", "mdl::vdf",
                           "mdl::call"};
    for (std::size_t i = 0; i < sharing.size(); ++i) {
        EXPECT_EQ(sharing[i]->getName().str(), names[i]);
        const auto value = sharing[i]->createDefaultData(factory, sharing[i]);
        ASSERT_NE(value, nullptr) << names[i];
        EXPECT_EQ(value->getType(), sharing[i]) << names[i];
        EXPECT_EQ(value->toString(), "") << names[i];
    }

    // The cast shows that the copy is still a hair BSDF and not some common base class, which the
    // text "h" alone would not reveal.
    const auto hair = MDLHairBSDF::create();
    hair->setValue("h");
    const auto hairCopy = hair->cloneWithModifier(factory, Type::Uniform);
    EXPECT_NE(std::dynamic_pointer_cast<MDLHairBSDF>(hairCopy), nullptr);
    EXPECT_EQ(hairCopy->toString(), "h");
    EXPECT_NE(std::dynamic_pointer_cast<MDLBSDF>(MDLBSDF::create()->clone()), nullptr);
    EXPECT_EQ(MDLLightProfileReference::create("lp")->getValue(), "lp");
    EXPECT_EQ(MDLBSDFMeasurementReference::create("m")->getType()->getModifier(), Type::None);
}

TEST(MDLTypesTest, PrintedTypes)
{
    // Type::None prints as "[auto]", and compound types print their own modifier and then that of
    // their element. The words are not database names: "textureCUBE" stands for
    // "mdl::texture_cube" and "hairbsdf" for "mdl::hair_bsdf". Modifier 6 combines the uniform
    // bit, 2, with 4 for varying, so both words appear. An unlisted shape such as 7 prints as
    // plain "texture", and a call type prints its modifier and a blank with no word after it.
    const struct
    {
        Type::SPtr type;
        const char* text;
    } cases[] = {
        {MDLTypeArray::create(MDLTypeFloat::create(), 4, Type::Uniform), "[uniform] array[4] of [auto] float"},
        {MDLTypeArray::create(MDLTypeFloat::create(Type::Varying)), "[auto] array[] of [varying] float"},
        {MDLTypeVector::createInteger3(), "[auto] vector[3] of [auto] int"},
        {MDLTypeMatrix::create(MDLTypeDouble::create(), 2, 3), "[auto] matrix[2][3] of [auto] double"},
        {MDLTypeColor::create(static_cast<Type::Modifier>(6)), "[uniform] [varying] color"},
        {MDLTypeTextureReference::create(2), "[auto] textureCUBE"},
        {MDLTypeTextureReference::create(7), "[auto] texture"},
        {MDLTypeHairBSDF::create(), "[auto] hairbsdf"},
        {MDLTypeCall::create(), "[auto] "},
        {std::make_shared<MDLTypeEnum>(MDLPath("::tex::gamma_mode"), std::vector<MDLTypeEnum::Value>{}, 1,
                                       Type::None),
         "[auto] enum '::tex::gamma_mode'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printed(*c.type), c.text);
}
