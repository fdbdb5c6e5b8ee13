// The connector lists of node controllers: every lookup by identifier, by
// output uid and by connector answers what a walk over the list answers,
// through insertions, removals, moves, replacements and renames, on lists
// that are walked and on lists long enough to be indexed; and on the
// instance of a wide graph, through the graph's edits, their undo and their
// redo.
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../PackagesListFixture.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/ConnectionController.h"
#include "mvxdatacontrol/graph/ConnectorList.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/NodeController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

using namespace Ptv::MVXDataControl;

namespace {

// ---- Lists driven directly ----------------------------------------------------

/// A small deterministic sequence of numbers (the same script every run).
class Numbers
{
public:
    explicit Numbers(std::uint32_t seed)
        : m_state(seed)
    {
    }
    /// A number in [0, bound); 0 for a bound of 0.
    int below(int bound)
    {
        // Unsigned arithmetic wraps around by definition, so the sequence is the same on every
        // platform. The low eight bits are dropped because they repeat quickly in a generator of
        // this kind. The state advances for a bound of 0 too, so each call uses up exactly one
        // number.
        m_state = m_state * 1664525u + 1013904223u;
        return bound <= 0 ? 0 : int((m_state >> 8) % std::uint32_t(bound));
    }

private:
    std::uint32_t m_state;
};

// The order must match the weights in the scripts, which are given by position and turned back
// into a Step by a cast. StepKinds has to stay last, because it sizes the weight array.
enum Step
{
    Insert,
    Append,
    Remove,
    Move,
    Rename,
    Replace,
    StepKinds
};

/// A script of random steps over one connector list: how long it starts,
/// how many steps it takes, how many identifiers (and uids) it draws from
/// (fewer than the connectors: repeated ones), the weight of each step kind,
/// and the length it never grows beyond (0: none).
struct ListScript
{
    const char* name;
    int initial;
    int steps;
    int names;
    // Only the proportions count, as the pick is made from their sum. A kind with weight 0 is
    // never picked.
    int weights[StepKinds];
    int longest = 0;
};

// The test library finds this overload by the argument's type and uses it to show the parameter.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const ListScript& script, std::ostream* out)
{
    *out << script.name;
}

std::string nameOf(int i)
{
    return "c" + std::to_string(i);
}

/// Drives the inputs or the outputs of a node controller through a script
/// and checks after each step that every lookup answers as a walk does.
class ListDriver
{
public:
    // The seed comes from the script and the side, so each run repeats exactly while inputs and
    // outputs get different steps. A start of 5 with 400 steps gives 5 * 7919 + 400 = 39995 for
    // inputs and 39996 for outputs. The script is held by reference and must outlive the driver.
    ListDriver(const ListScript& script, bool outputs)
        : m_script(script)
        , m_outputs(outputs)
        , m_node(NodeController::NodeBox(), nullptr)
        , m_numbers(std::uint32_t(script.initial * 7919 + script.steps + (outputs ? 1 : 0)))
    {
        // Removals and moves of both sides go into one record, which is enough because a driver
        // changes only one side. For a move only the position it started from is kept.
        auto record = [this](std::uint64_t index) { m_announced.push_back(std::int64_t(index)); };
        auto recordMove = [this](std::uint64_t from, std::uint64_t) { m_announced.push_back(std::int64_t(from)); };
        m_node.inputConnectorAboutToBeRemoved.connect(record);
        m_node.outputConnectorAboutToBeRemoved.connect(record);
        m_node.inputConnectorMoved.connect(recordMove);
        m_node.outputConnectorMoved.connect(recordMove);
    }

