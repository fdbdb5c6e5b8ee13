/*
 * Checks when two USD change listeners call back: one reports prim paths added to or removed from
 * a stage, the other watches a single property. The stage tests share a fixture that records both
 * kinds of callback, then edit the stage and compare the record with the expected paths and
 * counts. An edit notifies while the editing call runs, or when the enclosing change block closes,
 * so a test can assert right after it. Several tests pin down what a callback may do in the middle
 * of a delivery: edit the stage, replace itself or destroy its handler.
 */
#include "scene/usdtools/USDObjectModificationHandler.h"
#include "scene/usdtools/USDStageModificationHandler.h"

#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/UsdGeomXform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Ptv::USDTools;
using UsdFixture::path;
using Change = USDStageModificationHandler::PrimPathChange;

namespace {

/// A stage handler whose callbacks record what they are told.
struct WatchedStage
{
    UsdStageRefPtr stage = UsdFixture::stage();
    // Declared after the stage, because members initialise in declaration order and the handler is
    // built from it.
    std::unique_ptr<USDStageModificationHandler> handler = std::make_unique<USDStageModificationHandler>(stage);
    int modifications = 0;
    std::vector<std::pair<std::string, Change>> changes;

    // Both callbacks capture this, so a WatchedStage has to stay where it was constructed.
    WatchedStage()
    {
        // Comes before the callbacks are set, so these prims belong to the starting state and
        // never show up in the record.
        UsdGeomXform::Define(stage, path("/World/A/Child"));
        handler->setStageModifiedCallback([this] { ++modifications; });
        handler->setPrimPathCallback([this](const SdfPath& changed, Change change) {
            changes.emplace_back(changed.GetString(), change);
        });
    }

