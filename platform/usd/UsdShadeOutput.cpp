/*
 * Implements shading outputs as attributes whose names carry the output prefix. UsdShadeUtils
 * converts between base and full names, while connecting and tracing values are delegated to
 * UsdShadeConnectableAPI, which receives the wrapped attribute as the destination.
 */
#include "platform/usd/UsdShadeOutput.h"

#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdShadeInput.h"

namespace Ptv::Usd {

// The caller passes the base name: "surface" creates the attribute "outputs:surface".
UsdShadeOutput::UsdShadeOutput(const UsdPrim& prim, const TfToken& name, const SdfValueTypeName& typeName)
    : m_attribute(prim.CreateAttribute(UsdShadeUtils::GetFullName(name, UsdShadeAttributeType::Output), typeName, false))
{
}

bool UsdShadeOutput::IsOutput(const UsdAttribute& attribute)
{
    return UsdShadeUtils::GetType(attribute.GetName()) == UsdShadeAttributeType::Output;
}

TfToken UsdShadeOutput::GetBaseName() const
{
    return UsdShadeUtils::GetBaseNameAndType(GetFullName()).first;
}

// The source is passed as prim, base name and kind; the kind tells an input from an output with
// the same base name.
bool UsdShadeOutput::ConnectToSource(const UsdShadeInput& sourceInput) const
{
    return UsdShadeConnectableAPI::ConnectToSource(m_attribute, UsdShadeConnectableAPI(sourceInput.GetPrim()),
                                                   sourceInput.GetBaseName(), UsdShadeAttributeType::Input,
                                                   sourceInput.GetTypeName());
}

bool UsdShadeOutput::ConnectToSource(const UsdShadeOutput& sourceOutput) const
{
    return UsdShadeConnectableAPI::ConnectToSource(m_attribute, UsdShadeConnectableAPI(sourceOutput.GetPrim()),
                                                   sourceOutput.GetBaseName(), UsdShadeAttributeType::Output,
                                                   sourceOutput.GetTypeName());
}

std::vector<UsdAttribute> UsdShadeOutput::GetValueProducingAttributes(bool shaderOutputsOnly) const
{
    return UsdShadeConnectableAPI::GetValueProducingAttributes(m_attribute, shaderOutputsOnly);
}

} // namespace Ptv::Usd
