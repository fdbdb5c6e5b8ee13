#pragma once

#include "platform/usd/GfMatrix.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdSchemaBase.h"
#include "platform/usd/UsdTimeCode.h"

namespace Ptv::Usd {

/// Prims that can be seen: visibility, purpose and their inherited values,
/// and the transform to world space.
class UsdGeomImageable : public UsdTyped
{
public:
    using UsdTyped::UsdTyped;
    explicit UsdGeomImageable(const UsdSchemaBase& schema)
        : UsdTyped(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName();
    static UsdGeomImageable Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdGeomImageable>(stage, path);
    }

    UsdAttribute GetVisibilityAttr() const { return schemaAttribute(UsdGeomTokens->visibility); }
    UsdAttribute CreateVisibilityAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const;
    UsdAttribute GetPurposeAttr() const { return schemaAttribute(UsdGeomTokens->purpose); }
    UsdAttribute CreatePurposeAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const;
    UsdRelationship GetProxyPrimRel() const { return schemaRelationship(UsdGeomTokens->proxyPrim); }

    /// "invisible" when the prim or an imageable ancestor is invisible at
    /// the time, else "inherited".
    TfToken ComputeVisibility(UsdTimeCode time = UsdTimeCode::Default()) const;
    /// "invisible" or "visible" (the purpose does not change it here).
    TfToken ComputeEffectiveVisibility(const TfToken& purpose = UsdGeomTokens->default_,
                                       UsdTimeCode time = UsdTimeCode::Default()) const;
    /// Authors "inherited" on this prim (its ancestors are left as they are).
    void MakeVisible(UsdTimeCode time = UsdTimeCode::Default()) const;
    /// Authors "invisible".
    void MakeInvisible(UsdTimeCode time = UsdTimeCode::Default()) const;
    /// The authored purpose of the prim or of its nearest imageable ancestor
    /// that authors one, "default" when none does.
    TfToken ComputePurpose() const;
    GfMatrix4d ComputeLocalToWorldTransform(UsdTimeCode time) const;
    GfMatrix4d ComputeParentToWorldTransform(UsdTimeCode time) const;

protected:
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
