// The scene: its entity list, child scenes, forwarded signals, revisions,
// hashes, metres per unit, bounds and kept scene information.

#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/SceneGraph/SceneImpl.h"
#include "scene/entities/CameraComponent.h"
#include "scene/entities/LocationComponent.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/UsdFixtureBuilder.h"
#include "scene/SceneLogRecorder.h"

#include "core/MetadataDict.h"

#include "platform/usd/UsdGeomMetrics.h"

#include <QMetaMethod>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Ptv::SceneGraph;

namespace {

// Each call makes a separate object, so two entities with the same name are still different
// entities to a scene that compares pointers. The camera component is passed only on request and
// is null otherwise.
Entity::SPtr entityNamed(const char* name, bool camera = false)
{
    return std::make_shared<Entity>(QString::fromLatin1(name), new LocationComponent, nullptr, nullptr,
                                    camera ? new CameraComponent : nullptr);
}

/// The names of the entities a scene's signals carry, in order, each
/// prefixed with the signal: "+a", "?a" (about to be removed), "-a".
class SignalLog
{
public:
    // The lambdas capture this and are connected without a context object, so the connections last
    // as long as the scene does. A log must therefore stay at its address, uncopied, for as long
    // as its scene can emit. Creating it after the scene is filled keeps the initial additions out
    // of the record.
    explicit SignalLog(Scene& scene)
    {
        QObject::connect(&scene, &Scene::entityAdded, [this](Entity::SPtr e) { add("+", e); });
        QObject::connect(&scene, &Scene::entityAboutToBeRemoved, [this](Entity::SPtr e) { add("?", e); });
        QObject::connect(&scene, &Scene::entityRemoved, [this](Entity::SPtr e) { add("-", e); });
    }
    std::vector<std::string> events;

private:
    // The entity must not be null, since its name is read at once. Only the text is stored, so a
    // log doesn't keep entities alive.
    void add(const char* kind, const Entity::SPtr& entity)
    {
        events.push_back(kind + entity->getName().toStdString());
    }
};

// A null entry becomes the text "null" instead of being dereferenced, so a stray null shows up as
// a readable mismatch.
std::vector<std::string> namesOf(const std::vector<Entity::SPtr>& entities)
{
    std::vector<std::string> names;
    for (const Entity::SPtr& entity : entities)
        names.push_back(entity ? entity->getName().toStdString() : std::string("null"));
    return names;
}

using Names = std::vector<std::string>;

// Pins the names and the declaration order of the signals, so adding, renaming or reordering one
// fails here.
TEST(SceneTest, FourSignalsInOrder)
{
    const QMetaObject& meta = Scene::staticMetaObject;
    EXPECT_STREQ(meta.className(), "Ptv::SceneGraph::Scene");
    std::vector<std::string> signalNames;
    // Starting at methodOffset leaves out inherited methods, such as QObject's own destroyed
    // signal. The type check then drops slots and invokable methods.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            signalNames.push_back(meta.method(i).name().toStdString());
    }
    EXPECT_EQ(signalNames, (Names{"entityAdded", "entityAboutToBeRemoved", "entityRemoved", "parameterChanged"}));
}

TEST(SceneTest, RevisionsGrowWithEveryChange)
{
    // The second scene draws one revision after the first scene's cache.
    Scene first;
    Scene second;
    // The difference of two holds only if both scenes draw from one shared counter and nothing
    // else draws between the two constructions. Counters kept per scene would make the revisions
    // equal.
    EXPECT_EQ(second.getRevision(), first.getRevision() + 2);

    const std::uint64_t before = second.getRevision();
    // Adding null is ignored: it neither draws a revision nor emits a signal.
    second.addEntity(nullptr);
    EXPECT_EQ(second.getRevision(), before);
    SignalLog log(second);
    // The null in the middle is skipped without ending the batch. The two real entities must move
    // the revision by at least two, hence the later comparison with before + 1.
    second.addEntities({entityNamed("a"), nullptr, entityNamed("b")});
    EXPECT_EQ(log.events, (Names{"+a", "+b"}));
    EXPECT_GT(second.getRevision(), before + 1);
    EXPECT_GT(second.advanceRevision(), first.getRevision());
}

