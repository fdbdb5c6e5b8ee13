// Graph-instance nodes whose instanced graph's outputs are renamed one edit
// each follow every rename where it stands: after every step (renames in a
// shuffled order, a rename to a name another output had or a stale
// bridging carries, a bridging added or renamed in the renaming edit, an
// undo and a redo, a listener renaming another output from inside the
// delivery of a rename) each instance's bridgings carry the identifiers of
// the outputs they stand for, a bridging that carried the new name is taken
// over with its links, and the node's description, connectors and links are
// those a whole build from the data gives, and those of a controller built
// afresh.
#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/AttachedListener.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdatacontrol/behavior/SyncCompInstance.h"
#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/InstanceDescription.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/io/DataDynamicFactory.h"

#include "../graph/ControllerTreeText.h"
#include "BehaviorFixture.h"

namespace InstanceOutputRenameTest {

using namespace Ptv::MVXData::Content;
using namespace Ptv::MVXDataControl;
using Ptv::Data::ModificationContext;

namespace {

/// Package B holds "gb" with outputs o1..o8 (uids 10..17); package A holds
/// "ga" with two instance nodes of gb, the first read by three nodes (900
/// reads o1 and o2, 910 reads o2 and o5, 920 reads o2), the second by one
/// (930 reads o3), and a stale bridging "s1" on the first (uid 88, read by
/// 940) that no output of gb stands for.
struct RenameFixture : ::testing::Test
{
    RenameFixture()
    {
        b = BehaviorTest::newPackage("b");
        std::vector<BehaviorTest::Port> outputs;
        for (std::uint32_t i = 1; i <= 8; ++i)
            outputs.push_back({"o" + std::to_string(i), 9 + i, 1});
        gb = BehaviorTest::addGraph(*b, "gb", 1, outputs);
        services.addPackage(b, 22, QStringLiteral("/tmp/instance-renames/b.mvx"));
        a = BehaviorTest::newPackage("a");
        ga = BehaviorTest::addGraph(*a, "ga", 3, {});
        services.addPackage(a, 11, QStringLiteral("/tmp/instance-renames/a.mvx"));
        nodes.push_back(BehaviorTest::addInstanceNode(services, *ga, *gb));
        nodes.push_back(BehaviorTest::addInstanceNode(services, *ga, *gb));
        CompNode* first = BehaviorTest::addFilterNode(*ga, 900, "blend", {});
        CompNode* second = BehaviorTest::addFilterNode(*ga, 910, "blend", {});
        CompNode* third = BehaviorTest::addFilterNode(*ga, 920, "blend", {});
        CompNode* fourth = BehaviorTest::addFilterNode(*ga, 930, "blend", {});
        CompNode* fifth = BehaviorTest::addFilterNode(*ga, 940, "blend", {});
        const std::uint32_t node0 = nodes[0]->uid.value();
        BehaviorTest::addLink(*first, "source", node0, bridgingUid(0, "o1"));
        BehaviorTest::addLink(*first, "destination", node0, bridgingUid(0, "o2"));
        BehaviorTest::addLink(*second, "source", node0, bridgingUid(0, "o2"));
        BehaviorTest::addLink(*second, "destination", node0, bridgingUid(0, "o5"));
        BehaviorTest::addLink(*third, "source", node0, bridgingUid(0, "o2"));
        BehaviorTest::addLink(*fourth, "source", nodes[1]->uid.value(), bridgingUid(1, "o3"));
        addStaleBridging(0, 88, "s1");
        BehaviorTest::addLink(*fifth, "source", node0, 88);
        links = linkCount();
    }

