/*
 * Defines a dome light and feeds it from two sources: changes of the display component, and
 * announcements of the material manager that the file behind a texture name has changed. The two
 * meet in the texture names remembered here, which decide whether an announcement concerns this
 * light. Both names lead to the light's single texture file attribute, so the later successful
 * write is the one that holds.
 */
#include "scene/sync/USDPrimSyncEnvironment.h"

#include "scene/sync/USDMaterialMgr.h"
#include "scene/usdtools/TransformUtils.h"

#include "platform/usd/GfRotation.h"
#include "platform/usd/UsdLuxTokens.h"

namespace Ptv::SceneGraph {

USDPrimSyncEnvironment::USDPrimSyncEnvironment(TfRefPtr<UsdStage> sceneStage, TfRefPtr<UsdStage> layerStage,
                                               const TfRefPtr<UsdStage>& namingStage,
                                               std::shared_ptr<USDMaterialMgr> materialMgr,
                                               const Entity::SPtr& entity, const SdfPath& parentPath,
                                               bool uniqueName, USDPrimPathNames* names)
    : USDPrimSync(std::move(sceneStage), std::move(layerStage), namingStage, std::move(materialMgr), entity,
                  parentPath, uniqueName, names)
{
    if (getMaterialMgr())
        m_textureConnection = getMaterialMgr()->assetPathChanged.connect(
            [this](const std::string& name) { onTextureChanged(name); }, boost::signals2::at_back);
}

USDPrimSyncEnvironment::~USDPrimSyncEnvironment()
{
    // A plain boost connection does not disconnect when it is destroyed, and the shared manager
    // may outlive this object. Its slot holds a bare pointer to this object, so it would otherwise
    // be called on a destroyed one.
    m_textureConnection.disconnect();
}

USDPrimSync::DefinedPrim USDPrimSyncEnvironment::defineUSDPrim(const SdfPath& path)
{
    m_domeLight = UsdLuxDomeLight::Define(TfWeakPtr<UsdStage>(getLayerStage()), path);
    // Written along with the prim, as no parameter handled below carries the format.
    m_domeLight.CreateTextureFormatAttr(VtValue(UsdLuxTokens->latlong), false);
    return DefinedPrim{m_domeLight.GetPrim(), UsdGeomXformable(m_domeLight)};
}

void USDPrimSyncEnvironment::updateEnvironmentDisplayParameter(EnvironmentDisplayComponent* component,
                                                               EnvironmentDisplayComponent::ParameterId id)
{
    if (!component)
        return;
    switch (id) {
    case EnvironmentDisplayComponent::Intensity:
        // USD scales a light by two to the power of its exposure, so a value of 0 leaves the light
        // as it is and 1 doubles it.
        m_domeLight.CreateExposureAttr(VtValue(component->getIntensity()), false);
        break;
    case EnvironmentDisplayComponent::PanoramaTextureName:
        // The name is kept even when the manager holds no file for it yet; a later announcement of
        // that name then writes the file.
        m_panoramaTextureName = component->getPanoramaTextureName().toStdString();
        setTextureFile(m_panoramaTextureName);
        break;
    case EnvironmentDisplayComponent::EnvironmentTextureName:
        m_environmentTextureName = component->getEnvironmentTextureName().toStdString();
        setTextureFile(m_environmentTextureName);
        break;
    case EnvironmentDisplayComponent::DomeRotationAxis:
    case EnvironmentDisplayComponent::DomeRotationAngle:
        updateRotation(*component);
        break;
    default:
        break;
    }
}

bool USDPrimSyncEnvironment::setTextureFile(const std::string& key)
{
    if (!getMaterialMgr())
        return false;
    const SdfAssetPath& assetPath = getMaterialMgr()->getAssetPath(key);
    if (assetPath.GetAssetPath().empty())
        return false;
    m_domeLight.CreateTextureFileAttr(VtValue(assetPath), false);
    return true;
}

void USDPrimSyncEnvironment::onTextureChanged(const std::string& name)
{
    if (name == m_panoramaTextureName || name == m_environmentTextureName)
        setTextureFile(name);
}

void USDPrimSyncEnvironment::updateRotation(const EnvironmentDisplayComponent& component)
{
    const Entity::SPtr entity = getEntity();
    if (!entity)
        return;
    const LocationComponent* location = entity->getLocationComponent();
    GfMatrix4d matrix = location ? Ptv::USDTools::toGfMatrix4d(location->getLocalTransform()) : GfMatrix4d(1.0);
    const auto& axis = component.getDomeRotationAxis();
    // The component's angle is a fraction of a full turn, counted backwards from an offset of -90
    // degrees: 0 gives 270, 0.25 gives 180 and 1 gives -90, the same orientation as 0.
    const double angle = -90.0 + (1.0 - double(component.getDomeRotationAngle())) * 360.0;
    matrix.SetRotate(GfRotation(GfVec3d(axis[0], axis[1], axis[2]), angle));
    setUSDPrimTransform(matrix);
}

} // namespace Ptv::SceneGraph
