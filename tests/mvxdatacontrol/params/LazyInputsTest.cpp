// The graph inputs controller taken alone, its controllers made on request,
// through random edits, long lists and heard default values.
#include <random>

#include <gtest/gtest.h>

#include "../graph/GraphControllerFixture.h"
#include "InputsTestGraph.h"
#include "core/IUndoableCommand.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

using namespace GraphTest;
using namespace InputsTest;
using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::ParamInput;

namespace {

/// The inputs controller of the fixture's graph taken alone (no graph
/// controller asks for its tweaks), driven by random edits.
class LazyInputsTest : public GraphFixture
{
protected:
    void SetUp() override
    {
        load(packageAround("inputs", inputsContent));
        inputs = InputsController::getFromGraph(InputsController::InputsBox(&graph->paramInputs));
        ASSERT_NE(inputs, nullptr);
        // What the index signals tell, with the controllers asked for so far
        // at their places (null: never asked for).
        tweaks.assign(std::size_t(inputs->getInputCount()), nullptr);
        entries.assign(std::size_t(inputs->getEntryInputCount()), nullptr);
        inputs->inputInserted.connect(
            [this](unsigned int i) { tweaks.insert(tweaks.begin() + std::ptrdiff_t(i), nullptr); });
        inputs->inputRemoved.connect([this](unsigned int i) { eraseAt(tweaks, i); });
        inputs->inputMoved.connect([this](unsigned int a, unsigned int b) { moveAt(tweaks, a, b); });
        inputs->entryInputInserted.connect(
            [this](unsigned int i) { entries.insert(entries.begin() + std::ptrdiff_t(i), nullptr); });
        inputs->entryInputRemoved.connect([this](unsigned int i) { eraseAt(entries, i); });
        inputs->entryInputMoved.connect([this](unsigned int a, unsigned int b) { moveAt(entries, a, b); });
    }

    template <typename T>
    void eraseAt(std::vector<T*>& list, unsigned int i)
    {
        ASSERT_LT(i, list.size());
        list.erase(list.begin() + std::ptrdiff_t(i));
    }
    template <typename T>
    void moveAt(std::vector<T*>& list, unsigned int a, unsigned int b)
    {
        ASSERT_LT(a, list.size());
        ASSERT_LT(b, list.size());
        T* moved = list[a];
        list.erase(list.begin() + std::ptrdiff_t(a));
        list.insert(list.begin() + std::ptrdiff_t(b), moved);
    }

    /// Runs the edit; a command it made can be undone and redone.
    void edit(const GraphEdits::Edit& change)
    {
        const auto before = services.executed.size();
        GraphEdits::run(change, QStringLiteral("Test Edit"));
        if (services.executed.size() != before) {
            done.push_back(services.executed.last());
            undone.clear();
        }
    }
    void undoOne()
    {
        if (done.empty())
            return;
        auto command = done.back().dynamicCast<Ptv::Core::IUndoableCommand>();
        done.pop_back();
        ASSERT_TRUE(command && command->undo());
        undone.push_back(command);
    }
    void redoOne()
    {
        if (undone.empty())
            return;
        auto command = undone.back();
        undone.pop_back();
        ASSERT_TRUE(command->redo());
        done.push_back(command);
    }

