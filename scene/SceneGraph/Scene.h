#pragma once

#include "scene/SceneGraph/BitField.h"
#include "scene/SceneGraph/Entity.h"
#include "scene/SceneGraph/EntitySlots.h"
#include "scene/SceneGraph/LengthUnit.h"
#include "scene/SceneGraph/Options.h"
#include "scene/SceneGraph/SceneInfo.h"
#include "scene/SceneGraph/TimeInfo.h"
#include "scene/entities/BBox.h"
#include "scene/usdtools/USDNamespace.h"

#include "module/ColorRGBA.h"
#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/TfRefPtr.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdStage.h"
#include "platform/usd/UsdTimeCode.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Ptv::Core {
class AbstractProgressManager;
class MetadataDict;
} // namespace Ptv::Core

namespace Ptv::SceneGraph {

class MaterialDefinition;
class SceneCache;
class SceneVisitor;
struct ShaderInputValue;
struct USDMaterialInstance;

/// The scene graph over one in-memory USD stage: a flat list of entities
/// and an ordered list of child scenes, shared through `std::shared_ptr`. A
/// scene re-emits the entity signals of its whole subtree, so that a
/// listener of one scene hears about every entity below it. Material
/// lookups start at a scene and continue into its child scenes.
///
/// A child may be listed twice and a scene may be the child of several
/// scenes; a scene is never below itself. Entities are counted, numbered,
/// walked and announced once per listing of the scene holding them; the
/// other walks of the subtree enter each scene once.
///
/// A listener that throws cuts no edit of the entities or the children
/// short (`addEntity` and `addEntities`, the removals, `clear`, `addScene`,
/// `removeScene`, and for a root its composition of the child into the
/// layers): every step and announcement of the edit is made as without the
/// exception, and the first exception then reaches the edit's caller. The
/// listeners of the same signal after the one that threw do not hear that
/// announcement.
class Scene : public QObject
{
    Q_OBJECT

public:
    class Impl;

    /// The layers of a root scene, each a scene of its own; 7 names none.
    enum LayerID : int
    {
        LayersLayer = 0,
        GeoLayer = 1,
        MaterialLayer = 2,
        LightLayer = 3,
        CameraLayer = 4,
        RenderLayer = 5,
        AssemblyLayer = 6,
        UndefinedLayer = 7
    };

    /// What `parameterChanged` announces.
    enum ParameterID : int
    {
        MetersPerUnit = 0
    };

    /// Bits of the flags given to `hash`.
    enum HashFlag : unsigned int
    {
        /// Leaves out the entities holding a camera component.
        IgnoreCameraEntities = 1u
    };
    using HashFlags = Ptv::BitField<unsigned int>;

    /// The walk over the prims using a material id in the child scenes:
    /// the child, the root prefix "/root" and the prim's path in the child.
    using PrimUsingMaterialCallback =
        std::function<bool(const std::shared_ptr<Scene>& scene, const SdfPath& rootPrefix, const SdfPath& primPath)>;

    /// "layers", "geo", "material", "light", "camera", "render", "assembly",
    /// then "undefined" (also for any value outside 0 to 7).
    static const std::string& getLayerName(LayerID id);
    /// The layer of that exact name; `UndefinedLayer` for any other text.
    static LayerID getLayerID(const std::string& name);
    /// Calls the function for the layers 0 to 6 until it answers false;
    /// the last answer.
    static bool forAllLayerIDs(const std::function<bool(LayerID)>& function);

    /// A number of the framework's revision counter (shared with
    /// modification contexts): every draw is larger than the ones before,
    /// on any thread.
    static std::uint64_t drawRevision();

    /// A scene over the stage. The cache (owned from now on) lists the
    /// scene's entities; a new one is made when none is given.
    Scene(TfRefPtr<UsdStage> stage, const Options& options, SceneCache* cache = nullptr);
    /// A scene over a new default stage.
    explicit Scene(const Options& options = Options(), SceneCache* cache = nullptr);
    /// A default stage and the entity (when not null), without signal.
    explicit Scene(const Entity::SPtr& entity, const Options& options = Options(), SceneCache* cache = nullptr);
    /// A default stage and the entities, without signal.
    explicit Scene(std::vector<Entity::SPtr> entities, const Options& options = Options(),
                   SceneCache* cache = nullptr);
    ~Scene() override;

