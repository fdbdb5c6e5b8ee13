/*
 * Views a prim as a dome light, adding texture, guide radius and portal accessors to the inputs
 * shared by lights without bounds. Get and Define hand the class to the schema helpers as a
 * template argument, and the Create methods go through the inherited lightInput, so what they
 * author is varying and not custom.
 */
#pragma once

#include "platform/usd/UsdLuxNonboundableLightBase.h"

namespace Ptv::Usd {

/// A light from a surrounding environment texture ("DomeLight").
class UsdLuxDomeLight : public UsdLuxNonboundableLightBase
{
public:
    using UsdLuxNonboundableLightBase::UsdLuxNonboundableLightBase;
    explicit UsdLuxDomeLight(const UsdSchemaBase& schema)
        : UsdLuxNonboundableLightBase(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName()
    {
        // Built on the first call and kept for the life of the program, so the returned reference
        // stays valid.
        static const TfToken name("DomeLight");
        return name;
    }
    static UsdLuxDomeLight Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdLuxDomeLight>(stage, path);
    }
    static UsdLuxDomeLight Define(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaDefine<UsdLuxDomeLight>(stage, path);
    }

    UsdAttribute GetTextureFileAttr() const { return schemaAttribute(UsdLuxTokens->inputsTextureFile); }
    UsdAttribute CreateTextureFileAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return lightInput(UsdLuxTokens->inputsTextureFile, SdfValueTypeNames->Asset, defaultValue, writeSparsely);
    }
    UsdAttribute GetTextureFormatAttr() const { return schemaAttribute(UsdLuxTokens->inputsTextureFormat); }
    // The format is a token; UsdLuxTokens holds its values, such as latlong and mirroredBall.
    UsdAttribute CreateTextureFormatAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return lightInput(UsdLuxTokens->inputsTextureFormat, SdfValueTypeNames->Token, defaultValue, writeSparsely);
    }
    // This name has no "inputs:" prefix, unlike the texture attributes.
    UsdAttribute GetGuideRadiusAttr() const { return schemaAttribute(UsdLuxTokens->guideRadius); }
    UsdRelationship GetPortalsRel() const { return schemaRelationship(UsdLuxTokens->portals); }

protected:
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
