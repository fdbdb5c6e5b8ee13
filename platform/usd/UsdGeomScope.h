/*
 * Gives typed access to "Scope" prims: Get and Define pass through the shared schema helpers, and
 * isCompatible decides which prims the class accepts.
 */
#pragma once

#include "platform/usd/UsdGeomImageable.h"

namespace Ptv::Usd {

/// A grouping prim without a transform ("Scope").
class UsdGeomScope : public UsdGeomImageable
{
public:
    using UsdGeomImageable::UsdGeomImageable;
    explicit UsdGeomScope(const UsdSchemaBase& schema)
        : UsdGeomImageable(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName()
    {
        // A function-local static, so the returned reference stays valid and the token is built
        // once.
        static const TfToken name("Scope");
        return name;
    }
    static UsdGeomScope Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdGeomScope>(stage, path);
    }
    static UsdGeomScope Define(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaDefine<UsdGeomScope>(stage, path);
    }

protected:
    // isA also accepts prim types derived from Scope.
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
