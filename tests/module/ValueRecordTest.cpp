/*
 * Exercises the records behind a Value: who owns them, when they are equal, which kind each
 * payload gets, and what default a Type produces. A Value owns one record or none, copying clones
 * the record, and moving hands it over. Clones and defaults share the Type's metadata object
 * instead of duplicating it. Later tests bound the memory a default may take: the size of the
 * whole nested default is worked out first, and a type that is too large gives an empty Value.
 */
#include <gtest/gtest.h>

#include <boost/any.hpp>
#include <cmath>
#include <limits>

#include "data/Vec.h"
#include "module/EnumDesc.h"
#include "module/MatrixDesc.h"
#include "module/StructDesc.h"
#include "module/ValueDataT.h"
#include "module/ValueParser.h"

namespace {

using namespace Ptv::Module;

/// A record of kind 1 of another class and modifier than the void record.
class OtherVoidRecord : public Value::Data
{
public:
    OtherVoidRecord()
        : Data(Type(Type::KindVoid, Type::ModifierVarying))
    {
    }
    std::unique_ptr<Data> clone() const override { return std::make_unique<OtherVoidRecord>(); }
    // Equal only to itself, so a true result against another record has to come from that record's
    // own equals.
    bool equals(const Data& other) const override { return &other == this; }
};

TEST(ModuleValueRecordTest, HandleOwnsAndClonesItsRecord)
{
    const Value empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.getType(), Type());
    EXPECT_EQ(empty.getData(), nullptr);
    // A void value holds a record while an empty Value holds none, so the two must not compare
    // equal.
    const Value voidValue = Value::createDefault(Type(Type::KindVoid));
    EXPECT_EQ(voidValue.getKind(), Type::KindVoid);
    EXPECT_FALSE(empty == voidValue);
    EXPECT_TRUE(Value() == empty);

    Value number = Value::DataT<int>::create(5);
    const Value copy = number;
    ASSERT_NE(copy.getData(), nullptr);
    // Different addresses with equal contents show a deep copy, which the write to number below
    // confirms: the copy still reads 5.
    EXPECT_NE(copy.getData(), number.getData());
    EXPECT_TRUE(copy == number);
    *number.get<int>() = 6;
    EXPECT_EQ(*copy.get<int>(), 5);

    const Value& self = number;
    // An assignment that dropped its old record before cloning the source would read freed memory
    // here.
    number = self;
    EXPECT_EQ(*number.get<int>(), 6);
    number = Value();
    EXPECT_TRUE(number.isEmpty());
    EXPECT_TRUE(Value(empty).isEmpty());

    // The assignment returns number itself, so the move empties number and leaves copy untouched.
    // Copy holds 5 although number was last set to 6.
    Value moved = std::move(number = copy);
    EXPECT_EQ(*moved.get<int>(), 5);
    Value target = Value::DataT<float>::create(1.0f);
    // The target held a float. Assignment replaces the whole record, so the kind changes along
    // with the payload.
    target = std::move(moved);
    EXPECT_TRUE(moved.isEmpty()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(target.getKind(), Type::KindInt);
    // Asking for a payload type other than the stored one gives null, not a converted number.
    EXPECT_EQ(target.get<float>(), nullptr);
}

TEST(ModuleValueRecordTest, VoidRecords)
{
    // Void defaults drop the modifier, unlike float defaults, which keep theirs.
    const Value fromVarying = Value::createDefault(Type(Type::KindVoid, Type::ModifierVarying));
    EXPECT_EQ(fromVarying.getType(), Type(Type::KindVoid));
    EXPECT_EQ(fromVarying.getData()->getRawData(), nullptr);
    const OtherVoidRecord other;
    // The void record looks at the other record's kind and ignores its class and modifier. Called
    // the other way round, the identity test in OtherVoidRecord would say false.
    EXPECT_TRUE(fromVarying.getData()->equals(other));
    EXPECT_FALSE(fromVarying.getData()->equals(*Value::DataT<int>::create(0).getData()));
    const std::unique_ptr<Value::Data> clone = fromVarying.getData()->clone();
    EXPECT_EQ(clone->getModifier(), 0);
    EXPECT_EQ(clone->getMeta(), nullptr);
}

TEST(ModuleValueRecordTest, RecordEquality)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Value notANumber = Value::DataT<float>::create(nan);
    // Payloads are compared as numbers, not as bits, so even a copy of a NaN value differs from
    // its source. Code that searches for a Value by equality will not find one that holds NaN.
    EXPECT_FALSE(notANumber == Value(notANumber));
    EXPECT_FALSE(Value::DataT<ColorRGB>::create(ColorRGB(0, nan, 0)) == Value::DataT<ColorRGB>::create(ColorRGB(0, nan, 0)));
    // The reverse of the NaN case: the bits differ, yet both zeros are equal as numbers.
    EXPECT_TRUE(Value::DataT<float>::create(0.0f) == Value::DataT<float>::create(-0.0f));
    EXPECT_TRUE(Value::DataT<double>::create(0.0) == Value::DataT<double>::create(-0.0));
    EXPECT_FALSE(Value::DataT<std::string>::create("abc") == Value::DataT<std::string>::create("ABC"));

