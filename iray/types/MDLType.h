#pragma once

#include "iray/types/Type.h"

namespace Ptv::IRay {

/// Base of every MDL type kind.
class MDLType : public Type
{
public:
    MDLType(const MDLPath& name, Modifier modifier) : Type(name, modifier) {}
};

} // namespace Ptv::IRay
