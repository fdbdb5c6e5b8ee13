/*
 * Finds or defines a camera prim and then turns each component change into attribute writes on it.
 * The prim has to be settled first, because the writes go through the one camera handle kept here.
 * Projection, aperture width and zoom factor feed a single computation that rewrites both
 * apertures. USD sends its notices during the write itself, so a step that follows another write
 * first checks that this object still lives.
 */
#include "scene/sync/USDPrimSyncCamera.h"

#include "scene/entities/CameraConversions.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/usdtools/TransformUtils.h"

#include "core/LifeGuard.h"

namespace Ptv::SceneGraph {

USDPrimSyncCamera::~USDPrimSyncCamera() = default;

// The unit is read from the stage at each conversion and not cached, so a full update after a
// change of the stage's metres per unit writes lengths in the new unit.
LengthUnit USDPrimSyncCamera::getStageLengthUnit() const
{
    const TfRefPtr<UsdStage>& stage = getSceneStage() ? getSceneStage() : getLayerStage();
    return getUSDStageLengthUnit(UsdStageWeakPtr(stage));
}

USDPrimSync::DefinedPrim USDPrimSyncCamera::defineUSDPrim(const SdfPath& path)
{
    const UsdPrim existing = getLayerStage()->GetPrimAtPath(path);
    // A prim of another type leaves the handle as it was, empty on the first call, and the pair
    // returned below is then invalid.
    if (existing) {
        if (existing.IsA<UsdGeomCamera>())
            m_camera = UsdGeomCamera(existing);
    } else {
        m_camera = UsdGeomCamera::Define(TfWeakPtr<UsdStage>(getLayerStage()), path);
    }
    // The base writes the entity's transform into the xformable returned here, which need not be
    // the camera itself; when the search gives none, the camera takes it.
    const std::optional<UsdGeomXformable> transformed =
        Ptv::USDTools::findTransformedXformable(UsdGeomXformable(m_camera), getTimeCode());
    return DefinedPrim{m_camera.GetPrim(), transformed ? *transformed : UsdGeomXformable(m_camera)};
}

void USDPrimSyncCamera::updateCameraParameter(CameraComponent* component, CameraComponent::ParameterId id)
{
    if (!component || id > CameraComponent::Exposure)
        return;
    const CameraComponent::Parameters& values = component->getParameters();
    const UsdTimeCode time = getTimeCode();
    // A write's notices may reach listeners that end this synchroniser.
    const Ptv::Core::LifeGuard alive(this);
    switch (id) {
    case CameraComponent::All:
        // Each id goes through this same switch, and one without a case writes nothing. The guard
        // is tested before every step, as the previous one may have ended this object.
        for (int each = CameraComponent::ProjectionTypeId; each <= CameraComponent::ResolutionScalePercent && alive;
             ++each)
            updateCameraParameter(component, CameraComponent::ParameterId(each));
        break;
    case CameraComponent::ProjectionTypeId:
        setUSDCameraProjection(m_camera,
                               values.projectionType == CameraComponent::Orthographic ? CameraComponent::Orthographic
                                                                                      : CameraComponent::Perspective,
                               time);
        // The horizontal aperture is computed from the projection type too, so the apertures must
        // follow a change of projection.
        if (alive)
            updateApertures();
        break;
    case CameraComponent::NearClipPlane:
    case CameraComponent::FarClipPlane: {
        const float nearValue = values.nearClipPlane;
        // USD keeps both planes in one attribute, so either id writes the pair. A far plane not
        // beyond the near one is replaced in the prim only: near 10 and far 5 write (10, 11).
        const float farValue = nearValue < values.farClipPlane ? values.farClipPlane : nearValue + 1.0f;
        m_camera.CreateClippingRangeAttr(VtValue(GfVec2f(nearValue, farValue)), false);
        break;
    }
    case CameraComponent::OrthographicZoomFactor:
    case CameraComponent::ApertureWidth:
        updateApertures();
        break;
    case CameraComponent::FocalDistance:
        // On a stage in metres, 50 mm is 0.05 units and is written as 0.5 tenths.
        m_camera.CreateFocalLengthAttr(VtValue(mmToUSDCameraUnit(values.focalDistance, getStageLengthUnit())), false);
        break;
    case CameraComponent::ApertureHeight:
        m_camera.CreateVerticalApertureAttr(VtValue(mmToUSDCameraUnit(values.apertureHeight, getStageLengthUnit())),
                                            false);
        break;
    case CameraComponent::LensFocusDist:
        m_camera.CreateFocusDistanceAttr(VtValue(values.lensFocusDist), false);
        break;
    case CameraComponent::FStop:
        m_camera.CreateFStopAttr(VtValue(values.fStop), false);
        break;
    case CameraComponent::Exposure:
        m_camera.CreateExposureAttr(VtValue(values.exposure), false);
        break;
    default:
        break;
    }
}

void USDPrimSyncCamera::updateApertures()
{
    const Entity::SPtr entity = getEntity();
    const CameraComponent* component = entity ? entity->getCameraComponent() : nullptr;
    if (!component)
        return;
    // A copy: the writes below may reach listeners that end the entity.
    const CameraComponent::Parameters values = component->getParameters();
    const LengthUnit unit = getStageLengthUnit();
    const float horizontal =
        toUSDCameraAperture(values.apertureWidth, values.orthographicZoomFactor,
                            values.projectionType == CameraComponent::Orthographic, unit);
    const Ptv::Core::LifeGuard alive(this);
    m_camera.CreateHorizontalApertureAttr(VtValue(horizontal), false);
    if (!alive)
        return;
    // A side without a whole number of millimetres (NaN, infinite, 2^32 mm
    // or more; the component stores such values) gives no ratio: the
    // horizontal aperture is taken whole, as for a side below 1 mm.
    const std::optional<std::uint32_t> width = toWholeMillimetres(values.apertureWidth);
    const std::optional<std::uint32_t> height = toWholeMillimetres(values.apertureHeight);
    const float ratio = width && height ? computeAspectRatio(*width, *height) : 1.0f;
    // Dividing by the ratio keeps the component's proportions: a horizontal value of 36 with a
    // ratio of 1.5 gives a vertical one of 24.
    m_camera.CreateVerticalApertureAttr(VtValue(horizontal / ratio), false);
}

} // namespace Ptv::SceneGraph
