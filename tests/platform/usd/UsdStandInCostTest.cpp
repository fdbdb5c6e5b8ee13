// What the stand-in keeps stays in proportion to what is alive: the path and
// token tables give back the entries of stages that are gone.

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdStage.h"
#include "tests/platform/usd/HeapInUse.h"
#include "tests/support/RunOnStack.h"

#include <gtest/gtest.h>

#include <string>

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
    // A first round makes what the library keeps for the process (schema
    // tables, field keys).
    runRound(0, 100);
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

} // namespace