    void run()
    {
        for (int i = 0; i < m_script.initial; ++i)
            insert(-1);
        checkAll("initial");
        int total = 0;
        for (int weight : m_script.weights)
            total += weight;
        for (int step = 0; step < m_script.steps; ++step) {
            // Walks through the weights until the pick falls inside one. With the weights 2, 2, 3,
            // 3, 3, 2 a pick of 8 becomes 6, 4 and then 1, which is below the fourth weight, so
            // the step is a Move. The pick is less than the sum, so the walk ends before it runs
            // past the array.
            int pick = m_numbers.below(total);
            int kind = 0;
            while (pick >= m_script.weights[kind])
                pick -= m_script.weights[kind++];
            apply(Step(kind));
            checkAll("step " + std::to_string(step) + " (kind " + std::to_string(kind) + ")");
            // A failed ASSERT only leaves checkAll, not this loop. Stopping here keeps the first
            // failing step readable, as the steps after it would mostly repeat the same failure.
            if (testing::Test::HasFailure())
                return;
        }
    }

private:
    int size() const
    {
        return m_outputs ? int(m_node.getOutputConnectorControllers().size())
                         : int(m_node.getInputConnectorControllers().size());
    }
    ConnectorController* at(int index) const
    {
        if (m_outputs)
            return m_node.getOutputConnectorControllers().at(index);
        return m_node.getInputConnectorControllers().at(index);
    }
    // Compares pointers only, so it can tell a connector from another of the same name, and it can
    // be asked about one that has already left the list.
    int walkIndexOf(const ConnectorController* connector) const
    {
        for (int i = 0; i < size(); ++i) {
            if (at(i) == connector)
                return i;
        }
        return -1;
    }

    void insert(int position)
    {
        // Names are drawn with repetition, so a script with few names produces duplicates on
        // purpose. A position of -1 appends.
        const std::string name = nameOf(m_numbers.below(m_script.names));
        if (m_outputs) {
            // The uid is drawn apart from the name and starts at 1. Two outputs can thus share a
            // name but not a uid, or the reverse, and the two lookups cannot stand in for each
            // other.
            auto* output = new OutputConnectorController(nullptr, std::uint32_t(1 + m_numbers.below(m_script.names)));
            output->setIdentifier(name);
            m_node.insertOutputConnectorController(output, position);
        } else {
            m_node.insertInputConnectorController(new InputConnectorController(nullptr, name), position);
        }
    }

    /// Removes the connector at the position through the node's removal by
    /// connector, checking the position it announces.
    void remove(int position)
    {
        ConnectorController* connector = at(position);
        // Cleared first, as earlier steps leave their positions behind. The comparison then
        // demands exactly one announcement.
        m_announced.clear();
        if (m_outputs)
            m_node.removeOutputConnectorController(static_cast<OutputConnectorController*>(connector));
        else
            m_node.removeInputConnectorController(static_cast<InputConnectorController*>(connector));
        EXPECT_EQ(m_announced, std::vector<std::int64_t>{position}) << "removal announced elsewhere";
        EXPECT_EQ(walkIndexOf(connector), -1);
        // Removal hands the connector back without deleting it, so the caller has to. The walk for
        // it must come before this line.
        delete connector;
    }

    void apply(Step kind)
    {
        const int count = size();
        // Turns growth into a removal once the limit is reached. Replace needs no such rule, since
        // it removes before it inserts and leaves the length as it was.
        if (m_script.longest > 0 && count >= m_script.longest && (kind == Insert || kind == Append))
            kind = Remove;
        switch (kind) {
        case Insert:
            // One more than the count, so that the position after the last connector can be drawn
            // too. On an empty list this gives 0.
            insert(m_numbers.below(count + 1));
            break;
        case Append:
            insert(-1);
            break;
        case Remove:
            if (count > 0)
                remove(m_numbers.below(count));
            break;
        case Move:
            if (count > 1) {
                const int from = m_numbers.below(count);
                const int to = m_numbers.below(count);
                ConnectorController* connector = at(from);
                m_announced.clear();
                if (m_outputs)
                    m_node.moveOutputConnectorController(static_cast<OutputConnectorController*>(connector), to);
                else
                    m_node.moveInputConnectorController(static_cast<InputConnectorController*>(connector), to);
                // The target is the position the connector has once the move is done, whichever
                // way it went.
                EXPECT_EQ(walkIndexOf(connector), to);
                // A move onto its own position must stay silent, so nothing is expected when both
                // numbers are equal.
                EXPECT_EQ(m_announced, from == to ? std::vector<std::int64_t>{} : std::vector<std::int64_t>{from});
            }
            break;
        case Rename:
            if (count > 0) {
                // The rename goes through the connector and not through the node, so the node's
                // lookups have to follow a change made without calling the node.
                const int index = m_numbers.below(count);
                const std::string name = nameOf(m_numbers.below(m_script.names));
                if (m_outputs)
                    static_cast<OutputConnectorController*>(at(index))->setIdentifier(name);
                else
                    static_cast<InputConnectorController*>(at(index))->setIdentifier(name);
            }
            break;
        case Replace:
            if (count > 0) {
                const int index = m_numbers.below(count);
                remove(index);
                // When the last connector was removed, the index equals the new length, and the
                // insertion appends.
                insert(index);
            }
            break;
        case StepKinds:
            break;
        }
    }

