// The random tester of the edits an instance node is kept in step through
// (InstanceEditGenerator.h) over fixed seeds; scripts/explore-instance-edits.sh
// runs more seeds for a given time through the exploration test below, and
// counts the instructions of the steps at two sizes through the steps test.

#include "InstanceEditGenerator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/InstanceEditDraws.h"
#include "support/SeedExploration.h"

namespace {

// The testers at their first size.
TestSupport::SeedRun instanceSeed(unsigned seed, std::size_t steps)
{
    return InstanceEditTest::runEditSeed(seed, steps);
}

TestSupport::SeedRun callerSeed(unsigned seed, std::size_t steps)
{
    return InstanceEditTest::runFunctionEditSeed(seed, steps);
}

} // namespace

// Seeds 6 and 11 once found an input made connectable, or no longer, that
// the instance's connectors did not follow; seed 3 at its first step a
// failing nested edit whose messages and their taking back went out in the
// edit around it, where the listener reacted to them; seeds 95 and 207
// nodes removed in a failing nested edit whose links the graph's
// controller lost, as it heard their removal and their coming back as one
// message; seed 12 an output removal, cancelled after delivery, of a graph
// that took the instanced one's place, whose rollback gave the instance
// bridgings it had not had; seeds 2 and 31 a graph arriving at the
// instances' path in an edit cancelled after delivery, whose controllers
// stayed instances of it once the rollback took it out; seeds 358, 17481
// and 27186 (at step 82) another graph of the instanced one's name that
// became the one the path names (the first moved after it or removed, and
// that undone), which the synchronisation or the node's controller did
// not follow; seeds 2000780 (at step 74) and 2000767 (at step 21) an
// image input coming into a graph of none, and an image input removed
// beside others, whose change of the primary input every node followed by
// a whole build; seed 3098660 (at step 137) a graph removal undone, which
// named another graph of the instanced one's name in between, whose whole
// build the bound did not allow; seed 1094 (at step 1) an output made and
// a listener taking it out in the same edit, redone, seed 3574 (at step 0)
// an output made in an edit cancelled after its delivery, seed 159 (at
// step 0) an input's type changed in such an edit, and seed 560 (at step
// 23) outputs put in and one of them renamed by a listener, undone (the
// rename heard after the undo took the output out), each of which every
// node followed by a whole build; seed 2501 (at step 117) an input moved,
// which a refresh counted as two changes; seed 4017076 (at step 152) the
// first of two graphs of the instanced one's name erased, redone, whose
// whole builds (of the other graph, then of it again) are by design; seed
// 1244808 (at steps 109 and 145) two outputs swapping their names, which
// every node followed by a whole build in each part of the frame; seeds
// 1253484 (at step 26) and 1252020 (at step 168) a graph moved before a
// folder of its name, which the instances did not follow.
TEST(InstanceEditGeneratorTest, EveryEditInEveryFrameKeepsTheInstancesAsAFreshBuild)
{
    InstanceEditDraws::takeBackKindsMet().clear();
    InstanceEditDraws::clearFramesMet();
    TestSupport::expectSeedsHold(instanceSeed,
                                 {{1, 80},     {2, 80},        {3, 80},       {4, 80},        {5, 80},    {6, 80},
                                  {11, 80},    {12, 80},       {31, 80},      {95, 80},       {207, 80},  {358, 80},
                                  {17481, 80}, {27186, 83},    {2000780, 75}, {2000767, 22},  {3098660, 138},
                                  {1094, 2},   {3574, 1},      {159, 1},      {560, 24},      {2501, 118},
                                  {4017076, 153}, {1244808, 146}, {1253484, 27},  {1252020, 169}});
    // Taking several steps back, of every kind.
    EXPECT_EQ(InstanceEditDraws::takeBackKindsNotMet(), std::vector<std::string>{});
    // Every frame, the two run first in a step now and then too.
    EXPECT_EQ(InstanceEditDraws::framesNotMet(), std::vector<std::string>{});
    std::printf("steps by frame: %s\n", InstanceEditDraws::framesMetText().c_str());
}

