#pragma once

#include "iray/types/MDLAtomicValue.h"
#include "iray/types/MDLTypeString.h"

#include <string>

namespace Ptv::IRay {

/// A value of the string kind (see `MDLAtomicValue`).
class MDLString final : public MDLAtomicValue<MDLString, std::string, MDLTypeString>
{
public:
    using MDLAtomicValue::MDLAtomicValue;

    std::string toString() const override;
    bool fromString(const std::string& text) override;
};

} // namespace Ptv::IRay
