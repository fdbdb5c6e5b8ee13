#pragma once

#include "iray/types/MDLTypeReference.h"

namespace Ptv::IRay {

/// Base of the texture, light-profile and BSDF-measurement types.
class MDLTypeResource : public MDLTypeReference
{
public:
    MDLTypeResource(const MDLPath& name, Modifier modifier) : MDLTypeReference(name, modifier) {}
};

} // namespace Ptv::IRay
