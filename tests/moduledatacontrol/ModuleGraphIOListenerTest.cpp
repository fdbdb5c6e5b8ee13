// The graph IO listeners of a module graph controller: the records and the
// signals of insertions, removals, moves, renames and changes inside IOs,
// through undo and redo; slots that edit the list or close the listener
// while it announces a change.
#include "ModuleGraphFixture.h"

#include <functional>
#include <memory>
#include <string>

#include "mdldata/content/MDLAnnotation.h"
#include "support/MirrorSlotEdits.h"
#include "support/TestSupport.h"

using namespace ModuleGraphFixture;
using Zel::MDLData::Content::MDLInput;
using Zel::ModuleDataControl::ModuleGraphIOListener;

namespace {

/// The listener's signals as text, in emission order.
class SignalLog
{
public:
    // The lambdas capture `this` and have no context object, so the connections last as long as
    // the listener. The log therefore has to stay at its address, and outlive any signal it is
    // meant to hear.
    explicit SignalLog(ModuleGraphIOListener& listener)
    {
        using L = ModuleGraphIOListener;
        QObject::connect(&listener, &L::graphIOAddedTopPriority, [this](const L::GraphIO& io, std::size_t pos) {
            lines.append(QStringLiteral("top %1 %2").arg(name(io)).arg(pos));
        });
        QObject::connect(&listener, &L::graphIOAdded, [this](const L::GraphIO& io, std::size_t pos) {
            lines.append(QStringLiteral("added %1 %2").arg(name(io)).arg(pos));
        });
        QObject::connect(&listener, &L::graphIORemoved, [this](const L::GraphIO& io, std::size_t pos) {
            // The "!" marks a record that still has its node controller when its removal is
            // announced. Expected lines such as "removed D 3" therefore also check that the
            // controller was already cleared.
            lines.append(QStringLiteral("removed %1 %2%3").arg(name(io)).arg(pos).arg(io.nodeController ? "!" : ""));
        });
        QObject::connect(&listener, &L::graphIOMoved,
                         [this](const L::GraphIO& io, std::size_t from, std::size_t to) {
                             lines.append(QStringLiteral("moved %1 %2 %3").arg(name(io)).arg(from).arg(to));
                         });
        // Prints both the name stored in the record and the old name passed along, which shows
        // whether the record was updated before or after this signal.
        QObject::connect(&listener, &L::graphIORenamed, [this](const L::GraphIO& io, std::string oldName) {
            lines.append(QStringLiteral("renamed %1 from %2")
                             .arg(QString::fromStdString(io.name), QString::fromStdString(oldName)));
        });
        QObject::connect(&listener, &L::graphIOChanged, [this](const L::GraphIO& io) {
            lines.append(QStringLiteral("changed %1").arg(name(io)));
        });
        // Closes the announcements of a step: the expected sequences hold it once, at the end,
        // even when a step makes two insertions.
        QObject::connect(&listener, &L::graphIOListChanged, [this] { lines.append(QStringLiteral("list")); });
    }

    // Empties the log as it reads it, so each comparison covers only the signals since the
    // previous call.
    QStringList take()
    {
        QStringList result = lines;
        lines.clear();
        return result;
    }

    QStringList lines;

private:
    // Uses the name stored in the record, not `currentName()`, so the log shows what the listener
    // held at the moment of the signal.
    static QString name(const ModuleGraphIOListener::GraphIO& io) { return QString::fromStdString(io.name); }
};

class ModuleGraphIOListenerTest : public ModuleGraphTest
{
protected:
    ModuleGraphIOListenerTest()
    {
        // Nodes 1 to 3 each get an input and node 4 only the output. This leaves node 4 free for
        // inputs that tests add later, and makes it a uid the inputs listener does not find at
        // first.
        addNodes({1, 2, 3, 4});
        addInput(1, "A");
        addInput(2, "B");
        addInput(3, "C");
        addOutput(4, "out");
    }

    QStringList inputNames()
    {
        // Goes through the listener's records, so comparing the result with the data shows whether
        // both have the same order.
        QStringList names;
        for (const auto& record : controller()->getInputsListener().graphIOs())
            names.append(QString::fromStdString(record.currentName()));
        return names;
    }