TEST(SceneTest, RemovingEntities)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; the scene and
        // its entities arrive as arguments.
        void (*remove)(Scene& scene, const std::vector<Entity::SPtr>& entities);
        Names left;
        Names events;
    };
    // Removal by index fills the hole with the last entry, so {a, b, c} without index 0 becomes
    // {c, b}, while removal by entity shifts the rest and gives {b, c}. A batch emits in the order
    // of its argument, here c before a, and finishes the signal pair of one entity before it
    // starts on the next.
    const std::vector<Case> cases = {
        {"removeEntityAt(0)", [](Scene& s, const std::vector<Entity::SPtr>&) { s.removeEntityAt(0); },
         {"c", "b"}, {"?a", "-a"}},
        {"removeEntity keeps the order", [](Scene& s, const std::vector<Entity::SPtr>& e) { s.removeEntity(e[0]); },
         {"b", "c"}, {"?a", "-a"}},
        {"removeEntities", [](Scene& s, const std::vector<Entity::SPtr>& e) { s.removeEntities({e[2], e[0]}); },
         {"b"}, {"?c", "-c", "?a", "-a"}},
        {"clear goes last to first", [](Scene& s, const std::vector<Entity::SPtr>&) { s.clear(); },
         {}, {"?c", "-c", "?b", "-b", "?a", "-a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New entities and a new scene for each case, so no case sees the edits or connections of
        // another.
        const std::vector<Entity::SPtr> entities{entityNamed("a"), entityNamed("b"), entityNamed("c")};
        Scene scene(entities);
        SignalLog log(scene);
        c.remove(scene, entities);
        EXPECT_EQ(namesOf(scene.getEntities()), c.left);
        EXPECT_EQ(log.events, c.events);
    }

    Scene scene(entityNamed("x"));
    SignalLog log(scene);
    const std::uint64_t revision = scene.getRevision();
    // The argument shares its name with the listed entity but is another object. Lookup goes by
    // identity, so the call returns false and leaves the revision and the signals alone.
    EXPECT_FALSE(scene.removeEntity(entityNamed("x")));
    EXPECT_EQ(scene.getRevision(), revision);
    EXPECT_TRUE(log.events.empty());
}

// Removing through the topmost scene must find the entity two levels down and take it from the
// scene that holds it. The signals then pass up the chain, and each of the three scenes emits one
// pair.
TEST(SceneTest, RemovalOfAGrandchildsEntityIsHeardOncePerAncestor)
{
    auto parent = std::make_shared<Scene>();
    auto child = std::make_shared<Scene>();
    const Entity::SPtr x = entityNamed("x");
    auto grandchild = std::make_shared<Scene>(x);
    child->addScene(grandchild);
    parent->addScene(child);
    // The logs are attached after the scenes are linked, so the announcements made by addScene are
    // not in them.
    SignalLog parentLog(*parent);
    SignalLog childLog(*child);
    SignalLog grandchildLog(*grandchild);
    EXPECT_TRUE(parent->removeEntity(x));
    for (const SignalLog* log : {&parentLog, &childLog, &grandchildLog})
        EXPECT_EQ(log->events, (Names{"?x", "-x"}));
    EXPECT_TRUE(grandchild->getEntities().empty());
}

TEST(SceneTest, BatchRemovalWithListenersThatEditTheList)
{
    // Enough entities for the batch table; a listener adds an entity while
    // one is removed and removes another one itself.
    std::vector<Entity::SPtr> entities;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})
        entities.push_back(entityNamed(name));
    Scene scene(entities);
    const Entity::SPtr late = entityNamed("late");
    std::vector<Names> seen;
    // The list is recorded before the listener edits it. That is why "late" is absent from the
    // first record, although it is added during that same call, and present in the second.
    QObject::connect(&scene, &Scene::entityRemoved, [&](Entity::SPtr removed) {
        seen.push_back(namesOf(scene.getEntities()));
        if (removed == entities[1])
            scene.addEntity(late);
        if (removed == entities[2])
            scene.removeEntity(entities[5]);
    });
    // Traced: b goes and "late" is appended; c goes and the listener removes f from within the
    // signal; the batch then finds f already gone and moves on; i goes; the first "late" removes
    // the new entry and the second finds nothing. Left are a, d, e, g, h and j. The batch thus has
    // to cope with entries that vanish or appear while it runs.
    scene.removeEntities({entities[1], entities[2], entities[5], entities[8], late, late});
    EXPECT_EQ(namesOf(scene.getEntities()), (Names{"a", "d", "e", "g", "h", "j"}));
    // Stops the test before the two index reads below if fewer signals came.
    ASSERT_GE(seen.size(), 2u);
    // Each listener sees the list without the entity just removed.
    EXPECT_EQ(seen[0], (Names{"a", "c", "d", "e", "f", "g", "h", "i", "j"}));
    EXPECT_EQ(seen[1], (Names{"a", "d", "e", "f", "g", "h", "i", "j", "late"}));

    // An entity listed twice leaves one entry per removal.
    const Entity::SPtr twice = entityNamed("twice");
    // The list is a to h followed by "twice" two times. The batch names a to g and "twice" once,
    // so h and one listing of "twice" remain.
    std::vector<Entity::SPtr> listed(entities.begin(), entities.begin() + 8);
    listed.push_back(twice);
    listed.push_back(twice);
    Scene doubled(listed);
    std::vector<Entity::SPtr> removal(entities.begin(), entities.begin() + 7);
    removal.push_back(twice);
    doubled.removeEntities(removal);
    EXPECT_EQ(namesOf(doubled.getEntities()), (Names{"h", "twice"}));
}

