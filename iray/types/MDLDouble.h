#pragma once

#include "iray/types/MDLAtomicValue.h"
#include "iray/types/MDLTypeDouble.h"

#include <string>

namespace Ptv::IRay {

/// A value of the double kind (see `MDLAtomicValue`).
class MDLDouble final : public MDLAtomicValue<MDLDouble, double, MDLTypeDouble>
{
public:
    using MDLAtomicValue::MDLAtomicValue;

    std::string toString() const override;
    bool fromString(const std::string& text) override;
};

} // namespace Ptv::IRay
