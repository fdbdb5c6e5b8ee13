// The random tester of the edits an MDL graph's instance nodes are kept in
// step through (MDLInstanceEditGenerator.h) over fixed seeds;
// scripts/explore-instance-edits.sh --mdl runs more seeds for a given time
// through the exploration test below.

#include "MDLInstanceEditGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

// Seed 2 once found (at step 30) a compositing graph renamed away from the
// instance's path that the synchronisation kept following, and (at step 12)
// an output connector that kept the name of the sub-graph's output at its
// place where its bridging was another's; seed 4 (at step 8) an output
// moved while a listener put a new one in, whose connector went to the
// place its bridging has in the list's final order, before the move was
// followed; seed 5 (at step 59) an input made
// connectable that kept its parameter and got no bridging; seed 6000422
// (at step 50) a graph renamed to the path's name, unheard because the
// watch of the graphs' list had been dropped while the path named none.
TEST(MDLInstanceEditGeneratorTest, EveryEditInEveryFrameKeepsTheInstancesAsAFreshBuild)
{
    const std::pair<unsigned, std::size_t> seeds[] = {{1, 60}, {2, 60}, {3, 60}, {4, 60}, {5, 60}, {6000422, 51}};
    for (const auto& [seed, steps] : seeds) {
        const MDLInstanceEditTest::EditRun run = MDLInstanceEditTest::runEditSeed(seed, steps);
        ASSERT_TRUE(run.failure.empty()) << run.failure;
    }
}

TEST(MDLInstanceEditGeneratorTest, TheTableNamesEachEditOnce)
{
    std::set<std::string> met;
    for (const std::string& name : MDLInstanceEditTest::editOperations())
        EXPECT_TRUE(met.insert(name).second) << name;
}

// Runs only when asked: MDL_INSTANCE_EDITS_EXPLORE="first-seed:seconds:steps"
// explores seeds from the first on, each for that many steps, until the
// seconds are up, and prints every seed that fails (and the seeds and
// steps explored).
TEST(MDLInstanceEditGeneratorTest, Explore)
{
    const char* asked = std::getenv("MDL_INSTANCE_EDITS_EXPLORE");
    if (!asked)
        GTEST_SKIP() << "MDL_INSTANCE_EDITS_EXPLORE is not set";
    unsigned first = 0;
    double seconds = 0;
    size_t steps = 0;
    ASSERT_EQ(std::sscanf(asked, "%u:%lf:%zu", &first, &seconds, &steps), 3) << asked;
    const auto start = std::chrono::steady_clock::now();
    size_t seeds = 0;
    size_t made = 0;
    size_t failed = 0;
    size_t largest = 0;
    for (unsigned seed = first;
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds; ++seed) {
        const MDLInstanceEditTest::EditRun run = MDLInstanceEditTest::runEditSeed(seed, steps);
        ++seeds;
        made += run.steps;
        largest = std::max(largest, run.largestState);
        if (!run.failure.empty()) {
            ++failed;
            ADD_FAILURE() << run.failure;
            std::printf("failing seed %u\n%s\n", seed, run.failure.c_str());
        }
    }
    std::printf("explored %zu MDL instance seeds (%u to %u), %zu steps, %zu failing; the largest state held %zu items\n",
                seeds, first, first + unsigned(seeds) - 1, made, failed, largest);
}