    CompInstance* instance(std::size_t which) const
    {
        return static_cast<CompInstance*>(nodes[which]->compImplementation.child());
    }
    Behavior::SyncCompInstance* behaviour(std::size_t which) const
    {
        return services.compInstances->behaviourOf(instance(which));
    }
    std::uint32_t bridgingUid(std::size_t which, const std::string& identifier) const
    {
        for (const OutputBridging* bridging : instance(which)->outputBridgings.items()) {
            if (bridging->identifier.value() == identifier)
                return bridging->uid.value();
        }
        return 0;
    }
    GraphOutput* graphOutput(const std::string& identifier) const
    {
        for (GraphOutput* output : gb->graphOutputs.items()) {
            if (output->identifier.value() == identifier)
                return output;
        }
        return nullptr;
    }
    /// A bridging and a node output of the uid, in their own edit.
    void addStaleBridging(std::size_t which, std::uint32_t uid, const std::string& identifier)
    {
        services.edit([&](ModificationContext& context) { insertStaleBridging(context, which, uid, identifier); });
    }
    void insertStaleBridging(ModificationContext& context, std::size_t which, std::uint32_t uid,
                             const std::string& identifier)
    {
        auto* bridging = new OutputBridging();
        bridging->uid.setValueNoHistory(uid);
        bridging->identifier.setValueNoHistory(identifier);
        instance(which)->outputBridgings.pushBack(context, bridging);
        auto* output = new CompOutput();
        output->uid.setValueNoHistory(uid);
        nodes[which]->compOutputs.pushBack(context, output);
    }
    void rename(const std::string& from, const std::string& to)
    {
        services.edit([&](ModificationContext& context) {
            GraphOutput* output = graphOutput(from);
            ASSERT_NE(output, nullptr) << from;
            output->identifier.setValue(context, to);
        });
    }
    std::size_t linkCount() const
    {
        std::size_t count = 0;
        for (const CompNode* candidate : ga->compNodes.items())
            count += candidate->connections.size();
        return count;
    }
    CompGraphController* graphController() const
    {
        return CompGraphController::fromGraphBox(CompGraphController::GraphBox(ga));
    }
    CompInstanceNodeController* controller(std::size_t which) const
    {
        return dynamic_cast<CompInstanceNodeController*>(graphController()->findNodeController(nodes[which]->uid.value()));
    }
    int readersInData(std::size_t which, std::uint32_t uid) const
    {
        int count = 0;
        for (const CompNode* candidate : ga->compNodes.items()) {
            for (const Connection* connection : candidate->connections.items())
                count += connection->connRef.value() == nodes[which]->uid.value() && connection->connRefOutput.value() == uid;
        }
        return count;
    }
    static std::string describe(const Ptv::MVXData::Desc::Filter& description)
    {
        std::ostringstream text;
        text << description.label << '\n';
        for (const auto& output : description.outputs)
            text << output.uid << ' ' << output.identifier << " [" << output.label << "] " << output.type << " ("
                 << output.description << ")\n";
        return text.str();
    }

    /// Each instance's bridgings against the graph's outputs: the node's
    /// outputs pair up with the bridgings; the bridging of each output
    /// carries its identifier and no other bridging does (it was taken
    /// over); every link reading a node reads one of its outputs; the links
    /// are all there.
    void expectFollowed(std::size_t which) const
    {
        SCOPED_TRACE("instance " + std::to_string(which));
        const CompInstance* followed = instance(which);
        const CompNode& node = *nodes[which];
        ASSERT_EQ(followed->outputBridgings.size(), node.compOutputs.size());
        std::set<std::uint32_t> uids;
        for (std::size_t i = 0; i < node.compOutputs.size(); ++i) {
            EXPECT_EQ(followed->outputBridgings.itemAt(i)->uid.value(), node.compOutputs.itemAt(i)->uid.value()) << i;
            uids.insert(node.compOutputs.itemAt(i)->uid.value());
        }
        const std::vector<std::uint32_t> standing = behaviour(which)->outputBridgingUids();
        ASSERT_EQ(standing.size(), gb->graphOutputs.size());
        for (std::size_t i = 0; i < standing.size(); ++i) {
            const std::string identifier = gb->graphOutputs.itemAt(i)->identifier.value();
            bool own = false;
            for (const OutputBridging* bridging : followed->outputBridgings.items()) {
                if (bridging->uid.value() == standing[i]) {
                    own = true;
                    EXPECT_EQ(bridging->identifier.value(), identifier);
                }
            }
            if (!own)
                continue;
            for (const OutputBridging* bridging : followed->outputBridgings.items()) {
                if (bridging->uid.value() != standing[i]) {
                    EXPECT_NE(bridging->identifier.value(), identifier) << bridging->uid.value();
                }
            }
        }
        for (const CompNode* candidate : ga->compNodes.items()) {
            for (const Connection* connection : candidate->connections.items()) {
                if (connection->connRef.value() == node.uid.value()) {
                    EXPECT_EQ(uids.count(connection->connRefOutput.value()), 1u) << connection->connRefOutput.value();
                }
            }
        }
    }
    /// The node's description, connectors and lookups against a whole
    /// build from the data.
    void expectAsBuiltWhole(std::size_t which) const
    {
        SCOPED_TRACE("controller " + std::to_string(which));
        CompInstanceNodeController* instanceController = controller(which);
        ASSERT_NE(instanceController, nullptr);
        const auto whole = buildInstanceDescription(gb, *nodes[which]);
        ASSERT_NE(instanceController->getFilterDesc(), nullptr);
        EXPECT_EQ(describe(*instanceController->getFilterDesc()), describe(*whole));
        const QList<OutputConnectorController*> connectors = instanceController->getOutputConnectorControllers();
        ASSERT_EQ(std::size_t(connectors.size()), whole->outputs.size());
        auto output = whole->outputs.begin();
        for (const OutputConnectorController* connector : connectors) {
            EXPECT_EQ(connector->getOutputUid(), std::uint32_t(output->uid));
            EXPECT_EQ(connector->getIdentifier(), output->identifier);
            EXPECT_EQ(int(connector->getConnectedNodes().size()), readersInData(which, connector->getOutputUid()))
                << output->identifier;
            EXPECT_EQ(instanceController->getOutputIdentifier(connector->getOutputUid()), output->identifier);
            // A stale bridging stands for no output of the graph: no type.
            const GraphOutput* standing = graphOutput(output->identifier);
            EXPECT_EQ(instanceController->getOutputType(output->identifier).typeFlags,
                      standing ? int(standing->channels.value()) : 0)
                << output->identifier;
            ++output;
        }
    }
    void expectAll(const std::string& step) const
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(linkCount(), links);
        for (std::size_t which = 0; which < nodes.size(); ++which) {
            expectFollowed(which);
            expectAsBuiltWhole(which);
        }
    }
    /// The same for a controller of the graph built afresh (which then
    /// stays).
    void expectAsBuiltAfresh()
    {
        const std::string live = GraphTest::describeTree(*graphController());
        if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(ga)) {
            ga->removeListener(listener);
            delete listener;
        }
        EXPECT_EQ(live, GraphTest::describeTree(*graphController()));
    }

