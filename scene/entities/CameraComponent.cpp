/*
 * Keeps a camera's settings in one record and announces changes to them. A component setter hands
 * its value to the record's setter of the same name, which refuses or stores it, and emits
 * `parameterChanged` only when that setter answers true, so refused and repeated values stay
 * silent. Building from a USD camera goes through the same setters, while `setParameters`,
 * `resetParameters` and `copyFrom` replace the record as a whole and skip their checks. The near
 * and far planes are checked against each other's stored value, so the order of separate calls
 * matters; `setClipPlanes` moves both in one step.
 */
#include "scene/entities/CameraComponent.h"

#include <cmath>
#include <numbers>

#include "core/LifeGuard.h"
#include "core/Log.h"
#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/entities/ComponentHash.h"
#include "scene/entities/SrgbColor.h"
#include "scene/sync/USDStageSettings.h"

#include "platform/usd/GfCamera.h"

namespace Ptv::SceneGraph {

namespace {

// Initialised before the component is used, so that Qt knows the id type by its full name and
// queued connections can carry it in `parameterChanged`.
const int cameraParameterIdType =
    qRegisterMetaType<CameraComponent::ParameterId>("Ptv::SceneGraph::CameraComponent::ParameterId");

void cameraWarning(const char* text, float value)
{
    // The text must hold one `%1`, which takes the value.
    Ptv::Core::Log::warning(getCameraLogCategory(), QString::fromLatin1(text).arg(double(value)));
}

/// Stores a differing value; answers whether it did.
template <class Value>
bool storeCameraValue(Value& field, const Value& value)
{
    // The comparison is exact, without a tolerance: a float that differs by one rounding step
    // counts as a change and gets announced, while 0.0 and -0.0 count as equal.
    if (field == value)
        return false;
    field = value;
    return true;
}

/// A USD lens or filmback value (tenths of the unit) in millimetres.
float cameraValueToMillimeters(float value, LengthUnit unit)
{
    // The division turns tenths into whole units before the conversion. On a centimetre stage 50
    // becomes 5 cm and then 50 mm; on a metre stage 0.5 becomes 0.05 m and also 50 mm.
    return static_cast<float>(convertLengthUnit(double(value) / 10.0, unit, LengthUnit::Millimeter));
}

} // namespace

// ---- Parameters ------------------------------------------------------------------------

CameraComponent::Parameters::Parameters()
    : clearColor(getDefaultBackgroundColor())
{
}

bool CameraComponent::Parameters::setProjectionType(std::int32_t value)
{
    if (value == ProjectionTypeCount) {
        Ptv::Core::Log::warning(getCameraLogCategory(), QStringLiteral("Invalid projection type (%1)").arg(value));
        return false;
    }
    return storeCameraValue(projectionType, value);
}

bool CameraComponent::Parameters::setAutomaticClipPlanes(bool value)
{
    return storeCameraValue(automaticClipPlanes, value);
}

bool CameraComponent::Parameters::setNearClipPlane(float value)
{
    // Equal planes are refused too, so the range can't become empty here: with the default far
    // plane of 1000, 1000 is refused and 999 stored. Moving the range from 0.01..1000 up to
    // 2000..3000 therefore needs the far plane set first, or `setClipPlanes`.
    if (value >= farClipPlane) {
        cameraWarning("Can't set a Near Clip distance higher than Far Clip distance (Far=%1)", farClipPlane);
        return false;
    }
    return storeCameraValue(nearClipPlane, value);
}

bool CameraComponent::Parameters::setFarClipPlane(float value)
{
    // The mirror of the near check. Moving a range of 2000..3000 down to 1..100 needs the near
    // plane set first, since a far plane of 100 is refused while near is still 2000.
    if (value <= nearClipPlane) {
        cameraWarning("Can't set a Far Clip distance lower than Near Clip distance (Near=%1)", nearClipPlane);
        return false;
    }
    return storeCameraValue(farClipPlane, value);
}

bool CameraComponent::Parameters::setClipPlanes(float nearValue, float farValue)
{
    // The new planes are compared with each other and not with the stored ones, so a range that
    // lies wholly outside the current one is accepted in one call.
    if (nearValue >= farValue) {
        cameraWarning("Can't set a Far Clip distance lower than Near Clip distance (Near=%1)", nearClipPlane);
        return false;
    }
    // Both planes must match for the call to count as a repeat; one differing plane is enough to
    // store the pair.
    if (nearValue == nearClipPlane && farValue == farClipPlane)
        return false;
    nearClipPlane = nearValue;
    farClipPlane = farValue;
    return true;
}

bool CameraComponent::Parameters::setBackplateType(std::int32_t value)
{
    return storeCameraValue(backplateType, value);
}

bool CameraComponent::Parameters::setClearColor(const Ptv::Module::ColorRGBA& value)
{
    if (clearColor == value)
        return false;
    clearColor = value;
    return true;
}

bool CameraComponent::Parameters::setDistToTarget(float value)
{
    // Zero is accepted; only values below it are refused.
    if (value < 0) {
        cameraWarning("Can't set a negative dist to target (%1)", value);
        return false;
    }
    return storeCameraValue(distToTarget, value);
}

bool CameraComponent::Parameters::setOrthographicZoomFactor(float value)
{
    // Zero is refused along with negative values because the zoom multiplies the aperture of an
    // orthographic view, which would shrink to nothing.
    if (value <= 0) {
        cameraWarning("Can't set a negative or null zoom factor (%1)", value);
        return false;
    }
    return storeCameraValue(orthographicZoomFactor, value);
}

bool CameraComponent::Parameters::setFocalDistance(float value)
{
    // Zero is accepted: `getFieldOfView` copes with it and answers 180 degrees for a positive
    // aperture width.
    if (value < 0) {
        cameraWarning("Can't set a negative focale dist (%1)", value);
        return false;
    }
    return storeCameraValue(focalDistance, value);
}

bool CameraComponent::Parameters::setApertureWidth(float value)
{
    if (value < 0) {
        cameraWarning("Can't set a negative aperture width (%1)", value);
        return false;
    }
    return storeCameraValue(apertureWidth, value);
}

bool CameraComponent::Parameters::setApertureHeight(float value)
{
    if (value < 0) {
        cameraWarning("Can't set a negative aperture height (%1)", value);
        return false;
    }
    return storeCameraValue(apertureHeight, value);
}

bool CameraComponent::Parameters::setLensFocusDist(float value)
{
    return storeCameraValue(lensFocusDist, value);
}

bool CameraComponent::Parameters::setLensRadius(float value)
{
    return storeCameraValue(lensRadius, value);
}

bool CameraComponent::Parameters::setFStop(float value)
{
    return storeCameraValue(fStop, value);
}

bool CameraComponent::Parameters::setExposure(float value)
{
    return storeCameraValue(exposure, value);
}

bool CameraComponent::Parameters::setOverrideRenderResolution(bool value)
{
    return storeCameraValue(overrideRenderResolution, value);
}

bool CameraComponent::Parameters::setUseWindowResolution(bool value)
{
    return storeCameraValue(useWindowResolution, value);
}

bool CameraComponent::Parameters::setResolution(const ResolutionSize& value)
{
    return storeCameraValue(resolution, value);
}

bool CameraComponent::Parameters::setResolutionScalePercent(std::int32_t value)
{
    return storeCameraValue(resolutionScalePercent, value);
}

float CameraComponent::Parameters::getFieldOfView() const
{
    // Half the aperture over the focal distance is the tangent of the half angle. `atan2` takes
    // the two apart, so a focal distance of zero causes no division by zero. The defaults, 36 and
    // 24, give atan(18 / 24) = 36.87 degrees, doubled to 73.74.
    const float halfAngle = std::atan2(apertureWidth * 0.5f, focalDistance);
    return static_cast<float>(2.0 * double(halfAngle) * 180.0 / std::numbers::pi);
}

float CameraComponent::Parameters::getVerticalFieldOfView(std::uint32_t width, std::uint32_t height) const
{
    // The angle itself is divided, and the stored aperture height plays no part: the defaults at
    // 1920 by 1080 give 73.74 / 1.778, about 41.5 degrees. The height must not be zero.
    return getFieldOfView() / (static_cast<float>(width) / static_cast<float>(height));
}

bool operator==(const CameraComponent::Parameters& a, const CameraComponent::Parameters& b)
{
    return a.projectionType == b.projectionType && a.automaticClipPlanes == b.automaticClipPlanes
           && a.nearClipPlane == b.nearClipPlane && a.farClipPlane == b.farClipPlane
           && a.backplateType == b.backplateType && a.clearColor == b.clearColor
           && a.distToTarget == b.distToTarget && a.orthographicZoomFactor == b.orthographicZoomFactor
           && a.focalDistance == b.focalDistance && a.apertureWidth == b.apertureWidth
           && a.apertureHeight == b.apertureHeight && a.overrideRenderResolution == b.overrideRenderResolution
           && a.useWindowResolution == b.useWindowResolution && a.resolution == b.resolution
           && a.lensFocusDist == b.lensFocusDist && a.lensRadius == b.lensRadius;
}

std::uint64_t CameraComponent::Parameters::hash() const
{
    // The running value passes from field to field, so treat the order of these steps as part of
    // the hash.
    std::uint64_t h = hashCombine(0, hashInt32(projectionType));
    h = hashCombine(h, hashBool(automaticClipPlanes));
    h = hashCombine(h, hashFloat(nearClipPlane));
    h = hashCombine(h, hashFloat(farClipPlane));
    h = hashCombine(h, hashInt32(backplateType));
    h = hashCombine(h, hashColor(clearColor));
    h = hashCombine(h, hashFloat(distToTarget));
    h = hashCombine(h, hashFloat(orthographicZoomFactor));
    h = hashCombine(h, hashFloat(focalDistance));
    h = hashCombine(h, hashFloat(apertureWidth));
    h = hashCombine(h, hashBool(overrideRenderResolution));
    h = hashCombine(h, hashBool(useWindowResolution));
    // Width and height are first combined into a value of their own, which then enters the running
    // hash as a single step.
    const std::uint64_t r = hashCombine(hashCombine(0, hashInt32Bytes(resolution[0])), hashInt32Bytes(resolution[1]));
    h = hashCombine(h, r);
    h = hashCombine(h, hashInt32Bytes(resolutionScalePercent));
    h = hashCombine(h, hashFloat(lensFocusDist));
    return hashCombine(h, hashFloat(lensRadius));
}

// ---- Component ---------------------------------------------------------------------------

CameraComponent::CameraComponent()
{
    // Nothing else reads the registered type number; naming it here avoids a warning about an
    // unused constant.
    Q_UNUSED(cameraParameterIdType);
}

CameraComponent::~CameraComponent() = default;

const char* CameraComponent::getParameterName(ParameterId id)
{
    // Indexed by the numeric id, so the entries must stay in the order of `ParameterId`: id 9,
    // `FocalDistance`, gives "focal_distance_in_mm". A new id needs its name at the same position.
    static const char* const names[] = {"all",
                                        "projection_type",
                                        "automatic_clip_planes",
                                        "near_clip_plane",
                                        "far_clip_plane",
                                        "backplate_type",
                                        "clear_color",
                                        "dist_to_target",
                                        "orthographic_zoom_factor",
                                        "focal_distance_in_mm",
                                        "aperture_width_in_mm",
                                        "aperture_height_in_mm",
                                        "lens_focus_dist",
                                        "lens_radius",
                                        "fstop",
                                        "exposure",
                                        "override_render_resolution",
                                        "use_window_resolution",
                                        "resolution",
                                        "resolution_scale_percent"};
    const auto index = static_cast<std::int32_t>(id);
    // An id cast from a number outside the table gets an empty string, so callers never receive
    // null.
    return index >= 0 && index < std::int32_t(std::size(names)) ? names[index] : "";
}

std::unique_ptr<CameraComponent> CameraComponent::create()
{
    return std::make_unique<CameraComponent>();
}

std::unique_ptr<CameraComponent> CameraComponent::create(const UsdGeomCamera& camera, LengthUnit unit,
                                                         UsdTimeCode time)
{
    // Starts from the defaults, so settings that the USD camera doesn't supply, such as the clear
    // color and the resolution, keep them. The signals of the setters below reach nobody, as no
    // listener can be connected yet.
    auto component = create();
    const GfCamera usdCamera = camera.GetCamera(time);
    component->setProjectionType(usdCamera.GetProjection() == GfCamera::Orthographic ? Orthographic : Perspective);
    const GfRange1f& clipping = usdCamera.GetClippingRange();
    component->setNearClipPlane(clipping.GetMin());
    component->setFarClipPlane(clipping.GetMax());
    // A USD camera has no separate zoom: its apertures already hold the size of an orthographic
    // view, so a neutral factor leaves that size as it is.
    component->setOrthographicZoomFactor(1.0f);
    component->setFocalDistance(cameraValueToMillimeters(usdCamera.GetFocalLength(), unit));
    component->setApertureWidth(cameraValueToMillimeters(usdCamera.GetHorizontalAperture(), unit));
    component->setApertureHeight(cameraValueToMillimeters(usdCamera.GetVerticalAperture(), unit));
    // Taken over unconverted, because the focus distance is in scene units, unlike the focal
    // length and apertures above, which are in tenths of them.
    component->setLensFocusDist(usdCamera.GetFocusDistance());
    component->setFStop(usdCamera.GetFStop());
    return component;
}

std::unique_ptr<CameraComponent> CameraComponent::create(const UsdGeomCamera& camera, UsdTimeCode time)
{
    // The unit is read from the stage, so the camera's prim must belong to one.
    return create(camera, getUSDStageLengthUnit(camera.GetPrim().GetStage()), time);
}

// The name must match a setter of `Parameters`, which does the checking and storing. The value is
// stored before the signal, so listeners read the new one, and nothing touches the component
// afterwards, so a listener may delete it.
#define PTV_CAMERA_SETTER(Name, Type, id)                                                                              \
    bool CameraComponent::set##Name(Type value)                                                                        \
    {                                                                                                                  \
        if (!m_parameters.set##Name(value))                                                                            \
            return false;                                                                                              \
        Q_EMIT parameterChanged(id);                                                                                   \
        return true;                                                                                                   \
    }

// The id has a longer name here because `ProjectionType` already names the enum of projections.
PTV_CAMERA_SETTER(ProjectionType, std::int32_t, ProjectionTypeId)
PTV_CAMERA_SETTER(AutomaticClipPlanes, bool, AutomaticClipPlanes)
PTV_CAMERA_SETTER(NearClipPlane, float, NearClipPlane)
PTV_CAMERA_SETTER(FarClipPlane, float, FarClipPlane)
PTV_CAMERA_SETTER(BackplateType, std::int32_t, BackplateType)
PTV_CAMERA_SETTER(ClearColor, const Ptv::Module::ColorRGBA&, ClearColor)
PTV_CAMERA_SETTER(DistToTarget, float, DistToTarget)
PTV_CAMERA_SETTER(OrthographicZoomFactor, float, OrthographicZoomFactor)
PTV_CAMERA_SETTER(FocalDistance, float, FocalDistance)
PTV_CAMERA_SETTER(ApertureWidth, float, ApertureWidth)
PTV_CAMERA_SETTER(ApertureHeight, float, ApertureHeight)
PTV_CAMERA_SETTER(LensFocusDist, float, LensFocusDist)
PTV_CAMERA_SETTER(LensRadius, float, LensRadius)
PTV_CAMERA_SETTER(FStop, float, FStop)
PTV_CAMERA_SETTER(Exposure, float, Exposure)
PTV_CAMERA_SETTER(OverrideRenderResolution, bool, OverrideRenderResolution)
PTV_CAMERA_SETTER(UseWindowResolution, bool, UseWindowResolution)
PTV_CAMERA_SETTER(Resolution, const ResolutionSize&, Resolution)
PTV_CAMERA_SETTER(ResolutionScalePercent, std::int32_t, ResolutionScalePercent)

#undef PTV_CAMERA_SETTER

bool CameraComponent::setClipPlanes(float nearValue, float farValue)
{
    if (!m_parameters.setClipPlanes(nearValue, farValue))
        return false;
    // A listener of the first may end the component.
    const Ptv::Core::LifeGuard alive(this);
    // Both planes are stored by now, so a listener of this first signal already sees the new pair.
    // Both signals go out even if one plane stayed: 0.01..1000 to 0.01..500 announces near as
    // well.
    Q_EMIT parameterChanged(NearClipPlane);
    if (alive)
        Q_EMIT parameterChanged(FarClipPlane);
    return true;
}

bool CameraComponent::setParameters(const Parameters& parameters)
{
    if (parameters == m_parameters)
        return false;
    m_parameters = parameters;
    // A single signal stands for the whole record, so a listener that waits for one id must also
    // react to `All`.
    Q_EMIT parameterChanged(All);
    return true;
}

bool CameraComponent::resetParameters()
{
    // Goes through `setParameters`, so listeners get one `All`, and a record that already equals
    // the defaults answers false.
    return setParameters(Parameters());
}

float CameraComponent::getFieldOfView() const
{
    return m_parameters.getFieldOfView();
}

bool CameraComponent::setFieldOfView(float degrees)
{
    // The inverse of `getFieldOfView` for the current aperture width, which stays fixed: 36 mm at
    // 90 degrees gives 36 / (2 * tan 45) = 18 mm. The angle is meant to lie between 0 and 180
    // degrees; 200 gives a negative distance, which `setFocalDistance` refuses.
    const double focal =
        double(m_parameters.apertureWidth) / (2.0 * std::tan(double(degrees) * std::numbers::pi / 180.0 * 0.5));
    // Listeners are told of `FocalDistance`, as the angle itself is not stored.
    return setFocalDistance(static_cast<float>(focal));
}

void CameraComponent::copyFrom(const EntityComponent* other)
{
    // The cast gives null for a null pointer or another kind of component, and the call then
    // changes nothing.
    if (const auto* camera = dynamic_cast<const CameraComponent*>(other))
        setParameters(camera->m_parameters);
}

std::uint64_t CameraComponent::hash() const
{
    return m_parameters.hash();
}

} // namespace Ptv::SceneGraph
