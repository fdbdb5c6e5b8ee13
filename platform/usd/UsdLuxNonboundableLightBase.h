/*
 * Views a prim as a light on top of the transformable schema, without going through the boundable
 * one: the shared input accessors come from the template base, and this class adds its type name,
 * getter and compatibility test.
 */
#pragma once

#include "platform/usd/UsdGeomXformable.h"
#include "platform/usd/UsdLuxLightInputs.h"

namespace Ptv::Usd {

/// Base of the lights without bounds (dome lights): intensity, exposure, colour.
class UsdLuxNonboundableLightBase : public UsdLuxLightInputs<UsdGeomXformable>
{
public:
    using UsdLuxLightInputs::UsdLuxLightInputs;
    explicit UsdLuxNonboundableLightBase(const UsdSchemaBase& schema)
        : UsdLuxLightInputs(schema.GetPrim())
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

protected:
    // Needed beside the static name above, which is not virtual and so cannot be replaced by a
    // derived class.
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
