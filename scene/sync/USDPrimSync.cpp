/*
 * Mirrors one entity into one USD prim and carries visibility back from USD to the entity. The
 * constructor fixes the prim's path and connects the signals; `initialize` then creates the prim
 * if the entity is enabled, and creation pushes the state of its components. Later signals go to
 * the matching update method. Two depth counters keep a visibility change from echoing between the
 * two sides. Since stage writes send notices that may destroy this object, the longer sequences
 * check a life guard between steps.
 */
#include "scene/sync/USDPrimSync.h"

#include "scene/sync/ScopedDepth.h"
#include "scene/sync/USDMaterialMgr.h"
#include "scene/sync/USDPrimNaming.h"
#include "scene/sync/USDPrimPathNames.h"
#include "scene/usdtools/PathUtils.h"
#include "scene/usdtools/PrimTests.h"
#include "scene/usdtools/TransformUtils.h"
#include "scene/usdtools/USDObjectModificationHandler.h"

#include "core/LifeGuard.h"

#include "platform/usd/UsdGeomTokens.h"

namespace Ptv::SceneGraph {

namespace {

/// The number of environment and lighting parameter ids a full push goes
/// through, one past the last named one included.
constexpr int environmentPushCount = 14;
constexpr int lightingPushCount = 4;

} // namespace

// The caller owns the handler, and the callback can run for as long as it exists, so whatever the
// callback captures must outlive it.
std::unique_ptr<Ptv::USDTools::USDObjectModificationHandler>
createUSDVisibilityModificationHandler(const TfRefPtr<UsdStage>& stage, const SdfPath& primPath,
                                       std::function<void()> callback)
{
    return std::make_unique<Ptv::USDTools::USDObjectModificationHandler>(
        TfWeakPtr<UsdStage>(stage), Ptv::USDTools::makePropertyPath(primPath, UsdGeomTokens->visibility),
        std::move(callback));
}

// A null entity is accepted: the path is still chosen from an empty name, but nothing is connected
// or watched.
USDPrimSync::USDPrimSync(TfRefPtr<UsdStage> sceneStage, TfRefPtr<UsdStage> layerStage,
                         const TfRefPtr<UsdStage>& namingStage, std::shared_ptr<USDMaterialMgr> materialMgr,
                         const Entity::SPtr& entity, const SdfPath& parentPath, bool uniqueName,
                         USDPrimPathNames* names)
    : m_sceneStage(std::move(sceneStage))
    , m_layerStage(std::move(layerStage))
    , m_timeCode(UsdTimeCode::Default())
    , m_materialMgr(std::move(materialMgr))
    , m_entity(entity)
{
    const std::string name = entity ? Ptv::USDTools::makeValidIdentifier(entity->getName().toStdString()) : std::string();
    // Without a naming stage there is nothing to be unique against: the
    // plain name is taken.
    if (uniqueName && namingStage && names && names->getStage() == TfWeakPtr<UsdStage>(namingStage)) {
        // A claim holds the path before any prim exists there, so two synchronisers for entities
        // named Box get Box_0 and Box_1 even if neither has defined its prim. This needs `names`
        // to track the naming stage itself; otherwise the unclaimed search below is used.
        m_primPath = names->claim(parentPath, name);
        // Held weakly because the naming object may be gone before the destructor wants to release
        // the claim.
        m_claimedFrom = TfWeakPtr<USDPrimPathNames>(names);
    } else if (uniqueName && namingStage) {
        m_primPath = makeUniqueUSDPrimPath(*namingStage, parentPath, name);
    } else {
        m_primPath = Ptv::USDTools::appendChildPath(parentPath, name);
    }
    if (!entity)
        return;
    connectEntity(*entity);
    if (entity->getDisplayComponent())
        m_visibilityHandler =
            createUSDVisibilityModificationHandler(m_sceneStage, m_primPath, [this] { onUSDVisibilityChanged(); });
}

// The prim goes first and the claim last: on release the naming object asks its stage whether the
// path is free before it lowers its counter.
USDPrimSync::~USDPrimSync()
{
    if (hasPrim() && m_layerStage && !m_leavesPrim) {
        // Any derived part is already destroyed here, so this runs the empty version of this
        // class.
        aboutToRemoveUSDPrim();
        m_layerStage->RemovePrim(m_primPath);
    }
    // The handler's callback captures `this`, so it is dropped explicitly before the rest of the
    // object goes.
    m_visibilityHandler.reset();
    if (USDPrimPathNames* names = m_claimedFrom.get())
        names->release(m_primPath);
}

// Passing `this` as context lets Qt drop the connections when either side is destroyed. The raw
// pointers captured are the senders themselves, so they are valid whenever a lambda runs.
// Components are looked up once, at this call.
void USDPrimSync::connectEntity(Entity& entity)
{
    connect(&entity, &Entity::parameterChanged, this,
            [this, target = &entity](Entity::ParameterId id) { updateEntityParameter(target, id); });
    if (LocationComponent* location = entity.getLocationComponent())
        connect(location, &LocationComponent::parameterChanged, this,
                [this, location](LocationComponent::ParameterId id) { updateLocationParameter(location, id); });
    if (DisplayComponent* display = entity.getDisplayComponent()) {
        connect(display, &DisplayComponent::parameterChanged, this,
                [this, display](DisplayComponent::ParameterId id) { updateDisplayParameter(display, id); });
        // Environment and mesh components have their own ParameterId type, so they get a second
        // connection beside the general display one.
        if (auto* environment = qobject_cast<EnvironmentDisplayComponent*>(display))
            connect(environment, &EnvironmentDisplayComponent::parameterChanged, this,
                    [this, environment](EnvironmentDisplayComponent::ParameterId id) {
                        updateEnvironmentDisplayParameter(environment, id);
                    });
        else if (auto* mesh = qobject_cast<MeshDisplayComponent*>(display))
            connect(mesh, &MeshDisplayComponent::parameterChanged, this,
                    [this, mesh](MeshDisplayComponent::ParameterId id) { updateMeshDisplayParameter(mesh, id); });
    }
    if (CameraComponent* camera = entity.getCameraComponent())
        connect(camera, &CameraComponent::parameterChanged, this,
                [this, camera](CameraComponent::ParameterId id) { updateCameraParameter(camera, id); });
    if (LightingComponent* lighting = entity.getLightingComponent())
        connect(lighting, &LightingComponent::parameterChanged, this,
                [this, lighting](LightingComponent::ParameterId id) { updateLightingParameter(lighting, id); });
}

// Takes the same route as a change of the enabled flag, so a disabled entity ends up without a
// prim.
void USDPrimSync::initialize()
{
    if (const Entity::SPtr entity = getEntity())
        updateEntityParameter(entity.get(), Entity::IsEnabled);
}

// Pushes component state only; the enabled flag is not looked at and no prim is defined.
void USDPrimSync::updateAll()
{
    if (const Entity::SPtr entity = getEntity())
        updateFromEntity(*entity);
}

void USDPrimSync::updateEntityParameter(Entity* entity, Entity::ParameterId id)
{
    if (!entity)
        return;
    if (id != Entity::All && id != Entity::IsEnabled)
        return;
    // There is no check for an existing prim: a repeated signal on an enabled entity defines the
    // prim again and repeats the full push.
    if (entity->isEnabled())
        createUSDPrim();
    else
        removeUSDPrim();
}

void USDPrimSync::createUSDPrim()
{
    // The shared pointer keeps the entity alive through the whole call, even if a listener lets go
    // of it.
    const Entity::SPtr entity = getEntity();
    if (!entity)
        return;
    // The stage's notices may reach listeners that end this synchroniser.
    const Ptv::Core::LifeGuard alive(this);
    // The result goes into a local first, because the members may no longer exist once the
    // definition has sent its notices.
    const DefinedPrim defined = defineUSDPrim(m_primPath);
    if (!alive)
        return;
    m_prim = defined.prim;
    m_xformable = defined.xformable;
    if (!hasPrim())
        return;
    m_prim.SetDisplayName(entity->getDisplayName().toStdString());
    if (alive)
        updateFromEntity(*entity);
}

// The path and its claim are kept, so enabling the entity again defines the prim at the same
// place.
void USDPrimSync::removeUSDPrim()
{
    if (!hasPrim())
        return;
    aboutToRemoveUSDPrim();
    // Last on purpose: the removal's notices may end this object, and no member is touched
    // afterwards.
    m_layerStage->RemovePrim(m_primPath);
}

void USDPrimSync::updateFromEntity(Entity& entity)
{
    // Each write's notices may reach listeners that end this synchroniser,
    // or the entity (held by the caller): the pushes stop there.
    const Ptv::Core::LifeGuard alive(this);
    // One id is enough, as `updateLocationParameter` writes the complete transform for each id it
    // accepts.
    if (LocationComponent* location = entity.getLocationComponent())
        updateLocationParameter(location, LocationComponent::LocalTransform);
    if (DisplayComponent* display = alive ? entity.getDisplayComponent() : nullptr) {
        updateDisplayParameter(display, DisplayComponent::IsVisible);
        if (auto* environment = qobject_cast<EnvironmentDisplayComponent*>(display)) {
            // Ids 0 to 13 are pushed one by one, with the guard tested before each.
            for (int id = 0; id < environmentPushCount && alive; ++id)
                updateEnvironmentDisplayParameter(environment, EnvironmentDisplayComponent::ParameterId(id));
        } else if (auto* mesh = qobject_cast<MeshDisplayComponent*>(display); mesh && alive) {
            updateMeshDisplayParameter(mesh, MeshDisplayComponent::All);
        }
    }
    if (CameraComponent* camera = alive ? entity.getCameraComponent() : nullptr)
        updateCameraParameter(camera, CameraComponent::All);
    if (LightingComponent* lighting = alive ? entity.getLightingComponent() : nullptr) {
        for (int id = 0; id < lightingPushCount && alive; ++id)
            updateLightingParameter(lighting, LightingComponent::ParameterId(id));
    }
}

// A new parent, a local or a geometric change all lead to the same write; other ids are ignored. A
// null component resets the prim to identity.
void USDPrimSync::updateLocationParameter(LocationComponent* component, LocationComponent::ParameterId id)
{
    if (id != LocationComponent::Parent && id != LocationComponent::LocalTransform
        && id != LocationComponent::GeometricTransform)
        return;
    // The global transform is what gets written as the prim's local one, which is why a change of
    // parent matters here.
    const GfMatrix4d matrix =
        component ? Ptv::USDTools::toGfMatrix4d(component->getGlobalTransform(true)) : GfMatrix4d(1.0);
    setUSDPrimTransform(matrix);
}

bool USDPrimSync::setUSDPrimTransform(const GfMatrix4d& matrix)
{
    return Ptv::USDTools::setLocalTransform(m_xformable, matrix, m_timeCode);
}

// Called right before a removal, while the prim is still on the stage.
void USDPrimSync::aboutToRemoveUSDPrim() {}

void USDPrimSync::updateDisplayParameter(DisplayComponent* component, DisplayComponent::ParameterId id)
{
    // A non-zero entity depth means the change is just arriving from USD, so writing it back would
    // be redundant.
    if (!component || id != DisplayComponent::IsVisible || m_entityUpdateDepth != 0)
        return;
    const UsdPrim prim = m_layerStage->GetPrimAtPath(m_primPath);
    if (!prim)
        return;
    // While this is raised, `onUSDVisibilityChanged` ignores the notice caused by the write below.
    ScopedDepth depth(m_usdUpdateDepth, this);
    Ptv::USDTools::setVisible(prim, m_timeCode, component->isVisible());
}

// Does nothing here, like the mesh, camera and lighting versions below, though signals and full
// pushes still call them.
void USDPrimSync::updateEnvironmentDisplayParameter(EnvironmentDisplayComponent*,
                                                    EnvironmentDisplayComponent::ParameterId)
{
}

void USDPrimSync::updateMeshDisplayParameter(MeshDisplayComponent*, MeshDisplayComponent::ParameterId) {}

void USDPrimSync::updateCameraParameter(CameraComponent*, CameraComponent::ParameterId) {}

void USDPrimSync::updateLightingParameter(LightingComponent*, LightingComponent::ParameterId) {}

// The reverse direction: reads the visibility from the scene stage, whereas
// `updateDisplayParameter` writes through the layer stage.
void USDPrimSync::onUSDVisibilityChanged()
{
    if (m_usdUpdateDepth != 0 || !m_sceneStage)
        return;
    const UsdPrim prim = m_sceneStage->GetPrimAtPath(m_primPath);
    if (!prim)
        return;
    const Entity::SPtr entity = getEntity();
    DisplayComponent* display = entity ? entity->getDisplayComponent() : nullptr;
    if (!display)
        return;
    const auto visibility = Ptv::USDTools::getVisibility(prim, UsdTimeCode::Default());
    // No readable visibility leaves the entity as it is rather than making it visible.
    if (!visibility)
        return;
    // If USD hides the prim, `setVisible(false)` may signal IsVisible; `updateDisplayParameter`
    // then sees depth 1 and returns without writing.
    ScopedDepth depth(m_entityUpdateDepth, this);
    display->setVisible(visibility->isVisible());
}

} // namespace Ptv::SceneGraph