    BehaviorTest::Services services;
    Package* a = nullptr;
    Package* b = nullptr;
    Graph* ga = nullptr;
    Graph* gb = nullptr;
    std::vector<CompNode*> nodes;
    std::size_t links = 0;
};

} // namespace

// Every output renamed in a shuffled order, some to the name another output
// had before and one to the stale bridging's, with an undo and a redo of
// the takeover; then every output renamed back.
TEST_F(RenameFixture, OutputsRenamedOneEditEachAreFollowedWhereTheyStand)
{
    ASSERT_NE(controller(0), nullptr);
    ASSERT_NE(controller(1), nullptr);
    expectAll("at the start");
    std::vector<std::string> order = {"o1", "o2", "o3", "o4", "o5", "o6", "o7", "o8"};
    std::mt19937 random(13);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<std::string> taken;
    for (std::size_t step = 0; step < order.size(); ++step) {
        // The first renamed takes the stale bridging over; each later one
        // takes the former name of the one before it.
        const std::string to = step == 0 ? std::string("s1") : order[step - 1];
        const std::uint32_t own = bridgingUid(0, order[step]);
        rename(order[step], to);
        expectAll("renamed " + order[step] + " to " + to);
        if (step == 0) {
            EXPECT_EQ(bridgingUid(0, "s1"), own);
            ASSERT_TRUE(services.undoLast());
            EXPECT_EQ(bridgingUid(0, "s1"), 88u);
            expectAll("undone");
            ASSERT_TRUE(services.redoLast());
            expectAll("redone");
            ASSERT_TRUE(services.undoLast());
            expectAll("undone again");
            rename(order[step], to);
            expectAll("renamed again");
        }
        taken.push_back(to);
    }
    // Back, the last first: each name is free again when it is taken.
    for (std::size_t step = order.size(); step-- > 0;) {
        GraphOutput* output = graphOutput(taken[step]);
        ASSERT_NE(output, nullptr);
        services.edit([&](ModificationContext& context) { output->identifier.setValue(context, order[step]); });
        expectAll("renamed back " + order[step]);
    }
    for (int undo = 0; undo < 4; ++undo)
        ASSERT_TRUE(services.undoLast());
    expectAll("four undone");
    for (int redo = 0; redo < 4; ++redo)
        ASSERT_TRUE(services.redoLast());
    expectAll("four redone");
    expectAsBuiltAfresh();
}