    MDLInput* newInput(std::uint32_t uid, const std::string& identifier)
    {
        // The input belongs to no list yet, so its fields can be set without a context; the caller
        // inserts it within an edit.
        auto* input = new MDLInput();
        input->nodeUid.setValueNoHistory(uid);
        input->identifier.setValueNoHistory(identifier);
        return input;
    }
};

} // namespace

// Each step is run, undone, redone and undone again. The last undo brings the list back to A, B,
// C, which the next step's positions depend on.
TEST_F(ModuleGraphIOListenerTest, RecordsFollowTheListWithTheirSignals)
{
    TestGraphController* graphController = controller();
    ModuleGraphIOListener& inputs = graphController->getInputsListener();
    SignalLog log(inputs);
    // Listens to the other side of the graph: edits of inputs must leave it silent.
    SignalLog outputs(graphController->getOutputsListener());
    EXPECT_EQ(inputNames(), (QStringList{"A", "B", "C"}));
    for (const auto& record : inputs.graphIOs())
        ASSERT_NE(record.nodeController, nullptr);

    // `signals` holds for the first run and for the redo, `undoSignals` for the undo, and `names`
    // is the list after the run. In the moves the second number is the final position: moving A
    // from 0 to 2 gives B, C, A.
    const struct
    {
        const char* what;
        std::function<void()> run;
        QStringList signals;
        QStringList names;
        QStringList undoSignals;
    } steps[] = {
        {"expose",
         [&] { edit([&](Ptv::Data::ModificationContext& c) { graph->inputs.pushBack(c, newInput(4, "D")); }); },
         {"top D 3", "added D 3", "list"},
         {"A", "B", "C", "D"},
         {"removed D 3", "list"}},
        {"two in one",
         [&] {
             // E at 0 gives E, A, B, C, and F at 2 then gives E, A, F, B, C. The undo announces E
             // first, so F is reported at 1 instead of 2: each position is the one valid once the
             // earlier removals are done.
             edit([&](Ptv::Data::ModificationContext& c) {
                 graph->inputs.insert(c, 0, newInput(4, "E"));
                 graph->inputs.insert(c, 2, newInput(4, "F"));
             });
         },
         {"top E 0", "added E 0", "top F 2", "added F 2", "list"},
         {"E", "A", "F", "B", "C"},
         {"removed E 0", "removed F 1", "list"}},
        {"remove the middle one",
         [&] { edit([&](Ptv::Data::ModificationContext& c) { graph->inputs.eraseRange(c, 1, 1); }); },
         {"removed B 1", "list"},
         {"A", "C"},
         {"top B 1", "added B 1", "list"}},
        {"move 0 to 2", [&] { inputs.moveGraphIO(0, 2); }, {"moved A 0 2", "list"}, {"B", "C", "A"}, {"moved A 2 0", "list"}},
        {"move 2 to 0", [&] { inputs.moveGraphIO(2, 0); }, {"moved C 2 0", "list"}, {"C", "A", "B"}, {"moved C 0 2", "list"}},
        {"rename",
         [&] {
             // The rename signal comes while the record still holds the old name, hence "renamed B
             // from B". The new name is in place by the change signal that follows, "changed Z".
             edit([&](Ptv::Data::ModificationContext& c) { graph->inputs.itemAt(1)->identifier.setValue(c, "Z"); });
         },
         {"renamed B from B", "changed Z", "list"},
         {"A", "Z", "C"},
         {"renamed Z from Z", "changed B", "list"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        services.executed.clear();
        step.run();
        EXPECT_EQ(log.take(), step.signals);
        EXPECT_EQ(inputNames(), step.names);
        // Checked at every step, which also empties the log for the next one.
        EXPECT_TRUE(outputs.take().isEmpty());
        ASSERT_TRUE(undo());
        EXPECT_EQ(log.take(), step.undoSignals);
        EXPECT_EQ(inputNames(), (QStringList{"A", "B", "C"}));
        ASSERT_TRUE(redo());
        // A redo has to announce exactly what the first run did.
        EXPECT_EQ(log.take(), step.signals);
        EXPECT_EQ(inputNames(), step.names);
        ASSERT_TRUE(undo());
        // This undo's signals were compared above already. They are dropped so that they don't
        // turn up in the next step's comparison.
        log.take();
    }
}

TEST_F(ModuleGraphIOListenerTest, MovesOutsideTheListChangeNothing)
{
    ModuleGraphIOListener& inputs = controller()->getInputsListener();
    SignalLog log(inputs);
    const std::size_t huge = std::size_t(1) << 32; // wraps onto 0 in 32 bits
    // Covers equal positions, a source past the end, a target past the end, and the two huge
    // values. Cut down to 32 bits, both huge pairs would become 0 and 2, a valid move of A, so the
    // range has to be checked at full width.
    for (const auto& [from, to] : {std::pair<std::size_t, std::size_t>{1, 1}, {5, 0}, {0, 5}, {huge, 2}, {0, huge + 2}}) {
        inputs.moveGraphIO(from, to);
        EXPECT_TRUE(log.take().isEmpty()) << from << " " << to;
        EXPECT_EQ(inputNames(), (QStringList{"A", "B", "C"}));
    }
    // A refused move must not leave even an empty command behind, as that would be an undo step
    // without effect.
    EXPECT_TRUE(services.executed.isEmpty());
}

TEST_F(ModuleGraphIOListenerTest, ChangesInsideAnIOAreMatchedByNodeUid)
{
    TestGraphController* graphController = controller();
    SignalLog inputs(graphController->getInputsListener());
    SignalLog outputs(graphController->getOutputsListener());

    // An annotation of the output: only the outputs listener hears it.
    edit([&](Ptv::Data::ModificationContext& c) {
        graph->outputs.itemAt(0)->annotations.pushBack(c, new Zel::MDLData::Content::MDLAnnotation());
    });
    // The change is passed on as one of the IO itself, although it happened in a list inside it.
    EXPECT_EQ(outputs.take(), (QStringList{"changed out", "list"}));
    EXPECT_TRUE(inputs.take().isEmpty());

    // After its node uid names no controller's node, the IO is not found.
    edit([&](Ptv::Data::ModificationContext& c) { graph->inputs.itemAt(0)->nodeUid.setValue(c, 99); });
    // No node has uid 99, so neither a rename nor a change can be tied to a record, and only the
    // general signal is left.
    EXPECT_EQ(inputs.take(), (QStringList{"list"}));
    edit([&](Ptv::Data::ModificationContext& c) { graph->inputs.itemAt(0)->identifier.setValue(c, "Q"); });
    // The same holds for a later rename: with the uid still at 99, no "renamed" line appears.
    EXPECT_EQ(inputs.take(), (QStringList{"list"}));
}

TEST_F(ModuleGraphIOListenerTest, FindsRecordsByNameAndNodeUid)
{
    TestGraphController* graphController = controller();
    const ModuleGraphIOListener& inputs = graphController->getInputsListener();
    ASSERT_NE(inputs.findGraphIOByName("B"), nullptr);
    EXPECT_EQ(inputs.findGraphIOByName("B")->nodeController->getNodeUid(), 2u);
    // Names are matched with their case.
    EXPECT_EQ(inputs.findGraphIOByName("b"), nullptr);
    ASSERT_NE(inputs.findGraphIOByNodeUid(3), nullptr);
    EXPECT_EQ(inputs.findGraphIOByNodeUid(3)->currentName(), "C");
    // Node 4 exists but is exposed as an output only, so the inputs listener has no record for it.
    EXPECT_EQ(inputs.findGraphIOByNodeUid(4), nullptr);
    // The lookup returns a more general controller type, while the entry getters are called with a
    // `ModuleNodeController`.
    auto* node4 = dynamic_cast<ModuleNodeController*>(graphController->findNodeController(4));
    ASSERT_NE(graphController->getGraphOutputEntry(node4), nullptr);
    EXPECT_EQ(graphController->getGraphInputEntry(node4), nullptr);

    // A detached IO is dead: not found by name.
    edit([&](Ptv::Data::ModificationContext& c) { graph->inputs.eraseRange(c, 1, 1); });
    EXPECT_EQ(inputs.findGraphIOByName("B"), nullptr);
}

TEST_F(ModuleGraphIOListenerTest, RecordsFollowNodeControllersThatComeAndGo)
{
    TestGraphController* graphController = controller();
    const ModuleGraphIOListener& inputs = graphController->getInputsListener();
    // An input whose node comes later: its record gets the node's controller
    // when the node arrives, and loses it when the node goes again without
    // a context (undo).
    edit([&](Ptv::Data::ModificationContext& c) { graph->inputs.pushBack(c, newInput(5, "late")); });
    ASSERT_NE(inputs.findGraphIOByName("late"), nullptr);
    // The record exists from the moment the input does, even with no node to point to, so code
    // that walks the records has to allow for a null controller.
    EXPECT_EQ(inputs.findGraphIOByName("late")->nodeController, nullptr);
    edit([&](Ptv::Data::ModificationContext& c) {
        auto* node = new MDLGraphNode();
        // The uid is set before the node enters the graph, so it can be matched with the waiting
        // input on arrival.
        node->uid.setValueNoHistory(5);
        graph->nodes.pushBack(c, node);
    });
    ASSERT_NE(inputs.findGraphIOByNodeUid(5), nullptr);
    EXPECT_EQ(inputs.findGraphIOByNodeUid(5)->currentName(), "late");
    ASSERT_TRUE(undo());
    EXPECT_EQ(graphController->findNodeController(5), nullptr);
    // The input still carries uid 5, yet it is not found: the lookup by uid needs a record with a
    // controller, whereas the lookup by name works without one.
    EXPECT_EQ(inputs.findGraphIOByNodeUid(5), nullptr);
    ASSERT_NE(inputs.findGraphIOByName("late"), nullptr);
    EXPECT_EQ(inputs.findGraphIOByName("late")->nodeController, nullptr);
    ASSERT_TRUE(redo());
    ASSERT_NE(inputs.findGraphIOByNodeUid(5), nullptr);
}

TEST_F(ModuleGraphIOListenerTest, MixedEditsOfOneStepKeepTheRecordsInStepThroughUndoAndRedo)
{
    ModuleGraphIOListener& inputs = controller()->getInputsListener();
    // Reads the names from the graph data without the listener, as the reference for the records.
    const auto dataNames = [&] {
        QStringList names;
        for (const auto* input : graph->inputs.items())
            names.append(QString::fromStdString(input->identifier.value()));
        return names;
    };
    // An insertion, a removal and a move of the same list in one step.
    edit([&](Ptv::Data::ModificationContext& c) {
        // Positions refer to the list as the previous line left it. The insertion gives E, A, B,
        // C; erasing index 2 removes B and leaves E, A, C; the move takes index 2 by an offset of
        // -2, not to a target index, and gives C, E, A.
        graph->inputs.insert(c, 0, newInput(4, "E"));
        graph->inputs.eraseRange(c, 2, 1);
        graph->inputs.move(c, 2, -2);
    });
    EXPECT_EQ(dataNames(), (QStringList{"C", "E", "A"}));
    EXPECT_EQ(inputNames(), dataNames());
    ASSERT_TRUE(undo());
    EXPECT_EQ(dataNames(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(inputNames(), dataNames());
    ASSERT_TRUE(redo());
    EXPECT_EQ(inputNames(), dataNames());
    // The stored name and the one read from the IO must agree too, since signals and `describe`
    // use the stored one.
    for (const auto& record : inputs.graphIOs())
        EXPECT_EQ(record.name, record.currentName());
}

namespace {

// The parameter is an index into the shared list of slot actions. Tests declared with TEST_F on
// this fixture have no parameter and must not call `GetParam()`.
class ModuleGraphIOListenerSlotsTest : public ModuleGraphIOListenerTest, public testing::WithParamInterface<std::size_t>
{
protected:
    /// The records of a listener of the graph's inputs: name, and the uid
    /// of the node controller it has ("-" for none).
    static QStringList describe(const ModuleGraphIOListener& listener)
    {
        // Takes the stored name on purpose: a record that missed a rename then differs from a
        // freshly built one.
        QStringList lines;
        for (const auto& record : listener.graphIOs()) {
            lines.append(QString::fromStdString(record.name) + QLatin1Char(' ') +
                         (record.nodeController ? QString::number(record.nodeController->getNodeUid())
                                                : QStringLiteral("-")));
        }
        return lines;
    }

    QStringList dataNames() const
    {
        QStringList names;
        for (const auto* input : graph->inputs.items())
            names.append(QString::fromStdString(input->identifier.value()));
        return names;
    }

    MDLInput* inputNamed(const std::string& identifier) const
    {
        // Returns the first match, or null when a slot or an undo has already taken the input out.
        for (auto* input : graph->inputs.items()) {
            if (input->identifier.value() == identifier)
                return input;
        }
        return nullptr;
    }

    /// The listener follows the list, as one attached afterwards does.
    void expectInStep(const ModuleGraphIOListener& listener, const char* step)
    {
        // Two checks: the order of the records against the data, then their stored names and
        // controllers against a new listener that has seen none of the edits. The second catches a
        // stale record whose position is right.
        SCOPED_TRACE(step);
        QStringList names;
        for (const auto& record : listener.graphIOs())
            names.append(QString::fromStdString(record.currentName()));
        EXPECT_EQ(names, dataNames());
        ModuleGraphIOListener rebuilt;
        rebuilt.attachToInputs(controller());
        EXPECT_EQ(describe(listener), describe(rebuilt));
    }

    // Does the same as `edit` under another command name, so the command being tested can be told
    // apart from those that slots run meanwhile.
    void step(const std::function<void(Ptv::Data::ModificationContext&)>& function)
    {
        services.modifier->executeModification(
            [function](Ptv::Data::ModificationContext& context) {
                function(context);
                return true;
            },
            QStringLiteral("Step"));
    }
};

} // namespace

// Two inputs come in with one command; a slot of the first announcement
// edits the list, during the command, its undo and its redo.
TEST_P(ModuleGraphIOListenerSlotsTest, TheRecordsFollowEditsOfSlotsDuringTheReplay)
{
    const TestSupport::MirrorSlotEdit& test = TestSupport::mirrorListenerActions().at(GetParam());
    SCOPED_TRACE(test.name);
    // A listener of the test's own, attached besides the one the controller has.
    ModuleGraphIOListener listener;
    listener.attachToInputs(controller());
    bool fired = false;
    int made = 0;
    const auto act = [&](const ModuleGraphIOListener::GraphIO& io, std::size_t) {
        // Copied because `io` is a reference that may not survive the edits made below.
        const std::string name = io.name;
        // Reacts once, and only to the inputs named n1, n2 or n3; those named x1, x2 and so on
        // come from the slot edits. The test for an empty name has to come before `front()`, which
        // needs at least one character.
        if (fired || name.empty() || name.front() != 'n')
            return;
        // Set before the edit, because the edit can announce again and re-enter this slot, which
        // would otherwise edit without end.
        fired = true;
        const auto again = [&] {
            edit([this](Ptv::Data::ModificationContext& context) { graph->inputs.insert(context, 1, newInput(4, "n3")); });
        };
        TestSupport::mirrorSlotAct(test, again, [&] {
            edit([&](Ptv::Data::ModificationContext& context) {
                // The input is looked up inside the edit, when the list is in its current state,
                // and the counter gives every input made here a name of its own.
                test.edit(graph->inputs, context, inputNamed(name),
                          [this, &made] { return newInput(4, "x" + std::to_string(++made)); });
            });
        });
    };
    // The step itself only inserts, so a removal slot gets its turn when an insertion is taken
    // back.
    if (test.onRemoval)
        QObject::connect(&listener, &ModuleGraphIOListener::graphIORemoved, act);
    else
        QObject::connect(&listener, &ModuleGraphIOListener::graphIOAdded, act);

    TestSupport::runMirrorStep(test, [&] {
        step([this](Ptv::Data::ModificationContext& context) {
            // Gives A, n1, n2, B, C in one command, so that a slot can edit the list with the
            // second input still part of the same change.
            graph->inputs.insert(context, 1, newInput(4, "n1"));
            graph->inputs.insert(context, 2, newInput(4, "n2"));
        });
    });
    // Only the "Step" command is handed over; edits made by the slot are named "edit" and stay out
    // of this selection.
    TestSupport::expectInStepThroughUndoAndRedo(services.commandsNamed(QStringLiteral("Step")), test, fired,
                                                [&](const char* step) { expectInStep(listener, step); });
}

// The range excludes its end, so it runs over every index of the list and picks up added actions
// by itself.
INSTANTIATE_TEST_SUITE_P(Slots, ModuleGraphIOListenerSlotsTest,
                         testing::Range<std::size_t>(0, TestSupport::mirrorListenerActions().size()),
                         TestSupport::mirrorSlotEditName);

// A slot that ends the listener while it announces (the graph's controller
// closing) stops it at once: nothing more is announced, the edit stays
// whole.
TEST_F(ModuleGraphIOListenerSlotsTest, ASlotMayEndTheListenerWhileItAnnounces)
{
    using L = ModuleGraphIOListener;
    // `listen` connects the ending slot to one signal, `edit` is the change, and `names` is the
    // data afterwards. Every edit touches two inputs, so a listener that carried on would have a
    // second announcement to make.
    const struct
    {
        const char* name;
        std::function<void(L&, const std::function<void()>&)> listen;
        std::function<void(Ptv::Data::ModificationContext&)> edit;
        QStringList names;
    } cases[] = {
        {"first announcement of an insertion",
         [](L& l, const std::function<void()>& end) {
             // This signal precedes `graphIOAdded`, so ending the listener here must also suppress
             // that signal for the same input.
             QObject::connect(&l, &L::graphIOAddedTopPriority, end);
         },
         [this](Ptv::Data::ModificationContext& c) {
             graph->inputs.pushBack(c, newInput(4, "D"));
             graph->inputs.pushBack(c, newInput(4, "E"));
         },
         {"A", "B", "C", "D", "E"}},
        {"removal",
         [](L& l, const std::function<void()>& end) { QObject::connect(&l, &L::graphIORemoved, end); },
         [this](Ptv::Data::ModificationContext& c) { graph->inputs.eraseRange(c, 0, 2); },
         {"C"}},
        {"renaming",
         [](L& l, const std::function<void()>& end) { QObject::connect(&l, &L::graphIORenamed, end); },
         [this](Ptv::Data::ModificationContext& c) {
             graph->inputs.itemAt(0)->identifier.setValue(c, "P");
             graph->inputs.itemAt(1)->identifier.setValue(c, "Q");
         },
         {"P", "Q", "C"}},
        {"change inside an input",
         [](L& l, const std::function<void()>& end) { QObject::connect(&l, &L::graphIOChanged, end); },
         [this](Ptv::Data::ModificationContext& c) {
             graph->inputs.itemAt(0)->annotations.pushBack(c, new Zel::MDLData::Content::MDLAnnotation());
             graph->inputs.itemAt(1)->annotations.pushBack(c, new Zel::MDLData::Content::MDLAnnotation());
         },
         {"A", "B", "C"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        services.executed.clear();
        // Held by a pointer so that the slot can destroy the listener in the middle of its own
        // signal.
        auto listener = std::make_unique<L>();
        listener->attachToInputs(controller());
        int heard = 0;
        // Both signals would come after the one that ends the listener, so either of them raising
        // the count means it went on announcing.
        QObject::connect(listener.get(), &L::graphIOAdded, [&heard] { ++heard; });
        QObject::connect(listener.get(), &L::graphIOListChanged, [&heard] { ++heard; });
        int ended = 0;
        // The sender is deleted while it emits, so the listener may not touch its own members once
        // the signal returns. The lambda refers to `ended` and `listener`, which both outlive the
        // connection.
        test.listen(*listener, [&] {
            ++ended;
            listener.reset();
        });
        step(test.edit);
        EXPECT_EQ(listener, nullptr);
        // Exactly one: the slot was reached, and the second input's change was not announced.
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(heard, 0);
        // The data must hold both changes, although the listener went away after announcing the
        // first.
        EXPECT_EQ(dataNames(), test.names);
        // Brings the graph back to A, B, C for the next case, with this case's listener already
        // gone.
        ASSERT_TRUE(undo());
    }
}
