/*
 * Orders two bounds on construction and compares ranges bound by bound.
 */
#include "moduledatacontrol/ValueRange.h"

#include <utility>

namespace Zel::ModuleDataControl {

ValueRange::ValueRange(Ptv::Module::Value min, Ptv::Module::Value max)
    : min(std::move(min))
    , max(std::move(max))
{
    // The plain names mean the moved-from parameters, hence `this->`; 5 and 2 become 2 and 5.
    if (Ptv::Module::Value::lessThan(this->max, this->min))
        std::swap(this->min, this->max);
}

bool ValueRange::differs(const ValueRange& a, const ValueRange& b)
{
    return !(a.min == b.min) || !(a.max == b.max);
}

} // namespace Zel::ModuleDataControl
