// The type manager, the enum registry, the predefined types and the
// conversion of renderer types.
#include "../MDLFixtures.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/types/MDLArray.h"
#include "iray/types/MDLEnum.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLStruct.h"
#include "iray/types/MDLTypeArray.h"
#include "iray/types/MDLTypeEnumMgr.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/MDLTypeMatrix.h"
#include "iray/types/MDLTypeTextureReference.h"
#include "iray/types/MDLTypeVector.h"
#include "iray/types/PredefinedTypes.h"
#include "iray/types/TypeConversion.h"
#include "iray/types/TypeMgr.h"
#include "iray/types/TypePrinting.h"

#include <sstream>

using namespace Ptv::IRay;

namespace {

// Fixture for the tests below. `printed` turns a type into text, so one string comparison checks
// the modifier, the size and the element type at every level. `convert` goes the other way round
// from a lookup by name: it lets a lambda build a renderer type and returns what `convertIType`
// makes of it. The message sink, the module store and the renderer control come from the base
// fixture.
class TypeMgrTest : public RendererTest::MDLFixture
{
protected:
    // The context hands out a weak reference, so this locks it anew for each call and gives an
    // empty pointer once the manager is gone.
    std::shared_ptr<TypeMgr> types() const { return context().getTypeMgr().lock(); }
    static std::string printed(const Type::SPtr& type)
    {
        // An empty type gets a word of its own, so a failed lookup shows up as a readable mismatch
        // in the comparison and not as a null dereference.
        if (!type)
            return "empty";
        std::ostringstream stream;
        stream << *type;
        return stream.str();
    }
    /// The converted type of a renderer type the factory makes.
    template<class Make>
    Type::SPtr convert(Make make)
    {
        // The guard is declared first and therefore destroyed last: the factory made from its
        // transaction and the type handle are both gone before the guard ends. The conversion also
        // runs while all three are still alive.
        const TransactionGuard guard = TransactionGuard::plain(context());
        const auto factory = context().createTypeFactory(guard.get());
        const rsdk::Handle<const rsdk::IType> type(make(*factory));
        return convertIType(context(), type.get());
    }
};

} // namespace