    /// A scene over a new default stage made a root: its first seven child
    /// scenes are the layer scenes, in layer order, composed into its stage.
    static std::shared_ptr<Scene> createRootScene(const Options& options = Options());
    /// Whether the scene holds root data.
    bool isRootScene() const;
    /// The layer scene of a root; null for a plain scene or `UndefinedLayer`.
    std::shared_ptr<Scene> getLayerScene(LayerID id) const;

    const Options& getOptions() const { return m_options; }

    /// Whether the scene's meshes use UDIM tiles (false until set).
    bool isUdim() const { return m_udim; }
    void setUdim(bool udim) { m_udim = udim; }

    // Entities of this scene.

    /// Appends the entity (a null one is ignored) and announces it.
    void addEntity(const Entity::SPtr& entity);
    /// `addEntity` for each, in order.
    void addEntities(const std::vector<Entity::SPtr>& entities);
    /// Removes the entity from this scene's list, keeping the order of the
    /// others, or else from the first child scene holding it; false when no
    /// scene of the subtree holds it. An own entity is found through a table
    /// of slots kept with the list.
    bool removeEntity(const Entity::SPtr& entity);
    /// `removeEntity` for each, in order.
    void removeEntities(const std::vector<Entity::SPtr>& entities);
    /// Removes the entity at the index (which must be valid): the last
    /// entity takes its place. A listener of the announcement may edit the
    /// list: the announced entity is then taken out where it is, or not at
    /// all when the listener removed it.
    void removeEntityAt(size_t index);
    /// Removes the entities there when it begins, from the last to the
    /// first, then the child scenes there when it begins, from the first to
    /// the last; what listeners add meanwhile stays.
    void clear();
    const std::vector<Entity::SPtr>& getEntities() const;
    /// The first entity of that exact name in the recursive walk; null for
    /// an empty name.
    Entity::SPtr findEntityByName(const QString& name) const;
    /// Calls the function on each own entity, then (when recursive) on the
    /// subtree of each child scene, until it answers false.
    bool forAllEntities(const std::function<bool(const Entity::SPtr&)>& function, bool recursive) const;

    // Child scenes.

    /// Appends the child and forwards its entity signals; then announces
    /// every entity of its subtree. A null child, this scene itself and a
    /// scene holding this one in its subtree are refused. The steps stop
    /// once a listener took the new listing out again.
    void addScene(const std::shared_ptr<Scene>& child);
    /// Takes the earliest listing of a direct child out, announcing the
    /// removal of every entity of its subtree; anything else is ignored.
    /// Nothing is taken out when a listener of the announcements took that
    /// listing out already.
    void removeScene(const std::shared_ptr<Scene>& child);
    /// Calls the function on each direct child scene until it answers false.
    bool forAllScenes(const std::function<bool(const std::shared_ptr<Scene>&)>& function) const;
    const std::vector<std::shared_ptr<Scene>>& getScenes() const;

    // The USD side.

    const TfRefPtr<UsdStage>& getUSDStage() const;
    Ptv::Core::MetadataDict* getMetadata() const { return m_metadata.data(); }
    double getMetersPerUnit() const;
    /// False for a value that is not positive; announces `MetersPerUnit`
    /// when the value changes.
    bool setMetersPerUnit(double value);
    /// The bounds of the stage's geometry at the time, kept in the scene.
    const Maths::BBox& computeBounds(UsdTimeCode time);
    /// The same, without storing it.
    Maths::BBox computeBBox(UsdTimeCode time) const;
    /// The scene's information at the time, computed on first request and
    /// kept per time code until a child scene comes or goes or the stage
    /// changes.
    const SceneInfo& getSceneInfo(UsdTimeCode time = UsdTimeCode::Default());
    /// Keeps a record a scene reader computed as the information at the time.
    void setSceneInfo(const SceneInfo& info, UsdTimeCode time = UsdTimeCode::Default());

