#include "scene/SceneGraph/Scene.h"

#include "scene/SceneGraph/SceneCachesLock.h"
#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/SceneGraph/SceneImpl.h"
#include "scene/SceneGraph/SceneInfoComputation.h"
#include "scene/entities/ComponentHash.h"
#include "scene/sync/SceneCache.h"
#include "scene/sync/USDStageSettings.h"

#include "core/FirstFailure.h"
#include "core/LifeGuard.h"
#include "core/Log.h"
#include "core/MetadataDict.h"
#include "data/ModificationContext.h"

#include "platform/usd/UsdGeomMetrics.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace Ptv::SceneGraph {

namespace {

void registerSceneMetaTypes()
{
    static std::atomic<bool> registered{false};
    if (registered.exchange(true))
        return;
    qRegisterMetaType<Entity::SPtr>();
    qRegisterMetaType<Entity::SPtr>("Entity::SPtr");
    qRegisterMetaType<Scene::ParameterID>("Ptv::SceneGraph::Scene::ParameterID");
}

const std::array<std::string, 8>& layerNames()
{
    static const std::array<std::string, 8> names{"layers", "geo",    "material", "light",
                                                  "camera", "render", "assembly", "undefined"};
    return names;
}

const QString& layerNameKey()
{
    static const QString key = QStringLiteral("layer_name");
    return key;
}

} // namespace

const std::string& Scene::getLayerName(LayerID id)
{
    const auto index = static_cast<int>(id);
    return layerNames()[index >= 0 && index < 8 ? std::size_t(index) : 7];
}

Scene::LayerID Scene::getLayerID(const std::string& name)
{
    LayerID found = UndefinedLayer;
    if (name.empty())
        return found;
    forAllLayerIDs([&](LayerID id) {
        if (getLayerName(id) != name)
            return true;
        found = id;
        return false;
    });
    return found;
}

bool Scene::forAllLayerIDs(const std::function<bool(LayerID)>& function)
{
    bool result = true;
    for (int id = LayersLayer; id <= AssemblyLayer; ++id) {
        result = function(LayerID(id));
        if (!result)
            break;
    }
    return result;
}

std::uint64_t Scene::drawRevision()
{
    return Ptv::Data::ModificationContext::drawModificationNumber();
}

size_t Scene::TimeCodeHash::operator()(const UsdTimeCode& time) const
{
    // Every default time code is one key; 0.0 and -0.0 are one key too.
    return time.IsDefault() ? size_t(0x9e3779b97f4a7c15ull) : std::hash<double>()(time.GetValue());
}

Scene::Scene(TfRefPtr<UsdStage> stage, const Options& options, SceneCache* cache)
    : QObject(nullptr)
    , m_options(options)
{
    construct(std::move(stage), cache);
}

Scene::Scene(const Options& options, SceneCache* cache)
    : Scene(createDefaultUSDStage(), options, cache)
{
}

Scene::Scene(const Entity::SPtr& entity, const Options& options, SceneCache* cache)
    : Scene(createDefaultUSDStage(), options, cache)
{
    if (entity)
        m_entities.push_back(entity);
}

Scene::Scene(std::vector<Entity::SPtr> entities, const Options& options, SceneCache* cache)
    : Scene(createDefaultUSDStage(), options, cache)
{
    m_entities = std::move(entities);
    if (m_entities.capacity() < 100)
        m_entities.reserve(100);
}

void Scene::construct(TfRefPtr<UsdStage> stage, SceneCache* cache)
{
    m_revision = drawRevision();
    m_subtreeRevision = m_revision;
    m_metadata = QSharedPointer<Ptv::Core::MetadataDict>(new Ptv::Core::MetadataDict());
    m_impl = std::make_unique<Impl>(*this, std::move(stage));
    registerSceneMetaTypes();
    if (m_entities.capacity() < 100)
        m_entities.reserve(100);
    setSceneCache(cache);
}

Scene::~Scene()
{
    // The cache lists entities of this scene: it goes first.
    m_sceneInfoCache.clear();
    m_sceneCache.reset();
    // The emptied slots of removed children are null: nothing to let go.
    for (const std::shared_ptr<Scene>& child : m_childScenes) {
        if (child)
            child->m_parents.erase(this);
    }
    releaseScenes(std::move(m_childScenes));
}

// Entities.

void Scene::addEntity(const Entity::SPtr& entity)
{
    if (!entity)
        return;
    m_entities.push_back(entity);
    if (m_slotsKept)
        m_slots.addListing(entity.get(), m_entities.size() - 1);
    drawOwnRevision();
    Q_EMIT entityAdded(entity);
}

