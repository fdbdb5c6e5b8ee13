#pragma once

#include "iray/types/MDLType.h"

namespace Ptv::IRay {

/// Base of the types built of elements: struct, vector, array, matrix and
/// colour.
class MDLTypeCompound : public MDLType
{
public:
    MDLTypeCompound(const MDLPath& name, Modifier modifier) : MDLType(name, modifier) {}

    /// Number of elements.
    virtual std::uint64_t getSize() const = 0;
    /// Type of the element at the index; empty where a kind has none there.
    virtual SPtr getElementType(std::int32_t index) const = 0;
};

} // namespace Ptv::IRay
