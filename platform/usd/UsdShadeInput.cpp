/*
 * Creates shading inputs, recognises them by name, and hands connecting and value lookup to
 * UsdShadeConnectableAPI with the wrapped attribute as the consumer.
 */
#include "platform/usd/UsdShadeInput.h"

#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdShadeOutput.h"

namespace Ptv::Usd {

// The caller gives the bare name: "roughness" creates "inputs:roughness".
UsdShadeInput::UsdShadeInput(const UsdPrim& prim, const TfToken& name, const SdfValueTypeName& typeName)
    : m_attribute(prim.CreateAttribute(UsdShadeUtils::GetFullName(name, UsdShadeAttributeType::Input), typeName, false))
{
}

bool UsdShadeInput::IsInput(const UsdAttribute& attribute)
{
    return UsdShadeUtils::GetType(attribute.GetName()) == UsdShadeAttributeType::Input;
}

TfToken UsdShadeInput::GetBaseName() const
{
    return UsdShadeUtils::GetBaseNameAndType(GetFullName()).first;
}

// The source is taken apart into prim, base name and kind, since the shared function rebuilds the
// full name from them. Input is passed explicitly because that function defaults to Output.
bool UsdShadeInput::ConnectToSource(const UsdShadeInput& sourceInput) const
{
    return UsdShadeConnectableAPI::ConnectToSource(m_attribute, UsdShadeConnectableAPI(sourceInput.GetPrim()),
                                                   sourceInput.GetBaseName(), UsdShadeAttributeType::Input,
                                                   sourceInput.GetTypeName());
}

bool UsdShadeInput::ConnectToSource(const UsdShadeOutput& sourceOutput) const
{
    return UsdShadeConnectableAPI::ConnectToSource(m_attribute, UsdShadeConnectableAPI(sourceOutput.GetPrim()),
                                                   sourceOutput.GetBaseName(), UsdShadeAttributeType::Output,
                                                   sourceOutput.GetTypeName());
}

// With the flag set, an unconnected input yields an empty list even if it has an authored value.
std::vector<UsdAttribute> UsdShadeInput::GetValueProducingAttributes(bool shaderOutputsOnly) const
{
    return UsdShadeConnectableAPI::GetValueProducingAttributes(m_attribute, shaderOutputsOnly);
}

} // namespace Ptv::Usd
