/*
 * Puts the accessors shared by lights on top of whichever schema is given as the template
 * argument, so that lights with and without bounds need no common light class. The getters look an
 * attribute up by its token, while the Create methods pass token and value type to lightInput,
 * which does the authoring for derived lights too.
 */
#pragma once

#include "platform/usd/UsdLuxTokens.h"
#include "platform/usd/UsdSchemaBase.h"

namespace Ptv::Usd {

/// The inputs every light has (intensity, exposure, colour, ...), over the
/// schema a light base derives from: `UsdGeomBoundable` for the lights that
/// have bounds, `UsdGeomXformable` for those without.
template <class Schema>
class UsdLuxLightInputs : public Schema
{
public:
    using Schema::Schema;

    // The base depends on the template parameter, so its members are found only through "this->";
    // a bare call to schemaAttribute would not be looked up there.
    UsdAttribute GetIntensityAttr() const { return this->schemaAttribute(UsdLuxTokens->inputsIntensity); }
    // Called without arguments it passes an empty VtValue, which carries no value to author.
    UsdAttribute CreateIntensityAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return lightInput(UsdLuxTokens->inputsIntensity, SdfValueTypeNames->Float, defaultValue, writeSparsely);
    }
    UsdAttribute GetExposureAttr() const { return this->schemaAttribute(UsdLuxTokens->inputsExposure); }
    UsdAttribute CreateExposureAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return lightInput(UsdLuxTokens->inputsExposure, SdfValueTypeNames->Float, defaultValue, writeSparsely);
    }
    UsdAttribute GetColorAttr() const { return this->schemaAttribute(UsdLuxTokens->inputsColor); }
    UsdAttribute CreateColorAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return lightInput(UsdLuxTokens->inputsColor, SdfValueTypeNames->Color3f, defaultValue, writeSparsely);
    }
    // From here on the inputs have getters only.
    UsdAttribute GetDiffuseAttr() const { return this->schemaAttribute(UsdLuxTokens->inputsDiffuse); }
    UsdAttribute GetSpecularAttr() const { return this->schemaAttribute(UsdLuxTokens->inputsSpecular); }
    UsdAttribute GetNormalizeAttr() const { return this->schemaAttribute(UsdLuxTokens->inputsNormalize); }
    UsdAttribute GetEnableColorTemperatureAttr() const
    {
        return this->schemaAttribute(UsdLuxTokens->inputsEnableColorTemperature);
    }
    UsdAttribute GetColorTemperatureAttr() const
    {
        return this->schemaAttribute(UsdLuxTokens->inputsColorTemperature);
    }

protected:
    /// Authors a varying, non-custom input of the light.
    UsdAttribute lightInput(const TfToken& name, const SdfValueTypeName& type, const VtValue& defaultValue,
                            bool writeSparsely) const
    {
        // The false is the custom flag: these attributes belong to the schema. Derived lights
        // share this one place for flag and variability, and choose only name, type and value.
        return this->createSchemaAttribute(name, type, false, SdfVariabilityVarying, defaultValue, writeSparsely);
    }
};

} // namespace Ptv::Usd
