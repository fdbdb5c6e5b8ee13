/*
 * Views a prim as a light filter. It derives from the transformable schema directly and not from
 * the light inputs, so it offers no intensity, exposure or colour accessors.
 */
#pragma once

#include "platform/usd/UsdGeomXformable.h"

namespace Ptv::Usd {

/// A filter that modifies lights ("LightFilter").
class UsdLuxLightFilter : public UsdGeomXformable
{
public:
    using UsdGeomXformable::UsdGeomXformable;
    explicit UsdLuxLightFilter(const UsdSchemaBase& schema)
        : UsdGeomXformable(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName()
    {
        static const TfToken name("LightFilter");
        return name;
    }
    static UsdLuxLightFilter Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdLuxLightFilter>(stage, path);
    }
    static UsdLuxLightFilter Define(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaDefine<UsdLuxLightFilter>(stage, path);
    }

protected:
    // Tests against this class's own name; without the override the test inherited from the base
    // schema would decide.
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
