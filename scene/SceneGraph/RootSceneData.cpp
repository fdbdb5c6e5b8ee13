#include "scene/SceneGraph/RootSceneData.h"

#include "scene/SceneGraph/SceneImpl.h"
#include "scene/SceneGraph/TimeInfo.h"
#include "scene/sync/USDMaterialInstanceMgr.h"
#include "scene/sync/USDPrimNaming.h"
#include "scene/sync/USDPrimSyncManager.h"
#include "scene/sync/USDStageReferences.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/sync/USDStageTraversal.h"
#include "scene/usd/USDMeshEntities.h"
#include "scene/usd/USDMeshProcessing.h"
#include "scene/usdtools/PathUtils.h"

#include "core/FirstFailure.h"
#include "core/LifeGuard.h"

#include "platform/usd/SdfPrimSpec.h"
#include "platform/usd/UsdPrimRange.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"
#include "platform/usd/UsdShadeTokens.h"

#include <algorithm>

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
    , m_forceMeshPreparation(options.forceMeshPreparation)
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
    const std::vector<Entity::SPtr> made = makeMeshEntitiesForUSDGeomMesh(
        *scene, [&](const SdfPath& childPath) { return toRootPath(*scene, childPath); });
    m_meshEntities[scene.get()].emplace_back(made.begin(), made.end());
    // A listener's exception leaves the others to be added all the same:
    // "geo" holds what the listing lists, and the exception then reaches
    // the caller.
    Ptv::Core::FirstFailure failure;
    for (const Entity::SPtr& entity : made) {
        if (!listed())
            break;
        failure.run([&] { geo->addEntity(entity); });
    }
    failure.rethrow();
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
        std::vector<const Scene*> displaced;
        const USDRootPrimNames names = chooseRootPrimNames(*child, &displaced);
        m_childPrims.add(child, names);
        m_plainChildren[child.get()] = child;
        // The whole child cannot take another name: the children composed
        // root prim by root prim that held one of its names move first.
        // A listener's exception moves the others all the same, and the
        // child is composed; it reaches the caller at the end.
        const Ptv::Core::LifeGuard alive(m_life);
        Ptv::Core::FirstFailure failure;
        for (const Scene* other : displaced) {
            if (!alive)
                break;
            failure.run([&] { giveWay(*other); });
        }
        // A listener of the move may have taken the whole child out again.
        if (alive && m_childPrims.holds(child.get())) {
            if (const std::shared_ptr<Scene> assembly = m_layerScenes[Scene::AssemblyLayer])
                addReferenceUSDStage(TfRefPtr<UsdStage>(assembly->getUSDStage()), getUSDStageRootPrimPath(),
                                     child->getUSDStage(), names);
        }
        failure.rethrow();
    }
}

