#pragma once

// Conversions between the camera component (millimetres) and USD cameras
// (lens and filmback values in tenths of the stage unit), the projection
// attribute of a UsdGeomCamera, and GfCamera objects with their view and
// projection matrices for camera entities and camera prims.

#include "scene/SceneGraph/LengthUnit.h"
#include "scene/entities/CameraComponent.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/GfCamera.h"
#include "platform/usd/GfMatrix.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/UsdGeomCamera.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdStage.h"
#include "platform/usd/UsdTimeCode.h"

#include <cstdint>
#include <optional>

namespace Ptv::SceneGraph {

class Entity;

float mmToSceneUnit(float value, LengthUnit unit);
/// Millimetres to tenths of the unit (an undefined unit takes millimetres).
float mmToUSDCameraUnit(float value, LengthUnit unit);
float sceneUnitToMm(float value, LengthUnit unit);
float usdCameraUnitToMm(float value, LengthUnit unit);
double toTenths(double value);
double fromTenths(double value);
/// value × zoom when orthographic.
float applyOrthographicZoom(float value, float zoom, bool orthographic);
/// An aperture in millimetres, zoomed when orthographic, in USD units.
float toUSDCameraAperture(float aperture, float zoom, bool orthographic, LengthUnit unit);
/// width / height, 1 unless both are positive.
float computeAspectRatio(std::uint32_t width, std::uint32_t height);
/// A length in millimetres truncated to whole millimetres; nothing for a
/// value that has no such number (NaN, infinite, negative, 2^32 or more).
std::optional<std::uint32_t> toWholeMillimetres(float value);
/// Degrees of the field of view of the aperture at the focal length.
float computeFieldOfView(float aperture, float focalLength);
/// The focal length giving the field of view (degrees) over the aperture.
float computeFocalLength(float fieldOfView, float aperture);

/// 0 for "perspective", 1 for "orthographic"; empty for another token or a
/// failed read.
std::optional<CameraComponent::ProjectionType> getUSDCameraProjection(const UsdGeomCamera& camera, UsdTimeCode time);
/// Authors "perspective" or "orthographic"; any other value writes nothing.
void setUSDCameraProjection(const UsdGeomCamera& camera, CameraComponent::ProjectionType projection,
                            UsdTimeCode time);

/// GfCamera's own defaults.
GfCamera makeDefaultGfCamera();
/// A camera with the transform, the projection from the aspect ratio and
/// the field of view (perspective) or the aperture as size (orthographic),
/// the clipping range (near, far), far made near + 1 unless near < far, the
/// f-stop and the focus distance.
GfCamera makeGfCamera(const GfMatrix4d& transform, bool orthographic, float aspectRatio, float fieldOfView,
                      float nearClip, float farClip, float aperture, float fStop, float focusDistance);
/// The camera of a camera entity (empty without camera component), placed
/// by its location's first global transform.
std::optional<GfCamera> getGfCamera(const Entity& entity, std::optional<float> aspectRatio, LengthUnit unit);
/// The camera of a camera prim at the time, its vertical aperture fitted to
/// the aspect ratio when one is given; empty for another prim.
std::optional<GfCamera> getGfCamera(const UsdPrim& prim, std::optional<float> aspectRatio, UsdTimeCode time);
/// The view and projection matrices of a camera prim; false (outputs
/// untouched) for another prim.
bool computeUSDCameraMatrices(const UsdPrim& prim, float aspectRatio, UsdTimeCode time, GfMatrix4d& view,
                              GfMatrix4d& projection);
bool computeUSDCameraMatrices(UsdStage& stage, const SdfPath& path, float aspectRatio, UsdTimeCode time,
                              GfMatrix4d& view, GfMatrix4d& projection);

} // namespace Ptv::SceneGraph
