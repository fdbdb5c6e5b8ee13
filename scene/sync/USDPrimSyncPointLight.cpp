/*
 * Authors a UsdLux sphere light for a point light entity; defineUSDPrim fills m_sphereLight, and
 * until it holds a valid prim every update is dropped.
 */
#include "scene/sync/USDPrimSyncPointLight.h"

namespace Ptv::SceneGraph {

USDPrimSyncPointLight::~USDPrimSyncPointLight() = default;

USDPrimSync::DefinedPrim USDPrimSyncPointLight::defineUSDPrim(const SdfPath& path)
{
    m_sphereLight = UsdLuxSphereLight::Define(TfWeakPtr<UsdStage>(getLayerStage()), path);
    return DefinedPrim{m_sphereLight.GetPrim(), UsdGeomXformable(m_sphereLight)};
}

void USDPrimSyncPointLight::updateLightingParameter(LightingComponent* component, LightingComponent::ParameterId id)
{
    if (!component || !m_sphereLight)
        return;
    // Alpha is left out, and a parameter other than colour or intensity changes nothing here.
    if (id == LightingComponent::Color) {
        const Ptv::Module::ColorRGBA& color = component->getColor();
        setUSDColor(GfVec3f(color.r, color.g, color.b));
    } else if (id == LightingComponent::Intensity) {
        // The intensity is passed on unconverted, and UsdLux reads exposure as a power of two: 3
        // gives 2^3 = 8 times the light.
        setUSDExposure(component->getIntensity());
    }
}

void USDPrimSyncPointLight::setUSDColor(const GfVec3f& color)
{
    if (m_sphereLight)
        m_sphereLight.CreateColorAttr(VtValue(color), false);
}

void USDPrimSyncPointLight::setUSDExposure(float exposure)
{
    if (m_sphereLight)
        m_sphereLight.CreateExposureAttr(VtValue(exposure), false);
}

} // namespace Ptv::SceneGraph
