#pragma once

#include "iray/types/MDLAtomicValue.h"
#include "iray/types/MDLTypeFloat.h"

#include <string>

namespace Ptv::IRay {

/// A value of the float kind (see `MDLAtomicValue`).
class MDLFloat final : public MDLAtomicValue<MDLFloat, float, MDLTypeFloat>
{
public:
    using MDLAtomicValue::MDLAtomicValue;

    std::string toString() const override;
    bool fromString(const std::string& text) override;
};

} // namespace Ptv::IRay
