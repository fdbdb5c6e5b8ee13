/*
 * Converts between a camera prim's attributes and a GfCamera, and authors single camera
 * attributes. GetCamera starts from a default GfCamera and fills it with the prim's values at one
 * time, reading through cameraValue so that a missing value has a fallback. SetFromCamera goes the
 * other way: it makes the world transform local to the parent, then sets values through the Create
 * methods. Both must pack a value the same way, or a round trip changes the camera.
 */
#include "platform/usd/UsdGeomCamera.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/VtArray.h"

namespace Ptv::Usd {

namespace {

// Relies on Get leaving the variable untouched when there is no value to read, so that the
// fallback comes back. T is deduced from the fallback, which must therefore have the attribute's
// own value type: 0.0f suits a Float attribute, while a plain 0 would ask for an int.
template <class T>
T cameraValue(const UsdAttribute& attribute, UsdTimeCode time, T fallback)
{
    T value = fallback;
    attribute.Get(&value, time);
    return value;
}

} // namespace

// Like the other Create methods here, fixes the name, value type and variability, so that callers
// supply just the value. Varying lets the attribute hold time samples, which SetFromCamera needs
// when it writes at a numeric time.
UsdAttribute UsdGeomCamera::CreateProjectionAttr(const VtValue& defaultValue, bool writeSparsely) const
{
    return createSchemaAttribute(UsdGeomTokens->projection, SdfValueTypeNames->Token, false, SdfVariabilityVarying,
                                 defaultValue, writeSparsely);
}

UsdAttribute UsdGeomCamera::CreateHorizontalApertureAttr(const VtValue& defaultValue, bool writeSparsely) const
{
    return createSchemaAttribute(UsdGeomTokens->horizontalAperture, SdfValueTypeNames->Float, false,
                                 SdfVariabilityVarying, defaultValue, writeSparsely);
}

UsdAttribute UsdGeomCamera::CreateVerticalApertureAttr(const VtValue& defaultValue, bool writeSparsely) const
{
    return createSchemaAttribute(UsdGeomTokens->verticalAperture, SdfValueTypeNames->Float, false,
                                 SdfVariabilityVarying, defaultValue, writeSparsely);
}

UsdAttribute UsdGeomCamera::CreateHorizontalApertureOffsetAttr(const VtValue& defaultValue, bool writeSparsely) const
{
    return createSchemaAttribute(UsdGeomTokens->horizontalApertureOffset, SdfValueTypeNames->Float, false,
                                 SdfVariabilityVarying, defaultValue, writeSparsely);
}

UsdAttribute UsdGeomCamera::CreateVerticalApertureOffsetAttr(const VtValue& defaultValue, bool writeSparsely) const
{
    return createSchemaAttribute(UsdGeomTokens->verticalApertureOffset, SdfValueTypeNames->Float, false,
                                 SdfVariabilityVarying, defaultValue, writeSparsely);
}

UsdAttribute UsdGeomCamera::CreateFocalLengthAttr(const VtValue& defaultValue, bool writeSparsely) const
{
    return createSchemaAttribute(UsdGeomTokens->focalLength, SdfValueTypeNames->Float, false, SdfVariabilityVarying,
                                 defaultValue, writeSparsely);
}

UsdAttribute UsdGeomCamera::CreateClippingRangeAttr(const VtValue& defaultValue, bool writeSparsely) const
{
    return createSchemaAttribute(UsdGeomTokens->clippingRange, SdfValueTypeNames->Float2, false,
                                 SdfVariabilityVarying, defaultValue, writeSparsely);
}

// One Float4 per plane: two extra planes make an array of two entries, and none makes an empty
// array.
UsdAttribute UsdGeomCamera::CreateClippingPlanesAttr(const VtValue& defaultValue, bool writeSparsely) const
{
    return createSchemaAttribute(UsdGeomTokens->clippingPlanes, SdfValueTypeNames->Float4Array, false,
                                 SdfVariabilityVarying, defaultValue, writeSparsely);
}

UsdAttribute UsdGeomCamera::CreateFStopAttr(const VtValue& defaultValue, bool writeSparsely) const
{
    return createSchemaAttribute(UsdGeomTokens->fStop, SdfValueTypeNames->Float, false, SdfVariabilityVarying,
                                 defaultValue, writeSparsely);
}

UsdAttribute UsdGeomCamera::CreateFocusDistanceAttr(const VtValue& defaultValue, bool writeSparsely) const
{
    return createSchemaAttribute(UsdGeomTokens->focusDistance, SdfValueTypeNames->Float, false,
                                 SdfVariabilityVarying, defaultValue, writeSparsely);
}

UsdAttribute UsdGeomCamera::CreateExposureAttr(const VtValue& defaultValue, bool writeSparsely) const
{
    return createSchemaAttribute(UsdGeomTokens->exposure, SdfValueTypeNames->Float, false, SdfVariabilityVarying,
                                 defaultValue, writeSparsely);
}

GfCamera UsdGeomCamera::GetCamera(UsdTimeCode time) const
{
    GfCamera camera;
    camera.SetTransform(ComputeLocalToWorldTransform(time));
    // Any token other than orthographic, an unknown one included, ends up as perspective.
    const TfToken projection = cameraValue(GetProjectionAttr(), time, UsdGeomTokens->perspective);
    camera.SetProjection(projection == UsdGeomTokens->orthographic ? GfCamera::Orthographic : GfCamera::Perspective);
    // The fallback is read from the camera while this field still has its default, so an aperture
    // without a value keeps GfCamera's own. The vertical aperture and focal length below work the
    // same way.
    camera.SetHorizontalAperture(cameraValue(GetHorizontalApertureAttr(), time, camera.GetHorizontalAperture()));
    camera.SetVerticalAperture(cameraValue(GetVerticalApertureAttr(), time, camera.GetVerticalAperture()));
    camera.SetHorizontalApertureOffset(cameraValue(GetHorizontalApertureOffsetAttr(), time, 0.0f));
    camera.SetVerticalApertureOffset(cameraValue(GetVerticalApertureOffsetAttr(), time, 0.0f));
    camera.SetFocalLength(cameraValue(GetFocalLengthAttr(), time, camera.GetFocalLength()));
    // The first component is the near distance and the second the far one; SetFromCamera packs
    // them in the same order.
    const GfVec2f range = cameraValue(GetClippingRangeAttr(), time, GfVec2f(1.0f, 1000000.0f));
    camera.SetClippingRange(GfRange1f(range[0], range[1]));
    const VtArray<GfVec4f> planes = cameraValue(GetClippingPlanesAttr(), time, VtArray<GfVec4f>());
    camera.SetClippingPlanes(std::vector<GfVec4f>(planes.begin(), planes.end()));
    camera.SetFStop(cameraValue(GetFStopAttr(), time, 0.0f));
    camera.SetFocusDistance(cameraValue(GetFocusDistanceAttr(), time, 0.0f));
    return camera;
}

void UsdGeomCamera::SetFromCamera(const GfCamera& camera, UsdTimeCode time) const
{
    // Lives until the function returns, so the transform and attribute edits below fall into one
    // change block.
    SdfChangeBlock block;
    const GfMatrix4d parentToWorld = ComputeParentToWorldTransform(time);
    // World is local times parent (row-vector order), so local is world times the inverse of the
    // parent. With a parent moved 10 along x and a camera at world x 12, the local x is 12 - 10 =
    // 2. The factors can't be swapped once rotation or scale is involved.
    MakeMatrixXform().Set(camera.GetTransform() * parentToWorld.GetInverse(), time);
    CreateProjectionAttr().Set(camera.GetProjection() == GfCamera::Orthographic ? UsdGeomTokens->orthographic
                                                                                : UsdGeomTokens->perspective,
                               time);
    CreateHorizontalApertureAttr().Set(camera.GetHorizontalAperture(), time);
    CreateVerticalApertureAttr().Set(camera.GetVerticalAperture(), time);
    CreateHorizontalApertureOffsetAttr().Set(camera.GetHorizontalApertureOffset(), time);
    CreateVerticalApertureOffsetAttr().Set(camera.GetVerticalApertureOffset(), time);
    CreateFocalLengthAttr().Set(camera.GetFocalLength(), time);
    CreateClippingRangeAttr().Set(
        GfVec2f(camera.GetClippingRange().GetMin(), camera.GetClippingRange().GetMax()), time);
    const std::vector<GfVec4f>& planes = camera.GetClippingPlanes();
    // Written even when the list is empty, so that planes set earlier at this time are replaced.
    CreateClippingPlanesAttr().Set(VtArray<GfVec4f>(planes.begin(), planes.end()), time);
    CreateFStopAttr().Set(camera.GetFStop(), time);
    CreateFocusDistanceAttr().Set(camera.GetFocusDistance(), time);
}

} // namespace Ptv::Usd
