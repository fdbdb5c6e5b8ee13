/*
 * Turns transform op attributes into matrices and converts between op types, names and value
 * types. The op type is parsed from the attribute name at construction, and GetOpTransform later
 * reads the value and builds the matrix for that type. The inverse flag is kept apart from the
 * attribute, since it belongs to the op name and not to the attribute name. Several functions
 * index tables by the type enum, so the enum order and the tables must change together.
 */
#include "platform/usd/UsdGeomXformOp.h"

#include <array>

namespace Ptv::Usd {

namespace {

// Indexed by the Type value in GetOpTypeToken and searched in GetOpTypeEnum, so each name must sit
// at the position of its enumerator.
const std::array<const char*, 14>& opTypeNames()
{
    static const std::array<const char*, 14> names = {"",          "translate", "scale",     "rotateX",   "rotateY",
                                                       "rotateZ",   "rotateXYZ", "rotateXZY", "rotateYXZ", "rotateYZX",
                                                       "rotateZXY", "rotateZYX", "orient",    "transform"};
    return names;
}

const std::string& xformOpPrefix()
{
    static const std::string prefix = "xformOp:";
    return prefix;
}

/// The type named in an attribute name "xformOp:<type>[:suffix]".
UsdGeomXformOp::Type opTypeOfName(const std::string& name)
{
    // The colon is part of the prefix, so "xformOpOrder" is not taken for an op.
    if (name.compare(0, xformOpPrefix().size(), xformOpPrefix()) != 0)
        return UsdGeomXformOp::TypeInvalid;
    const size_t start = xformOpPrefix().size();
    const size_t end = name.find(':', start);
    // For "xformOp:translate:pivot", start is 8 and end is 17, which yields "translate". Without a
    // suffix, npos makes substr take the rest of the name.
    return UsdGeomXformOp::GetOpTypeEnum(TfToken(name.substr(start, end == std::string::npos ? end : end - start)));
}

GfMatrix4d rotationAbout(int axis, double degrees)
{
    // The axis is 0, 1 or 2 for X, Y or Z, and the angle is in degrees.
    GfVec3d direction(0, 0, 0);
    direction[axis] = 1.0;
    return GfMatrix4d(1.0).SetRotate(GfRotation(direction, degrees));
}

/// Rotations about the three axes, applied in the order the op type names.
GfMatrix4d eulerRotation(UsdGeomXformOp::Type type, const GfVec3d& angles)
{
    static const std::array<std::array<int, 3>, 6> orders = {
        {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
    // Relies on the six Euler types being consecutive, in the order of the table. TypeRotateYXZ is
    // 2 past TypeRotateXYZ and selects {1, 0, 2}: Y, then X, then Z.
    const auto& order = orders[type - UsdGeomXformOp::TypeRotateXYZ];
    GfMatrix4d result(1.0);
    // Angles are picked by axis and not by position in the order, so the first component is the X
    // angle for every type.
    for (int axis : order)
        result = result * rotationAbout(axis, angles[axis]);
    return result;
}

} // namespace

UsdGeomXformOp::UsdGeomXformOp(const UsdAttribute& attribute, bool isInverseOp)
    : m_attribute(attribute)
    , m_type(opTypeOfName(attribute.GetName().GetString()))
    , m_inverse(isInverseOp)
{
}

TfToken UsdGeomXformOp::GetOpName() const
{
    if (!m_inverse)
        return GetName();
    return TfToken("!invert!" + GetName().GetString());
}

UsdGeomXformOp::Precision UsdGeomXformOp::GetPrecision() const
{
    // double, double3, quatd, matrix4d; half, half3, quath; the rest float.
    const std::string& type = m_attribute.GetTypeName().GetAsToken().GetString();
    // Both tests are needed: "double3" does not end in d, and "quatd" does not start with
    // "double". The empty check guards back().
    if (type.rfind("double", 0) == 0 || (!type.empty() && type.back() == 'd'))
        return PrecisionDouble;
    if (type.rfind("half", 0) == 0 || (!type.empty() && type.back() == 'h'))
        return PrecisionHalf;
    return PrecisionFloat;
}

GfMatrix4d UsdGeomXformOp::GetOpTransform(UsdTimeCode time) const
{
    VtValue value;
    // An op without a value has no effect, whether inverted or not.
    if (!m_attribute.Get(&value, time))
        return GfMatrix4d(1.0);
    return GetOpTransform(m_type, value, m_inverse);
}

GfMatrix4d UsdGeomXformOp::GetOpTransform(Type type, const VtValue& value, bool isInverseOp)
{
    GfMatrix4d matrix(1.0);
    switch (type) {
    case TypeTranslate:
        // Casting to the double-based type first lets one branch serve every precision; the
        // default steps in when the cast yields nothing.
        matrix.SetTranslate(VtValue::Cast<GfVec3d>(value).GetWithDefault<GfVec3d>());
        break;
    case TypeScale:
        // The fallback is one and not zero, because a zero scale would flatten the geometry and
        // have no inverse.
        matrix.SetScale(VtValue::Cast<GfVec3d>(value).GetWithDefault<GfVec3d>(GfVec3d(1, 1, 1)));
        break;
    case TypeRotateX:
    case TypeRotateY:
    case TypeRotateZ:
        // Subtracting TypeRotateX gives the axis number, so X, Y and Z must be consecutive in the
        // enum.
        matrix = rotationAbout(type - TypeRotateX, VtValue::Cast<double>(value).GetWithDefault<double>());
        break;
    case TypeRotateXYZ:
    case TypeRotateXZY:
    case TypeRotateYXZ:
    case TypeRotateYZX:
    case TypeRotateZXY:
    case TypeRotateZYX:
        matrix = eulerRotation(type, VtValue::Cast<GfVec3d>(value).GetWithDefault<GfVec3d>());
        break;
    case TypeOrient:
        matrix.SetRotate(VtValue::Cast<GfQuatd>(value).GetWithDefault<GfQuatd>(GfQuatd::GetIdentity()));
        break;
    case TypeTransform:
        matrix = VtValue::Cast<GfMatrix4d>(value).GetWithDefault<GfMatrix4d>(GfMatrix4d(1.0));
        break;
    case TypeInvalid:
        break;
    }
    // Inverting last covers every type in one place: an inverted translate of (1, 2, 3) moves by
    // (-1, -2, -3).
    return isInverseOp ? matrix.GetInverse() : matrix;
}

TfToken UsdGeomXformOp::GetOpName(Type type, const TfToken& suffix, bool isInverseOp)
{
    // A translate with suffix "pivot", inverted, becomes "!invert!xformOp:translate:pivot".
    std::string name = xformOpPrefix() + GetOpTypeToken(type).GetString();
    if (!suffix.IsEmpty())
        name += ":" + suffix.GetString();
    return TfToken(isInverseOp ? "!invert!" + name : name);
}

TfToken UsdGeomXformOp::GetOpTypeToken(Type type)
{
    return TfToken(opTypeNames()[type]);
}

UsdGeomXformOp::Type UsdGeomXformOp::GetOpTypeEnum(const TfToken& typeToken)
{
    // Starts at 1 to skip the empty name, so an empty token ends as TypeInvalid.
    for (size_t i = 1; i < opTypeNames().size(); ++i) {
        if (typeToken == opTypeNames()[i])
            return static_cast<Type>(i);
    }
    return TypeInvalid;
}

SdfValueTypeName UsdGeomXformOp::GetValueTypeName(Type type, Precision precision)
{
    const bool isDouble = precision == PrecisionDouble;
    switch (type) {
    case TypeTranslate:
    case TypeScale:
    case TypeRotateXYZ:
    case TypeRotateXZY:
    case TypeRotateYXZ:
    case TypeRotateYZX:
    case TypeRotateZXY:
    case TypeRotateZYX:
        return isDouble ? SdfValueTypeNames->Double3 : SdfValueTypeNames->Float3;
    case TypeRotateX:
    case TypeRotateY:
    case TypeRotateZ:
        return isDouble ? SdfValueTypeNames->Double : SdfValueTypeNames->Float;
    case TypeOrient:
        return isDouble ? SdfValueTypeNames->Quatd : SdfValueTypeNames->Quatf;
    case TypeTransform:
        // Matrices are double whatever precision is asked for.
        return SdfValueTypeNames->Matrix4d;
    case TypeInvalid:
        break;
    }
    return SdfValueTypeName();
}

bool UsdGeomXformOp::IsXformOp(const TfToken& attributeName)
{
    // An unknown type after the prefix, as in "xformOp:foo", is rejected too.
    return opTypeOfName(attributeName.GetString()) != TypeInvalid;
}

} // namespace Ptv::Usd