void Scene::addEntities(const std::vector<Entity::SPtr>& entities)
{
    // A copy: the list given may be this scene's own, and a listener may
    // end the scene.
    const std::vector<Entity::SPtr> added = entities;
    const Ptv::Core::LifeGuard alive(this);
    Ptv::Core::FirstFailure failure;
    for (const Entity::SPtr& entity : added) {
        if (!alive)
            break;
        failure.run([&] { addEntity(entity); });
    }
    failure.rethrow();
}

void Scene::compactEntities() const
{
    const SceneCachesLock lock;
    if (m_removedSlots == 0)
        return;
    std::erase(m_entities, nullptr);
    m_removedSlots = 0;
    forgetSlots();
}

void Scene::keepSlots() const
{
    if (m_slotsKept)
        return;
    m_slots.reset(m_entities.size() - m_removedSlots);
    for (size_t i = 0; i < m_entities.size(); ++i)
        m_slots.addListing(m_entities[i].get(), i);
    m_slotsKept = true;
}

void Scene::forgetSlots() const
{
    // The table goes with its records: a list emptied keeps no cells for
    // the entities it held.
    m_slots.release();
    m_slotsKept = false;
}

size_t Scene::countOwnEntities() const
{
    const SceneCachesLock lock;
    return m_entities.size() - m_removedSlots;
}

const std::vector<Entity::SPtr>& Scene::getEntities() const
{
    compactEntities();
    return m_entities;
}

bool Scene::removeOwnEntity(const Entity::SPtr& entity)
{
    const Ptv::Core::LifeGuard alive(this);
    // A listener's exception keeps the entity in no more than its silence
    // would: it is taken out and announced, and the exception then reaches
    // the caller.
    Ptv::Core::FirstFailure failure;
    failure.run([&] { Q_EMIT entityAboutToBeRemoved(entity); });
    if (!alive) {
        failure.rethrow();
        return false;
    }
    // A listener may have changed the list: the entity is taken out where
    // it is now.
    keepSlots();
    EntitySlots::Slot* slot = m_slots.find(entity.get());
    if (!slot) {
        failure.rethrow();
        return false;
    }
    const size_t index = slot->index;
    // The slot is emptied now and dropped once the list is read whole or
    // the empty slots outnumber the others, so that removals shift the
    // list once for many.
    m_entities[index].reset();
    ++m_removedSlots;
    // An entity listed again further on keeps its record, at the next
    // listing.
    if (slot->listings == 1)
        m_slots.erase(entity.get());
    else if (!m_slots.dropFirstListing(*slot) || m_entities[slot->index] != entity)
        forgetSlots();
    if (m_removedSlots > m_entities.size() / 2)
        compactEntities();
    drawOwnRevision();
    failure.run([&] { Q_EMIT entityRemoved(entity); });
    failure.rethrow();
    return true;
}

std::optional<bool> Scene::removeFromOwnEntities(const Entity::SPtr& entity)
{
    keepSlots();
    if (!m_slots.contains(entity.get()))
        return std::nullopt;
    return removeOwnEntity(entity);
}

bool Scene::removeEntity(const Entity::SPtr& entity)
{
    // Held: the caller's pointer may be a slot of the list, emptied here.
    const Entity::SPtr held = entity;
    if (!held)
        return false;
    if (const std::optional<bool> removed = removeFromOwnEntities(held))
        return *removed;
    return removeFromChildScenes(held);
}

void Scene::removeEntities(const std::vector<Entity::SPtr>& entities)
{
    // A copy: the list given may be this scene's own, and a listener may
    // end the scene.
    const std::vector<Entity::SPtr> removed = entities;
    const Ptv::Core::LifeGuard alive(this);
    Ptv::Core::FirstFailure failure;
    for (const Entity::SPtr& entity : removed) {
        if (!alive)
            break;
        failure.run([&] { removeEntity(entity); });
    }
    failure.rethrow();
}