    // Same payload, other modifier or record class: unequal.
    const Value uniform(std::make_unique<Value::DataT<float>>(Type(Type::KindFloat, Type::ModifierUniform), 1.0f));
    const Value varying(std::make_unique<Value::DataT<float>>(Type(Type::KindFloat, Type::ModifierVarying), 1.0f));
    EXPECT_FALSE(uniform == varying);
    EXPECT_FALSE(uniform == Value::DataT<float>::create(1.0f));
    // The number is 1 in both, but int and unsigned int payloads live in different record classes.
    EXPECT_FALSE(Value::DataT<int>::create(1) == Value::DataT<unsigned int>::create(1u));

    // A record with metadata never equals one of the same kind without.
    const Value withMeta = Value::createDefault(Type::makeList(Type(), 0));
    // Both values hold no elements, so the list metadata is the only difference between them.
    const Value withoutMeta = Value::createDefault(Type(Type::KindList));
    ASSERT_FALSE(withMeta.isEmpty());
    ASSERT_FALSE(withoutMeta.isEmpty());
    EXPECT_FALSE(withMeta == withoutMeta);
    // Checked in both directions, because each record's equals has to notice metadata that only
    // one side has.
    EXPECT_FALSE(withoutMeta == withMeta);

    // Lists compare their sizes and elements.
    const Type floats3 = Type::makeList(Type(Type::KindFloat), 3);
    const Type floats4 = Type::makeList(Type(Type::KindFloat), 4);
    // Both lists are given the same type object, so the difference has to be found in the payload
    // sizes, 3 against 4. The next check varies the count in the type as well.
    EXPECT_FALSE(Value::DataT<std::vector<float>>::create({1, 2, 3}, floats3) ==
                 Value::DataT<std::vector<float>>::create({1, 2, 3, 4}, floats3));
    EXPECT_FALSE(Value::createDefault(floats3) == Value::createDefault(floats4));
    EXPECT_TRUE(Value::createDefault(floats3) == Value::createDefault(floats3));
}

TEST(ModuleValueRecordTest, RawDataAddressesThePayload)
{
    const Value number = Value::DataT<int>::create(7);
    // getData returns the base record, and the payload member is only reachable through the
    // concrete class.
    const auto* record = dynamic_cast<const Value::DataT<int>*>(number.getData());
    ASSERT_NE(record, nullptr);
    // The raw pointer leads to the record's own member, not to a copy, so it is valid only as long
    // as the record lives.
    EXPECT_EQ(record->getRawData(), &record->value);
    EXPECT_EQ(*static_cast<const int*>(record->getRawData()), 7);
}

