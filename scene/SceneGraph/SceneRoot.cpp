// The root-scene side of `Scene`: set-up, layer export, material instances
// and the material overrides built on them.

#include "scene/SceneGraph/RootSceneData.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/SceneGraph/SceneImpl.h"
#include "scene/sync/USDMaterialInstance.h"
#include "scene/sync/USDMaterialInstanceMgr.h"
#include "scene/sync/USDPrimNaming.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/usdtools/PathUtils.h"

#include "core/LifeGuard.h"
#include "core/ProgressScope.h"

#include <QObject>

#include <string>
#include <unordered_set>
#include <vector>

namespace Ptv::SceneGraph {

namespace {

/// One prim reported by the walk over the prims using a material id.
struct PrimUsingMaterial
{
    // Shared ownership keeps the child alive until its override is made, even if a listener takes
    // it out of the scene meanwhile.
    std::shared_ptr<Scene> scene;
    // Both paths are copies, since the walk hands out references that need not outlast the
    // callback.
    SdfPath rootPrefix;
    // In the child's namespace; toRootPath translates it when the override is made.
    SdfPath primPath;
};

/// The prim's path in the root's namespace, where the root composes it.
SdfPath toRootPath(const RootSceneData& root, const PrimUsingMaterial& entry)
{
    return root.toRootPath(*entry.scene, entry.primPath);
}

} // namespace

// The root set-up runs on a finished object that a shared pointer already owns, after the
// constructor and not within it.
std::shared_ptr<Scene> Scene::createRootScene(const Options& options)
{
    auto scene = std::make_shared<Scene>(options);
    scene->getImpl().initializeRootScene();
    return scene;
}

// Having root data is what makes a scene a root. The root-only methods test the same pointer and
// do nothing, or return an empty result, on other scenes.
bool Scene::isRootScene() const
{
    return m_impl->getRootData() != nullptr;
}

std::shared_ptr<Scene> Scene::getLayerScene(LayerID id) const
{
    const RootSceneData* root = m_impl->getRootData();
    return root ? root->getLayerScene(id) : nullptr;
}

// Writes one section per direct child: a line of 69 equals signs, a line such as "[0] " followed
// by the layer name, then the layer's text. A child without stage keeps its header and its number,
// with an empty text below.
std::string Scene::exportWithLayersToString() const
{
    std::string text;
    size_t index = 0;
    for (const std::shared_ptr<Scene>& child : getScenes()) {
        std::string layer;
        // Only the stage's root layer is written, not the composed result, so what it references
        // or sublayers stays a mention of the other layer.
        if (child->getUSDStage())
            child->getUSDStage()->GetRootLayer()->ExportToString(&layer);
        text.append(69, '=');
        text += '\n';
        text += "[" + std::to_string(index) + "] " + getLayerName(getSceneLayerID(child)) + "\n";
        text += layer;
        text += "\n";
        ++index;
    }
    return text;
}

// Works in two passes: the prims are collected first and overridden afterwards, so that no
// override is made while the walk over the child scenes is still running. Does nothing on a scene
// that is not a root or when no prim uses the id.
void Scene::setMaterialOverrideForAllUSDPrimsWithMaterialID(
    const std::string& materialID, const UsdShadeMaterial& material,
    const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress)
{
    RootSceneData* root = m_impl->getRootData();
    if (!root)
        return;
    std::vector<PrimUsingMaterial> prims;
    forAllUSDPrimsUsingMaterialInAllScenes(
        materialID, [&prims](const std::shared_ptr<Scene>& scene, const SdfPath& rootPrefix, const SdfPath& primPath) {
            prims.push_back({scene, rootPrefix, primPath});
            return true;
        });
    if (prims.empty())
        return;
    Ptv::Core::ProgressScope step(QObject::tr("Overriding material"), progress.data());
    // The overrides' notices may reach listeners that end this scene.
    const Ptv::Core::LifeGuard alive(this);
    // Read before the loop, while this scene surely exists.
    const bool force = m_options.forceMeshPreparation;
    for (size_t k = 0; k < prims.size(); ++k) {
        // With four prims the steps report 0.25, 0.5, 0.75 and 1.
        step.setProgress(float(k + 1) / float(prims.size()), QString());
        // Tested in each pass before a member is touched, so it covers the override of the pass
        // before as well as the progress call just made.
        if (!alive)
            break;
        RootSceneData& data = *m_impl->getRootData();
        // The path is translated only now, so it follows the root's mapping at this moment and not
        // the one at the time of collection.
        data.setMaterialOverride(material, prims[k].rootPrefix, toRootPath(data, prims[k]), force, progress);
    }
    // The step is a local object, so this holds even when the loop ended because the scene is
    // gone.
    step.setProgress(1.0f);
}

// Finds the prims through the child scenes, so an override is reached only while a child still
// reports a prim using the id. For a child that is leaving, removeMaterialOverridesForScene does
// the work.
void Scene::removeMaterialOverrideForAllUSDPrimsWithMaterialID(const std::string& materialID)
{
    RootSceneData* root = m_impl->getRootData();
    if (!root)
        return;
    // Held: the removals' notices may reach listeners that end this scene,
    // after which nothing more is removed.
    const TfRefPtr<UsdStage> layers = root->getLayerScene(LayersLayer)->getUSDStage();
    const Ptv::Core::LifeGuard alive(this);
    forAllUSDPrimsUsingMaterialInAllScenes(
        materialID, [&](const std::shared_ptr<Scene>& scene, const SdfPath& rootPrefix, const SdfPath& primPath) {
            // False ends the walk in this child, and through it the walk over the remaining
            // children.
            if (!alive)
                return false;
            // Where `setMaterialOverride` made it: at the root path, which
            // differs from the child's path for a child without default
            // prim.
            removeRebasedUSDPrim(layers, rootPrefix, toRootPath(*root, {scene, rootPrefix, primPath}));
            return true;
        });
}

void Scene::Impl::removeMaterialOverridesForScene(const std::shared_ptr<Scene>& child)
{
    if (!m_rootData || !child)
        return;
    const TfRefPtr<UsdStage> layers = m_rootData->getLayerScene(LayersLayer)->getUSDStage();
    const SdfPath& rootPrefix = getSceneRootPrimPath();
    // Every prim of the child itself using one of its ids, not only the
    // first; its siblings' prims are not walked, and an override at a path
    // a sibling has a prim at stays. The removals' notices may reach
    // listeners that end the owner: nothing more goes then.
    const Ptv::Core::LifeGuard alive(m_owner);
    // Collected in full before the first removal; as a set, so each id is walked once.
    std::unordered_set<std::string> materialIDs;
    child->getImpl().collectMaterialIDs(materialIDs);
    for (const std::string& materialID : materialIDs) {
        child->getImpl().forAllUSDPrimsUsingMaterial(materialID, [&](const SdfPath& primPath) {
            if (!alive)
                return false;
            const SdfPath rootPath = toRootPath(*m_rootData, {child, rootPrefix, primPath});
            if (!m_rootData->isSharedWithOtherChild(child.get(), rootPath))
                removeRebasedUSDPrim(layers, rootPrefix, rootPath);
            return true;
        });
        // The false inside the callback ends the walk of one id only. Without this test the loop
        // would start on the next id and reach the root data of an owner that is gone.
        if (!alive)
            return;
    }
}

// Stores the instance under the material id it replaces, then overrides the prims using that id
// with the instance's material. The order matters, because the material is looked up through the
// stored instance.
void Scene::addUSDMaterialInstance(const std::string& materialID, USDMaterialInstance instance,
                                   const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress)
{
    RootSceneData* root = m_impl->getRootData();
    if (!root)
        return;
    const Ptv::Core::LifeGuard alive(this);
    root->getMaterialOverrides().addUSDMaterialInstance(materialID, std::move(instance));
    // Storing may end this scene too, and the lookup below reads its members.
    if (!alive)
        return;
    // If no material is found for the instance, it stays stored and no prim is overridden.
    if (const std::optional<UsdShadeMaterial> material = findUSDMaterialInstanceMaterial(materialID))
        setMaterialOverrideForAllUSDPrimsWithMaterialID(materialID, *material, progress);
}

// The reverse order of adding: the overrides that use the instance's material go first, then the
// instance itself.
bool Scene::removeUSDMaterialInstance(const std::string& materialID)
{
    RootSceneData* root = m_impl->getRootData();
    if (!root)
        return false;
    const Ptv::Core::LifeGuard alive(this);
    removeMaterialOverrideForAllUSDPrimsWithMaterialID(materialID);
    // The guard stands first so that the members are not read once the scene is gone; the result
    // is false in that case.
    return alive && m_impl->getRootData()->getMaterialOverrides().removeUSDMaterialInstance(materialID);
}

bool Scene::setUSDMaterialInstanceInputValue(const std::string& instanceID, const std::string& inputName,
                                             const ShaderInputValue& value)
{
    RootSceneData* root = m_impl->getRootData();
    return root && root->getMaterialOverrides().setUSDMaterialInstanceInputValue(instanceID, inputName, value);
}

bool Scene::hasUSDMaterialInstance(const std::string& materialID) const
{
    const RootSceneData* root = m_impl->getRootData();
    return root && root->getMaterialOverrides().hasUSDMaterialInstance(materialID);
}

void Scene::forAllUSDMaterialInstances(const std::function<bool(const std::string&, USDMaterialInstance&)>& function)
{
    if (RootSceneData* root = m_impl->getRootData())
        root->getMaterialOverrides().forAllUSDMaterialInstances(function);
}

// The reverse of the lookup in findUSDMaterialInstanceMaterial: from the path of an instance's
// material back to the id it is stored under.
std::optional<std::string> Scene::getUSDMaterialInstanceID(const SdfPath& instancePath) const
{
    const RootSceneData* root = m_impl->getRootData();
    return root ? root->getMaterialOverrides().findMaterialIDForUSDShadeMaterialPath(instancePath) : std::nullopt;
}

// Two lookups in a row: the overrides give the path for the id, and the material layer's stage
// gives the prim at that path. A scene that is not a root, an unknown id, and a path without a
// material prim all give an empty result.
std::optional<UsdShadeMaterial> Scene::findUSDMaterialInstanceMaterial(const std::string& instanceID) const
{
    const RootSceneData* root = m_impl->getRootData();
    if (!root)
        return std::nullopt;
    const SdfPath& path = root->getMaterialOverrides().getUSDShadeMaterialPath(instanceID);
    if (path.IsEmpty())
        return std::nullopt;
    // The prim comes from the material layer's own stage, so the returned material belongs to that
    // stage and not to the root scene's.
    const UsdPrim prim = root->getLayerScene(MaterialLayer)->getUSDStage()->GetPrimAtPath(path);
    if (!prim || !prim.IsA<UsdShadeMaterial>())
        return std::nullopt;
    return UsdShadeMaterial(prim);
}

// Applies an instance that is already stored to the prims of any material id, where
// addUSDMaterialInstance uses one id for both. True means that the instance's material was found:
// with no prim using materialID the result is still true, though nothing was overridden.
bool Scene::overrideMaterialWithUSDMaterialInstance(const std::string& materialID, const std::string& instanceID,
                                                    const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress)
{
    const std::optional<UsdShadeMaterial> material = findUSDMaterialInstanceMaterial(instanceID);
    if (!material)
        return false;
    setMaterialOverrideForAllUSDPrimsWithMaterialID(materialID, *material, progress);
    return true;
}

} // namespace Ptv::SceneGraph
