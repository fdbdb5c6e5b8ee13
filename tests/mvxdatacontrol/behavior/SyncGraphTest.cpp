// Root outputs and primary inputs of compositing graphs: warned about when a
// package is loaded, repaired by the edits that touch them.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/IUndoableCommand.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/RootOutput.h"
#include "mvxdatacontrol/data/UrlTools.h"

#include "BehaviorFixture.h"

// A namespace of its own: the names it takes in stay out of the other tests
// compiled with it.
namespace SyncGraphTest {

using namespace Ptv::MVXData::Content;
using Ptv::Data::ModificationContext;

namespace {

const QString kRootCategory = QStringLiteral("MVXDataControl/SyncGraphRootOutput");
const QString kPrimaryCategory = QStringLiteral("MVXDataControl/SyncGraphPrimaryInput");

RootOutput* addRootOutput(Graph& graph, std::uint32_t output)
{
    auto* rootOutput = new RootOutput();
    rootOutput->output.setValueNoHistory(output);
    graph.root.rootOutputs.pushBackNoHistory(rootOutput);
    return rootOutput;
}

std::vector<std::uint32_t> rootOutputsOf(const Graph& graph)
{
    std::vector<std::uint32_t> outputs;
    for (const RootOutput* rootOutput : graph.root.rootOutputs.items())
        outputs.push_back(rootOutput->output.value());
    return outputs;
}

struct SyncGraphFixture : ::testing::Test
{
    /// Registers a package holding the graph.
    Graph* load(Graph* graph)
    {
        Package* package = BehaviorTest::newPackage("p");
        package->content.pushBackNoHistory(graph);
        services.addPackage(package, 11, QStringLiteral("/tmp/graphs/p.mvx"));
        return graph;
    }

