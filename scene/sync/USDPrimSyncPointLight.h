#pragma once

#include "scene/sync/USDPrimSync.h"

#include "platform/usd/GfVec.h"
#include "platform/usd/UsdLuxSphereLight.h"

namespace Ptv::SceneGraph {

/// Mirrors a point light entity into a sphere light on the light layer:
/// the colour's first three channels and the intensity as exposure.
class USDPrimSyncPointLight : public USDPrimSync
{
public:
    using USDPrimSync::USDPrimSync;
    ~USDPrimSyncPointLight() override;

    void setUSDColor(const GfVec3f& color);
    void setUSDExposure(float exposure);

protected:
    DefinedPrim defineUSDPrim(const SdfPath& path) override;
    void updateLightingParameter(LightingComponent* component, LightingComponent::ParameterId id) override;

private:
    UsdLuxSphereLight m_sphereLight;
};

} // namespace Ptv::SceneGraph
