/*
 * Checks how the program's types turn into renderer types and how two types compare for assignment
 * and equivalence. A type goes into the conversion together with the context and the transaction
 * held by a guard, and comes back as a handle that is either inspected directly or streamed to
 * text. An empty handle means that the type has no renderer counterpart. The comparisons take the
 * context and two types, and the order of those two matters. The context is shared within a test,
 * and its transaction counter is read at the end to show what the work has cost.
 */
#include "../RendererTestSupport.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/types/MDLTypeArray.h"
#include "iray/types/MDLTypeBSDF.h"
#include "iray/types/MDLTypeCall.h"
#include "iray/types/MDLTypeColor.h"
#include "iray/types/MDLTypeEnum.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/MDLTypeInteger.h"
#include "iray/types/MDLTypeMatrix.h"
#include "iray/types/MDLTypeParameterReference.h"
#include "iray/types/MDLTypeStruct.h"
#include "iray/types/MDLTypeTextureReference.h"
#include "iray/types/MDLTypeVector.h"
#include "iray/types/RendererTypes.h"
#include "iray/types/TypePrinting.h"

#include <sstream>

using namespace Ptv::IRay;

namespace {

class RendererTypesTest : public RendererTest::RendererFixture
{
protected:
    /// The renderer type of a type, printed; "null" when there is none.
    std::string converted(const Type::SPtr& type)
    {
        // Declared before the handle, the guard is destroyed after it, so the renderer type is
        // released while the guard still exists.
        TransactionGuard guard = TransactionGuard::plain(context());
        const auto renderer = toRendererType(context(), guard.get(), type);
        if (!renderer)
            return "null";
        std::ostringstream stream;
        stream << renderer;
        return stream.str();
    }
};

// A material struct with no members; the conversion below still yields the struct named
// '::material'.
std::shared_ptr<MDLTypeStruct> materialType(Type::Modifier modifier)
{
    return std::make_shared<MDLTypeStruct>(DataFactory(), MDLPath("::material"), std::vector<MDLTypeStruct::Member>{},
                                           MDLTypeStruct::Material, modifier);
}

} // namespace

TEST_F(RendererTypesTest, ModifiersBecomeAliases)
{
    TransactionGuard guard = TransactionGuard::plain(context());
    // The modifier does not become part of the float itself: the result is an alias that carries
    // the modifier and wraps a plain float.
    const auto uniformFloat = toRendererType(context(), guard.get(), MDLTypeFloat::create(Type::Uniform));
    ASSERT_TRUE(uniformFloat);
    EXPECT_EQ(uniformFloat->get_kind(), rsdk::IType::TK_ALIAS);
    const auto alias = uniformFloat.as<const rsdk::IType_alias>();
    EXPECT_EQ(alias->get_type_modifiers(), 2u);
    EXPECT_STREQ(alias->get_symbol(), "uniform");
    EXPECT_EQ(rsdk::Handle<const rsdk::IType>(alias->get_aliased_type())->get_kind(), rsdk::IType::TK_FLOAT);

    // 8 does not contain the uniform bit 2 and is no modifier the conversion has a word for, so
    // the alias is called "auto". 6 is 4 + 2: the uniform bit decides the symbol, while the alias
    // keeps the full number 6.
    const auto odd = toRendererType(context(), guard.get(), MDLTypeColor::create(static_cast<Type::Modifier>(8)));
    EXPECT_STREQ(odd.as<const rsdk::IType_alias>()->get_symbol(), "auto");
    const auto both = toRendererType(context(), guard.get(), MDLTypeColor::create(static_cast<Type::Modifier>(6)));
    EXPECT_STREQ(both.as<const rsdk::IType_alias>()->get_symbol(), "uniform");
    EXPECT_EQ(both.as<const rsdk::IType_alias>()->get_type_modifiers(), 6u);
    // Calls, parameter references and a null type give an empty handle. The uniform modifier on
    // the reference does not produce an alias, since there is nothing to wrap.
    EXPECT_FALSE(toRendererType(context(), guard.get(), MDLTypeCall::create()));
    EXPECT_FALSE(toRendererType(context(), guard.get(), MDLTypeParameterReference::create(Type::Uniform)));
    EXPECT_FALSE(toRendererType(context(), guard.get(), nullptr));
}

