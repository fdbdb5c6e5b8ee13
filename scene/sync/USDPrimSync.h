#pragma once

#include "scene/SceneGraph/Entity.h"
#include "scene/entities/CameraComponent.h"
#include "scene/entities/DisplayComponent.h"
#include "scene/entities/EnvironmentDisplayComponent.h"
#include "scene/entities/LightingComponent.h"
#include "scene/entities/LocationComponent.h"
#include "scene/entities/MeshDisplayComponent.h"
#include "scene/usdtools/USDNamespace.h"

#include "platform/usd/GfMatrix.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/TfRefPtr.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/UsdGeomXformable.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdStage.h"
#include "platform/usd/UsdTimeCode.h"

#include <QObject>

#include <memory>

namespace Ptv::USDTools {
class USDObjectModificationHandler;
}

namespace Ptv::SceneGraph {

class USDMaterialMgr;
class USDPrimPathNames;

/// Mirrors one entity into one prim of a layer stage: creates the prim
/// while the entity is enabled and removes it otherwise, writes the
/// entity's world transform and visibility into it and hands every
/// component change to the kind (a subclass) to write; a visibility edit
/// of the prim seen on the scene's composed stage comes back into the
/// entity's display component. Two depth counters keep the two directions
/// from feeding each other. Everything is authored at the default time.
class USDPrimSync : public QObject
{
public:
    /// A prim and the xformable that receives the entity's transform; both
    /// invalid for a kind that authors nothing.
    struct DefinedPrim
    {
        UsdPrim prim;
        UsdGeomXformable xformable;
        bool isValid() const { return prim.IsValid() && static_cast<bool>(xformable); }
    };

    /// Chooses the prim path (a name free on the naming stage when
    /// `uniqueName`, else the plain name; the plain name too when the naming
    /// stage is null) and connects to the entity and its components; the
    /// prim is made by `initialize`. Given the names of the naming stage, a
    /// unique name is claimed there, so that it is also free of the names
    /// other synchronisers hold on stages the naming stage does not see,
    /// until this one goes.
    USDPrimSync(TfRefPtr<UsdStage> sceneStage, TfRefPtr<UsdStage> layerStage, const TfRefPtr<UsdStage>& namingStage,
                std::shared_ptr<USDMaterialMgr> materialMgr, const Entity::SPtr& entity, const SdfPath& parentPath,
                bool uniqueName, USDPrimPathNames* names = nullptr);
    /// Removes the prim when there is one, unless `leaveUSDPrim` was called.
    ~USDPrimSync() override;
    USDPrimSync(const USDPrimSync&) = delete;
    USDPrimSync& operator=(const USDPrimSync&) = delete;

    /// The first update: the prim made and filled, or left absent for a
    /// disabled entity.
    void initialize();
    /// Writes every component into the prim again.
    void updateAll();

    /// The prim stays when this synchroniser goes: another one of the same
    /// path on the same stage still authors it.
    void leaveUSDPrim() { m_leavesPrim = true; }

    Entity::SPtr getEntity() const { return m_entity.lock(); }
    bool hasEntity() const { return !m_entity.expired(); }
    const SdfPath& getPrimPath() const { return m_primPath; }
    UsdPrim getPrim() const { return m_prim; }

    /// Defines the prim, names it after the entity and writes every
    /// component into it.
    void createUSDPrim();
    void removeUSDPrim();

    /// Brings a visibility edit of the prim on the scene stage into the
    /// display component (the callback of the visibility watch).
    void onUSDVisibilityChanged();

    /// The stage the prim is written on.
    const TfRefPtr<UsdStage>& getLayerStage() const { return m_layerStage; }

protected:
    virtual DefinedPrim defineUSDPrim(const SdfPath& path) = 0;
    virtual void aboutToRemoveUSDPrim();
    virtual void updateDisplayParameter(DisplayComponent* component, DisplayComponent::ParameterId id);
    virtual void updateEnvironmentDisplayParameter(EnvironmentDisplayComponent* component,
                                                   EnvironmentDisplayComponent::ParameterId id);
    virtual void updateMeshDisplayParameter(MeshDisplayComponent* component, MeshDisplayComponent::ParameterId id);
    virtual void updateCameraParameter(CameraComponent* component, CameraComponent::ParameterId id);
    virtual void updateLightingParameter(LightingComponent* component, LightingComponent::ParameterId id);

    /// The matrix as the xformable's one local transform.
    bool setUSDPrimTransform(const GfMatrix4d& matrix);

    const TfRefPtr<UsdStage>& getSceneStage() const { return m_sceneStage; }
    const std::shared_ptr<USDMaterialMgr>& getMaterialMgr() const { return m_materialMgr; }
    bool leavesUSDPrim() const { return m_leavesPrim; }
    UsdTimeCode getTimeCode() const { return m_timeCode; }

private:
    void connectEntity(Entity& entity);
    void updateEntityParameter(Entity* entity, Entity::ParameterId id);
    void updateLocationParameter(LocationComponent* component, LocationComponent::ParameterId id);
    void updateFromEntity(Entity& entity);
    bool hasPrim() const { return m_prim.IsValid() && static_cast<bool>(m_xformable); }

    TfRefPtr<UsdStage> m_sceneStage;
    TfRefPtr<UsdStage> m_layerStage;
    SdfPath m_primPath;
    UsdTimeCode m_timeCode;
    std::shared_ptr<USDMaterialMgr> m_materialMgr;
    std::weak_ptr<Entity> m_entity;
    UsdPrim m_prim;
    UsdGeomXformable m_xformable;
    std::unique_ptr<Ptv::USDTools::USDObjectModificationHandler> m_visibilityHandler;
    int m_usdUpdateDepth = 0;
    int m_entityUpdateDepth = 0;
    /// Where the path was claimed, to release it.
    TfWeakPtr<USDPrimPathNames> m_claimedFrom;
    bool m_leavesPrim = false;
};

/// Watches the visibility of the prim at the path on the stage.
std::unique_ptr<Ptv::USDTools::USDObjectModificationHandler>
createUSDVisibilityModificationHandler(const TfRefPtr<UsdStage>& stage, const SdfPath& primPath,
                                       std::function<void()> callback);

} // namespace Ptv::SceneGraph
