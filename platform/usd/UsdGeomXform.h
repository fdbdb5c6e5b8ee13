/*
 * Gives typed access to "Xform" prims, adding only the type name, the Get and Define helpers and
 * the compatibility test to what UsdGeomXformable provides.
 */
#pragma once

#include "platform/usd/UsdGeomXformable.h"

namespace Ptv::Usd {

/// A concrete transform prim ("Xform").
class UsdGeomXform : public UsdGeomXformable
{
public:
    using UsdGeomXformable::UsdGeomXformable;
    // Takes just the prim from the other schema object, whatever that object's own schema type is.
    explicit UsdGeomXform(const UsdSchemaBase& schema)
        : UsdGeomXformable(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName()
    {
        static const TfToken name("Xform");
        return name;
    }
    static UsdGeomXform Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdGeomXform>(stage, path);
    }
    static UsdGeomXform Define(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaDefine<UsdGeomXform>(stage, path);
    }

protected:
    // Prim types derived from Xform pass as well.
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
