#pragma once

// Reading, writing, copying and decomposing prim transforms, and typed
// attribute reads.

#include "scene/usdtools/NoAttributeValueException.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/GfMatrix.h"
#include "platform/usd/GfQuat.h"
#include "platform/usd/GfVec.h"
#include "platform/usd/UsdGeomXformable.h"
#include "platform/usd/UsdTimeCode.h"

#include <Eigen/Core>

#include <optional>

namespace Ptv::USDTools {

/// A transform split into a unit rotation, per-axis scale and translation.
struct TransformComponents
{
    GfQuaternion rotation;
    GfVec3d scale;
    GfVec3d translation;
};

/// Copies the source's op stack onto the destination (its order cleared
/// first), op by op with `copyXformOp`. Only default values are copied;
/// time samples are not, and the source's reset-stack flag is ignored.
void copyXformOps(const UsdGeomXformable& source, const UsdGeomXformable& destination);
/// Appends to the destination a non-inverse op of the op's type, precision
/// and suffix holding its default value; an inverse matrix op gives the
/// inverted matrix. An inverse op that is not a matrix keeps its value, and
/// is refused when the op of that name is already in the destination's
/// order (a pivot pair loses its inverse half). A source op without a value
/// leaves the new op without one.
void copyXformOp(const UsdGeomXformOp& op, const UsdGeomXformable& destination);
/// The text after the second colon of the op's attribute name
/// ("xformOp:translate:pivot" gives "pivot"), or the empty token.
TfToken getXformOpSuffix(const UsdGeomXformOp& op);
/// Appends the float op "xformOp:rotateX:yUp" set to -90.
void addYUpRotateXOp(const UsdGeomXformable& xformable);
/// Replaces the stack by one matrix op holding the matrix at the time.
bool setLocalTransform(const UsdGeomXformable& xformable, const GfMatrix4d& matrix, UsdTimeCode time);
std::optional<GfMatrix4d> getLocalTransform(const UsdGeomXformable& xformable, UsdTimeCode time);
/// The xformable or its nearest xformable ancestor whose own transform at
/// the time is not the identity.
std::optional<UsdGeomXformable> findTransformedXformable(const UsdGeomXformable& xformable, UsdTimeCode time);

/// An entity matrix (column vectors, column-major storage) as USD's matrix
/// (row vectors, row-major storage): the sixteen stored values copied in
/// storage order, which is the transpose between the two conventions.
GfMatrix4d toGfMatrix4d(const Eigen::Matrix4f& matrix);
/// The inverse conversion, each value rounded to float.
Eigen::Matrix4f fromGfMatrix4d(const GfMatrix4d& matrix);

/// Scale, then rotation, then translation (row vectors).
GfMatrix4d composeTransform(const GfQuaternion& rotation, const GfVec3f& scale, const GfVec3f& translation);
/// Splits a scale-rotate-translate matrix. A mirrored matrix (negative
/// determinant) is not round-tripped: its scale comes out positive.
TransformComponents decomposeTransform(const GfMatrix4d& matrix);

/// The attribute's value at the time; throws `NoAttributeValueException`
/// when it has none.
template <class T>
T getUSDAttributeValue(const UsdAttribute& attribute, UsdTimeCode time)
{
    T value{};
    if (attribute.Get(&value, time))
        return value;
    throw NoAttributeValueException{attribute.GetName()};
}

} // namespace Ptv::USDTools