// Many renames of random outputs, every seventh to the name of a stale
// bridging added the edit before (so that the kept tables are read again
// on the way when stale entries pile up).
TEST_F(RenameFixture, ManyRenamesWithStaleBridgingsTakenOverAreFollowed)
{
    ASSERT_NE(controller(0), nullptr);
    std::mt19937 random(17);
    std::uint32_t staleUid = 500;
    std::string stale;
    for (int step = 0; step < 240; ++step) {
        GraphOutput* output = gb->graphOutputs.itemAt(random() % gb->graphOutputs.size());
        std::string to = "r" + std::to_string(step);
        if (step % 7 == 6) {
            stale = "t" + std::to_string(step);
            addStaleBridging(step % 2, staleUid++, stale);
        } else if (step % 7 == 0 && !stale.empty()) {
            to = stale;
        }
        services.edit([&](ModificationContext& context) { output->identifier.setValue(context, to); });
        SCOPED_TRACE("step " + std::to_string(step) + " to " + to);
        for (std::size_t which = 0; which < nodes.size(); ++which)
            expectFollowed(which);
        if (step % 40 == 0)
            expectAll("step");
    }
    expectAll("at the end");
    expectAsBuiltAfresh();
}

// A bridging added, or a bridging renamed, in the edit that renames an
// output to its name is taken over as one standing there before.
TEST_F(RenameFixture, BridgingsChangedInTheRenamingEditAreTakenOver)
{
    ASSERT_NE(controller(0), nullptr);
    // A rename first: the instances have looked their bridgings up before.
    rename("o3", "o3w");
    expectAll("o3 renamed");
    const std::uint32_t fourth = bridgingUid(0, "o4");
    const std::uint32_t sixth = bridgingUid(0, "o6");
    services.edit([&](ModificationContext& context) {
        insertStaleBridging(context, 0, 77, "s7");
        graphOutput("o4")->identifier.setValue(context, std::string("s7"));
    });
    EXPECT_EQ(bridgingUid(0, "s7"), fourth);
    expectAll("bridging added, output renamed to it");
    services.edit([&](ModificationContext& context) {
        for (OutputBridging* bridging : instance(0)->outputBridgings.items()) {
            if (bridging->uid.value() == 88)
                bridging->identifier.setValue(context, std::string("s9"));
        }
        graphOutput("o6")->identifier.setValue(context, std::string("s9"));
    });
    EXPECT_EQ(bridgingUid(0, "s9"), sixth);
    EXPECT_EQ(readersInData(0, sixth), 1);
    EXPECT_EQ(readersInData(0, 88), 0);
    expectAll("bridging renamed, output renamed to it");
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(readersInData(0, 88), 1);
    expectAll("undone");
    // One output takes the name another leaves in the same edit (which
    // of the two bridgings stays depends on the order of the deliveries).
    services.edit([&](ModificationContext& context) {
        graphOutput("s7")->identifier.setValue(context, std::string("o4b"));
        graphOutput("o6")->identifier.setValue(context, std::string("s7"));
    });
    expectAll("one output takes the name another left in the same edit");
}

// An edit whose renames were delivered before it was cancelled leaves the
// bridgings as they stood: the stale one is found under its name again.
TEST_F(RenameFixture, RenamesRolledBackAfterTheirDeliveryLeaveTheBridgingsFound)
{
    ASSERT_NE(controller(0), nullptr);
    services.edit([&](ModificationContext& context) {
        for (OutputBridging* bridging : instance(0)->outputBridgings.items()) {
            if (bridging->uid.value() == 88)
                bridging->identifier.setValue(context, std::string("away"));
        }
        graphOutput("o2")->identifier.setValue(context, std::string("o2z"));
        context.deliverDataMessages();
        context.cancel();
    });
    ASSERT_NE(graphOutput("o2"), nullptr);
    ASSERT_EQ(bridgingUid(0, "s1"), 88u);
    // The controllers heard the renames and not their rollback (which is
    // not delivered): only the data is looked at here.
    for (std::size_t which = 0; which < nodes.size(); ++which)
        expectFollowed(which);
    const std::uint32_t third = bridgingUid(0, "o3");
    rename("o3", "s1");
    EXPECT_EQ(bridgingUid(0, "s1"), third);
    expectAll("o3 takes the stale bridging over");
}

