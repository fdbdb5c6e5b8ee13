#pragma once

#include "module/Value.h"

namespace Zel::ModuleDataControl {

/// A range of module values, `min` then `max`; either may be empty.
struct ValueRange
{
    /// Both empty.
    ValueRange() = default;
    /// Swaps the two when `max` orders before `min`; empty values and values
    /// of different types are never swapped.
    ValueRange(Ptv::Module::Value min, Ptv::Module::Value max);

    /// Both bounds present.
    bool isComplete() const { return !min.isEmpty() && !max.isEmpty(); }
    /// Whether the mins or the maxes differ: exactly one empty, or records
    /// that are not equal.
    static bool differs(const ValueRange& a, const ValueRange& b);

    Ptv::Module::Value min;
    Ptv::Module::Value max;
};

} // namespace Zel::ModuleDataControl