    void checkAll(const std::string& where)
    {
        SCOPED_TRACE(where);
        // Every identifier and uid drawn from, and one never drawn.
        for (int n = 0; n <= m_script.names; ++n) {
            const std::string name = nameOf(n);
            // The walk stops at the first match. For repeated names the lookup therefore has to
            // answer the lowest position, not just any connector of that name.
            int walked = -1;
            for (int i = 0; i < size() && walked < 0; ++i)
                walked = at(i)->getIdentifier() == name ? i : -1;
            if (m_outputs) {
                ASSERT_EQ(m_node.getOutputConnectorIndex(name), walked) << name;
                ASSERT_EQ(m_node.getOutputConnectorController(name), walked < 0 ? nullptr : at(walked)) << name;
                const std::uint32_t uid = std::uint32_t(1 + n);
                int byUid = -1;
                // Repeated uids follow the same rule as names: the first output in the list is the
                // answer.
                for (int i = 0; i < size() && byUid < 0; ++i)
                    byUid = m_node.getOutputConnectorControllers().at(i)->getOutputUid() == uid ? i : -1;
                ASSERT_EQ(m_node.getOutputConnectorIndexByUid(uid), byUid) << uid;
                ASSERT_EQ(m_node.getOutputConnectorControllerByUid(uid), byUid < 0 ? nullptr : at(byUid)) << uid;
            } else {
                ASSERT_EQ(m_node.getInputConnectorIndex(name), walked) << name;
                ASSERT_EQ(m_node.getInputConnectorController(name), walked < 0 ? nullptr : at(walked)) << name;
            }
        }
    }

    const ListScript& m_script;
    bool m_outputs;
    NodeController m_node;
    Numbers m_numbers;
    std::vector<std::int64_t> m_announced;
};

// name, initial length, steps, names; weights: insert, append, remove, move, rename, replace; longest
const ListScript listScripts[] = {
    {"ShortListsAreWalked", 5, 400, 4, {2, 2, 3, 3, 3, 2}, ConnectorList<InputConnectorController>::kIndexedFrom - 1},
    {"LongListOfDistinctNames", 40, 800, 400, {2, 2, 2, 3, 2, 3}},
    {"LongListWithRepeatedNames", 60, 800, 9, {2, 2, 2, 3, 3, 3}},
    {"GrowsPastTheIndexingLength", 0, 300, 200, {5, 5, 1, 1, 1, 1}},
    {"MostlyRemovals", 120, 300, 300, {1, 1, 6, 1, 1, 1}},
    {"MostlyMoves", 50, 600, 100, {1, 0, 1, 8, 1, 1}},
    {"LongMovesBetweenOtherEdits", 200, 600, 300, {1, 1, 1, 12, 1, 1}},
    {"MostlyReplacementsInPlace", 50, 600, 100, {0, 0, 0, 1, 1, 8}},
    {"MostlyRenames", 50, 600, 20, {1, 1, 1, 1, 8, 1}},
};

class ConnectorLists : public testing::TestWithParam<ListScript>
{
};

TEST_P(ConnectorLists, InputLookupsAnswerAsAWalk)
{
    ListDriver(GetParam(), false).run();
}

TEST_P(ConnectorLists, OutputLookupsAnswerAsAWalk)
{
    ListDriver(GetParam(), true).run();
}

// The names become part of the test names, so they must differ from one another and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, ConnectorLists, testing::ValuesIn(listScripts),
                         [](const testing::TestParamInfo<ListScript>& info) { return std::string(info.param.name); });

