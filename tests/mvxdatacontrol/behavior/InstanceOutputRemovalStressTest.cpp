// Random sequences of edits on a graph instanced by a node of another graph
// (outputs removed one or two an edit from the front, the back, the middle,
// renamed, moved and added; links added, re-pointed and removed; undo and
// redo over several edits; removals with a listener of the same round that
// links the output being removed, or that removes another output through a
// nested edit; the graph's controllers built afresh; the instance node or
// the instanced graph deleted and the deletion undone): after every step the
// instance's bridgings and outputs stand as the graph's outputs, the links
// are those the edits leave, and the node's controller is a whole build.
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/ICommand.h"
#include "data/AttachedListener.h"
#include "data/ContainerListBase.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/InstanceDescription.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

#include "BehaviorFixture.h"

namespace InstanceOutputRemovalStressTest {

using namespace Ptv::MVXData::Content;
using namespace Ptv::MVXDataControl;
using Ptv::Data::ModificationContext;

namespace {

/// Where each (reader, input) link reads from, by the identifier of the
/// instanced output.
using Links = std::map<std::pair<std::uint32_t, std::string>, std::string>;

// One snapshot of the model. check() compares it with what actual() reads back from the data, and
// the history keeps one for each recorded edit.
struct State
{
    // Identifiers in the order of the graph's outputs; a wrong order fails the comparison just as
    // a wrong name does.
    std::vector<std::string> outputs;
    Links links;
};

struct StressFixture : ::testing::Test
{
    StressFixture()
    {
        b = BehaviorTest::newPackage("b");
        std::vector<BehaviorTest::Port> ports;
        // Uids run from 10 for o1 to 21 for o12, clear of the 100 + fresh given to outputs added
        // later.
        for (std::uint32_t i = 1; i <= 12; ++i)
            ports.push_back({"o" + std::to_string(i), 9 + i, 1});
        gb = BehaviorTest::addGraph(*b, "gb", 1, ports);
        services.addPackage(b, 22, QStringLiteral("/tmp/instance-removal-stress/b.mvx"));
        // pa is assigned inside the argument, so it is set by the time the next statement
        // registers it. a and ga end up naming the same graph.
        a = BehaviorTest::addGraph(*(pa = BehaviorTest::newPackage("a")), "ga", 3, {});
        services.addPackage(pa, 11, QStringLiteral("/tmp/instance-removal-stress/a.mvx"));
        ga = a;
        node = BehaviorTest::addInstanceNode(services, *ga, *gb);
        for (std::uint32_t reader : readers)
            BehaviorTest::addFilterNode(*ga, reader, "blend", {});
        for (std::uint32_t i = 1; i <= 12; ++i)
            state.outputs.push_back("o" + std::to_string(i));
        // Entry 0 is the state with no command applied, so an undo that brings the cursor back to
        // 0 has a state to restore.
        history.push_back(state);
    }