TEST(SceneTest, RemovalsKeepTheListInStepWithItsSlots)
{
    // A long run of additions (entities listed up to three times), removals
    // one at a time and in batches, removals by index, whole reads and
    // counts, against a plain list: removing takes out the first listing.
    std::vector<Entity::SPtr> pool;
    // Twelve entities, of which the first six start in the scene, so early removals also hit
    // entities that are not listed.
    for (int i = 0; i < 12; ++i)
        pool.push_back(entityNamed(std::to_string(i).c_str()));
    const std::vector<Entity::SPtr> start(pool.begin(), pool.begin() + 6);
    Scene scene(start);
    std::vector<Entity::SPtr> expected = start;
    // The plain model of a removal: the first listing goes, the order of the rest stays, and an
    // absent entity changes nothing.
    const auto removeFirst = [&expected](const Entity::SPtr& entity) {
        const auto found = std::find(expected.begin(), expected.end(), entity);
        if (found != expected.end())
            expected.erase(found);
    };
    // The fixed seed makes each run identical, so a step number in a failure message can be
    // reached again.
    std::uint32_t seed = 12345;
    // A linear congruential generator whose unsigned arithmetic wraps by definition. The low bits
    // of such a generator repeat quickly, so the upper sixteen are used. The first call gives
    // 54236, and 54236 % 12 = 8 picks pool[8]. The bound must not be zero.
    const auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int step = 0; step < 3000; ++step) {
        const Entity::SPtr& entity = pool[next(std::uint32_t(pool.size()))];
        switch (next(6)) {
        case 0:
        case 1:
            // The count is taken from the model, not the scene, so that this step doesn't trigger
            // a read of the scene's list.
            if (std::count(expected.begin(), expected.end(), entity) < 3) {
                scene.addEntity(entity);
                expected.push_back(entity);
            }
            break;
        case 2:
            // The expected result comes from the model as it was before the step, so removeFirst
            // has to come after this comparison.
            EXPECT_EQ(scene.removeEntity(entity), std::find(expected.begin(), expected.end(), entity) != expected.end());
            removeFirst(entity);
            break;
        case 3: {
            // The batch names one entity at least twice, and three times if the middle draw picks
            // it too. Each mention takes out one listing while any are left.
            const std::vector<Entity::SPtr> batch{entity, pool[next(std::uint32_t(pool.size()))], entity};
            scene.removeEntities(batch);
            for (const Entity::SPtr& each : batch)
                removeFirst(each);
            break;
        }
        case 4:
            // An empty list has no valid index, and next(0) would divide by zero.
            if (!expected.empty()) {
                const size_t index = next(std::uint32_t(expected.size()));
                scene.removeEntityAt(index);
                // Mirrors removeEntityAt: the last entry moves into the hole. With {a, b, c, d}
                // and index 1 the result is {a, d, c}. If the index is already the last one, the
                // entry is assigned to itself and then dropped.
                expected[index] = expected.back();
                expected.pop_back();
            }
            break;
        default:
            // Within the loop, only this branch reads the whole list, so several edits usually
            // pile up between two reads. ASSERT ends the run at the first difference, because
            // later steps would only repeat it.
            ASSERT_EQ(scene.getEntities(), expected) << "step " << step;
            break;
        }
        // The count is checked after each step, including steps whose edits no whole read has
        // followed yet.
        ASSERT_EQ(scene.getEntityCount(), expected.size()) << "step " << step;
    }
    // The last steps may have been edits, so the list is compared once more.
    EXPECT_EQ(scene.getEntities(), expected);
}

