// The random tester of every authoring call (UsdAuthoringGenerator.h) over
// fixed seeds; scripts/explore-usd-authoring.sh runs more seeds for a given
// time through the exploration test below.

#include "tests/platform/usd/UsdAuthoringGenerator.h"
#include "tests/support/TestSupport.h"

#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

TEST(UsdAuthoringGeneratorTest, EveryAuthoringCallComposesAsAFreshStageWithinItsCost)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        const UsdTest::AuthoringRun run = UsdTest::runAuthoringSeed(seed, 120);
        ASSERT_TRUE(run.failure.empty()) << run.failure;
        EXPECT_TRUE(run.overWork.empty()) << run.overWork;
    }
}

// Seeds the exploration found a road falling back on: seed 98 sets the
// references of a record that a prim reaches through its own stack and
// through a stack that lists the record's layer as a sublayer, so that the
// second node goes with the range the edit lets go of (step 89); seed
// 200352 adds a reference that makes arcs of other sites cycles (step 152);
// seed 300704 adds a reference to a record whose layer lands on a prim that
// no node holding opinions reads it from (step 241; the step's total work
// goes over its bound, which ends no seed); seed 300087 adds a reference
// before another of its prim to the same place, with an arc between (step
// 361); seed 200165 sets a list whole, explicit over a list that was not,
// so that the weaker records' arcs in the middle go (step 355); seed
// 1100466 inserts a sublayer into the stack of an arc whose node was made
// after a weaker node that gives the prim's type (step 289); seed 1201360
// adds a payload that a weaker record of the stack lists at the same place
// (step 309). Some steps' work of seeds 300704, 300087, 200165 and 1201360
// goes over its bound before. Seeds 1500911 (step 343) and 1501521 (step
// 344) add a reference through a call that authors the holder's record on
// the way, and the stepped road gives the holder up as the new arc changes
// its type: the nodes it put in before are what the holder gained (the
// work of both goes over its bound before). Seed 1501547 copies a record
// over one that a prim of another stage holds, with a child the copy has
// not (step 202). Seed 1701043 adds, last of the appended arcs, a
// reference the record appends already, which moves it past an arc whose
// node holds nothing (step 388). Seeds 2200479 (step 311) and 2200547
// (step 362) add an arc that hands the place of a holder's range to a
// range reached by a shorter chain: the holder goes with the node of the
// arc that reached it, and the node that comes takes its place. Seeds 1201302 (step 345) and 100160 (step
// 389) edit the arcs of records that the nodes of instance proxies hold,
// which the comparison used to pass over; they take seconds and minutes,
// and the stepped road's test of an arc edit below an instance stands for
// them. Seed 2200223 adds a reference to a place that a node deeper down
// held, whose nodes then come first and reorder which of the prim's inert
// nodes hold their places (step 376): the road's nodes are measured
// against the nodes the holder gained and lost, inert ones included, as
// the road puts in and takes out those too (its work goes over its bound
// before). Seed 2501433 adds, first of the appended payloads, an internal
// payload the record appends already: its nodes move before those of an
// arc whose nodes gave the prim's type, and which let their place go to a
// node of the moved ones (step 225; its work goes over its bound before).
// Seeds 2700673 (step 357) and 2701782 (step 334) set an arc list whose new
// arc reaches, first, places that the nodes of an old arc reached: those
// nodes go and come again under the new arc's node, which a fresh stage
// makes so too; the road's nodes are measured against nodes told by the
// chain of arcs that reaches them (the work of both goes over its bound
// before). Seed 2201543 removes a payload that reached a place first
// (step 323), handing the place to a range reached further down: the
// node holding it and the nodes below stay, standing for the new ranges.
// Seed 2800485 makes a layer that a sublayer list of stacks of
// three stages named, and gives it records where those stages' prims read
// it (step 294): the records of a layer made by the step are records that
// came, whose prims compose again with what lies below them.
// Seeds 2900220 (step 124) and 2900002 (steps 285, 314 and 335) add
// references that the stepped road gives up (the arcs make the holder
// inactive or give it a type; the holder has no prim): their targets' arcs
// are followed below prims that compose none of their nodes, and the
// bookkeeping's work is measured against what a fresh stage's opening
// grew by (the work of both went over its bound before).
// Seed 3003271 adds a reference that makes an arc of another site close a
// cycle (step 366): the prim holding that site steps in place, and its
// children, whose nodes follow its own, compose again (its work goes over
// its bound before). Seed 3100279 sets a reference list whose one arc
// names the prim the old one reached as its layer's default prim by its
// path (step 190): the arc keeps the range and the nodes it made.
TEST(UsdAuthoringGeneratorTest, TheSeedsOfFallbacksFoundKeepTheStepsInPlace)
{
    struct Seed
    {
        unsigned seed;
        size_t steps;
        bool withinWork;
    };
    const Seed seeds[] = {{98u, 100, true}, {200352u, 160, true}, {300704u, 242, false},
                          {300087u, 362, false}, {200165u, 356, false}, {1100466u, 290, true},
                          {1201360u, 310, false}, {1500911u, 344, false}, {1501521u, 345, false},
                          {1501547u, 203, true}, {1701043u, 389, false},
                          {2200223u, 377, false}, {2501433u, 226, false},
                          {2700673u, 358, false}, {2701782u, 335, false},
                          {2200479u, 312, false}, {2200547u, 363, false}, {2201543u, 324, false},
                          {2800485u, 295, true}, {2900220u, 125, true}, {2900002u, 336, true},
                          {3003271u, 367, false}, {3100279u, 191, true}};
    // The seeds run in parts, each its own ctest test.
    for (size_t index = 0; index < std::size(seeds); ++index) {
        const Seed& seed = seeds[index];
        if (!TestSupport::inTestPart(index))
            continue;
        SCOPED_TRACE(seed.seed);
        const UsdTest::AuthoringRun run = UsdTest::runAuthoringSeed(seed.seed, seed.steps);
        ASSERT_TRUE(run.failure.empty()) << run.failure;
        if (seed.withinWork) {
            EXPECT_TRUE(run.overWork.empty()) << run.overWork;
        }
    }
}