    /// The controllers asked for so far are the live ones at the places the
    /// signals gave them, and the lists are those of a controller rebuilt
    /// from the data.
    void expectInStep(bool all)
    {
        InputsController rebuilt{InputsController::InputsBox(&graph->paramInputs)};
        ASSERT_EQ(inputs->getInputCount(), rebuilt.getInputCount());
        ASSERT_EQ(inputs->getEntryInputCount(), rebuilt.getEntryInputCount());
        ASSERT_EQ(tweaks.size(), std::size_t(rebuilt.getInputCount()));
        ASSERT_EQ(entries.size(), std::size_t(rebuilt.getEntryInputCount()));
        for (unsigned int i = 0; i < tweaks.size(); ++i) {
            if (!all && !tweaks[i])
                continue;
            TweakInputController* live = inputs->getInput(i);
            if (tweaks[i]) {
                EXPECT_EQ(live, tweaks[i]) << "tweak " << i;
            }
            tweaks[i] = live;
            EXPECT_EQ(live->getInput().get(), rebuilt.getInput(i)->getInput().get()) << "tweak " << i;
            EXPECT_EQ(inputs->findInputByUid(live->getUid()), live);
        }
        for (unsigned int i = 0; i < entries.size(); ++i) {
            if (!all && !entries[i])
                continue;
            EntryInputController* live = inputs->getEntryInput(i);
            if (entries[i]) {
                EXPECT_EQ(live, entries[i]) << "entry " << i;
            }
            entries[i] = live;
            EXPECT_EQ(live->getInput().get(), rebuilt.getEntryInput(i)->getInput().get()) << "entry " << i;
            EXPECT_EQ(inputs->findEntryInputByIdentifier(live->getIdentifierStdString()), live);
        }
        if (all) {
            EXPECT_EQ(inputs->getInputs(), tweaks);
            EXPECT_EQ(inputs->getEntryInputs(), entries);
        }
    }

    /// The uid of the tweak at the index, as a controller rebuilt from the
    /// data sees it.
    std::uint32_t uidOfTweak(unsigned int index) const
    {
        InputsController rebuilt{InputsController::InputsBox(&graph->paramInputs)};
        return rebuilt.getInput(index) ? rebuilt.getInput(index)->getUid() : 0u;
    }

    QSharedPointer<InputsController> inputs;
    std::vector<TweakInputController*> tweaks;
    std::vector<EntryInputController*> entries;
    std::vector<Ptv::Core::ICommand::SPtr> done;
    std::vector<QSharedPointer<Ptv::Core::IUndoableCommand>> undone;
};

} // namespace

