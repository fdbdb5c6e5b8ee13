#pragma once

#include "platform/usd/GfMatrix.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdTimeCode.h"

#include <vector>

namespace Ptv::Usd {

/// One operation of a prim's transform stack: an attribute named
/// "xformOp:<type>[:<suffix>]", listed in the prim's xformOpOrder, possibly
/// inverted ("!invert!" in the order).
class UsdGeomXformOp
{
public:
    enum Type
    {
        TypeInvalid,
        TypeTranslate,
        TypeScale,
        TypeRotateX,
        TypeRotateY,
        TypeRotateZ,
        TypeRotateXYZ,
        TypeRotateXZY,
        TypeRotateYXZ,
        TypeRotateYZX,
        TypeRotateZXY,
        TypeRotateZYX,
        TypeOrient,
        TypeTransform
    };
    enum Precision
    {
        PrecisionDouble,
        PrecisionFloat,
        PrecisionHalf
    };

    UsdGeomXformOp() = default;
    explicit UsdGeomXformOp(const UsdAttribute& attribute, bool isInverseOp = false);

    bool IsDefined() const { return m_type != TypeInvalid && m_attribute.IsValid(); }
    explicit operator bool() const { return IsDefined(); }
    const UsdAttribute& GetAttr() const { return m_attribute; }
    /// The attribute's name ("xformOp:translate:pivot").
    const TfToken& GetName() const { return m_attribute.GetName(); }
    /// The name in the op order ("!invert!xformOp:translate:pivot").
    TfToken GetOpName() const;
    Type GetOpType() const { return m_type; }
    Precision GetPrecision() const;
    bool IsInverseOp() const { return m_inverse; }
    SdfValueTypeName GetTypeName() const { return m_attribute.GetTypeName(); }

    bool Get(VtValue* value, UsdTimeCode time = UsdTimeCode::Default()) const { return m_attribute.Get(value, time); }
    template <class T>
    bool Get(T* value, UsdTimeCode time = UsdTimeCode::Default()) const
    {
        return m_attribute.Get(value, time);
    }
    template <class T>
    bool Set(const T& value, UsdTimeCode time = UsdTimeCode::Default()) const
    {
        return m_attribute.Set(value, time);
    }
    bool GetTimeSamples(std::vector<double>* times) const { return m_attribute.GetTimeSamples(times); }
    bool MightBeTimeVarying() const { return m_attribute.ValueMightBeTimeVarying(); }

    /// The op's matrix at the time (the identity when it has no value).
    GfMatrix4d GetOpTransform(UsdTimeCode time) const;
    /// The matrix of an op of the type holding the value.
    static GfMatrix4d GetOpTransform(Type type, const VtValue& value, bool isInverseOp);

    /// "xformOp:<type>[:suffix]", with "!invert!" in front for an inverse.
    static TfToken GetOpName(Type type, const TfToken& suffix = TfToken(), bool isInverseOp = false);
    static TfToken GetOpTypeToken(Type type);
    static Type GetOpTypeEnum(const TfToken& typeToken);
    static SdfValueTypeName GetValueTypeName(Type type, Precision precision);
    static bool IsXformOp(const TfToken& attributeName);

private:
    UsdAttribute m_attribute;
    Type m_type = TypeInvalid;
    bool m_inverse = false;
};

} // namespace Ptv::Usd