TEST(ConnectorListLengths, IndexingStartsAtTheDocumentedLength)
{
    // The scripts above cross it both ways.
    EXPECT_GT(ConnectorList<InputConnectorController>::kIndexedFrom, 5);
    // The scripts count on this range. The short one starts with 5 connectors and is capped just
    // below the limit, and the long ones start with 40 or more. A limit outside 6 to 39 would
    // leave one of the two ways of looking up untested by the scripts made for it.
    EXPECT_LT(ConnectorList<InputConnectorController>::kIndexedFrom, 40);
}

/// Every identifier below the count is looked up as a walk finds it.
void expectInputLookupsAsAWalk(const NodeController& node, int names)
{
    // The list is walked anew for each name, and a name that is in no connector must give -1 from
    // the lookup too.
    const QList<InputConnectorController*>& inputs = node.getInputConnectorControllers();
    for (int n = 0; n < names; ++n) {
        int walked = -1;
        for (int i = 0; i < int(inputs.size()) && walked < 0; ++i)
            walked = inputs.at(i)->getIdentifier() == nameOf(n) ? i : -1;
        EXPECT_EQ(node.getInputConnectorIndex(nameOf(n)), walked) << nameOf(n);
    }
}

TEST(ConnectorListSlots, SlotsEmptiedAtTheEndAreTakenAgain)
{
    NodeController node(NodeController::NodeBox(), nullptr);
    const auto append = [&node](int name) {
        node.insertInputConnectorController(new InputConnectorController(nullptr, nameOf(name)), -1);
    };
    const auto removeAt = [&node](int index) {
        InputConnectorController* connector = node.getInputConnectorControllers().at(index);
        node.removeInputConnectorController(connector);
        delete connector;
    };
    for (int i = 0; i < 30; ++i)
        append(i);
    // Asks for 40 names while 30 exist, so c30 to c39 are checked as absent here and some of them
    // as present later.
    expectInputLookupsAsAWalk(node, 40);
    // Empty slots inside the list and just before its end; the last
    // connector's removal takes the one before it along.
    removeAt(5);
    // Without c5 there are 29 connectors, so position 27 holds c28. Removing it moves c29 to 27,
    // and the second removal takes that one as the last in the list.
    removeAt(27);
    removeAt(27);
    expectInputLookupsAsAWalk(node, 40);
    // New connectors take those slots again, the one inside still empty.
    for (int i = 30; i < 34; ++i) {
        append(i);
        // Checked after each append and not once at the end. Three connectors were removed and
        // four are added, so the list both refills and grows past its earlier length.
        expectInputLookupsAsAWalk(node, 40);
    }
}

TEST(ConnectorListRenames, AConnectorTakenOutIsNoLongerFiled)
{
    NodeController node(NodeController::NodeBox(), nullptr);
    // Keeps the connectors by their first position, so they can still be reached once the list has
    // shifted or let one go.
    std::vector<InputConnectorController*> connectors;
    for (int i = 0; i < 30; ++i) {
        connectors.push_back(new InputConnectorController(nullptr, nameOf(i)));
        node.insertInputConnectorController(connectors.back(), -1);
    }
    // Asked before the removal, so the name has already been looked up when its connector leaves.
    ASSERT_EQ(node.getInputConnectorIndex(nameOf(7)), 7);
    InputConnectorController* taken = connectors[7];
    node.removeInputConnectorController(taken);
    // Renamed once out of the list, it is found under neither name.
    taken->setIdentifier(nameOf(8));
    EXPECT_EQ(node.getInputConnectorController(nameOf(7)), nullptr);
    EXPECT_EQ(node.getInputConnectorController(nameOf(8)), connectors[8]);
    // c8 moved from position 8 to 7 when c7 left. The taken connector now has the same name, and
    // the lookup must not confuse the two.
    EXPECT_EQ(node.getInputConnectorIndex(nameOf(8)), 7);
    // Nor by itself: moving or removing it again does nothing.
    node.moveInputConnectorController(taken, 0);
    node.removeInputConnectorController(taken);
    // 29 connectors with the first one still in front: the move to position 0 did not put the
    // taken connector back, and the second removal took no other.
    EXPECT_EQ(node.getInputConnectorControllers().size(), 29);
    EXPECT_EQ(node.getInputConnectorControllers().front(), connectors[0]);
    delete taken;
}