    BehaviorTest::Services services;
};

} // namespace

TEST_F(SyncGraphFixture, MissingRootOutputsAreWarnedAboutAtLoadAndLeftAlone)
{
    Package scratch;
    Graph* graph = BehaviorTest::addGraph(scratch, "g", 1, {{"o1", 10}, {"o2", 11}});
    scratch.content.takeNoHistory(graph);
    addRootOutput(*graph, 10);
    load(graph);
    const QString url = Ptv::MVXDataControl::UrlTools::getObjectUrl(graph);
    EXPECT_EQ(services.logged(1, kRootCategory),
              QStringList{QStringLiteral("Root Output Missing for 11 graph ouput in graph %1").arg(url)});
    EXPECT_EQ(rootOutputsOf(*graph), (std::vector<std::uint32_t>{10}));
}

TEST_F(SyncGraphFixture, EnablingTheRootAppendsTheMissingRootOutputsInItsUndoStep)
{
    Package scratch;
    Graph* graph = BehaviorTest::addGraph(scratch, "g", 1, {{"o1", 10}, {"o2", 11}, {"o3", 12}});
    scratch.content.takeNoHistory(graph);
    graph->root.disabled.setValueNoHistory(true);
    addRootOutput(*graph, 11);
    load(graph);
    EXPECT_TRUE(services.logged(1, kRootCategory).isEmpty());

    services.edit([&](ModificationContext& context) { graph->root.disabled.setValue(context, true); });
    EXPECT_EQ(rootOutputsOf(*graph), (std::vector<std::uint32_t>{11}));
    services.edit([&](ModificationContext& context) { graph->root.disabled.setValue(context, false); });
    EXPECT_EQ(rootOutputsOf(*graph), (std::vector<std::uint32_t>{11, 10, 12}));
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(rootOutputsOf(*graph), (std::vector<std::uint32_t>{11}));
    EXPECT_TRUE(graph->root.disabled.value());
    // Outputs added later are not this behaviour's business.
    EXPECT_TRUE(services.logged(1, kRootCategory).isEmpty());
}

TEST_F(SyncGraphFixture, PrimaryInputNamesTheFirstImageInput)
{
    Package scratch;
    Graph* graph = BehaviorTest::addGraph(scratch, "g", 1, {}, {{"f", 5, 256, false}, {"c", 7, 1, true}});
    scratch.content.takeNoHistory(graph);
    load(graph);
    const QString url = Ptv::MVXDataControl::UrlTools::getObjectUrl(graph);
    EXPECT_EQ(services.logged(1, kPrimaryCategory),
              QStringList{QStringLiteral("Primary Input wrong uid must be 7 in graph %1").arg(url)});
    EXPECT_EQ(graph->primaryInput.value(), 0u);

    // The next change of the value repairs it; the float input is refused
    // in the same edit.
    services.edit([&](ModificationContext& context) { graph->primaryInput.setValue(context, 0u); });
    EXPECT_EQ(graph->primaryInput.value(), 7u);
    const qsizetype steps = services.executed.size();
    services.edit([&](ModificationContext& context) { graph->primaryInput.setValue(context, 5u); });
    EXPECT_EQ(graph->primaryInput.value(), 7u);
    EXPECT_EQ(services.executed.size(), steps + 1);
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(graph->primaryInput.value(), 7u);
    ASSERT_TRUE(services.redoLast());
    EXPECT_EQ(graph->primaryInput.value(), 7u);

    // Without inputs, 0.
    services.edit([&](ModificationContext& context) { graph->paramInputs.eraseRange(context, 0, 2); });
    EXPECT_EQ(graph->primaryInput.value(), 0u);
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(graph->primaryInput.value(), 7u);
}

TEST_F(SyncGraphFixture, PrimaryInputWithoutInputsOrWithoutImageInputs)
{
    Package scratch;
    Graph* empty = BehaviorTest::addGraph(scratch, "e", 1, {});
    empty->primaryInput.setValueNoHistory(9);
    Graph* floats = BehaviorTest::addGraph(scratch, "f", 2, {}, {{"f", 5, 256, false}});
    floats->primaryInput.setValueNoHistory(42);
    scratch.content.takeNoHistory(empty);
    scratch.content.takeNoHistory(floats);
    Package* package = BehaviorTest::newPackage("p");
    package->content.pushBackNoHistory(empty);
    package->content.pushBackNoHistory(floats);
    services.addPackage(package, 11, QStringLiteral("/tmp/graphs/p.mvx"));
    EXPECT_EQ(services.logged(1, kPrimaryCategory),
              QStringList{QStringLiteral("Primary Input wrong uid: current is 9 and must be 0")});
    EXPECT_EQ(empty->primaryInput.value(), 9u);

    services.edit([&](ModificationContext& context) { floats->primaryInput.setValue(context, 43u); });
    EXPECT_EQ(floats->primaryInput.value(), 43u);
    services.edit([&](ModificationContext& context) { empty->primaryInput.setValue(context, 3u); });
    EXPECT_EQ(empty->primaryInput.value(), 0u);
}

// Value inputs added or removed one edit at a time, as a graph is built or
// an edit undone, leave the value as it is; an image input added or removed
// is checked as any other change.
TEST_F(SyncGraphFixture, ValueInputsComeAndGoWithoutChangingThePrimaryInput)
{
    Package scratch;
    Graph* graph = BehaviorTest::addGraph(scratch, "g", 1, {}, {{"f", 5, 256, false}});
    scratch.content.takeNoHistory(graph);
    load(graph);
    EXPECT_TRUE(services.logged(1, kPrimaryCategory).isEmpty());
    const auto input = [](const std::string& identifier, std::uint32_t uid, std::uint32_t type) {
        auto* made = new ParamInput();
        made->identifier.setValueNoHistory(identifier);
        made->uid.setValueNoHistory(uid);
        made->type.setValueNoHistory(type);
        return made;
    };
    for (std::uint32_t i = 0; i < 20; ++i)
        services.edit([&](ModificationContext& context) {
            graph->paramInputs.pushBack(context, input("v" + std::to_string(i), 100 + i, 256));
        });
    EXPECT_EQ(graph->primaryInput.value(), 0u);

    // An image input, even behind the others, becomes the primary input.
    services.edit([&](ModificationContext& context) { graph->paramInputs.pushBack(context, input("c", 7, 2)); });
    EXPECT_EQ(graph->primaryInput.value(), 7u);
    // A second one changes nothing; value inputs removed neither.
    services.edit([&](ModificationContext& context) { graph->paramInputs.pushBack(context, input("d", 8, 1)); });
    EXPECT_EQ(graph->primaryInput.value(), 7u);
    for (int i = 0; i < 20; ++i)
        services.edit([&](ModificationContext& context) { graph->paramInputs.eraseRange(context, 1, 1); });
    EXPECT_EQ(graph->primaryInput.value(), 7u);
    // The primary input removed: the next image input takes its place.
    services.edit([&](ModificationContext& context) { graph->paramInputs.eraseRange(context, 1, 1); });
    EXPECT_EQ(graph->primaryInput.value(), 8u);
    // Undone one step at a time, back to the value inputs alone.
    for (qsizetype step = services.executed.size() - 1, undone = 0; undone < 23; --step, ++undone) {
        const auto undoable = services.executed.at(step).dynamicCast<Ptv::Core::IUndoableCommand>();
        ASSERT_TRUE(undoable && undoable->undo());
    }
    EXPECT_EQ(graph->primaryInput.value(), 0u);
    EXPECT_EQ(graph->paramInputs.size(), 21u);
    EXPECT_TRUE(services.logged(1, kPrimaryCategory).isEmpty());
}

// A graph loaded out of step (no primary input named where an image input
// stands, a graph output without a root output) and an edit of what the
// behaviour follows that leaves it out of step, in every frame: an edit
// taken back (undone, rolled back after delivery) leaves the graph as it
// was loaded, and one redone as the edit made it; the taking back writes
// and warns nothing of its own.
TEST_F(SyncGraphFixture, AGraphLoadedOutOfStepIsAsLoadedOnceAnEditIsTakenBack)
{
    Package scratch;
    Graph* graph =
        BehaviorTest::addGraph(scratch, "g", 1, {{"o1", 10}, {"o2", 11}}, {{"f", 5, 256, false}, {"c", 7, 1, true}});
    scratch.content.takeNoHistory(graph);
    addRootOutput(*graph, 10);
    load(graph);
    const auto state = [&] {
        std::string text = "primary " + std::to_string(graph->primaryInput.value()) + " root";
        for (const std::uint32_t output : rootOutputsOf(*graph))
            text += " " + std::to_string(output);
        return text + (graph->root.disabled.value() ? " disabled" : "");
    };
    const std::string loaded = state();
    ASSERT_EQ(loaded, "primary 0 root 10");
    struct Case
    {
        const char* name;
        std::function<void(ModificationContext&)> edit;
        std::string made;
    };
    const std::vector<Case> cases{
        {"the primary input named", [&](ModificationContext& context) { graph->primaryInput.setValue(context, 7u); },
         "primary 7 root 10"},
        {"the root disabled", [&](ModificationContext& context) { graph->root.disabled.setValue(context, true); },
         "primary 0 root 10 disabled"},
    };
    for (const Case& row : cases) {
        for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
            const std::string step = std::string(row.name) + ", " + BehaviorTest::frameName(frame);
            const qsizetype warnings =
                services.logged(1, kPrimaryCategory).size() + services.logged(1, kRootCategory).size();
            if (BehaviorTest::runInFrame(services, frame, row.edit)) {
                EXPECT_EQ(state(), row.made) << step;
                ASSERT_TRUE(services.undoLast()) << step;
            }
            services.executed.clear();
            EXPECT_EQ(state(), loaded) << step;
            EXPECT_EQ(services.logged(1, kPrimaryCategory).size() + services.logged(1, kRootCategory).size(),
                      warnings)
                << step;
        }
    }
}

TEST_F(SyncGraphFixture, RootWarningsComeFirst)
{
    Package scratch;
    Graph* graph = BehaviorTest::addGraph(scratch, "g", 1, {{"o1", 10}}, {{"c", 7, 2, true}});
    scratch.content.takeNoHistory(graph);
    load(graph);
    QStringList categories;
    for (const auto& [level, category, text] : services.log->lines) {
        if (level == 1 && (category == kRootCategory || category == kPrimaryCategory))
            categories.append(category);
    }
    EXPECT_EQ(categories, (QStringList{kRootCategory, kPrimaryCategory}));
}

} // namespace SyncGraphTest