// A listener of an output renames another output from inside the delivery
// of its rename, in the same edit: to a fresh name, and to the name the
// first one left.
TEST_F(RenameFixture, OutputRenamedFromInsideARenameIsFollowed)
{
    ASSERT_NE(controller(0), nullptr);
    Ptv::Data::ListenerBridge<5, 2> follower;
    std::string nestedFrom = "o6";
    std::string nestedTo = "o6x";
    int nested = 0;
    follower.connect([&](const Ptv::Data::DataMessage& message) {
        // As a behaviour does: an undo or a redo brings back what it did.
        ModificationContext* context = ModificationContext::ofCommand(message.context);
        GraphOutput* other = graphOutput(nestedFrom);
        if (!context || nested > 0 || !other)
            return;
        ++nested;
        other->identifier.setValue(*context, nestedTo);
        --nested;
    });
    GraphOutput* watched = graphOutput("o2");
    watched->identifier.addListener(follower);
    rename("o2", "o2x");
    EXPECT_EQ(graphOutput("o6"), nullptr);
    EXPECT_NE(graphOutput("o6x"), nullptr);
    expectAll("o2 renamed, o6 with it");
    ASSERT_TRUE(services.undoLast());
    EXPECT_NE(graphOutput("o6"), nullptr);
    expectAll("both undone");
    ASSERT_TRUE(services.redoLast());
    expectAll("both redone");
    nestedFrom = "o7";
    nestedTo = "s1";
    const std::uint32_t seventh = bridgingUid(0, "o7");
    rename("o2x", "o2");
    EXPECT_EQ(bridgingUid(0, "s1"), seventh);
    expectAll("o2 renamed back, o7 takes the stale bridging over");
    nestedFrom = "o8";
    nestedTo = "o2y";
    rename("o2", "o2y");
    expectAll("o2 renamed, o8 takes the name it took");
    watched->identifier.removeListener(&follower);
    expectAsBuiltAfresh();
}

// Outputs added one edit each to the instanced graph get a bridging and an
// output of a uid of their own on every instance.
TEST_F(RenameFixture, OutputsAddedOneEditEachGetUidsOfTheirOwn)
{
    ASSERT_NE(controller(0), nullptr);
    for (int i = 0; i < 6; ++i) {
        services.edit([&](ModificationContext& context) {
            auto* output = new GraphOutput;
            output->identifier.setValueNoHistory("added" + std::to_string(i));
            output->uid.setValueNoHistory(std::uint32_t(100 + i));
            gb->graphOutputs.pushBack(context, output);
        });
        expectAll("added " + std::to_string(i));
        for (std::size_t which = 0; which < nodes.size(); ++which) {
            std::set<std::uint32_t> uids;
            for (const CompOutput* output : nodes[which]->compOutputs.items())
                EXPECT_TRUE(uids.insert(output->uid.value()).second) << output->uid.value();
        }
    }
    ASSERT_TRUE(services.undoLast());
    ASSERT_TRUE(services.undoLast());
    expectAll("two undone");
    rename("added1", "s1");
    expectAll("an added one takes the stale bridging over");
}