void RootSceneData::giveWay(const Scene& other)
{
    const auto found = m_plainChildren.find(&other);
    const std::shared_ptr<Scene> child = found != m_plainChildren.end() ? found->second.lock() : nullptr;
    const std::shared_ptr<Scene> assembly = m_layerScenes[Scene::AssemblyLayer];
    if (!child || !assembly || !m_childPrims.holds(&other))
        return;
    const TfRefPtr<UsdStage> assemblyStage = assembly->getUSDStage();
    const TfRefPtr<UsdStage> childStage = child->getUSDStage();
    const Ptv::Core::LifeGuard alive(m_life);
    // The material overrides made at its prims' former paths are taken
    // there and made again at the new ones; the whole child composes its
    // own prims at the former paths.
    const std::shared_ptr<Scene> layers = m_layerScenes[Scene::LayersLayer];
    const TfRefPtr<UsdStage> layersStage = layers ? layers->getUSDStage() : TfRefPtr<UsdStage>();
    // Only bindings "layers" authors itself: the child's own bindings come
    // through "assembly" with its reference.
    std::vector<std::pair<SdfPath, SdfPath>> overrides;
    const TfToken binding = UsdShadeMaterialBindingAPI::GetDirectBindingRelName();
    for (const UsdPrim& prim : childStage->Traverse()) {
        const SdfPath rootPath = toRootPath(other, prim.GetPath());
        if (!layersStage || !layersStage->GetRootLayer()->HasSpec(rootPath.AppendProperty(binding)))
            continue;
        SdfPathVector targets;
        const UsdPrim over = layersStage->GetPrimAtPath(rootPath);
        if (over && UsdShadeMaterialBindingAPI(over).GetDirectBindingRel().GetTargets(&targets) && !targets.empty())
            overrides.emplace_back(prim.GetPath(), targets.front());
    }
    // A listener of a step that took the child out ends the move.
    const auto stays = [&] { return bool(alive) && m_childPrims.holds(&other); };
    for (const auto& [childPath, material] : overrides) {
        if (!stays())
            return;
        removeRebasedUSDPrim(layersStage, getUSDStageRootPrimPath(), toRootPath(other, childPath));
    }
    // Its mesh entities go with their former paths and come back at the
    // new ones, as many listings as it had.
    // A listener's exception cuts none of the steps short: it reaches the
    // caller once the child has moved.
    const auto kept = m_meshEntities.find(&other);
    const size_t listings = kept != m_meshEntities.end() ? kept->second.size() : 0;
    Ptv::Core::FirstFailure failure;
    for (size_t k = 0; k < listings && stays(); ++k)
        failure.run([&] { removeEntities(child); });
    if (!stays())
        return failure.rethrow();
    removeUSDStageReference(assemblyStage, getUSDStageRootPrimPath(), childStage, rootPrimNamesOf(other));
    if (!stays())
        return failure.rethrow();
    const USDRootPrimNames names = chooseRootPrimNames(other);
    m_childPrims.remove(&other);
    m_childPrims.add(child, names);
    addReferenceUSDStage(assemblyStage, getUSDStageRootPrimPath(), childStage, names);
    for (const auto& [childPath, materialPath] : overrides) {
        if (!stays())
            return failure.rethrow();
        const UsdPrim material = layersStage->GetPrimAtPath(materialPath);
        if (material && material.IsA<UsdShadeMaterial>())
            setMaterialOverride(UsdShadeMaterial(material), getUSDStageRootPrimPath(), toRootPath(other, childPath),
                                m_forceMeshPreparation, {});
    }
    for (size_t k = 0; k < listings && stays(); ++k)
        failure.run([&] { createEntities(child, stays); });
    failure.rethrow();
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
        m_plainChildren.erase(child.get());
        // Its names stay known until the end of its removal, free for
        // other children from now on; only what it added goes.
        const USDRootPrimNames names = rootPrimNamesOf(*child);
        releaseRootPrimNames(*child);
        const TfRefPtr<UsdStage> childStage = child->getUSDStage();
        if (const std::shared_ptr<Scene> assembly = m_layerScenes[Scene::AssemblyLayer]) {
            const TfRefPtr<UsdStage> assemblyStage = assembly->getUSDStage();
            if (isUSDStageYUpWithDefaultPrim(childStage))
                removeUSDStageReference(assemblyStage, getUSDStageRootPrimPath(), childStage);
            else
                removeUSDStageReference(assemblyStage, getUSDStageRootPrimPath(), childStage, names);
        }
    }
}

void RootSceneData::pruneUntypedOverPrims(const std::shared_ptr<Scene>& scene)
{
    const TfRefPtr<UsdStage> rootStage = m_rootStage;
    if (!scene || !scene->getUSDStage() || !rootStage)
        return;
    std::vector<SdfPath> untyped;
    for (const UsdPrim& prim : scene->getUSDStage()->Traverse()) {
        const SdfPath rootPath = toRootPath(*scene, prim.GetPath());
        const UsdPrim counterpart = rootStage->GetPrimAtPath(rootPath);
        if (counterpart && counterpart.GetSpecifier() == SdfSpecifierOver && counterpart.GetTypeName().IsEmpty())
            untyped.push_back(rootPath);
    }
    // Removed after the walk, which does not survive edits of the stage,
    // while the root lives.
    const Ptv::Core::LifeGuard alive(m_life);
    for (const SdfPath& path : untyped) {
        if (!alive)
            return;
        rootStage->RemovePrim(path);
    }
    // The last step of the removal: the child's names go, unless a listener
    // attached it again meanwhile.
    if (alive && !m_childPrims.holds(scene.get()))
        m_rootPrimNames.erase(scene.get());
}

