// What the stand-in keeps stays in proportion to what is alive: the path and
// token tables give back the entries of stages that are gone, and arcs that
// meet again share what composition keeps of them.

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdStage.h"
#include "tests/platform/usd/HeapInUse.h"
#include "tests/support/RunOnStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Ptv::Usd;

namespace {

/// A stage of `count` prims of names no other round uses, each with an
/// attribute of a new name, walked and dropped; on a thread of its own, so
/// that nothing the thread keeps for itself outlives the round.
void runRound(int round, int count)
{
    ASSERT_TRUE(TestSupport::runOnSmallStack([round, count] {
        UsdStageRefPtr stage = UsdStage::CreateInMemory();
        const std::string tag = "R" + std::to_string(round) + "_";
        for (int i = 0; i < count; ++i) {
            const UsdPrim prim = stage->DefinePrim(SdfPath("/" + tag + "Group/" + tag + std::to_string(i)));
            prim.CreateAttribute(TfToken(tag + "value" + std::to_string(i)), SdfValueTypeNames->Int).Set(i);
        }
        size_t walked = 0;
        for (const UsdPrim& prim : stage->Traverse()) {
            (void)prim;
            ++walked;
        }
        EXPECT_EQ(walked, size_t(count) + 1);
    }));
}

TEST(UsdStandInTablesTest, PathsAndTokensOfADroppedStageLeaveTheTables)
{
    constexpr int count = 50000;
    // A first round of the same size makes what the library keeps for the
    // process (schema tables, field keys, and what grows once to hold that
    // many entries, which tests run before in the process may or may not
    // have grown already).
    runRound(0, count);
    const size_t paths = Detail::pathTableSize();
    const size_t tokens = Detail::tokenTableSize();
    const size_t heap = UsdTest::heapInUse();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        runRound(round, count);
        EXPECT_EQ(Detail::pathTableSize(), paths);
        EXPECT_EQ(Detail::tokenTableSize(), tokens);
        // A stage of 50,000 prims holds megabytes; rounds keep none of them.
        if (heap != 0) {
            EXPECT_LT(UsdTest::heapInUse(), heap + 1024 * 1024);
        }
    }
}

TEST(UsdStandInTablesTest, DiamondShapedReferencesCostTheirArcsNotTheirChains)
{
    // Two stages per level, each referencing both stages of the next level:
    // 2 to the number of levels chains of arcs reach the last level.
    constexpr int levels = 16;
    std::vector<UsdStageRefPtr> stages;
    for (int i = 0; i < 2 * levels; ++i) {
        UsdStageRefPtr stage = UsdStage::CreateInMemory("level" + std::to_string(i / 2));
        stage->SetDefaultPrim(stage->DefinePrim(SdfPath("/M")));
        stages.push_back(std::move(stage));
    }
    for (int i = 0; i + 2 < 2 * levels; ++i) {
        const UsdPrim prim = stages[size_t(i)]->GetPrimAtPath(SdfPath("/M"));
        const int next = i / 2 * 2 + 2;
        for (int side = 0; side < 2; ++side)
            prim.GetReferences().AddReference(stages[size_t(next + side)]->GetRootLayer()->GetIdentifier());
    }
    const size_t heap = UsdTest::heapInUse();
    UsdStageRefPtr root = UsdStage::CreateInMemory("root");
    const UsdPrim top = root->DefinePrim(SdfPath("/Top"));
    for (int side = 0; side < 2; ++side)
        top.GetReferences().AddReference(stages[size_t(side)]->GetRootLayer()->GetIdentifier());
    stages.back()->DefinePrim(SdfPath("/M/Bottom"));
    EXPECT_TRUE(root->GetPrimAtPath(SdfPath("/Top/Bottom")));
    EXPECT_EQ(root->GetUsedLayers().size(), size_t(2 * levels + 1));
    if (heap != 0) {
        EXPECT_LT(UsdTest::heapInUse(), heap + 4 * 1024 * 1024);
    }
    // An edit at the bottom after the root composed reaches it too.
    stages.back()->DefinePrim(SdfPath("/M/Bottom/Leaf"));
    EXPECT_TRUE(root->GetPrimAtPath(SdfPath("/Top/Bottom/Leaf")));
}

} // namespace
