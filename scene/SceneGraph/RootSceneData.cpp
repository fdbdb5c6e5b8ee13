#include "scene/SceneGraph/RootSceneData.h"

#include "scene/SceneGraph/SceneImpl.h"
#include "scene/SceneGraph/TimeInfo.h"
#include "scene/sync/USDMaterialInstanceMgr.h"
#include "scene/sync/USDPrimNaming.h"
#include "scene/sync/USDPrimSyncManager.h"
#include "scene/sync/USDStageReferences.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/usd/USDMeshEntities.h"
#include "scene/usd/USDMeshProcessing.h"
#include "scene/usdtools/PathUtils.h"

#include "core/LifeGuard.h"

#include "platform/usd/SdfPrimSpec.h"
#include "platform/usd/UsdPrimRange.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"
#include "platform/usd/UsdShadeTokens.h"

namespace Ptv::SceneGraph {

std::shared_ptr<Scene> createLayerScene(const std::string& name, const Options& options)
{
    auto scene = std::make_shared<Scene>(createDefaultUSDStage(), options);
    setSceneLayerName(scene, name);
    setOverUSDDefaultPrim(scene->getUSDStage(), getUSDStageRootPrimPath());
    return scene;
}

void removeDefaultUSDPrim(const TfRefPtr<UsdStage>& stage)
{
    if (!stage)
        return;
    const UsdPrim prim = stage->GetDefaultPrim();
    if (prim)
        stage->RemovePrim(prim.GetPath());
}

void setOverUSDDefaultPrim(const TfRefPtr<UsdStage>& stage, const SdfPath& path)
{
    if (!stage)
        return;
    removeDefaultUSDPrim(stage);
    stage->SetDefaultPrim(stage->OverridePrim(path));
}

RootSceneData::RootSceneData(const Options& options)
    : m_childPrims(getUSDStageRootPrimPath())
{
    Scene::forAllLayerIDs([&](Scene::LayerID id) {
        m_layerScenes[size_t(id)] = createLayerScene(Scene::getLayerName(id), options);
        return true;
    });
    m_materialOverrides =
        std::make_unique<USDMaterialInstanceMgr>(m_layerScenes[Scene::MaterialLayer]->getUSDStage());
}

RootSceneData::~RootSceneData()
{
    m_primSyncManager.reset();
    m_materialOverrides.reset();
    for (auto layer = m_layerScenes.rbegin(); layer != m_layerScenes.rend(); ++layer)
        layer->reset();
}

void RootSceneData::initialize(Scene& scene, const std::shared_ptr<USDMaterialMgr>& materialMgr)
{
    m_rootStage = scene.getUSDStage();
    // The former synchronisers go before their successors define prims at
    // the same paths, which the former ones would remove on their way out.
    m_primSyncManager.reset();
    m_primSyncManager = std::make_unique<USDPrimSyncManager>(
        scene, m_layerScenes[Scene::GeoLayer], m_layerScenes[Scene::LightLayer], m_layerScenes[Scene::CameraLayer],
        m_layerScenes[Scene::AssemblyLayer], materialMgr);
    Scene::forAllLayerIDs([&](Scene::LayerID id) {
        scene.addScene(m_layerScenes[size_t(id)]);
        return true;
    });
}

bool RootSceneData::isLayerScene(const std::shared_ptr<Scene>& scene) const
{
    if (!scene)
        return false;
    for (const std::shared_ptr<Scene>& layer : m_layerScenes) {
        if (layer.get() == scene.get())
            return true;
    }
    return false;
}

const std::shared_ptr<Scene>& RootSceneData::getLayerScene(Scene::LayerID id) const
{
    static const std::shared_ptr<Scene> none;
    return id >= 0 && id < Scene::UndefinedLayer ? m_layerScenes[size_t(id)] : none;
}

void RootSceneData::createEntities(const std::shared_ptr<Scene>& scene, const std::function<bool()>& listed)
{
    const std::shared_ptr<Scene> geo = m_layerScenes[Scene::GeoLayer];
    if (!scene || isLayerScene(scene) || !geo)
        return;
    // Kept for the listing before they are added: a listener of an addition
    // that takes the child out again finds, and removes, them all (those not
    // added yet are not added then).
    const std::vector<Entity::SPtr> made = makeMeshEntitiesForUSDGeomMesh(*scene, *geo);
    m_meshEntities[scene.get()].emplace_back(made.begin(), made.end());
    for (const Entity::SPtr& entity : made) {
        if (!listed())
            return;
        geo->addEntity(entity);
    }
}

void RootSceneData::removeEntities(const std::shared_ptr<Scene>& scene)
{
    const auto kept = m_meshEntities.find(scene.get());
    const std::shared_ptr<Scene> geo = m_layerScenes[Scene::GeoLayer];
    if (kept == m_meshEntities.end() || !geo)
        return;
    const std::vector<std::weak_ptr<Entity>> made = std::move(kept->second.front());
    kept->second.pop_front();
    if (kept->second.empty())
        m_meshEntities.erase(kept);
    std::vector<Entity::SPtr> entities;
    entities.reserve(made.size());
    for (const std::weak_ptr<Entity>& entity : made) {
        if (Entity::SPtr alive = entity.lock())
            entities.push_back(std::move(alive));
    }
    geo->removeEntities(entities);
}

void RootSceneData::attachScene(const std::shared_ptr<Scene>& child)
{
    const std::shared_ptr<Scene> layers = m_layerScenes[Scene::LayersLayer];
    if (!layers || !child)
        return;
    // The stages are held for the edit: its notices may reach listeners
    // that end the root.
    if (child.get() == layers.get()) {
        if (const TfRefPtr<UsdStage> rootStage = m_rootStage)
            addPayloadUSDStage(rootStage, layers->getUSDStage());
    } else if (isLayerScene(child)) {
        const std::string identifier = child->getUSDStage()->GetRootLayer()->GetIdentifier();
        layers->getUSDStage()->GetRootLayer()->GetSubLayerPaths().push_back(identifier);
    } else {
        m_childPrims.add(child);
        if (const std::shared_ptr<Scene> assembly = m_layerScenes[Scene::AssemblyLayer])
            addReferenceUSDStage(TfRefPtr<UsdStage>(assembly->getUSDStage()), getUSDStageRootPrimPath(),
                                 child->getUSDStage());
    }
}

void RootSceneData::detachScene(const std::shared_ptr<Scene>& child)
{
    const std::shared_ptr<Scene> layers = m_layerScenes[Scene::LayersLayer];
    if (!layers || !child)
        return;
    if (child.get() == layers.get()) {
        if (const TfRefPtr<UsdStage> rootStage = m_rootStage)
            removePayloadUSDStage(rootStage, layers->getUSDStage());
    } else if (isLayerScene(child)) {
        const std::string identifier = child->getUSDStage()->GetRootLayer()->GetIdentifier();
        layers->getUSDStage()->GetRootLayer()->GetSubLayerPaths().Remove(identifier);
    } else {
        m_childPrims.remove(child.get());
        if (const std::shared_ptr<Scene> assembly = m_layerScenes[Scene::AssemblyLayer])
            removeUSDStageReference(TfRefPtr<UsdStage>(assembly->getUSDStage()), getUSDStageRootPrimPath(),
                                    child->getUSDStage());
    }
}

void RootSceneData::pruneUntypedOverPrims(const std::shared_ptr<Scene>& scene)
{
    const TfRefPtr<UsdStage> rootStage = m_rootStage;
    if (!scene || !scene->getUSDStage() || !rootStage)
        return;
    std::vector<SdfPath> untyped;
    for (const UsdPrim& prim : scene->getUSDStage()->Traverse()) {
        const UsdPrim counterpart = rootStage->GetPrimAtPath(prim.GetPath());
        if (counterpart && counterpart.GetSpecifier() == SdfSpecifierOver && counterpart.GetTypeName().IsEmpty())
            untyped.push_back(prim.GetPath());
    }
    // Removed after the walk, which does not survive edits of the stage,
    // while the root lives.
    const Ptv::Core::LifeGuard alive(m_life);
    for (const SdfPath& path : untyped) {
        if (!alive)
            return;
        rootStage->RemovePrim(path);
    }
}

bool RootSceneData::isSharedWithOtherChild(const Scene* removed, const SdfPath& rootPath)
{
    return m_childPrims.isHeldByOtherThan(removed, rootPath);
}

void RootSceneData::setMaterialOverride(const UsdShadeMaterial& material, const SdfPath& rootPrefix,
                                        const SdfPath& rootPath, bool force,
                                        const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress)
{
    const std::shared_ptr<Scene> layers = m_layerScenes[Scene::LayersLayer];
    const std::shared_ptr<Scene> assembly = m_layerScenes[Scene::AssemblyLayer];
    if (!layers)
        return;
    const TfRefPtr<UsdStage> layersStage = layers->getUSDStage();
    const TfRefPtr<UsdStage> assemblyStage = assembly ? assembly->getUSDStage() : TfRefPtr<UsdStage>();
    std::optional<TimeInfo> timeInfo = getUSDStageTimeInfo(assemblyStage);
    if (!timeInfo)
        timeInfo = getUSDStageTimeInfo(m_rootStage);
    // The edits' notices may reach listeners that end the root: what is
    // used after them is held here.
    const Ptv::Core::LifeGuard alive(m_life);
    const UsdPrim over = overrideRebasedUSDPrim(layersStage, rootPrefix, rootPath);
    if (!over || !alive)
        return;
    UsdShadeMaterialBindingAPI::Apply(over).Bind(material, UsdShadeTokens->fallbackStrength,
                                                 UsdShadeTokens->allPurpose);
    const UsdPrim source = assemblyStage && alive ? assemblyStage->GetPrimAtPath(rootPath) : UsdPrim();
    if (!source)
        return;
    const UsdPrim destination = assemblyStage->GetPrimAtPath(over.GetPath());
    processUSDPrimMesh(source, destination, assemblyStage, rootPrefix, force, timeInfo, progress);
}

void RootSceneData::removeOverrides(const std::shared_ptr<Scene>& child)
{
    if (!child || !child->getUSDStage())
        return;
    const TfRefPtr<UsdStage> childStage = child->getUSDStage();
    const SdfPath childRoot = getUSDStageNamespaceRoot(childStage);
    const Ptv::Core::LifeGuard alive(m_life);
    for (const Scene::LayerID id : {Scene::LayersLayer, Scene::AssemblyLayer}) {
        if (!alive)
            return;
        const std::shared_ptr<Scene> layer = m_layerScenes[size_t(id)];
        if (!layer)
            continue;
        const TfRefPtr<UsdStage> layerStage = layer->getUSDStage();
        const SdfPath layerRoot = getUSDStageNamespaceRoot(layerStage);
        // A counterpart that a remaining child has a prim at is that
        // child's as much as this one's: it stays. Nothing more is removed
        // once a listener of a removal ended the root.
        const auto removeCounterpart = [&](const SdfPath& childPath) {
            const SdfPath mapped = Ptv::USDTools::remapPath(childPath, childRoot, layerRoot);
            if (!alive || !Ptv::USDTools::isDescendantPath(mapped, layerRoot)
                || isSharedWithOtherChild(child.get(), mapped))
                return false;
            return layerStage->RemovePrim(mapped);
        };
        const SdfPrimSpecHandleVector roots = childStage->GetRootLayer()->GetRootPrims();
        for (const SdfPrimSpecHandle& spec : roots) {
            const UsdPrim prim = childStage->GetPrimAtPath(spec->GetPath());
            if (!prim)
                continue;
            if (removeCounterpart(prim.GetPath()))
                continue;
            std::vector<SdfPath> descendants;
            for (const UsdPrim& descendant : prim.GetDescendants())
                descendants.push_back(descendant.GetPath());
            for (const SdfPath& path : descendants)
                removeCounterpart(path);
        }
    }
}

} // namespace Ptv::SceneGraph
