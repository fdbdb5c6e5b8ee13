// The random tester of the edits a module graph's instance nodes are kept in
// step through (ModuleInstanceEditGenerator.h) over fixed seeds;
// scripts/explore-instance-edits.sh --module runs more seeds for a given time
// through the exploration test below.

#include "ModuleInstanceEditGenerator.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/InstanceEditDraws.h"
#include "support/SeedExploration.h"

// Seed 2 (at step 46) once found the compositing instance's controller
// answering for the graph it found when made, after another of its name
// had become the one the path names; seed 1018 (at step 1) a graph renamed
// away from the name that the synchronisation kept following; seed 1270009
// (at step 0) two inputs swapping their names crossing the links that fed
// them.
TEST(ModuleInstanceEditGeneratorTest, EveryEditInEveryFrameKeepsTheInstancesAsAFreshBuild)
{
    InstanceEditDraws::takeBackKindsMet().clear();
    InstanceEditDraws::clearFramesMet();
    TestSupport::expectSeedsHold(ModuleInstanceEditTest::editTester().runSeed,
                                 {{1, 60}, {2, 60}, {3, 60}, {4, 60}, {5, 60}, {1018, 2}, {1270009, 1}});
    // Taking several steps back, of every kind.
    EXPECT_EQ(InstanceEditDraws::takeBackKindsNotMet(), std::vector<std::string>{});
    // Every frame, the two run first in a step now and then too.
    EXPECT_EQ(InstanceEditDraws::framesNotMet(), std::vector<std::string>{});
    std::printf("steps by frame: %s\n", InstanceEditDraws::framesMetText().c_str());
}

TEST(ModuleInstanceEditGeneratorTest, TheTableNamesEachEditOnce)
{
    TestSupport::expectEachNamedOnce(ModuleInstanceEditTest::editTester().operations());
}

// Runs only when asked: MODULE_INSTANCE_EDITS_EXPLORE="first-seed:seconds:steps"
// explores seeds from the first on (support/SeedExploration.h).
TEST(ModuleInstanceEditGeneratorTest, Explore)
{
    TestSupport::exploreSeeds("MODULE_INSTANCE_EDITS_EXPLORE", "module instance", ModuleInstanceEditTest::editTester().runSeed);
}