    // The cast is unchecked: it relies on node being the instance node made in the constructor.
    CompInstance* instance() const { return static_cast<CompInstance*>(node->compImplementation.child()); }
    CompNode* reader(std::uint32_t uid) const
    {
        for (CompNode* candidate : ga->compNodes.items())
            if (candidate->uid.value() == uid)
                return candidate;
        return nullptr;
    }
    // Gives 0 when no bridging has the identifier. The answer holds for the moment of the call,
    // which matters to a listener that asks in the middle of a removal.
    std::uint32_t bridgingUid(const std::string& identifier) const
    {
        for (const OutputBridging* bridging : instance()->outputBridgings.items())
            if (bridging->identifier.value() == identifier)
                return bridging->uid.value();
        return 0;
    }
    // The first match wins, so lookups by name rely on identifiers being unique in the graph; the
    // fresh counter keeps them so.
    GraphOutput* graphOutput(const std::string& identifier) const
    {
        for (GraphOutput* output : gb->graphOutputs.items())
            if (output->identifier.value() == identifier)
                return output;
        return nullptr;
    }
    // Matches the input and the source node, not the output read, so a link is still found after
    // the model has been given its new target.
    Connection* linkAt(std::uint32_t readerUid, const std::string& input) const
    {
        CompNode* target = reader(readerUid);
        if (!target)
            return nullptr;
        for (Connection* connection : target->connections.items())
            if (connection->identifier.value() == input && connection->connRef.value() == node->uid.value())
                return connection;
        return nullptr;
    }
    void link(ModificationContext& context, std::uint32_t readerUid, const std::string& input, const std::string& output)
    {
        // The connection belongs to no node yet, so its values are set without history and only
        // the pushBack goes through the context. The reader must exist: its pointer is used
        // unchecked.
        auto* connection = new Connection;
        connection->identifier.setValueNoHistory(input);
        connection->connRef.setValueNoHistory(node->uid.value());
        connection->connRefOutput.setValueNoHistory(bridgingUid(output));
        reader(readerUid)->connections.pushBack(context, connection);
    }
    CompGraphController* graphController() const
    {
        // Looked up again at each use and never stored, since some steps delete the listener
        // attached to ga.
        return CompGraphController::fromGraphBox(CompGraphController::GraphBox(ga));
    }
    CompInstanceNodeController* controller() const
    {
        CompGraphController* graph = graphController();
        // Null when there is no graph controller, when it has no controller for the node, or when
        // that controller is of another type; check() fails on all three.
        return graph ? dynamic_cast<CompInstanceNodeController*>(graph->findNodeController(node->uid.value())) : nullptr;
    }

    // Reads the data back in the model's terms. Connections store a bridging uid, so the uids are
    // first mapped to identifiers, and each link is then named by the output it resolves to.
    State actual() const
    {
        State seen;
        for (const GraphOutput* output : gb->graphOutputs.items())
            seen.outputs.push_back(output->identifier.value());
        std::map<std::uint32_t, std::string> named;
        for (const OutputBridging* bridging : instance()->outputBridgings.items())
            named[bridging->uid.value()] = bridging->identifier.value();
        for (std::uint32_t readerUid : readers) {
            for (const Connection* connection : reader(readerUid)->connections.items()) {
                if (connection->connRef.value() != node->uid.value())
                    continue;
                const auto found = named.find(connection->connRefOutput.value());
                // A link whose bridging is gone reads as "?" and its uid, such as "?13", which
                // matches no output name and so shows up as a difference in check().
                seen.links[{readerUid, connection->identifier.value()}] =
                    found == named.end() ? "?" + std::to_string(connection->connRefOutput.value()) : found->second;
            }
        }
        return seen;
    }

    // Gives a line such as "o1 o2 | 900.source->o1". Links come out in the map's order, by reader
    // and then input, so the order in which they were made does not count.
    static std::string text(const State& s)
    {
        std::string out;
        for (const std::string& o : s.outputs)
            out += o + " ";
        out += "|";
        for (const auto& [slot, target] : s.links)
            out += " " + std::to_string(slot.first) + "." + slot.second + "->" + target;
        return out;
    }

    /// The data against the model, the bridgings and outputs against the
    /// graph's outputs, and the node's controller against a whole build.
    void check(const std::string& step)
    {
        // Adds the step's description, with its number, to each failure reported below.
        SCOPED_TRACE(step);
        EXPECT_EQ(text(actual()), text(state));
        std::vector<std::string> bridged;
        std::vector<std::uint32_t> bridgingUids;
        for (const OutputBridging* bridging : instance()->outputBridgings.items()) {
            bridged.push_back(bridging->identifier.value());
            bridgingUids.push_back(bridging->uid.value());
        }
        // Order counts here too: the bridgings must follow the graph's outputs one for one.
        EXPECT_EQ(bridged, state.outputs);
        std::vector<std::uint32_t> outputUids;
        for (const CompOutput* output : node->compOutputs.items())
            outputUids.push_back(output->uid.value());
        // Each output of the node carries the uid of the bridging at the same position.
        EXPECT_EQ(outputUids, bridgingUids);
        CompInstanceNodeController* live = controller();
        ASSERT_NE(live, nullptr);
        // The reference is built from the data as it now stands, while the live description has
        // been through the edits since its controller was made.
        const auto whole = buildInstanceDescription(gb, *node);
        ASSERT_NE(live->getFilterDesc(), nullptr);
        std::vector<std::pair<std::uint32_t, std::string>> described, built;
        for (const auto& output : live->getFilterDesc()->outputs)
            described.emplace_back(std::uint32_t(output.uid), output.identifier);
        for (const auto& output : whole->outputs)
            built.emplace_back(std::uint32_t(output.uid), output.identifier);
        EXPECT_EQ(described, built);
        const QList<OutputConnectorController*> connectors = live->getOutputConnectorControllers();
        // The loop below walks both lists in step, so unequal sizes must end the check here or the
        // iterator would run past the end.
        ASSERT_EQ(std::size_t(connectors.size()), whole->outputs.size());
        auto output = whole->outputs.begin();
        for (const OutputConnectorController* connector : connectors) {
            EXPECT_EQ(connector->getOutputUid(), std::uint32_t(output->uid));
            EXPECT_EQ(connector->getIdentifier(), output->identifier);
            int inData = 0;
            // Counts links, not distinct readers: with 900.source and 900.destination both on o3,
            // the connector of o3 must report 2.
            for (const auto& [slot, target] : state.links)
                inData += target == output->identifier;
            EXPECT_EQ(int(connector->getConnectedNodes().size()), inData) << output->identifier;
            EXPECT_EQ(live->getOutputIdentifier(connector->getOutputUid()), output->identifier);
            ++output;
        }
    }