void Scene::removeEntityAt(size_t index)
{
    compactEntities();
    const Entity::SPtr entity = m_entities[index];
    const Ptv::Core::LifeGuard alive(this);
    // As `removeOwnEntity`: a listener's exception reaches the caller once
    // the entity is out and its removal announced.
    Ptv::Core::FirstFailure failure;
    failure.run([&] { Q_EMIT entityAboutToBeRemoved(entity); });
    if (!alive)
        return failure.rethrow();
    // Where the announced entity is now: a listener may have added,
    // removed or moved entities, this one too.
    compactEntities();
    size_t at = index;
    if (at >= m_entities.size() || m_entities[at] != entity) {
        const auto found = std::find(m_entities.begin(), m_entities.end(), entity);
        if (found == m_entities.end())
            return failure.rethrow(); // taken out, and announced, by the listener
        at = size_t(found - m_entities.begin());
    }
    m_entities[at] = std::move(m_entities.back());
    m_entities.pop_back();
    forgetSlots();
    drawOwnRevision();
    failure.run([&] { Q_EMIT entityRemoved(entity); });
    failure.rethrow();
}

void Scene::clear()
{
    const Ptv::Core::LifeGuard alive(this);
    // What is there now goes, each announced once; what listeners add
    // meanwhile stays (a listener that puts a default entity back when the
    // last one goes would otherwise never let the clear end).
    compactEntities();
    const std::vector<Entity::SPtr> present = m_entities;
    // A listener's exception cuts none of the removals short: the first
    // reaches the caller at the end.
    Ptv::Core::FirstFailure failure;
    for (size_t k = present.size(); alive && k > 0; --k) {
        const size_t index = k - 1;
        compactEntities();
        // Removing from the back moves no entity before it: each is where it
        // was unless a listener moved or removed it.
        if (index < m_entities.size() && m_entities[index] == present[index]) {
            failure.run([&] { removeEntityAt(index); });
            continue;
        }
        const auto found = std::find(m_entities.begin(), m_entities.end(), present[index]);
        if (found != m_entities.end())
            failure.run([&] { removeEntityAt(size_t(found - m_entities.begin())); });
    }
    // Each listing of a child there now goes, the earliest first.
    const std::vector<std::shared_ptr<Scene>> children = alive ? getScenes() : std::vector<std::shared_ptr<Scene>>();
    for (const std::shared_ptr<Scene>& child : children) {
        if (!alive)
            break;
        failure.run([&] { removeScene(child); });
    }
    failure.rethrow();
}

Entity::SPtr Scene::findEntityByName(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    Entity::SPtr found;
    forAllEntities(
        [&](const Entity::SPtr& entity) {
            if (entity->getName() != name)
                return true;
            found = entity;
            return false;
        },
        true);
    return found;
}

// Child scenes.

void Scene::emitForSubtree(const std::shared_ptr<Scene>& child, void (Scene::*signal)(Entity::SPtr),
                           const std::function<bool()>& goOn, bool whileHeld)
{
    // The entities of this moment, each announced once per listing; what a
    // listener adds to the subtree meanwhile is announced by its own scene.
    std::vector<Entity::SPtr> entities;
    child->forAllEntities(
        [&entities](const Entity::SPtr& entity) {
            entities.push_back(entity);
            return true;
        },
        true);
    // Which of them the subtree still holds: all while the subtree is as it
    // was, else those of a set made again whenever a listener changed it.
    std::uint64_t heldAt = child->getSubtreeRevision();
    std::optional<std::unordered_set<const Entity*>> held;
    const auto stillHeld = [&](const Entity::SPtr& entity) {
        const std::uint64_t revision = child->getSubtreeRevision();
        if (revision != heldAt) {
            held.emplace();
            child->forAllEntities(
                [&held](const Entity::SPtr& each) {
                    held->insert(each.get());
                    return true;
                },
                true);
            heldAt = revision;
        }
        return !held || held->contains(entity.get());
    };
    // A listener's exception silences none of the later announcements.
    Ptv::Core::FirstFailure failure;
    for (const Entity::SPtr& entity : entities) {
        if (!goOn())
            break;
        if (whileHeld && !stillHeld(entity))
            continue;
        failure.run([&] { (this->*signal)(entity); });
    }
    failure.rethrow();
}

void Scene::connectForwarding(const std::shared_ptr<Scene>& child)
{
    connect(child.get(), &Scene::entityAdded, this, &Scene::entityAdded);
    connect(child.get(), &Scene::entityAboutToBeRemoved, this, &Scene::entityAboutToBeRemoved);
    connect(child.get(), &Scene::entityRemoved, this, &Scene::entityRemoved);
}

