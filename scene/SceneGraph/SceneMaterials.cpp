// The material lookups of a scene: its own material manager first, then
// the child scenes with paths translated between their namespaces.

#include "scene/SceneGraph/Scene.h"

#include "scene/SceneGraph/MaterialDefinition.h"
#include "scene/SceneGraph/RootSceneData.h"
#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/SceneGraph/SceneImpl.h"
#include "scene/SceneGraph/SceneWalk.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/usdtools/PathUtils.h"

#include "platform/usd/UsdShadeMaterialBindingAPI.h"
#include "platform/usd/UsdShadeTokens.h"

namespace Ptv::SceneGraph {

std::shared_ptr<MaterialDefinition> Scene::getMaterialDefinition(const SdfPath& primPath) const
{
    return m_impl->getMaterialDefinition(primPath);
}

std::optional<std::string> Scene::getMaterialIDAssignedToUSDPrim(const SdfPath& primPath) const
{
    return m_impl->getMaterialIDAssignedToUSDPrim(primPath);
}

std::optional<Module::ColorRGBA> Scene::getMaterialTagColor(const SdfPath& primPath) const
{
    return m_impl->getMaterialTagColor(primPath);
}

// Asks the direct child scenes in list order for their own path of the material and takes the
// first that leads to a material prim on this scene's stage. A child whose translated path has no
// prim here, or a prim of another type, is passed and the next one is asked.
std::optional<UsdShadeMaterial> Scene::findSrcUSDShadeMaterialPath(const std::string& materialID) const
{
    const TfRefPtr<UsdStage>& stage = getUSDStage();
    if (!stage)
        return std::nullopt;
    for (const std::shared_ptr<Scene>& child : getScenes()) {
        const SdfPath childPath = child->getUSDShadeMaterialPath(materialID);
        if (childPath.IsEmpty())
            continue;
        // The child answers in its own namespace, so the path has to be translated before this
        // stage can look it up.
        const UsdPrim prim = stage->GetPrimAtPath(m_impl->fromChildPath(*child, childPath));
        if (prim.IsValid() && prim.IsA<UsdShadeMaterial>())
            return UsdShadeMaterial(prim);
    }
    return std::nullopt;
}

// Hands the callback the child, the root prefix and the prim's path, which is still in the child's
// namespace: the callback translates it where it needs a path of this scene. The result is true
// after an early stop too, so a caller that wants an outcome keeps it itself, as
// findUSDShadeMaterialForMaterialID does with its captured result.
bool Scene::forAllUSDPrimsUsingMaterialInAllScenes(const std::string& materialID,
                                                   const PrimUsingMaterialCallback& callback) const
{
    const SdfPath& rootPrefix = getSceneRootPrimPath();
    // The children of this moment: the callback may edit the scene.
    const std::vector<std::shared_ptr<Scene>> children = getScenes();
    for (const std::shared_ptr<Scene>& child : children) {
        const bool completed = child->forAllUSDPrimsUsingMaterial(
            materialID, [&](const SdfPath& primPath) { return callback(child, rootPrefix, primPath); });
        // A walk the callback ended in one child ends the loop as well, so the children after it
        // are not asked.
        if (!completed)
            break;
    }
    return true;
}

// Goes by the prims that use the id and not by the material's own path: the answer is what such a
// prim is bound to on this stage, which may be another material than the child's own, for example
// after an override. The first prim with a usable binding decides.
std::optional<UsdShadeMaterial> Scene::findUSDShadeMaterialForMaterialID(const std::string& materialID) const
{
    const TfRefPtr<UsdStage>& stage = getUSDStage();
    if (!stage)
        return std::nullopt;
    std::optional<UsdShadeMaterial> found;
    forAllUSDPrimsUsingMaterialInAllScenes(
        materialID, [&](const std::shared_ptr<Scene>& scene, const SdfPath& rootPrefix, const SdfPath& primPath) {
            const RootSceneData* root = m_impl->getRootData();
            // A root scene has its own mapping from child paths to root paths; any other scene
            // swaps the namespace root of the child's stage for the root prefix.
            const SdfPath rootPath =
                root ? root->toRootPath(*scene, primPath)
                     : USDTools::remapPath(primPath, getUSDStageNamespaceRoot(scene->getUSDStage()), rootPrefix);
            const UsdPrim prim = stage->GetPrimAtPath(rootPath);
            // Here true means go on: a prim that this stage does not compose leaves the search to
            // the next one.
            if (!prim.IsValid())
                return true;
            const UsdShadeMaterialBindingAPI binding(prim);
            // Prims bound per geometry subset have no one material.
            if (!binding.GetMaterialBindSubsets().empty())
                return true;
            // The binding is resolved and not just read from the prim, so one inherited from an
            // ancestor counts too.
            const UsdShadeMaterial material = binding.ComputeBoundMaterial(UsdShadeTokens->allPurpose, nullptr, true);
            if (!material.GetPrim().IsValid())
                return true;
            found = material;
            return false;
        });
    return found;
}

bool Scene::forAllUSDPrimsUsingMaterial(const std::string& materialID,
                                        const std::function<bool(const SdfPath&)>& function) const
{
    return m_impl->forAllUSDPrimsUsingMaterial(materialID, function);
}

// Gathers the ids of this scene and of the scenes below it in one set, so an id used in several
// scenes appears once. This scene is collected by a call of its own before the walk, which reports
// the scenes below.
std::unordered_set<std::string> Scene::getAllMaterialIDs() const
{
    std::unordered_set<std::string> materialIDs;
    materialIDs.max_load_factor(1.0f);
    m_impl->collectMaterialIDs(materialIDs);
    SceneWalk::eachOnce(*this, [&materialIDs](const std::shared_ptr<Scene>& child) {
        child->m_impl->collectMaterialIDs(materialIDs);
        return SceneWalk::Step::Enter;
    });
    return materialIDs;
}

// The path is in this scene's own namespace, and an empty one means that there is no such
// material: findSrcUSDShadeMaterialPath relies on both when it asks the children.
SdfPath Scene::getUSDShadeMaterialPath(const std::string& materialID) const
{
    return m_impl->getUSDShadeMaterialPath(materialID);
}

std::string Scene::getMaterialLabel(const std::string& materialID) const
{
    return m_impl->getMaterialLabel(materialID);
}

// Passes on the reference the material manager returns, without a copy made here, so how long it
// stays valid depends on the manager.
const SdfAssetPath& Scene::getUSDTextureAssetPath(const std::string& textureID) const
{
    return m_impl->getMaterialMgr()->getAssetPath(textureID);
}

void Scene::setUSDTextureAssetPath(const std::string& textureID, const SdfAssetPath& assetPath)
{
    m_impl->getMaterialMgr()->setAssetPath(textureID, assetPath);
}

bool Scene::removeUSDTextureAssetPath(const std::string& textureID)
{
    return m_impl->getMaterialMgr()->removeAssetPath(textureID);
}

void Scene::setMaterialTagColor(const std::string& materialID, const Module::ColorRGBA& color)
{
    m_impl->getMaterialMgr()->setMaterialTagColor(materialID, color);
}

// Keyed by prim path where the overload above is keyed by material id. Both write to this scene's
// manager and leave the child scenes' managers alone.
void Scene::setMaterialTagColor(const SdfPath& primPath, const Module::ColorRGBA& color)
{
    m_impl->getMaterialMgr()->setMaterialTagColor(primPath, color);
}

// Reports the colours of this scene's manager first, then those of the scenes below. Nothing is
// merged: an id that has a colour in two managers is reported from each of them.
void Scene::forAllMaterialTagColors(
    const std::function<bool(const std::string&, const Module::ColorRGBA&)>& function) const
{
    m_impl->getMaterialMgr()->forAllMaterialTagColors(function);
    SceneWalk::eachOnce(*this, [&function](const std::shared_ptr<Scene>& child) {
        child->m_impl->getMaterialMgr()->forAllMaterialTagColors(function);
        return SceneWalk::Step::Enter;
    });
}

} // namespace Ptv::SceneGraph