TEST(SceneTest, ChildScenesAnnounceTheirSubtree)
{
    auto parent = std::make_shared<Scene>();
    auto child = std::make_shared<Scene>(entityNamed("x"));
    child->addScene(std::make_shared<Scene>(entityNamed("y")));
    SignalLog log(*parent);
    // Filled from inside the signal. A value of 1 shows that the child is already in the parent's
    // list when its entities are announced.
    size_t listedWhenAnnounced = 0;
    QObject::connect(parent.get(), &Scene::entityAdded,
                     [&](Entity::SPtr) { listedWhenAnnounced = parent->getScenes().size(); });
    parent->addScene(child);
    EXPECT_EQ(log.events, (Names{"+x", "+y"}));
    EXPECT_EQ(listedWhenAnnounced, 1u);
    // A child without a name gets one from its parent when it is added.
    EXPECT_EQ(getSceneLayerName(child), "scene1");

    // A grandchild is not a direct child: nothing happens.
    parent->removeScene(child->getScenes().front());
    EXPECT_EQ(log.events.size(), 2u);

    size_t listedWhileRemoving = 0;
    // The child must still be listed while its entities are about to go, so listeners can look it
    // up.
    QObject::connect(parent.get(), &Scene::entityAboutToBeRemoved,
                     [&](Entity::SPtr) { listedWhileRemoving = parent->getScenes().size(); });
    parent->removeScene(child);
    // Taking out a child scene announces its whole subtree first and reports the removals
    // afterwards: ?x ?y -x -y. This differs from removing entities one by one, where each pair is
    // closed before the next opens.
    EXPECT_EQ(log.events, (Names{"+x", "+y", "?x", "?y", "-x", "-y"}));
    EXPECT_EQ(listedWhileRemoving, 1u);
    EXPECT_TRUE(parent->getScenes().empty());
    // The former child no longer reaches the parent.
    child->addEntity(entityNamed("z"));
    EXPECT_EQ(log.events.size(), 6u);
}

// Adding the same child twice makes two listings, and each one forwards signals. Removing the
// child once must drop one listing and one forwarding connection, not both.
TEST(SceneTest, AChildListedTwiceForwardsOncePerListing)
{
    auto parent = std::make_shared<Scene>();
    auto child = std::make_shared<Scene>();
    parent->addScene(child);
    parent->addScene(child);
    EXPECT_EQ(parent->getScenes().size(), 2u);
    SignalLog log(*parent);
    child->addEntity(entityNamed("a"));
    EXPECT_EQ(log.events, (Names{"+a", "+a"}));
    parent->removeScene(child);
    EXPECT_EQ(parent->getScenes().size(), 1u);
    log.events.clear();
    child->addEntity(entityNamed("b"));
    EXPECT_EQ(log.events, (Names{"+b"}));
}

TEST(SceneTest, AWalkOfChildScenesVisitsTheChildrenOfItsMoment)
{
    // The function adds scenes (the list grows past its room) and removes
    // the one it is told of.
    auto parent = std::make_shared<Scene>();
    // Holding the children here keeps them alive after the walk removes them, so the comparison at
    // the end is between live pointers.
    const std::vector<std::shared_ptr<Scene>> first = {std::make_shared<Scene>(), std::make_shared<Scene>()};
    for (const std::shared_ptr<Scene>& child : first)
        parent->addScene(child);
    std::vector<std::shared_ptr<Scene>> visited;
    EXPECT_TRUE(parent->forAllScenes([&](const std::shared_ptr<Scene>& child) {
        visited.push_back(child);
        for (int i = 0; i < 16; ++i)
            parent->addScene(std::make_shared<Scene>());
        parent->removeScene(child);
        return true;
    }));
    EXPECT_TRUE(visited == first);
    // Two at the start, plus 16 added in each of two visits, minus the two removed: 2 + 32 - 2 =
    // 32. A walk that followed the growing list would visit more than two scenes.
    EXPECT_EQ(parent->getScenes().size(), 32u);
}

