/*
 * Adds typed access to the extent attribute on top of UsdGeomXformable: the accessors work on the
 * prim held by the base class, and isCompatible accepts it when its type is Boundable or derives
 * from it.
 */
#pragma once

#include "platform/usd/UsdGeomXformable.h"

namespace Ptv::Usd {

/// Xformable prims with an extent ("Boundable").
class UsdGeomBoundable : public UsdGeomXformable
{
public:
    using UsdGeomXformable::UsdGeomXformable;
    explicit UsdGeomBoundable(const UsdSchemaBase& schema)
        : UsdGeomXformable(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName()
    {
        static const TfToken name("Boundable");
        return name;
    }
    static UsdGeomBoundable Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdGeomBoundable>(stage, path);
    }

    UsdAttribute GetExtentAttr() const { return schemaAttribute(UsdGeomTokens->extent); }
    // Holds two corners, minimum then maximum, in the prim's local space: points (0, 5, 0) and (2,
    // 1, 0) give {(0, 1, 0), (2, 5, 0)}.
    UsdAttribute CreateExtentAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return createSchemaAttribute(UsdGeomTokens->extent, SdfValueTypeNames->Float3Array, false,
                                     SdfVariabilityVarying, defaultValue, writeSparsely);
    }

protected:
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
