#include "scene/sync/USDPrimSyncManager.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/entities/ComponentHash.h"
#include "scene/sync/EntityPrimPath.h"
#include "scene/sync/USDMaterialMgr.h"
#include "scene/sync/USDPrimPathNames.h"
#include "scene/sync/USDPrimSync.h"
#include "scene/sync/USDPrimSyncAmbientLight.h"
#include "scene/sync/USDPrimSyncCamera.h"
#include "scene/sync/USDPrimSyncEnvironment.h"
#include "scene/sync/USDPrimSyncGeomMesh.h"
#include "scene/sync/USDPrimSyncPointLight.h"

#include "core/LifeGuard.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace Ptv::SceneGraph {

namespace {

enum class SyncLayer
{
    Light,
    Camera,
    Assembly
};

/// One row of the kind table: the test, the layer written to and whether
/// the naming stage (assembly) must exist.
struct SyncKind
{
    bool (Entity::*test)() const;
    SyncLayer layer;
    bool needsAssembly;
    bool uniqueName;
    std::unique_ptr<USDPrimSync> (*make)(TfRefPtr<UsdStage>, TfRefPtr<UsdStage>, const TfRefPtr<UsdStage>&,
                                         std::shared_ptr<USDMaterialMgr>, const Entity::SPtr&, const SdfPath&, bool,
                                         USDPrimPathNames*);
};

template <class Sync>
std::unique_ptr<USDPrimSync> makeSyncOfKind(TfRefPtr<UsdStage> sceneStage, TfRefPtr<UsdStage> layerStage,
                                            const TfRefPtr<UsdStage>& namingStage,
                                            std::shared_ptr<USDMaterialMgr> materialMgr, const Entity::SPtr& entity,
                                            const SdfPath& parentPath, bool uniqueName, USDPrimPathNames* names)
{
    return std::make_unique<Sync>(std::move(sceneStage), std::move(layerStage), namingStage, std::move(materialMgr),
                                  entity, parentPath, uniqueName, names);
}

const std::array<SyncKind, 5>& syncKinds()
{
    static const std::array<SyncKind, 5> kinds{{
        {&Entity::isEnvironment, SyncLayer::Light, false, true, &makeSyncOfKind<USDPrimSyncEnvironment>},
        {&Entity::isPointLight, SyncLayer::Light, true, true, &makeSyncOfKind<USDPrimSyncPointLight>},
        {&Entity::isAmbientLight, SyncLayer::Light, true, true, &makeSyncOfKind<USDPrimSyncAmbientLight>},
        {&Entity::isCamera, SyncLayer::Camera, true, true, &makeSyncOfKind<USDPrimSyncCamera>},
        {&Entity::isMesh, SyncLayer::Assembly, true, false, &makeSyncOfKind<USDPrimSyncGeomMesh>},
    }};
    return kinds;
}

} // namespace

SdfPath computeUSDPrimParentPath(const Entity& entity, const TfRefPtr<UsdStage>& stage)
{
    const std::string text = getUSDPrimPath(entity);
    if (!text.empty()) {
        const SdfPath path(text);
        if (!path.IsEmpty()) {
            const SdfPath parent = path.GetParentPath();
            if (!parent.IsEmpty())
                return parent;
        }
    }
    const UsdPrim defaultPrim = stage ? stage->GetDefaultPrim() : UsdPrim();
    return defaultPrim ? defaultPrim.GetPath() : SdfPath();
}

/// The receiver of the scene connections, holding the synchronisers in
/// creation order (keyed by a running number) with tables by entity
/// address and by prim path.
class USDPrimSyncManager::Impl : public QObject
{
public:
    Impl(Scene& scene, const std::array<std::shared_ptr<Scene>, 4>& layers,
         std::shared_ptr<USDMaterialMgr> materialMgr);
    ~Impl() override;