TEST(SceneTest, AWalkOfTheSubtreesEntitiesSurvivesAFunctionThatEditsChildLists)
{
    // A child holding two grandchildren ("g1" holds the entity "a", "g2"
    // holds "b"); told of "a", the function removes the grandchild holding
    // it (nobody else holds that one), or adds scenes to the child until
    // its list grows past its room. The walk goes on over the children of
    // its moment.
    struct Case
    {
        const char* edit;
        bool removeHolder;
    };
    for (const Case& edit : {Case{"remove the holder", true}, Case{"add scenes", false}}) {
        const auto child = std::make_shared<Scene>();
        child->addScene(std::make_shared<Scene>(entityNamed("a")));
        child->addScene(std::make_shared<Scene>(entityNamed("b")));
        std::vector<std::string> visited;
        EXPECT_TRUE(child->forAllEntities(
            [&](const Entity::SPtr& entity) {
                visited.push_back(entity->getName().toStdString());
                // Only the visit of "a" edits the list. The name was copied into visited
                // beforehand, so nothing here reads the entity after its holder is removed.
                if (visited.back() != "a")
                    return true;
                if (edit.removeHolder) {
                    child->removeScene(child->getScenes().front());
                } else {
                    for (int i = 0; i < 16; ++i)
                        child->addScene(std::make_shared<Scene>());
                }
                return true;
            },
            true))
            << edit.edit;
        EXPECT_EQ(visited, (std::vector<std::string>{"a", "b"})) << edit.edit;
        // Removing the holder leaves one of the two grandchildren; adding 16 gives 18.
        EXPECT_EQ(child->getScenes().size(), edit.removeHolder ? 1u : 18u) << edit.edit;
    }
}

// The scene's own entities go from last to first, then the child scenes from first to last.
TEST(SceneTest, ClearRemovesEntitiesThenChildScenes)
{
    auto scene = std::make_shared<Scene>(std::vector<Entity::SPtr>{entityNamed("a"), entityNamed("b")});
    scene->addScene(std::make_shared<Scene>(entityNamed("c")));
    scene->addScene(std::make_shared<Scene>(entityNamed("d")));
    SignalLog log(*scene);
    scene->clear();
    EXPECT_EQ(log.events, (Names{"?b", "-b", "?a", "-a", "?c", "-c", "?d", "-d"}));
    EXPECT_TRUE(scene->getScenes().empty());
}

TEST(SceneTest, ClearEndsAgainstAListenerThatKeepsOne)
{
    // A listener that adds a default entity (or child scene) when the last
    // one goes: the clear removes what was there when it began and ends;
    // what the listener added stays. The listener stops adding after many
    // calls, so that a clear that chases its additions still ends.
    constexpr int cap = 1000;
    struct Case
    {
        const char* what;
        bool childScenes;
    };
    for (const Case c : {Case{"entities", false}, Case{"child scenes", true}}) {
        SCOPED_TRACE(c.what);
        auto scene = std::make_shared<Scene>(std::vector<Entity::SPtr>{entityNamed("a"), entityNamed("b")});
        if (c.childScenes) {
            scene->addScene(std::make_shared<Scene>(entityNamed("c")));
            scene->addScene(std::make_shared<Scene>(entityNamed("d")));
        }
        SignalLog log(*scene);
        int added = 0;
        // Connected after the log, and Qt calls connections in the order they were made. So the
        // log notes "-a" before this listener's addition is noted as "+default".
        QObject::connect(scene.get(), &Scene::entityRemoved, [&](Entity::SPtr) {
            if (added == cap)
                return;
            // In the entity case the list first becomes empty at "-a". In the child case the
            // scenes c and d are still listed at that moment, so the second condition waits until
            // "-d".
            if (!c.childScenes && scene->getEntities().empty()) {
                ++added;
                scene->addEntity(entityNamed("default", true));
            } else if (c.childScenes && scene->getEntities().empty() && scene->getScenes().empty()) {
                ++added;
                scene->addScene(std::make_shared<Scene>(entityNamed("default", true)));
            }
        });
        scene->clear();
        // Exactly one addition: a clear that also removed the default would make the listener add
        // another, up to the cap.
        EXPECT_EQ(added, 1);
        if (c.childScenes) {
            EXPECT_TRUE(scene->getEntities().empty());
            // Stops before front() is called on an empty list.
            ASSERT_EQ(scene->getScenes().size(), 1u);
            EXPECT_EQ(namesOf(scene->getScenes().front()->getEntities()), (Names{"default"}));
            EXPECT_EQ(log.events, (Names{"?b", "-b", "?a", "-a", "?c", "-c", "?d", "-d", "+default"}));
        } else {
            EXPECT_EQ(namesOf(scene->getEntities()), (Names{"default"}));
            EXPECT_EQ(log.events, (Names{"?b", "-b", "?a", "-a", "+default"}));
        }
    }
}

