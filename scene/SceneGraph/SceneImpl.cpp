#include "scene/SceneGraph/SceneImpl.h"

#include "scene/SceneGraph/MaterialDefinition.h"
#include "scene/SceneGraph/SceneCachesLock.h"
#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/SceneGraph/SceneWalk.h"
#include "scene/entities/ComponentHash.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/sync/USDStageTraversal.h"
#include "scene/usdtools/PathUtils.h"

#include "core/FirstFailure.h"
#include "core/LifeGuard.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Ptv::SceneGraph {

namespace {

bool isEmptyAnswer(const std::shared_ptr<MaterialDefinition>& answer)
{
    return !answer;
}

template <class T>
bool isEmptyAnswer(const std::optional<T>& answer)
{
    return !answer.has_value();
}

/// The hash of a scene asked with a path.
struct QuestionHash
{
    size_t operator()(const std::pair<const Scene::Impl*, SdfPath>& question) const
    {
        return size_t(hashCombine(hashPointer(question.first), SdfPath::Hash()(question.second)));
    }
};

} // namespace

Scene::Impl::Impl(Scene& owner, TfRefPtr<UsdStage> stage)
    : m_owner(&owner)
    , m_stage(std::move(stage))
{
    m_stageModificationHandler =
        std::make_unique<USDTools::USDStageModificationHandler>(TfWeakPtr<UsdStage>(m_stage));
    m_stageModificationHandler->setStageModifiedCallback([this] { ++m_stageChangeCount; });
    // A scene made over no stage still answers material questions: with
    // nothing.
    m_materialMgr = std::make_shared<USDMaterialMgr>(m_stage ? m_stage : UsdStage::CreateInMemory());
}

Scene::Impl::~Impl() = default;

void Scene::Impl::nameChildScene(const std::shared_ptr<Scene>& child)
{
    if (!getSceneLayerName(child).empty())
        return;
    ++m_childNameCounter;
    setSceneLayerName(child, getChildSceneNamePrefix() + std::to_string(m_childNameCounter));
}

void Scene::Impl::onChildSceneAdded(const std::shared_ptr<Scene>& child, const std::function<bool()>& listed)
{
    // A plain scene composes nothing of its children into its stage.
    if (!m_rootData)
        return;
    // A listener's exception (of a child's move in the composition) leaves
    // the child's mesh entities to be made all the same.
    Ptv::Core::FirstFailure failure;
    failure.run([&] { m_rootData->attachScene(child); });
    if (listed())
        failure.run([&] { m_rootData->createEntities(child, listed); });
    failure.rethrow();
}

size_t Scene::Impl::countListings(const std::shared_ptr<Scene>& child) const
{
    return child ? child->listingsIn(*m_owner) : 0;
}

void Scene::Impl::onChildSceneAboutToBeRemoved(const std::shared_ptr<Scene>& child)
{
    // A plain child listed more than once stays composed, overrides and
    // all, until its last listing goes: its reference, unlike a layer's
    // sublayer entry or the mesh entities made per listing, is authored
    // once however often it is added.
    if (m_rootData && (m_rootData->isLayerScene(child) || countListings(child) <= 1))
        removeMaterialOverridesForScene(child);
}

void Scene::Impl::onChildSceneRemoved(const std::shared_ptr<Scene>& child)
{
    if (!m_rootData)
        return;
    // Each step may reach listeners that end the owner, or throw: the
    // steps go on past an exception, which reaches the caller at the end.
    const Ptv::Core::LifeGuard alive(m_owner);
    Ptv::Core::FirstFailure failure;
    failure.run([&] { m_rootData->removeEntities(child); });
    if (!alive || (!m_rootData->isLayerScene(child) && countListings(child) > 0))
        return failure.rethrow();
    failure.run([&] { m_rootData->detachScene(child); });
    if (alive)
        failure.run([&] { m_rootData->removeOverrides(child); });
    if (alive)
        failure.run([&] { m_rootData->pruneUntypedOverPrims(child); });
    failure.rethrow();
}

void Scene::Impl::initializeRootScene()
{
    m_rootData.reset();
    m_rootData = std::make_unique<RootSceneData>(m_owner->getOptions());
    m_rootData->initialize(*m_owner, m_materialMgr);
}

size_t Scene::Impl::getEntityCount() const
{
    const SceneCachesLock lock;
    if (isEntityCountCurrent())
        return m_entityCount;
    // Counted again for the scenes below whose subtree changed, the lowest
    // first, each once: the counts of the others hold.
    SceneWalk::eachOnce(
        *m_owner,
        [](const std::shared_ptr<Scene>& child) {
            return child->getImpl().isEntityCountCurrent() ? SceneWalk::Step::Pass : SceneWalk::Step::Enter;
        },
        [](Scene& scene) { scene.getImpl().countEntities(); });
    countEntities();
    return m_entityCount;
}

bool Scene::Impl::isEntityCountCurrent() const
{
    // Stamped with the subtree's revision: a change below recounts too.
    const std::uint64_t revision = m_owner->getSubtreeRevision();
    return m_entityCountRevision == revision && revision != 0;
}

void Scene::Impl::countEntities() const
{
    m_entityCountRevision = m_owner->getSubtreeRevision();
    m_entityCount = m_owner->countOwnEntities();
    const std::vector<std::shared_ptr<Scene>>& children = m_owner->getScenes();
    m_childCountEnds.clear();
    m_childCountEnds.reserve(children.size());
    size_t below = 0;
    for (const std::shared_ptr<Scene>& child : children) {
        below += child->getImpl().m_entityCount;
        m_childCountEnds.push_back(below);
    }
    m_entityCount += below;
}