    void addEntity(const Entity::SPtr& entity);
    bool removeEntity(const Entity::SPtr& entity);
    /// The synchroniser of the live entity; one met with its entity dead is
    /// dropped.
    USDPrimSync* findSync(const Entity* entity);
    Entity::SPtr findEntity(const SdfPath& path);
    void onSceneParameterChanged(Scene::ParameterID id);
    size_t size() const { return m_syncs.size(); }

private:
    TfRefPtr<UsdStage> layerStage(SyncLayer layer) const;
    /// The names of the naming stage, made anew when that stage changed.
    USDPrimPathNames* namesOf(const TfRefPtr<UsdStage>& naming);
    /// Whether a filed synchroniser authors the prim of one not filed (one
    /// being dropped, or one that was never filed).
    bool isPrimShared(const USDPrimSync& sync) const;
    /// Takes the synchroniser out of every table, then destroys it (its
    /// destruction may reach back into the manager).
    void drop(std::uint64_t key);

    /// The root scene, held weakly: it may end before the layers.
    QPointer<Scene> m_scene;
    std::weak_ptr<Scene> m_geo;
    std::weak_ptr<Scene> m_light;
    std::weak_ptr<Scene> m_camera;
    std::weak_ptr<Scene> m_assembly;
    std::shared_ptr<USDMaterialMgr> m_materialMgr;
    struct Held
    {
        std::unique_ptr<USDPrimSync> sync;
        /// The address it is filed under, kept for when the entity is gone.
        const Entity* address = nullptr;
    };

    /// A prim path on a layer stage.
    struct PrimOnStage
    {
        SdfPath path;
        const UsdStage* stage;
        bool operator==(const PrimOnStage& other) const = default;
    };
    struct PrimOnStageHash
    {
        size_t operator()(const PrimOnStage& prim) const
        {
            return size_t(hashCombine(SdfPath::Hash()(prim.path), hashPointer(prim.stage)));
        }
    };

    std::map<std::uint64_t, Held> m_syncs;
    std::unordered_map<const Entity*, std::uint64_t> m_byEntity;
    std::unordered_map<SdfPath, std::map<std::uint64_t, USDPrimSync*>, SdfPath::Hash> m_byPath;
    /// How many filed synchronisers author each prim.
    std::unordered_map<PrimOnStage, size_t, PrimOnStageHash> m_authors;
    std::uint64_t m_nextKey = 1;
    /// Unique names are claimed here, so that two entities of one name on
    /// one layer get two prims though the naming stage sees neither.
    std::unique_ptr<USDPrimPathNames> m_names;
    /// Entities whose synchroniser is being initialised, with whether a
    /// removal came meanwhile.
    std::unordered_map<const Entity*, bool> m_initializing;
};

USDPrimSyncManager::Impl::Impl(Scene& scene, const std::array<std::shared_ptr<Scene>, 4>& layers,
                               std::shared_ptr<USDMaterialMgr> materialMgr)
    : m_scene(&scene)
    , m_geo(layers[0])
    , m_light(layers[1])
    , m_camera(layers[2])
    , m_assembly(layers[3])
    , m_materialMgr(std::move(materialMgr))
{
    const std::array<Scene*, 5> watched{&scene, layers[0].get(), layers[1].get(), layers[2].get(), layers[3].get()};
    for (Scene* each : watched) {
        if (!each)
            continue;
        connect(each, &Scene::entityAdded, this, [this](Entity::SPtr entity) { addEntity(entity); });
        connect(each, &Scene::entityRemoved, this, [this](Entity::SPtr entity) { removeEntity(entity); });
        each->forAllEntities(
            [this](const Entity::SPtr& entity) {
                addEntity(entity);
                return true;
            },
            false);
    }
    connect(&scene, &Scene::parameterChanged, this,
            [this](Scene::ParameterID id) { onSceneParameterChanged(id); });
}

