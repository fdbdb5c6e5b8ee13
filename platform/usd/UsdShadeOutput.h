#pragma once

#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdShadeConnectableAPI.h"
#include "platform/usd/UsdShadeConnectionSourceInfo.h"

#include <vector>

namespace Ptv::Usd {

/// An output of a shading prim: an attribute named "outputs:<name>" (a material's outputs
/// are connected to shader outputs).
class UsdShadeOutput
{
public:
    UsdShadeOutput() = default;
    explicit UsdShadeOutput(const UsdAttribute& attribute)
        : m_attribute(attribute)
    {
    }
    /// Creates the attribute "outputs:<name>" on the prim (kept when there).
    UsdShadeOutput(const UsdPrim& prim, const TfToken& name, const SdfValueTypeName& typeName);

    /// True for an attribute whose name starts with "outputs:".
    static bool IsOutput(const UsdAttribute& attribute);

    bool IsDefined() const { return IsOutput(m_attribute) && m_attribute.IsValid(); }
    explicit operator bool() const { return IsDefined(); }
    const UsdAttribute& GetAttr() const { return m_attribute; }
    UsdPrim GetPrim() const { return m_attribute.GetPrim(); }
    const TfToken& GetFullName() const { return m_attribute.GetName(); }
    TfToken GetBaseName() const;
    SdfValueTypeName GetTypeName() const { return m_attribute.GetTypeName(); }

    bool Get(VtValue* value, UsdTimeCode time = UsdTimeCode::Default()) const { return m_attribute.Get(value, time); }
    template <class T>
    bool Get(T* value, UsdTimeCode time = UsdTimeCode::Default()) const
    {
        return m_attribute.Get(value, time);
    }
    bool Set(const VtValue& value, UsdTimeCode time = UsdTimeCode::Default()) const
    {
        return m_attribute.Set(value, time);
    }
    template <class T>
    bool Set(const T& value, UsdTimeCode time = UsdTimeCode::Default()) const
    {
        return m_attribute.Set(value, time);
    }

    bool ConnectToSource(const UsdShadeConnectableAPI& source, const TfToken& sourceName,
                         UsdShadeAttributeType sourceType = UsdShadeAttributeType::Output,
                         SdfValueTypeName typeName = SdfValueTypeName()) const
    {
        return UsdShadeConnectableAPI::ConnectToSource(m_attribute, source, sourceName, sourceType, typeName);
    }
    bool ConnectToSource(const UsdShadeConnectionSourceInfo& source) const
    {
        return UsdShadeConnectableAPI::ConnectToSource(m_attribute, source);
    }
    bool ConnectToSource(const SdfPath& sourcePath) const
    {
        return UsdShadeConnectableAPI::ConnectToSource(m_attribute, sourcePath);
    }
    bool ConnectToSource(const UsdShadeInput& sourceInput) const;
    bool ConnectToSource(const UsdShadeOutput& sourceOutput) const;
    std::vector<UsdShadeConnectionSourceInfo> GetConnectedSources(SdfPathVector* invalidSourcePaths = nullptr) const
    {
        return UsdShadeConnectableAPI::GetConnectedSources(m_attribute, invalidSourcePaths);
    }
    bool HasConnectedSource() const { return UsdShadeConnectableAPI::HasConnectedSource(m_attribute); }
    bool DisconnectSource(const UsdAttribute& sourceAttribute = UsdAttribute()) const
    {
        return UsdShadeConnectableAPI::DisconnectSource(m_attribute, sourceAttribute);
    }
    bool ClearSources() const { return UsdShadeConnectableAPI::ClearSources(m_attribute); }
    bool ClearSource() const { return ClearSources(); }
    /// The attributes the value comes from: for a connected attribute the
    /// shader outputs reached through connections (through node-graph inputs
    /// and outputs), else the attribute itself when it has an authored value
    /// (unless only shader outputs are asked for).
    std::vector<UsdAttribute> GetValueProducingAttributes(bool shaderOutputsOnly = false) const;

    friend bool operator==(const UsdShadeOutput& a, const UsdShadeOutput& b) { return a.m_attribute == b.m_attribute; }
    friend bool operator!=(const UsdShadeOutput& a, const UsdShadeOutput& b) { return !(a == b); }

private:
    UsdAttribute m_attribute;
};

} // namespace Ptv::Usd
