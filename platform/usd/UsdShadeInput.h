#pragma once

#include "platform/usd/UsdShadeAttributeBase.h"

namespace Ptv::Usd {

/// An input of a shading prim: an attribute named "inputs:<name>" that holds a value or is
/// connected to a source.
class UsdShadeInput : public UsdShadeAttributeBase<UsdShadeInput, UsdShadeAttributeType::Input>
{
public:
    using UsdShadeAttributeBase::UsdShadeAttributeBase;

    /// True for an attribute whose name starts with "inputs:".
    static bool IsInput(const UsdAttribute& attribute) { return isOfKind(attribute); }
};

} // namespace Ptv::Usd