TEST(ModuleValueRecordTest, FixedKindsOfPayloads)
{
    // The kinds are plain numbers instead of the named constants, so renumbering a constant makes
    // the test fail. Vector kinds follow their scalar by length: float is 14 and three floats are
    // 16, double is 18 and four doubles are 21.
    const struct
    {
        Value value;
        int kind;
    } cases[] = {
        {Value::DataT<bool>::create(true), 2},
        {Value::DataT<std::array<bool, 3>>::create({true, false, true}), 4},
        {Value::DataT<int>::create(1), 6},
        {Value::DataT<std::array<int, 4>>::create({1, 2, 3, 4}), 9},
        {Value::DataT<unsigned int>::create(1u), 10},
        {Value::DataT<std::array<unsigned int, 2>>::create({1u, 2u}), 11},
        {Value::DataT<float>::create(1.0f), 14},
        {Value::DataT<std::array<float, 3>>::create({1, 2, 3}), 16},
        {Value::DataT<double>::create(1.0), 18},
        {Value::DataT<std::array<double, 4>>::create({1, 2, 3, 4}), 21},
        {Value::DataT<ColorRGB>::create(ColorRGB(1, 2, 3)), 22},
        {Value::DataT<ColorRGBA>::create(ColorRGBA(ColorRGB(1.0f), 0.5f)), 23},
        {Value::DataT<SpotColor>::create(SpotColor()), 24},
        {Value::DataT<Matrix3f>::create(Matrix3f()), 25},
        {Value::DataT<Matrix4f>::create(Matrix4f()), 26},
        {Value::DataT<Matrix4d>::create(Matrix4d()), 27},
        {Value::DataT<Transform>::create(Transform()), 28},
        {Value::DataT<std::string>::create("s"), 29},
    };
    for (const auto& c : cases) {
        // Comparing whole types also proves that create sets no modifier and attaches no metadata
        // for these payloads.
        EXPECT_EQ(c.value.getType(), Type(c.kind)) << c.kind;
        EXPECT_TRUE(c.value == Value(c.value)) << c.kind;
    }
}

TEST(ModuleValueRecordTest, PackageParameterValues)
{
    using Ptv::Data::Vec;
    // One-component vectors collapse to scalars. An unsigned number becomes an int with the same
    // 32 bits, so 4294967295 turns into -1 and 2147483648 into the lowest int. A bare int or
    // double is not accepted: 7 gives an empty Value, while Vec<int, 1>(3) gives the int 3.
    const struct
    {
        boost::any any;
        Value expected;
    } cases[] = {
        {true, Value::DataT<bool>::create(true)},
        {Vec<float, 1>(0.5f), Value::DataT<float>::create(0.5f)},
        {Vec<float, 2>(1, 2), Value::DataT<std::array<float, 2>>::create({1, 2})},
        {Vec<float, 3>(1, 2, 3), Value::DataT<std::array<float, 3>>::create({1, 2, 3})},
        {Vec<float, 4>(1, 2, 3, 4), Value::DataT<std::array<float, 4>>::create({1, 2, 3, 4})},
        {4294967295u, Value::DataT<int>::create(-1)},
        {2147483648u, Value::DataT<int>::create(std::numeric_limits<int>::min())},
        {Vec<int, 1>(3), Value::DataT<int>::create(3)},
        {Vec<int, 2>(1, 2), Value::DataT<std::array<int, 2>>::create({1, 2})},
        {Vec<int, 3>(1, 2, 3), Value::DataT<std::array<int, 3>>::create({1, 2, 3})},
        {Vec<int, 4>(1, 2, 3, 4), Value::DataT<std::array<int, 4>>::create({1, 2, 3, 4})},
        {std::string("text"), Value::DataT<std::string>::create("text")},
        {1.5, Value()},
        {7, Value()},
        {boost::any(), Value()},
    };
    for (const auto& c : cases) {
        const Value value = Value::fromAny(c.any);
        EXPECT_TRUE(value == c.expected) << c.any.type().name();
        // This holds for the rejected inputs too, since the type of an empty Value has modifier 0.
        EXPECT_EQ(value.getType().getModifier(), 0);
    }
}