    // Sorting makes the expectations independent of the delivery order within one kind. Duplicates
    // are kept, so a path reported twice fails the comparison. Order between the kinds has to be
    // checked on changes itself.
    std::vector<std::string> paths(Change kind) const
    {
        std::vector<std::string> result;
        for (const auto& [changed, change] : changes) {
            if (change == kind)
                result.push_back(changed);
        }
        std::sort(result.begin(), result.end());
        return result;
    }
};

// Visibility is an attribute value, so the edit leaves the set of prims as it was and there is no
// path to report.
TEST(USDStageModificationHandlerTest, AValueEditCallsTheStageCallbackOnly)
{
    WatchedStage watched;
    UsdGeomXform(watched.stage->GetPrimAtPath(path("/World/A"))).MakeInvisible();
    EXPECT_EQ(watched.modifications, 1);
    EXPECT_TRUE(watched.changes.empty());
}

TEST(USDStageModificationHandlerTest, ARenameReportsAdditionsBeforeRemovals)
{
    WatchedStage watched;
    {
        // Holds back change notices until the scope ends, so the new and the removed subtree
        // arrive as one notice. That is why a single modification is expected below.
        SdfChangeBlock oneChange;
        watched.stage->DefinePrim(path("/World/B/Child"));
        watched.stage->RemovePrim(path("/World/A"));
    }
    EXPECT_EQ(watched.modifications, 1);
    // /World/B is reported although only its child was named, since defining the child creates the
    // parent too.
    EXPECT_EQ(watched.paths(Change::Added), (std::vector<std::string>{"/World/B", "/World/B/Child"}));
    EXPECT_EQ(watched.paths(Change::Removed), (std::vector<std::string>{"/World/A", "/World/A/Child"}));
    const auto firstRemoval = std::find_if(watched.changes.begin(), watched.changes.end(),
                                           [](const auto& entry) { return entry.second == Change::Removed; });
    // From the first removal on, nothing but removals may follow, so one late addition fails. With
    // no removal at all the range would be empty and pass, which the check of the removed paths
    // above rules out.
    EXPECT_TRUE(std::all_of(firstRemoval, watched.changes.end(),
                            [](const auto& entry) { return entry.second == Change::Removed; }));
}

TEST(USDStageModificationHandlerTest, DeactivationRemovesTheSubtreeAndReactivationAddsIt)
{
    WatchedStage watched;
    // The handle stays usable across the deactivation: an inactive prim remains on the stage and
    // only its descendants leave it. The handler nevertheless reports the prim itself as removed.
    const UsdPrim a = watched.stage->GetPrimAtPath(path("/World/A"));
    a.SetActive(false);
    EXPECT_EQ(watched.paths(Change::Removed), (std::vector<std::string>{"/World/A", "/World/A/Child"}));
    // Empties the record so that the checks below see the reactivation alone.
    watched.changes.clear();
    a.SetActive(true);
    EXPECT_EQ(watched.paths(Change::Added), (std::vector<std::string>{"/World/A", "/World/A/Child"}));
    EXPECT_TRUE(watched.paths(Change::Removed).empty());
}

TEST(USDStageModificationHandlerTest, OtherStagesAndSilencedCallbacksCallNothing)
{
    WatchedStage watched;
    UsdStageRefPtr other = UsdFixture::stage();
    other->DefinePrim(path("/World/New"));
    EXPECT_EQ(watched.modifications, 0);

    // A null callback switches off path reports while the stage callback keeps counting, hence one
    // modification and no changes for /World/Between.
    watched.handler->setPrimPathCallback(nullptr);
    watched.stage->DefinePrim(path("/World/Between"));
    EXPECT_EQ(watched.modifications, 1);
    EXPECT_TRUE(watched.changes.empty());
    // A new callback starts from the stage as it is now.
    watched.handler->setPrimPathCallback(
        [&watched](const SdfPath& changed, Change change) { watched.changes.emplace_back(changed.GetString(), change); });
    watched.stage->DefinePrim(path("/World/After"));
    // /World/Between was defined while no path callback was set and must not turn up late here.
    EXPECT_EQ(watched.paths(Change::Added), (std::vector<std::string>{"/World/After"}));

    watched.handler.reset();
    watched.stage->DefinePrim(path("/World/Late"));
    // Between and After make two; the edit after the reset adds nothing.
    EXPECT_EQ(watched.modifications, 2);
}

// The outer notice adds B and C. While B is being delivered, the callback defines B/Edited and
// removes A, and each of those edits notifies before the outer delivery goes on. The outer
// delivery must then neither repeat what the nested ones reported nor lose C.
TEST(USDStageModificationHandlerTest, ACallbackThatEditsTheStageSeesEachChangeOnce)
{
    WatchedStage watched;
    watched.handler->setPrimPathCallback([&watched](const SdfPath& changed, Change change) {
        watched.changes.emplace_back(changed.GetString(), change);
        // Reacting to this one path ends the recursion, because the nested reports concern other
        // paths.
        if (change == Change::Added && changed == path("/World/B")) {
            // Each edit re-enters the handler before this call returns.
            watched.stage->DefinePrim(path("/World/B/Edited"));
            watched.stage->RemovePrim(path("/World/A"));
        }
    });
    {
        SdfChangeBlock oneChange;
        watched.stage->DefinePrim(path("/World/B"));
        watched.stage->DefinePrim(path("/World/C"));
    }
    EXPECT_EQ(watched.paths(Change::Added), (std::vector<std::string>{"/World/B", "/World/B/Edited", "/World/C"}));
    EXPECT_EQ(watched.paths(Change::Removed), (std::vector<std::string>{"/World/A", "/World/A/Child"}));
    // Three additions and two removals.
    EXPECT_EQ(watched.changes.size(), 5u);

    // The snapshot is the stage as the nested edits left it.
    watched.changes.clear();
    watched.stage->DefinePrim(path("/World/D"));
    // A snapshot left over from before the nested edits would bring B/Edited or the removal of A a
    // second time.
    EXPECT_EQ(watched.changes, (std::vector<std::pair<std::string, Change>>{{"/World/D", Change::Added}}));
}

TEST(USDStageModificationHandlerTest, ACallbackMayReplaceItself)
{
    WatchedStage watched;
    int replacementCalls = 0;
    watched.handler->setPrimPathCallback([&](const SdfPath&, Change) {
        // Replaces the callable that is running. The next line still reads its capture, so the
        // handler has to keep the old callable alive until the call returns.
        watched.handler->setPrimPathCallback([&replacementCalls](const SdfPath&, Change) { ++replacementCalls; });
        watched.stage->DefinePrim(path("/World/FromTheFirst"));
    });
    watched.stage->DefinePrim(path("/World/B"));
    // B went to the first callback and is already part of the stage when the replacement starts,
    // so the replacement hears of /World/FromTheFirst alone.
    EXPECT_EQ(replacementCalls, 1);
}

TEST(USDStageModificationHandlerTest, ACallbackThatDestroysTheHandlerEndsTheDelivery)
{
    // An owner that stops watching on the first change, from either callback.
    for (const bool fromStageCallback : {true, false}) {
        WatchedStage watched;
        const auto stopWatching = [&watched] { watched.handler.reset(); };
        if (fromStageCallback)
            watched.handler->setStageModifiedCallback(stopWatching);
        // Installed in both rounds, so that a count of 0 in the first shows the path callback was
        // really skipped.
        watched.handler->setPrimPathCallback([&watched, stopWatching](const SdfPath& changed, Change change) {
            watched.changes.emplace_back(changed.GetString(), change);
            stopWatching();
        });
        {
            SdfChangeBlock oneChange;
            watched.stage->DefinePrim(path("/World/B"));
            watched.stage->DefinePrim(path("/World/C"));
        }
        EXPECT_FALSE(watched.handler);
        // The stage callback runs ahead of the path reports: destroying the handler there leaves 0
        // entries. Destroying it in the path callback leaves 1, so the second of B and C is
        // dropped.
        EXPECT_EQ(watched.changes.size(), fromStageCallback ? 0u : 1u)
            << "from the stage callback: " << fromStageCallback;
    }
}

TEST(USDStageModificationHandlerTest, SnapshotsHoldTheRootAndSkipUndefinedPrims)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    stage->DefinePrim(path("/Defined"));
    // An over without a def is present on the stage but not defined, which keeps it out of the
    // snapshot.
    stage->OverridePrim(path("/OverOnly"));
    const auto paths = USDStageModificationHandler::getAllPrimPaths(stage);
    EXPECT_EQ(paths, (USDStageModificationHandler::PrimPaths{SdfPath::AbsoluteRootPath(), path("/Defined")}));
    // A null stage pointer gives an empty result, without even the root path.
    EXPECT_TRUE(USDStageModificationHandler::getAllPrimPaths(TfWeakPtr<UsdStage>()).empty());
}

