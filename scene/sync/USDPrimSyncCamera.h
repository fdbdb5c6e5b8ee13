#pragma once

#include "scene/SceneGraph/LengthUnit.h"
#include "scene/sync/USDPrimSync.h"

#include "platform/usd/UsdGeomCamera.h"

namespace Ptv::SceneGraph {

/// Mirrors a camera entity into a camera prim on the camera layer: a camera
/// already at the path is reused, none there is defined, and a prim of
/// another kind there leaves the entity without a prim (it is not
/// replaced). Lengths go from millimetres to tenths of the stage unit.
class USDPrimSyncCamera : public USDPrimSync
{
public:
    using USDPrimSync::USDPrimSync;
    ~USDPrimSyncCamera() override;

    /// The unit of the scene stage, else of the layer stage.
    LengthUnit getStageLengthUnit() const;

protected:
    DefinedPrim defineUSDPrim(const SdfPath& path) override;
    void updateCameraParameter(CameraComponent* component, CameraComponent::ParameterId id) override;

private:
    void updateApertures();

    UsdGeomCamera m_camera;
};

} // namespace Ptv::SceneGraph
