/*
 * Reads and writes the transform ops of xformable prims and converts between matrices and their
 * parts. Copying a stack clears the destination's order, then appends op by op, naming each new op
 * by the suffix of its source. The matrix helpers touch no prim and work on values alone, with
 * USD's row vectors, where the translation sits in the fourth row.
 */
#include "scene/usdtools/TransformUtils.h"

#include "platform/usd/GfRotation.h"

#include <cmath>

namespace Ptv::USDTools {

TfToken getXformOpSuffix(const UsdGeomXformOp& op)
{
    const std::string& name = op.GetName().GetString();
    const size_t first = name.find(':');
    if (first == std::string::npos)
        return TfToken();
    const size_t second = name.find(':', first + 1);
    if (second == std::string::npos)
        return TfToken();
    // Later colons stay in the suffix: "xformOp:translate:a:b" gives "a:b", while
    // "xformOp:translate" has one colon and gives the empty token.
    return TfToken(name.substr(second + 1));
}

void copyXformOp(const UsdGeomXformOp& op, const UsdGeomXformable& destination)
{
    const UsdGeomXformOp added =
        destination.AddXformOp(op.GetOpType(), op.GetPrecision(), getXformOpSuffix(op), false);
    VtValue value;
    if (!op.GetAttr().Get(&value, UsdTimeCode::Default()))
        return;
    // The attribute stores the matrix uninverted even for an inverse op; as the new op is a plain
    // one, the inversion has to go into the value.
    if (op.IsInverseOp()) {
        if (value.IsHolding<GfMatrix4d>())
            value = VtValue(value.UncheckedGet<GfMatrix4d>().GetInverse(nullptr, 0.0));
        else if (value.IsHolding<GfMatrix4f>())
            value = VtValue(value.UncheckedGet<GfMatrix4f>().GetInverse(nullptr, 0.0));
    }
    added.GetAttr().Set(value, UsdTimeCode::Default());
}

void copyXformOps(const UsdGeomXformable& source, const UsdGeomXformable& destination)
{
    bool resetsXformStack = false;
    // Read before the order is cleared, so the list is still complete when source and destination
    // are the same prim.
    const std::vector<UsdGeomXformOp> ops = source.GetOrderedXformOps(&resetsXformStack);
    destination.ClearXformOpOrder();
    for (const UsdGeomXformOp& op : ops)
        copyXformOp(op, destination);
}

void addYUpRotateXOp(const UsdGeomXformable& xformable)
{
    static const TfToken suffix("yUp");
    // Turns +Z into +Y: (0, 0, 1) becomes (0, 1, 0). As the last op in the order, it acts on
    // points before the ops already there.
    xformable.AddRotateXOp(UsdGeomXformOp::PrecisionFloat, suffix, false).Set(-90.0f, UsdTimeCode::Default());
}

bool setLocalTransform(const UsdGeomXformable& xformable, const GfMatrix4d& matrix, UsdTimeCode time)
{
    if (!xformable)
        return false;
    return xformable.MakeMatrixXform().Set(matrix, time);
}

std::optional<GfMatrix4d> getLocalTransform(const UsdGeomXformable& xformable, UsdTimeCode time)
{
    GfMatrix4d matrix;
    bool resetsXformStack = false;
    if (!xformable.GetLocalTransformation(&matrix, &resetsXformStack, time))
        return std::nullopt;
    return matrix;
}

std::optional<UsdGeomXformable> findTransformedXformable(const UsdGeomXformable& xformable, UsdTimeCode time)
{
    static const GfMatrix4d identity = GfMatrix4d().SetDiagonal(1.0);
    UsdGeomXformable current = xformable;
    while (true) {
        GfMatrix4d matrix;
        bool resetsXformStack = false;
        // The comparison is exact, so a rounding residue counts as a transform. A failed read is
        // passed over like an identity.
        if (current.GetLocalTransformation(&matrix, &resetsXformStack, time) && matrix != identity)
            return current;
        const UsdPrim parent = current.GetPrim().GetParent();
        // The first parent that is not xformable, such as a scope or the pseudo-root, ends the
        // walk.
        if (!parent.IsValid() || !parent.IsA<UsdGeomXformable>())
            return std::nullopt;
        current = UsdGeomXformable(parent);
    }
}

GfMatrix4d toGfMatrix4d(const Eigen::Matrix4f& matrix)
{
    GfMatrix4d result;
    // Element 12 is row 0, column 3 in Eigen and [3][0] here: the x translation in both.
    for (int i = 0; i < 16; ++i)
        result.data()[i] = static_cast<double>(matrix.data()[i]);
    return result;
}

Eigen::Matrix4f fromGfMatrix4d(const GfMatrix4d& matrix)
{
    Eigen::Matrix4f result;
    for (int i = 0; i < 16; ++i)
        result.data()[i] = static_cast<float>(matrix.data()[i]);
    return result;
}

GfMatrix4d composeTransform(const GfQuaternion& rotation, const GfVec3f& scale, const GfVec3f& translation)
{
    GfMatrix4d scaleMatrix;
    scaleMatrix.SetScale(GfVec3d(scale));
    GfRotation rotate;
    rotate.SetQuat(GfQuatd(rotation.GetReal(), rotation.GetImaginary()));
    const GfMatrix4d rotateTranslate(rotate, GfVec3d(translation));
    // With scale 2, no rotation and translation (5, 0, 0), the point (1, 0, 0) lands at (7, 0, 0):
    // the translation is not scaled.
    return scaleMatrix * rotateTranslate;
}

TransformComponents decomposeTransform(const GfMatrix4d& matrix)
{
    TransformComponents components;
    components.translation = GfVec3d(matrix[3][0], matrix[3][1], matrix[3][2]);
    GfMatrix3d rotation = matrix.ExtractRotationMatrix();
    for (int i = 0; i < 3; ++i) {
        // Scale comes first in the product, so row i is the rotation's unit row times scale i: (0,
        // 2, 0) gives scale 2 and row (0, 1, 0).
        const GfVec3d row = rotation.GetRow(i);
        components.scale[i] = row.GetLength();
        const double factor = std::abs(components.scale[i]) < 1e-6 ? 1e-6 : 1.0 / components.scale[i];
        rotation.SetRow(i, row * factor);
    }
    // Shear leaves the rows non-perpendicular; it is dropped here, as the components have no place
    // for it.
    rotation.Orthonormalize(false);
    components.rotation = rotation.ExtractRotationQuaternion().GetNormalized(1e-10);
    return components;
}

} // namespace Ptv::USDTools
