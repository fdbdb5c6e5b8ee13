#include "scene/entities/CameraEntities.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/entities/CameraComponent.h"
#include "scene/entities/LocationComponent.h"
#include "scene/sync/EntityPrimPathIndex.h"
#include "scene/sync/USDStageTraversal.h"
#include "scene/sync/USDValueConversion.h"
#include "scene/usdtools/PathUtils.h"
#include "scene/usdtools/TransformUtils.h"

#include "platform/usd/UsdGeomCamera.h"
#include "platform/usd/UsdGeomXform.h"

#include <cmath>
#include <functional>

namespace Ptv::SceneGraph {

namespace {

const QString& controlUSDCameraKey()
{
    static const QString key = QStringLiteral("control_usd_camera");
    return key;
}

SdfPath defaultPrimPathOf(const UsdStageRefPtr& stage)
{
    const UsdPrim prim = stage ? stage->GetDefaultPrim() : UsdPrim();
    return prim.IsValid() ? prim.GetPath() : SdfPath();
}

UsdPrim defaultPrimOfStage(const TfWeakPtr<UsdStage>& stage)
{
    const UsdStageRefPtr held = stage.Lock();
    return held ? held->GetDefaultPrim() : UsdPrim();
}

/// Calls the callback with each camera prim of the stage and its path in
/// the target scene's stage.
void forAllUSDGeomCameraPrimsForScene(UsdStage& stage, const Scene& target,
                                      const std::function<bool(const UsdPrim&, const SdfPath&)>& callback)
{
    const SdfPath targetRoot = defaultPrimPathOf(target.getUSDStage());
    forAllUSDGeomCameraPrims(stage, [&](const UsdPrim& prim) {
        const SdfPath scenePath =
            USDTools::rerootPathFromPrim(targetRoot, defaultPrimOfStage(prim.GetStage()), prim.GetPath());
        return callback(prim, scenePath);
    });
}

/// Whether the prim is an xformable whose own local transformation is not
/// the identity.
bool hasOwnTransform(const UsdPrim& prim, UsdTimeCode time)
{
    const UsdGeomXformable xformable(prim);
    if (!xformable)
        return false;
    const std::optional<UsdGeomXformable> transformed = USDTools::findTransformedXformable(xformable, time);
    return transformed && transformed->GetPrim() == prim;
}

} // namespace

float computeDistToTarget(const std::array<float, 3>& position, const std::array<float, 3>& direction,
                          const Maths::BBox& box)
{
    if (box.isEmpty())
        return 1.0f;
    const std::array<float, 3> center = box.getCenter();
    const float distance = std::abs((center[0] - position[0]) * direction[0] + (center[1] - position[1]) * direction[1]
                                    + (center[2] - position[2]) * direction[2]);
    return distance > 0.0f ? distance : 1.0f;
}

void defineUSDCameraPrims(const UsdStageRefPtr& boundsStage, const UsdStageRefPtr& targetStage,
                          const UsdGeomXformable& camera, const SdfPath& scenePath, UsdTimeCode time)
{
    if (!targetStage)
        return;
    if (const std::optional<UsdGeomXformable> transformed = USDTools::findTransformedXformable(camera, time)) {
        SdfPath anchor = defaultPrimPathOf(boundsStage);
        if (anchor.IsEmpty())
            anchor = SdfPath::AbsoluteRootPath();
        const SdfPath underAnchor = USDTools::rerootPathFromPrim(
            anchor, defaultPrimOfStage(camera.GetPrim().GetStage()), transformed->GetPrim().GetPath());
        const SdfPath xformPath = USDTools::rerootPathOntoPrim(anchor, targetStage->GetDefaultPrim(), underAnchor);
        // A transformed prim already there is left as it is: it is the
        // camera's own rig when one stage is source and target (its
        // transform is the user's placement of the camera), or the rig of an
        // earlier creation, and the camera below it finds it either way.
        if (!hasOwnTransform(targetStage->GetPrimAtPath(xformPath), time)) {
            const UsdGeomXform xform = UsdGeomXform::Define(targetStage, xformPath);
            // The rig carries a uniform scale of 2 rather than the identity,
            // so that the camera defined below it finds a transformed
            // ancestor.
            xform.MakeMatrixXform().Set(GfMatrix4d(2.0), time);
        }
    }
    UsdGeomCamera::Define(targetStage, scenePath);
}

void createCameraEntitiesForUSDCameras(const Scene& bounds, Scene& source, Scene& target)
{
    const UsdStageRefPtr stage = source.getUSDStage();
    if (!stage)
        return;
    const Maths::BBox box = bounds.computeBBox(UsdTimeCode::Default());
    std::vector<Entity::SPtr> entities;
    forAllUSDGeomCameraPrimsForScene(*stage, target, [&](const UsdPrim& prim, const SdfPath& scenePath) {
        const UsdGeomCamera usdCamera(prim);
        defineUSDCameraPrims(bounds.getUSDStage(), target.getUSDStage(), usdCamera, scenePath,
                             UsdTimeCode::Default());
        std::unique_ptr<LocationComponent> location =
            LocationComponent::create(UsdGeomImageable(prim), UsdTimeCode::Default());
        std::unique_ptr<CameraComponent> camera = CameraComponent::create(usdCamera, UsdTimeCode::Default());
        // The translation column and the local Z axis in world space.
        const float* m = location->getGlobalTransform(true).data();
        camera->setDistToTarget(computeDistToTarget({m[12], m[13], m[14]}, {m[8], m[9], m[10]}, box));
        auto entity = std::make_shared<Entity>(getUSDPathName(scenePath), location.release(), nullptr, nullptr,
                                               camera.release());
        setFlaggedUSDPrimPath(*entity, scenePath.GetString(), controlUSDCameraKey());
        entities.push_back(std::move(entity));
        return true;
    });
    target.addEntities(entities);
}

void removeCameraEntitiesForUSDCameras(Scene& source, Scene& target)
{
    const UsdStageRefPtr stage = source.getUSDStage();
    if (!stage)
        return;
    std::vector<std::string> paths;
    forAllUSDGeomCameraPrimsForScene(*stage, target, [&](const UsdPrim&, const SdfPath& scenePath) {
        paths.push_back(scenePath.GetString());
        return true;
    });
    removeFlaggedEntitiesOfPrimPaths(target, controlUSDCameraKey(), paths);
}

} // namespace Ptv::SceneGraph
