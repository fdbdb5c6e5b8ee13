#pragma once

#include "scene/sync/USDPrimSync.h"

#include "platform/usd/UsdLuxSphereLight.h"

namespace Ptv::SceneGraph {

/// The synchroniser of an ambient light entity, which has no prim in USD:
/// it defines nothing and writes nothing.
class USDPrimSyncAmbientLight : public USDPrimSync
{
public:
    using USDPrimSync::USDPrimSync;
    ~USDPrimSyncAmbientLight() override;

protected:
    DefinedPrim defineUSDPrim(const SdfPath& path) override;
    void updateLightingParameter(LightingComponent* component, LightingComponent::ParameterId id) override;

private:
    /// Never defined.
    UsdLuxSphereLight m_sphereLight;
};

} // namespace Ptv::SceneGraph