    /// One undoable edit, recorded in the model's history.
    void edit(const std::function<void(ModificationContext&)>& change)
    {
        const int before = int(services.executed.size());
        services.edit(change);
        // An edit that records no command leaves history, commands and cursor alone. When one is
        // recorded, state is pushed as it stands, so callers bring the model up to date before
        // calling, or rewrite the entry afterwards.
        if (int(services.executed.size()) > before) {
            // A new edit drops whatever could still be redone. With 5 commands, 6 states and the
            // cursor at 3, the lists are cut to 3 and 4, then grow to 4 and 5, and the cursor
            // becomes 4.
            history.resize(std::size_t(cursor) + 1);
            commands.resize(std::size_t(cursor));
            commands.push_back(services.executed.last());
            history.push_back(state);
            ++cursor;
        }
    }
    bool undo()
    {
        if (cursor == 0)
            return false;
        // The command before the cursor led from history[cursor - 1] to history[cursor]. If it
        // cannot be undone, the cursor and the model stay where they are.
        auto undoable = commands[std::size_t(cursor) - 1].dynamicCast<Ptv::Core::IUndoableCommand>();
        if (!undoable || !undoable->undo())
            return false;
        --cursor;
        state = history[std::size_t(cursor)];
        return true;
    }
    bool redo()
    {
        // There is one state more than there are commands, so a cursor on the last state has
        // nothing to redo.
        if (std::size_t(cursor) + 1 >= history.size())
            return false;
        auto undoable = commands[std::size_t(cursor)].dynamicCast<Ptv::Core::IUndoableCommand>();
        if (!undoable || !undoable->redo())
            return false;
        ++cursor;
        state = history[std::size_t(cursor)];
        return true;
    }
    void removedFromModel(const std::string& identifier)
    {
        // The identifier must be in the model: erasing the end iterator is undefined, so an output
        // can be removed only once.
        state.outputs.erase(std::find(state.outputs.begin(), state.outputs.end(), identifier));
        // Removing an output takes with it every link that reads it, and this is what the data is
        // then held to.
        for (auto it = state.links.begin(); it != state.links.end();)
            it = it->second == identifier ? state.links.erase(it) : std::next(it);
    }
    // Taken from the model, not the data. Four readers with two inputs give at most 8 slots,
    // listed as 900.source, 900.destination, 910.source and so on.
    std::vector<std::pair<std::uint32_t, std::string>> freeSlots() const
    {
        std::vector<std::pair<std::uint32_t, std::string>> free;
        for (std::uint32_t readerUid : readers)
            for (const char* input : {"source", "destination"})
                if (!state.links.count({readerUid, input}))
                    free.emplace_back(readerUid, input);
        return free;
    }