TEST(USDObjectModificationHandlerTest, FiresForTheWatchedPropertyOnly)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/World/Mesh", 1);
    int calls = 0;
    // Created after the mesh, so authoring the mesh does not count.
    USDObjectModificationHandler handler(stage, makePropertyPath(path("/World/Mesh"), TfToken("visibility")),
                                         [&calls] { ++calls; });
    mesh.MakeInvisible();
    EXPECT_EQ(calls, 1);
    // A time sample counts just like the default value set before it.
    mesh.GetVisibilityAttr().Set(UsdGeomTokens->inherited, UsdTimeCode(2));
    EXPECT_EQ(calls, 2);
    // Another property of the same prim, and then metadata of the prim itself, leave the count at
    // 2.
    mesh.CreatePurposeAttr().Set(UsdGeomTokens->render);
    mesh.GetPrim().SetDisplayName("other field of the prim");
    EXPECT_EQ(calls, 2);

    UsdStageRefPtr other = UsdFixture::stage();
    // The same property path on a different stage must not reach this handler.
    UsdFixture::quadRow(other, "/World/Mesh", 1).MakeInvisible();
    EXPECT_EQ(calls, 2);
}

TEST(USDObjectModificationHandlerTest, FiresForAnEditInASublayer)
{
    UsdStageRefPtr layerStage = UsdFixture::stage();
    const UsdGeomMesh mesh = UsdFixture::quadRow(layerStage, "/World/Mesh", 1);
    UsdStageRefPtr stage = UsdFixture::stage();
    // Done before the handler exists, so the recomposition it causes is not counted.
    stage->GetRootLayer()->GetSubLayerPaths().push_back(layerStage->GetRootLayer()->GetIdentifier());
    int calls = 0;
    USDObjectModificationHandler handler(stage, makePropertyPath(path("/World/Mesh"), TfToken("visibility")),
                                         [&calls] { ++calls; });
    mesh.MakeInvisible(); // edits the sublayer, through the other stage
    EXPECT_EQ(calls, 1);
    TfToken visibility;
    // Shows that the watching stage really composes the value edited through the other one.
    EXPECT_TRUE(UsdGeomMesh(stage->GetPrimAtPath(path("/World/Mesh"))).GetVisibilityAttr().Get(&visibility));
    EXPECT_EQ(visibility, UsdGeomTokens->invisible);
}

