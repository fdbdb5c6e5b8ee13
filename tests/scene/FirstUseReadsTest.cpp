// The scene graph read on four threads at once as the first thing done with
// a fresh scene once made: its closed-up lists, subtree counts and revisions
// and the global transforms of its locations are filled by the first read,
// and every thread must find what one thread finds alone.

#include "scene/SceneGraph/Scene.h"
#include "scene/entities/LocationComponent.h"
#include "support/FirstUseReads.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ptv::SceneGraph;

namespace {

Entity::SPtr entityNamed(const std::string& name)
{
    return std::make_shared<Entity>(QString::fromStdString(name), new LocationComponent, nullptr, nullptr, nullptr);
}

/// A scene of 40 entities of which every other one was removed, with four
/// child scenes of 10 entities (one child removed again, one with a
/// grandchild): its lists wait to be closed up and its counts to be made.
std::shared_ptr<Scene> freshScene()
{
    auto scene = std::make_shared<Scene>();
    std::vector<Entity::SPtr> entities;
    for (int i = 0; i < 40; ++i) {
        entities.push_back(entityNamed("e" + std::to_string(i)));
        scene->addEntity(entities.back());
    }
    for (int i = 0; i < 40; i += 2)
        scene->removeEntity(entities[size_t(i)]);
    std::vector<std::shared_ptr<Scene>> children;
    for (int c = 0; c < 4; ++c) {
        auto child = std::make_shared<Scene>();
        for (int i = 0; i < 10; ++i)
            child->addEntity(entityNamed("c" + std::to_string(c) + "e" + std::to_string(i)));
        scene->addScene(child);
        children.push_back(child);
    }
    children[3]->addScene(std::make_shared<Scene>(entityNamed("g")));
    scene->removeScene(children[1]);
    return scene;
}

std::string namesOf(const std::vector<Entity::SPtr>& entities)
{
    std::string text;
    for (const Entity::SPtr& entity : entities)
        text += (entity ? entity->getName().toStdString() : std::string("null")) + ",";
    return text;
}

/// A read of a fresh scene, kept alive by the read.
std::function<std::string()> onFreshScene(std::function<std::string(const Scene&)> read)
{
    const std::shared_ptr<Scene> scene = freshScene();
    return [scene, read] { return read(*scene); };
}

std::vector<TestSupport::FirstUseRead> rows()
{
    return {
        {"Scene::getEntities", [] { return onFreshScene([](const Scene& scene) { return namesOf(scene.getEntities()); }); }},
        {"Scene::getScenes",
         [] {
             return onFreshScene([](const Scene& scene) {
                 std::string text;
                 for (const auto& child : scene.getScenes())
                     text += child ? namesOf(child->getEntities()) + "|" : std::string("null|");
                 return text;
             });
         }},
        {"Scene::getEntityCount",
         [] { return onFreshScene([](const Scene& scene) { return std::to_string(scene.getEntityCount()); }); }},
        {"Scene::getEntityAt",
         [] {
             return onFreshScene([](const Scene& scene) {
                 std::string text;
                 for (size_t i = 0; i < 52; i += 3) {
                     const Entity::SPtr& entity = scene.getEntityAt(i);
                     text += (entity ? entity->getName().toStdString() : std::string("-")) + ",";
                 }
                 return text;
             });
         }},
        {"Scene::getSubtreeRevision",
         [] {
             return onFreshScene([](const Scene& scene) {
                 // Revisions are drawn from one process-wide count: the
                 // answer is whether the subtree's is its largest.
                 std::uint64_t largest = scene.getRevision();
                 for (const auto& child : scene.getScenes())
                     largest = std::max(largest, child->getSubtreeRevision());
                 return std::string(scene.getSubtreeRevision() == largest ? "largest" : "other");
             });
         }},
        {"LocationComponent::getGlobalTransforms",
         [] {
             // A chain of eight locations, each moved along x by one; the
             // transforms of each are made from its parent's on first use.
             auto locations = std::make_shared<std::vector<std::unique_ptr<LocationComponent>>>();
             for (int i = 0; i < 8; ++i) {
                 locations->push_back(std::make_unique<LocationComponent>());
                 Eigen::Matrix4f moved = Eigen::Matrix4f::Identity();
                 moved(0, 3) = 1.0f;
                 locations->back()->setLocalTransform(moved);
                 locations->back()->setGeometricTransform(Eigen::Matrix4f::Identity() * 2.0f);
                 if (i > 0)
                     locations->back()->setParent((*locations)[size_t(i - 1)].get());
             }
             return std::function<std::string()>([locations] {
                 std::string text;
                 for (auto it = locations->rbegin(); it != locations->rend(); ++it) {
                     const auto& transforms = (*it)->getGlobalTransforms(it != locations->rbegin());
                     text += std::to_string(transforms.size()) + ":"
                             + std::to_string(transforms.empty() ? 0.0f : transforms.front()(0, 3)) + ",";
                 }
                 return text;
             });
         }},
    };
}

class SceneFirstUseReads : public ::testing::TestWithParam<TestSupport::FirstUseRead>
{
};

} // namespace

TEST_P(SceneFirstUseReads, FourThreadsReadingFirstFindWhatOneFindsAlone)
{
    TestSupport::expectFirstReadsAgree(GetParam(), 16);
}

INSTANTIATE_TEST_SUITE_P(SceneGraph, SceneFirstUseReads, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<TestSupport::FirstUseRead>& info) {
                             return TestSupport::tableCaseName(info.param.operation);
                         });
