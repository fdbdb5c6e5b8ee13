// Arc edits brought into composed prims in place: a prim's arcs added, set
// and removed one by one compose as on a fresh stage, an inactive prim
// gains no children from them, and places that many arcs reach (a library
// prim every arc leads to, one prim reached at many layer offsets) are
// held by the strongest arc and taken over by the next as arcs come and go,
// at a cost that does not grow with the arcs.

#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfLayerOffset.h"
#include "platform/usd/SdfPayload.h"
#include "platform/usd/SdfReference.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdCompositionWork.h"
#include "platform/usd/UsdPayloads.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdStage.h"
#include "tests/platform/usd/UsdStageDescription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

using namespace Ptv::Usd;

namespace {

std::string layerName(const UsdStageRefPtr& stage)
{
    return stage->GetRootLayer()->GetIdentifier();
}

/// A stage edited step by step: after each step it composes as a fresh
/// stage of its root layer (with the payloads unloaded at the paths given),
/// and the steps (with the reads that compose what they dropped) take on
/// average no more composition work than the bound (a prim of many nodes
/// closes up the nodes taken out, now and then, at once).
class SteppedStage
{
public:
    SteppedStage(UsdStageRefPtr stage, uint64_t bound)
        : m_stage(std::move(stage))
        , m_bound(bound)
    {
        UsdTest::describeStage(m_stage);
    }

    std::vector<SdfPath> unloaded;
    /// The prims of the stage the last step composed whole.
    std::vector<SdfPath> composedWhole;

    const UsdStageRefPtr& stage() const { return m_stage; }
    uint64_t mostWork() const { return m_most; }

    void step(const std::string& what, const std::function<void()>& edit)
    {
        const uint64_t before = Detail::compositionWork();
        composedWhole.clear();
        std::vector<Detail::PrimRoadEvent> events;
        Detail::primRoadEvents = &events;
        edit();
        const std::vector<std::string> live = UsdTest::describeStage(m_stage);
        Detail::primRoadEvents = nullptr;
        for (const Detail::PrimRoadEvent& event : events) {
            if (event.rootLayer == m_stage->GetRootLayer().get() && !event.gaveUp)
                composedWhole.push_back(event.path);
        }
        const uint64_t work = Detail::compositionWork() - before;
        m_most = std::max(m_most, work);
        m_work += work;
        ++m_steps;
        const UsdStageRefPtr fresh = UsdStage::Open(m_stage->GetRootLayer());
        for (const SdfPath& path : unloaded)
            fresh->Unload(path);
        ASSERT_EQ(live, UsdTest::describeStage(fresh)) << what;
        EXPECT_LE(m_work, m_steps * m_bound) << what << ", " << work << " for this step";
    }

private:
    UsdStageRefPtr m_stage;
    uint64_t m_bound;
    uint64_t m_most = 0;
    uint64_t m_work = 0;
    uint64_t m_steps = 0;
};

/// The orders arcs added one by one are removed in.
enum class Removal
{
    FirstAddedFirst,
    LastAddedFirst,
    MiddleOut
};

std::vector<size_t> removalOrder(size_t count, Removal removal)
{
    std::vector<size_t> order;
    for (size_t k = 0; k < count; ++k) {
        if (removal == Removal::FirstAddedFirst)
            order.push_back(k);
        else if (removal == Removal::LastAddedFirst)
            order.push_back(count - 1 - k);
        else
            order.push_back(k % 2 == 0 ? count / 2 + k / 2 : count / 2 - 1 - k / 2);
    }
    return order;
}

/// A stage whose default prim "/M" holds children of its own.
UsdStageRefPtr modelStage(const std::string& tag, const std::vector<std::string>& children)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory(tag);
    stage->SetDefaultPrim(stage->DefinePrim(SdfPath("/M")));
    for (const std::string& child : children)
        stage->DefinePrim(SdfPath("/M/" + child));
    return stage;
}

} // namespace

