/*
 * Gives a prim a stack of transform ops that can be appended to, replaced, read back or flattened
 * into one local matrix. The typed Add helpers differ only in the op type and default precision
 * they hand to AddXformOp, which creates or reuses the attribute and extends the order. The object
 * adds no data members of its own: its methods are const because they change the prim's
 * attributes, not the object.
 */
#pragma once

#include "platform/usd/UsdGeomImageable.h"
#include "platform/usd/UsdGeomXformOp.h"

#include <vector>

namespace Ptv::Usd {

/// Imageable prims with a transform stack. The local transform is the
/// product of the ops from the last to the first (row vectors: the first op
/// applies last).
class UsdGeomXformable : public UsdGeomImageable
{
public:
    using UsdGeomImageable::UsdGeomImageable;
    // Takes over just the prim of another schema object, without checking its type here;
    // isCompatible() holds the type test.
    explicit UsdGeomXformable(const UsdSchemaBase& schema)
        : UsdGeomImageable(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName();
    static UsdGeomXformable Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdGeomXformable>(stage, path);
    }

    UsdAttribute GetXformOpOrderAttr() const { return schemaAttribute(UsdGeomTokens->xformOpOrder); }
    // AddXformOp and SetXformOpOrder call this before each write of the order, whether or not the
    // attribute exists yet.
    UsdAttribute CreateXformOpOrderAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const;

    /// Appends an op; an op of the same name already in the order is
    /// refused (invalid op).
    UsdGeomXformOp AddXformOp(UsdGeomXformOp::Type type,
                              UsdGeomXformOp::Precision precision = UsdGeomXformOp::PrecisionDouble,
                              const TfToken& suffix = TfToken(), bool isInverseOp = false) const;
    // Defaults to double where scale, rotate and orient default to float. Precision is part of the
    // attribute's type, so adding an op whose attribute already exists with another precision
    // gives an invalid op. A suffix gives a second op of the same type its own name.
    UsdGeomXformOp AddTranslateOp(UsdGeomXformOp::Precision precision = UsdGeomXformOp::PrecisionDouble,
                                  const TfToken& suffix = TfToken(), bool isInverseOp = false) const
    {
        return AddXformOp(UsdGeomXformOp::TypeTranslate, precision, suffix, isInverseOp);
    }
    UsdGeomXformOp AddScaleOp(UsdGeomXformOp::Precision precision = UsdGeomXformOp::PrecisionFloat,
                              const TfToken& suffix = TfToken(), bool isInverseOp = false) const
    {
        return AddXformOp(UsdGeomXformOp::TypeScale, precision, suffix, isInverseOp);
    }
    UsdGeomXformOp AddRotateXOp(UsdGeomXformOp::Precision precision = UsdGeomXformOp::PrecisionFloat,
                                const TfToken& suffix = TfToken(), bool isInverseOp = false) const
    {
        return AddXformOp(UsdGeomXformOp::TypeRotateX, precision, suffix, isInverseOp);
    }
    UsdGeomXformOp AddRotateYOp(UsdGeomXformOp::Precision precision = UsdGeomXformOp::PrecisionFloat,
                                const TfToken& suffix = TfToken(), bool isInverseOp = false) const
    {
        return AddXformOp(UsdGeomXformOp::TypeRotateY, precision, suffix, isInverseOp);
    }
    UsdGeomXformOp AddRotateZOp(UsdGeomXformOp::Precision precision = UsdGeomXformOp::PrecisionFloat,
                                const TfToken& suffix = TfToken(), bool isInverseOp = false) const
    {
        return AddXformOp(UsdGeomXformOp::TypeRotateZ, precision, suffix, isInverseOp);
    }
    // Rotation orders without a helper here, such as TypeRotateZYX, go through AddXformOp
    // directly.
    UsdGeomXformOp AddRotateXYZOp(UsdGeomXformOp::Precision precision = UsdGeomXformOp::PrecisionFloat,
                                  const TfToken& suffix = TfToken(), bool isInverseOp = false) const
    {
        return AddXformOp(UsdGeomXformOp::TypeRotateXYZ, precision, suffix, isInverseOp);
    }
    UsdGeomXformOp AddOrientOp(UsdGeomXformOp::Precision precision = UsdGeomXformOp::PrecisionFloat,
                               const TfToken& suffix = TfToken(), bool isInverseOp = false) const
    {
        return AddXformOp(UsdGeomXformOp::TypeOrient, precision, suffix, isInverseOp);
    }
    // Called without arguments by MakeMatrixXform, so these defaults also decide the type of the
    // matrix op it leaves.
    UsdGeomXformOp AddTransformOp(UsdGeomXformOp::Precision precision = UsdGeomXformOp::PrecisionDouble,
                                  const TfToken& suffix = TfToken(), bool isInverseOp = false) const
    {
        return AddXformOp(UsdGeomXformOp::TypeTransform, precision, suffix, isInverseOp);
    }

    /// Replaces the stack by one transform op and answers it.
    UsdGeomXformOp MakeMatrixXform() const;
    /// The ops of the order; `resetsXformStack` tells whether the order
    /// starts with "!resetXformStack!" (ops before it are dropped).
    std::vector<UsdGeomXformOp> GetOrderedXformOps(bool* resetsXformStack = nullptr) const;
    // Replaces the whole order and stores names only. They are looked up on this prim when read,
    // so an op taken from another prim counts only if this one has an attribute of the same name.
    // False for an invalid prim.
    bool SetXformOpOrder(const std::vector<UsdGeomXformOp>& ops, bool resetXformStack = false) const;
    /// Authors an empty op order.
    bool ClearXformOpOrder() const;
    bool GetResetXformStack() const;
    // Answers true without writing when the flag already has the asked value.
    bool SetResetXformStack(bool resetXformStack) const;
    // Asks only the ops that take part in the transform; those listed before a reset token have no
    // say.
    bool TransformMightBeTimeVarying() const;

    // The matrix is this prim's own, with no parent transform in it; the flag is there for callers
    // that combine the two. `resetsXformStack` may be null, `transform` may not. When the answer
    // is false, neither output has been written. An empty order gives the identity and true.
    bool GetLocalTransformation(GfMatrix4d* transform, bool* resetsXformStack,
                                UsdTimeCode time = UsdTimeCode::Default()) const;
    // Drops the reset flag, so callers that go on to apply the parent's transform need the other
    // overload or GetResetXformStack().
    bool GetLocalTransformation(GfMatrix4d* transform, UsdTimeCode time = UsdTimeCode::Default()) const
    {
        bool resets = false;
        return GetLocalTransformation(transform, &resets, time);
    }

protected:
    // AddXformOp tests only that the prim is valid, not this, so that untyped prims can be given
    // ops.
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }

private:
    // The raw names as stored, with the reset token and "!invert!" prefixes still in them;
    // AddXformOp extends this list so that those entries survive.
    TfTokenVector opOrder() const;
};

} // namespace Ptv::Usd
