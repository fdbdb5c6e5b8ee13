/*
 * Checks how a record made of a hard range, a value and a soft range is brought into a consistent
 * state, and how the range helpers behave on their own. Table rows hold an input record with the
 * expected return value, flag bits and resulting record, and a loop runs normalize on copies of
 * it. Other tests call the clamping, containment, default-range and conversion functions directly
 * with small literals. The tests share no state beyond the helper that wraps a plain C++ value, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "module/ValueDataT.h"
#include "moduledatacontrol/RangedValue.h"

namespace {

using Ptv::Module::Type;
using Ptv::Module::Value;
using namespace Zel::ModuleDataControl;

// The argument's C++ type picks the type of the Value, so literal suffixes matter: 0 gives an int,
// 0.0f a float and 0.0 a double. Changing a suffix in a row changes which conversions that row
// exercises.
template <typename T>
Value rangedMake(T payload)
{
    return Value::DataT<T>::create(std::move(payload));
}

using F3 = std::array<float, 3>;

// The repairs build on each other. With hard range [0, 1], value 5 and soft range [0, 0.5], the
// value ends at 1 and the soft range grows to [0, 1] to hold it. A missing int soft range becomes
// [0, 10], while the float 20 without ranges ends with [0, 20], since the soft range has to reach
// the value.
TEST(RangedValueTest, WorkedExamples)
{
    const struct
    {
        const char* name;
        RangedValue input;
        // What normalize returns. False does not imply that no flag was raised: the bool row
        // returns false with its ranges still empty, yet expects 0x0005.
        bool result;
        // Compared as a whole, so one extra or missing bit fails the row even when the repaired
        // record is right.
        std::uint16_t flags;
        // In the swapped row the ValueRange constructor has already turned (10, 0) into [0, 10]
        // before normalize runs, so -3 is raised to 0 against an ordered range.
        RangedValue expected;
    } cases[] = {
        {"value above the hard range",
         RangedValue(ValueRange(rangedMake(0.0f), rangedMake(1.0f)), rangedMake(5.0f),
                     ValueRange(rangedMake(0.0f), rangedMake(0.5f))),
         true, 0x04B0,
         RangedValue(ValueRange(rangedMake(0.0f), rangedMake(1.0f)), rangedMake(1.0f),
                     ValueRange(rangedMake(0.0f), rangedMake(1.0f)))},
        {"int without ranges", RangedValue(ValueRange(), rangedMake(3), ValueRange()), true, 0x00C7,
         RangedValue(ValueRange(rangedMake(INT_MIN), rangedMake(INT_MAX)), rangedMake(3),
                     ValueRange(rangedMake(0), rangedMake(10)))},
        {"float without ranges", RangedValue(ValueRange(), rangedMake(20.0f), ValueRange()), true, 0x04C7,
         RangedValue(ValueRange(rangedMake(-FLT_MAX), rangedMake(FLT_MAX)), rangedMake(20.0f),
                     ValueRange(rangedMake(0.0f), rangedMake(20.0f)))},
        {"float3 value, float ranges",
         RangedValue(ValueRange(rangedMake(0.0f), rangedMake(2.0f)), rangedMake(F3{0.5f, 0.5f, 0.5f}),
                     ValueRange(rangedMake(0.0f), rangedMake(1.0f))),
         true, 0x0104,
         RangedValue(ValueRange(rangedMake(F3{0, 0, 0}), rangedMake(F3{2, 2, 2})), rangedMake(F3{0.5f, 0.5f, 0.5f}),
                     ValueRange(rangedMake(F3{0, 0, 0}), rangedMake(F3{1, 1, 1})))},
        {"soft range shrunk to a point",
         RangedValue(ValueRange(rangedMake(0), rangedMake(10)), rangedMake(3), ValueRange(rangedMake(3), rangedMake(3))),
         true, 0x0080,
         RangedValue(ValueRange(rangedMake(0), rangedMake(10)), rangedMake(3),
                     ValueRange(rangedMake(0), rangedMake(10)))},
        {"soft range beyond the hard range",
         RangedValue(ValueRange(rangedMake(0), rangedMake(10)), rangedMake(5),
                     ValueRange(rangedMake(-5), rangedMake(20))),
         true, 0x0280,
         RangedValue(ValueRange(rangedMake(0), rangedMake(10)), rangedMake(5),
                     ValueRange(rangedMake(0), rangedMake(10)))},
        {"bool without ranges", RangedValue(ValueRange(), rangedMake(true), ValueRange()), false, 0x0005,
         RangedValue(ValueRange(), rangedMake(true), ValueRange())},
        {"empty value, int hard range", RangedValue(ValueRange(rangedMake(0), rangedMake(100)), Value(), ValueRange()),
         true, 0x00C0,
         RangedValue(ValueRange(rangedMake(0), rangedMake(100)), Value(), ValueRange(rangedMake(0), rangedMake(10)))},
        {"swapped hard range given",
         RangedValue(ValueRange(rangedMake(10), rangedMake(0)), rangedMake(-3), ValueRange()), true, 0x00F0,
         RangedValue(ValueRange(rangedMake(0), rangedMake(10)), rangedMake(0), ValueRange(rangedMake(0), rangedMake(10)))},
    };
    for (const auto& c : cases) {
        // The table is const and each row's input is used three times, so normalize, which changes
        // the record in place, works on a copy.
        RangedValue record = c.input;
        RangeCheckFlags flags;
        EXPECT_EQ(record.normalize(&flags), c.result) << c.name;
        EXPECT_EQ(flags.bits, c.flags) << c.name;
        // Ranges go through differs, which also treats two ranges without bounds as the same; the
        // bool row depends on that.
        EXPECT_FALSE(ValueRange::differs(record.hardRange, c.expected.hardRange)) << c.name;
        EXPECT_EQ(record.value, c.expected.value) << c.name;
        EXPECT_FALSE(ValueRange::differs(record.softRange, c.expected.softRange)) << c.name;

        // Without flags: the same repairs.
        RangedValue unflagged = c.input;
        // The flags pointer may be null. The outcome is compared with the flagged run rather than
        // the table, so the two ways of calling cannot drift apart.
        EXPECT_EQ(unflagged.normalize(nullptr), c.result) << c.name;
        EXPECT_FALSE(ValueRange::differs(unflagged.hardRange, record.hardRange)) << c.name;
        EXPECT_EQ(unflagged.value, record.value) << c.name;
        EXPECT_FALSE(ValueRange::differs(unflagged.softRange, record.softRange)) << c.name;

        // `normalized` leaves the original alone.
        RangeCheckFlags copyFlags;
        const RangedValue copy = c.input.normalized(&copyFlags);
        EXPECT_EQ(copyFlags.bits, c.flags) << c.name;
        EXPECT_EQ(copy.value, record.value) << c.name;
    }
}

// A NaN or infinity anywhere stops the repair: normalize returns false and no part changes, not
// even one that could be repaired alone. In the row with a NaN hard bound the value 5 stays 5,
// although it lies outside the soft range.
TEST(RangedValueTest, NumbersThatAreNotFiniteLeaveTheRecordAsItIs)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const ValueRange unit(rangedMake(0.0f), rangedMake(1.0f));
    const ValueRange soft(rangedMake(0.2f), rangedMake(0.5f));
    const struct
    {
        const char* name;
        RangedValue input;
        // Tells which part held the bad number, and several parts add up: 0x0004 for the hard
        // range, 0x0008 for the value and 0x0100 for the soft range give 0x010C in the last row.
        // The NaN without ranges raises 0x0008 alone, as the missing ranges are not filled in.
        std::uint16_t flags;
    } cases[] = {
        {"NaN value", RangedValue(unit, rangedMake(nan), soft), 0x0008},
        {"infinite value", RangedValue(unit, rangedMake(inf), soft), 0x0008},
        {"negative infinite double", RangedValue(ValueRange(rangedMake(0.0), rangedMake(1.0)),
                                                 rangedMake(-std::numeric_limits<double>::infinity()),
                                                 ValueRange(rangedMake(0.2), rangedMake(0.5))),
         0x0008},
        {"NaN value without ranges", RangedValue(ValueRange(), rangedMake(nan), ValueRange()), 0x0008},
        {"NaN in a float3", RangedValue(unit, rangedMake(F3{0.5f, nan, 0.5f}), soft), 0x0008},
        {"NaN hard bound", RangedValue(ValueRange(rangedMake(nan), rangedMake(1.0f)), rangedMake(5.0f), soft), 0x0004},
        {"infinite soft bound", RangedValue(unit, rangedMake(0.7f), ValueRange(rangedMake(0.2f), rangedMake(inf))),
         0x0100},
        {"all of them", RangedValue(ValueRange(rangedMake(-inf), rangedMake(inf)), rangedMake(nan),
                                    ValueRange(rangedMake(nan), rangedMake(nan))),
         0x010C},
    };
    const auto text = [](const Value& value) { return value.toTypedString(nullptr, true); };
    for (const auto& c : cases) {
        RangedValue record = c.input;
        RangeCheckFlags flags;
        EXPECT_FALSE(record.normalize(&flags)) << c.name;
        EXPECT_EQ(flags.bits, c.flags) << c.name;
        // NaN equals nothing: compared by their texts.
        EXPECT_EQ(text(record.hardRange.min), text(c.input.hardRange.min)) << c.name;
        EXPECT_EQ(text(record.hardRange.max), text(c.input.hardRange.max)) << c.name;
        EXPECT_EQ(text(record.value), text(c.input.value)) << c.name;
        EXPECT_EQ(text(record.softRange.min), text(c.input.softRange.min)) << c.name;
        EXPECT_EQ(text(record.softRange.max), text(c.input.softRange.max)) << c.name;
    }
    // The largest finite float still passes, and so does an empty value, which holds no number to
    // reject. For arrays a single NaN component is enough to fail.
    EXPECT_TRUE(Value::isFinite(rangedMake(FLT_MAX)));
    EXPECT_TRUE(Value::isFinite(rangedMake(INT_MIN)));
    EXPECT_TRUE(Value::isFinite(Value()));
    EXPECT_FALSE(Value::isFinite(rangedMake(std::array<double, 2>{0.0, std::nan("")})));
}

TEST(RangedValueTest, RangesAndHelpers)
{
    // The builder orders present bounds of one type only.
    const ValueRange swapped(rangedMake(5), rangedMake(1));
    EXPECT_EQ(swapped.min, rangedMake(1));
    const ValueRange mixed(rangedMake(5.0f), rangedMake(1));
    // A float 5 and an int 1 are not compared, so the bounds stay in the order given, even though
    // 5 is numerically larger.
    EXPECT_EQ(mixed.min, rangedMake(5.0f));
    const ValueRange half(Value(), rangedMake(1));
    EXPECT_FALSE(half.isComplete());
    EXPECT_TRUE(half.min.isEmpty());
    // One present bound is enough to differ from a range with none, even though both count as
    // incomplete.
    EXPECT_TRUE(ValueRange::differs(half, ValueRange()));
    EXPECT_FALSE(ValueRange::differs(ValueRange(), ValueRange()));

    const ValueRange hard(rangedMake(0), rangedMake(10));
    EXPECT_EQ(clampValue(rangedMake(-1), hard), rangedMake(0));
    EXPECT_EQ(clampValue(rangedMake(11), hard), rangedMake(10));
    EXPECT_EQ(clampValue(rangedMake(11.0f), hard), rangedMake(11.0f)); // another type moves nothing
    // Bounds are inclusive: 10 belongs to [0, 10], 11 does not, and an empty value belongs to no
    // such range.
    EXPECT_TRUE(rangeContains(hard, rangedMake(10)));
    EXPECT_FALSE(rangeContains(hard, rangedMake(11)));
    EXPECT_FALSE(rangeContains(hard, Value()));
    EXPECT_EQ(maxOf(rangedMake(1), rangedMake(2)), rangedMake(2));
    EXPECT_EQ(minOf(rangedMake(1), rangedMake(2)), rangedMake(1));
    const ValueRange clamped = clampRange(hard, ValueRange(rangedMake(-4), rangedMake(40)));
    // Both ends are clamped separately: -4 rises to 0 and 40 drops to 10, which gives exactly the
    // hard range.
    EXPECT_FALSE(ValueRange::differs(clamped, hard));
    EXPECT_FALSE(ValueRange::differs(makeFullRange(Type(Type::KindInt)), ValueRange(rangedMake(INT_MIN), rangedMake(INT_MAX))));
    EXPECT_FALSE(ValueRange::differs(makeDefaultRange(Type(Type::KindDouble)), ValueRange(rangedMake(0.0), rangedMake(1.0))));
    // Types without a suitable range yield an incomplete one instead of an error, so callers have
    // to check isComplete before using the bounds.
    EXPECT_FALSE(makeDefaultRange(Type()).isComplete());
    EXPECT_FALSE(makeFullRange(Type(Type::KindString)).isComplete());

    // Conversion: nothing for the empty type or a range of the type; a
    // bound without rule becomes empty.
    RangeCheckFlags flags;
    ValueRange range(rangedMake(1), rangedMake(2));
    convertRangeToType(range, Type(), true, &flags);
    convertRangeToType(range, Type(Type::KindInt), true, &flags);
    // Checked after both calls, so neither the empty type nor the type the range already has may
    // raise a flag.
    EXPECT_EQ(flags.bits, 0);
    // The third argument selects the flag to raise: true reports a soft range, false a hard one.
    // The range is converted in place, and a scalar is spread over the components, so the int 2
    // becomes (2, 2).
    convertRangeToType(range, Type(Type::KindDouble2), true, &flags);
    EXPECT_EQ(flags.bits, RangeCheckFlags::softRangeConverted);
    EXPECT_EQ(range.max, rangedMake(std::array<double, 2>{2, 2}));
    convertRangeToType(range, Type(Type::KindString), false, &flags);
    // The same flags object is passed on from the calls above and may still carry the soft bit,
    // hence a test of one bit rather than of the whole. The flag is raised even though the
    // conversion to a string leaves both bounds empty.
    EXPECT_TRUE(flags.test(RangeCheckFlags::hardRangeConverted));
    EXPECT_TRUE(range.min.isEmpty());
    EXPECT_TRUE(range.max.isEmpty());

    // Copies clone the five records; moves leave the source empty.
    RangedValue original(hard, rangedMake(3), ValueRange(rangedMake(1), rangedMake(2)));
    RangedValue copy = original;
    // Different data pointers show that the copy owns its own storage; the next check shows that
    // the contents are still equal.
    EXPECT_NE(copy.value.getData(), original.value.getData());
    EXPECT_EQ(copy.value, original.value);
    RangedValue moved = std::move(original);
    // Reading the source after the move is intended here: being empty afterwards is part of what
    // RangedValue promises, not just some unspecified state.
    EXPECT_TRUE(original.value.isEmpty());
    EXPECT_TRUE(original.hardRange.min.isEmpty());
    EXPECT_EQ(moved.value, rangedMake(3));
}

} // namespace

namespace {

// The row {0.5, 2, 0} tells the two approaches apart. Ordered as a whole, the way std::array
// compares, it lies below {1, 1, 1} because 0.5 < 1 decides, and would pass unchanged; per
// component the 2 is cut to 1.
TEST(RangedValueTest, VectorsAreClampedPerComponent)
{
    // Each component is brought within [0, 1] on its own, not the vector
    // ordered as a whole against the bounds.
    const ValueRange hard(rangedMake(F3{0, 0, 0}), rangedMake(F3{1, 1, 1}));
    struct Case
    {
        F3 value;
        F3 clamped;
        // True only if every component lies within its own bounds; the last row has a component
        // equal to the upper bound 1 and still counts as inside.
        bool inside;
    };
    const Case cases[] = {
        {{1.5f, 0, 0}, {1, 0, 0}, false},
        {{-1, 0.5f, 3}, {0, 0.5f, 1}, false},
        {{0.5f, 2, 0}, {0.5f, 1, 0}, false},
        {{0.25f, 0.5f, 1}, {0.25f, 0.5f, 1}, true},
    };
    for (const Case& row : cases) {
        const Value value = rangedMake(row.value);
        EXPECT_EQ(clampValue(value, hard), rangedMake(row.clamped)) << value.toTypedString();
        EXPECT_EQ(rangeContains(hard, value), row.inside) << value.toTypedString();
    }
    // A soft range beyond the hard one on one component only.
    const ValueRange soft = clampRange(hard, ValueRange(rangedMake(F3{0.5f, -1, 0}), rangedMake(F3{0.75f, 0.5f, 2})));
    // Only the offending components move: -1 in the minimum rises to 0 and 2 in the maximum drops
    // to 1, while the first component keeps its narrower 0.5 to 0.75.
    EXPECT_EQ(soft.min, rangedMake(F3{0.5f, 0, 0}));
    EXPECT_EQ(soft.max, rangedMake(F3{0.75f, 0.5f, 1}));
}

} // namespace