TEST(ModuleValueRecordTest, DefaultsOfTheBaseKinds)
{
    const Value rgba = Value::createDefault(Type(Type::KindColorRGBA));
    ASSERT_NE(rgba.get<ColorRGBA>(), nullptr);
    // Alpha defaults to 1, so the default colour is opaque black and not all zero bits.
    EXPECT_EQ(*rgba.get<ColorRGBA>(), ColorRGBA(0, 0, 0, 1));
    EXPECT_EQ(*Value::createDefault(Type(Type::KindColorRGB)).get<ColorRGB>(), ColorRGB(0, 0, 0));
    const SpotColor spot = *Value::createDefault(Type(Type::KindSpotColor)).get<SpotColor>();
    EXPECT_EQ(spot.identifier, 0u);
    EXPECT_TRUE(spot.name.empty());
    EXPECT_EQ(spot.color, ColorRGB(0, 0, 0));

    // The identity is symmetric, so this check says nothing about whether values are stored by
    // rows or by columns.
    const std::array<float, 9> identity3{1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(Value::createDefault(Type(Type::KindMatrix3f)).get<Matrix3f>()->values, identity3);
    const Matrix4d identity4d = *Value::createDefault(Type(Type::KindMatrix4d)).get<Matrix4d>();
    const Matrix4f identity4f = *Value::createDefault(Type(Type::KindMatrix4f)).get<Matrix4f>();
    for (std::size_t i = 0; i < 16; ++i) {
        // In a 4 by 4 matrix stored flat, the diagonal entries are 5 apart: 0, 5, 10 and 15.
        const bool diagonal = i == 0 || i == 5 || i == 10 || i == 15;
        EXPECT_EQ(identity4d.values[i], diagonal ? 1.0 : 0.0) << i;
        EXPECT_EQ(identity4f.values[i], diagonal ? 1.0f : 0.0f) << i;
    }
    const Transform transform = *Value::createDefault(Type(Type::KindTransform)).get<Transform>();
    // A transform starts as the identity matrix with a zero vector, so it leaves points where they
    // are.
    EXPECT_EQ(transform.matrix.values, identity3);
    EXPECT_EQ(transform.vector, (std::array<float, 3>{0, 0, 0}));

    // Defaults keep the type's modifier; numbers are zero bits.
    const Value uniformFloat = Value::createDefault(Type(Type::KindFloat, Type::ModifierUniform));
    EXPECT_EQ(uniformFloat.getType(), Type(Type::KindFloat, Type::ModifierUniform));
    // A comparison with 0.0f would also accept negative zero, so the sign bit is tested.
    EXPECT_FALSE(std::signbit(*uniformFloat.get<float>()));
    EXPECT_EQ((*Value::createDefault(Type(Type::KindInt3)).get<std::array<int, 3>>()), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(*Value::createDefault(Type(Type::KindString)).get<std::string>(), "");
    EXPECT_EQ((*Value::createDefault(Type(Type::KindBool4)).get<std::array<bool, 4>>()),
              (std::array<bool, 4>{false, false, false, false}));

    // Kind numbers without a default give an empty Value, negative ones included, so callers must
    // test isEmpty before they use the payload.
    for (const int kind : {0, 36, -1})
        EXPECT_TRUE(Value::createDefault(Type(kind)).isEmpty()) << kind;
    // Custom types without metadata have no default.
    EXPECT_TRUE(Value::createDefault(Type(Type::KindCustom)).isEmpty());
    // Constructing a Value from a Type is the same as asking for that type's default.
    EXPECT_TRUE(Value(Type(Type::KindDouble2)) == Value::createDefault(Type(Type::KindDouble2)));
}

TEST(ModuleValueRecordTest, DefaultsOfLists)
{
    const Value colours = Value::createDefault(Type::makeList(Type(Type::KindColorRGBA), 3));
    const auto* elements = colours.get<std::vector<ColorRGBA>>();
    ASSERT_NE(elements, nullptr);
    // Elements take the default of their own kind, here alpha 1, and are not simply zero filled.
    EXPECT_EQ(*elements, std::vector<ColorRGBA>(3, ColorRGBA(0, 0, 0, 1)));
    EXPECT_EQ(colours.getType(), Type::makeList(Type(Type::KindColorRGBA), 3));

    const Value none = Value::createDefault(Type::makeList(Type(Type::KindFloat), 0));
    // A list of length zero is still a value with a record. Empty in the sense of isEmpty means
    // that there is no record.
    ASSERT_FALSE(none.isEmpty());
    EXPECT_TRUE(none.get<std::vector<float>>()->empty());

    // Without list metadata: an empty list of values of any kind.
    const Value bare = Value::createDefault(Type(Type::KindList));
    ASSERT_NE(bare.get<std::vector<Value>>(), nullptr);
    EXPECT_TRUE(bare.get<std::vector<Value>>()->empty());
    // An element type of Type() selects a list of Values. Its two elements exist but are
    // themselves empty.
    const Value mixed = Value::createDefault(Type::makeList(Type(), 2));
    ASSERT_NE(mixed.get<std::vector<Value>>(), nullptr);
    EXPECT_EQ(mixed.get<std::vector<Value>>()->size(), 2u);
    EXPECT_TRUE(mixed.get<std::vector<Value>>()->front().isEmpty());

    const auto enumType = Type::makeEnum(std::make_shared<EnumDesc>("E"));
    const auto structType = Type::makeStruct(std::make_shared<StructDesc>("S"));
    const auto matrixType = Type::makeMatrix(std::make_shared<MatrixDesc>(Type(Type::KindFloat), 2, 2));
    // These element types are refused even for a short list of two, so the reason is the element
    // type and not the size.
    for (const Type& element : {Type(Type::KindVoid), Type::makeList(Type(Type::KindInt), 2), enumType, structType,
                                matrixType, Type(Type::KindCustom)})
        EXPECT_TRUE(Value::createDefault(Type::makeList(element, 2)).isEmpty()) << element.toString();

    // Packed bools: 32 to a word, the unused bits clear.
    const auto words = [](std::uint64_t count, bool value) {
        const Value filled(Value::makeListData(Type::makeList(Type(Type::KindBool), count), value));
        EXPECT_EQ(filled.get<std::vector<bool>>()->size(), count);
        return filled.get<std::vector<bool>>()->words();
    };
    // Three set bits are 1 + 2 + 4 = 7, which leaves the upper 29 bits of the word clear.
    EXPECT_EQ(words(3, true), (std::vector<std::uint32_t>{0x7u}));
    // 33 bits fill one word and put a single bit into a second.
    EXPECT_EQ(words(33, true), (std::vector<std::uint32_t>{0xFFFFFFFFu, 0x1u}));
    // An exact multiple of 32 must not add a further word.
    EXPECT_EQ(words(32, true), (std::vector<std::uint32_t>{0xFFFFFFFFu}));
    EXPECT_TRUE(words(0, true).empty());
    EXPECT_EQ(words(40, false), (std::vector<std::uint32_t>{0u, 0u}));
    // The default for a bool list equals a list filled with false, so both ways of making it agree
    // on size, words and type.
    EXPECT_TRUE(Value::createDefault(Type::makeList(Type(Type::KindBool), 40)) ==
                Value(Value::makeListData(Type::makeList(Type(Type::KindBool), 40), false)));
    // Bit lists of other sizes differ even when every used bit is clear.
    const Type bools = Type::makeList(Type(Type::KindBool), 3);
    // Lists of 3 and 4 clear bits both pack into one zero word, so comparing words alone would
    // call them equal.
    EXPECT_FALSE(Value::DataT<std::vector<bool>>::create(BitList(3, false), bools) ==
                 Value::DataT<std::vector<bool>>::create(BitList(4, false), bools));

    // Any element payload fills a list; a type without list metadata gives no
    // elements and is carried unchanged.
    const Value strings(Value::makeListData(Type::makeList(Type(Type::KindString), 2), std::string("x")));
    EXPECT_EQ(*strings.get<std::vector<std::string>>(), (std::vector<std::string>{"x", "x"}));
    const Value notAList(Value::makeListData(Type(Type::KindFloat, Type::ModifierUniform), 1.5f));
    EXPECT_TRUE(notAList.get<std::vector<float>>()->empty());
    EXPECT_EQ(notAList.getType(), Type(Type::KindFloat, Type::ModifierUniform));
    // With Type() as the element type the payload is itself a Value, and the elements are copies
    // of it.
    const Value values(Value::makeListData(Type::makeList(Type(), 2), Value::DataT<int>::create(4)));
    EXPECT_TRUE(values.get<std::vector<Value>>()->at(1) == Value::DataT<int>::create(4));
}

TEST(ModuleValueRecordTest, DefaultsStayWithinTheirBudget)
{
    // What a stored type text names must not make the default allocate
    // without bound.
    EXPECT_TRUE(Value::createDefault(Type::fromString("list<float>[4000000000]")).isEmpty());
    // A Matrix4d holds 16 doubles, or 128 bytes, so 2^30 of them would need 128 GiB.
    EXPECT_TRUE(Value::createDefault(Type::makeList(Type(Type::KindMatrix4d), 1u << 30)).isEmpty());
    // Rounding this count up to whole words by adding 31 would wrap around to 30 and yield zero
    // words, so the size has to be checked before such arithmetic.
    EXPECT_TRUE(Value::createDefault(Type::makeList(Type(Type::KindBool), ~std::uint64_t(0))).isEmpty());
    // Even empty Values take up room in the vector, so their number is limited as well.
    EXPECT_TRUE(Value::createDefault(Type::makeList(Type(), std::uint64_t(1) << 40)).isEmpty());
    // Dimensions whose product wraps around 64 bits.
    const auto wraps = std::make_shared<MatrixDesc>(Type(Type::KindFloat), std::uint64_t(1) << 32,
                                                    std::uint64_t(1) << 32);
    // 2^32 times 2^32 is 2^64, which wraps to 0 and would look like a matrix without cells.
    EXPECT_TRUE(Value::createDefault(Type::makeMatrix(wraps)).isEmpty());
    // Here the product wraps to 2^32 and not to 0, so testing for a zero product would not catch
    // it.
    EXPECT_TRUE(Value::createDefault(Type::fromString("matrix<float>[4294967296][4294967297]")).isEmpty());
    // The Matrix constructor applies the limit itself and leaves the cells out, so building one
    // directly can't get around createDefault.
    EXPECT_TRUE(Matrix(wraps).getValues().empty());
    // A large but reasonable list still has its default.
    const Value large = Value::createDefault(Type::makeList(Type(Type::KindFloat3), 1000000));
    // A million elements of 12 bytes come to 12 MB.
    ASSERT_FALSE(large.isEmpty());
    EXPECT_EQ((large.get<std::vector<std::array<float, 3>>>()->size()), 1000000u);
}

TEST(ModuleValueRecordTest, TheBudgetCountsTheWholeNestedDefault)
{
    // A million floats of 4 bytes are 4 MB, and the type below is ten times that.
    const Type floats = Type::makeList(Type(Type::KindFloat), 1000000);
    const Type floats40MB = Type::makeList(Type(Type::KindFloat), 10000000);
    // Each level alone is within the budget; the cells are copies of a
    // four-megabyte list: four terabytes in all.
    const auto cellsOfLists = std::make_shared<MatrixDesc>(floats, 1000, 1000);
    EXPECT_TRUE(Value::createDefault(Type::makeMatrix(cellsOfLists)).isEmpty());
    EXPECT_TRUE(Matrix(cellsOfLists).getValues().empty());
    // Answers from the description alone, without building the cells.
    EXPECT_FALSE(Matrix::fitsDefault(*cellsOfLists));
    // A matrix of matrices.
    const auto inner = std::make_shared<MatrixDesc>(Type(Type::KindFloat), 1000, 1000);
    // A thousand cells with a million floats each make a billion inner cells, although neither
    // matrix is large by itself.
    const auto outer = std::make_shared<MatrixDesc>(Type::makeMatrix(inner), 1000, 1);
    EXPECT_TRUE(Value::createDefault(Type::makeMatrix(outer)).isEmpty());
    // Struct members are counted together, and through a list of them.
    auto wide = std::make_shared<StructDesc>("wide");
    wide->addMember(std::make_shared<StructDesc::Member>("a", floats40MB, nullptr));
    wide->addMember(std::make_shared<StructDesc::Member>("b", floats40MB, nullptr));
    // Two members of 40 MB make 80 MB, which is over the budget, while the next struct shows that
    // one such member fits.
    EXPECT_TRUE(Value::createDefault(Type::makeStruct(wide)).isEmpty());
    // A member with a default of its own holds that object: nothing is made.
    auto given = std::make_shared<StructDesc>("given");
    given->addMember(std::make_shared<StructDesc::Member>("a", floats40MB, nullptr));
    given->addMember(std::make_shared<StructDesc::Member>(
        "b", floats40MB, std::make_shared<Value>(Value::DataT<float>::create(1.0f))));
    // Only member a is counted. Member b is declared as a 40 MB list but already holds a float, so
    // the total stays near 40 MB.
    EXPECT_FALSE(Value::createDefault(Type::makeStruct(given)).isEmpty());
    // Cells of a read matrix that keep the default are copies too.
    const auto twoLarge = std::make_shared<MatrixDesc>(floats40MB, 2, 1);
    // Starts as true, so the parser has to clear it for the check below to pass.
    bool ok = true;
    // An x leaves its cell at the default, so this short text asks for two lists of 40 MB each.
    EXPECT_TRUE(parseValue("x,x", Type::makeMatrix(twoLarge), &ok).isEmpty());
    EXPECT_FALSE(ok);

    // What fits is still made, with every nested default.
    const auto small = std::make_shared<MatrixDesc>(Type::makeList(Type(Type::KindFloat), 4), 2, 3);
    const Value cells = Value::createDefault(Type::makeMatrix(small));
    ASSERT_NE(cells.get<Matrix>(), nullptr);
    ASSERT_EQ(cells.get<Matrix>()->getValues().size(), 6u);
    EXPECT_EQ(cells.get<Matrix>()->getValues()[5].get<std::vector<float>>()->size(), 4u);
    // The matrix counts 64 bytes, and each of its 2 * 3 cells counts 64 more plus 4 floats of 4
    // bytes: 64 + 6 * 80 = 544.
    EXPECT_EQ(Value::defaultBytes(Type::makeMatrix(small)), 64u + 6u * (64u + 16u));
    // A size that doesn't fit 64 bits is reported as no value, so it can't be mistaken for a small
    // wrapped number.
    EXPECT_EQ(Value::defaultBytes(Type::makeMatrix(std::make_shared<MatrixDesc>(Type(Type::KindFloat), 1ull << 32,
                                                                                1ull << 32))),
              std::nullopt);
    // Starts as false this time, so the parser has to report success explicitly.
    ok = false;
    const Value read = parseValue("x,x,x,x,x,x", Type::makeMatrix(small), &ok);
    EXPECT_TRUE(ok);
    ASSERT_NE(read.get<Matrix>(), nullptr);
    // A cell skipped with x is a full default list of four floats, not an empty Value.
    EXPECT_EQ(read.get<Matrix>()->getValues()[1].get<std::vector<float>>()->size(), 4u);
}

TEST(ModuleValueRecordTest, ClonesShareTheirMetadata)
{
    auto enumDesc = std::make_shared<EnumDesc>("E");
    enumDesc->addItem("a", 0);
    auto structDesc = std::make_shared<StructDesc>("S");
    structDesc->addMember(std::make_shared<StructDesc::Member>("x", Type(Type::KindInt), nullptr));
    // One value for each of list, enum, struct and matrix, whose types all carry a metadata
    // object.
    const Value values[] = {
        Value::createDefault(Type::makeList(Type(Type::KindFloat), 2)),
        Value::createDefault(Type::makeEnum(enumDesc)),
        Value::createDefault(Type::makeStruct(structDesc)),
        Value::createDefault(Type::makeMatrix(std::make_shared<MatrixDesc>(Type(Type::KindInt), 1, 2))),
    };
    for (const Value& value : values) {
        ASSERT_FALSE(value.isEmpty());
        // Without this check two null pointers would compare equal below and the sharing test
        // would prove nothing.
        ASSERT_NE(value.getData()->getMeta(), nullptr);
        const Value copy = value;
        // The addresses are compared, so a clone with an equal but separate description would
        // fail. Changing a description through one holder is therefore visible to the others.
        EXPECT_EQ(copy.getData()->getMeta().get(), value.getData()->getMeta().get()) << value.getType().toString();
        EXPECT_TRUE(copy == value) << value.getType().toString();
    }
    // A type's metadata object is the record's, not a copy.
    const Type list = Type::makeList(Type(Type::KindFloat), 2);
    // The sharing starts with the Type, so the description stays alive as long as either the Type
    // or a record made from it does.
    EXPECT_EQ(Value::createDefault(list).getData()->getMeta().get(), list.getMeta().get());
}

} // namespace
