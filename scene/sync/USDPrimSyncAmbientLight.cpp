/*
 * Hands the base an empty prim and xformable, taken from a light that stays undefined, so the
 * entity is tracked without being authored.
 */
#include "scene/sync/USDPrimSyncAmbientLight.h"

namespace Ptv::SceneGraph {

USDPrimSyncAmbientLight::~USDPrimSyncAmbientLight() = default;

USDPrimSync::DefinedPrim USDPrimSyncAmbientLight::defineUSDPrim(const SdfPath&)
{
    return DefinedPrim{m_sphereLight.GetPrim(), UsdGeomXformable(m_sphereLight)};
}

void USDPrimSyncAmbientLight::updateLightingParameter(LightingComponent*, LightingComponent::ParameterId) {}

} // namespace Ptv::SceneGraph