USDPrimSyncManager::Impl::~Impl()
{
    // First to last; each is out of the tables before it goes.
    while (!m_syncs.empty())
        drop(m_syncs.begin()->first);
}

TfRefPtr<UsdStage> USDPrimSyncManager::Impl::layerStage(SyncLayer layer) const
{
    const std::weak_ptr<Scene>& held =
        layer == SyncLayer::Light ? m_light : layer == SyncLayer::Camera ? m_camera : m_assembly;
    const std::shared_ptr<Scene> scene = held.lock();
    return scene ? scene->getUSDStage() : TfRefPtr<UsdStage>();
}

void USDPrimSyncManager::Impl::addEntity(const Entity::SPtr& entity)
{
    if (!entity || findSync(entity.get()) || m_initializing.count(entity.get()))
        return;
    const SyncKind* kind = nullptr;
    for (const SyncKind& each : syncKinds()) {
        if (((*entity).*each.test)()) {
            kind = &each;
            break;
        }
    }
    if (!kind)
        return;
    const TfRefPtr<UsdStage> sceneStage = m_scene ? m_scene->getUSDStage() : TfRefPtr<UsdStage>();
    const TfRefPtr<UsdStage> written = layerStage(kind->layer);
    const TfRefPtr<UsdStage> naming = layerStage(SyncLayer::Assembly);
    if (!sceneStage || !written || (kind->needsAssembly && !naming))
        return; // a later announcement tries again
    const SdfPath parentPath = computeUSDPrimParentPath(*entity, written);
    std::unique_ptr<USDPrimSync> sync = kind->make(sceneStage, written, naming, m_materialMgr, entity, parentPath,
                                                   kind->uniqueName, namesOf(naming));
    // Listeners reached while the prim is made may remove the entity again,
    // or end the manager (the synchroniser then goes with its prim).
    m_initializing.emplace(entity.get(), false);
    const Ptv::Core::LifeGuard alive(this);
    sync->initialize();
    if (!alive)
        return;
    const bool removedMeanwhile = m_initializing[entity.get()];
    m_initializing.erase(entity.get());
    if (removedMeanwhile || findSync(entity.get())) {
        if (isPrimShared(*sync))
            sync->leaveUSDPrim();
        return; // `sync` goes here, taking its prim unless another authors it
    }
    const std::uint64_t key = m_nextKey++;
    USDPrimSync* held = sync.get();
    m_syncs.emplace(key, Held{std::move(sync), entity.get()});
    m_byEntity[entity.get()] = key;
    m_byPath[held->getPrimPath()].emplace(key, held);
    ++m_authors[{held->getPrimPath(), held->getLayerStage().get()}];
}

bool USDPrimSyncManager::Impl::removeEntity(const Entity::SPtr& entity)
{
    if (!entity)
        return false;
    if (const auto initializing = m_initializing.find(entity.get()); initializing != m_initializing.end()) {
        initializing->second = true;
        return true;
    }
    const auto found = m_byEntity.find(entity.get());
    if (found == m_byEntity.end())
        return false;
    const auto sync = m_syncs.find(found->second);
    // A synchroniser of a dead entity at the same address goes too.
    const bool same = sync != m_syncs.end() && sync->second.sync->getEntity() == entity;
    drop(found->second);
    return same;
}

USDPrimSync* USDPrimSyncManager::Impl::findSync(const Entity* entity)
{
    const auto found = m_byEntity.find(entity);
    if (found == m_byEntity.end())
        return nullptr;
    const auto sync = m_syncs.find(found->second);
    if (sync == m_syncs.end())
        return nullptr;
    const Entity::SPtr held = sync->second.sync->getEntity();
    if (held.get() == entity)
        return sync->second.sync.get();
    if (!held)
        drop(found->second);
    return nullptr;
}