    // Revisions, hashes and cached lists.

    /// Installs the cache (a new one when null) and deletes the former one.
    void setSceneCache(SceneCache* cache);
    /// The entity hashes of the subtree combined in walk order; 0 without
    /// entities.
    std::uint64_t hash(HashFlags flags = HashFlags()) const;
    /// Changes with the entity and child lists and with every stage change.
    std::uint64_t getVersionHash() const;
    /// Changes whenever the entity list or the child list changes.
    std::uint64_t getRevision() const { return m_revision; }
    /// The largest revision of the subtree: it changes whenever a scene of
    /// the subtree changes its entity or child list. Kept, and made again
    /// from the scenes below that changed.
    std::uint64_t getSubtreeRevision() const;
    /// Draws a new revision, so that every cached list is built again.
    std::uint64_t advanceRevision();
    const std::vector<Entity::SPtr>& getLightEntities() const;
    const std::vector<Entity::SPtr>& getCameraEntities() const;
    const std::vector<Entity::SPtr>& getEnvironmentEntities() const;
    const std::vector<Entity::SPtr>& getMeshEntities() const;

    // Entities by flat index (own entities, then each child's subtree).

    /// The entity at the index of the subtree; null past its end.
    const Entity::SPtr& getEntityAt(size_t index) const;
    /// The entities of the subtree; kept per scene, and counted again for
    /// the scenes whose subtree changed.
    size_t getEntityCount() const;

    // Entities and prims of a root scene (empty answers on a plain scene).

    Entity::SPtr getEntityForUSDPrimPath(const SdfPath& path) const;
    UsdPrim getUSDPrimForEntity(const Entity::SPtr& entity) const;
    SdfPath getUSDPrimPathForEntity(const Entity::SPtr& entity) const;

    // Stage queries.

    void forAllUSDGeomPrims(const std::function<bool(const UsdPrim&)>& function) const;
    bool hasUSDGeomGprim() const;
    /// The union of the bounds of the prims at the paths (empty boxes left
    /// out).
    Maths::BBox computePrimsBounds(UsdTimeCode time, const std::vector<SdfPath>& paths);
    LengthUnit getLengthUnit() const;
    /// Takes the other scene's metres per unit and time-code range; false
    /// for a null scene.
    bool copyUSDStageMetadataFrom(const std::shared_ptr<Scene>& other);
    /// Walks the scene and its subtree with the visitor, each scene once
    /// (one listed twice or under two parents is not entered again).
    bool accept(SceneVisitor& visitor);

    // Layers and export.

    /// The root layer of every direct child as text, each after a line of
    /// 69 "=" and its header "[n] <layer name>".
    std::string exportWithLayersToString() const;

    // Material instances and overrides of a root scene (nothing on a plain
    // scene).

    /// Stores the instance under the id and overrides the material of every
    /// prim using the id with it.
    void addUSDMaterialInstance(const std::string& materialID, USDMaterialInstance instance,
                                const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress);
    /// Removes the id's overrides and its instance; false without one.
    bool removeUSDMaterialInstance(const std::string& materialID);
    bool setUSDMaterialInstanceInputValue(const std::string& instanceID, const std::string& inputName,
                                          const ShaderInputValue& value);
    bool hasUSDMaterialInstance(const std::string& materialID) const;
    void forAllUSDMaterialInstances(const std::function<bool(const std::string&, USDMaterialInstance&)>& function);
    std::optional<std::string> getUSDMaterialInstanceID(const SdfPath& instancePath) const;
    std::optional<UsdShadeMaterial> findUSDMaterialInstanceMaterial(const std::string& instanceID) const;
    /// Overrides the prims using the material id with the instance of the
    /// other id; false when that instance has no material.
    bool overrideMaterialWithUSDMaterialInstance(const std::string& materialID, const std::string& instanceID,
                                                 const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress);

    // Material lookups (this scene's manager first, then the child scenes).

