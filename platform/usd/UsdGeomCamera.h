/*
 * Wraps a camera prim with typed attribute access and with conversion to and from a whole
 * GfCamera. Get and Define make the wrapper from a stage and a path; the single-attribute calls
 * then work on one property, while GetCamera and SetFromCamera move many at one time code. The
 * class adds no data members, so what it reads and writes lives on the prim held by the base
 * class.
 */
#pragma once

#include "platform/usd/GfCamera.h"
#include "platform/usd/UsdGeomXformable.h"

namespace Ptv::Usd {

/// A camera prim ("Camera"): projection, filmback, lens and clipping.
class UsdGeomCamera : public UsdGeomXformable
{
public:
    using UsdGeomXformable::UsdGeomXformable;
    // Takes just the prim from the other schema object and does not test its type here; that test
    // is isCompatible.
    explicit UsdGeomCamera(const UsdSchemaBase& schema)
        : UsdGeomXformable(schema.GetPrim())
    {
    }

    // Static, so it hides the base version instead of overriding it. Without its own copy,
    // isCompatible below would test against the base class's name and accept prims that are not
    // cameras.
    static const TfToken& schemaTypeName()
    {
        static const TfToken name("Camera");
        return name;
    }
    static UsdGeomCamera Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdGeomCamera>(stage, path);
    }
    static UsdGeomCamera Define(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaDefine<UsdGeomCamera>(stage, path);
    }

    UsdAttribute GetProjectionAttr() const { return schemaAttribute(UsdGeomTokens->projection); }
    UsdAttribute CreateProjectionAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const;
    // Apertures and focal length share one unit, a tenth of a scene unit, so their ratio gives the
    // field of view: 36 wide at focal length 18 is 2 * atan(36 / (2 * 18)) = 90 degrees.
    UsdAttribute GetHorizontalApertureAttr() const { return schemaAttribute(UsdGeomTokens->horizontalAperture); }
    UsdAttribute CreateHorizontalApertureAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const;
    UsdAttribute GetVerticalApertureAttr() const { return schemaAttribute(UsdGeomTokens->verticalAperture); }
    UsdAttribute CreateVerticalApertureAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const;
    UsdAttribute GetHorizontalApertureOffsetAttr() const
    {
        return schemaAttribute(UsdGeomTokens->horizontalApertureOffset);
    }
    UsdAttribute CreateHorizontalApertureOffsetAttr(const VtValue& defaultValue = VtValue(),
                                                    bool writeSparsely = false) const;
    UsdAttribute GetVerticalApertureOffsetAttr() const { return schemaAttribute(UsdGeomTokens->verticalApertureOffset); }
    UsdAttribute CreateVerticalApertureOffsetAttr(const VtValue& defaultValue = VtValue(),
                                                  bool writeSparsely = false) const;
    // In tenths of a scene unit: at 0.01 metres per unit, 50 is 5 units, or 50 mm.
    UsdAttribute GetFocalLengthAttr() const { return schemaAttribute(UsdGeomTokens->focalLength); }
    UsdAttribute CreateFocalLengthAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const;
    UsdAttribute GetClippingRangeAttr() const { return schemaAttribute(UsdGeomTokens->clippingRange); }
    UsdAttribute CreateClippingRangeAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const;
    UsdAttribute GetClippingPlanesAttr() const { return schemaAttribute(UsdGeomTokens->clippingPlanes); }
    UsdAttribute CreateClippingPlanesAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const;
    // Zero means no depth-of-field blur, which is also what GetCamera falls back to.
    UsdAttribute GetFStopAttr() const { return schemaAttribute(UsdGeomTokens->fStop); }
    UsdAttribute CreateFStopAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const;
    // In whole scene units, unlike the focal length.
    UsdAttribute GetFocusDistanceAttr() const { return schemaAttribute(UsdGeomTokens->focusDistance); }
    UsdAttribute CreateFocusDistanceAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const;
    UsdAttribute GetExposureAttr() const { return schemaAttribute(UsdGeomTokens->exposure); }
    UsdAttribute CreateExposureAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const;
    UsdAttribute GetStereoRoleAttr() const { return schemaAttribute(UsdGeomTokens->stereoRole); }
    UsdAttribute GetShutterOpenAttr() const { return schemaAttribute(UsdGeomTokens->shutterOpen); }
    UsdAttribute GetShutterCloseAttr() const { return schemaAttribute(UsdGeomTokens->shutterClose); }

    /// The camera at the time, with its world transform.
    GfCamera GetCamera(UsdTimeCode time) const;
    /// Writes the camera's values and its transform (made local to the
    /// parent) at the time.
    void SetFromCamera(const GfCamera& camera, UsdTimeCode time) const;

protected:
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