TEST(SceneTest, AScenesCannotHoldItselfBelowItself)
{
    SceneLogRecorder log(getSceneGraphLogCategory());
    auto top = std::make_shared<Scene>();
    auto middle = std::make_shared<Scene>();
    top->addScene(middle);
    // A direct cycle, followed by an indirect one in which top would sit below its own child. Both
    // calls must leave the lists as they were.
    top->addScene(top);
    middle->addScene(top);
    EXPECT_TRUE(top->getScenes() == std::vector<std::shared_ptr<Scene>>{middle});
    EXPECT_TRUE(middle->getScenes().empty());
    // One log line for each refused call. The recorder is created first so that it catches both.
    EXPECT_EQ(log.lines().size(), 2);
    // Walks end.
    EXPECT_TRUE(top->forAllEntities([](const Entity::SPtr&) { return true; }, true));
}

TEST(SceneTest, FindByNameAndHash)
{
    auto scene = std::make_shared<Scene>(entityNamed("Cube"));
    // A hash of zero belongs to the empty scene, so a scene with an entity must give something
    // else.
    EXPECT_NE(scene->hash(), 0u);
    EXPECT_EQ(Scene().hash(), 0u);
    const Entity::SPtr camera = entityNamed("Cam", true);
    auto child = std::make_shared<Scene>(camera);
    scene->addScene(child);
    // The search descends into child scenes and respects case. A null name matches nothing.
    EXPECT_EQ(scene->findEntityByName(QStringLiteral("Cam")), camera);
    EXPECT_EQ(scene->findEntityByName(QStringLiteral("cam")), nullptr);
    EXPECT_EQ(scene->findEntityByName(QString()), nullptr);

    const std::uint64_t plain = scene->hash();
    const std::uint64_t withoutCameras = scene->hash(Scene::IgnoreCameraEntities);
    EXPECT_NE(plain, withoutCameras);
    // Leaving out cameras gives the hash of a scene with the Cube alone, so a child scene with
    // nothing left to count adds nothing to the hash.
    EXPECT_EQ(withoutCameras, Scene(scene->getEntities()).hash());
    child->removeEntity(camera);
    // The camera was removed through the child, not the parent, so the parent's hash must follow
    // edits made further down.
    EXPECT_EQ(scene->hash(), scene->hash(Scene::IgnoreCameraEntities));
}

TEST(SceneTest, MetersPerUnit)
{
    Scene scene;
    std::vector<Scene::ParameterID> changes;
    QObject::connect(&scene, &Scene::parameterChanged, [&](Scene::ParameterID id) { changes.push_back(id); });
    EXPECT_FALSE(scene.setMetersPerUnit(0.0));
    EXPECT_FALSE(scene.setMetersPerUnit(-1.0));
    // Zero and negative values are refused, while 1.0 is accepted without a signal, since only a
    // value that differs from the current one is reported.
    EXPECT_TRUE(scene.setMetersPerUnit(1.0));
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(scene.setMetersPerUnit(0.01));
    EXPECT_EQ(changes, (std::vector<Scene::ParameterID>{Scene::MetersPerUnit}));
    EXPECT_DOUBLE_EQ(scene.getMetersPerUnit(), 0.01);
}