TEST_F(LazyInputsTest, ControllersMadeOnRequestStayTheSameThroughRandomEdits)
{
    struct Case
    {
        const char* name;
        unsigned seed;
        int steps;
        /// Controllers asked for before the first edit: every n-th (0: none).
        int earlyEvery;
        /// Weight of asking for a controller among the other steps.
        int askWeight;
    };
    const Case cases[] = {
        {"none asked for before, few later", 1, 80, 0, 1},
        {"every other asked for before, many later", 2, 80, 2, 6},
        {"all asked for before, none later", 3, 80, 1, 0},
        {"none ever asked for until the end", 4, 80, 0, 0},
        {"long run, some asked for", 5, 200, 3, 2},
    };
    std::uint32_t nextUid = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(c.seed);
        const auto pick = [&random](std::size_t count) {
            return std::size_t(std::uniform_int_distribution<std::size_t>(0, count - 1)(random));
        };
        const auto newInput = [&] { return newInputOfKind(nextUid++, "TTEN"[pick(4)]); };
        // Enough inputs of each kind to shuffle.
        edit([&](Ptv::Data::ModificationContext& context) {
            for (int i = 0; i < 12; ++i)
                graph->paramInputs.pushBack(context, newInput());
            return true;
        });
        if (c.earlyEvery > 0) {
            for (unsigned int i = 0; i < tweaks.size(); i += unsigned(c.earlyEvery))
                tweaks[i] = inputs->getInput(i);
            for (unsigned int i = 0; i < entries.size(); i += unsigned(c.earlyEvery))
                entries[i] = inputs->getEntryInput(i);
        }
        const int weights[] = {3, 3, 3, 4, 2, 1, 3, 2, 2, c.askWeight};
        std::discrete_distribution<int> step(std::begin(weights), std::end(weights));
        for (int s = 0; s < c.steps; ++s) {
            const std::size_t size = graph->paramInputs.size();
            const int kind = step(random);
            SCOPED_TRACE("step " + std::to_string(s) + " kind " + std::to_string(kind));
            switch (kind) {
            case 0: // a run appended
                edit([&](Ptv::Data::ModificationContext& context) {
                    for (std::size_t n = 1 + pick(3); n > 0; --n)
                        graph->paramInputs.pushBack(context, newInput());
                    return true;
                });
                break;
            case 1: // a run inserted somewhere
                edit([&](Ptv::Data::ModificationContext& context) {
                    const std::size_t at = pick(size + 1);
                    for (std::size_t n = 0, count = 1 + pick(3); n < count; ++n)
                        graph->paramInputs.insert(context, at + n, newInput());
                    return true;
                });
                break;
            case 2: // an input erased
                if (size > 0)
                    edit([&](Ptv::Data::ModificationContext& context) {
                        return graph->paramInputs.eraseObject(context, graph->paramInputs.at(pick(size)));
                    });
                break;
            case 3: // an input moved in the data
                if (size > 1)
                    edit([&](Ptv::Data::ModificationContext& context) {
                        const std::size_t from = pick(size);
                        graph->paramInputs.move(context, from, std::int32_t(pick(size)) - std::int32_t(from));
                        return true;
                    });
                break;
            case 4: // a typed move through the controller
                if (pick(2) == 0 && !tweaks.empty())
                    inputs->moveTweakInput(unsigned(pick(tweaks.size())), unsigned(pick(tweaks.size())));
                else if (!entries.empty())
                    inputs->moveEntryInput(unsigned(pick(entries.size())), unsigned(pick(entries.size())));
                break;
            case 5: // a tweak removed through its controller
                if (!tweaks.empty())
                    inputs->removeTweakInput(inputs->getInput(unsigned(pick(tweaks.size()))));
                break;
            case 6:
                undoOne();
                break;
            case 7:
                redoOne();
                break;
            case 8: // several changes in one edit
                edit([&](Ptv::Data::ModificationContext& context) {
                    graph->paramInputs.insert(context, pick(size + 1), newInput());
                    if (graph->paramInputs.size() > 2) {
                        graph->paramInputs.eraseObject(context, graph->paramInputs.at(pick(graph->paramInputs.size())));
                        const std::size_t from = pick(graph->paramInputs.size());
                        graph->paramInputs.move(context, from,
                                                std::int32_t(pick(graph->paramInputs.size())) - std::int32_t(from));
                    }
                    graph->paramInputs.pushBack(context, newInput());
                    return true;
                });
                break;
            default: // a controller asked for, by position or by a search
                if (pick(2) == 0 && !tweaks.empty()) {
                    const unsigned int i = unsigned(pick(tweaks.size()));
                    TweakInputController* found = pick(2) == 0
                                                      ? inputs->getInput(i)
                                                      : inputs->findInputByUid(uidOfTweak(i));
                    if (tweaks[i]) {
                        EXPECT_EQ(found, tweaks[i]);
                    }
                    tweaks[i] = found;
                } else if (!entries.empty()) {
                    const unsigned int i = unsigned(pick(entries.size()));
                    EntryInputController* found = inputs->getEntryInput(i);
                    if (entries[i]) {
                        EXPECT_EQ(found, entries[i]);
                    }
                    entries[i] = found;
                }
                break;
            }
            expectInStep(false);
            if (HasFatalFailure() || HasFailure())
                return;
        }
        expectInStep(true);
        while (!done.empty())
            undoOne();
        expectInStep(true);
        while (!undone.empty())
            redoOne();
        expectInStep(true);
    }
}