TEST(UsdPrimArcStepsTest, AnInactivePrimGainsNoChildrenFromTheArcsOfItsRecords)
{
    // The prim's names are known (it was walked) before each edit.
    const UsdStageRefPtr model = modelStage("inactive-model", {"A", "B"});
    const UsdStageRefPtr other = modelStage("inactive-other", {"C"});
    const UsdStageRefPtr paid = modelStage("inactive-paid", {"D"});
    struct Case
    {
        const char* name;
        std::function<void(const UsdPrim&)> edit;
        bool unloaded = false;
    };
    const std::vector<Case> cases{
        {"a reference added", [&](const UsdPrim& prim) { prim.GetReferences().AddReference(layerName(model)); }},
        {"a reference added in front of another",
         [&](const UsdPrim& prim) {
             prim.GetReferences().AddReference(layerName(other));
             prim.GetReferences().AddReference(layerName(model), SdfLayerOffset(),
                                               UsdListPositionFrontOfPrependList);
         }},
        {"references set", [&](const UsdPrim& prim) {
             prim.GetReferences().SetReferences({SdfReference(layerName(model)), SdfReference(layerName(other))});
         }},
        {"a payload added", [&](const UsdPrim& prim) { prim.GetPayloads().AddPayload(layerName(paid)); }},
        {"a payload added to one left unloaded",
         [&](const UsdPrim& prim) {
             prim.GetPayloads().AddPayload(layerName(paid));
             prim.GetStage()->Unload(prim.GetPath());
             prim.GetAllChildrenNames();
             prim.GetPayloads().AddPayload(layerName(model));
             prim.GetReferences().AddReference(layerName(other));
         },
         true},
        {"a reference removed", [&](const UsdPrim& prim) {
             prim.GetReferences().RemoveReference(SdfReference(layerName(other)));
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        UsdStageRefPtr stage = UsdStage::CreateInMemory("inactive");
        const UsdPrim prim = stage->DefinePrim(SdfPath("/P"));
        prim.GetReferences().AddReference(layerName(other));
        prim.SetActive(false);
        SteppedStage stepped(stage, UINT64_MAX);
        if (test.unloaded)
            stepped.unloaded.push_back(prim.GetPath());
        stepped.step("edited while inactive", [&] { test.edit(prim); });
        EXPECT_TRUE(prim.GetAllChildrenNames().empty());
        stepped.step("made active", [&] { prim.SetActive(true); });
        stepped.step("made inactive again and edited", [&] {
            prim.SetActive(false);
            prim.GetAllChildrenNames();
            prim.GetReferences().AddReference(layerName(model), SdfLayerOffset(), UsdListPositionFrontOfPrependList);
        });
    }
}

TEST(UsdPrimArcStepsTest, APlaceManyArcsReachIsHeldByTheStrongestAndTakenOverInPlace)
{
    // A prim references N users of one library prim, each a prim of its
    // own that references the library: the library's node is held by the
    // strongest user's arc, and passed on to the next as users come and go,
    // each step costing the same whatever N (a prim composed afresh costs
    // its 2N nodes and its N children).
    constexpr size_t count = 120;
    constexpr uint64_t bound = 160;
    const UsdStageRefPtr library = modelStage("shared-library", {"Shared"});
    library->GetPrimAtPath(SdfPath("/M/Shared")).CreateAttribute(TfToken("v"), SdfValueTypeNames->Float).Set(1.0f);
    library->GetPrimAtPath(SdfPath("/M")).SetTypeName(TfToken("Library"));
    std::vector<UsdStageRefPtr> users;
    for (size_t i = 0; i < count; ++i) {
        users.push_back(modelStage("shared-user" + std::to_string(i), {"Part" + std::to_string(i)}));
        const UsdPrim model = users.back()->GetPrimAtPath(SdfPath("/M"));
        model.GetReferences().AddReference(layerName(library));
        // Every user gives the holder a value of its own: the strongest
        // user's shows.
        model.CreateAttribute(TfToken("v"), SdfValueTypeNames->Float).Set(float(10 + i));
    }
    for (const Removal removal : {Removal::FirstAddedFirst, Removal::LastAddedFirst, Removal::MiddleOut}) {
        for (const bool inFront : {false, true}) {
            SCOPED_TRACE(std::to_string(int(removal)) + (inFront ? " in front" : " at the back"));
            UsdStageRefPtr stage = UsdStage::CreateInMemory("shared-holder");
            const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
            SteppedStage stepped(stage, bound);
            for (size_t i = 0; i < count; ++i) {
                stepped.step("added " + std::to_string(i), [&] {
                    holder.GetReferences().AddReference(layerName(users[i]), SdfLayerOffset(),
                                                        inFront ? UsdListPositionFrontOfPrependList
                                                                : UsdListPositionBackOfAppendList);
                });
            }
            for (const size_t i : removalOrder(count, removal)) {
                stepped.step("removed " + std::to_string(i), [&] {
                    holder.GetReferences().RemoveReference(SdfReference(layerName(users[i])));
                });
            }
        }
    }
}

TEST(UsdPrimArcStepsTest, ArcsToOnePrimAtManyLayerOffsetsAreTakenInPlace)
{
    // N references to one prim that differ in their layer offsets only
    // (offsets are recorded, not applied: the first holds the prim's node,
    // the others wait to take it over), every other one in front, removed
    // in each order; a second prim's arcs reach the same prim, and a
    // payload too.
    constexpr size_t count = 120;
    constexpr uint64_t bound = 120;
    const UsdStageRefPtr source = modelStage("offsets-source", {"Part"});
    for (const Removal removal : {Removal::FirstAddedFirst, Removal::LastAddedFirst, Removal::MiddleOut}) {
        SCOPED_TRACE(int(removal));
        UsdStageRefPtr stage = UsdStage::CreateInMemory("offsets-holder");
        const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
        holder.GetPayloads().AddPayload(layerName(source), SdfLayerOffset(-1.0));
        SteppedStage stepped(stage, bound);
        for (size_t i = 0; i < count; ++i) {
            stepped.step("added " + std::to_string(i), [&] {
                holder.GetReferences().AddReference(layerName(source), SdfLayerOffset(double(i)),
                                                    i % 2 == 0 ? UsdListPositionBackOfAppendList
                                                               : UsdListPositionFrontOfPrependList);
            });
        }
        for (const size_t i : removalOrder(count, removal)) {
            stepped.step("removed " + std::to_string(i), [&] {
                holder.GetReferences().RemoveReference(SdfReference(layerName(source), SdfPath(),
                                                                    SdfLayerOffset(double(i))));
            });
        }
    }
}

TEST(UsdPrimArcStepsTest, DefaultPrimsOfStagesThatReferenceOneLibraryStageComeAndGoInPlace)
{
    // As a root scene composes its children: one prim references the
    // default prims of N stages, each of which references one library
    // stage's default prim; the stages come and go one by one.
    constexpr size_t count = 120;
    constexpr uint64_t bound = 160;
    const UsdStageRefPtr library = modelStage("default-library", {"Asset"});
    std::vector<UsdStageRefPtr> children;
    for (size_t i = 0; i < count; ++i) {
        children.push_back(modelStage("default-child" + std::to_string(i), {"Mesh" + std::to_string(i)}));
        children.back()->GetDefaultPrim().GetReferences().AddReference(layerName(library));
    }
    for (const Removal removal : {Removal::FirstAddedFirst, Removal::MiddleOut}) {
        SCOPED_TRACE(int(removal));
        UsdStageRefPtr stage = UsdStage::CreateInMemory("default-assembly");
        const UsdPrim root = stage->OverridePrim(SdfPath("/root"));
        SteppedStage stepped(stage, bound);
        for (size_t i = 0; i < count; ++i) {
            stepped.step("added " + std::to_string(i), [&] {
                root.GetReferences().AddReference(layerName(children[i]), SdfLayerOffset(),
                                                  UsdListPositionBackOfAppendList);
            });
        }
        for (const size_t i : removalOrder(count, removal)) {
            stepped.step("removed " + std::to_string(i), [&] {
                root.GetReferences().RemoveReference(SdfReference(layerName(children[i])));
            });
        }
    }
}

TEST(UsdPrimArcStepsTest, ARecordReachedThroughTwoStacksTakesItsArcsInPlace)
{
    // The holder references the library's "/Lib" and that of a stack that
    // lists the library as a sublayer: two of its nodes hold the library's
    // record, whose references to N parts come and go one by one (each
    // part reached through both nodes is held by the stronger). A prim
    // composed afresh costs its 2N nodes and its N children.
    constexpr size_t count = 60;
    constexpr uint64_t bound = 160;
    const UsdStageRefPtr library = UsdStage::CreateInMemory("two-stacks-library");
    const UsdPrim lib = library->DefinePrim(SdfPath("/Lib"));
    const UsdStageRefPtr over = UsdStage::CreateInMemory("two-stacks-over");
    over->GetRootLayer()->GetSubLayerPaths().push_back(layerName(library));
    std::vector<UsdStageRefPtr> parts;
    for (size_t i = 0; i < count; ++i)
        parts.push_back(modelStage("two-stacks-part" + std::to_string(i), {"Part" + std::to_string(i)}));
    for (const Removal removal : {Removal::FirstAddedFirst, Removal::MiddleOut}) {
        SCOPED_TRACE(int(removal));
        UsdStageRefPtr stage = UsdStage::CreateInMemory("two-stacks-holder");
        const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
        holder.GetReferences().AddReference(layerName(library), SdfPath("/Lib"));
        holder.GetReferences().AddReference(layerName(over), SdfPath("/Lib"));
        SteppedStage stepped(stage, bound);
        for (size_t i = 0; i < count; ++i) {
            stepped.step("added " + std::to_string(i), [&] {
                lib.GetReferences().AddReference(layerName(parts[i]), SdfLayerOffset(),
                                                 i % 2 == 0 ? UsdListPositionBackOfAppendList
                                                            : UsdListPositionFrontOfPrependList);
            });
        }
        for (const size_t i : removalOrder(count, removal)) {
            stepped.step("removed " + std::to_string(i), [&] {
                lib.GetReferences().RemoveReference(SdfReference(layerName(parts[i])));
            });
        }
        EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/Holder/Part0")));
    }
}

TEST(UsdPrimArcStepsTest, AnArcToAStackListingItsOwnLayerGoesInPlace)
{
    // The holder references a part and the holder of a stack that lists the
    // stage's root layer as a sublayer, whose node there holds the edited
    // record too. The list is set to another part, and back, again and
    // again: the second node goes with the range the edit lets go of, and
    // the holder takes the edit in place rather than being composed whole.
    const UsdStageRefPtr first = modelStage("own-layer-first", {"First"});
    const UsdStageRefPtr second = modelStage("own-layer-second", {"Second"});
    for (const bool stackLast : {true, false}) {
        SCOPED_TRACE(stackLast ? "the stack's arc last" : "the stack's arc first");
        const UsdStageRefPtr stage = UsdStage::CreateInMemory("own-layer-holder");
        const UsdStageRefPtr over = UsdStage::CreateInMemory("own-layer-over");
        over->GetRootLayer()->GetSubLayerPaths().push_back(layerName(stage));
        const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
        const SdfReference toOver(layerName(over), SdfPath("/Holder"));
        const std::vector<SdfReference> both = stackLast
            ? std::vector<SdfReference>{SdfReference(layerName(first)), toOver}
            : std::vector<SdfReference>{toOver, SdfReference(layerName(first))};
        holder.GetReferences().SetReferences(both);
        SteppedStage stepped(stage, 400);
        for (int round = 0; round < 3; ++round) {
            for (const bool going : {true, false}) {
                const std::string what = (going ? "went " : "came ") + std::to_string(round);
                stepped.step(what, [&] {
                    holder.GetReferences().SetReferences(going ? std::vector<SdfReference>{SdfReference(layerName(second))}
                                                               : both);
                });
                EXPECT_EQ(std::count(stepped.composedWhole.begin(), stepped.composedWhole.end(), SdfPath("/Holder")), 0)
                    << what;
                EXPECT_EQ(bool(stage->GetPrimAtPath(SdfPath("/Holder/Second"))), going) << what;
            }
        }
    }
}

TEST(UsdPrimArcStepsTest, AnArcThatTurnsADiamondIntoACycleStepsTheOtherArcsInPlace)
{
    // /A references X's /P, which references Z's /R, and Y's /Q. An arc from
    // Y's /Q to Z's /R makes the two chains meet at /R, so that an arc of
    // /R's range (or of a site below it) into Y's /Q becomes a cycle and is
    // left out; taking the arc away follows it again. The prims holding the
    // edited record and the other sites step in place (only what lies below
    // them composes again), and each step composes as a fresh stage.
    struct Case
    {
        const char* name;
        /// Where Z's arc into Y lies and what it aims at, and the prims
        /// that step in place.
        const char* from;
        const char* target;
        std::vector<const char*> stepping;
    };
    const std::vector<Case> cases{
        {"an arc of the range's root", "/R", "/Q", {"/A"}},
        {"an arc of a site below the range's root", "/R/C", "/Q/C", {"/A", "/A/C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tag = std::string("diamond-") + (c.stepping.size() > 1 ? "below" : "root");
        const UsdStageRefPtr y = UsdStage::CreateInMemory(tag + "-y");
        y->DefinePrim(SdfPath("/Q/C"));
        y->DefinePrim(SdfPath("/Q/QChild"));
        const UsdStageRefPtr z = UsdStage::CreateInMemory(tag + "-z");
        z->DefinePrim(SdfPath("/R/C"));
        z->DefinePrim(SdfPath("/R/RChild"));
        z->GetPrimAtPath(SdfPath(c.from)).GetReferences().AddReference(layerName(y), SdfPath(c.target));
        const UsdStageRefPtr x = UsdStage::CreateInMemory(tag + "-x");
        x->DefinePrim(SdfPath("/P")).GetReferences().AddReference(layerName(z), SdfPath("/R"));
        const UsdStageRefPtr stage = UsdStage::CreateInMemory(tag + "-stage");
        const UsdPrim a = stage->DefinePrim(SdfPath("/A"));
        a.GetReferences().AddReference(layerName(x), SdfPath("/P"));
        a.GetReferences().AddReference(layerName(y), SdfPath("/Q"));
        const UsdPrim q = y->GetPrimAtPath(SdfPath("/Q"));
        const SdfReference toR(layerName(z), SdfPath("/R"));
        SteppedStage stepped(stage, 2000);
        for (int round = 0; round < 2; ++round) {
            for (const bool cycle : {true, false}) {
                const std::string what = (cycle ? "a cycle " : "no cycle ") + std::to_string(round);
                stepped.step(what, [&] {
                    if (cycle)
                        q.GetReferences().AddReference(toR);
                    else
                        q.GetReferences().RemoveReference(toR);
                });
                for (const char* path : c.stepping) {
                    EXPECT_EQ(std::count(stepped.composedWhole.begin(), stepped.composedWhole.end(), SdfPath(path)), 0)
                        << what << ": " << path;
                }
                // What composes again lies below the prims that step: their
                // children's nodes follow theirs.
                for (const SdfPath& composed : stepped.composedWhole) {
                    EXPECT_TRUE(std::any_of(c.stepping.begin(), c.stepping.end(),
                                            [&composed](const char* path) { return composed.HasPrefix(SdfPath(path)); }))
                        << what << ": " << composed.GetString();
                }
            }
        }
    }
}

TEST(UsdPrimArcStepsTest, ARecordThatComesToAuthorAPayloadTakesItInPlace)
{
    // The holder has payloads through a referenced model, and N references
    // of its own; its own record comes to author a payload, and ceases to,
    // again and again (loaded, and unloaded). A prim composed afresh costs
    // its N nodes and its N children.
    constexpr size_t count = 60;
    constexpr uint64_t bound = 120;
    const UsdStageRefPtr inner = modelStage("payload-site-inner", {"Inner"});
    const UsdStageRefPtr model = modelStage("payload-site-model", {"Model"});
    model->GetDefaultPrim().GetPayloads().AddPayload(layerName(inner));
    const UsdStageRefPtr extra = modelStage("payload-site-extra", {"Extra"});
    for (const bool loaded : {true, false}) {
        SCOPED_TRACE(loaded ? "loaded" : "unloaded");
        UsdStageRefPtr stage = UsdStage::CreateInMemory("payload-site-holder");
        const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
        holder.GetReferences().AddReference(layerName(model));
        for (size_t i = 0; i < count; ++i) {
            const UsdStageRefPtr part = modelStage("payload-site-part" + std::to_string(i), {"Part" + std::to_string(i)});
            holder.GetReferences().AddReference(layerName(part));
        }
        if (!loaded)
            stage->Unload(SdfPath("/Holder"));
        SteppedStage stepped(stage, bound);
        if (!loaded)
            stepped.unloaded.push_back(SdfPath("/Holder"));
        for (size_t i = 0; i < count; ++i) {
            stepped.step("payload added " + std::to_string(i),
                         [&] { holder.GetPayloads().AddPayload(layerName(extra)); });
            EXPECT_EQ(bool(stage->GetPrimAtPath(SdfPath("/Holder/Extra"))), loaded);
            stepped.step("payload removed " + std::to_string(i),
                         [&] { holder.GetPayloads().RemovePayload(SdfPayload(layerName(extra))); });
            EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/Holder/Extra")));
        }
    }
}

TEST(UsdPrimArcStepsTest, ASublayerTakenOutWithTheOnlyRecordsOfAnArcsTargetDropsItsNode)
{
    // The library's "/Lib" reaches "/M" of its own stack, which only its
    // sublayer defines; the sublayer authors no arcs.
    const UsdStageRefPtr part = modelStage("sublayer-part", {"A"});
    const UsdStageRefPtr library = UsdStage::CreateInMemory("sublayer-library");
    library->GetRootLayer()->GetSubLayerPaths().push_back(layerName(part));
    library->DefinePrim(SdfPath("/Lib")).GetReferences().AddInternalReference(SdfPath("/M"));
    const UsdStageRefPtr stage = UsdStage::CreateInMemory("sublayer-user");
    stage->DefinePrim(SdfPath("/P")).GetReferences().AddReference(layerName(library), SdfPath("/Lib"));
    SteppedStage stepped(stage, UINT64_MAX);
    ASSERT_TRUE(stage->GetPrimAtPath(SdfPath("/P/A")));
    stepped.step("the sublayer taken out", [&] { library->GetRootLayer()->RemoveSubLayerPath(0); });
    EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/P/A")));
    stepped.step("the sublayer put back", [&] {
        library->GetRootLayer()->InsertSubLayerPath(layerName(part), 0);
    });
    EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P/A")));

    // The same within a stage's own layer stack.
    const UsdStageRefPtr own = UsdStage::CreateInMemory("sublayer-own");
    own->GetRootLayer()->GetSubLayerPaths().push_back(layerName(part));
    own->DefinePrim(SdfPath("/Lib")).GetReferences().AddInternalReference(SdfPath("/M"));
    SteppedStage ownStepped(own, UINT64_MAX);
    ASSERT_TRUE(own->GetPrimAtPath(SdfPath("/Lib/A")));
    ownStepped.step("the stage's own sublayer taken out", [&] { own->GetRootLayer()->RemoveSubLayerPath(0); });
    EXPECT_FALSE(own->GetPrimAtPath(SdfPath("/Lib/A")));
    ownStepped.step("the stage's own sublayer put back", [&] {
        own->GetRootLayer()->InsertSubLayerPath(layerName(part), 0);
    });
    EXPECT_TRUE(own->GetPrimAtPath(SdfPath("/Lib/A")));
}

TEST(UsdPrimArcStepsTest, ASublayerOfAnArcsStackTakesTheOpinionsItsNodeNowGivesInStrengthOrder)
{
    // "/P" references "/M" of a weak library (a Material) and then, in
    // place, "/M" of a strong one placed before it: the strong library's
    // node is made after the weak one's but is the stronger. Sublayers
    // defining "/M" with a type come into the libraries' stacks in turn;
    // the stronger library's type holds, wherever the node that gives it
    // was made.
    const auto library = [](const std::string& tag, const char* type) {
        const UsdStageRefPtr stage = UsdStage::CreateInMemory(tag);
        stage->SetDefaultPrim(stage->DefinePrim(SdfPath("/M"), TfToken(type)));
        return stage;
    };
    const UsdStageRefPtr weak = library("strength-weak", "Material");
    const UsdStageRefPtr strong = library("strength-strong", "");
    const UsdStageRefPtr stage = UsdStage::CreateInMemory("strength-user");
    const UsdPrim holder = stage->DefinePrim(SdfPath("/P"));
    holder.GetReferences().AddReference(layerName(weak));
    SteppedStage stepped(stage, UINT64_MAX);
    stepped.step("the strong library placed first", [&] {
        holder.GetReferences().AddReference(layerName(strong), SdfLayerOffset(), UsdListPositionFrontOfPrependList);
    });
    struct Row
    {
        const char* what;
        const UsdStageRefPtr* into;
        const char* inserted;
        int at;
        const char* type;
    };
    const Row rows[] = {
        {"a type under the strong node, made later, over the weak node's", &strong, "Scope", 0, "Scope"},
        {"a type under the weak node, made first, below the strong node's", &weak, "Xform", 0, "Scope"},
        {"a type weaker than the strong node's own", &strong, "Cube", -1, "Scope"},
        {"a type stronger than the strong node's own", &strong, "Sphere", 0, "Sphere"},
    };
    std::vector<UsdStageRefPtr> sublayers;
    for (const Row& row : rows) {
        sublayers.push_back(library("strength-" + std::string(row.inserted), row.inserted));
        stepped.step(row.what, [&] {
            (*row.into)->GetRootLayer()->InsertSubLayerPath(layerName(sublayers.back()), row.at);
        });
        EXPECT_EQ(stage->GetPrimAtPath(SdfPath("/P")).GetTypeName(), TfToken(row.type)) << row.what;
        EXPECT_TRUE(std::find(stepped.composedWhole.begin(), stepped.composedWhole.end(), SdfPath("/P"))
                    == stepped.composedWhole.end())
            << row.what;
    }
}

TEST(UsdPrimArcStepsTest, ASublayerUnderANodeMadeLaterButStrongerTakesEachKindOfOpinionItAuthors)
{
    // As above, for the kind of definition, active and instanceable: an
    // over that references a weak library's "/M" authoring the opinion, and
    // then, in place, a strong library's "/M" placed before it, whose stack
    // gains a sublayer authoring the other opinion.
    struct Row
    {
        const char* what;
        std::function<void(const UsdPrim&)> weak;
        std::function<void(const UsdPrim&)> strong;
    };
    const Row rows[] = {
        {"a kind of definition", [](const UsdPrim&) {},
         [](const UsdPrim& prim) { prim.SetSpecifier(SdfSpecifierClass); }},
        {"active", [](const UsdPrim& prim) { prim.SetActive(true); }, [](const UsdPrim& prim) { prim.SetActive(false); }},
        {"instanceable", [](const UsdPrim& prim) { prim.SetInstanceable(false); },
         [](const UsdPrim& prim) { prim.SetInstanceable(true); }},
    };
    const UsdStageRefPtr stage = UsdStage::CreateInMemory("opinions-user");
    std::vector<UsdStageRefPtr> libraries;
    // The strong library's own record is an over, so that the sublayer's
    // kind of definition holds.
    const auto library = [&libraries](const std::string& tag, bool defined) {
        libraries.push_back(UsdStage::CreateInMemory(tag));
        const UsdStageRefPtr& made = libraries.back();
        made->SetDefaultPrim(defined ? made->DefinePrim(SdfPath("/M")) : made->OverridePrim(SdfPath("/M")));
        return made;
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const UsdStageRefPtr weak = library("opinions-weak" + std::to_string(i), true);
        rows[i].weak(weak->GetPrimAtPath(SdfPath("/M")));
        stage->OverridePrim(SdfPath("/P" + std::to_string(i))).GetReferences().AddReference(layerName(weak));
    }
    SteppedStage stepped(stage, UINT64_MAX);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const SdfPath path("/P" + std::to_string(i));
        const UsdStageRefPtr strong = library("opinions-strong" + std::to_string(i), false);
        stepped.step(std::string("the strong library placed first for ") + row.what, [&] {
            stage->GetPrimAtPath(path).GetReferences().AddReference(layerName(strong), SdfLayerOffset(),
                                                                    UsdListPositionFrontOfPrependList);
        });
        const UsdStageRefPtr sublayer = UsdStage::CreateInMemory("opinions-sublayer" + std::to_string(i));
        row.strong(sublayer->OverridePrim(SdfPath("/M")));
        stepped.step(row.what, [&] { strong->GetRootLayer()->InsertSubLayerPath(layerName(sublayer), 0); });
    }
}

namespace {

/// One list op of the edited record in a run: its lists, by name of the
/// stages they reference ("P<i>" for the weaker record's parts).
struct NamedListOp
{
    bool isExplicit = false;
    std::vector<std::string> explicitItems;
    std::vector<std::string> prepended;
    std::vector<std::string> appended;
    std::vector<std::string> deleted;
};

struct SetWholeRun
{
    const char* name;
    std::vector<NamedListOp> listOps;
    /// Whether every list op set follows from the one before by steps (not
    /// one explicit and the other not).
    bool stepped = true;
};

/// The holder's record in the stage's stronger sublayer has its list op set
/// whole again and again, while the weaker sublayer's record holds N parts;
/// the edits compose as a fresh stage, and those that follow by steps cost
/// what changed, not the N parts (the stack's lists read again cost about
/// two for each part).
template <class T>
void setWholeOverManyParts(const std::string& tag)
{
    constexpr size_t count = 80;
    constexpr uint64_t bound = 80;
    const auto setListOp = [](SdfLayer& layer, const SdfListOp<T>& listOp) {
        if constexpr (std::is_same_v<T, SdfPayload>)
            layer.SetPayloadListOp(SdfPath("/Holder"), listOp);
        else
            layer.SetReferenceListOp(SdfPath("/Holder"), listOp);
    };
    std::map<std::string, UsdStageRefPtr> named;
    std::vector<T> parts;
    for (size_t i = 0; i < count; ++i) {
        const std::string name = "P" + std::to_string(i);
        named[name] = modelStage(tag + "-part" + std::to_string(i), {name});
        parts.push_back(T(layerName(named[name])));
    }
    for (const char* name : {"A", "B", "C", "D"})
        named[name] = modelStage(tag + "-" + name, {name});
    const UsdStageRefPtr weaker = UsdStage::CreateInMemory(tag + "-weaker");
    weaker->DefinePrim(SdfPath("/Holder"));
    SdfListOp<T> weakerOp;
    weakerOp.SetAppendedItems(parts);
    setListOp(*weaker->GetRootLayer(), weakerOp);
    const UsdStageRefPtr edited = UsdStage::CreateInMemory(tag + "-edited");
    edited->DefinePrim(SdfPath("/Holder"));
    // A stack that lists the edited layer, whose holder an arc may reach.
    const UsdStageRefPtr over = UsdStage::CreateInMemory(tag + "-over");
    over->GetRootLayer()->GetSubLayerPaths().push_back(layerName(edited));
    const auto item = [&](const std::string& name) {
        return name == "Over" ? T(layerName(over), SdfPath("/Holder")) : T(layerName(named.at(name)));
    };
    const auto items = [&](const std::vector<std::string>& names) {
        std::vector<T> made;
        for (const std::string& name : names)
            made.push_back(item(name));
        return made;
    };
    const auto listOpOf = [&](const NamedListOp& named) {
        SdfListOp<T> made;
        if (named.isExplicit) {
            made.SetExplicitItems(items(named.explicitItems));
            return made;
        }
        made.SetPrependedItems(items(named.prepended));
        made.SetAppendedItems(items(named.appended));
        made.SetDeletedItems(items(named.deleted));
        return made;
    };
    const auto prepended = [](std::vector<std::string> names) {
        NamedListOp made;
        made.prepended = std::move(names);
        return made;
    };
    NamedListOp partDeleted = prepended({"A"});
    partDeleted.deleted = {"P7"};
    NamedListOp appended = prepended({});
    appended.appended = {"B"};
    NamedListOp appendedMore = appended;
    appendedMore.appended = {"B", "C"};
    NamedListOp appendedOther = appended;
    appendedOther.appended = {"C"};
    NamedListOp explicitTwo;
    explicitTwo.isExplicit = true;
    explicitTwo.explicitItems = {"A", "P2"};
    NamedListOp explicitOne = explicitTwo;
    explicitOne.explicitItems = {"A"};
    const std::vector<SetWholeRun> runs = {
        {"the front replaced", {prepended({"A"}), prepended({"B"})}},
        {"the middle replaced", {prepended({"A", "C", "B"}), prepended({"A", "B"}), prepended({"A", "D", "B"})}},
        {"a part moved to the front", {prepended({"A"}), prepended({"A", "P5"}), prepended({"P5"})}},
        {"a part deleted", {prepended({"A"}), partDeleted}},
        {"appended", {appended, appendedMore, appendedOther}},
        {"explicit", {explicitTwo, explicitOne}},
        {"explicit and not", {explicitTwo, prepended({"A"})}, false},
        {"an arc to a stack listing the edited layer", {prepended({"Over"}), prepended({"B"})}},
    };
    for (const SetWholeRun& run : runs) {
        SCOPED_TRACE(run.name);
        const UsdStageRefPtr stage = UsdStage::CreateInMemory(tag + "-stage");
        stage->GetRootLayer()->GetSubLayerPaths().push_back(layerName(edited));
        stage->GetRootLayer()->GetSubLayerPaths().push_back(layerName(weaker));
        setListOp(*edited->GetRootLayer(), listOpOf(run.listOps.front()));
        ASSERT_EQ(bool(stage->GetPrimAtPath(SdfPath("/Holder/P0"))), !run.listOps.front().isExplicit);
        // The lists of the records at the site are gathered at the first
        // edit that comes by steps, once (a round before the stage is
        // stepped).
        const auto round = [&](const std::function<void(const std::string&, const std::function<void()>&)>& take,
                               int number) {
            for (size_t k = 1; k <= run.listOps.size(); ++k) {
                const NamedListOp& set = run.listOps[k % run.listOps.size()];
                take(std::to_string(number) + "." + std::to_string(k),
                     [&] { setListOp(*edited->GetRootLayer(), listOpOf(set)); });
            }
        };
        round([](const std::string&, const std::function<void()>& edit) { edit(); }, 0);
        SteppedStage stepped(stage, run.stepped ? bound : UINT64_MAX);
        for (int number = 1; number <= 2; ++number)
            round([&](const std::string& what, const std::function<void()>& edit) { stepped.step(what, edit); }, number);
    }
}

} // namespace

TEST(UsdPrimArcStepsTest, AListOpSetWholeOverARecordOfManyArcsTakesWhatChanged)
{
    setWholeOverManyParts<SdfReference>("set-whole-references");
    setWholeOverManyParts<SdfPayload>("set-whole-payloads");
}

namespace {

/// A library whose "/M" references `count` stages of its own: an arc to it
/// brings `count` + 1 nodes.
UsdStageRefPtr libraryOfMany(const std::string& tag, size_t count)
{
    const UsdStageRefPtr library = modelStage(tag, {"Shared"});
    for (size_t i = 0; i < count; ++i) {
        const UsdStageRefPtr part = modelStage(tag + "-part" + std::to_string(i), {"Part" + std::to_string(i)});
        library->GetDefaultPrim().GetReferences().AddReference(layerName(part));
    }
    return library;
}

uint64_t nodesStepped()
{
    return Detail::primRoadWork().arcNodesStepped;
}

/// The prims the step composed whole, the given ones left out.
std::vector<std::string> composedWholeBut(const SteppedStage& stepped, const std::vector<std::string>& left)
{
    std::vector<std::string> composed;
    for (const SdfPath& path : stepped.composedWhole) {
        if (std::find(left.begin(), left.end(), path.GetString()) == left.end())
            composed.push_back(path.GetString());
    }
    return composed;
}

} // namespace

TEST(UsdPrimArcStepsTest, AnArcToTheSitePlaceOfAnotherArcOfItsPrimTakesThePlaceOverWithItsNodes)
{
    // The holder references a library at one layer offset, after arcs to
    // small models; a reference to the library at another offset put in
    // before them takes the library's place over, and gives it back as it
    // goes. The library's nodes stay: the node holding them stands for the
    // other arc, and the models' nodes move (a prim composed afresh, or the
    // library's nodes made again, costs the library's 2N nodes and more).
    constexpr size_t count = 40;
    const UsdStageRefPtr library = libraryOfMany("takeover-library", count);
    const UsdStageRefPtr small = modelStage("takeover-small", {"Small"});
    const UsdStageRefPtr other = modelStage("takeover-other", {"Other"});
    struct Case
    {
        const char* name;
        /// The models referenced between the two arcs to the library.
        size_t between;
    };
    for (const Case& c : {Case{"nothing between", 0}, Case{"one model between", 1}, Case{"two models between", 2}}) {
        SCOPED_TRACE(c.name);
        const UsdStageRefPtr stage = UsdStage::CreateInMemory(std::string("takeover-holder-") + c.name);
        const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
        for (size_t i = 0; i < c.between; ++i)
            holder.GetReferences().AddReference(layerName(i == 0 ? small : other));
        const SdfReference weaker(layerName(library), SdfPath(), SdfLayerOffset(1.0));
        const SdfReference stronger(layerName(library), SdfPath(), SdfLayerOffset(5.0));
        holder.GetReferences().AddReference(weaker, UsdListPositionBackOfAppendList);
        SteppedStage stepped(stage, UINT64_MAX);
        // Each model brings two nodes; a node that moves counts once.
        const uint64_t bound = 4 + 4 * c.between;
        for (int round = 0; round < 2; ++round) {
            uint64_t before = nodesStepped();
            stepped.step("the stronger arc added", [&] {
                holder.GetReferences().AddReference(stronger, UsdListPositionFrontOfPrependList);
            });
            EXPECT_LE(nodesStepped() - before, bound) << "added " << round;
            EXPECT_EQ(composedWholeBut(stepped, {"/Holder/Small", "/Holder/Other"}), std::vector<std::string>())
                << "added " << round;
            before = nodesStepped();
            stepped.step("the stronger arc removed", [&] { holder.GetReferences().RemoveReference(stronger); });
            EXPECT_LE(nodesStepped() - before, bound) << "removed " << round;
            EXPECT_EQ(composedWholeBut(stepped, {"/Holder/Small", "/Holder/Other"}), std::vector<std::string>())
                << "removed " << round;
        }
        ASSERT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Part0")));
    }
}

TEST(UsdPrimArcStepsTest, ANodeWhosePlaceTakesAnotherFirstRangeKeepsItsNodes)
{
    // The holder references a library whose default prim references a hub
    // of many parts (the hub's nodes lie two arcs down), and reaches the hub
    // by an arc of its own besides, weaker, one arc down: the hub's place is
    // first reached there, and its node holding the place reads that range.
    // The holder's own arc taken out hands the place to the range two arcs
    // down, and put back hands it back: the hub's node and its parts' stay,
    // each standing for the range it reads now, so that the steps cost the
    // holder's own arc's node, not the hub's nodes made again (the holder
    // keeps a payload of its own, so that the arcs leave it what it is).
    constexpr size_t count = 40;
    const UsdStageRefPtr hub = libraryOfMany("refirst-hub", count);
    const UsdStageRefPtr library = modelStage("refirst-library", {"Library"});
    library->GetDefaultPrim().GetReferences().AddReference(layerName(hub));
    const UsdStageRefPtr small = modelStage("refirst-small", {"Small"});
    struct Case
    {
        const char* name;
        std::function<void(const UsdPrim&)> add;
        std::function<void(const UsdPrim&)> remove;
    };
    const std::vector<Case> cases{
        {"a reference", [&](const UsdPrim& holder) {
             holder.GetReferences().AddReference(SdfReference(layerName(hub)), UsdListPositionBackOfAppendList);
         },
         [&](const UsdPrim& holder) { holder.GetReferences().RemoveReference(SdfReference(layerName(hub))); }},
        {"a payload", [&](const UsdPrim& holder) { holder.GetPayloads().AddPayload(layerName(hub)); },
         [&](const UsdPrim& holder) { holder.GetPayloads().RemovePayload(SdfPayload(layerName(hub))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UsdStageRefPtr stage = UsdStage::CreateInMemory(std::string("refirst-holder-") + c.name);
        const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
        holder.GetReferences().AddReference(layerName(library));
        // A payload of its own keeps the holder one with payloads.
        holder.GetPayloads().AddPayload(layerName(small));
        c.add(holder);
        SteppedStage stepped(stage, UINT64_MAX);
        const auto holderWhole = [&stepped] {
            return std::count(stepped.composedWhole.begin(), stepped.composedWhole.end(), SdfPath("/Holder"));
        };
        // The holder's own arc's node, inert, goes and comes.
        constexpr uint64_t bound = 4;
        for (int round = 0; round < 2; ++round) {
            uint64_t before = nodesStepped();
            stepped.step("the holder's arc to the hub removed", [&] { c.remove(holder); });
            EXPECT_LE(nodesStepped() - before, bound) << "removed " << round;
            EXPECT_EQ(holderWhole(), 0) << "removed " << round;
            before = nodesStepped();
            stepped.step("the holder's arc to the hub added", [&] { c.add(holder); });
            EXPECT_LE(nodesStepped() - before, bound) << "added " << round;
            EXPECT_EQ(holderWhole(), 0) << "added " << round;
        }
        ASSERT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Part" + std::to_string(count - 1))));
    }
}

TEST(UsdPrimArcStepsTest, AnArcListSetWholeOverTheListsOfWeakerRecordsKeepsTheArcsItShares)
{
    // The holder's record prepends a reference to a model and appends one
    // to a library of N parts; a sublayer's record prepends others, which
    // come between the two. Setting the holder's list whole (explicit
    // items, over a list that was not) hides the sublayer's arcs and
    // changes one of its own: the library's arc stays, with its nodes (made
    // again, they cost 2N).
    constexpr size_t count = 40;
    const UsdStageRefPtr library = libraryOfMany("set-whole-library", count);
    const UsdStageRefPtr model = modelStage("set-whole-model", {"Model"});
    const UsdStageRefPtr weakerPart = modelStage("set-whole-weaker", {"Weaker"});
    const UsdStageRefPtr added = modelStage("set-whole-added", {"Added"});
    struct Case
    {
        const char* name;
        /// The list set: the model, the library and the added model, in
        /// the order given.
        std::vector<int> list;
    };
    const std::vector<Case> cases{
        {"one added at the back", {0, 1, 2}},
        {"one added at the front", {2, 0, 1}},
        {"the model replaced", {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UsdStageRefPtr weaker = UsdStage::CreateInMemory(std::string("set-whole-sublayer-") + c.name);
        weaker->OverridePrim(SdfPath("/Holder")).GetReferences().AddReference(layerName(weakerPart));
        const UsdStageRefPtr stage = UsdStage::CreateInMemory(std::string("set-whole-holder-") + c.name);
        stage->GetRootLayer()->GetSubLayerPaths().push_back(layerName(weaker));
        const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
        const std::vector<SdfReference> references{SdfReference(layerName(model)), SdfReference(layerName(library)),
                                                   SdfReference(layerName(added))};
        holder.GetReferences().AddReference(references[0], UsdListPositionFrontOfPrependList);
        holder.GetReferences().AddReference(references[1], UsdListPositionBackOfAppendList);
        SteppedStage stepped(stage, UINT64_MAX);
        ASSERT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Weaker")));
        std::vector<SdfReference> list;
        for (const int i : c.list)
            list.push_back(references[size_t(i)]);
        const uint64_t before = nodesStepped();
        stepped.step("the list set whole", [&] { holder.GetReferences().SetReferences(list); });
        // The sublayer's model and the model replaced go, the one added
        // comes: two nodes each.
        EXPECT_LE(nodesStepped() - before, 8u);
        EXPECT_EQ(composedWholeBut(stepped, {"/Holder/Added"}), std::vector<std::string>());
        EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/Holder/Weaker")));
        EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Part0")));
    }
}

TEST(UsdPrimArcStepsTest, AnArcAStrongerRecordComesToListOrCeasesToKeepsItsNodes)
{
    // A sublayer's record of the holder lists an arc to a library of N
    // parts, and one to a model before or after it; the holder's own record
    // comes to list the same arc where it composes at the place it had (an
    // item appended goes last, one prepended first), and then ceases to,
    // which shows the sublayer's again there. The arc stays, with the
    // library's nodes (made again, they cost 2N), for references and for
    // payloads.
    constexpr size_t count = 40;
    const UsdStageRefPtr library = libraryOfMany("relisted-library", count);
    const UsdStageRefPtr model = modelStage("relisted-model", {"Model"});
    struct Case
    {
        const char* name;
        bool payload;
        /// Where both records list the library: after the model's arc, or
        /// before it.
        UsdListPosition position;
    };
    const Case cases[] = {
        {"a reference appended", false, UsdListPositionBackOfAppendList},
        {"a reference prepended", false, UsdListPositionFrontOfPrependList},
        {"a payload appended", true, UsdListPositionBackOfAppendList},
        {"a payload prepended", true, UsdListPositionFrontOfPrependList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto add = [&c](const UsdPrim& prim, const UsdStageRefPtr& to, UsdListPosition at) {
            if (c.payload)
                prim.GetPayloads().AddPayload(layerName(to), SdfLayerOffset(1.0), at);
            else
                prim.GetReferences().AddReference(layerName(to), SdfLayerOffset(1.0), at);
        };
        // The holder's list as it was (a removal would delete the item from
        // the sublayer's list too).
        const auto unlist = [&c](const UsdPrim& prim) {
            const SdfLayerHandle layer = prim.GetStage()->GetRootLayer();
            if (c.payload)
                layer->SetPayloadListOp(prim.GetPath(), SdfListOp<SdfPayload>());
            else
                layer->SetReferenceListOp(prim.GetPath(), SdfListOp<SdfReference>());
        };
        const UsdStageRefPtr weaker = UsdStage::CreateInMemory(std::string("relisted-sublayer-") + c.name);
        const UsdPrim listing = weaker->OverridePrim(SdfPath("/Holder"));
        add(listing, model, UsdListPositionBackOfAppendList);
        add(listing, library, c.position);
        const UsdStageRefPtr stage = UsdStage::CreateInMemory(std::string("relisted-holder-") + c.name);
        stage->GetRootLayer()->GetSubLayerPaths().push_back(layerName(weaker));
        const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
        holder.CreateAttribute(TfToken("v"), SdfValueTypeNames->Float).Set(1.0f);
        SteppedStage stepped(stage, UINT64_MAX);
        ASSERT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Part0")));
        for (int round = 0; round < 2; ++round) {
            uint64_t before = nodesStepped();
            stepped.step("listed by the holder's record", [&] { add(holder, library, c.position); });
            EXPECT_EQ(nodesStepped() - before, 0u) << "listed " << round;
            EXPECT_EQ(composedWholeBut(stepped, {}), std::vector<std::string>()) << "listed " << round;
            before = nodesStepped();
            stepped.step("no longer listed by the holder's record", [&] { unlist(holder); });
            EXPECT_EQ(nodesStepped() - before, 0u) << "no longer listed " << round;
            EXPECT_EQ(composedWholeBut(stepped, {}), std::vector<std::string>()) << "no longer listed " << round;
        }
        EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Part0")));
    }
}

TEST(UsdPrimArcStepsTest, AnArcAddedAgainMovesWithItsNodesOrTheFewerNodesItPasses)
{
    // The holder appends an arc to a library of N parts (N + 1 nodes) and
    // another arc: to a model, or to the library at another layer offset
    // (its node holds nothing while the first holds the place). Adding the
    // library's arc again where it stands changes nothing; adding it last
    // or first of the appended arcs moves it past the other, whose node (or
    // the model's) goes the other way, taking the place over or giving it
    // back; adding the other arc last or first moves it past the library's
    // nodes. None of them makes the library's nodes again (2N + 2).
    constexpr size_t count = 40;
    const UsdStageRefPtr library = libraryOfMany("moved-library", count);
    const UsdStageRefPtr model = modelStage("moved-model", {"Model"});
    const SdfReference toLibrary(layerName(library), SdfPath(), SdfLayerOffset(1.0));
    struct Case
    {
        const char* name;
        SdfReference other;
        /// The arc added again, and where it goes first and then back.
        bool library;
        UsdListPosition first;
        UsdListPosition back;
    };
    const SdfReference toModel(layerName(model));
    const SdfReference toLibraryLater(layerName(library), SdfPath(), SdfLayerOffset(2.0));
    const Case cases[] = {
        {"the library where it stands", toModel, true, UsdListPositionFrontOfAppendList, UsdListPositionFrontOfAppendList},
        {"the library past a model", toModel, true, UsdListPositionBackOfAppendList, UsdListPositionFrontOfAppendList},
        {"the library past its own place", toLibraryLater, true, UsdListPositionBackOfAppendList,
         UsdListPositionFrontOfAppendList},
        {"a model past the library", toModel, false, UsdListPositionFrontOfAppendList, UsdListPositionBackOfAppendList},
        {"the library's place past the library", toLibraryLater, false, UsdListPositionFrontOfAppendList,
         UsdListPositionBackOfAppendList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UsdStageRefPtr stage = UsdStage::CreateInMemory(std::string("moved-holder-") + c.name);
        const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
        holder.GetReferences().AddReference(toLibrary, UsdListPositionBackOfAppendList);
        holder.GetReferences().AddReference(c.other, UsdListPositionBackOfAppendList);
        SteppedStage stepped(stage, UINT64_MAX);
        ASSERT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Part0")));
        const SdfReference& added = c.library ? toLibrary : c.other;
        for (int round = 0; round < 2; ++round) {
            for (const UsdListPosition position : {c.first, c.back}) {
                const std::string what = "round " + std::to_string(round) + (position == c.first ? ", first" : ", back");
                const uint64_t before = nodesStepped();
                stepped.step(what, [&] { holder.GetReferences().AddReference(added, position); });
                EXPECT_LE(nodesStepped() - before, 4u) << what;
                EXPECT_EQ(composedWholeBut(stepped, {}), std::vector<std::string>()) << what;
            }
        }
        EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Part0")));
    }
}

TEST(UsdPrimArcStepsTest, AnArcReplacedByOneNamingItsPrimOtherwiseKeepsItsNodes)
{
    // The holder lists an arc to a model and one to a library of N parts
    // as the library's default prim; its list is set to name the library's
    // prim by its path, and then back, as prepended items (the steps of
    // the list are taken) or, by its path, explicit ones (the list is
    // worked over). The arc reaches what it reached: it keeps its range and
    // nodes (made again, they cost 2N + 2), and the edit costs what the
    // lists' steps are, whatever N is.
    struct Case
    {
        const char* name;
        bool payload;
        /// The library's arc is set in front of the model's.
        bool first;
        /// Named by its path, the items are explicit.
        bool explicitItems;
    };
    const Case cases[] = {
        {"references, the library last", false, false, false},
        {"references, the library first", false, true, false},
        {"payloads, the library last", true, false, false},
        {"payloads, the library first", true, true, false},
        {"references set whole, the library last", false, false, true},
        {"references set whole, the library first", false, true, true},
        {"payloads set whole, the library first", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint64_t> most;
        for (const size_t count : {size_t(8), size_t(80)}) {
            const std::string tag = std::string("renamed-") + c.name + "-" + std::to_string(count);
            const UsdStageRefPtr library = libraryOfMany(tag + "-library", count);
            const UsdStageRefPtr model = modelStage(tag + "-model", {"Model"});
            const UsdStageRefPtr stage = UsdStage::CreateInMemory(tag + "-holder");
            const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
            const SdfLayerHandle layer = stage->GetRootLayer();
            const auto setList = [&](auto listOp, auto items) {
                if (c.first)
                    std::swap(items[0], items[1]);
                if (c.explicitItems && !items[c.first ? 0 : 1].GetPrimPath().IsEmpty())
                    listOp.SetExplicitItems(items);
                else
                    listOp.SetPrependedItems(items);
                return listOp;
            };
            const auto list = [&](const SdfPath& libraryPath) {
                if (c.payload)
                    layer->SetPayloadListOp(holder.GetPath(),
                                            setList(SdfListOp<SdfPayload>(),
                                                    std::vector<SdfPayload>{SdfPayload(layerName(model)),
                                                                            SdfPayload(layerName(library), libraryPath)}));
                else
                    layer->SetReferenceListOp(
                        holder.GetPath(),
                        setList(SdfListOp<SdfReference>(),
                                std::vector<SdfReference>{SdfReference(layerName(model)),
                                                          SdfReference(layerName(library), libraryPath)}));
            };
            list(SdfPath());
            SteppedStage stepped(stage, UINT64_MAX);
            ASSERT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Part0")));
            ASSERT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Model")));
            for (int round = 0; round < 2; ++round) {
                for (const SdfPath& named : {SdfPath("/M"), SdfPath()}) {
                    const std::string what =
                        "round " + std::to_string(round) + (named.IsEmpty() ? ", as the default prim" : ", by its path");
                    const uint64_t before = nodesStepped();
                    stepped.step(what, [&] { list(named); });
                    EXPECT_EQ(nodesStepped() - before, 0u) << what;
                    EXPECT_EQ(composedWholeBut(stepped, {}), std::vector<std::string>()) << what;
                }
            }
            EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Part" + std::to_string(count - 1))));
            most.push_back(stepped.mostWork());
        }
        // Made again, the library's nodes would cost 2 * 72 more.
        EXPECT_LE(most[1], most[0] + 16) << most[0] << " -> " << most[1];
    }
}

TEST(UsdPrimArcStepsTest, AnArcEditBelowAnInstanceComposesItsProxiesAsAFreshStage)
{
    // An instance's children are instance proxies, which a traversal of all
    // prims passes over: the stage's description shows them, with their
    // nodes, so that the arc edits they take compare with a fresh stage's.
    const UsdStageRefPtr first = modelStage("proxied-first", {"FromFirst"});
    const UsdStageRefPtr second = modelStage("proxied-second", {"FromSecond"});
    const UsdStageRefPtr model = modelStage("proxied-model", {"C"});
    const UsdPrim child = model->GetPrimAtPath(SdfPath("/M/C"));
    child.GetReferences().AddReference(layerName(first));
    const UsdStageRefPtr stage = UsdStage::CreateInMemory("proxied-stage");
    const UsdPrim instance = stage->DefinePrim(SdfPath("/I"));
    instance.GetReferences().AddReference(layerName(model));
    instance.SetInstanceable(true);
    SteppedStage stepped(stage, UINT64_MAX);
    ASSERT_TRUE(stage->GetPrimAtPath(SdfPath("/I/C/FromFirst")).IsInstanceProxy());
    const auto described = [&stage](const std::string& path) {
        std::string found;
        for (const std::string& line : UsdTest::describeStage(stage)) {
            if (line.compare(0, path.size() + 1, path + " ") == 0)
                found = line;
        }
        return found;
    };
    const std::string secondNode = "@" + layerName(second) + "@/M";
    EXPECT_EQ(described("/I/C").find(secondNode), std::string::npos);
    stepped.step("a reference added below the instance", [&] {
        child.GetReferences().AddReference(layerName(second), SdfLayerOffset(), UsdListPositionFrontOfPrependList);
    });
    EXPECT_NE(described("/I/C").find(secondNode), std::string::npos) << described("/I/C");
    EXPECT_NE(described("/I/C/FromSecond"), std::string());
    stepped.step("the first reference removed below the instance",
                 [&] { child.GetReferences().RemoveReference(SdfReference(layerName(first))); });
    EXPECT_EQ(described("/I/C/FromFirst"), std::string());
    EXPECT_NE(described("/I/C/FromSecond"), std::string());
}

TEST(UsdPrimArcStepsTest, ARecordNoNodeOfAPrimReadsLeavesThePrimAsItWas)
{
    // /P references A's /M and B's /M; A's /M references B's /M too, so that
    // /P's arc to B's /M makes an inert node (B's /M is reached through A's
    // first). B's /M references A's /M/X: through A's /M that is a cycle,
    // left out, but the bookkeeping follows the arc of the inert node's
    // range, where A's /M/X lands on /P. No node of /P reads A's /M/X, nor
    // makes a node of it: a field of that record, the record going and
    // coming, or one below it (landing on /P's own child /P/Y), composes
    // what reads them (/P/X and below), not /P nor /P/Y.
    const UsdStageRefPtr a = UsdStage::CreateInMemory("field-unread-a");
    a->DefinePrim(SdfPath("/M/X"));
    const UsdStageRefPtr b = UsdStage::CreateInMemory("field-unread-b");
    b->DefinePrim(SdfPath("/M")).GetReferences().AddReference(layerName(a), SdfPath("/M/X"));
    a->GetPrimAtPath(SdfPath("/M")).GetReferences().AddReference(layerName(b), SdfPath("/M"));
    const UsdStageRefPtr stage = UsdStage::CreateInMemory("field-unread-stage");
    const UsdPrim p = stage->DefinePrim(SdfPath("/P"));
    stage->DefinePrim(SdfPath("/P/Y"));
    p.GetReferences().AddReference(layerName(a), SdfPath("/M"));
    p.GetReferences().AddReference(layerName(b), SdfPath("/M"));
    SteppedStage stepped(stage, UINT64_MAX);
    const UsdPrim x = a->GetPrimAtPath(SdfPath("/M/X"));
    struct Case
    {
        const char* name;
        std::function<void()> edit;
    };
    const std::vector<Case> cases{
        {"a type", [&] { x.SetTypeName(TfToken("Xform")); }},
        {"a kind of definition", [&] { x.SetSpecifier(SdfSpecifierClass); }},
        {"instanceable", [&] { x.SetInstanceable(true); }},
        {"inactive", [&] { x.SetActive(false); }},
        {"active again", [&] { x.SetActive(true); }},
        // Records below, landing on a child of /P of its own.
        {"a record below came", [&] { a->DefinePrim(SdfPath("/M/X/Y")); }},
        {"a record below gone", [&] { a->RemovePrim(SdfPath("/M/X/Y")); }},
        // The records themselves, where the inert node's arc aims.
        {"the records gone", [&] { a->RemovePrim(SdfPath("/M/X")); }},
        {"the records back", [&] { a->DefinePrim(SdfPath("/M/X")); }},
    };
    for (const Case& c : cases) {
        stepped.step(c.name, c.edit);
        for (const char* path : {"/P", "/P/Y"})
            EXPECT_EQ(std::count(stepped.composedWhole.begin(), stepped.composedWhole.end(), SdfPath(path)), 0)
                << c.name << ": " << path;
        EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/P"))) << c.name;
    }
}

TEST(UsdPrimArcStepsTest, AnArcEditOfAPrimComposedWholeAgainCostsWhatItChanges)
{
    // A prim of N arcs (references to one prim at N layer offsets), unloaded
    // and loaded again so that it is composed whole before each arc edit:
    // each edit takes the arc in place at a cost that does not grow with N,
    // the places its nodes reach being kept from the composition on.
    const UsdStageRefPtr source = modelStage("recomposed-source", {"Part"});
    std::map<size_t, uint64_t> most;
    for (const size_t count : {size_t(40), size_t(400)}) {
        SCOPED_TRACE(count);
        UsdStageRefPtr stage = UsdStage::CreateInMemory("recomposed-holder");
        const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
        std::vector<SdfReference> references;
        for (size_t i = 0; i < count; ++i)
            references.emplace_back(layerName(source), SdfPath(), SdfLayerOffset(double(i)));
        holder.GetReferences().SetReferences(references);
        // A first edit makes what the bookkeeping keeps of the record's lists.
        holder.GetReferences().AddReference(layerName(source), SdfLayerOffset(-1.0));
        SteppedStage stepped(stage, 64);
        for (size_t round = 0; round < 4; ++round) {
            stage->Unload(SdfPath("/Holder"));
            stage->Load(SdfPath("/Holder"));
            UsdTest::describeStage(stage);
            stepped.step("added " + std::to_string(round), [&] {
                holder.GetReferences().AddReference(layerName(source), SdfLayerOffset(double(count + round)),
                                                    round % 2 == 0 ? UsdListPositionBackOfAppendList
                                                                   : UsdListPositionFrontOfPrependList);
            });
        }
        most[count] = stepped.mostWork();
    }
    EXPECT_LE(most[400], most[40] + 16);
}

TEST(UsdPrimArcStepsTest, AnArcMovedPastAnotherTakesWhatTheNodesNowStrongestGiveOverTheNodesThatLetGo)
{
    // The holder's internal arcs lead to a model, whose arcs lead to a look
    // and a part, and then to a library, whose arc leads to the model too
    // (its node holds nothing while the first holds the place). The look
    // gives the holder an opinion, or a child; the library another of the
    // same kind. The library's arc added again first moves its nodes before
    // the model's, and the model's added again last moves the library's
    // nodes (fewer) before the model's: either way the library's model node
    // takes the place over, the first one's nodes go, and the holder has
    // what a fresh stage gives it, the library's opinion first. Then the
    // arcs go back.
    enum class Kind
    {
        Type,
        Specifier,
        Active,
        Instanceable,
        Children
    };
    const struct
    {
        const char* name;
        Kind kind;
    } kinds[] = {{"the type", Kind::Type},
                 {"the specifier", Kind::Specifier},
                 {"active", Kind::Active},
                 {"instanceable", Kind::Instanceable},
                 {"the children", Kind::Children}};
    const struct
    {
        const char* name;
        const char* moved;
        UsdListPosition position;
        UsdListPosition back;
    } moves[] = {{"the library first", "/Lib", UsdListPositionFrontOfAppendList, UsdListPositionBackOfAppendList},
                 {"the model last", "/Model", UsdListPositionBackOfAppendList, UsdListPositionFrontOfAppendList}};
    for (const bool payload : {false, true}) {
        for (const auto& move : moves) {
            for (const auto& kind : kinds) {
                const std::string name =
                    std::string(move.name) + ", " + kind.name + (payload ? ", payloads" : ", references");
                SCOPED_TRACE(name);
                const UsdStageRefPtr stage = UsdStage::CreateInMemory("moved-past-" + name);
                const auto addArc = [payload](const UsdPrim& prim, const char* target, UsdListPosition position) {
                    if (payload)
                        prim.GetPayloads().AddInternalPayload(SdfPath(target), SdfLayerOffset(), position);
                    else
                        prim.GetReferences().AddInternalReference(SdfPath(target), SdfLayerOffset(), position);
                };
                const bool typed = kind.kind == Kind::Type;
                const UsdPrim look = stage->DefinePrim(SdfPath("/Look"), typed ? TfToken("Shader") : TfToken());
                const UsdPrim library =
                    typed ? stage->DefinePrim(SdfPath("/Lib"), TfToken("Mesh")) : stage->OverridePrim(SdfPath("/Lib"));
                switch (kind.kind) {
                case Kind::Type:
                    break;
                case Kind::Specifier:
                    look.SetSpecifier(SdfSpecifierClass);
                    library.SetSpecifier(SdfSpecifierDef);
                    break;
                case Kind::Active:
                    look.SetActive(true);
                    library.SetActive(false);
                    break;
                case Kind::Instanceable:
                    look.SetInstanceable(false);
                    library.SetInstanceable(true);
                    break;
                case Kind::Children:
                    stage->DefinePrim(SdfPath("/Look/A"));
                    stage->DefinePrim(SdfPath("/Lib/B"));
                    break;
                }
                stage->DefinePrim(SdfPath("/Part"));
                const UsdPrim model = stage->OverridePrim(SdfPath("/Model"));
                addArc(model, "/Look", UsdListPositionBackOfAppendList);
                addArc(model, "/Part", UsdListPositionBackOfAppendList);
                addArc(library, "/Model", UsdListPositionBackOfAppendList);
                const UsdPrim holder = stage->OverridePrim(SdfPath("/Hub"));
                addArc(holder, "/Model", UsdListPositionBackOfAppendList);
                addArc(holder, "/Lib", UsdListPositionBackOfAppendList);
                SteppedStage stepped(stage, UINT64_MAX);
                stepped.step("moved", [&] { addArc(holder, move.moved, move.position); });
                stepped.step("moved back", [&] { addArc(holder, move.moved, move.back); });
            }
        }
    }
}

TEST(UsdPrimArcStepsTest, AnEditOfAListThatComposesNoArcOfThePrimLeavesItAsItWas)
{
    // The holder references N parts that each hold a child "C": its child
    // takes N + 1 nodes carried down from the holder's. The child's own
    // record sets its arcs whole (to none) over a sublayer's record of it:
    // an arc put into or taken out of the sublayer's list composes
    // nothing, and the child, composed whole before each edit, is as it was
    // at a cost that does not grow with its nodes, for references and for
    // payloads.
    const UsdStageRefPtr model = modelStage("unlisted-model", {"Model"});
    struct Case
    {
        const char* name;
        bool payload;
    };
    for (const Case& c : {Case{"references", false}, Case{"payloads", true}}) {
        SCOPED_TRACE(c.name);
        std::map<size_t, uint64_t> most;
        for (const size_t count : {size_t(20), size_t(200)}) {
            SCOPED_TRACE(count);
            const std::string tag = std::string("unlisted-") + c.name + "-" + std::to_string(count);
            const UsdStageRefPtr weaker = UsdStage::CreateInMemory(tag + "-sublayer");
            const UsdPrim listing = weaker->OverridePrim(SdfPath("/Holder/C"));
            listing.CreateAttribute(TfToken("w"), SdfValueTypeNames->Float).Set(1.0f);
            const UsdStageRefPtr stage = UsdStage::CreateInMemory(tag + "-holder");
            stage->GetRootLayer()->GetSubLayerPaths().push_back(layerName(weaker));
            const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
            std::vector<UsdStageRefPtr> parts;
            for (size_t i = 0; i < count; ++i) {
                parts.push_back(modelStage(tag + "-part" + std::to_string(i), {"C"}));
                holder.GetReferences().AddReference(layerName(parts.back()));
            }
            const UsdPrim child = stage->OverridePrim(SdfPath("/Holder/C"));
            if (c.payload)
                child.GetPayloads().SetPayloads({});
            else
                child.GetReferences().SetReferences({});
            SteppedStage stepped(stage, 64);
            for (size_t round = 0; round < 4; ++round) {
                stage->Unload(SdfPath("/Holder"));
                stage->Load(SdfPath("/Holder"));
                UsdTest::describeStage(stage);
                stepped.step("round " + std::to_string(round), [&] {
                    if (c.payload && round % 2 == 0)
                        listing.GetPayloads().AddPayload(layerName(model));
                    else if (c.payload)
                        listing.GetPayloads().RemovePayload(SdfPayload(layerName(model)));
                    else if (round % 2 == 0)
                        listing.GetReferences().AddReference(layerName(model));
                    else
                        listing.GetReferences().RemoveReference(SdfReference(layerName(model)));
                });
                EXPECT_EQ(composedWholeBut(stepped, {}), std::vector<std::string>()) << round;
                EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/C"))) << round;
                EXPECT_FALSE(stage->GetPrimAtPath(SdfPath("/Holder/C/Model"))) << round;
            }
            most[count] = stepped.mostWork();
        }
        EXPECT_LE(most[200], most[20] + 16) << most[20];
    }
}

TEST(UsdPrimArcStepsTest, AnArcToThePlaceOfAnotherArcOfItsPrimPastMoreNodesThanItsOwnKeepsTheChildren)
{
    // The holder references a library of N children at one layer offset,
    // after arcs to small models (more nodes than the library's node
    // makes); a reference to the library at another offset put in before
    // them takes the library's place over, and gives it back as it goes.
    // The node holding the place moves, standing for the arc that holds it
    // now, and the library's children stay as they are: the steps cost
    // what the nodes that moved cost, not the N children composed again.
    const UsdStageRefPtr small = modelStage("passing-small", {"Small"});
    const UsdStageRefPtr other = modelStage("passing-other", {"Other"});
    struct Case
    {
        const char* name;
        /// The models referenced between the two arcs to the library.
        size_t between;
        /// Whether the stronger arc is a payload (a payload comes after
        /// every reference: it takes the place over from a weaker payload).
        bool payloads;
    };
    for (const Case& c : {Case{"nothing between", 0, false}, Case{"a model between", 1, false},
                          Case{"two models between", 2, false}, Case{"payloads, a model between", 1, true}}) {
        SCOPED_TRACE(c.name);
        std::map<size_t, uint64_t> most;
        for (const size_t count : {size_t(8), size_t(80)}) {
            SCOPED_TRACE(count);
            const std::string tag = std::string("passing-") + c.name + "-" + std::to_string(count);
            std::vector<std::string> children;
            for (size_t i = 0; i < count; ++i)
                children.push_back("Child" + std::to_string(i));
            const UsdStageRefPtr library = modelStage(tag + "-library", children);
            const UsdStageRefPtr stage = UsdStage::CreateInMemory(tag + "-holder");
            const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
            // The arcs of the case's kind: put in at a position, taken out.
            const auto add = [&](const std::string& asset, double offset, UsdListPosition position) {
                if (c.payloads)
                    holder.GetPayloads().AddPayload(SdfPayload(asset, SdfPath(), SdfLayerOffset(offset)), position);
                else
                    holder.GetReferences().AddReference(SdfReference(asset, SdfPath(), SdfLayerOffset(offset)),
                                                        position);
            };
            const auto remove = [&](const std::string& asset, double offset) {
                if (c.payloads)
                    holder.GetPayloads().RemovePayload(SdfPayload(asset, SdfPath(), SdfLayerOffset(offset)));
                else
                    holder.GetReferences().RemoveReference(SdfReference(asset, SdfPath(), SdfLayerOffset(offset)));
            };
            for (size_t i = 0; i < c.between; ++i)
                add(layerName(i == 0 ? small : other), 0.0, UsdListPositionBackOfPrependList);
            add(layerName(library), 1.0, UsdListPositionBackOfAppendList);
            SteppedStage stepped(stage, UINT64_MAX);
            for (int round = 0; round < 2; ++round) {
                stepped.step("the stronger arc added",
                             [&] { add(layerName(library), 5.0, UsdListPositionFrontOfPrependList); });
                EXPECT_EQ(composedWholeBut(stepped, {"/Holder/Small", "/Holder/Other"}), std::vector<std::string>())
                    << "added " << round;
                stepped.step("the stronger arc removed", [&] { remove(layerName(library), 5.0); });
                EXPECT_EQ(composedWholeBut(stepped, {"/Holder/Small", "/Holder/Other"}), std::vector<std::string>())
                    << "removed " << round;
            }
            ASSERT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Child" + std::to_string(count - 1))));
            most[count] = stepped.mostWork();
        }
        EXPECT_LE(most[80], most[8] + 16);
    }
}