TEST(InstanceEditGeneratorTest, TheTableNamesEachEditOnce)
{
    TestSupport::expectEachNamedOnce(InstanceEditTest::editOperations());
}

// Runs only when asked: INSTANCE_EDITS_EXPLORE="first-seed:seconds:steps"
// explores seeds from the first on (support/SeedExploration.h), telling
// the most refresh work of a step against its bound.
TEST(InstanceEditGeneratorTest, Explore)
{
    TestSupport::exploreSeeds("INSTANCE_EDITS_EXPLORE", "instance", instanceSeed, true);
}

// Runs only when asked: INSTANCE_EDITS_STEPS="operation:size:steps" makes
// that many steps of the one edit on a state of that size, for the
// exploration script to count their instructions; "list" prints the
// operations.
TEST(InstanceEditGeneratorTest, Steps)
{
    const char* asked = std::getenv("INSTANCE_EDITS_STEPS");
    if (!asked)
        GTEST_SKIP() << "INSTANCE_EDITS_STEPS is not set";
    const std::string text(asked);
    if (text == "list") {
        for (const std::string& name : InstanceEditTest::editOperations())
            std::printf("operation %s\n", name.c_str());
        return;
    }
    const size_t second = text.rfind(':');
    const size_t firstColon = text.rfind(':', second - 1);
    ASSERT_TRUE(second != std::string::npos && firstColon != std::string::npos) << asked;
    InstanceEditTest::runEditSteps(text.substr(0, firstColon), std::stoul(text.substr(firstColon + 1)),
                                   std::stoul(text.substr(second + 1)));
}

// The callers of a function named by their URL, over fixed seeds. Seed 1
// (at step 70) once found a caller's controller built while no function had
// the URL's name that did not take up one arriving; seed 3 (at step 14) two
// inputs of one identifier whose shared connector stood where the history
// of edits had put it, and (at step 16) a function renamed away from the
// name that the synchronisation kept following; seed 208 (at step 6) a
// rename undone with a listener's rename, followed in place by a node whose
// inputs of one identifier shared a connector, which lost one; seeds
// 7400054 (at step 9) and 7400033 (at step 33) an input removed after an
// undo had brought back the name it bore before a rename, whose links at
// that name the callers kept; seed 8103794 (at step 33) two inputs that
// read alike moved, a step the history of edits left out, so that taking
// back the steps around it misplaced them; seeds 1250164 (at step 35) and
// 1250210 (at step 195) a function renamed or moved so that it, or a folder
// or a resource of its name, became the item the URL names, which the
// callers' synchronisation or controllers did not follow; seed 1250159 (at
// step 149) a node made while the function was gone, which calls nothing,
// that the check of the links took for a caller of it.
TEST(InstanceEditGeneratorTest, EveryEditInEveryFrameKeepsTheCallersAsAFreshBuild)
{
    InstanceEditDraws::takeBackKindsMet().clear();
    InstanceEditDraws::clearFramesMet();
    TestSupport::expectSeedsHold(callerSeed, {{1, 80}, {2, 80}, {3, 80}, {4, 80}, {5, 80}, {6, 80}, {208, 7},
                                              {7400054, 10}, {7400033, 34}, {8103794, 34},
                                              {1250164, 36}, {1250210, 196}, {1250159, 150}});
    // Taking several steps back, of every kind.
    EXPECT_EQ(InstanceEditDraws::takeBackKindsNotMet(), std::vector<std::string>{});
    // Every frame, the two run first in a step now and then too.
    EXPECT_EQ(InstanceEditDraws::framesNotMet(), std::vector<std::string>{});
    std::printf("steps by frame: %s\n", InstanceEditDraws::framesMetText().c_str());
}

TEST(InstanceEditGeneratorTest, TheCallersTableNamesEachEditOnce)
{
    TestSupport::expectEachNamedOnce(InstanceEditTest::functionEditOperations());
}

// Runs only when asked: FUNCTION_EDITS_EXPLORE="first-seed:seconds:steps"
// explores the callers' seeds as the exploration above does.
TEST(InstanceEditGeneratorTest, ExploreCallers)
{
    TestSupport::exploreSeeds("FUNCTION_EDITS_EXPLORE", "caller", callerSeed);
}
