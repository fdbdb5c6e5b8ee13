#pragma once

#include "platform/usd/UsdGeomBoundable.h"
#include "platform/usd/UsdLuxTokens.h"

namespace Ptv::Usd {

/// Base of the lights that have bounds (sphere lights): intensity, exposure, colour.
class UsdLuxBoundableLightBase : public UsdGeomBoundable
{
public:
    using UsdGeomBoundable::UsdGeomBoundable;
    explicit UsdLuxBoundableLightBase(const UsdSchemaBase& schema)
        : UsdGeomBoundable(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName()
    {
        static const TfToken name("BoundableLightBase");
        return name;
    }
    static UsdLuxBoundableLightBase Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdLuxBoundableLightBase>(stage, path);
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