TEST(SceneTest, SceneInformationIsKeptPerTimeCode)
{
    auto stage = createDefaultUSDStage();
    UsdFixture::quadRow(stage, "/root/Row", 2);
    auto scene = std::make_shared<Scene>(stage, Options());
    SceneInfo seeded;
    // The stage itself would give 6 vertices, so 42 can only come from the kept record.
    seeded.vertexCount = 42;
    scene->setSceneInfo(seeded);
    // A kept record is not computed again...
    EXPECT_EQ(scene->getSceneInfo().vertexCount, 42u);
    // Equal addresses show that both calls return the same kept record by reference.
    EXPECT_EQ(&scene->getSceneInfo(), &scene->getSceneInfo());
    // The seeded record belongs to the default time code; another time code is computed for itself
    // from the stage.
    EXPECT_EQ(scene->getSceneInfo(UsdTimeCode(1.0)).vertexCount, 6u);
    scene->addEntity(entityNamed("a"));
    EXPECT_EQ(scene->getSceneInfo().vertexCount, 42u);
    // ...until a child scene comes.
    scene->addScene(std::make_shared<Scene>());
    EXPECT_EQ(scene->getSceneInfo().vertexCount, 6u);

    // A stage edit makes the kept record stale.
    scene->setSceneInfo(seeded);
    UsdFixture::quadRow(stage, "/root/More", 1);
    // Two joined quads have 6 vertices and the single quad in the new mesh has 4, which makes 10
    // in two meshes.
    EXPECT_EQ(scene->getSceneInfo().vertexCount, 10u);
    EXPECT_EQ(scene->getSceneInfo().usdGeomMeshCount, 2u);
}

TEST(SceneTest, BoundsFollowTheStage)
{
    auto stage = createDefaultUSDStage();
    const UsdGeomMesh row = UsdFixture::quadRow(stage, "/root/Row", 2);
    Scene scene(stage, Options());
    EXPECT_EQ(scene.computeBounds(UsdTimeCode::Default()).max[0], 2.0f);
    // Taken before the edit. The edit goes straight to the stage, without any call on the scene,
    // and must still change this hash.
    const std::uint64_t version = scene.getVersionHash();
    // Moving the measured mesh's points: bounds kept from before are stale.
    row.GetPointsAttr().Set(VtArray<GfVec3f>{GfVec3f(0, 0, 0), GfVec3f(5, 1, 0)});
    EXPECT_NE(scene.getVersionHash(), version);
    EXPECT_EQ(scene.computeBounds(UsdTimeCode::Default()).max[0], 5.0f);
    // The points were set without a time, so USD resolves the same value at time 2.0.
    EXPECT_EQ(scene.computeBBox(UsdTimeCode(2.0)).max[0], 5.0f);
    EXPECT_TRUE(Scene().computeBounds(UsdTimeCode::Default()).isEmpty());
}

TEST(SceneTest, LayerNames)
{
    EXPECT_EQ(Scene::getLayerID(""), Scene::UndefinedLayer);
    // Names are matched by case, and a name that isn't recognised gives the same result as an
    // empty one.
    EXPECT_EQ(Scene::getLayerID("Geo"), Scene::UndefinedLayer);
    EXPECT_EQ(Scene::getLayerID("assembly"), Scene::AssemblyLayer);
    EXPECT_EQ(Scene::getLayerID("undefined"), Scene::UndefinedLayer);

    auto parent = std::make_shared<Scene>();
    std::vector<std::shared_ptr<Scene>> children;
    for (int i = 0; i < 3; ++i) {
        children.push_back(std::make_shared<Scene>());
        parent->addScene(children.back());
    }
    // The children were named scene1 to scene3 as they came. Taking out the middle one must not
    // rename the others.
    parent->removeScene(children[1]);
    auto named = std::make_shared<Scene>();
    // A name set before the scene is added is kept, and the layer ID follows from it.
    setSceneLayerName(named, std::string("geo"));
    parent->addScene(named);
    auto another = std::make_shared<Scene>();
    parent->addScene(another);
    EXPECT_EQ(getSceneLayerName(children[2]), "scene3");
    EXPECT_EQ(getSceneLayerName(named), "geo");
    EXPECT_EQ(getSceneLayerID(named), Scene::GeoLayer);
    // The number 2, free since the removal, isn't handed out again.
    EXPECT_EQ(getSceneLayerName(another), "scene4");
}

} // namespace