TEST_F(LazyInputsTest, MovesPastInputsOfTheOtherKindsKeepTheTypedOrder)
{
    // The list: amount (tweak 31), img (entry 30), flag (tweak 32), plain
    // (33, of no kind).
    std::vector<std::string> moves;
    inputs->inputMoved.connect(
        [&](unsigned int a, unsigned int b) { moves.push_back(std::to_string(a) + ">" + std::to_string(b)); });
    inputs->entryInputMoved.connect(
        [&](unsigned int a, unsigned int b) { moves.push_back("e" + std::to_string(a) + ">" + std::to_string(b)); });
    struct Case
    {
        const char* name;
        std::size_t from;
        std::int32_t offset;
        std::vector<std::string> heard;
        std::vector<std::uint32_t> tweaks;
    };
    const Case cases[] = {
        {"a tweak after the input of no kind", 2, 1, {"1>1"}, {31, 32}},
        {"a tweak after the entry", 0, 1, {"0>0"}, {31, 32}},
        {"a tweak after the entry and the other tweak", 0, 2, {"0>1"}, {32, 31}},
        {"a tweak to the front", 2, -2, {"1>0"}, {32, 31}},
        {"the entry to the end", 1, 2, {"e0>0"}, {31, 32}},
        {"the input of no kind to the front", 3, -3, {}, {31, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        moves.clear();
        edit([&](Ptv::Data::ModificationContext& context) {
            graph->paramInputs.move(context, c.from, c.offset);
            return true;
        });
        EXPECT_EQ(moves, c.heard);
        std::vector<std::uint32_t> uids;
        for (TweakInputController* tweak : inputs->getInputs())
            uids.push_back(tweak->getUid());
        EXPECT_EQ(uids, c.tweaks);
        expectInStep(true);
        undoOne();
        expectInStep(true);
    }
}

TEST_F(LazyInputsTest, LongListsAreMirroredFromTheirArrayOrTheirLinks)
{
    // The uids of the tweaks and of the entries as the list's links give
    // them, against those of the followed controller and of a controller
    // made now.
    const auto uidsOf = [](const auto& controllers) {
        std::vector<std::uint32_t> uids;
        for (const auto* controller : controllers)
            uids.push_back(controller->getUid());
        return uids;
    };
    const auto expectMirrors = [&](const char* step, bool followed) {
        SCOPED_TRACE(step);
        std::vector<std::uint32_t> tweakUids;
        std::vector<std::uint32_t> entryUids;
        for (auto it = graph->paramInputs.begin(); it != graph->paramInputs.end(); ++it) {
            const auto* data = static_cast<const ParamInput*>(*it);
            if (data->isConnectable.value())
                entryUids.push_back(data->uid.value());
            else if (data->type.value() != 1u)
                tweakUids.push_back(data->uid.value());
        }
        InputsController fresh{InputsController::InputsBox(&graph->paramInputs)};
        EXPECT_EQ(uidsOf(fresh.getInputs()), tweakUids);
        EXPECT_EQ(uidsOf(fresh.getEntryInputs()), entryUids);
        if (followed) {
            EXPECT_EQ(uidsOf(inputs->getInputs()), tweakUids);
            EXPECT_EQ(uidsOf(inputs->getEntryInputs()), entryUids);
            expectInStep(true);
        }
    };
    std::uint32_t nextUid = 500;
    const auto newInput = [&nextUid] {
        const std::uint32_t uid = nextUid++;
        return newInputOfKind(uid, "TENT"[uid % 4]);
    };
    const auto hasArray = [this] { return graph->paramInputs.recordedChildArray() != nullptr; };

    edit([&](Ptv::Data::ModificationContext& context) {
        for (int i = 0; i < 30; ++i)
            graph->paramInputs.pushBack(context, newInput());
        return true;
    });
    EXPECT_TRUE(hasArray());
    expectMirrors("appended past the array's length", true);
    edit([&](Ptv::Data::ModificationContext& context) {
        for (std::size_t at = 10; at < 13; ++at)
            graph->paramInputs.insert(context, at, newInput());
        return true;
    });
    EXPECT_FALSE(hasArray());
    expectMirrors("inserted in the middle", true);
    edit([&](Ptv::Data::ModificationContext& context) {
        for (int i = 0; i < 5; ++i)
            graph->paramInputs.pushBack(context, newInput());
        return true;
    });
    EXPECT_FALSE(hasArray());
    expectMirrors("appended without the array", true);
    (void)graph->paramInputs.childArray();
    edit([&](Ptv::Data::ModificationContext& context) {
        graph->paramInputs.eraseRange(context, graph->paramInputs.size() - 2, 2);
        for (int i = 0; i < 4; ++i)
            graph->paramInputs.pushBack(context, newInput());
        graph->paramInputs.move(context, 3, 20);
        graph->paramInputs.insert(context, 1, newInput());
        return true;
    });
    expectMirrors("mixed edit", true);
    while (!done.empty()) {
        undoOne();
        expectMirrors("undone", true);
    }
    while (!undone.empty()) {
        redoOne();
        expectMirrors("redone", true);
    }

    // Changes without history are not announced, so only a controller made
    // afterwards sees them.
    for (int i = 0; i < 10; ++i)
        graph->paramInputs.pushBackNoHistory(newInput());
    expectMirrors("appended without history", false);
    (void)graph->paramInputs.childArray();
    for (int i = 0; i < 10; ++i)
        graph->paramInputs.pushBackNoHistory(newInput());
    EXPECT_TRUE(hasArray());
    expectMirrors("appended without history to the array", false);
    graph->paramInputs.eraseNoHistory(std::prev(graph->paramInputs.end()));
    expectMirrors("last erased without history", false);
    graph->paramInputs.insertNoHistory(2, newInput());
    EXPECT_FALSE(hasArray());
    expectMirrors("inserted without history", false);
}

// A heard tweak announces each change of its default value at the moment and
// in the order the signal of its controller does: here a controller of a
// second mirror connected right after the tweak is heard, so that every
// announcement of the list is directly followed by the controller's. That
// holds for edits of several inputs at once, insertions, removals undone,
// undo and redo, while the tweak controllers of the list stay unmade. A tweak
// not heard announces nothing.
TEST_F(LazyInputsTest, HeardDefaultValuesAreAnnouncedWhenTheControllersSignalsAre)
{
    edit([&](Ptv::Data::ModificationContext& context) {
        graph->paramInputs.pushBack(context, newInputOfKind(51, 'T'));
        graph->paramInputs.pushBack(context, newInputOfKind(52, 'T'));
        return true;
    });
    ASSERT_EQ(inputs->getInputCount(), 4); // amount, flag, 51, 52

    InputsController other{InputsController::InputsBox(&graph->paramInputs)};
    std::vector<std::string> log;
    std::vector<boost::signals2::scoped_connection> connections;
    connections.emplace_back(inputs->tweakDefaultValueChanged.connect(
        [&log](std::uint32_t uid) { log.push_back("list " + std::to_string(uid)); }));
    const auto hear = [&](unsigned int index) {
        inputs->hearDefaultValue(index);
        TweakInputController* tweak = other.getInput(index);
        ASSERT_NE(tweak, nullptr);
        const std::uint32_t uid = tweak->getUid();
        connections.emplace_back(tweak->defaultValueChanged.connect(
            [&log, uid](const boost::any&) { log.push_back("controller " + std::to_string(uid)); }));
    };
    hear(0);
    hear(2);
    inputs->hearDefaultValue(2); // heard once only
    inputs->hearDefaultValue(9); // outside the list
    // Inserted inputs are heard once both mirrors hold them (the second one
    // hears of the insertion last).
    connections.emplace_back(other.inputInserted.connect([&](unsigned int index) { hear(index); }));

    const auto inputWithUid = [this](std::uint32_t uid) -> ParamInput* {
        for (Ptv::Data::BaseObject* child : graph->paramInputs) {
            auto* input = static_cast<ParamInput*>(child);
            if (input->uid.value() == uid)
                return input;
        }
        return nullptr;
    };
    const auto setDefaults = [&](const std::vector<std::uint32_t>& uids, float value) {
        return [&inputWithUid, uids, value](Ptv::Data::ModificationContext& context) {
            for (std::uint32_t uid : uids) {
                ParamInput* input = inputWithUid(uid);
                if (!input || !DataController::setConstantValue(context, *input, Ptv::Data::Vec<float, 1>(value)))
                    return false;
            }
            return true;
        };
    };
    // The list's announcements, each followed by the controller's for the
    // same input.
    const auto announced = [&log]() {
        std::vector<std::string> list;
        for (std::size_t i = 0; i < log.size(); i += 2) {
            const std::string uid = log[i].substr(log[i].find(' ') + 1);
            EXPECT_EQ(log[i], "list " + uid) << "announcement " << i;
            if (i + 1 < log.size()) {
                EXPECT_EQ(log[i + 1], "controller " + uid) << "announcement " << i;
            } else {
                ADD_FAILURE() << "the list's announcement of " << uid << " has no controller's after it";
            }
            list.push_back(uid);
        }
        log.clear();
        return list;
    };
    using Uids = std::vector<std::string>;

    // 51 and 52 get their first value: undoing takes the value away, which
    // a controller does not announce either.
    edit(setDefaults({52, 51, 31}, 0.25f));
    EXPECT_EQ(announced(), (Uids{"51", "31"})) << "52 is not heard";
    undoOne();
    EXPECT_EQ(announced(), (Uids{"31"}));
    redoOne();
    EXPECT_EQ(announced(), (Uids{"51", "31"}));
    edit(setDefaults({31, 51}, 0.5f));
    EXPECT_EQ(announced(), (Uids{"31", "51"}));
    undoOne();
    EXPECT_EQ(announced(), (Uids{"51", "31"})) << "undone in reverse order";

    // An input inserted and given a value in one edit is heard from its
    // insertion on, as a controller connected then would be.
    edit([&](Ptv::Data::ModificationContext& context) {
        graph->paramInputs.insert(context, 0, newInputOfKind(53, 'T'));
        return setDefaults({53, 31}, 0.75f)(context);
    });
    EXPECT_EQ(announced(), (Uids{"31"}));
    edit(setDefaults({31, 53}, 0.5f));
    EXPECT_EQ(announced(), (Uids{"31", "53"}));

    // Removed and brought back by the undo: heard once again.
    edit([&](Ptv::Data::ModificationContext& context) {
        return graph->paramInputs.eraseObject(context, inputWithUid(31));
    });
    EXPECT_TRUE(announced().empty());
    undoOne();
    EXPECT_TRUE(announced().empty());
    edit(setDefaults({31}, 1.f));
    EXPECT_EQ(announced(), (Uids{"31"}));

    for (unsigned int i = 0; i < unsigned(inputs->getInputCount()); ++i)
        EXPECT_FALSE(inputs->isInputControllerMade(i)) << "tweak " << i;

    // Once asked for, the controller hears for the list, its signals in the
    // order they keep when it listened from the start: the stored default,
    // then the value, whose first slot is the list's announcement.
    connections.clear();
    TweakInputController* amount = inputs->findInputByUid(31);
    ASSERT_NE(amount, nullptr);
    connections.emplace_back(inputs->tweakDefaultValueChanged.connect(
        [&log](std::uint32_t uid) { log.push_back("list " + std::to_string(uid)); }));
    connections.emplace_back(amount->defaultChanged.connect([&log] { log.push_back("default"); }));
    connections.emplace_back(amount->defaultValueChanged.connect([&log](const boost::any&) { log.push_back("value"); }));
    edit(setDefaults({31}, 2.f));
    EXPECT_EQ(log, (std::vector<std::string>{"default", "list 31", "value"}));
    log.clear();
    undoOne();
    EXPECT_EQ(log, (std::vector<std::string>{"default", "list 31", "value"}));
}

TEST_F(LazyInputsTest, AnEntryIsFoundByItsDataAlone)
{
    EntryInputController* img = inputs->findEntryInputWhere([](const ParamInput& input) { return input.type.value() == 1; });
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getUid(), 30u);
    EXPECT_EQ(inputs->getEntryInput(0), img);
    EXPECT_EQ(inputs->findEntryInputWhere([](const ParamInput& input) { return input.type.value() == 2; }), nullptr);
    EXPECT_FALSE(inputs->isInputControllerMade(0));
    EXPECT_FALSE(inputs->isInputControllerMade(7)) << "outside the list";
}