bool RootSceneData::isSharedWithOtherChild(const Scene* removed, const SdfPath& rootPath)
{
    return m_childPrims.isHeldByOtherThan(removed, rootPath);
}

const USDRootPrimNames& RootSceneData::rootPrimNamesOf(const Scene& child) const
{
    static const USDRootPrimNames none;
    const auto found = m_rootPrimNames.find(&child);
    return found != m_rootPrimNames.end() ? found->second : none;
}

USDRootPrimNames RootSceneData::chooseRootPrimNames(const Scene& child, std::vector<const Scene*>* displaced)
{
    const TfRefPtr<UsdStage> stage = child.getUSDStage();
    if (!stage)
        return rootPrimNamesOf(child);
    if (isUSDStageYUpWithDefaultPrim(stage)) {
        std::vector<TfToken>& held = m_wholeChildNames[&child];
        held.clear();
        for (const UsdPrim& prim : stage->GetDefaultPrim().GetAllChildren()) {
            held.push_back(prim.GetName());
            const Scene*& holder = m_rootNameHolders[prim.GetName()];
            if (displaced && holder && holder != &child && m_rootPrimNames.count(holder)
                && std::find(displaced->begin(), displaced->end(), holder) == displaced->end())
                displaced->push_back(holder);
            holder = &child;
        }
        return rootPrimNamesOf(child);
    }
    const std::shared_ptr<Scene> assembly = m_layerScenes[Scene::AssemblyLayer];
    const TfRefPtr<UsdStage> assemblyStage = assembly ? assembly->getUSDStage() : TfRefPtr<UsdStage>();
    const SdfPath& namespaceRoot = getUSDStageRootPrimPath();
    const USDRootPrimNames former = rootPrimNamesOf(child);
    USDRootPrimNames chosen;
    const auto isFree = [&](const TfToken& name) {
        const auto holder = m_rootNameHolders.find(name);
        if (holder != m_rootNameHolders.end())
            return holder->second == &child;
        return !chosen.isGiven(name);
    };
    // A name of its own is one no prim of the assembly has either.
    const auto isUnused = [&](const TfToken& name) {
        return isFree(name) && !(assemblyStage && assemblyStage->GetPrimAtPath(namespaceRoot.AppendChild(name)));
    };
    forAllRootUSDPrims(*stage, [&](const UsdPrim&, const SdfPath& rootPath) {
        TfToken name = former.nameOf(rootPath);
        if (!isFree(name)) {
            const TfToken& own = rootPath.GetNameToken();
            size_t& suffix = m_nextRootNameSuffix[own];
            do {
                name = TfToken(own.GetString() + "_" + std::to_string(++suffix));
            } while (!isUnused(name));
        }
        chosen.set(rootPath, name);
        m_rootNameHolders[name] = &child;
    });
    m_rootPrimNames[&child] = chosen;
    return chosen;
}

void RootSceneData::releaseRootPrimNames(const Scene& child)
{
    const auto release = [&](const TfToken& name) {
        const auto holder = m_rootNameHolders.find(name);
        if (holder != m_rootNameHolders.end() && holder->second == &child)
            m_rootNameHolders.erase(holder);
    };
    rootPrimNamesOf(child).forAll([&](const SdfPath&, const TfToken& name) { release(name); });
    const auto whole = m_wholeChildNames.find(&child);
    if (whole != m_wholeChildNames.end()) {
        for (const TfToken& name : whole->second)
            release(name);
        m_wholeChildNames.erase(whole);
    }
}

SdfPath RootSceneData::toRootPath(const Scene& child, const SdfPath& childPath) const
{
    return toReferencedUSDPath(child.getUSDStage(), childPath, getUSDStageRootPrimPath(), rootPrimNamesOf(child));
}

SdfPath RootSceneData::toChildPath(const Scene& child, const SdfPath& rootPath) const
{
    return fromReferencedUSDPath(child.getUSDStage(), rootPath, getUSDStageRootPrimPath(), rootPrimNamesOf(child));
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
            const SdfPath mapped = toRootPath(*child, childPath);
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
