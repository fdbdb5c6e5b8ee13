#pragma once

// Camera entities standing for the USD cameras of a stage brought into a
// scene: each camera becomes an entity with a location and a camera
// component, recording the camera's path in the receiving scene's stage
// ("usd_prim_path") and the mark "control_usd_camera". The camera prim is
// defined in the receiving stage at that path, below a transform prim when
// the camera's transform comes from an ancestor.

#include "scene/entities/BBox.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/SdfPath.h"
#include "platform/usd/UsdGeomXformable.h"
#include "platform/usd/UsdStage.h"
#include "platform/usd/UsdTimeCode.h"

#include <array>

namespace Ptv::SceneGraph {

class Scene;

/// One camera entity per USD camera of the source scene's stage, added to
/// the target scene at once; each camera's distance to target is measured
/// against the bounds scene's box.
void createCameraEntitiesForUSDCameras(const Scene& bounds, Scene& source, Scene& target);
/// Removes from the target's subtree the marked entity standing for each
/// camera of the source scene's stage (the first one of its path).
void removeCameraEntitiesForUSDCameras(Scene& source, Scene& target);

/// Defines the camera prim at the path of the target stage. When the
/// camera's transform comes from itself or an ancestor, a transform prim
/// standing for that one (moved below the bounds stage's default prim,
/// then below the target's) is defined first, holding one matrix op of
/// scale 2 (a real scale, not the identity).
void defineUSDCameraPrims(const UsdStageRefPtr& boundsStage, const UsdStageRefPtr& targetStage,
                          const UsdGeomXformable& camera, const SdfPath& scenePath, UsdTimeCode time);

/// |(centre of the box - position) . direction|, or 1 for an empty box or
/// a distance of 0.
float computeDistToTarget(const std::array<float, 3>& position, const std::array<float, 3>& direction,
                          const Maths::BBox& box);

} // namespace Ptv::SceneGraph
