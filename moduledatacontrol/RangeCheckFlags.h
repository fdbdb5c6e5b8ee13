#pragma once

#include <cstdint>

namespace Zel::ModuleDataControl {

/// What a ranged-value repair did (`RangedValue::normalize`): one bit per
/// repair. The repair only sets bits; the caller clears the record first.
struct RangeCheckFlags
{
    enum Flag : std::uint16_t {
        hardRangeMissing = 0x0001,        ///< the hard range was incomplete
        hardRangeDefaulted = 0x0002,      ///< it was filled from a type's limits
        hardRangeConverted = 0x0004,      ///< it was incomplete or of another type
        valueUndefined = 0x0008,          ///< the value is no finite number
        valueOutOfHardRange = 0x0010,     ///< the value lay outside the hard range
        valueClamped = 0x0020,            ///< and was moved into it
        softRangeMissing = 0x0040,        ///< the soft range was incomplete
        softRangeChanged = 0x0080,        ///< it was replaced, clamped, reset or widened
        softRangeConverted = 0x0100,      ///< it was of another type than the value
        softRangeOutOfHardRange = 0x0200, ///< it had to be clamped into the hard range
        valueOutOfSoftRange = 0x0400,     ///< the value lay outside it, or it was widened
    };

    void set(Flag flag) { bits = std::uint16_t(bits | flag); }
    bool test(Flag flag) const { return (bits & flag) != 0; }
    void clear() { bits = 0; }

    std::uint16_t bits = 0;
};

} // namespace Zel::ModuleDataControl