void Scene::addScene(const std::shared_ptr<Scene>& child)
{
    // Held: a listener may drop the caller's pointer.
    const std::shared_ptr<Scene> held = child;
    if (!held)
        return;
    if (held->holdsInSubtree(this)) {
        // A scene below itself would make every walk of the tree endless.
        Ptv::Core::Log::warning(getSceneGraphLogCategory(),
                                QStringLiteral("A scene cannot be added below itself."));
        return;
    }
    connectForwarding(held);
    m_childScenes.push_back(held);
    const std::uint64_t serial = drawRevision();
    ParentListing& listing = held->m_parents[this];
    listing.scene = this;
    listing.serials.push_back(serial);
    listing.slots.push_back(m_childScenes.size() - 1);
    drawOwnRevision();
    m_sceneInfoCache.clear();
    m_impl->dropBBoxCache();
    // Each step below may reach listeners that take the child out again,
    // or end this scene: the steps go on only while the listing is kept.
    // A listener's exception cuts none of them short: it reaches the
    // caller once they are made.
    const Ptv::Core::LifeGuard alive(this);
    const std::function<bool()> listed = [&] { return alive && held->keepsListing(*this, serial); };
    m_impl->nameChildScene(held);
    if (!listed())
        return;
    Ptv::Core::FirstFailure failure;
    failure.run([&] { m_impl->onChildSceneAdded(held, listed); });
    if (listed())
        failure.run([&] { emitForSubtree(held, &Scene::entityAdded, listed, true); });
    failure.rethrow();
}

void Scene::removeScene(const std::shared_ptr<Scene>& child)
{
    const std::shared_ptr<Scene> held = child;
    if (!held)
        return;
    const auto listing = held->m_parents.find(this);
    if (listing == held->m_parents.end() || listing->second.serials.empty())
        return;
    // The earliest listing goes; a listener that took it out meanwhile has
    // done the removal (and announced it) itself.
    const std::uint64_t serial = listing->second.serials.front();
    const Ptv::Core::LifeGuard alive(this);
    const std::function<bool()> listed = [&] { return alive && held->keepsListing(*this, serial); };
    // A listener's exception stops none of the steps: the listing goes, and
    // the exception reaches the caller at the end.
    Ptv::Core::FirstFailure failure;
    failure.run([&] { emitForSubtree(held, &Scene::entityAboutToBeRemoved, listed, true); });
    if (!listed())
        return failure.rethrow();
    failure.run([&] { m_impl->onChildSceneAboutToBeRemoved(held); });
    if (!listed())
        return failure.rethrow();
    // The slot is emptied now and dropped once the list is read whole or the
    // empty slots outnumber the others, so that removals shift the list
    // once for many.
    ParentListing& parent = held->m_parents[this];
    m_childScenes[parent.slots.front()].reset();
    ++m_removedChildren;
    parent.serials.pop_front();
    parent.slots.pop_front();
    if (parent.serials.empty())
        held->m_parents.erase(this);
    if (m_removedChildren > m_childScenes.size() / 2)
        compactChildScenes();
    // What is kept of the subtree no longer holds from here on.
    markSubtreeChanged();
    m_impl->dropBBoxCache();
    drawOwnRevision();
    m_sceneInfoCache.clear();
    disconnect(held.get(), &Scene::entityAdded, this, &Scene::entityAdded);
    disconnect(held.get(), &Scene::entityAboutToBeRemoved, this, &Scene::entityAboutToBeRemoved);
    disconnect(held.get(), &Scene::entityRemoved, this, &Scene::entityRemoved);
    // A child added twice and removed once is still listed: it forwards
    // once per listing.
    for (size_t i = held->listingsIn(*this); i > 0; --i)
        connectForwarding(held);
    failure.run([&] { m_impl->onChildSceneRemoved(held); });
    // What left with the child is announced whatever listeners do to the
    // child now: it no longer reaches this scene.
    if (alive)
        failure.run([&] { emitForSubtree(held, &Scene::entityRemoved, [&alive] { return bool(alive); }, false); });
    failure.rethrow();
}

const std::vector<std::shared_ptr<Scene>>& Scene::getScenes() const
{
    compactChildScenes();
    return m_childScenes;
}

void Scene::compactChildScenes() const
{
    const SceneCachesLock lock;
    if (m_removedChildren == 0)
        return;
    std::erase(m_childScenes, nullptr);
    m_removedChildren = 0;
    for (const std::shared_ptr<Scene>& child : m_childScenes)
        child->m_parents[this].slots.clear();
    for (size_t i = 0; i < m_childScenes.size(); ++i)
        m_childScenes[i]->m_parents[this].slots.push_back(i);
}

bool Scene::forAllScenes(const std::function<bool(const std::shared_ptr<Scene>&)>& function) const
{
    // The children of this moment: the function may add and remove scenes.
    const std::vector<std::shared_ptr<Scene>> children = getScenes();
    for (const std::shared_ptr<Scene>& child : children) {
        if (!function(child))
            return false;
    }
    return true;
}