TEST(USDObjectModificationHandlerTest, DestroyedHandlersAndEmptyCallbacksCallNothing)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/World/Mesh", 1);
    const SdfPath watchedPath = makePropertyPath(path("/World/Mesh"), TfToken("visibility"));
    EXPECT_EQ(watchedPath, path("/World/Mesh.visibility"));
    int calls = 0;
    auto handler = std::make_unique<USDObjectModificationHandler>(stage, watchedPath, [&calls] { ++calls; });
    handler.reset();
    mesh.MakeInvisible();
    EXPECT_EQ(calls, 0);
    USDObjectModificationHandler empty(stage, watchedPath, nullptr);
    // The mesh is invisible by now, so this is a real change that reaches the handler with the
    // empty callback.
    EXPECT_NO_THROW(mesh.MakeVisible());
}

TEST(USDObjectModificationHandlerTest, HandlersOfOnePathHearInTheOrderTheyCame)
{
    // Handlers going from the middle and the ends of one path's watches,
    // one of them while a notice is handed out: those left keep their
    // order, and a new one comes last.
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/World/Mesh", 1);
    const SdfPath watchedPath = makePropertyPath(path("/World/Mesh"), TfToken("visibility"));
    std::vector<int> heard;
    std::vector<std::unique_ptr<USDObjectModificationHandler>> handlers;
    for (int i = 0; i < 6; ++i) {
        handlers.push_back(std::make_unique<USDObjectModificationHandler>(stage, watchedPath, [&heard, &handlers, i] {
            heard.push_back(i);
            // Handler 4 is still registered when the notice starts and must stay silent in that
            // same round. Resetting empties the slot without shifting the others, so the index
            // still fits, and a second reset in the next round does nothing.
            if (i == 2)
                handlers[4].reset();
        }));
    }
    handlers[0].reset();
    handlers[3].reset();
    mesh.MakeInvisible();
    // Of 0 to 5, handlers 0 and 3 went before the edit and 4 went during it.
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 5}));
    handlers.push_back(std::make_unique<USDObjectModificationHandler>(stage, watchedPath, [&heard] {
        heard.push_back(6);
    }));
    heard.clear();
    mesh.MakeVisible();
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 5, 6}));
}

// Both threads use the same prim path, so a notice handed to the other thread's handler would push
// a count away from 1.
TEST(USDObjectModificationHandlerTest, HandlersOfStagesOnTwoThreadsHearTheirOwnStage)
{
    // Every synchroniser with a display component watches its prim so; two
    // threads make and drop stages, handlers and their shared dispatchers.
    constexpr int rounds = 1500;
    std::atomic<int> wrong{0};
    const auto watchOwnStages = [&wrong] {
        for (int round = 0; round < rounds; ++round) {
            UsdStageRefPtr stage = UsdFixture::stage();
            const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/World/Mesh", 1);
            // A plain int is enough, as a notice is delivered on the thread that makes the edit.
            int calls = 0;
            {
                const SdfPath meshPath = path("/World/Mesh");
                USDObjectModificationHandler handler(stage, makePropertyPath(meshPath, TfToken("visibility")),
                                                     [&calls] { ++calls; });
                // A second watch on the same stage under another path, which must not add to the
                // count.
                USDObjectModificationHandler purpose(stage, makePropertyPath(meshPath, TfToken("purpose")), [] {});
                mesh.MakeInvisible();
            }
            // Both handlers are gone here, so this edit must not be counted.
            mesh.MakeVisible();
            // Mismatches are gathered in an atomic and asserted once, after both threads have
            // joined.
            if (calls != 1)
                ++wrong;
        }
    };
    std::thread first(watchOwnStages);
    std::thread second(watchOwnStages);
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
