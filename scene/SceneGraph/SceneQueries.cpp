// The read-mostly queries of `Scene`: entities by flat index, entities and
// prims of a root scene, stage queries, time settings and the visitor walk.

#include "scene/SceneGraph/RootSceneData.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneImpl.h"
#include "scene/SceneGraph/SceneVisitor.h"
#include "scene/SceneGraph/SceneWalk.h"
#include "scene/entities/DisplayComponent.h"
#include "scene/sync/USDPrimSyncManager.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/sync/USDStageTraversal.h"

namespace Ptv::SceneGraph {

const Entity::SPtr& Scene::getEntityAt(size_t index) const
{
    static const Entity::SPtr nullEntity;
    // Down the listing whose count holds the index, a level at a time; each
    // scene finds it among its kept counts.
    const Scene* scene = this;
    while (scene) {
        const std::vector<Entity::SPtr>& own = scene->getEntities();
        if (index < own.size())
            return own[index];
        index -= own.size();
        scene = scene->m_impl->findChildHolding(index);
    }
    return nullEntity;
}

size_t Scene::getEntityCount() const
{
    return m_impl->getEntityCount();
}

Entity::SPtr Scene::getEntityForUSDPrimPath(const SdfPath& path) const
{
    const RootSceneData* root = m_impl->getRootData();
    if (!root || path.IsEmpty() || !root->getPrimSyncManager())
        return nullptr;
    return root->getPrimSyncManager()->findEntity(path);
}

UsdPrim Scene::getUSDPrimForEntity(const Entity::SPtr& entity) const
{
    const RootSceneData* root = m_impl->getRootData();
    return root && root->getPrimSyncManager() ? root->getPrimSyncManager()->findUSDPrim(entity) : UsdPrim();
}

SdfPath Scene::getUSDPrimPathForEntity(const Entity::SPtr& entity) const
{
    const RootSceneData* root = m_impl->getRootData();
    return root && root->getPrimSyncManager() ? root->getPrimSyncManager()->findUSDPrimPath(entity) : SdfPath();
}

void Scene::forAllUSDGeomPrims(const std::function<bool(const UsdPrim&)>& function) const
{
    if (getUSDStage())
        Ptv::SceneGraph::forAllUSDGeomPrims(*getUSDStage(), function);
}

bool Scene::hasUSDGeomGprim() const
{
    return getUSDStage() && Ptv::SceneGraph::hasUSDGeomGprim(*getUSDStage());
}

Maths::BBox Scene::computePrimsBounds(UsdTimeCode time, const std::vector<SdfPath>& paths)
{
    return m_impl->computePrimsBounds(time, paths);
}

LengthUnit Scene::getLengthUnit() const
{
    return getLengthUnitFromMetersPerUnit(getMetersPerUnit());
}

bool Scene::copyUSDStageMetadataFrom(const std::shared_ptr<Scene>& other)
{
    if (!other)
        return false;
    copyUSDStageMetadata(other->getUSDStage(), getUSDStage());
    return true;
}

bool Scene::accept(SceneVisitor& visitor)
{
    // Whether the visitor entered the scene, having shown it its entities.
    const auto visit = [&visitor](Scene& scene) {
        if (!visitor.enterScene(scene))
            return false;
        // A copy: the visitor may change the lists.
        const std::vector<Entity::SPtr> entities = scene.getEntities();
        for (const Entity::SPtr& entity : entities) {
            if (!entity || !visitor.enterEntity(*entity))
                continue;
            if (DisplayComponent* display = entity->getDisplayComponent())
                display->accept(visitor);
            visitor.leaveEntity(*entity);
        }
        return true;
    };
    if (!visit(*this))
        return false;
    // The child scenes' answers are not used.
    SceneWalk::eachOnce(
        *this,
        [&visit](const std::shared_ptr<Scene>& child) {
            return visit(*child) ? SceneWalk::Step::Enter : SceneWalk::Step::Pass;
        },
        [&visitor](Scene& scene) { visitor.leaveScene(scene); });
    return visitor.leaveScene(*this);
}

std::optional<TimeInfo> getTimeInfo(const Scene& scene)
{
    std::optional<TimeInfo> info = getUSDStageTimeInfo(scene.getUSDStage());
    if (info)
        return info;
    scene.forAllScenes([&info](const std::shared_ptr<Scene>& child) {
        info = getUSDStageTimeInfo(child->getUSDStage());
        return !info.has_value();
    });
    return info;
}

} // namespace Ptv::SceneGraph
