// The random tester of the edits an MDL graph's instance nodes are kept in
// step through (MDLInstanceEditGenerator.h) over fixed seeds;
// scripts/explore-instance-edits.sh --mdl runs more seeds for a given time
// through the exploration test below.

#include "MDLInstanceEditGenerator.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "MDLGraphFixture.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "support/InstanceEditDraws.h"
#include "support/SeedExploration.h"

// Seed 2 once found (at step 30) a compositing graph renamed away from the
// instance's path that the synchronisation kept following, and (at step 12)
// an output connector that kept the name of the sub-graph's output at its
// place where its bridging was another's; seed 4 (at step 8) an output
// moved while a listener put a new one in, whose connector went to the
// place its bridging has in the list's final order, before the move was
// followed; seed 5 (at step 59) an input made
// connectable that kept its parameter and got no bridging; seed 6000422
// (at step 50) a graph renamed to the path's name, unheard because the
// watch of the graphs' list had been dropped while the path named none;
// seed 900003 (at step 4) an MDL graph instance's path set to a graph
// without constants, whose node kept a connector per argument; seed 900001
// (at step 36) a compositing-graph instance's "$uvw" parameter removed,
// whose input stayed.
TEST(MDLInstanceEditGeneratorTest, EveryEditInEveryFrameKeepsTheInstancesAsAFreshBuild)
{
    InstanceEditDraws::takeBackKindsMet().clear();
    InstanceEditDraws::clearFramesMet();
    TestSupport::expectSeedsHold(MDLInstanceEditTest::editTester().runSeed, {{1, 60}, {2, 60}, {3, 60}, {4, 60}, {5, 60},
                                                                             {6000422, 51}, {900001, 40}, {900003, 10},
                                                                             {7500604, 94}, {7502081, 94}});
    // Taking several steps back, of every kind.
    EXPECT_EQ(InstanceEditDraws::takeBackKindsNotMet(), std::vector<std::string>{});
    // Every frame, the two run first in a step now and then too.
    EXPECT_EQ(InstanceEditDraws::framesNotMet(), std::vector<std::string>{});
    std::printf("steps by frame: %s\n", InstanceEditDraws::framesMetText().c_str());
}

TEST(MDLInstanceEditGeneratorTest, TheTableNamesEachEditOnce)
{
    TestSupport::expectEachNamedOnce(MDLInstanceEditTest::editTester().operations());
}

// Runs only when asked: MDL_INSTANCE_EDITS_EXPLORE="first-seed:seconds:steps"
// explores seeds from the first on (support/SeedExploration.h).
TEST(MDLInstanceEditGeneratorTest, Explore)
{
    TestSupport::exploreSeeds("MDL_INSTANCE_EDITS_EXPLORE", "MDL instance", MDLInstanceEditTest::editTester().runSeed);
}

// A step whose data reads as before, two arguments named alike swapped, is
// taken back in its turn: before the undo of the rename that named them
// alike, which else renames the argument now first.
TEST(MDLInstanceEditGeneratorTest, AStepThatReadsAsBeforeIsTakenBackInItsTurn)
{
    MDLGraphTesting::MDLGraphWorld world;
    auto* instance = new Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance();
    for (const char* name : {"roughness", "gloss"})
        instance->operands.pushBackNoHistory(MDLGraphTesting::valueOperand(name, "mdl::float", "0.25").release());
    world.addNode(901, instance);
    const std::function<void(Ptv::Data::ModificationContext&)> edits[] = {
        [&](Ptv::Data::ModificationContext& c) { instance->operands.itemAt(1)->name.setValue(c, "roughness"); },
        [&](Ptv::Data::ModificationContext& c) { instance->operands.move(c, 1, -1); },
    };
    const auto dataText = [&world] { return world.graphXml().toStdString(); };
    InstanceEditDraws::Draws draws(1);
    InstanceEditDraws::History history;
    for (const auto& edit : edits) {
        const std::string before = dataText();
        QSharedPointer<Ptv::Core::IUndoableCommand> standing;
        ASSERT_EQ(InstanceEditDraws::runInFrame(world.services, draws, InstanceEditDraws::Frame::Plain, edit, {},
                                                dataText, {}, &standing),
                  "");
        history.record(standing, InstanceEditDraws::Frame::Plain, "edit", before, dataText(), draws.random,
                       draws.names);
    }
    EXPECT_EQ(InstanceEditDraws::takeBackSeveral(draws, world.services, history, {history.done.size(), false}, {},
                                                 dataText, [](const std::string&) { return std::string(); }),
              "");
}