    std::shared_ptr<MaterialDefinition> getMaterialDefinition(const SdfPath& primPath) const;
    std::optional<std::string> getMaterialIDAssignedToUSDPrim(const SdfPath& primPath) const;
    std::optional<Module::ColorRGBA> getMaterialTagColor(const SdfPath& primPath) const;
    /// The material a direct child records for the id, as a prim of this
    /// scene's stage.
    std::optional<UsdShadeMaterial> findSrcUSDShadeMaterialPath(const std::string& materialID) const;
    /// The material this scene's stage binds to the first prim using the id
    /// (prims bound per geometry subset are passed over).
    std::optional<UsdShadeMaterial> findUSDShadeMaterialForMaterialID(const std::string& materialID) const;
    /// Every prim of the direct child scenes using the id, until the
    /// callback answers false; always true.
    bool forAllUSDPrimsUsingMaterialInAllScenes(const std::string& materialID,
                                                const PrimUsingMaterialCallback& callback) const;
    /// The prims of this scene's own stage using the id.
    bool forAllUSDPrimsUsingMaterial(const std::string& materialID,
                                     const std::function<bool(const SdfPath&)>& function) const;
    /// The ids of this scene's manager and of the whole subtree.
    std::unordered_set<std::string> getAllMaterialIDs() const;
    /// The UsdShadeMaterial path of the id in this scene's stage (empty when
    /// the id is not recorded).
    SdfPath getUSDShadeMaterialPath(const std::string& materialID) const;
    /// The label of the id's definition; empty without one.
    std::string getMaterialLabel(const std::string& materialID) const;
    const SdfAssetPath& getUSDTextureAssetPath(const std::string& textureID) const;
    void setUSDTextureAssetPath(const std::string& textureID, const SdfAssetPath& assetPath);
    bool removeUSDTextureAssetPath(const std::string& textureID);
    void setMaterialTagColor(const std::string& materialID, const Module::ColorRGBA& color);
    void setMaterialTagColor(const SdfPath& primPath, const Module::ColorRGBA& color);
    /// This scene's tag colours, then those of every scene below it (each
    /// once), whatever the function answers.
    void forAllMaterialTagColors(const std::function<bool(const std::string&, const Module::ColorRGBA&)>& function) const;

    Impl& getImpl() { return *m_impl; }
    const Impl& getImpl() const { return *m_impl; }

Q_SIGNALS:
    void entityAdded(Entity::SPtr);
    void entityAboutToBeRemoved(Entity::SPtr);
    void entityRemoved(Entity::SPtr);
    void parameterChanged(Ptv::SceneGraph::Scene::ParameterID);

private:
    void setMaterialOverrideForAllUSDPrimsWithMaterialID(
        const std::string& materialID, const UsdShadeMaterial& material,
        const QSharedPointer<Ptv::Core::AbstractProgressManager>& progress);
    void removeMaterialOverrideForAllUSDPrimsWithMaterialID(const std::string& materialID);

    struct TimeCodeHash
    {
        size_t operator()(const UsdTimeCode& time) const;
    };

