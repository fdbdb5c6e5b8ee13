#include "moduledatacontrol/RangedValue.h"

#include <utility>

#include "module/ValueConverterBaseTypes.h"

namespace Zel::ModuleDataControl {

using Ptv::Module::Type;
using Ptv::Module::Value;

namespace {

void rangedSet(RangeCheckFlags* flags, RangeCheckFlags::Flag flag)
{
    if (flags)
        flags->set(flag);
}

/// Whether two handles differ: exactly one empty, or unequal records.
bool rangedDiffers(const Value& a, const Value& b)
{
    return !(a == b);
}

} // namespace

RangedValue::RangedValue(ValueRange hardRange, Value value, ValueRange softRange)
    : hardRange(std::move(hardRange))
    , value(std::move(value))
    , softRange(std::move(softRange))
{
}

void convertRangeToType(ValueRange& range, const Type& type, bool softRange, RangeCheckFlags* flags)
{
    if (type.isEmpty() || range.min.getType() == type)
        return;
    const Ptv::Module::ValueConverterBaseTypes converter;
    range = ValueRange(converter.convert(range.min, type), converter.convert(range.max, type));
    rangedSet(flags, softRange ? RangeCheckFlags::softRangeConverted : RangeCheckFlags::hardRangeConverted);
}

namespace {

/// The value with each component brought within the bounds' components
/// (a vector or colour is clamped per component, not ordered as a whole);
/// values of kinds without components are ordered as wholes.
Value clampBetween(const Value& value, const Value& low, const Value& high)
{
    if (Value raised = Value::max(value, low); !raised.isEmpty()) {
        if (Value clamped = Value::min(raised, high); !clamped.isEmpty())
            return clamped;
    }
    if (Value::lessThan(value, low))
        return low;
    if (Value::greaterThan(value, high))
        return high;
    return value;
}

} // namespace

Value clampValue(const Value& value, const ValueRange& hardRange)
{
    return clampBetween(value, hardRange.min, hardRange.max);
}

ValueRange clampRange(const ValueRange& hardRange, const ValueRange& range)
{
    Value max = clampBetween(range.max, hardRange.min, hardRange.max);
    Value min = clampBetween(range.min, hardRange.min, hardRange.max);
    return ValueRange(std::move(min), std::move(max));
}

bool rangeContains(const ValueRange& range, const Value& value)
{
    // Every component within its bounds: the value is its own clamp.
    if (Value raised = Value::max(value, range.min); !raised.isEmpty()) {
        const Value clamped = Value::min(raised, range.max);
        return !clamped.isEmpty() && !rangedDiffers(clamped, value);
    }
    return Value::greaterOrEqual(value, range.min) && Value::lessOrEqual(value, range.max);
}

Value maxOf(const Value& a, const Value& b)
{
    return Value::lessThan(a, b) ? b : a;
}

Value minOf(const Value& a, const Value& b)
{
    return Value::lessThan(b, a) ? b : a;
}

ValueRange makeFullRange(const Type& type)
{
    if (type.isEmpty())
        return ValueRange();
    return ValueRange(Value::makeLowest(type), Value::makeHighest(type));
}

ValueRange makeDefaultRange(const Type& type)
{
    if (type.isEmpty())
        return ValueRange();
    return ValueRange(Value::makeZero(type), Value::makeDefaultRangeMax(type));
}

bool RangedValue::normalize(RangeCheckFlags* flags)
{
    // 0. A value or bound that is no finite number has no place in a
    // range: nothing can be clamped to it or around it, so the record is
    // left as it is.
    const bool valueFinite = Value::isFinite(value);
    const bool hardFinite = Value::isFinite(hardRange.min) && Value::isFinite(hardRange.max);
    const bool softFinite = Value::isFinite(softRange.min) && Value::isFinite(softRange.max);
    if (!valueFinite || !hardFinite || !softFinite) {
        if (!valueFinite)
            rangedSet(flags, RangeCheckFlags::valueUndefined);
        if (!hardFinite)
            rangedSet(flags, RangeCheckFlags::hardRangeConverted);
        if (!softFinite)
            rangedSet(flags, RangeCheckFlags::softRangeConverted);
        return false;
    }

    // 1. A missing hard range: the limits of the value's type, else of the
    // soft range's.
    if (!hardRange.isComplete()) {
        rangedSet(flags, RangeCheckFlags::hardRangeMissing);
        rangedSet(flags, RangeCheckFlags::hardRangeConverted);
        hardRange = makeFullRange(value.getType());
        if (!hardRange.isComplete())
            hardRange = makeFullRange(softRange.min.getType());
        if (!hardRange.isComplete())
            return false;
        rangedSet(flags, RangeCheckFlags::hardRangeDefaulted);
    }

    // 2. The hard range in the value's type.
    const Type type = value.getType();
    convertRangeToType(hardRange, type, false, flags);

    // 3. to 5. The value inside the hard range; the soft range tested on
    // the value as it was.
    Value clamped = clampValue(value, hardRange);
    if (rangedDiffers(clamped, value)) {
        rangedSet(flags, RangeCheckFlags::valueOutOfHardRange);
        rangedSet(flags, RangeCheckFlags::valueClamped);
    }
    if (softRange.isComplete() && !value.isEmpty() && softRange.min.getType() == type
        && !rangeContains(softRange, value))
        rangedSet(flags, RangeCheckFlags::valueOutOfSoftRange);
    value = std::move(clamped);

    // 6. A missing soft range: the default range of the hard range's type.
    if (!softRange.isComplete()) {
        softRange = makeDefaultRange(hardRange.min.getType());
        rangedSet(flags, RangeCheckFlags::softRangeMissing);
        rangedSet(flags, RangeCheckFlags::softRangeChanged);
    }

    // 7. The soft range in the value's type and inside the hard range; one
    // shrunk to a point becomes the hard range.
    if (softRange.isComplete()) {
        convertRangeToType(softRange, type, true, flags);
        ValueRange clampedSoft = clampRange(hardRange, softRange);
        if (ValueRange::differs(clampedSoft, softRange)) {
            softRange = std::move(clampedSoft);
            rangedSet(flags, RangeCheckFlags::softRangeOutOfHardRange);
            rangedSet(flags, RangeCheckFlags::softRangeChanged);
        }
        if (softRange.min == softRange.max && ValueRange::differs(softRange, hardRange)) {
            softRange = hardRange;
            rangedSet(flags, RangeCheckFlags::softRangeChanged);
        }
    }

    // 8. The soft range widened to hold the value.
    if (softRange.isComplete() && !value.isEmpty()) {
        const ValueRange previous = softRange;
        softRange = clampRange(hardRange,
                               ValueRange(Value::min(value, softRange.min), Value::max(value, softRange.max)));
        if (ValueRange::differs(softRange, previous)) {
            rangedSet(flags, RangeCheckFlags::valueOutOfSoftRange);
            rangedSet(flags, RangeCheckFlags::softRangeChanged);
        }
    }
    return true;
}

RangedValue RangedValue::normalized(RangeCheckFlags* flags) const
{
    RangedValue copy(*this);
    copy.normalize(flags);
    return copy;
}

} // namespace Zel::ModuleDataControl
