#pragma once

#include "scene/sync/USDPrimSync.h"

#include "platform/usd/UsdLuxDomeLight.h"

#include <boost/signals2/connection.hpp>

#include <string>

namespace Ptv::SceneGraph {

/// Mirrors the environment entity into a dome light on the light layer:
/// intensity as exposure, the panorama or environment texture as the file
/// the material manager holds for its name (written again when the manager
/// announces that name), and the dome rotation as the local transform.
class USDPrimSyncEnvironment : public USDPrimSync
{
public:
    /// The material manager must not be null.
    USDPrimSyncEnvironment(TfRefPtr<UsdStage> sceneStage, TfRefPtr<UsdStage> layerStage,
                           const TfRefPtr<UsdStage>& namingStage, std::shared_ptr<USDMaterialMgr> materialMgr,
                           const Entity::SPtr& entity, const SdfPath& parentPath, bool uniqueName,
                           USDPrimPathNames* names = nullptr);
    ~USDPrimSyncEnvironment() override;

    /// Writes the asset path the material manager holds for the key; false
    /// (nothing written) when it holds none.
    bool setTextureFile(const std::string& key);
    void onTextureChanged(const std::string& name);

protected:
    DefinedPrim defineUSDPrim(const SdfPath& path) override;
    void updateEnvironmentDisplayParameter(EnvironmentDisplayComponent* component,
                                           EnvironmentDisplayComponent::ParameterId id) override;

private:
    void updateRotation(const EnvironmentDisplayComponent& component);

    UsdLuxDomeLight m_domeLight;
    boost::signals2::connection m_textureConnection;
    std::string m_panoramaTextureName;
    std::string m_environmentTextureName;
};

} // namespace Ptv::SceneGraph