// Outputs added (at the end, at the front, in the middle, two in one edit),
// renamed, given another label or channels and removed, one edit each in a
// random order with undos and redos among them: after every step each node
// is as a whole build and a controller built afresh make it.
TEST_F(RenameFixture, OutputsAddedRenamedAndRemovedAmongOthersAreFollowed)
{
    ASSERT_NE(controller(0), nullptr);
    ASSERT_NE(controller(1), nullptr);
    // The links of the first nodes stay (their outputs are never removed).
    const std::set<std::string> kept = {"o1", "o2", "o3", "o5"};
    std::mt19937 random(31);
    std::uint32_t nextUid = 200;
    int undone = 0;
    for (int step = 0; step < 60; ++step) {
        const std::size_t size = gb->graphOutputs.size();
        const int what = int(random() % 7);
        std::string done;
        if (what <= 1 || size < 4) {
            const std::uint32_t uid = nextUid++;
            const std::size_t at = what == 0 ? size : std::size_t(random() % (size + 1));
            const bool two = random() % 4 == 0;
            services.edit([&](ModificationContext& context) {
                gb->graphOutputs.insert(context, at,
                                        createGraphOutput(QStringLiteral("n%1").arg(uid), uid, 1, "new", true));
                if (two)
                    gb->graphOutputs.insert(context, at,
                                            createGraphOutput(QStringLiteral("m%1").arg(uid), uid + 1000, 1, "", true));
            });
            done = "added n" + std::to_string(uid) + " at " + std::to_string(at) + (two ? " with another" : "");
        } else if (what <= 3) {
            GraphOutput* output = gb->graphOutputs.itemAt(random() % size);
            const std::string from = output->identifier.value();
            // Now and then to a name an output had before, or the stale
            // bridging's.
            std::string to = from + "r";
            if (what == 3 && !graphOutput("o4") && !kept.count(from))
                to = "o4";
            else if (what == 3 && !graphOutput("s1") && !kept.count(from))
                to = "s1";
            rename(from, to);
            done = "renamed " + from + " to " + to;
        } else if (what == 4) {
            GraphOutput* output = gb->graphOutputs.itemAt(random() % size);
            const bool channels = random() % 2 == 0;
            services.edit([&](ModificationContext& context) {
                if (channels)
                    output->channels.setValue(context, output->channels.value() == 1 ? 3u : 1u);
                else
                    output->attributes.label.setValue(context, "label " + std::to_string(step));
            });
            done = std::string(channels ? "channels of " : "label of ") + output->identifier.value();
        } else if (what == 5) {
            GraphOutput* output = gb->graphOutputs.itemAt(random() % size);
            if (kept.count(output->identifier.value()))
                continue;
            const std::string identifier = output->identifier.value();
            services.edit([&](ModificationContext& context) { gb->graphOutputs.eraseObject(context, output); });
            done = "removed " + identifier;
        } else if (undone < 8) {
            ++undone;
            ASSERT_TRUE(services.undoLast());
            links = linkCount();
            expectAll("undone at step " + std::to_string(step));
            ASSERT_TRUE(services.redoLast());
            done = "redone";
        } else {
            continue;
        }
        links = linkCount();
        expectAll(done + " at step " + std::to_string(step));
        if (::testing::Test::HasFailure())
            return;
    }
    expectAsBuiltAfresh();
}

// A listener of an output adds another output, renames a third and removes
// a fourth from inside the delivery of its rename, in the same edit; undone
// and redone.
TEST_F(RenameFixture, OutputsAddedAndRemovedFromInsideARenameAreFollowed)
{
    ASSERT_NE(controller(0), nullptr);
    Ptv::Data::ListenerBridge<5, 2> follower;
    int nested = 0;
    follower.connect([&](const Ptv::Data::DataMessage& message) {
        ModificationContext* context = ModificationContext::ofCommand(message.context);
        if (!context || nested > 0 || !graphOutput("o7"))
            return;
        ++nested;
        gb->graphOutputs.insert(*context, 3, createGraphOutput(QStringLiteral("q1"), 300, 1, "", true));
        gb->graphOutputs.pushBack(*context, createGraphOutput(QStringLiteral("q2"), 301, 3, "", true));
        graphOutput("o6")->identifier.setValue(*context, std::string("o6q"));
        gb->graphOutputs.eraseObject(*context, graphOutput("o7"));
        --nested;
    });
    GraphOutput* watched = graphOutput("o2");
    watched->identifier.addListener(follower);
    rename("o2", "o2x");
    EXPECT_NE(graphOutput("q1"), nullptr);
    EXPECT_EQ(graphOutput("o7"), nullptr);
    expectAll("o2 renamed, outputs added, renamed and removed with it");
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(graphOutput("q1"), nullptr);
    expectAll("all undone");
    ASSERT_TRUE(services.redoLast());
    expectAll("all redone");
    expectAsBuiltAfresh();
}

