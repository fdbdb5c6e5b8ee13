#pragma once

#include "iray/types/MDLAtomicValue.h"
#include "iray/types/MDLTypeInteger.h"

#include <cstdint>
#include <string>

namespace Ptv::IRay {

/// A value of the int kind (see `MDLAtomicValue`).
class MDLInteger final : public MDLAtomicValue<MDLInteger, std::int32_t, MDLTypeInteger>
{
public:
    using MDLAtomicValue::MDLAtomicValue;

    std::string toString() const override;
    bool fromString(const std::string& text) override;
};

} // namespace Ptv::IRay
