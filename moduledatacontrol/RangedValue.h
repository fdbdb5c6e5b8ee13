#pragma once

#include "module/Type.h"
#include "module/Value.h"
#include "moduledatacontrol/RangeCheckFlags.h"
#include "moduledatacontrol/ValueRange.h"

namespace Zel::ModuleDataControl {

/// A numeric operand with its two ranges: the hard range the value may
/// take, the value, and the soft range an editor offers, inside the hard
/// range. Any of the five values may be empty.
struct RangedValue
{
    RangedValue() = default;
    RangedValue(ValueRange hardRange, Ptv::Module::Value value, ValueRange softRange);

    /// Repairs the record in one pass: completes a missing hard range from
    /// the limits of the value's type (else of the soft range's), converts
    /// both ranges to the value's type, clamps the value into the hard
    /// range, completes a missing soft range with the default range, clamps
    /// it into the hard range, resets a soft range shrunk to a point to the
    /// hard range and widens it to hold the value. Each repair sets its
    /// flag (`flags` may be null). False, with the rest left undone, when
    /// no complete hard range can be made. False, with nothing changed, when
    /// the value or a bound is not a finite number (NaN or infinite): the
    /// value raises `valueUndefined`, a bound the converted flag of its
    /// range.
    bool normalize(RangeCheckFlags* flags);
    /// A copy on which `normalize` has run.
    RangedValue normalized(RangeCheckFlags* flags) const;

    ValueRange hardRange;
    Ptv::Module::Value value;
    ValueRange softRange;
};

/// Converts both bounds to `type` (through the base-kind converter) unless
/// `type` is the empty type or the range's `min` has it already; a bound
/// without conversion becomes empty. Sets `softRangeConverted` or
/// `hardRangeConverted` when it converts.
void convertRangeToType(ValueRange& range, const Ptv::Module::Type& type, bool softRange, RangeCheckFlags* flags);
/// The range with each bound moved into the hard range.
ValueRange clampRange(const ValueRange& hardRange, const ValueRange& range);
/// The value moved into the hard range.
Ptv::Module::Value clampValue(const Ptv::Module::Value& value, const ValueRange& hardRange);
/// Whether the value lies between the range's bounds (inclusive).
bool rangeContains(const ValueRange& range, const Ptv::Module::Value& value);
/// `b` when it orders after `a`, else `a`.
Ptv::Module::Value maxOf(const Ptv::Module::Value& a, const Ptv::Module::Value& b);
/// `b` when it orders before `a`, else `a`.
Ptv::Module::Value minOf(const Ptv::Module::Value& a, const Ptv::Module::Value& b);
/// Lowest to highest value of the type; empty bounds for kinds without
/// limits.
ValueRange makeFullRange(const Ptv::Module::Type& type);
/// Zero to the default range maximum of the type (10 for integers, 1 for
/// floating kinds); empty bounds for kinds without limits.
ValueRange makeDefaultRange(const Ptv::Module::Type& type);

} // namespace Zel::ModuleDataControl