// A seed does the same work step by step whatever the process allocated
// before: the order in which the bookkeeping works sites over follows
// what the paths and layers are, not where they were allocated. Between
// the runs, paths, tokens and layers are made (some kept, some let go, so
// that the next ones land elsewhere on the heap) and another stage is
// composed.
TEST(UsdAuthoringGeneratorTest, ASeedDoesTheSameWorkWhateverWasAllocatedBefore)
{
    // Seed 1901163 clears, at step 306, a default prim that sites of many
    // ranges name, which the bookkeeping worked over in an order that
    // followed the addresses of their paths.
    for (const unsigned seed : {1901163u}) {
        SCOPED_TRACE(seed);
        const UsdTest::AuthoringRun first = UsdTest::runAuthoringSeed(seed, 307);
        ASSERT_TRUE(first.failure.empty()) << first.failure;
        std::vector<std::unique_ptr<char[]>> garbage;
        std::vector<Ptv::Usd::SdfPath> paths;
        std::vector<Ptv::Usd::SdfLayerRefPtr> layers;
        for (size_t i = 0; i < 3000; ++i) {
            garbage.push_back(std::make_unique<char[]>(16 + (i * 37) % 400));
            paths.emplace_back("/Garbage" + std::to_string(i % 97) + "/Child" + std::to_string(i));
            if (i % 3 == 0) {
                garbage[i / 2].reset();
                paths[i / 2] = Ptv::Usd::SdfPath();
            }
            if (i % 100 == 0)
                layers.push_back(Ptv::Usd::SdfLayer::CreateAnonymous("garbage"));
        }
        const Ptv::Usd::UsdStageRefPtr other = Ptv::Usd::UsdStage::Open(layers.front().get());
        for (size_t i = 0; i < 50; ++i)
            other->DefinePrim(Ptv::Usd::SdfPath("/Other" + std::to_string(i)));
        other->GetPrimAtPath(Ptv::Usd::SdfPath("/Other0"))
            .GetReferences()
            .AddReference(layers.back()->GetIdentifier(), Ptv::Usd::SdfPath("/Other1"));
        // Blocks of the sizes of path nodes and tokens, freed in a shuffled
        // order: what the second run allocates lands in that order.
        std::vector<std::unique_ptr<char[]>> shuffled;
        for (size_t i = 0; i < 40000; ++i)
            shuffled.push_back(std::make_unique<char[]>(24 + (i % 12) * 8));
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
        shuffled.clear();
        const UsdTest::AuthoringRun second = UsdTest::runAuthoringSeed(seed, 307);
        ASSERT_TRUE(second.failure.empty()) << second.failure;
        EXPECT_EQ(first.stepWork, second.stepWork);
        EXPECT_EQ(first.stepNodes, second.stepNodes);
    }
}

