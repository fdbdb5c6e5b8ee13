#pragma once

#include "scene/SceneGraph/ChildPrimIndex.h"
#include "scene/SceneGraph/Options.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/sync/USDRootPrimNames.h"
#include "scene/usdtools/USDNamespace.h"

#include "core/LifeMark.h"

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfRefPtr.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdStage.h"

#include <QSharedPointer>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Ptv::Core {
class AbstractProgressManager;
}

namespace Ptv::SceneGraph {

class USDMaterialInstanceMgr;
class USDMaterialMgr;
class USDPrimSyncManager;

/// What makes a scene a root: its seven layer scenes, composed into its
/// stage ("layers" as a payload of the default prim, the others sublayers
/// of "layers", every other child scene a reference in "assembly"), the
/// material instances used as overrides (over the "material" layer), and
/// the synchronisation of entities into the layer stages. The mesh entities
/// of every other child scene live in "geo".
class RootSceneData
{
public:
    /// Makes the seven layer scenes.
    explicit RootSceneData(const Options& options);
    /// The synchronisation first, then the override store, then the layers
    /// from the last to the first.
    ~RootSceneData();
    RootSceneData(const RootSceneData&) = delete;
    RootSceneData& operator=(const RootSceneData&) = delete;

    /// Keeps the root's stage, makes the synchronisation (a former one is
    /// destroyed first: it would remove prims its successor defines at the
    /// same paths) and adds the seven layers to the root in layer order.
    void initialize(Scene& scene, const std::shared_ptr<USDMaterialMgr>& materialMgr);

    bool isLayerScene(const std::shared_ptr<Scene>& scene) const;
    const std::shared_ptr<Scene>& getLayerScene(Scene::LayerID id) const;
    const TfRefPtr<UsdStage>& getRootStage() const { return m_rootStage; }
    USDMaterialInstanceMgr& getMaterialOverrides() const { return *m_materialOverrides; }
    /// Null before `initialize`.
    USDPrimSyncManager* getPrimSyncManager() const { return m_primSyncManager.get(); }

    /// Mesh entities in "geo" for each mesh of a child that is no layer,
    /// kept for that listing of the child, added one by one while `listed`
    /// holds (a listener of an addition may take the child out again).
    void createEntities(const std::shared_ptr<Scene>& scene, const std::function<bool()>& listed);
    /// Takes out of "geo" the mesh entities made for the child's earliest
    /// listing still kept: those made for it, whatever meshes its stage
    /// holds now, and no other child's of the same paths.
    void removeEntities(const std::shared_ptr<Scene>& scene);
    /// Wires the child into the composition, or out of it.
    void attachScene(const std::shared_ptr<Scene>& child);
    void detachScene(const std::shared_ptr<Scene>& child);
    /// Removes the untyped overs the removed child leaves on the root stage
    /// at its prims' paths.
    void pruneUntypedOverPrims(const std::shared_ptr<Scene>& scene);

    /// Binds the material to the prim at the root path, through an over in
    /// "layers", and prepares the mesh behind it.
    void setMaterialOverride(const UsdShadeMaterial& material, const SdfPath& rootPrefix, const SdfPath& rootPath,
                             bool force, const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress);
    /// Removes what the removed child left below "/root" in "layers" and
    /// "assembly".
    void removeOverrides(const std::shared_ptr<Scene>& child);

    /// Whether a child of the root other than the removed one has a prim at
    /// the path of the root's namespace (the child's default prim at
    /// "/root"), through the index of the children's prims.
    bool isSharedWithOtherChild(const Scene* removed, const SdfPath& rootPath);

    /// Where the prim at the child's path stands in the root's namespace:
    /// a Y-up child with a default prim has that prim at "/root", any other
    /// child its root prims below it, each under the name the root gave it
    /// (its own, or one of its own when another child's root prim of that
    /// name was there first).
    SdfPath toRootPath(const Scene& child, const SdfPath& childPath) const;
    /// The child's path of the prim at the root path; empty when the child
    /// composes nothing there.
    SdfPath toChildPath(const Scene& child, const SdfPath& rootPath) const;

private:
    /// The names the root prims of a child composed root prim by root prim
    /// get below "/root": their own unless another child has a root prim
    /// there under that name, then the first free "<name>_<n>". The names
    /// the child was given before are kept when still free.
    /// A child composed whole (Y up with a default prim) keeps the names of
    /// its default prim's children: they are held from the others.
    /// The children composed root prim by root prim that held one of the
    /// names a child composed whole takes are added to `displaced`.
    USDRootPrimNames chooseRootPrimNames(const Scene& child, std::vector<const Scene*>* displaced = nullptr);
    /// Moves a child composed root prim by root prim whose names a child
    /// composed whole took to names of its own: its reference, the prims
    /// the root knows of it and its mesh entities follow.
    void giveWay(const Scene& other);
    /// The names below "/root" the child held are free for the others.
    void releaseRootPrimNames(const Scene& child);
    const USDRootPrimNames& rootPrimNamesOf(const Scene& child) const;

    TfRefPtr<UsdStage> m_rootStage;
    std::array<std::shared_ptr<Scene>, 7> m_layerScenes;
    std::unique_ptr<USDMaterialInstanceMgr> m_materialOverrides;
    std::unique_ptr<USDPrimSyncManager> m_primSyncManager;
    /// The prims of the plain children, kept as they are attached and
    /// detached.
    ChildPrimIndex m_childPrims;
    /// Whether the meshes behind material overrides are always prepared.
    bool m_forceMeshPreparation;
    /// The plain children attached, held weakly.
    std::unordered_map<const Scene*, std::weak_ptr<Scene>> m_plainChildren;
    /// The mesh entities made for each listing of a plain child, the
    /// earliest listing first; held weakly, as "geo" holds them.
    std::unordered_map<const Scene*, std::deque<std::vector<std::weak_ptr<Entity>>>> m_meshEntities;
    /// The names each child composed root prim by root prim has its root
    /// prims under, kept from its attachment to the end of its removal.
    std::unordered_map<const Scene*, USDRootPrimNames> m_rootPrimNames;
    /// The names of the default prims' children of the attached children
    /// composed whole.
    std::unordered_map<const Scene*, std::vector<TfToken>> m_wholeChildNames;
    /// Which attached child has a prim under each name below "/root".
    std::unordered_map<TfToken, const Scene*, TfToken::HashFunctor> m_rootNameHolders;
    /// The next suffix to try for a name taken.
    std::unordered_map<TfToken, size_t, TfToken::HashFunctor> m_nextRootNameSuffix;
    /// Tells the loops that edit stages or layers whether a listener they
    /// reached ended the root.
    Ptv::Core::LifeMark m_life;
};

/// A layer scene: a scene over a new default stage whose only prim is the
/// untyped over "/root", its default prim, named after the layer.
std::shared_ptr<Scene> createLayerScene(const std::string& name, const Options& options);
/// Removes the stage's default prim, when it has one.
void removeDefaultUSDPrim(const TfRefPtr<UsdStage>& stage);
/// Removes the default prim and makes an untyped over at the path the new
/// default prim.
void setOverUSDDefaultPrim(const TfRefPtr<UsdStage>& stage, const SdfPath& path);

} // namespace Ptv::SceneGraph
