#pragma once

#include "module/Value.h"

namespace Ptv::Module {

/// Turns a value into a value of another type.
class ValueConverter
{
public:
    virtual ~ValueConverter() = default;
    /// A new value of `target` made from `source`; empty when the converter
    /// has no rule for the pair. The source is not changed.
    virtual Value convert(const Value& source, const Type& target) const = 0;
};

} // namespace Ptv::Module