TEST(UsdAuthoringGeneratorTest, TheTableNamesEachOperationOnce)
{
    std::set<std::string> met;
    for (const std::string& name : UsdTest::authoringOperations())
        EXPECT_TRUE(met.insert(name).second) << name;
}

// Runs only when asked: USD_AUTHORING_EXPLORE="first-seed:seconds:steps"
// explores seeds from the first on, each for that many steps, until the
// seconds are up, and prints every seed that fails (and the seeds and
// steps explored).
TEST(UsdAuthoringGeneratorTest, Explore)
{
    const char* asked = std::getenv("USD_AUTHORING_EXPLORE");
    if (!asked)
        GTEST_SKIP() << "USD_AUTHORING_EXPLORE is not set";
    unsigned first = 0;
    double seconds = 0;
    size_t steps = 0;
    ASSERT_EQ(std::sscanf(asked, "%u:%lf:%zu", &first, &seconds, &steps), 3) << asked;
    const auto start = std::chrono::steady_clock::now();
    size_t seeds = 0;
    size_t made = 0;
    size_t failed = 0;
    size_t overWork = 0;
    size_t stepsOverWork = 0;
    double worst = 0;
    double worstStepped = 0;
    // The steps over the work bound by call and road: how many, and the
    // worst of them.
    struct Shape
    {
        size_t steps = 0;
        double worst = 0;
        std::string where;
    };
    std::map<std::pair<std::string, std::string>, Shape> shapes;
    // USD_AUTHORING_WORK_LOG names a file that takes each step's work and
    // stepped nodes ("seed step work nodes"), to compare two runs with.
    const char* logName = std::getenv("USD_AUTHORING_WORK_LOG");
    FILE* log = logName ? std::fopen(logName, "w") : nullptr;
    for (unsigned seed = first;
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds; ++seed) {
        // A seed that runs out of memory (under a limit the explorer sets)
        // fails, and the seeds after it are explored still.
        UsdTest::AuthoringRun run;
        try {
            run = UsdTest::runAuthoringSeed(seed, steps);
        } catch (const std::bad_alloc&) {
            run = UsdTest::AuthoringRun();
            run.failure = "seed " + std::to_string(seed) + ": ran out of memory";
        }
        ++seeds;
        made += run.steps;
        for (size_t i = 0; log && i < run.stepWork.size(); ++i)
            std::fprintf(log, "%u %zu %llu %llu\n", seed, i, (unsigned long long)run.stepWork[i],
                         (unsigned long long)run.stepNodes[i]);
        worst = std::max(worst, run.worstShareOfBound);
        worstStepped = std::max(worstStepped, run.worstSteppedShare);
        for (const UsdTest::OverWork& over : run.overWorkShapes) {
            Shape& shape = shapes[{over.operation, over.road}];
            ++shape.steps;
            if (over.share > shape.worst) {
                shape.worst = over.share;
                shape.where = over.where;
            }
        }
        if (!run.overWork.empty()) {
            ++overWork;
            stepsOverWork += run.stepsOverWork;
            std::printf("over the work bound: %s\n", run.overWork.c_str());
        }
        if (!run.failure.empty()) {
            ++failed;
            ADD_FAILURE() << run.failure;
            std::printf("failing seed %u\n", seed);
        }
    }
    if (log)
        std::fclose(log);
    std::vector<std::pair<std::pair<std::string, std::string>, Shape>> byCount(shapes.begin(), shapes.end());
    std::stable_sort(byCount.begin(), byCount.end(),
                     [](const auto& a, const auto& b) { return a.second.steps > b.second.steps; });
    for (const auto& [key, shape] : byCount)
        std::printf("over the work bound by call and road: %s, %s: %zu steps, the worst %.2f of its bound (%s)\n",
                    key.first.c_str(), key.second.c_str(), shape.steps, shape.worst, shape.where.c_str());
    std::printf("explored %zu seeds (%u to %u), %zu steps, %zu failing; the most work of a step was %.2f of its bound "
                "(%zu steps of %zu seeds over it), the most nodes the stepped road took in a step %.2f of theirs\n",
                seeds, first, first + unsigned(seeds) - 1, made, failed, worst, stepsOverWork, overWork, worstStepped);
}