    // Declared before the commands and states, so it is destroyed after them.
    BehaviorTest::Services services;
    Package* b = nullptr;
    Package* pa = nullptr;
    Graph* a = nullptr;
    Graph* ga = nullptr;
    Graph* gb = nullptr;
    CompNode* node = nullptr;
    const std::vector<std::uint32_t> readers = {900, 910, 920, 930};
    State state;
    // history[i] is the model after the first i commands, and commands[i] leads from history[i] to
    // history[i + 1].
    std::vector<State> history;
    std::vector<Ptv::Core::ICommand::SPtr> commands;
    // The number of commands now applied; history[cursor] is the state that goes with it.
    int cursor = 0;
    // Shared by renames and additions and not wound back by undo, so a new name never repeats one
    // that an undo or redo may bring back.
    int fresh = 0;
};

} // namespace

// Joins the fixture with a test parameter, which the test uses as its random seed.
class InstanceOutputRemovalStress : public StressFixture, public ::testing::WithParamInterface<unsigned>
{
};

TEST_P(InstanceOutputRemovalStress, EveryStepLeavesTheDataAndTheNodeAsTheEditsSay)
{
    ASSERT_NE(controller(), nullptr);
    // The standard fixes this engine's sequence, and the draws are reduced with % rather than by a
    // library distribution, whose results vary between implementations, so a seed gives the same
    // draws everywhere.
    std::mt19937 random(GetParam());
    // The max avoids a remainder by zero: an empty size gives 0.
    const auto pick = [&random](std::size_t size) { return std::size_t(random() % std::max<std::size_t>(size, 1)); };
    // Favours the ends and the middle: for 12 outputs, one draw in four gives 0, one gives 11, one
    // gives 6, and the rest fall anywhere. The size must not be 0, or size - 1 would wrap; callers
    // test count first.
    const auto place = [&](std::size_t size) {
        switch (random() % 4) {
        case 0: return std::size_t(0);
        case 1: return size - 1;
        case 2: return size / 2;
        default: return pick(size);
        }
    };
    check("start");
    // Stops at the first failure, since the model and the data no longer agree and later steps
    // would only report the same difference again.
    for (int step = 0; step < 60 && !HasFailure(); ++step) {
        // An operation whose condition does not hold, such as a re-point with no links, falls
        // through to the last branch, and the step is still checked.
        const unsigned op = random() % 18;
        std::string what = std::to_string(step) + ": ";
        const std::size_t count = state.outputs.size();
        if ((op <= 2 || op == 10 || op == 11) && count > 0) {
            const std::string gone = state.outputs[place(count)];
            what += "remove " + gone;
            if (op == 10) {
                // A listener of the same round links the output being
                // removed, and another that stays.
                const auto free = freeSlots();
                Ptv::Data::ListenerBridge<0, 16> linker;
                // The output after the removed one, wrapping round: of o1 o2 o3 with o3 going, it
                // is o1. With a single output there is none, and only the link to the removed
                // output is made.
                std::string other = count > 1 ? state.outputs[(std::find(state.outputs.begin(), state.outputs.end(), gone)
                                                               - state.outputs.begin() + 1) % count]
                                              : std::string();
                bool linked = false;
                linker.connect([&](const Ptv::Data::DataMessage& message) {
                    // Links once, on the first message that carries a context, as the links are
                    // recorded through it. Two free slots are required because free[1] may be
                    // used.
                    if (!message.context || linked || free.size() < 2)
                        return;
                    linked = true;
                    link(*message.context, free[0].first, free[0].second, gone);
                    if (!other.empty())
                        link(*message.context, free[1].first, free[1].second, other);
                });
                gb->graphOutputs.addListener(linker);
                // The edit runs before the model is changed, because only afterwards is it known
                // whether the listener made its links.
                edit([&](ModificationContext& context) { gb->graphOutputs.eraseObject(context, graphOutput(gone)); });
                // The bridge is local and its callback captures locals by reference, so it must be
                // detached before the block ends.
                gb->graphOutputs.removeListener(&linker);
                if (linked && !other.empty()) {
                    // Recorded in the model as if made before the removal.
                    state.links[free[1]] = other;
                    history[std::size_t(cursor)] = state;
                }
                what += linked ? " (linked in the round)" : "";
            } else if (op == 11 && count > 1) {
                // A listener removes another output through a nested edit.
                std::string next;
                // Ends because count is above 1 and names are unique.
                do {
                    next = state.outputs[pick(count)];
                } while (next == gone);
                what += " and nested " + next;
                Ptv::Data::ListenerBridge<9, 16> nester;
                bool done = false;
                nester.connect([&](const Ptv::Data::DataMessage& message) {
                    if (!message.context || done)
                        return;
                    done = true;
                    // Calls the services directly and not the fixture's edit(), which would push a
                    // history entry of its own; the model counts both removals as one step.
                    services.edit([&](ModificationContext& context) { gb->graphOutputs.eraseObject(context, graphOutput(next)); });
                });
                gb->graphOutputs.addListener(nester);
                // Both outputs leave the model first, so the state that edit() pushes is already
                // without them, and one undo is expected to bring both back.
                removedFromModel(gone);
                removedFromModel(next);
                edit([&](ModificationContext& context) { gb->graphOutputs.eraseObject(context, graphOutput(gone)); });
                gb->graphOutputs.removeListener(&nester);
                check(what);
                // Skips the model update after these branches, which is meant for the linked
                // removal: taking out the same identifier again would erase the end iterator.
                continue;
            } else if (op == 2 && count > 1) {
                std::string second;
                do {
                    second = state.outputs[place(count)];
                } while (second == gone);
                what += " and " + second + " in one edit";
                removedFromModel(gone);
                removedFromModel(second);
                // Both removals share one context, so they make one step in the history. The
                // second output is looked up by name after the first is gone, so the shift in
                // positions does not matter.
                edit([&](ModificationContext& context) {
                    gb->graphOutputs.eraseObject(context, graphOutput(gone));
                    gb->graphOutputs.eraseObject(context, graphOutput(second));
                });
                check(what);
                continue;
            } else {
                removedFromModel(gone);
                edit([&](ModificationContext& context) { gb->graphOutputs.eraseObject(context, graphOutput(gone)); });
                check(what);
                continue;
            }
            // The entry pushed by edit() still held the removed output, so it is rewritten with
            // the final state. The entry before it has neither of the listener's links, so an undo
            // must take those away as well.
            removedFromModel(gone);
            history[std::size_t(cursor)] = state;
        } else if (op == 3 && count > 0) {
            const std::size_t at = pick(count);
            const std::string renamed = state.outputs[at] + "r" + std::to_string(++fresh);
            what += "rename " + state.outputs[at] + " to " + renamed;
            // The old name is copied before the model is overwritten: it is needed to find the
            // links, and to find the output in the data, which still has that name.
            const std::string former = state.outputs[at];
            state.outputs[at] = renamed;
            // The data's links hold a uid and are not edited here, yet each must now resolve to
            // the new name.
            for (auto& [slot, target] : state.links)
                if (target == former)
                    target = renamed;
            edit([&](ModificationContext& context) { graphOutput(former)->identifier.setValue(context, renamed); });
        } else if (op == 4 && count > 1) {
            const std::size_t from = place(count);
            const std::size_t to = pick(count);
            what += "move " + std::to_string(from) + " to " + std::to_string(to);
            if (from != to) {
                const std::string moving = state.outputs[from];
                state.outputs.erase(state.outputs.begin() + std::ptrdiff_t(from));
                // The index to counts positions once the element has been taken out: moving 1 to 3
                // in a b c d gives a c d b, and the list is told an offset of +2. Equal positions
                // make no edit and no history entry.
                state.outputs.insert(state.outputs.begin() + std::ptrdiff_t(to), moving);
                edit([&](ModificationContext& context) {
                    gb->graphOutputs.move(context, from, std::int32_t(std::int64_t(to) - std::int64_t(from)));
                });
            }
        } else if (op == 5) {
            const std::string added = "n" + std::to_string(++fresh);
            // Ranges from 0 to count inclusive; count appends, and an empty graph gets its output
            // at 0.
            const std::size_t at = pick(count + 1);
            what += "add " + added + " at " + std::to_string(at);
            state.outputs.insert(state.outputs.begin() + std::ptrdiff_t(at), added);
            edit([&](ModificationContext& context) {
                DataController::createGraphOutput(context, *gb, QString::fromStdString(added), std::uint32_t(100 + fresh), at);
            });
        } else if ((op == 6 || op == 7) && count > 0 && !freeSlots().empty()) {
            // Only free slots are linked, so a slot never holds two links, which the model's map
            // could not show.
            const auto free = freeSlots();
            const auto slot = free[pick(free.size())];
            const std::string target = state.outputs[place(count)];
            what += "link " + std::to_string(slot.first) + "." + slot.second + " to " + target;
            state.links[slot] = target;
            edit([&](ModificationContext& context) { link(context, slot.first, slot.second, target); });
        } else if (op == 8 && !state.links.empty() && count > 0) {
            auto it = std::next(state.links.begin(), std::ptrdiff_t(pick(state.links.size())));
            const std::string target = state.outputs[pick(count)];
            what += "re-point " + std::to_string(it->first.first) + "." + it->first.second + " to " + target;
            Connection* connection = linkAt(it->first.first, it->first.second);
            // The target may be the one already read; the model is then unchanged, whether or not
            // the edit records a command.
            it->second = target;
            edit([&](ModificationContext& context) { connection->connRefOutput.setValue(context, bridgingUid(target)); });
        } else if (op == 9 && !state.links.empty()) {
            auto it = std::next(state.links.begin(), std::ptrdiff_t(pick(state.links.size())));
            what += "unlink " + std::to_string(it->first.first) + "." + it->first.second;
            Connection* connection = linkAt(it->first.first, it->first.second);
            // Copied, together with the connection above, before the erase below invalidates the
            // iterator.
            const std::uint32_t readerUid = it->first.first;
            state.links.erase(it);
            edit([&](ModificationContext& context) { reader(readerUid)->connections.eraseObject(context, connection); });
        } else if (op == 12 || op == 13) {
            const int times = 1 + int(random() % 3);
            what += "undo x" + std::to_string(times);
            // Undoing past the start does nothing, so the result is ignored: the model stays put
            // with the data and is checked as it stands.
            for (int k = 0; k < times; ++k)
                undo();
        } else if (op == 14) {
            const int times = 1 + int(random() % 2);
            what += "redo x" + std::to_string(times);
            for (int k = 0; k < times; ++k)
                redo();
        } else if (op == 15) {
            what += "controllers built afresh";
            if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(ga)) {
                // Detached before it is deleted, so the graph keeps no pointer to a dead listener.
                // The data is untouched, and check() then requires a node controller that matches
                // a whole build.
                ga->removeListener(listener);
                delete listener;
            }
        } else if (op == 16 || op == 17) {
            // The instance node, or the instanced graph, deleted and the
            // deletion undone.
            Ptv::Data::BaseObject* deleted = op == 16 ? static_cast<Ptv::Data::BaseObject*>(node) : gb;
            what += op == 16 ? "instance node deleted and undone" : "instanced graph deleted and undone";
            auto* list = dynamic_cast<Ptv::Data::ContainerListBase*>(deleted->parent());
            ASSERT_NE(list, nullptr);
            const State kept = state;
            // Pushes an unchanged copy of the model, which does not describe the data while the
            // object is gone. That is why the undo follows at once, with no check in between.
            edit([&](ModificationContext& context) { list->eraseObject(context, deleted); });
            ASSERT_TRUE(undo());
            state = kept;
            // What the deletion was is not redone.
            history.resize(std::size_t(cursor) + 1);
            // Cuts the deletion off the lists so that a later redo() cannot reach it. From a
            // cursor of 4, the edit makes 5 commands and 6 states; after the undo they are cut
            // back to 4 and 5.
            commands.resize(std::size_t(cursor));
            if (op == 17) {
                // The node's controller, a ghost while the graph was gone,
                // does not hear it come back without a package arriving: a
                // controller built afresh follows it.
                if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(ga)) {
                    ga->removeListener(listener);
                    delete listener;
                }
            }
        } else {
            what += "nothing";
        }
        check(what);
    }
}

// The upper bound is excluded, so the seeds are 1 to 200, each a run of up to 60 steps.
INSTANTIATE_TEST_SUITE_P(Seeds, InstanceOutputRemovalStress, ::testing::Range(1u, 201u));

} // namespace InstanceOutputRemovalStressTest
