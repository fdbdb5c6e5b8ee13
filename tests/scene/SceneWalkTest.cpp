// The walks over a scene's subtree: what they answer on small shapes (child
// scenes listed twice, sub-scenes shared by two parents) against plain
// recursive walks; chains of scenes listed twice at every level and chains
// as deep as users nest scenes, walked at once and on the usual stack.

#include "scene/SceneGraph/MaterialDefinition.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/SceneGraph/SceneImpl.h"
#include "scene/SceneGraph/SceneVisitor.h"
#include "scene/entities/CameraComponent.h"
#include "scene/entities/ComponentHash.h"
#include "scene/entities/LocationComponent.h"
#include "scene/entities/MeshDisplayComponent.h"
#include "scene/sync/USDMaterialMgr.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/UsdFixtureBuilder.h"
#include "scene/SceneLogRecorder.h"

#include <QSignalBlocker>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace Ptv::SceneGraph;

namespace {

/// An entity of the kind the letter says: "m" a mesh, "c" a camera, else a
/// plain one.
Entity::SPtr entityOf(const std::string& name, char kind)
{
    return std::make_shared<Entity>(QString::fromStdString(name), new LocationComponent,
                                    kind == 'm' ? new MeshDisplayComponent : nullptr, nullptr,
                                    kind == 'c' ? new CameraComponent : nullptr);
}

// The plain recursive walks the scene's own walks must agree with: each
// child is walked once per listing.

void listEntities(const Scene& scene, std::vector<Entity::SPtr>& entities)
{
    for (const Entity::SPtr& entity : scene.getEntities())
        entities.push_back(entity);
    for (const std::shared_ptr<Scene>& child : scene.getScenes())
        listEntities(*child, entities);
}

// Gives the entities in the order the walks must keep: a scene's own first, then each child's
// whole subtree in listing order. An entity below a child listed twice appears twice, so the
// result is a list of positions, not a set.
std::vector<Entity::SPtr> entitiesOf(const Scene& scene)
{
    std::vector<Entity::SPtr> entities;
    listEntities(scene, entities);
    return entities;
}

// Starts from the scene's own revision, so a scene without children answers with that, and takes
// the largest found anywhere below.
std::uint64_t largestRevision(const Scene& scene)
{
    std::uint64_t revision = scene.getRevision();
    for (const std::shared_ptr<Scene>& child : scene.getScenes())
        revision = std::max(revision, largestRevision(*child));
    return revision;
}

// Adds to `ids` without clearing it, so the caller passes in an empty set. Coming to a scene a
// second time changes nothing, as the set drops duplicates.
void collectMaterialIDs(const Scene& scene, std::unordered_set<std::string>& ids)
{
    scene.getImpl().collectMaterialIDs(ids);
    for (const std::shared_ptr<Scene>& child : scene.getScenes())
        collectMaterialIDs(*child, ids);
}

// Looks depth-first and stops at the first scene that has an assignment, so a scene's own material
// wins over one below it, and an earlier child wins over a later one.
std::optional<std::string> assignedMaterialID(const Scene& scene, const SdfPath& path)
{
    if (std::optional<std::string> own = scene.getImpl().getMaterialMgr()->getMaterialIDAssignedToUSDPrim(path))
        return own;
    for (const std::shared_ptr<Scene>& child : scene.getScenes()) {
        // The path is translated at every step down, because it is given in the namespace of the
        // scene being asked. Handing it on as it stands would look for the parent's root in the
        // child's stage.
        if (std::optional<std::string> found = assignedMaterialID(*child, scene.getImpl().toChildPath(*child, path)))
            return found;
    }
    return std::nullopt;
}

// Keeps order and repeats, because `getMeshEntities` and `getCameraEntities` are compared with the
// result element by element. With `mesh` false it selects cameras instead.
std::vector<Entity::SPtr> withComponent(const std::vector<Entity::SPtr>& entities, bool mesh)
{
    std::vector<Entity::SPtr> kept;
    for (const Entity::SPtr& entity : entities) {
        if (mesh ? dynamic_cast<MeshDisplayComponent*>(entity->getDisplayComponent()) != nullptr
                 : entity->getCameraComponent() != nullptr)
            kept.push_back(entity);
    }
    return kept;
}

/// Scenes "/S<i>" whose entities are named by the texts (first letter the
/// kind, see `entityOf`), each holding the mesh "Mesh<i>" bound to "M<i>"
/// when asked, linked parent to child in the order given.
struct Shape
{
    const char* what;
    std::vector<std::vector<std::string>> entities;
    // Needs one flag per element of `entities`, as `build` reads both lists with the same index.
    std::vector<bool> materials;
    // Pairs of indices into `entities`. A pair given twice makes the parent list that child twice,
    // and the order of the pairs sets the order of each parent's child list.
    std::vector<std::pair<int, int>> links;
};

std::vector<std::shared_ptr<Scene>> build(const Shape& shape)
{
    std::vector<std::shared_ptr<Scene>> scenes;
    // The index goes into the root, the material and the mesh name alike, so a path or a material
    // ID found in a walk points to exactly one scene of the shape.
    for (size_t i = 0; i < shape.entities.size(); ++i) {
        const std::string number = std::to_string(i);
        const std::string material = shape.materials[i] ? "M" + number : std::string();
        const UsdStageRefPtr stage = UsdFixture::stageWithBoundMesh("S" + number, material, "Geo/Mesh" + number);
        auto scene = std::make_shared<Scene>(stage, Options());
        for (const std::string& name : shape.entities[i])
            scene->addEntity(entityOf(name, name[0]));
        scenes.push_back(scene);
    }
    // Linking starts once all the scenes exist, so a shape may name its pairs from the top down or
    // from the bottom up.
    for (const auto& [parent, child] : shape.links)
        scenes[size_t(parent)]->addScene(scenes[size_t(child)]);
    return scenes;
}

/// Every walk of the scene against the plain recursive walks.
void expectLikeRecursiveWalks(const Scene& scene, size_t sceneCount)
{
    const std::vector<Entity::SPtr> expected = entitiesOf(scene);
    // The count is asserted because the index checks below rest on it. A failure leaves only this
    // function, and the caller goes on with the next scene.
    ASSERT_EQ(scene.getEntityCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(scene.getEntityAt(i), expected[i]) << "index " << i;
    // One past the last position has to answer null. For a scene with nothing in its subtree this
    // is index 0.
    EXPECT_EQ(scene.getEntityAt(expected.size()), nullptr);

    std::vector<Entity::SPtr> walked;
    scene.forAllEntities(
        [&](const Entity::SPtr& entity) {
            walked.push_back(entity);
            return true;
        },
        true);
    EXPECT_EQ(walked, expected);
    // Names are unique to their entity.
    for (const Entity::SPtr& entity : expected)
        EXPECT_EQ(scene.findEntityByName(entity->getName()), entity);
    EXPECT_EQ(scene.findEntityByName(QStringLiteral("nobody")), nullptr);

    // The expected hash is a fold over the walk starting from 0, so it depends on order and takes
    // in an entity once per listing. A subtree without entities must therefore hash to 0, which
    // the cleared top relies on.
    std::uint64_t hash = 0;
    std::uint64_t hashWithoutCameras = 0;
    for (const Entity::SPtr& entity : expected) {
        hash = hashCombine(hash, entity->hash());
        // A camera is left out of the fold altogether, so the second hash must equal that of the
        // same walk with the cameras taken out.
        if (!entity->getCameraComponent())
            hashWithoutCameras = hashCombine(hashWithoutCameras, entity->hash());
    }
    EXPECT_EQ(scene.hash(), hash);
    EXPECT_EQ(scene.hash(Scene::IgnoreCameraEntities), hashWithoutCameras);
    EXPECT_EQ(scene.getMeshEntities(), withComponent(expected, true));
    EXPECT_EQ(scene.getCameraEntities(), withComponent(expected, false));

    EXPECT_EQ(scene.getSubtreeRevision(), largestRevision(scene));
    std::unordered_set<std::string> ids;
    collectMaterialIDs(scene, ids);
    EXPECT_EQ(scene.getAllMaterialIDs(), ids);
    const SdfPath root = getUSDStageNamespaceRoot(scene.getUSDStage());
    // Runs one past the last scene on purpose. With four scenes it asks for Mesh0 to Mesh4, and no
    // stage holds Mesh4, so a path without any match is compared too.
    for (size_t k = 0; k <= sceneCount; ++k) {
        // The path lies under the asked scene's own root even when the mesh belongs to a scene
        // below, so an answer depends on the translation from parent to child.
        const SdfPath path = root.AppendPath(SdfPath("Geo/Mesh" + std::to_string(k)));
        EXPECT_EQ(scene.getMaterialIDAssignedToUSDPrim(path), assignedMaterialID(scene, path)) << path.GetString();
    }
}

// Takes every scene as the starting point, not just the top. A stale answer in the middle of the
// shape shows even if the top is right, and scenes already unlinked from the top are still
// checked, since the vector holds them.
void expectEveryScenesWalksLikeRecursiveOnes(const std::vector<std::shared_ptr<Scene>>& scenes, const char* when)
{
    for (size_t i = 0; i < scenes.size(); ++i) {
        SCOPED_TRACE(std::string(when) + ", walks from S" + std::to_string(i));
        expectLikeRecursiveWalks(*scenes[i], scenes.size());
    }
}

const std::vector<Shape>& smallShapes()
{
    // Entities reached from S0, counted per listing: in the first shape S3 gives 2, S2 gives 1 + 2
    // * 2 = 5, S1 gives 2 + 2 * 5 = 12 and S0 gives 1 + 2 * 12 = 25. The second shape gives 1 + 4
    // + 4 + 3 = 12, the third 0 + 7 + 2 + 2 = 11. The last scene of each shape has no children.
    static const std::vector<Shape> shapes = {
        {"each child listed twice",
         {{"a"}, {"mb", "c"}, {"cd"}, {"me", "f"}},
         {false, true, false, true},
         {{2, 3}, {2, 3}, {1, 2}, {1, 2}, {0, 1}, {0, 1}}},
        {"a sub-scene under two parents and the top",
         {{"a"}, {"b"}, {"mc"}, {"md", "ce"}, {"f"}},
         {true, false, true, true, false},
         {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {3, 4}, {0, 3}}},
        {"shared and listed twice, empty scenes between",
         {{}, {"ma"}, {}, {"b", "mc"}, {}},
         {false, false, true, false, true},
         {{3, 4}, {2, 3}, {2, 4}, {1, 2}, {1, 3}, {1, 3}, {0, 1}, {0, 2}, {0, 2}}},
    };
    return shapes;
}

TEST(SceneWalkTest, WalksAnswerAsPlainRecursiveWalksOnSmallShapes)
{
    for (const Shape& shape : smallShapes()) {
        SCOPED_TRACE(shape.what);
        const std::vector<std::shared_ptr<Scene>> scenes = build(shape);
        // Guards the comparisons against passing on nothing: the shape must have a material
        // somewhere and entities below the top, not only in it.
        ASSERT_FALSE(scenes[0]->getAllMaterialIDs().empty());
        ASSERT_GT(scenes[0]->getEntityCount(), scenes[0]->getEntities().size());
        // This pass over the untouched shape must come before the edits. It asks every scene every
        // question once, so an answer kept from here and not renewed would show after an edit.
        expectEveryScenesWalksLikeRecursiveOnes(scenes, "built");

        // Kept answers follow edits anywhere below.
        const std::shared_ptr<Scene>& deepest = scenes.back();
        deepest->addEntity(entityOf("mlate", 'm'));
        expectEveryScenesWalksLikeRecursiveOnes(scenes, "an entity added to the deepest scene");
        // Needs an entity in S1, which each shape has. S1 lies between the top and the deepest
        // scene, so the edit must be seen from above it and leave the answers below it alone.
        scenes[1]->removeEntity(scenes[1]->getEntities().front());
        expectEveryScenesWalksLikeRecursiveOnes(scenes, "an entity removed from S1");
        // No entity, material or link changes here, so only the subtree revision may move.
        scenes[2]->advanceRevision();
        expectEveryScenesWalksLikeRecursiveOnes(scenes, "S2's revision advanced");
        // In the first shape this pair, {2, 3}, is listed twice and one listing is taken out; in
        // the other two it is the pair's only listing. The expected answers are read anew from
        // `getScenes`, so the same check fits both.
        const auto [parent, child] = shape.links.front();
        scenes[size_t(parent)]->removeScene(scenes[size_t(child)]);
        expectEveryScenesWalksLikeRecursiveOnes(scenes, "one listing removed");
        scenes[0]->addScene(std::make_shared<Scene>(entityOf("cnew", 'c')));
        expectEveryScenesWalksLikeRecursiveOnes(scenes, "a child added to the top");
        // Comes last, since it empties the top. The scenes below keep their own links and are
        // still walked from their own level.
        scenes[0]->clear();
        expectEveryScenesWalksLikeRecursiveOnes(scenes, "the top cleared");
    }
}


/// Counts what a visitor is shown.
class CountingVisitor : public SceneVisitor
{
public:
    bool enterScene(Scene& scene) override
    {
        entered.push_back(&scene);
        return true;
    }
    bool leaveScene(Scene&) override
    {
        ++left;
        return true;
    }
    bool enterEntity(Entity& entity) override
    {
        entities.push_back(entity.getName().toStdString());
        return true;
    }

    // Held only to be compared by address or counted. A scene may have ended by the time the walk
    // is over, so these pointers must not be followed.
    std::vector<const Scene*> entered;
    size_t left = 0;
    std::vector<std::string> entities;
};

/// The scene and those below it, each once, in depth-first order.
std::vector<const Scene*> scenesOnce(const Scene& top)
{
    std::vector<const Scene*> order;
    std::unordered_set<const Scene*> seen;
    // A `std::function` so that the lambda can call itself by name. The insert into `seen` both
    // tests and marks a scene, so its place is that of its first listing: the second small shape
    // gives S0, S1, S3, S4, S2.
    const std::function<void(const Scene&)> visit = [&](const Scene& scene) {
        if (!seen.insert(&scene).second)
            return;
        order.push_back(&scene);
        for (const std::shared_ptr<Scene>& child : scene.getScenes())
            visit(*child);
    };
    visit(top);
    return order;
}

TEST(SceneWalkTest, VisitorsAndTagColoursMeetEachSceneOnce)
{
    for (const Shape& shape : smallShapes()) {
        SCOPED_TRACE(shape.what);
        const std::vector<std::shared_ptr<Scene>> scenes = build(shape);
        for (const std::shared_ptr<Scene>& scene : scenes)
            scene->setMaterialTagColor("tag" + getSceneLayerName(scene), Ptv::Module::ColorRGBA{1, 0, 0, 1});
        const std::vector<const Scene*> expected = scenesOnce(*scenes[0]);
        ASSERT_LT(expected.size(), entitiesOf(*scenes[0]).size() + scenes.size()) << "some scene is listed twice";

        CountingVisitor visitor;
        EXPECT_TRUE(scenes[0]->accept(visitor));
        // Compares the order too, so a shared scene must be met at its first listing and skipped
        // at later ones.
        EXPECT_EQ(visitor.entered, expected);
        EXPECT_EQ(visitor.left, expected.size());
        // Each scene's own entities count once here, unlike in `entitiesOf`. The first small shape
        // gives 1 + 2 + 1 + 2 = 6, where the walk per listing gives 25.
        size_t entities = 0;
        for (const Scene* scene : expected)
            entities += scene->getEntities().size();
        EXPECT_EQ(visitor.entities.size(), entities);

        std::vector<std::string> colours;
        scenes[0]->forAllMaterialTagColors([&](const std::string& id, const Ptv::Module::ColorRGBA&) {
            colours.push_back(id);
            return true;
        });
        std::vector<std::string> expectedColours;
        for (const Scene* scene : expected) {
            // Asks each scene's own manager in the order of first meeting, so the colours of one
            // scene must come together and before those of scenes met later.
            scene->getImpl().getMaterialMgr()->forAllMaterialTagColors(
                [&](const std::string& id, const Ptv::Module::ColorRGBA&) {
                    expectedColours.push_back(id);
                    return true;
                });
        }
        EXPECT_EQ(colours, expectedColours);
    }
}

TEST(SceneWalkTest, AChainOfScenesEachListedTwiceIsWalkedAtOnce)
{
    // 30 scenes, each listed twice by the one above: the scene at level i
    // is reached along 2^i ways. The entities, one per scene, are added
    // unannounced (each announcement would reach the top 2^i times).
    constexpr int levels = 30;
    std::vector<std::shared_ptr<Scene>> chain;
    for (int i = 0; i < levels; ++i) {
        const bool leaf = i == levels - 1;
        // All the stages share the root name "S", so the path asked for below has the same form at
        // each level. Only the last scene has a material, so a search has to get through the whole
        // chain to find it.
        chain.push_back(std::make_shared<Scene>(UsdFixture::stageWithBoundMesh("S", leaf ? "M" : ""), Options()));
    }
    // Goes from the bottom up, so the scene being added already has its whole subtree.
    for (int i = levels - 2; i >= 0; --i) {
        chain[size_t(i)]->addScene(chain[size_t(i) + 1]);
        chain[size_t(i)]->addScene(chain[size_t(i) + 1]);
    }
    std::vector<Entity::SPtr> entities;
    for (const std::shared_ptr<Scene>& scene : chain) {
        // The size is read before the push, so the names run from "level0" to "level29" and match
        // the index in the chain.
        entities.push_back(entityOf("level" + std::to_string(entities.size()), 'e'));
        const QSignalBlocker quiet(scene.get());
        scene->addEntity(entities.back());
    }
    const std::shared_ptr<Scene>& top = chain.front();
    const std::shared_ptr<Scene>& leaf = chain.back();

    // Level i adds 2^i positions, so `count` ends at 2^30 - 1 = 1073741823 and `ways` at 2^30. A
    // walk that took each listing separately would need that many steps, which is why the
    // recursive helpers are not used here.
    size_t count = 0;
    size_t ways = 1;
    for (int i = 0; i < levels; ++i, ways *= 2)
        count += ways;
    EXPECT_EQ(top->getEntityCount(), count);
    EXPECT_EQ(top->getEntityAt(0), entities[0]);
    EXPECT_EQ(top->getEntityAt(1), entities[1]);
    // Own entities come before those of the children, so the last position is reached through the
    // second listing at every level and ends in the leaf.
    EXPECT_EQ(top->getEntityAt(count - 1), leaf->getEntities().front());
    EXPECT_EQ(top->getEntityAt(count), nullptr);
    std::uint64_t revision = 0;
    for (const std::shared_ptr<Scene>& scene : chain)
        revision = std::max(revision, scene->getRevision());
    EXPECT_EQ(top->getSubtreeRevision(), revision);

    EXPECT_EQ(top->getAllMaterialIDs(), (std::unordered_set<std::string>{"M"}));
    EXPECT_EQ(top->getMaterialIDAssignedToUSDPrim(SdfPath("/S/Geo/Mesh")), std::optional<std::string>("M"));
    // Nothing matches, so no early find can cut the search short. Asked once per listing, the leaf
    // alone would be searched 2^29 times. Removing an unknown entity further down is the same
    // case.
    EXPECT_EQ(top->getMaterialDefinition(SdfPath("/S/Geo/Other")), nullptr);
    CountingVisitor visitor;
    top->accept(visitor);
    EXPECT_EQ(visitor.entered.size(), size_t(levels));
    EXPECT_EQ(top->findEntityByName(QStringLiteral("level1")), entities[1]);
    EXPECT_FALSE(top->removeEntity(entityOf("stranger", 'e')));

    // Below itself, nowhere.
    SceneLogRecorder log(getSceneGraphLogCategory());
    // Either link would close a cycle, directly from the leaf or from the middle of the chain.
    // Both must be refused with one log line each, leaving the child lists as they were.
    leaf->addScene(top);
    chain[20]->addScene(chain[3]);
    EXPECT_TRUE(leaf->getScenes().empty());
    EXPECT_EQ(chain[20]->getScenes().size(), 2u);
    EXPECT_EQ(log.lines().size(), 2);

    // A change at the bottom is counted at the top.
    {
        const QSignalBlocker quiet(leaf.get());
        // The removal is asked of the top but takes effect in the leaf. The leaf's signals are
        // blocked, so the new count and revision at the top cannot come from its announcement.
        EXPECT_TRUE(top->removeEntity(entities.back()));
    }
    // `ways` is 2^30 after the loop and the leaf is reached along half as many ways, so 536870912
    // positions go and 536870911 stay.
    EXPECT_EQ(top->getEntityCount(), count - ways / 2);
    EXPECT_EQ(top->getSubtreeRevision(), leaf->getRevision());
}

TEST(SceneWalkTest, AChainAsDeepAsUsersNestScenesIsWalkedOnTheUsualStack)
{
    // Built from the top down and from the bottom up: what lies above the
    // scene being added to, or below the scene added, grows with the chain.
    constexpr size_t depth = 20000;
    for (const bool topDown : {true, false}) {
        SCOPED_TRACE(topDown ? "built from the top down" : "built from the bottom up");
        const Entity::SPtr topEntity = entityOf("top", 'e');
        const Entity::SPtr leafEntity = entityOf("mleaf", 'm');
        const UsdStageRefPtr leafStage = createDefaultUSDStage();
        UsdFixture::bind(UsdFixture::quadRow(leafStage, "/root/Geo/Mesh", 1).GetPrim(),
                         UsdFixture::material(leafStage, "/root/Looks/M"));
        // The scenes between have no stage.
        std::vector<std::shared_ptr<Scene>> chain;
        chain.push_back(std::make_shared<Scene>(topEntity));
        // Fills the places between the first and the last, 19998 scenes for a depth of 20000, all
        // without entities of their own.
        for (size_t i = 1; i + 1 < depth; ++i)
            chain.push_back(std::make_shared<Scene>(TfRefPtr<UsdStage>(), Options()));
        chain.push_back(std::make_shared<Scene>(leafStage, Options()));
        for (size_t k = 0; k + 1 < depth; ++k) {
            // From the bottom up the first link joins scenes 19998 and 19999 and the last joins 0
            // and 1; from the top down it is the reverse. Both orders end in the same chain.
            const size_t i = topDown ? k : depth - 2 - k;
            chain[i]->addScene(chain[i + 1]);
        }
        std::shared_ptr<Scene> top = chain.front();
        std::shared_ptr<Scene> leaf = chain.back();
        {
            // Unannounced: announcements travel up through every level.
            const QSignalBlocker quiet(leaf.get());
            leaf->addEntity(leafEntity);
        }

        // Expected values are written out from here on, as the recursive helpers would themselves
        // go 20000 calls deep. Only the two ends hold an entity, so the walk has two positions.
        EXPECT_EQ(top->getEntityCount(), 2u);
        EXPECT_EQ(top->getEntityAt(1), leafEntity);
        std::vector<Entity::SPtr> walked;
        top->forAllEntities(
            [&](const Entity::SPtr& entity) {
                walked.push_back(entity);
                return true;
            },
            true);
        EXPECT_EQ(walked, (std::vector<Entity::SPtr>{topEntity, leafEntity}));
        EXPECT_EQ(top->findEntityByName(QStringLiteral("mleaf")), leafEntity);
        // A flat scene with the same two entities must hash alike: the hash follows the order of
        // the walk and not the nesting.
        EXPECT_EQ(top->hash(), Scene(std::vector<Entity::SPtr>{topEntity, leafEntity}).hash());
        EXPECT_EQ(top->getMeshEntities(), std::vector<Entity::SPtr>{leafEntity});
        EXPECT_EQ(top->getSubtreeRevision(), leaf->getRevision());
        EXPECT_EQ(top->getAllMaterialIDs(), (std::unordered_set<std::string>{"M"}));
        EXPECT_EQ(top->getMaterialIDAssignedToUSDPrim(SdfPath("/root/Geo/Mesh")), std::optional<std::string>("M"));
        EXPECT_EQ(top->getMaterialDefinition(SdfPath("/root/Geo/Other")), nullptr);
        CountingVisitor visitor;
        top->accept(visitor);
        EXPECT_EQ(visitor.entered.size(), depth);
        size_t colours = 0;
        leaf->setMaterialTagColor("tagged", Ptv::Module::ColorRGBA{0, 1, 0, 1});
        top->forAllMaterialTagColors([&](const std::string&, const Ptv::Module::ColorRGBA&) {
            ++colours;
            return true;
        });
        EXPECT_EQ(colours, 2u);

        SceneLogRecorder log(getSceneGraphLogCategory());
        // The largest cycle the chain allows: finding that the top lies above the leaf spans all
        // the levels, and that must not use up the stack either.
        leaf->addScene(top);
        EXPECT_TRUE(leaf->getScenes().empty());
        EXPECT_EQ(log.lines().size(), 1);
        {
            const QSignalBlocker quiet(leaf.get());
            EXPECT_TRUE(top->removeEntity(leafEntity));
        }
        EXPECT_EQ(top->getEntityCount(), 1u);

        // The chain goes with its top, which alone holds it now.
        const std::weak_ptr<Scene> lastLevel = leaf;
        leaf.reset();
        // Drops the vector's hold on all scenes but the first, so each of them now lives only
        // through the child list of the scene above.
        chain.resize(1);
        EXPECT_FALSE(lastLevel.expired());
        chain.clear();
        // Ends the last owner of the top and with it the whole chain. If each scene simply
        // released its children from its destructor, the calls would nest 20000 deep, so this line
        // tests the teardown as much as the ownership.
        top.reset();
        EXPECT_TRUE(lastLevel.expired());
    }
}


TEST(SceneWalkTest, AChildOutlivesTheScenesListingIt)
{
    auto child = std::make_shared<Scene>(entityOf("a", 'e'));
    auto grandchild = std::make_shared<Scene>(entityOf("b", 'e'));
    child->addScene(grandchild);
    auto other = std::make_shared<Scene>();
    other->addScene(child);
    {
        auto parent = std::make_shared<Scene>();
        parent->addScene(child);
        parent->addScene(child);
        // The child's subtree has two entities, "a" and "b", and counts once for each of the two
        // listings.
        EXPECT_EQ(parent->getEntityCount(), 4u);
    }
    // The scene that listed it twice ended first; changes below reach the
    // one left.
    grandchild->addEntity(entityOf("c", 'e'));
    EXPECT_EQ(other->getEntityCount(), 3u);
    child->advanceRevision();
    EXPECT_EQ(other->getSubtreeRevision(), child->getRevision());
    auto later = std::make_shared<Scene>();
    later->addScene(child);
    EXPECT_EQ(later->getScenes().size(), 1u);
    other.reset();
    later.reset();
    // By now no scene lists the child any more, so the announcement ends there, and the child
    // still has to count "a", "b", "c" and "d".
    grandchild->addEntity(entityOf("d", 'e'));
    EXPECT_EQ(child->getEntityCount(), 4u);
}

TEST(SceneWalkTest, WalksSurviveFunctionsThatEditTheScenes)
{
    // Told of a child scene of the top, the visitor takes it out of the top
    // (nothing else holds it) and adds scenes to the top until its list
    // moves; the tag colour function clears the top. Each walk goes on over
    // the scenes of its moment.
    const auto build = [] {
        auto top = std::make_shared<Scene>();
        for (int i = 0; i < 2; ++i) {
            auto child = std::make_shared<Scene>(entityOf("e" + std::to_string(i), 'e'));
            child->addScene(std::make_shared<Scene>(entityOf("g" + std::to_string(i), 'e')));
            child->setMaterialTagColor("tag", Ptv::Module::ColorRGBA{0, 0, 1, 1});
            top->addScene(child);
        }
        return top;
    };
    struct EditingVisitor : CountingVisitor
    {
        Scene* top = nullptr;
        bool enterScene(Scene& scene) override
        {
            // Records the scene first, then edits. The walk goes on to show this scene's entities
            // and children after it has left the top's list, so the walk itself has to keep it
            // alive.
            CountingVisitor::enterScene(scene);
            const std::vector<std::shared_ptr<Scene>>& children = top->getScenes();
            const auto listed = std::find_if(children.begin(), children.end(),
                                             [&](const std::shared_ptr<Scene>& c) { return c.get() == &scene; });
            // Holds only for the two scenes built directly below the top. The top and the
            // grandchildren are not in its list, so for them nothing is edited.
            if (listed != children.end()) {
                top->removeScene(*listed);
                for (int i = 0; i < 16; ++i)
                    top->addScene(std::make_shared<Scene>());
            }
            return true;
        }
    };
    const std::shared_ptr<Scene> visited = build();
    EditingVisitor visitor;
    visitor.top = visited.get();
    EXPECT_TRUE(visited->accept(visitor));
    // The top, two children and two grandchildren. The scenes added on the way are not entered, or
    // the count would be higher.
    EXPECT_EQ(visitor.entered.size(), 5u);
    EXPECT_EQ(visitor.entities, (std::vector<std::string>{"e0", "g0", "e1", "g1"}));
    // Each of the two children was replaced by 16 empty scenes, hence 32 listings and no entities.
    EXPECT_EQ(visited->getScenes().size(), 32u);
    EXPECT_EQ(visited->getEntityCount(), 0u);

    const std::shared_ptr<Scene> coloured = build();
    size_t colours = 0;
    coloured->forAllMaterialTagColors([&](const std::string&, const Ptv::Module::ColorRGBA&) {
        ++colours;
        // The first call already empties the top, yet the second child's colour must still be
        // told. The second call clears a scene that is empty by then.
        coloured->clear();
        return true;
    });
    EXPECT_EQ(colours, 2u);
    EXPECT_TRUE(coloured->getScenes().empty());
    EXPECT_EQ(coloured->getEntityCount(), 0u);
}

} // namespace
