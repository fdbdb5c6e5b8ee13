#pragma once

#include "iray/types/MDLTypeReference.h"

namespace Ptv::IRay {

/// Base of the distribution-function types (BSDF, EDF, hair BSDF, VDF).
class MDLTypeDF : public MDLTypeReference
{
public:
    MDLTypeDF(const MDLPath& name, Modifier modifier) : MDLTypeReference(name, modifier) {}
};

} // namespace Ptv::IRay
