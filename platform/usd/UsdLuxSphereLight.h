/*
 * Views a prim as a sphere light, adding the radius and the treat-as-point flag to the inputs
 * shared by lights with bounds. Get and Define pass the class to the schema helpers, and the
 * radius is authored through the inherited lightInput.
 */
#pragma once

#include "platform/usd/UsdLuxBoundableLightBase.h"

namespace Ptv::Usd {

/// A spherical light ("SphereLight").
class UsdLuxSphereLight : public UsdLuxBoundableLightBase
{
public:
    using UsdLuxBoundableLightBase::UsdLuxBoundableLightBase;
    explicit UsdLuxSphereLight(const UsdSchemaBase& schema)
        : UsdLuxBoundableLightBase(schema.GetPrim())
    {
    }

    // Hides the base's function of the same name, so a call through this class gives
    // "SphereLight".
    static const TfToken& schemaTypeName()
    {
        static const TfToken name("SphereLight");
        return name;
    }
    static UsdLuxSphereLight Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdLuxSphereLight>(stage, path);
    }
    static UsdLuxSphereLight Define(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaDefine<UsdLuxSphereLight>(stage, path);
    }

    UsdAttribute GetRadiusAttr() const { return schemaAttribute(UsdLuxTokens->inputsRadius); }
    UsdAttribute CreateRadiusAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return lightInput(UsdLuxTokens->inputsRadius, SdfValueTypeNames->Float, defaultValue, writeSparsely);
    }
    // Looked up under a plain name, outside the "inputs:" namespace that holds the radius.
    UsdAttribute GetTreatAsPointAttr() const { return schemaAttribute(UsdLuxTokens->treatAsPoint); }

protected:
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