// ---- The instance of a wide graph --------------------------------------------------

constexpr std::uint32_t kWidePackageUid = 812;
constexpr std::uint32_t kInstanceUid = 5;
// The edits further down use fixed positions up to 20, so the number of inputs must stay above
// that.
constexpr int kWideInputs = 24;

// Filled without history because the input belongs to no graph yet. When an edit inserts it, the
// insertion is the step that undo takes back.
Ptv::MVXData::Content::ParamInput* entryInput(const std::string& identifier, std::uint32_t uid)
{
    auto* input = new Ptv::MVXData::Content::ParamInput();
    input->identifier.setValueNoHistory(identifier);
    input->uid.setValueNoHistory(uid);
    input->type.setValueNoHistory(1);
    input->isConnectable.setValueNoHistory(true);
    return input;
}

/// A graph of kWideInputs image inputs and an instance of it in another graph
/// of the same package, each of whose inputs a node of its own feeds.
class WideInstance : public testing::Test
{
public:
    void SetUp() override
    {
        using namespace Ptv::MVXData::Content;
        // Everything is built without history and put into the package before the package is
        // registered, so the controllers asked for afterwards find complete graphs.
        auto* package = PackagesListFixture::Services::newPackage("wide");
        wide = new Graph();
        wide->identifier.setValueNoHistory("wide");
        wide->uid.setValueNoHistory(1);
        for (int i = 0; i < kWideInputs; ++i)
            wide->paramInputs.pushBackNoHistory(entryInput(nameOf(i), std::uint32_t(100 + i)));
        auto* output = new GraphOutput();
        output->identifier.setValueNoHistory("out");
        output->uid.setValueNoHistory(1);
        wide->graphOutputs.pushBackNoHistory(output);
        auto* user = new Graph();
        user->identifier.setValueNoHistory("user");
        user->uid.setValueNoHistory(2);
        auto* node = new CompNode();
        node->uid.setValueNoHistory(kInstanceUid);
        auto* instanceData = new CompInstance();
        // The path must use the identifier of the wide graph and the uid the package is registered
        // with below. If either differs, the instance does not find its graph.
        instanceData->path.setValueNoHistory("pkg:///wide?dependency=" + std::to_string(kWidePackageUid));
        node->compImplementation.setNoHistory(instanceData);
        user->compNodes.pushBackNoHistory(node);
        for (int i = 0; i < kWideInputs; ++i) {
            auto* source = new CompNode();
            // Node uids start at 1000, well away from the instance's 5, since they are used to
            // find nodes within one graph.
            source->uid.setValueNoHistory(std::uint32_t(1000 + i));
            auto* sourceOutput = new CompOutput();
            sourceOutput->uid.setValueNoHistory(std::uint32_t(2000 + i));
            sourceOutput->compType.setValueNoHistory(1);
            source->compOutputs.pushBackNoHistory(sourceOutput);
            auto* filter = new CompFilter();
            filter->filter.setValueNoHistory("uniform");
            source->compImplementation.setNoHistory(filter);
            user->compNodes.pushBackNoHistory(source);
            auto* connection = new Connection();
            // The connection finds the input by name and its source by node uid. Input c3 is fed
            // by node 1003, and the output uid 2003 does not appear in the connection.
            connection->identifier.setValueNoHistory(nameOf(i));
            connection->connRef.setValueNoHistory(std::uint32_t(1000 + i));
            node->connections.pushBackNoHistory(connection);
        }
        package->content.pushBackNoHistory(wide);
        package->content.pushBackNoHistory(user);
        services.packages->registerPackages(
            {PackagesListFixture::Services::record(package, kWidePackageUid, folder.filePath(QStringLiteral("wide.mvx")))});
        controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(user));
        ASSERT_NE(controller, nullptr);
        instance = dynamic_cast<CompInstanceNodeController*>(controller->findNodeController(kInstanceUid));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // pointers without checking them.
        ASSERT_NE(instance, nullptr);
    }

    /// The instance's connectors stand for the graph's inputs in order, each
    /// lookup by identifier answers as a walk over them does, each link holds
    /// one of them alone, and a link that holds none finds none of its
    /// identifier.
    void expectConnectorsFollowTheGraph(const char* where)
    {
        SCOPED_TRACE(where);
        const QList<InputConnectorController*>& connectors = instance->getInputConnectorControllers();
        std::vector<std::string> expected;
        // What is expected comes from the graph's data and what is compared with it from the
        // controllers, so this shows whether the connectors kept up with the data.
        for (const Ptv::MVXData::Content::ParamInput* input : wide->paramInputs.items())
            expected.push_back(input->identifier.value());
        std::vector<std::string> actual;
        for (const InputConnectorController* connector : connectors)
            actual.push_back(connector->getIdentifier());
        // Stops here when the sequences differ, because the checks that follow would then only
        // report the same mismatch name by name.
        ASSERT_EQ(actual, expected);
        std::vector<std::string> asked = expected;
        // None of the inputs or edits uses this name, so one absent identifier is always asked
        // for.
        asked.push_back("never");
        for (const std::string& name : asked) {
            int walked = -1;
            for (int i = 0; i < int(connectors.size()) && walked < 0; ++i)
                walked = connectors.at(i)->getIdentifier() == name ? i : -1;
            EXPECT_EQ(instance->getInputConnectorIndex(name), walked) << name;
            EXPECT_EQ(instance->getInputConnectorController(name), walked < 0 ? nullptr : connectors.at(walked))
                << name;
        }
        for (const ConnectionController* link : controller->getLinks()) {
            if (link->getTargetNodeUid() != kInstanceUid)
                continue;
            const InputConnectorController* held = link->getInputConnector();
            // A link keeps its connector through a rename of the connector.
            if (held) {
                EXPECT_TRUE(connectors.contains(held)) << link->getIdentifier();
                // Two links on one connector would give 2. This matters when an input is renamed
                // to the name of another, as both links might then go for the same connector.
                EXPECT_EQ(held->getConnectedNodes().size(), 1) << link->getIdentifier();
            } else {
                EXPECT_EQ(instance->getInputConnectorController(link->getIdentifier()), nullptr) << link->getIdentifier();
            }
        }
    }

    // Declared before the services and therefore destroyed after them, so the folder outlasts the
    // packages registered with paths in it.
    QTemporaryDir folder;
    PackagesListFixture::Services services;
    Ptv::MVXData::Content::Graph* wide = nullptr;
    CompGraphController* controller = nullptr;
    CompInstanceNodeController* instance = nullptr;
};