// The last bracket is the outermost array: `mdl::float[2][3]` is three arrays of two floats each,
// so it prints as array[3] of array[2]. Reading the brackets the other way would swap the two
// sizes.
TEST_F(TypeMgrTest, ArrayNames)
{
    struct Case
    {
        const char* name;
        const char* printed;
    };
    // The size is read leniently. A leading blank is skipped and text after the digits is ignored,
    // so `[3x]` has size 3. Without digits, as in `[]` or `[n]`, the size stays open and prints as
    // nothing, which differs from the explicit size 0.
    const Case cases[] = {
        {"mdl::float[3]", "[auto] array[3] of [auto] float"},
        {"mdl::float[2][3]", "[auto] array[3] of [auto] array[2] of [auto] float"},
        {"mdl::float[ 7]", "[auto] array[7] of [auto] float"},
        {"mdl::float[3x]", "[auto] array[3] of [auto] float"},
        {"mdl::float[]", "[auto] array[] of [auto] float"},
        {"mdl::float[n]", "[auto] array[] of [auto] float"},
        {"mdl::float[0]", "[auto] array[0] of [auto] float"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed(types()->getType(c.name)), c.printed) << c.name;
    // The type keeps the array form as its name and carries no modifier, which the printed form
    // shows as "auto".
    const auto array = std::dynamic_pointer_cast<MDLTypeArray>(types()->getType("mdl::float[3]"));
    ASSERT_TRUE(array);
    EXPECT_EQ(array->getModifier(), Type::None);
    EXPECT_EQ(array->getName().str(), "mdl::float[3]");
}

// A refused name must give an empty type and also leave a message with the full name, brackets
// included. Callers see just the empty pointer, so the message is what tells a user which name
// failed.
TEST_F(TypeMgrTest, SizesNoArrayCanHaveAreRefused)
{
    // The four names fail in different ways. 2000000000 still fits a signed 32-bit integer and is
    // refused for its size alone, -3 is negative, 99999999999 is beyond 32 bits and the last
    // number is beyond 64 bits. A size that wrapped around while being parsed could come out small
    // and be accepted.
    for (const char* name : {"mdl::float[2000000000]", "mdl::float[-3]", "mdl::float[99999999999]",
                             "mdl::float[99999999999999999999999]"}) {
        // Cleared for each name, so that a message left by an earlier one cannot satisfy the
        // check.
        m_sink->clear();
        EXPECT_FALSE(types()->getType(name)) << name;
        EXPECT_TRUE(m_sink->contains(std::string("Type not found '") + name + "'", 1)) << name;
    }
    // 1048576 elements, which is 1024 times 1024, are still accepted. The nested cases below use
    // the same number as their boundary.
    EXPECT_EQ(printed(types()->getType("mdl::float[1048576]")), "[auto] array[1048576] of [auto] float");

    // Nested arrays count every value their default holds, empty arrays
    // included: each level alone may be small while the whole would not fit.
    struct Case
    {
        std::string name;
        bool built;
    };
    // A hundred thousand levels of size 1 hold a single float, so counting values cannot refuse
    // this name. The depth has to be limited as well, and before any recursion follows the
    // brackets down.
    std::string deep = "mdl::float";
    for (int i = 0; i < 100000; ++i)
        deep += "[1]";
    // 1024 times 1024 is 1048576 and passes, while 1024 times 1025 is 1049600 and fails. An open
    // or zero innermost size still counts one empty array per slot: `[0][1048576]` holds 1048576
    // of them and passes, but a further `[2]` doubles that and fails. The two long names of ones
    // differ by one level, which marks the depth limit.
    const Case nested[] = {
        {"mdl::float[1024][1024]", true},
        {"mdl::float[][1048576]", true},
        {"mdl::float[0][1048576]", true},
        {"mdl::float[0][1048576][2]", false},
        {"mdl::float[][1024][1025]", false},
        {"mdl::float[1024][1025]", false},
        {"mdl::float[1048576][1048576]", false},
        {"mdl::float[64][64][64][64]", false},
        {"mdl::float[1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1]", true},
        {"mdl::float[1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1]", false},
        {deep, false},
    };
    for (const Case& c : nested) {
        m_sink->clear();
        const Type::SPtr type = types()->getType(c.name);
        // The name is cut to 80 characters in the failure text because the deepest one is about
        // 300000 characters long.
        EXPECT_EQ(bool(type), c.built) << c.name.substr(0, 80);
        // The message has to appear exactly when the type is missing, so an accepted name must not
        // leave one either.
        EXPECT_EQ(m_sink->contains("Type not found '" + c.name + "'", 1), !c.built) << c.name.substr(0, 80);
    }
}

TEST_F(TypeMgrTest, NamesWithoutType)
{
    m_sink->clear();
    // The empty name is answered with an empty type and no message at all, unlike an unknown name.
    EXPECT_FALSE(types()->getType(""));
    EXPECT_TRUE(m_sink->texts().empty());
    // A closing bracket without an opening one is no array form, and the whole text is reported as
    // the unknown name.
    EXPECT_FALSE(types()->getType("abc]"));
    EXPECT_TRUE(m_sink->contains("Type not found 'abc]'", 1));
    m_sink->clear();
    EXPECT_FALSE(types()->getType("mdl::base::nothing[2]"));
    // The element type is looked up before the array is made, so its failure is reported first and
    // the array's own failure second. The comparison of the whole list fixes both the order and
    // the absence of further messages.
    EXPECT_EQ(m_sink->texts(), (std::vector<std::string>{"Type not found 'mdl::base::nothing'",
                                                         "Type not found 'mdl::base::nothing[2]'"}));
    const auto factory = context().getDataFactory().lock();
    // A missing type or value is an ordinary input to these helpers: they answer with null, false
    // or an empty string and do not dereference it.
    EXPECT_FALSE(factory->createData(nullptr));
    EXPECT_FALSE(setDataFromString(nullptr, "1"));
    EXPECT_EQ(getDataString(nullptr), "");
}

TEST_F(TypeMgrTest, RegisteringKeepsTheFirstType)
{
    // The struct names a module that was not loaded, and registering it is refused with an empty
    // result.
    const auto unloaded = std::make_shared<MDLTypeStruct>(DataFactory(), "mdl::nowhere::s",
                                                          std::vector<MDLTypeStruct::Member>{}, 0, Type::None);
    EXPECT_FALSE(types()->registerType(unloaded));
    const auto held = types()->getType("mdl::float");
    const auto another = MDLTypeFloat::create();
    // Registering a second type under a name already taken returns the type passed in, while
    // lookups go on giving the first. The result therefore does not tell a caller that the name
    // was taken.
    EXPECT_EQ(types()->registerType(another), another);
    EXPECT_EQ(types()->getType("mdl::float"), held);
}

TEST_F(TypeMgrTest, RendererTypesConvertWhileTheirModuleIsLoaded)
{
    // The cast gives every lambda the same return type, a plain `rsdk::IType` pointer, whatever
    // the factory call returns.
    const auto plain = convert([](rsdk::IType_factory& f) { return static_cast<const rsdk::IType*>(f.create_float()); });
    ASSERT_TRUE(plain);
    EXPECT_TRUE(dynamic_cast<MDLTypeFloat*>(plain.get()));
    EXPECT_EQ(plain->getName().str(), "mdl::float");
    EXPECT_EQ(plain->getModifier(), Type::None);

    const auto uniform = convert([](rsdk::IType_factory& f) {
        const rsdk::Handle<const rsdk::IType> element(f.create_float());
        // The alias adds just a modifier here. Its own name "uniform" is dropped and the float
        // below it is what gets converted. The extra bit 8 in the modifier mask leaves no trace in
        // the result.
        return static_cast<const rsdk::IType*>(f.create_alias(element.get(), rsdk::MK_UNIFORM | 8u, "uniform"));
    });
    EXPECT_EQ(printed(uniform), "[uniform] float");
    // Uniform and varying map together, and bits 1 and 8 are masked out. Passing the renderer's
    // mask through unchanged would let such bits reach comparisons of modifiers.
    EXPECT_EQ(toTypeModifier(rsdk::MK_UNIFORM | rsdk::MK_VARYING | 1u | 8u), Type::Uniform | Type::Varying);

    const auto array = convert([](rsdk::IType_factory& f) {
        const rsdk::Handle<const rsdk::IType_float> scalar(f.create_float());
        const rsdk::Handle<const rsdk::IType_vector> float3(f.create_vector(scalar.get(), 3));
        return static_cast<const rsdk::IType*>(f.create_immediate_sized_array(float3.get(), 4));
    });
    EXPECT_EQ(printed(array), "[auto] array[4] of [auto] vector[3] of [auto] float");
    // A deferred size keeps its symbol, so this prints as `array[N]`, whereas an open size read
    // from a name prints as `array[]`.
    const auto deferred = convert([](rsdk::IType_factory& f) {
        const rsdk::Handle<const rsdk::IType_float> scalar(f.create_float());
        return static_cast<const rsdk::IType*>(f.create_deferred_sized_array(scalar.get(), "N"));
    });
    EXPECT_EQ(printed(deferred), "[auto] array[N] of [auto] float");
    const auto matrix = convert([](rsdk::IType_factory& f) {
        const rsdk::Handle<const rsdk::IType_float> scalar(f.create_float());
        const rsdk::Handle<const rsdk::IType_vector> float2(f.create_vector(scalar.get(), 2));
        // The renderer builds a matrix from its column type and a column count. Three columns of
        // float2 become matrix[3][2] and the name float3x2, columns first.
        return static_cast<const rsdk::IType*>(f.create_matrix(float2.get(), 3));
    });
    EXPECT_EQ(printed(matrix), "[auto] matrix[3][2] of [auto] float");
    EXPECT_EQ(matrix->getName().str(), "mdl::float3x2");
    // A texture shape without a counterpart converts to an empty type.
    EXPECT_FALSE(convert([](rsdk::IType_factory& f) {
        return static_cast<const rsdk::IType*>(f.create_texture(rsdk::IType_texture::TS_BSDF_DATA));
    }));

    // Without the built-ins module a float converts to nothing.
    const auto builtins = modules()->takeModule("mdl::<builtins>");
    EXPECT_FALSE(convert([](rsdk::IType_factory& f) { return static_cast<const rsdk::IType*>(f.create_float()); }));
}

TEST_F(TypeMgrTest, EnumDisplayNamesAndRegistry)
{
    // The enum covers three cases in one type: `dark` has an explicit value and a display name,
    // `light` has neither and so gets the next value, 3, and `empty` has a display name that is an
    // empty string.
    importModule("e.mdl", "mdl 1.7;\nimport ::anno::*;\n"
                          "export enum shade { dark = 2 [[ ::anno::display_name(\"Dark\") ]], light,\n"
                          "  empty [[ ::anno::display_name(\"\") ]] };\n"
                          "export struct pair { float a = 0.0; };\n");
    const auto registry = context().getMDLTypeEnumMgr().lock();
    ASSERT_TRUE(registry);
    // A module's types are known once converted from the renderer.
    m_sink->clear();
    EXPECT_FALSE(registry->getEnumType("mdl::e::shade"));
    EXPECT_TRUE(m_sink->contains("Type not found 'mdl::e::shade'", 1));
    // The factory uses symbols such as `::e::shade`, while the registry and the type manager use
    // `mdl::e::shade`.
    for (const char* symbol : {"::e::shade", "::e::pair"}) {
        ASSERT_TRUE(convert([symbol](rsdk::IType_factory& f) {
            // `create_enum` gives null for a symbol that is no enum, so the struct falls through
            // to `create_struct`, and one loop can convert both.
            const rsdk::IType* type = f.create_enum(symbol);
            return type ? type : static_cast<const rsdk::IType*>(f.create_struct(symbol));
        }));
    }
    const auto shade = registry->getEnumType("mdl::e::shade");
    ASSERT_TRUE(shade);
    // A repeated lookup returns the same object, so enum types can be compared by pointer.
    EXPECT_EQ(registry->getEnumType("mdl::e::shade"), shade);
    ASSERT_EQ(shade->getValues().size(), 3u);
    EXPECT_EQ(shade->getValues()[0].displayName, "Dark");
    // A value without a display name shows its own name. The third value does the same, since an
    // empty annotation counts as none.
    EXPECT_EQ(shade->getValues()[1].displayName, "light");
    EXPECT_EQ(shade->getValues()[1].code, 3);
    EXPECT_EQ(shade->getValues()[2].displayName, "empty");
    // The registry answers for enums alone, although the type manager does know the struct under
    // this name.
    EXPECT_FALSE(registry->getEnumType("mdl::e::pair")); // a struct
    EXPECT_TRUE(types()->getType("mdl::e::pair"));

    m_sink->clear();
    const auto value = MDLEnum::create(context(), "mdl::e::shade");
    ASSERT_TRUE(value);
    // A new enum value starts at the code of the first entry, 2 here, and not at 0, which this
    // enum does not contain.
    EXPECT_EQ(value->getValue(), 2);
    // The two failures have separate messages: a known type of the wrong kind is told apart from a
    // name without any type.
    EXPECT_FALSE(MDLEnum::create(context(), "mdl::e::pair"));
    EXPECT_TRUE(m_sink->contains("Type 'mdl::e::pair' is not an enum", 1));
    EXPECT_FALSE(MDLEnum::create(context(), "mdl::e::none"));
    EXPECT_TRUE(m_sink->contains("Enum type not found 'mdl::e::none'", 1));
}

TEST_F(TypeMgrTest, PredefinedTypes)
{
    // 0 and 6 lie outside the predefined struct kinds and give an empty type.
    EXPECT_FALSE(getPredefinedStructType(context(), 0, Type::None));
    EXPECT_FALSE(getPredefinedStructType(context(), 6, Type::None));
    const auto material = getPredefinedStructType(context(), MDLTypeStruct::Material, Type::Uniform);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->getName().str(), "mdl::material");
    EXPECT_EQ(material->getModifier(), Type::Uniform);
    EXPECT_EQ(material->getPredefinedKind(), MDLTypeStruct::Material);
    // Index 0 is the bool that opens the material's parameter list, so the surface comes second.
    EXPECT_EQ(material->getMemberIndex("surface"), 1);
    // The count is taken before the call with a bad kind and compared after it, which shows that
    // the kind is checked before a transaction is opened.
    const std::size_t transactions = control()->transactions_created();
    EXPECT_FALSE(getPredefinedEnumType(context(), 3, Type::None));
    EXPECT_EQ(control()->transactions_created(), transactions);
    const auto gamma = getPredefinedEnumType(context(), MDLTypeEnum::GammaMode, Type::None);
    ASSERT_TRUE(gamma);
    EXPECT_EQ(gamma->getName().str(), "mdl::tex::gamma_mode");
    EXPECT_EQ(gamma->getValues().size(), 3u);
}

