/*
 * Defines the members that shading inputs and outputs have in common, once as a template, and
 * instantiates them for both kinds. Each handle wraps one attribute whose name carries its kind,
 * so names are built and split through UsdShadeUtils, while connecting and value lookup are passed
 * to the static functions of UsdShadeConnectableAPI.
 */
#include "platform/usd/UsdShadeAttributeBase.h"

#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdShadeInput.h"
#include "platform/usd/UsdShadeOutput.h"

namespace Ptv::Usd {

template <class Derived, UsdShadeAttributeType Kind>
UsdShadeAttributeBase<Derived, Kind>::UsdShadeAttributeBase(const UsdPrim& prim, const TfToken& name,
                                                            const SdfValueTypeName& typeName)
    : m_attribute(prim.CreateAttribute(UsdShadeUtils::GetFullName(name, Kind), typeName, false))
{
}

// Looks at the name alone and not at whether the attribute exists, which is why IsDefined also
// asks for IsValid.
template <class Derived, UsdShadeAttributeType Kind>
bool UsdShadeAttributeBase<Derived, Kind>::isOfKind(const UsdAttribute& attribute)
{
    return UsdShadeUtils::GetType(attribute.GetName()) == Kind;
}

template <class Derived, UsdShadeAttributeType Kind>
TfToken UsdShadeAttributeBase<Derived, Kind>::GetBaseName() const
{
    // For an input named "inputs:roughness" this gives "roughness"; the kind is dropped because
    // the template argument already fixes it.
    return UsdShadeUtils::GetBaseNameAndType(GetFullName()).first;
}

template <class Derived, UsdShadeAttributeType Kind>
bool UsdShadeAttributeBase<Derived, Kind>::ConnectToSource(const UsdShadeInput& sourceInput) const
{
    // The source's type is passed along for the case where its attribute has to be created; an
    // existing one keeps its own type.
    return UsdShadeConnectableAPI::ConnectToSource(m_attribute, UsdShadeConnectableAPI(sourceInput.GetPrim()),
                                                   sourceInput.GetBaseName(), UsdShadeAttributeType::Input,
                                                   sourceInput.GetTypeName());
}

template <class Derived, UsdShadeAttributeType Kind>
bool UsdShadeAttributeBase<Derived, Kind>::ConnectToSource(const UsdShadeOutput& sourceOutput) const
{
    return UsdShadeConnectableAPI::ConnectToSource(m_attribute, UsdShadeConnectableAPI(sourceOutput.GetPrim()),
                                                   sourceOutput.GetBaseName(), UsdShadeAttributeType::Output,
                                                   sourceOutput.GetTypeName());
}

template <class Derived, UsdShadeAttributeType Kind>
std::vector<UsdAttribute> UsdShadeAttributeBase<Derived, Kind>::GetValueProducingAttributes(bool shaderOutputsOnly) const
{
    return UsdShadeConnectableAPI::GetValueProducingAttributes(m_attribute, shaderOutputsOnly);
}

// The member definitions are visible in this file only, so other files link against these two
// instantiations.
template class UsdShadeAttributeBase<UsdShadeInput, UsdShadeAttributeType::Input>;
template class UsdShadeAttributeBase<UsdShadeOutput, UsdShadeAttributeType::Output>;

} // namespace Ptv::Usd
