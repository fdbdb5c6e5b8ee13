/*
 * Converts between the camera component's millimetre settings and USD cameras, and builds USD
 * cameras and their matrices. An entity's camera is put together by `makeGfCamera` from its
 * component and location, while a prim's camera is read from USD and at most gets a new vertical
 * aperture; the matrix functions build on the latter. Clip planes and focus distance pass through
 * in scene units, and nothing is kept between calls.
 */
#include "scene/entities/CameraConversions.h"

#include <cmath>
#include <numbers>

#include "scene/SceneGraph/Entity.h"
#include "scene/entities/LocationComponent.h"
#include "scene/sync/USDPrivateTokens.h"
#include "scene/usdtools/PrimTests.h"
#include "scene/usdtools/TransformUtils.h"

#include "platform/usd/GfFrustum.h"

namespace Ptv::SceneGraph {

float mmToSceneUnit(float value, LengthUnit unit)
{
    return static_cast<float>(convertLengthUnit(value, LengthUnit::Millimeter, unit));
}

float mmToUSDCameraUnit(float value, LengthUnit unit)
{
    // USD lens and filmback values are tenths of a scene unit, hence the factor: 50 mm on a metre
    // stage is 0.05 m and becomes 0.5. `usdCameraUnitToMm` is the way back.
    return static_cast<float>(convertLengthUnit(value, LengthUnit::Millimeter, unit) * 10.0);
}

float sceneUnitToMm(float value, LengthUnit unit)
{
    return static_cast<float>(convertLengthUnit(value, unit, LengthUnit::Millimeter));
}

float usdCameraUnitToMm(float value, LengthUnit unit)
{
    return static_cast<float>(convertLengthUnit(double(value) / 10.0, unit, LengthUnit::Millimeter));
}

double toTenths(double value)
{
    return value * 10.0;
}

double fromTenths(double value)
{
    return value / 10.0;
}

float applyOrthographicZoom(float value, float zoom, bool orthographic)
{
    // Only orthographic views are zoomed through the aperture; for perspective the factor is
    // ignored.
    return orthographic ? value * zoom : value;
}

float toUSDCameraAperture(float aperture, float zoom, bool orthographic, LengthUnit unit)
{
    // For an orthographic camera in a centimetre scene, 36 mm at zoom 2 becomes 72 mm, then 7.2
    // cm, then 72.
    return mmToUSDCameraUnit(applyOrthographicZoom(aperture, zoom, orthographic), unit);
}

float computeAspectRatio(std::uint32_t width, std::uint32_t height)
{
    // A view without an area counts as square, which avoids a division by zero.
    if (width == 0 || height == 0)
        return 1.0f;
    return static_cast<float>(width) / static_cast<float>(height);
}

std::optional<std::uint32_t> toWholeMillimetres(float value)
{
    // 4294967296 is exact in float; the test is false for NaN.
    if (!(value >= 0.0f && value < 4294967296.0f))
        return std::nullopt;
    // Drops the fraction: 35.9 gives 35. The range test must come first, because converting a
    // float that doesn't fit is undefined behaviour.
    return static_cast<std::uint32_t>(value);
}

float computeFieldOfView(float aperture, float focalLength)
{
    // Only the ratio matters, so both lengths may be in any unit as long as it is the same one.
    const float halfAngle = std::atan2(aperture * 0.5f, focalLength);
    return static_cast<float>(2.0 * double(halfAngle) * 180.0 / std::numbers::pi);
}

float computeFocalLength(float fieldOfView, float aperture)
{
    return static_cast<float>(double(aperture)
                              / (2.0 * std::tan(double(fieldOfView) * std::numbers::pi / 180.0 * 0.5)));
}

std::optional<CameraComponent::ProjectionType> getUSDCameraProjection(const UsdGeomCamera& camera, UsdTimeCode time)
{
    TfToken token;
    // A missing value and an unknown token both give no projection, leaving the choice of a
    // default to the caller.
    if (!camera.GetProjectionAttr().Get(&token, time))
        return std::nullopt;
    if (token == USDPrivateTokens->perspective)
        return CameraComponent::Perspective;
    if (token == USDPrivateTokens->orthographic)
        return CameraComponent::Orthographic;
    return std::nullopt;
}

void setUSDCameraProjection(const UsdGeomCamera& camera, CameraComponent::ProjectionType projection,
                            UsdTimeCode time)
{
    // Without this check a value such as `ProjectionTypeCount` would be written as orthographic
    // below.
    if (projection != CameraComponent::Perspective && projection != CameraComponent::Orthographic)
        return;
    const TfToken& token =
        projection == CameraComponent::Perspective ? USDPrivateTokens->perspective : USDPrivateTokens->orthographic;
    // The empty value with false creates the attribute without authoring a default; the token is
    // then written at the given time.
    camera.CreateProjectionAttr(VtValue(), false).Set(token, time);
}

GfCamera makeDefaultGfCamera()
{
    return GfCamera();
}

GfCamera makeGfCamera(const GfMatrix4d& transform, bool orthographic, float aspectRatio, float fieldOfView,
                      float nearClip, float farClip, float aperture, float fStop, float focusDistance)
{
    GfCamera camera = makeDefaultGfCamera();
    camera.SetTransform(transform);
    // The field of view is used for perspective only, where it fixes the focal length together
    // with the aperture.
    if (orthographic)
        camera.SetOrthographicFromAspectRatioAndSize(aspectRatio, aperture, GfCamera::FOVHorizontal);
    else
        camera.SetPerspectiveFromAspectRatioAndFieldOfView(aspectRatio, fieldOfView, GfCamera::FOVHorizontal,
                                                           aperture);
    // The component doesn't guarantee near < far, so a range that isn't ascending is replaced by
    // one unit of depth: near 10 and far 5 give 10..11.
    camera.SetClippingRange(GfRange1f(nearClip, nearClip < farClip ? farClip : nearClip + 1.0f));
    camera.SetFStop(fStop);
    camera.SetFocusDistance(focusDistance);
    return camera;
}

std::optional<GfCamera> getGfCamera(const Entity& entity, std::optional<float> aspectRatio, LengthUnit unit)
{
    const CameraComponent* component = entity.getCameraComponent();
    if (!component)
        return std::nullopt;
    const LocationComponent* location = entity.getLocationComponent();
    // An entity without a location gets the identity, which puts the camera at the origin.
    const GfMatrix4d transform =
        location ? Ptv::USDTools::toGfMatrix4d(location->getGlobalTransform(true)) : GfMatrix4d(1.0);
    const CameraComponent::Parameters& p = component->getParameters();
    return makeGfCamera(transform, p.projectionType != CameraComponent::Perspective, aspectRatio.value_or(1.0f),
                        computeFieldOfView(p.apertureWidth, p.focalDistance), p.nearClipPlane, p.farClipPlane,
                        mmToUSDCameraUnit(p.apertureWidth, unit), p.fStop, p.lensFocusDist);
}

std::optional<GfCamera> getGfCamera(const UsdPrim& prim, std::optional<float> aspectRatio, UsdTimeCode time)
{
    if (!prim || !prim.IsA<UsdGeomCamera>())
        return std::nullopt;
    GfCamera camera = UsdGeomCamera(prim).GetCamera(time);
    // Keeps the horizontal aperture and fits the vertical one to the ratio, which must not be
    // zero: 36 at 1.5 gives 24.
    if (aspectRatio)
        camera.SetVerticalAperture(camera.GetHorizontalAperture() / *aspectRatio);
    return camera;
}

bool computeUSDCameraMatrices(const UsdPrim& prim, float aspectRatio, UsdTimeCode time, GfMatrix4d& view,
                              GfMatrix4d& projection)
{
    // Both matrices are left untouched whenever the answer is false.
    if (!Ptv::USDTools::isUSDGeomCamera(prim))
        return false;
    const std::optional<GfCamera> camera = getGfCamera(prim, aspectRatio, time);
    if (!camera)
        return false;
    const GfFrustum frustum = camera->GetFrustum();
    view = frustum.ComputeViewMatrix();
    projection = frustum.ComputeProjectionMatrix();
    return true;
}

bool computeUSDCameraMatrices(UsdStage& stage, const SdfPath& path, float aspectRatio, UsdTimeCode time,
                              GfMatrix4d& view, GfMatrix4d& projection)
{
    if (path.IsEmpty())
        return false;
    return computeUSDCameraMatrices(stage.GetPrimAtPath(path), aspectRatio, time, view, projection);
}

} // namespace Ptv::SceneGraph
