// The random tester of the edits a module graph's instance nodes are kept in
// step through (ModuleInstanceEditGenerator.h) over fixed seeds;
// scripts/explore-instance-edits.sh --module runs more seeds for a given time
// through the exploration test below.

#include "ModuleInstanceEditGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

// Seed 2 (at step 46) once found the compositing instance's controller
// answering for the graph it found when made, after another of its name
// had become the one the path names; seed 1018 (at step 1) a graph renamed
// away from the name that the synchronisation kept following.
TEST(ModuleInstanceEditGeneratorTest, EveryEditInEveryFrameKeepsTheInstancesAsAFreshBuild)
{
    const std::pair<unsigned, std::size_t> seeds[] = {{1, 60}, {2, 60}, {3, 60}, {4, 60}, {5, 60}, {1018, 2}};
    for (const auto& [seed, steps] : seeds) {
        const ModuleInstanceEditTest::EditRun run = ModuleInstanceEditTest::runEditSeed(seed, steps);
        ASSERT_TRUE(run.failure.empty()) << run.failure;
    }
}

TEST(ModuleInstanceEditGeneratorTest, TheTableNamesEachEditOnce)
{
    std::set<std::string> met;
    for (const std::string& name : ModuleInstanceEditTest::editOperations())
        EXPECT_TRUE(met.insert(name).second) << name;
}

// Runs only when asked: MODULE_INSTANCE_EDITS_EXPLORE="first-seed:seconds:steps"
// explores seeds from the first on, each for that many steps, until the
// seconds are up, and prints every seed that fails (and the seeds and
// steps explored).
TEST(ModuleInstanceEditGeneratorTest, Explore)
{
    const char* asked = std::getenv("MODULE_INSTANCE_EDITS_EXPLORE");
    if (!asked)
        GTEST_SKIP() << "MODULE_INSTANCE_EDITS_EXPLORE is not set";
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
        const ModuleInstanceEditTest::EditRun run = ModuleInstanceEditTest::runEditSeed(seed, steps);
        ++seeds;
        made += run.steps;
        largest = std::max(largest, run.largestState);
        if (!run.failure.empty()) {
            ++failed;
            ADD_FAILURE() << run.failure;
            std::printf("failing seed %u\n%s\n", seed, run.failure.c_str());
        }
    }
    std::printf("explored %zu module instance seeds (%u to %u), %zu steps, %zu failing; the largest state held %zu items\n",
                seeds, first, first + unsigned(seeds) - 1, made, failed, largest);
}
