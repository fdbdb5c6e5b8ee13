#pragma once

#include "platform/usd/UsdShadeAttributeBase.h"

namespace Ptv::Usd {

/// An output of a shading prim: an attribute named "outputs:<name>" (a material's outputs
/// are connected to shader outputs).
class UsdShadeOutput : public UsdShadeAttributeBase<UsdShadeOutput, UsdShadeAttributeType::Output>
{
public:
    using UsdShadeAttributeBase::UsdShadeAttributeBase;

    /// True for an attribute whose name starts with "outputs:".
    static bool IsOutput(const UsdAttribute& attribute) { return isOfKind(attribute); }
};

} // namespace Ptv::Usd
