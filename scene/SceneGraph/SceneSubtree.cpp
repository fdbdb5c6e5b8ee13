// The walks of `Scene` over its subtree: the entity walk, the search for a
// scene below, the largest revision of the subtree, and the release of
// child scenes. Each goes on a stack of its own, as deep as scenes nest.

#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneCachesLock.h"
#include "scene/SceneGraph/SceneWalk.h"

#include <QScopeGuard>

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Ptv::SceneGraph {

namespace {

/// Where the scenes let go while a release is running wait their turn.
thread_local std::vector<std::shared_ptr<Scene>>* t_releasing = nullptr;

} // namespace

bool Scene::forOwnEntities(const std::function<bool(const Entity::SPtr&)>& function) const
{
    for (size_t i = 0; i < m_entities.size(); ++i) {
        // The slots removals emptied are passed.
        const Entity::SPtr entity = m_entities[i];
        if (entity && !function(entity))
            return false;
    }
    return true;
}

bool Scene::forAllEntities(const std::function<bool(const Entity::SPtr&)>& function, bool recursive) const
{
    if (!forOwnEntities(function))
        return false;
    if (!recursive)
        return true;
    // Once per listing, as entities are counted and announced; a scene with
    // nothing below it to report is passed, so that the walk costs what it
    // reports however often scenes are listed.
    return SceneWalk::eachListing(*this, [&function](const std::shared_ptr<Scene>& child) {
        if (child->getEntityCount() == 0)
            return SceneWalk::Step::Pass;
        return child->forOwnEntities(function) ? SceneWalk::Step::Enter : SceneWalk::Step::Stop;
    });
}

bool Scene::removeFromChildScenes(const Entity::SPtr& entity)
{
    // The first scene below holding the entity, in walk order; a scene that
    // did not let it go is not searched below.
    bool removed = false;
    SceneWalk::eachOnce(*this, [&](const std::shared_ptr<Scene>& child) {
        if (child->getEntityCount() == 0)
            return SceneWalk::Step::Pass;
        const std::optional<bool> own = child->removeFromOwnEntities(entity);
        if (!own)
            return SceneWalk::Step::Enter;
        removed = *own;
        return removed ? SceneWalk::Step::Stop : SceneWalk::Step::Pass;
    });
    return removed;
}

bool Scene::holdsInSubtree(const Scene* scene) const
{
    if (this == scene)
        return true;
    // Down from this scene and up from the other one, a scene each in turn:
    // the search ends as soon as one side has nothing left, so it costs
    // about the smaller of what lies below this scene and what lies above
    // the other one.
    std::vector<const Scene*> down{this};
    std::vector<const Scene*> up{scene};
    std::unordered_set<const Scene*> belowThis{this};
    std::unordered_set<const Scene*> aboveOther{scene};
    while (!down.empty() && !up.empty()) {
        const Scene* lower = down.back();
        down.pop_back();
        for (const std::shared_ptr<Scene>& child : lower->m_childScenes) {
            if (!child)
                continue;
            if (child.get() == scene)
                return true;
            if (belowThis.insert(child.get()).second)
                down.push_back(child.get());
        }
        const Scene* upper = up.back();
        up.pop_back();
        for (const auto& [key, parent] : upper->m_parents) {
            const Scene* above = parent.scene.data();
            if (above == this)
                return true;
            if (above && aboveOther.insert(above).second)
                up.push_back(above);
        }
    }
    return false;
}

size_t Scene::listingsIn(const Scene& parent) const
{
    const auto listing = m_parents.find(&parent);
    return listing == m_parents.end() ? 0 : listing->second.serials.size();
}

bool Scene::keepsListing(const Scene& parent, std::uint64_t serial) const
{
    const auto listing = m_parents.find(&parent);
    if (listing == m_parents.end())
        return false;
    // Drawn in turn: the serials are in ascending order.
    const std::deque<std::uint64_t>& serials = listing->second.serials;
    return std::binary_search(serials.begin(), serials.end(), serial);
}

void Scene::drawOwnRevision()
{
    m_revision = drawRevision();
    markSubtreeChanged();
}

void Scene::markSubtreeChanged()
{
    // The way up stops at a scene already marked: the scenes above it are.
    if (m_subtreeChanged)
        return;
    std::vector<Scene*> pending{this};
    while (!pending.empty()) {
        Scene* scene = pending.back();
        pending.pop_back();
        if (scene->m_subtreeChanged)
            continue;
        scene->m_subtreeChanged = true;
        for (const auto& [key, parent] : scene->m_parents) {
            if (parent.scene)
                pending.push_back(parent.scene.data());
        }
    }
}

std::uint64_t Scene::getSubtreeRevision() const
{
    const SceneCachesLock lock;
    if (!m_subtreeChanged)
        return m_subtreeRevision;
    // Made again from the marked scenes below, the lowest first; the others
    // keep theirs.
    const auto remake = [](const Scene& scene) {
        std::uint64_t revision = scene.m_revision;
        for (const std::shared_ptr<Scene>& child : scene.m_childScenes) {
            if (child)
                revision = std::max(revision, child->m_subtreeRevision);
        }
        scene.m_subtreeRevision = revision;
        scene.m_subtreeChanged = false;
    };
    SceneWalk::eachOnce(
        *this,
        [](const std::shared_ptr<Scene>& child) {
            return child->m_subtreeChanged ? SceneWalk::Step::Enter : SceneWalk::Step::Pass;
        },
        remake);
    remake(*this);
    return m_subtreeRevision;
}

void Scene::releaseScenes(std::vector<std::shared_ptr<Scene>> scenes)
{
    if (t_releasing) {
        // Next, in the order of the list (the end of the list waiting is
        // let go first).
        t_releasing->insert(t_releasing->end(), std::make_move_iterator(scenes.rbegin()),
                            std::make_move_iterator(scenes.rend()));
        return;
    }
    // Taken from the back: the list holds the scenes last to first.
    std::vector<std::shared_ptr<Scene>> pending(std::make_move_iterator(scenes.rbegin()),
                                                std::make_move_iterator(scenes.rend()));
    t_releasing = &pending;
    const auto done = qScopeGuard([] { t_releasing = nullptr; });
    while (!pending.empty()) {
        std::shared_ptr<Scene> scene = std::move(pending.back());
        pending.pop_back();
        scene.reset();
    }
}

} // namespace Ptv::SceneGraph