TEST_F(TypeMgrTest, FieldsThatDoNotConvertStayEmpty)
{
    // The order matters: `m` imports `n`, so `n` has to be present while `m` is imported and may
    // be removed only afterwards.
    importModule("n.mdl", "mdl 1.7;\nexport struct inner { float x = 1.0; };\n");
    importModule("m.mdl", "mdl 1.7;\nimport ::n::*;\nexport struct outer { n::inner i = n::inner(); float y = 2.0; };\n");
    // The module of the first field's type leaves the database.
    modules()->takeModule("mdl::n");
    const auto outer = std::dynamic_pointer_cast<MDLTypeStruct>(convert([](rsdk::IType_factory& f) {
        return static_cast<const rsdk::IType*>(f.create_struct("::m::outer"));
    }));
    ASSERT_TRUE(outer);
    ASSERT_EQ(outer->getMembers().size(), 2u);
    // The field whose type is lost keeps its place with an empty type. If it were dropped, `y`
    // would move from index 1 to 0 and no longer match the renderer's field order.
    EXPECT_FALSE(outer->getMembers()[0].type);
    EXPECT_EQ(outer->getMembers()[1].name, "y");
    EXPECT_FALSE(outer->getElementType(0));
    // An index past the end gives the same empty answer as a field without a type, so the result
    // alone does not tell the two apart.
    EXPECT_FALSE(outer->getElementType(7));

    // Values of such a type hold an empty member and survive every use.
    const auto value = std::dynamic_pointer_cast<MDLStruct>(context().getDataFactory().lock()->createData(outer));
    ASSERT_TRUE(value);
    EXPECT_FALSE(value->getMembers()[0]);
    // Each member is written in its own brackets: the empty one as `[]` and `y` as `[0]`. The 0
    // shows that new data does not take over the default of 2.0 declared in the module.
    EXPECT_EQ(value->toString(), "[][0]");
    value->reset();
    EXPECT_EQ(value->clone()->toString(), "[][0]");
    EXPECT_EQ(value->cloneWithModifier(DataFactory(&context()), Type::Uniform)->toString(), "[][0]");
    // Reading fails as a whole. The `2` would fit `y`, but the first member cannot take its text,
    // and the value must be left as it was and not half changed.
    EXPECT_FALSE(value->fromString("[1][2]"));
    EXPECT_EQ(value->toString(), "[][0]");
    const auto array = MDLArray::create(DataFactory(&context()), MDLTypeArray::create(outer, 2));
    // The array adds a bracket pair around each element, so two structs written as `[][0]` become
    // `[[][0]][[][0]]`.
    EXPECT_EQ(array->toString(), "[[][0]][[][0]]");
    // An array type may have no element type at all. The array still has its two slots, both
    // empty, and goes through the same uses as the struct.
    const auto emptyElements = MDLArray::create(DataFactory(&context()), MDLTypeArray::create(nullptr, 2));
    EXPECT_EQ(emptyElements->toString(), "[][]");
    emptyElements->reset();
    EXPECT_EQ(emptyElements->clone()->toString(), "[][]");
    EXPECT_FALSE(emptyElements->fromString("[1][2]"));
}
