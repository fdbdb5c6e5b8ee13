#include "scene/SceneGraph/Scene.h"

#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/SceneGraph/SceneImpl.h"
#include "scene/SceneGraph/SceneInfoComputation.h"
#include "scene/entities/ComponentHash.h"
#include "scene/sync/SceneCache.h"
#include "scene/sync/USDStageSettings.h"

#include "core/Log.h"
#include "core/MetadataDict.h"
#include "data/ModificationContext.h"

#include "platform/usd/UsdGeomMetrics.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <unordered_map>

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
    for (const std::shared_ptr<Scene>& child : m_childScenes)
        child->m_parents.erase(this);
    releaseScenes(std::move(m_childScenes));
}

// Entities.

void Scene::addEntity(const Entity::SPtr& entity)
{
    if (!entity)
        return;
    m_entities.push_back(entity);
    if (m_slotsKept) {
        const auto [slot, added] = m_slots.try_emplace(entity.get(), Slot{m_entities.size() - 1, 0});
        ++slot->second.listings;
    }
    drawOwnRevision();
    Q_EMIT entityAdded(entity);
}

void Scene::addEntities(const std::vector<Entity::SPtr>& entities)
{
    for (const Entity::SPtr& entity : entities)
        addEntity(entity);
}

void Scene::compactEntities() const
{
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
    m_slots.clear();
    m_slots.reserve(m_entities.size());
    for (size_t i = 0; i < m_entities.size(); ++i) {
        if (!m_entities[i])
            continue;
        const auto [slot, added] = m_slots.try_emplace(m_entities[i].get(), Slot{i, 0});
        ++slot->second.listings;
    }
    m_slotsKept = true;
}

void Scene::forgetSlots() const
{
    m_slots.clear();
    m_slotsKept = false;
}

size_t Scene::countOwnEntities() const
{
    return m_entities.size() - m_removedSlots;
}

const std::vector<Entity::SPtr>& Scene::getEntities() const
{
    compactEntities();
    return m_entities;
}

bool Scene::removeOwnEntity(const Entity::SPtr& entity)
{
    Q_EMIT entityAboutToBeRemoved(entity);
    // A listener may have changed the list: the entity is taken out where
    // it is now.
    keepSlots();
    const auto slot = m_slots.find(entity.get());
    if (slot == m_slots.end())
        return false;
    const size_t index = slot->second.index;
    // The slot is emptied now and dropped once the list is read whole or
    // the empty slots outnumber the others, so that removals shift the
    // list once for many.
    m_entities[index].reset();
    ++m_removedSlots;
    if (--slot->second.listings == 0) {
        m_slots.erase(slot);
    } else {
        // Listed again further on.
        size_t next = index + 1;
        while (next < m_entities.size() && m_entities[next] != entity)
            ++next;
        if (next < m_entities.size())
            slot->second.index = next;
        else
            forgetSlots();
    }
    drawOwnRevision();
    Q_EMIT entityRemoved(entity);
    return true;
}

std::optional<bool> Scene::removeFromOwnEntities(const Entity::SPtr& entity)
{
    keepSlots();
    if (!m_slots.contains(entity.get()))
        return std::nullopt;
    const bool removed = removeOwnEntity(entity);
    if (m_removedSlots > m_entities.size() / 2)
        compactEntities();
    return removed;
}

bool Scene::removeEntity(const Entity::SPtr& entity)
{
    if (!entity)
        return false;
    if (const std::optional<bool> removed = removeFromOwnEntities(entity))
        return *removed;
    return removeFromChildScenes(entity);
}

void Scene::removeEntities(const std::vector<Entity::SPtr>& entities)
{
    for (const Entity::SPtr& entity : entities)
        removeEntity(entity);
}

void Scene::removeEntityAt(size_t index)
{
    compactEntities();
    const Entity::SPtr entity = m_entities[index];
    Q_EMIT entityAboutToBeRemoved(entity);
    compactEntities();
    if (index < m_entities.size()) {
        m_entities[index] = m_entities.back();
        m_entities.pop_back();
        forgetSlots();
    }
    drawOwnRevision();
    Q_EMIT entityRemoved(entity);
}

void Scene::clear()
{
    compactEntities();
    while (!m_entities.empty()) {
        const Entity::SPtr entity = m_entities.back();
        Q_EMIT entityAboutToBeRemoved(entity);
        compactEntities();
        if (!m_entities.empty()) {
            m_entities.pop_back();
            forgetSlots();
        }
        drawOwnRevision();
        Q_EMIT entityRemoved(entity);
        compactEntities();
    }
    while (!m_childScenes.empty())
        removeScene(m_childScenes.front());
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

void Scene::emitForSubtree(const std::shared_ptr<Scene>& child, void (Scene::*signal)(Entity::SPtr))
{
    child->forAllEntities(
        [this, signal](const Entity::SPtr& entity) {
            (this->*signal)(entity);
            return true;
        },
        true);
}

void Scene::connectForwarding(const std::shared_ptr<Scene>& child)
{
    connect(child.get(), &Scene::entityAdded, this, &Scene::entityAdded);
    connect(child.get(), &Scene::entityAboutToBeRemoved, this, &Scene::entityAboutToBeRemoved);
    connect(child.get(), &Scene::entityRemoved, this, &Scene::entityRemoved);
}

void Scene::addScene(const std::shared_ptr<Scene>& child)
{
    if (!child)
        return;
    if (child->holdsInSubtree(this)) {
        // A scene below itself would make every walk of the tree endless.
        Ptv::Core::Log::warning(getSceneGraphLogCategory(),
                                QStringLiteral("A scene cannot be added below itself."));
        return;
    }
    connectForwarding(child);
    m_childScenes.push_back(child);
    ParentListing& listing = child->m_parents[this];
    listing.scene = this;
    ++listing.listings;
    drawOwnRevision();
    m_sceneInfoCache.clear();
    m_impl->nameChildScene(child);
    m_impl->onChildSceneAdded(child);
    m_impl->dropBBoxCache();
    emitForSubtree(child, &Scene::entityAdded);
}

void Scene::removeScene(const std::shared_ptr<Scene>& child)
{
    if (!child)
        return;
    const auto it = std::find(m_childScenes.begin(), m_childScenes.end(), child);
    if (it == m_childScenes.end())
        return;
    const std::shared_ptr<Scene> held = child;
    emitForSubtree(held, &Scene::entityAboutToBeRemoved);
    m_impl->onChildSceneAboutToBeRemoved(held);
    // Listeners may have changed the list meanwhile.
    const auto current = std::find(m_childScenes.begin(), m_childScenes.end(), held);
    if (current != m_childScenes.end()) {
        m_childScenes.erase(current);
        const auto listing = held->m_parents.find(this);
        if (listing != held->m_parents.end() && --listing->second.listings == 0)
            held->m_parents.erase(listing);
        // What is kept of the subtree no longer holds from here on.
        markSubtreeChanged();
    }
    m_impl->onChildSceneRemoved(held);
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
    emitForSubtree(held, &Scene::entityRemoved);
}

bool Scene::forAllScenes(const std::function<bool(const std::shared_ptr<Scene>&)>& function) const
{
    // The children of this moment: the function may add and remove scenes.
    const std::vector<std::shared_ptr<Scene>> children = m_childScenes;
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
