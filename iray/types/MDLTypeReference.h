#pragma once

#include "iray/types/MDLType.h"

namespace Ptv::IRay {

/// Base of every resource and distribution-function type.
class MDLTypeReference : public MDLType
{
public:
    MDLTypeReference(const MDLPath& name, Modifier modifier) : MDLType(name, modifier) {}
};

} // namespace Ptv::IRay