Entity::SPtr USDPrimSyncManager::Impl::findEntity(const SdfPath& path)
{
    for (;;) {
        const auto found = m_byPath.find(path);
        if (found == m_byPath.end() || found->second.empty())
            return nullptr;
        const auto first = found->second.begin();
        if (Entity::SPtr entity = first->second->getEntity())
            return entity;
        drop(first->first);
    }
}

void USDPrimSyncManager::Impl::drop(std::uint64_t key)
{
    const auto found = m_syncs.find(key);
    if (found == m_syncs.end())
        return;
    std::unique_ptr<USDPrimSync> sync = std::move(found->second.sync);
    const Entity* address = found->second.address;
    m_syncs.erase(found);
    if (const auto entry = m_byEntity.find(address); entry != m_byEntity.end() && entry->second == key)
        m_byEntity.erase(entry);
    if (const auto paths = m_byPath.find(sync->getPrimPath()); paths != m_byPath.end()) {
        paths->second.erase(key);
        if (paths->second.empty())
            m_byPath.erase(paths);
    }
    if (const auto authors = m_authors.find({sync->getPrimPath(), sync->getLayerStage().get()});
        authors != m_authors.end() && --authors->second == 0)
        m_authors.erase(authors);
    // Two mesh entities of one name under one parent share their prim: it
    // goes with the last of them.
    if (isPrimShared(*sync))
        sync->leaveUSDPrim();
    sync.reset();
}

USDPrimPathNames* USDPrimSyncManager::Impl::namesOf(const TfRefPtr<UsdStage>& naming)
{
    if (!naming)
        return nullptr;
    if (!m_names || m_names->getStage() != TfWeakPtr<UsdStage>(naming))
        m_names = std::make_unique<USDPrimPathNames>(naming);
    return m_names.get();
}

bool USDPrimSyncManager::Impl::isPrimShared(const USDPrimSync& sync) const
{
    return m_authors.count({sync.getPrimPath(), sync.getLayerStage().get()}) > 0;
}

void USDPrimSyncManager::Impl::onSceneParameterChanged(Scene::ParameterID id)
{
    if (id != Scene::MetersPerUnit)
        return;
    // Keys first: a push may reach listeners that add or remove entities.
    std::vector<std::uint64_t> keys;
    keys.reserve(m_syncs.size());
    for (const auto& [key, sync] : m_syncs)
        keys.push_back(key);
    const Ptv::Core::LifeGuard alive(this);
    for (const std::uint64_t key : keys) {
        if (!alive)
            return;
        const auto found = m_syncs.find(key);
        if (found != m_syncs.end())
            found->second.sync->updateAll();
    }
}

USDPrimSyncManager::USDPrimSyncManager(Scene& scene, const std::shared_ptr<Scene>& geo,
                                       const std::shared_ptr<Scene>& light, const std::shared_ptr<Scene>& camera,
                                       const std::shared_ptr<Scene>& assembly,
                                       std::shared_ptr<USDMaterialMgr> materialMgr)
    : m_impl(std::make_unique<Impl>(scene, std::array<std::shared_ptr<Scene>, 4>{geo, light, camera, assembly},
                                    std::move(materialMgr)))
{
}

USDPrimSyncManager::~USDPrimSyncManager() = default;

Entity::SPtr USDPrimSyncManager::findEntity(const SdfPath& path) const
{
    return m_impl->findEntity(path);
}

UsdPrim USDPrimSyncManager::findUSDPrim(const Entity::SPtr& entity) const
{
    const USDPrimSync* sync = entity ? m_impl->findSync(entity.get()) : nullptr;
    return sync ? sync->getPrim() : UsdPrim();
}

SdfPath USDPrimSyncManager::findUSDPrimPath(const Entity::SPtr& entity) const
{
    const USDPrimSync* sync = entity ? m_impl->findSync(entity.get()) : nullptr;
    return sync ? sync->getPrimPath() : SdfPath();
}

size_t USDPrimSyncManager::getSyncCount() const
{
    return m_impl->size();
}

} // namespace Ptv::SceneGraph
