#pragma once

#include "platform/usd/UsdGeomXformable.h"
#include "platform/usd/UsdLuxTokens.h"

namespace Ptv::Usd {

/// Base of the lights without bounds (dome lights): intensity, exposure, colour.
class UsdLuxNonboundableLightBase : public UsdGeomXformable
{
public:
    using UsdGeomXformable::UsdGeomXformable;
    explicit UsdLuxNonboundableLightBase(const UsdSchemaBase& schema)
        : UsdGeomXformable(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName()
    {
        static const TfToken name("NonboundableLightBase");
        return name;
    }
    static UsdLuxNonboundableLightBase Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdLuxNonboundableLightBase>(stage, path);
    }

    UsdAttribute GetIntensityAttr() const { return schemaAttribute(UsdLuxTokens->inputsIntensity); }
    UsdAttribute CreateIntensityAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return lightInput(UsdLuxTokens->inputsIntensity, SdfValueTypeNames->Float, defaultValue, writeSparsely);
    }
    UsdAttribute GetExposureAttr() const { return schemaAttribute(UsdLuxTokens->inputsExposure); }
    UsdAttribute CreateExposureAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return lightInput(UsdLuxTokens->inputsExposure, SdfValueTypeNames->Float, defaultValue, writeSparsely);
    }
    UsdAttribute GetColorAttr() const { return schemaAttribute(UsdLuxTokens->inputsColor); }
    UsdAttribute CreateColorAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return lightInput(UsdLuxTokens->inputsColor, SdfValueTypeNames->Color3f, defaultValue, writeSparsely);
    }
    UsdAttribute GetDiffuseAttr() const { return schemaAttribute(UsdLuxTokens->inputsDiffuse); }
    UsdAttribute GetSpecularAttr() const { return schemaAttribute(UsdLuxTokens->inputsSpecular); }
    UsdAttribute GetNormalizeAttr() const { return schemaAttribute(UsdLuxTokens->inputsNormalize); }
    UsdAttribute GetEnableColorTemperatureAttr() const
    {
        return schemaAttribute(UsdLuxTokens->inputsEnableColorTemperature);
    }
    UsdAttribute GetColorTemperatureAttr() const { return schemaAttribute(UsdLuxTokens->inputsColorTemperature); }

protected:
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
    UsdAttribute lightInput(const TfToken& name, const SdfValueTypeName& type, const VtValue& defaultValue,
                            bool writeSparsely) const
    {
        return createSchemaAttribute(name, type, false, SdfVariabilityVarying, defaultValue, writeSparsely);
    }
};

} // namespace Ptv::Usd