TEST_F(RendererTypesTest, EveryKindConverts)
{
    // Some rows pin down edge cases. The vector's own varying modifier becomes an alias, while the
    // uniform of its element is dropped. Texture numbers 0 and 4 both print as texture2D. Both
    // enums have an empty value list, yet only the one under ::tex converts. An array of calls has
    // no renderer type because its element has none.
    const struct
    {
        Type::SPtr type;
        const char* printed;
    } cases[] = {
        {MDLTypeColor::create(Type::Varying), "[varying] alias 'varying' for [auto] color"},
        {MDLTypeVector::create(MDLTypeFloat::create(Type::Uniform), 3, Type::Varying),
         "[varying] alias 'varying' for [auto] vector[3] of [auto] float"},
        {MDLTypeMatrix::create(MDLTypeFloat::create(), 3, 4), "[auto] matrix[3][4] of [auto] float"},
        {std::make_shared<MDLTypeArray>(MDLTypeInteger::create(), std::string("N"), Type::None),
         "[auto] array[N] of [auto] int"},
        {MDLTypeArray::create(MDLTypeInteger::create(), 2), "[auto] array[2] of [auto] int"},
        {MDLTypeTextureReference::create(0), "[auto] texture2D"},
        {MDLTypeTextureReference::create(4), "[auto] texture2D"},
        {MDLTypeTextureReference::create(2), "[auto] textureCUBE"},
        {MDLTypeBSDF::create(), "[auto] bsdf"},
        {materialType(Type::None), "[auto] struct '::material'"},
        {std::make_shared<MDLTypeEnum>(MDLPath("::tex::gamma_mode"), std::vector<MDLTypeEnum::Value>{}, 1,
                                       Type::None),
         "[auto] enum '::tex::gamma_mode'"},
        {std::make_shared<MDLTypeEnum>(MDLPath("::unknown::mode"), std::vector<MDLTypeEnum::Value>{}, 0, Type::None),
         "null"},
        {MDLTypeArray::create(MDLTypeCall::create(), 2), "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(converted(c.type), c.printed) << c.printed;
}

TEST_F(RendererTypesTest, Assignability)
{
    const auto float3 = MDLTypeArray::create(MDLTypeFloat::create(), 3);
    const auto floats = MDLTypeArray::create(MDLTypeFloat::create());
    const auto int3 = MDLTypeArray::create(MDLTypeInteger::create(), 3);
    // The first type is the source and the second the target: an array of 3 floats fits an unsized
    // one, but not the other way round. The element types must still agree, so the int array
    // fails.
    EXPECT_TRUE(isTypeAssignable(context(), float3, floats));
    EXPECT_FALSE(isTypeAssignable(context(), floats, float3));
    EXPECT_FALSE(isTypeAssignable(context(), int3, floats));
    EXPECT_TRUE(isTypeAssignable(context(), float3, MDLTypeArray::create(MDLTypeFloat::create(), 3)));
    EXPECT_FALSE(isTypeAssignable(context(), float3, MDLTypeArray::create(MDLTypeFloat::create(), 4)));
    EXPECT_FALSE(isTypeAssignable(context(), float3, MDLTypeFloat::create()));
    // A varying value cannot go where a uniform one is required, while uniform to varying is
    // accepted.
    EXPECT_FALSE(isTypeAssignable(context(), MDLTypeFloat::create(Type::Varying), MDLTypeFloat::create(Type::Uniform)));
    EXPECT_TRUE(isTypeAssignable(context(), MDLTypeFloat::create(Type::Uniform), MDLTypeFloat::create(Type::Varying)));
    // Assignability knows no conversion from int to float.
    EXPECT_FALSE(isTypeAssignable(context(), MDLTypeInteger::create(), MDLTypeFloat::create()));
    EXPECT_FALSE(isTypeAssignable(context(), MDLTypeFloat::create(), MDLTypeCall::create()));

    // Equivalence ignores the modifier that blocks an assignment above, but it is not symmetric:
    // the sized array passes against the unsized one, and the swapped pair fails.
    EXPECT_TRUE(isTypeEquivalent(context(), MDLTypeFloat::create(Type::Uniform), MDLTypeFloat::create()));
    EXPECT_TRUE(isTypeEquivalent(context(), float3, floats));
    EXPECT_FALSE(isTypeEquivalent(context(), floats, float3));
    EXPECT_FALSE(isTypeEquivalent(context(), MDLTypeInteger::create(), MDLTypeFloat::create()));
    // Plain guards: reading types counts no transaction.
    // The scene options' own: one to make the element, one per default.
    EXPECT_EQ(context().getTransactionTimeStamp(), 13u);
}