    void construct(TfRefPtr<UsdStage> stage, SceneCache* cache);
    /// Drops the slots removals emptied, keeping the order.
    void compactEntities() const;
    /// The same for the child scenes, whose listings learn their new slots.
    void compactChildScenes() const;
    /// Makes the table of slots, unless it is kept.
    void keepSlots() const;
    /// Drops the table, after the entities moved to other slots.
    void forgetSlots() const;
    size_t countOwnEntities() const;
    /// Calls the function on each own entity until it answers false.
    bool forOwnEntities(const std::function<bool(const Entity::SPtr&)>& function) const;
    /// Announces the removal, then takes the entity out of its first slot
    /// (false when a listener took it out, or ended this scene).
    bool removeOwnEntity(const Entity::SPtr& entity);
    /// Whether the entity left the own list; no value when the list does
    /// not hold it.
    std::optional<bool> removeFromOwnEntities(const Entity::SPtr& entity);
    bool removeFromChildScenes(const Entity::SPtr& entity);
    bool holdsInSubtree(const Scene* scene) const;
    /// A new revision, and every scene above told that its subtree changed.
    void drawOwnRevision();
    void markSubtreeChanged();
    /// How often the parent lists this scene.
    size_t listingsIn(const Scene& parent) const;
    /// Whether the parent still lists this scene under the serial its
    /// listing was given.
    bool keepsListing(const Scene& parent, std::uint64_t serial) const;
    /// Lets the scenes go one after another: one ending while another is
    /// let go here waits its turn, so that a chain of scenes ends in a loop
    /// rather than in as many nested destructor calls.
    static void releaseScenes(std::vector<std::shared_ptr<Scene>> scenes);
    void connectForwarding(const std::shared_ptr<Scene>& child);
    void forgetStaleCaches();
    /// Announces the entities of the child's subtree as they are now, one
    /// by one while `goOn` holds. With `whileHeld`, an entity that left the
    /// subtree meanwhile (its removal announced already) is passed over.
    void emitForSubtree(const std::shared_ptr<Scene>& child, void (Scene::*signal)(Entity::SPtr),
                        const std::function<bool()>& goOn, bool whileHeld);

    std::unique_ptr<Impl> m_impl;
    /// Own entities; the slots of removed ones are null until the list is
    /// read whole (`getEntities`, an index), or until they outnumber the
    /// others.
    mutable std::vector<Entity::SPtr> m_entities;
    mutable size_t m_removedSlots = 0;
    /// The first slot of each own entity and how often the list holds it,
    /// kept from its first use until the entities move to other slots.
    mutable EntitySlots m_slots;
    mutable bool m_slotsKept = false;
    /// Child scenes; the slots of removed ones are null until the list is
    /// read whole, or until they outnumber the others.
    mutable std::vector<std::shared_ptr<Scene>> m_childScenes;
    mutable size_t m_removedChildren = 0;
    /// A scene listing this one as a child, held weakly, with a serial and
    /// the slot in its list of each listing, the earliest first (a removal
    /// takes the earliest listing).
    struct ParentListing
    {
        QPointer<Scene> scene;
        std::deque<std::uint64_t> serials;
        std::deque<size_t> slots;
    };
    /// The scenes listing this one, each of which takes itself out on its
    /// way out.
    std::unordered_map<const Scene*, ParentListing> m_parents;
    std::unique_ptr<SceneCache> m_sceneCache;
    std::uint64_t m_revision = 0;
    /// The largest revision of the subtree, while `m_subtreeChanged` is
    /// false. A scene marked changed has every scene above it marked.
    mutable std::uint64_t m_subtreeRevision = 0;
    mutable bool m_subtreeChanged = false;
    Maths::BBox m_bounds;
    QSharedPointer<Ptv::Core::MetadataDict> m_metadata;
    Options m_options;
    std::unordered_map<UsdTimeCode, SceneInfo, TimeCodeHash> m_sceneInfoCache;
    /// The stage change count the kept information was computed at.
    std::uint64_t m_sceneInfoStageChange = 0;
    bool m_udim = false;
};

/// The "layer_name" of the scene's metadata; empty when it has none.
std::string getSceneLayerName(const std::shared_ptr<Scene>& scene);
QString getSceneLayerNameAsQString(const std::shared_ptr<Scene>& scene);
void setSceneLayerName(const std::shared_ptr<Scene>& scene, const std::string& name);
void setSceneLayerName(const std::shared_ptr<Scene>& scene, const QString& name);
Scene::LayerID getSceneLayerID(const std::shared_ptr<Scene>& scene);

/// The time settings of the scene's stage, else of its first direct child
/// whose stage has them.
std::optional<TimeInfo> getTimeInfo(const Scene& scene);

/// The id with "-srgb" appended when `srgb` is set (also to an id that
/// already ends so).
std::string getSRGBTextureID(const std::string& textureID, bool srgb);

} // namespace Ptv::SceneGraph

Q_DECLARE_METATYPE(Ptv::SceneGraph::Scene::ParameterID)
Q_DECLARE_METATYPE(Ptv::SceneGraph::Entity::SPtr)