struct GraphEdit
{
    const char* name;
    std::function<void(Ptv::MVXData::Content::Graph&, Ptv::Data::ModificationContext&)> edit;
};

void PrintTo(const GraphEdit& edit, std::ostream* out)
{
    *out << edit.name;
}

// The index counts in the list as it is at the moment of the call, so inserts, removals and moves
// earlier in the same edit shift it.
Ptv::MVXData::Content::ParamInput* inputAt(Ptv::MVXData::Content::Graph& graph, std::size_t index)
{
    return static_cast<Ptv::MVXData::Content::ParamInput*>(graph.paramInputs.at(index));
}

const GraphEdit graphEdits[] = {
    {"RenameOne", [](auto& graph, auto& context) { inputAt(graph, 9)->identifier.setValue(context, "renamed"); }},
    {"RenameToAnotherInputsName",
     [](auto& graph, auto& context) { inputAt(graph, 20)->identifier.setValue(context, nameOf(3)); }},
    {"SwapTwoNames",
     [](auto& graph, auto& context) {
         // Between these two lines both inputs are called c17. The connectors have to end up right
         // although the names pass through a duplicate.
         inputAt(graph, 2)->identifier.setValue(context, nameOf(17));
         inputAt(graph, 17)->identifier.setValue(context, nameOf(2));
     }},
    {"MoveToTheFront", [](auto& graph, auto& context) { graph.paramInputs.move(context, 18, -18); }},
    {"MoveToTheBack", [](auto& graph, auto& context) { graph.paramInputs.move(context, 0, kWideInputs - 1); }},
    {"RemoveSeveral",
     [](auto& graph, auto& context) {
         // Goes from the highest position down, so that a removal does not shift the inputs still
         // to be removed.
         for (std::size_t index : {20u, 11u, 3u, 0u})
             graph.paramInputs.eraseRange(context, index, 1);
     }},
    {"InsertInTheMiddle",
     [](auto& graph, auto& context) { graph.paramInputs.insert(context, 12, entryInput("inserted", 900)); }},
    {"ReplaceEachInPlace",
     [](auto& graph, auto& context) {
         for (int i = 0; i < kWideInputs; ++i) {
             // The new input takes the same name and position, with uid 300 + i. The names read
             // the same as before although each input behind them is a new one.
             graph.paramInputs.eraseRange(context, std::size_t(i), 1);
             graph.paramInputs.insert(context, std::size_t(i), entryInput(nameOf(i), std::uint32_t(300 + i)));
         }
     }},
    {"ReplaceEachAtTheEnd",
     [](auto& graph, auto& context) {
         for (int i = 0; i < kWideInputs; ++i) {
             // Takes the first input away and adds one at the back, so after 24 rounds the old
             // inputs are gone and the list reads c0b to c23b.
             graph.paramInputs.eraseRange(context, 0, 1);
             graph.paramInputs.pushBack(context, entryInput(nameOf(i) + "b", std::uint32_t(400 + i)));
         }
     }},
    {"ReverseByMoves",
     [](auto& graph, auto& context) {
         // Takes the last input each time and puts it at position i: the offset is -23 for i = 0,
         // -22 for i = 1 and -1 for i = 22. After 23 moves the order is c23 down to c0.
         for (int i = 0; i + 1 < kWideInputs; ++i)
             graph.paramInputs.move(context, std::size_t(kWideInputs - 1), -(kWideInputs - 1 - i));
     }},
};