// An output added invalidates the node and no reader of the others; an
// output renamed (what it gives is as it was) leaves the readers of the
// others alone; a change of an output's channels reaches what reads it.
TEST_F(RenameFixture, OutputsAddedOrRenamedInvalidateWhatReadsThemOnly)
{
    ASSERT_NE(controller(0), nullptr);
    const auto stamp = [this](std::uint32_t uid) {
        const auto* found = dynamic_cast<const BaseNodeController*>(graphController()->findNodeController(uid));
        return found ? found->getLastInvalidationId() : std::uint64_t(0);
    };
    const std::vector<std::uint32_t> readers = {900, 910, 920, 930, 940};
    std::vector<std::uint64_t> before;
    for (const std::uint32_t reader : readers)
        before.push_back(stamp(reader));
    const std::uint64_t instanceBefore = stamp(nodes[0]->uid.value());
    services.edit([&](ModificationContext& context) {
        gb->graphOutputs.pushBack(context, createGraphOutput(QStringLiteral("n1"), 400, 1, "", true));
    });
    expectAll("n1 added");
    EXPECT_GT(stamp(nodes[0]->uid.value()), instanceBefore);
    for (std::size_t i = 0; i < readers.size(); ++i) {
        EXPECT_EQ(stamp(readers[i]), before[i]) << readers[i];
    }
    rename("o5", "o5x");
    expectAll("o5 renamed");
    EXPECT_EQ(stamp(900), before[0]);
    EXPECT_EQ(stamp(920), before[2]);
    EXPECT_EQ(stamp(930), before[3]);
    services.edit([&](ModificationContext& context) { graphOutput("o1")->channels.setValue(context, 2u); });
    expectAll("channels of o1");
    EXPECT_GT(stamp(900), before[0]);
}

// A bridging renamed and then removed in an edit whose messages were
// delivered before it was cancelled (another one added, so that the count
// stays) is found under its name again once the rollback brings it back,
// though the kept tables were first read after its removal.
TEST_F(RenameFixture, BridgingRenamedAndRemovedInACancelledEditIsFoundUnderItsName)
{
    services.edit([&](ModificationContext& context) {
        for (OutputBridging* bridging : instance(0)->outputBridgings.items()) {
            if (bridging->uid.value() == 88) {
                bridging->identifier.setValue(context, std::string("away"));
                instance(0)->outputBridgings.eraseObject(context, bridging);
                break;
            }
        }
        insertStaleBridging(context, 0, 99, "extra");
        graphOutput("o2")->identifier.setValue(context, std::string("o2z"));
        context.deliverDataMessages();
        context.cancel();
    });
    ASSERT_EQ(bridgingUid(0, "s1"), 88u);
    const std::uint32_t third = bridgingUid(0, "o3");
    rename("o3", "s1");
    EXPECT_EQ(bridgingUid(0, "s1"), third);
    EXPECT_EQ(readersInData(0, 88), 0);
}

// An output put on the instance nodes without history (and without a
// bridging), after their uid dictionaries were made, keeps its uid: an
// output added later never draws it.
TEST_F(RenameFixture, OutputPutInWithoutHistoryKeepsItsUid)
{
    ASSERT_NE(controller(0), nullptr);
    services.edit([&](ModificationContext& context) {
        auto* output = new GraphOutput;
        output->identifier.setValueNoHistory("first");
        output->uid.setValueNoHistory(200);
        gb->graphOutputs.pushBack(context, output);
    });
    const std::uint32_t stray = 0x5A5A5A5Au;
    for (CompNode* node : nodes) {
        auto* output = new CompOutput();
        output->uid.setValueNoHistory(stray);
        node->compOutputs.pushBackNoHistory(output);
    }
    Ptv::MVXData::UidGenerator::setClock(
        [stray] { return std::int64_t(std::uint32_t(stray - Ptv::MVXData::UidGenerator::counter())); });
    services.edit([&](ModificationContext& context) {
        auto* output = new GraphOutput;
        output->identifier.setValueNoHistory("second");
        output->uid.setValueNoHistory(201);
        gb->graphOutputs.pushBack(context, output);
    });
    Ptv::MVXData::UidGenerator::setClock({});
    for (CompNode* node : nodes) {
        std::set<std::uint32_t> uids;
        for (const CompOutput* output : node->compOutputs.items())
            EXPECT_TRUE(uids.insert(output->uid.value()).second) << output->uid.value();
    }
}
// A bridging put on an instance without history, after its bridgings were
// looked up, is taken over by an output renamed to its name.
TEST_F(RenameFixture, BridgingPutInWithoutHistoryIsTakenOver)
{
    ASSERT_NE(controller(0), nullptr);
    rename("o3", "o3w");
    auto* bridging = new OutputBridging();
    bridging->uid.setValueNoHistory(66);
    bridging->identifier.setValueNoHistory("quiet");
    instance(0)->outputBridgings.pushBackNoHistory(bridging);
    rename("o4", "quiet");
    int carrying = 0;
    for (const OutputBridging* candidate : instance(0)->outputBridgings.items())
        carrying += candidate->identifier.value() == "quiet";
    EXPECT_EQ(carrying, 1);
}

} // namespace InstanceOutputRenameTest