const Scene* Scene::Impl::findChildHolding(size_t& index) const
{
    const SceneCachesLock lock;
    getEntityCount();
    const auto end = std::upper_bound(m_childCountEnds.begin(), m_childCountEnds.end(), index);
    if (end == m_childCountEnds.end())
        return nullptr;
    const size_t position = size_t(end - m_childCountEnds.begin());
    if (position > 0)
        index -= m_childCountEnds[position - 1];
    return m_owner->getScenes()[position].get();
}

UsdGeomBBoxCache* Scene::Impl::getBBoxCache(UsdTimeCode time)
{
    if (!m_stage)
        return nullptr;
    // Bounds kept from before a stage change would no longer hold.
    if (m_bboxCache && m_bboxStageChange != m_stageChangeCount)
        m_bboxCache.reset();
    if (!m_bboxCache) {
        m_bboxCache = createUSDGeomBBoxCache(*m_stage, time);
        m_bboxStageChange = m_stageChangeCount;
    } else if (m_bboxCache->GetTime() != time) {
        m_bboxCache->SetTime(time);
    }
    return m_bboxCache.get();
}

Maths::BBox Scene::Impl::computeBounds(UsdTimeCode time)
{
    UsdGeomBBoxCache* cache = getBBoxCache(time);
    return cache ? computeUSDStageBBox(*m_stage, *cache) : Maths::BBox();
}

Maths::BBox Scene::Impl::computePrimsBounds(UsdTimeCode time, const std::vector<SdfPath>& paths)
{
    Maths::BBox bounds;
    UsdGeomBBoxCache* cache = paths.empty() ? nullptr : getBBoxCache(time);
    if (!cache)
        return bounds;
    for (const SdfPath& path : paths)
        bounds.extend(computeUSDPrimBBox(m_stage->GetPrimAtPath(path), *cache));
    return bounds;
}

void Scene::Impl::dropBBoxCache()
{
    m_bboxCache.reset();
}

SdfPath Scene::Impl::toChildPath(const Scene& child, const SdfPath& path) const
{
    // A root composes its children where its data says.
    if (m_rootData)
        return m_rootData->toChildPath(child, path);
    return USDTools::remapPath(path, getUSDStageNamespaceRoot(m_stage), getUSDStageNamespaceRoot(child.getUSDStage()));
}

SdfPath Scene::Impl::fromChildPath(const Scene& child, const SdfPath& path) const
{
    if (m_rootData)
        return m_rootData->toRootPath(child, path);
    return USDTools::remapPath(path, getUSDStageNamespaceRoot(child.getUSDStage()), getUSDStageNamespaceRoot(m_stage));
}

template <class Result, class Ask>
Result Scene::Impl::askSubtree(const SdfPath& primPath, const Ask& ask) const
{
    // Depth first in child-list order, on a stack of its own. A scene asked
    // with a path answers the same again: it is asked once.
    struct Question
    {
        const Impl* impl;
        SdfPath path;
    };
    std::vector<Question> pending{{this, primPath}};
    std::unordered_set<std::pair<const Impl*, SdfPath>, QuestionHash> asked;
    while (!pending.empty()) {
        Question question = std::move(pending.back());
        pending.pop_back();
        if (!asked.emplace(question.impl, question.path).second)
            continue;
        Result answer = ask(*question.impl, question.path);
        if (!isEmptyAnswer(answer))
            return answer;
        const std::vector<std::shared_ptr<Scene>>& children = question.impl->m_owner->getScenes();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            // A child a root composes nothing of at the path is not asked.
            SdfPath childPath = question.impl->toChildPath(**child, question.path);
            if (!childPath.IsEmpty())
                pending.push_back({&(*child)->getImpl(), std::move(childPath)});
        }
    }
    return Result();
}

std::shared_ptr<MaterialDefinition> Scene::Impl::getMaterialDefinition(const SdfPath& primPath) const
{
    return askSubtree<std::shared_ptr<MaterialDefinition>>(primPath, [](const Impl& impl, const SdfPath& path) {
        return impl.m_materialMgr->getMaterialDefinition(path);
    });
}

std::optional<std::string> Scene::Impl::getMaterialIDAssignedToUSDPrim(const SdfPath& primPath) const
{
    return askSubtree<std::optional<std::string>>(primPath, [](const Impl& impl, const SdfPath& path) {
        return impl.m_materialMgr->getMaterialIDAssignedToUSDPrim(path);
    });
}

std::optional<Module::ColorRGBA> Scene::Impl::getMaterialTagColor(const SdfPath& primPath) const
{
    return askSubtree<std::optional<Module::ColorRGBA>>(primPath, [](const Impl& impl, const SdfPath& path) {
        return impl.m_materialMgr->getMaterialTagColor(path);
    });
}

bool Scene::Impl::forAllUSDPrimsUsingMaterial(const std::string& materialID,
                                              const std::function<bool(const SdfPath&)>& function) const
{
    return m_materialMgr->forAllUSDPrimsUsingMaterial(materialID, function);
}

void Scene::Impl::collectMaterialIDs(std::unordered_set<std::string>& materialIDs) const
{
    m_materialMgr->collectMaterialIDs(materialIDs);
}

SdfPath Scene::Impl::getUSDShadeMaterialPath(const std::string& materialID) const
{
    return m_materialMgr->findMaterialRecord(materialID).info.path;
}

std::string Scene::Impl::getMaterialLabel(const std::string& materialID) const
{
    const std::shared_ptr<MaterialDefinition> definition =
        m_materialMgr->getMaterialDefinitionForMaterialID(materialID);
    return definition ? definition->getLabel().toStdString() : std::string();
}

} // namespace Ptv::SceneGraph
