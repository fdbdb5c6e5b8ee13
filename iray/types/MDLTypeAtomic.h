#pragma once

#include "iray/types/MDLType.h"

namespace Ptv::IRay {

/// Base of the bool, int, float, double and string types.
class MDLTypeAtomic : public MDLType
{
public:
    MDLTypeAtomic(const MDLPath& name, Modifier modifier) : MDLType(name, modifier) {}
};

} // namespace Ptv::IRay
