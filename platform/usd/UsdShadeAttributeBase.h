#pragma once

#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdShadeConnectableAPI.h"
#include "platform/usd/UsdShadeConnectionSourceInfo.h"
#include "platform/usd/UsdShadeUtils.h"

#include <vector>

namespace Ptv::Usd {

class UsdShadeInput;
class UsdShadeOutput;

/// What an input and an output of a shading prim share: an attribute whose
/// name carries the prefix of its kind ("inputs:" or "outputs:"), its value
/// and its connections. `Derived` is `UsdShadeInput` or `UsdShadeOutput`
/// (handles compare with handles of their own kind only).
template <class Derived, UsdShadeAttributeType Kind>
class UsdShadeAttributeBase
{
public:
    UsdShadeAttributeBase() = default;
    explicit UsdShadeAttributeBase(const UsdAttribute& attribute)
        : m_attribute(attribute)
    {
    }
    /// Creates the attribute "<prefix><name>" on the prim (kept when there).
    UsdShadeAttributeBase(const UsdPrim& prim, const TfToken& name, const SdfValueTypeName& typeName);

    bool IsDefined() const { return isOfKind(m_attribute) && m_attribute.IsValid(); }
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

    friend bool operator==(const Derived& a, const Derived& b) { return a.GetAttr() == b.GetAttr(); }
    friend bool operator!=(const Derived& a, const Derived& b) { return !(a == b); }

protected:
    /// True for an attribute whose name has the prefix of this kind.
    static bool isOfKind(const UsdAttribute& attribute);

private:
    UsdAttribute m_attribute;
};

} // namespace Ptv::Usd
