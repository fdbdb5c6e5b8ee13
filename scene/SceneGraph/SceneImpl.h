#pragma once

#include "scene/SceneGraph/RootSceneData.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/sync/USDMaterialMgr.h"
#include "scene/usdtools/USDStageModificationHandler.h"

#include "platform/usd/UsdGeomBBoxCache.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Ptv::SceneGraph {

/// The USD side of a scene: its stage with the count of the stage's
/// changes, the stage's material manager and the bounding-box cache, and
/// the material lookups that continue into the child scenes.
///
/// A root scene adds its root data here; the hooks that `Scene::addScene`
/// and `Scene::removeScene` call for it are empty while no root scene is
/// set up.
class Scene::Impl
{
public:
    Impl(Scene& owner, TfRefPtr<UsdStage> stage);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    Scene& getOwner() const { return *m_owner; }
    const TfRefPtr<UsdStage>& getStage() const { return m_stage; }
    std::uint64_t getStageChangeCount() const { return m_stageChangeCount; }
    const std::shared_ptr<USDMaterialMgr>& getMaterialMgr() const { return m_materialMgr; }

    /// Gives an unnamed child the next generated name, scene1, scene2, ...
    void nameChildScene(const std::shared_ptr<Scene>& child);

    // Hooks of a root scene, in the order the scene runs them.

    /// After the child was listed; each step runs while `listed` holds
    /// (a listener may take the child out again, or end the owner).
    void onChildSceneAdded(const std::shared_ptr<Scene>& child, const std::function<bool()>& listed);
    /// While the child is still listed, after its entities were announced.
    void onChildSceneAboutToBeRemoved(const std::shared_ptr<Scene>& child);
    /// After the child left the list (once: it may still be listed).
    void onChildSceneRemoved(const std::shared_ptr<Scene>& child);
    /// How often the child is listed.
    size_t countListings(const std::shared_ptr<Scene>& child) const;

    // Root scenes.

    /// Makes the owner a root: new root data (a former record is destroyed
    /// first), set up with the owner's layers.
    void initializeRootScene();
    /// Null on a plain scene.
    RootSceneData* getRootData() const { return m_rootData.get(); }
    /// Removes the overrides in "layers" of the child's prims, id by id.
    void removeMaterialOverridesForScene(const std::shared_ptr<Scene>& child);

    // Entity count of the subtree, kept while no scene of it changes.

    size_t getEntityCount() const;
    /// The child listing whose entities hold the index among those below
    /// the own ones, found by halves in the kept counts, with the index
    /// made that child's; null past the subtree.
    const Scene* findChildHolding(size_t& index) const;

    // Bounds.

    /// The bounds of the stage at the time through the kept cache, which is
    /// re-timed, and made anew after a stage change.
    Maths::BBox computeBounds(UsdTimeCode time);
    /// The union of the prims' bounds through the same cache.
    Maths::BBox computePrimsBounds(UsdTimeCode time, const std::vector<SdfPath>& paths);
    void dropBBoxCache();

    // Material lookups.

    std::shared_ptr<MaterialDefinition> getMaterialDefinition(const SdfPath& primPath) const;
    std::optional<std::string> getMaterialIDAssignedToUSDPrim(const SdfPath& primPath) const;
    std::optional<Module::ColorRGBA> getMaterialTagColor(const SdfPath& primPath) const;
    bool forAllUSDPrimsUsingMaterial(const std::string& materialID,
                                     const std::function<bool(const SdfPath&)>& function) const;
    /// Adds the ids of this scene's own manager.
    void collectMaterialIDs(std::unordered_set<std::string>& materialIDs) const;
    SdfPath getUSDShadeMaterialPath(const std::string& materialID) const;
    std::string getMaterialLabel(const std::string& materialID) const;

    /// The path of this scene's namespace in the child's (from this stage's
    /// default prim to the child stage's).
    SdfPath toChildPath(const Scene& child, const SdfPath& path) const;
    /// The path of the child's namespace in this scene's.
    SdfPath fromChildPath(const Scene& child, const SdfPath& path) const;

private:
    /// Whether the kept count is that of the subtree as it is.
    bool isEntityCountCurrent() const;
    /// Counts the own entities and adds the kept counts of the child
    /// scenes, once per listing.
    void countEntities() const;

    /// The kept cache at the time; null without stage.
    UsdGeomBBoxCache* getBBoxCache(UsdTimeCode time);

    /// The first non-empty answer of this scene's manager, then of each
    /// child's Impl asked with the path translated.
    template <class Result, class Ask>
    Result askSubtree(const SdfPath& primPath, const Ask& ask) const;

    Scene* m_owner;
    std::uint64_t m_childNameCounter = 0;
    std::uint64_t m_stageChangeCount = 0;
    TfRefPtr<UsdStage> m_stage;
    std::shared_ptr<USDMaterialMgr> m_materialMgr;
    std::unique_ptr<USDTools::USDStageModificationHandler> m_stageModificationHandler;
    std::unique_ptr<UsdGeomBBoxCache> m_bboxCache;
    /// The stage change count the bounding-box cache was made at.
    std::uint64_t m_bboxStageChange = 0;
    mutable std::uint64_t m_entityCount = 0;
    mutable std::uint64_t m_entityCountRevision = 0;
    /// The entities of the child listings so far, listing by listing,
    /// kept with the count.
    mutable std::vector<size_t> m_childCountEnds;
    /// Last, so that it goes first: its synchronisers still write into the
    /// stages while they go.
    std::unique_ptr<RootSceneData> m_rootData;
};

} // namespace Ptv::SceneGraph