// WideInstance already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class WideInstanceEdits : public WideInstance, public testing::WithParamInterface<GraphEdit>
{
};

TEST_P(WideInstanceEdits, ConnectorLookupsFollowTheEditItsUndoAndItsRedo)
{
    // Makes sure the starting state holds, so that a later failure can be blamed on the edit or
    // its undo.
    expectConnectorsFollowTheGraph("before");
    const GraphEdit& edit = GetParam();
    // The edit runs as one command however many changes it makes, so a single undo must bring back
    // the whole earlier state.
    ASSERT_TRUE(GraphEdits::run(
        [this, &edit](Ptv::Data::ModificationContext& context) {
            edit.edit(*wide, context);
            return true;
        },
        QStringLiteral("test edit")));
    expectConnectorsFollowTheGraph("edited");
    ASSERT_TRUE(services.undoLast());
    expectConnectorsFollowTheGraph("undone");
    ASSERT_TRUE(services.redoLast());
    expectConnectorsFollowTheGraph("redone");
    // The second undo checks that the state made by the redo can be taken back as well as the one
    // made by the edit.
    ASSERT_TRUE(services.undoLast());
    expectConnectorsFollowTheGraph("undone again");
}

INSTANTIATE_TEST_SUITE_P(Edits, WideInstanceEdits, testing::ValuesIn(graphEdits),
                         [](const testing::TestParamInfo<GraphEdit>& info) { return std::string(info.param.name); });

} // namespace
