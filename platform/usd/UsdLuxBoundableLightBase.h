/*
 * Views a prim as a light on top of the boundable schema: the shared input accessors come from the
 * template base, and this class adds its type name, a typed getter and the compatibility test.
 */
#pragma once

#include "platform/usd/UsdGeomBoundable.h"
#include "platform/usd/UsdLuxLightInputs.h"

namespace Ptv::Usd {

/// Base of the lights that have bounds (sphere lights): intensity, exposure, colour.
class UsdLuxBoundableLightBase : public UsdLuxLightInputs<UsdGeomBoundable>
{
public:
    using UsdLuxLightInputs::UsdLuxLightInputs;
    explicit UsdLuxBoundableLightBase(const UsdSchemaBase& schema)
        : UsdLuxLightInputs(schema.GetPrim())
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

protected:
    // Overridden at each level because schemaTypeName is static: an inherited override would go on
    // testing the base's name.
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
