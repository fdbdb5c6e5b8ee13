#pragma once

#include "iray/types/MDLAtomicValue.h"
#include "iray/types/MDLTypeBoolean.h"

#include <string>

namespace Ptv::IRay {

/// A value of the bool kind (see `MDLAtomicValue`).
class MDLBoolean final : public MDLAtomicValue<MDLBoolean, bool, MDLTypeBoolean>
{
public:
    using MDLAtomicValue::MDLAtomicValue;

    std::string toString() const override;
    bool fromString(const std::string& text) override;
};

} // namespace Ptv::IRay