// The USD side.

const TfRefPtr<UsdStage>& Scene::getUSDStage() const
{
    return m_impl->getStage();
}

double Scene::getMetersPerUnit() const
{
    return UsdGeomGetStageMetersPerUnit(TfWeakPtr<UsdStage>(m_impl->getStage()));
}

bool Scene::setMetersPerUnit(double value)
{
    if (!(value > 0.0) || !m_impl->getStage())
        return false;
    if (value == getMetersPerUnit())
        return true;
    UsdGeomSetStageMetersPerUnit(TfWeakPtr<UsdStage>(m_impl->getStage()), value);
    Q_EMIT parameterChanged(MetersPerUnit);
    return true;
}

const Maths::BBox& Scene::computeBounds(UsdTimeCode time)
{
    m_bounds = m_impl->computeBounds(time);
    return m_bounds;
}

Maths::BBox Scene::computeBBox(UsdTimeCode time) const
{
    return m_impl->computeBounds(time);
}

void Scene::forgetStaleCaches()
{
    if (m_sceneInfoStageChange != m_impl->getStageChangeCount()) {
        m_sceneInfoCache.clear();
        m_sceneInfoStageChange = m_impl->getStageChangeCount();
    }
}

const SceneInfo& Scene::getSceneInfo(UsdTimeCode time)
{
    // Information read before the stage changed no longer holds.
    forgetStaleCaches();
    const auto cached = m_sceneInfoCache.find(time);
    if (cached != m_sceneInfoCache.end())
        return cached->second;
    SceneInfo info = computeSceneInfo(*this, time);
    return m_sceneInfoCache.emplace(time, std::move(info)).first->second;
}

void Scene::setSceneInfo(const SceneInfo& info, UsdTimeCode time)
{
    forgetStaleCaches();
    m_sceneInfoCache.insert_or_assign(time, info);
}

// Revisions, hashes and cached lists.

void Scene::setSceneCache(SceneCache* cache)
{
    std::unique_ptr<SceneCache> installed(cache ? cache : new SceneCache());
    std::swap(installed, m_sceneCache);
    installed.reset();
    m_sceneCache->initialize(*this);
}

std::uint64_t Scene::hash(HashFlags flags) const
{
    std::uint64_t seed = 0;
    const bool ignoreCameras = flags.test(IgnoreCameraEntities);
    forAllEntities(
        [&](const Entity::SPtr& entity) {
            if (!(ignoreCameras && entity->getCameraComponent()))
                seed = hashCombine(seed, entity->hash());
            return true;
        },
        true);
    return seed;
}

std::uint64_t Scene::getVersionHash() const
{
    return hashCombine(hashCombine(0, m_revision), m_impl->getStageChangeCount());
}

std::uint64_t Scene::advanceRevision()
{
    drawOwnRevision();
    return m_revision;
}

const std::vector<Entity::SPtr>& Scene::getLightEntities() const
{
    return m_sceneCache->getLightEntities();
}

const std::vector<Entity::SPtr>& Scene::getCameraEntities() const
{
    return m_sceneCache->getCameraEntities();
}

const std::vector<Entity::SPtr>& Scene::getEnvironmentEntities() const
{
    return m_sceneCache->getEnvironmentEntities();
}

const std::vector<Entity::SPtr>& Scene::getMeshEntities() const
{
    return m_sceneCache->getMeshEntities();
}

// Layer names.

std::string getSceneLayerName(const std::shared_ptr<Scene>& scene)
{
    return getSceneLayerNameAsQString(scene).toStdString();
}

QString getSceneLayerNameAsQString(const std::shared_ptr<Scene>& scene)
{
    return scene ? scene->getMetadata()->metaData(layerNameKey()).toString() : QString();
}

void setSceneLayerName(const std::shared_ptr<Scene>& scene, const std::string& name)
{
    setSceneLayerName(scene, QString::fromStdString(name));
}

void setSceneLayerName(const std::shared_ptr<Scene>& scene, const QString& name)
{
    if (scene)
        scene->getMetadata()->setMetaData(layerNameKey(), QVariant(name));
}

Scene::LayerID getSceneLayerID(const std::shared_ptr<Scene>& scene)
{
    return Scene::getLayerID(getSceneLayerName(scene));
}

std::string getSRGBTextureID(const std::string& textureID, bool srgb)
{
    return srgb ? textureID + "-srgb" : textureID;
}

} // namespace Ptv::SceneGraph
