// The graph inputs controller and the identifier rule of new inputs.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../graph/GraphControllerFixture.h"
#include "InputsTestGraph.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Option.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/Type.h"
#include "mvxdatacontrol/content/ParamInputStruct.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputIdentifier.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/TweakInputController.h"
#include "support/EmitterRowSlotEdits.h"
#include "support/MirrorSlotEdits.h"
#include "support/TestSupport.h"

using namespace GraphTest;
using namespace InputsTest;
using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::ParamInput;

namespace {

// Fixture for one loaded graph whose list starts as amount (uid 31, tweak), img (30, entry), flag
// (32, tweak) and plain (33, no controller). An index into the tweaks or entries therefore differs
// from the list position: flag is tweak 1 but stands at list position 2. Most expected values
// below rest on this start.
class InputsControllerTest : public GraphFixture
{
protected:
    // The graph has to be loaded before listen() runs, since listen() asks the graph controller
    // for its inputs controller.
    void SetUp() override
    {
        load(packageAround("inputs", inputsContent));
        listen();
    }

    /// Takes the graph controller's inputs controller (again, after the
    /// controller was rebuilt) and records what it announces.
    void listen()
    {
        // The pointer is borrowed from the graph controller and goes stale when that one is
        // rebuilt, which is why a test that goes on after such a rebuild calls listen() again. The
        // slots of the former controller are not carried over. The assertion leaves this helper
        // alone, so a failure here leaves nothing connected.
        inputs = controller()->getInputsController();
        ASSERT_NE(inputs, nullptr);
        // Announcements are written down as short texts in the order they arrive: "+2" is a tweak
        // inserted at tweak index 2, "-0" one removed, "0>1" one moved, and "e+" and "e-" stand
        // for entries. Moves of entries are not recorded here.
        inputs->inputInserted.connect([this](unsigned int i) { heard.push_back("+" + std::to_string(i)); });
        inputs->inputRemoved.connect([this](unsigned int i) { heard.push_back("-" + std::to_string(i)); });
        inputs->inputMoved.connect(
            [this](unsigned int a, unsigned int b) { heard.push_back(std::to_string(a) + ">" + std::to_string(b)); });
        inputs->entryInputInserted.connect([this](unsigned int i) { heard.push_back("e+" + std::to_string(i)); });
        inputs->entryInputRemoved.connect([this](unsigned int i) { heard.push_back("e-" + std::to_string(i)); });
        inputs->inputsChanged.connect([this] { heard.push_back("changed"); });
    }

    // Runs the change as one command, so everything it does to the list is undone and redone as a
    // single step.
    bool edit(const GraphEdits::Edit& change) { return GraphEdits::run(change, QStringLiteral("Test Edit")); }
    std::vector<std::string> tweakIdentifiers() const
    {
        std::vector<std::string> result;
        for (TweakInputController* tweak : inputs->getInputs())
            result.push_back(tweak->getIdentifierStdString());
        return result;
    }
    // Looks in the data, not in the controllers, so it also finds an input that has no controller,
    // such as 33. Gives null when no input has the uid; a removed input is not found until its
    // removal is undone.
    ParamInput* input(std::uint32_t uid) const
    {
        for (Ptv::Data::BaseObject* child : graph->paramInputs) {
            if (static_cast<ParamInput*>(child)->uid.value() == uid)
                return static_cast<ParamInput*>(child);
        }
        return nullptr;
    }
    // Asks for a free identifier against the whole list, with "input" as the name to use for an
    // empty text. Nothing is added, so repeated calls with the same text give the same answer.
    QString unique(const QString& text) const
    {
        return getUniqueInputIdentifier(text, QStringLiteral("input"),
                                        Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<ParamInput>>(&graph->paramInputs));
    }
    void addInput(const char* identifier, unsigned type = 256)
    {
        // The new input is filled in before it enters the list, so the insertion is the one change
        // that takes the context. Its uid follows from the size: with the four starting inputs the
        // first added one gets 904, the next 905. A removal between two calls could give the same
        // uid twice.
        edit([&](Ptv::Data::ModificationContext& context) {
            auto* added = new ParamInput;
            added->identifier.setValueNoHistory(identifier);
            added->uid.setValueNoHistory(900 + std::uint32_t(graph->paramInputs.size()));
            added->type.setValueNoHistory(type);
            graph->paramInputs.pushBack(context, added);
            return true;
        });
    }

    InputsController* inputs = nullptr;
    // Grows over the whole test. A test that checks a later edit clears it first, otherwise the
    // texts of earlier edits stand in front.
    std::vector<std::string> heard;
};

} // namespace

// Checks the sorting of the starting list, then inserts one input of each kind and removes the one
// without a controller, comparing what is announced with the index inside the kind's own list.
TEST_F(InputsControllerTest, InputsAreSortedIntoTweakAndEntryLists)
{
    EXPECT_EQ(tweakIdentifiers(), (std::vector<std::string>{"amount", "flag"}));
    ASSERT_EQ(inputs->getEntryInputCount(), 1);
    EXPECT_EQ(inputs->getEntryInput(0)->getUid(), 30u);
    EXPECT_EQ(inputs->findInputByUid(32), inputs->getInput(1));
    EXPECT_EQ(inputs->findInputByIdentifier("flag"), inputs->getInput(1));
    EXPECT_EQ(inputs->findInputByIdentifierText(QStringLiteral("FLAG")), nullptr);
    EXPECT_EQ(inputs->findEntryInputByIdentifier("img"), inputs->getEntryInput(0));
    EXPECT_EQ(inputs->findInputByUid(33), nullptr) << "a colour input that is not connectable has no controller";

    // A float inserted at list position 1 is the second tweak.
    edit([&](Ptv::Data::ModificationContext& context) {
        auto* added = new ParamInput;
        added->identifier.setValueNoHistory("second");
        added->uid.setValueNoHistory(40);
        added->type.setValueNoHistory(256u);
        // Position 1 lies between amount and img. One tweak stands before it, so it is announced
        // as "+1"; the entry behind it keeps its entry index 0.
        graph->paramInputs.insert(context, 1, added);
        return true;
    });
    EXPECT_EQ(heard, (std::vector<std::string>{"+1", "changed"}));
    EXPECT_EQ(tweakIdentifiers(), (std::vector<std::string>{"amount", "second", "flag"}));

    // A connectable float is an entry.
    heard.clear();
    edit([&](Ptv::Data::ModificationContext& context) {
        auto* added = new ParamInput;
        added->identifier.setValueNoHistory("linked");
        added->uid.setValueNoHistory(41);
        added->type.setValueNoHistory(256u);
        // The type is 256, the same as that of a tweak, so the connectable flag alone decides that
        // this input is an entry. It comes after img in the list, hence "e+1".
        added->isConnectable.setValueNoHistory(true);
        graph->paramInputs.pushBack(context, added);
        return true;
    });
    EXPECT_EQ(heard, (std::vector<std::string>{"e+1", "changed"}));

    // The input without controller moves and goes silently.
    heard.clear();
    edit([&](Ptv::Data::ModificationContext& context) {
        graph->paramInputs.eraseObject(context, input(33));
        return true;
    });
    EXPECT_EQ(heard, (std::vector<std::string>{"changed"}));
    // This check builds the graph controller afresh, so it comes last: afterwards the pointer in
    // inputs must not be used without another listen().
    expectInStepWithData();
}

// An input made connectable, or no longer, or given a type of another
// kind in place (as a record of its properties or its type controller does)
// moves to the list of its new kind, as a controller built afresh sorts it,
// and the change is announced; undone, it moves back.
TEST_F(InputsControllerTest, AnInputChangedInPlaceIsSortedIntoItsNewKind)
{
    struct Case
    {
        const char* name;
        std::uint32_t uid;
        std::function<void(Ptv::Data::ModificationContext&, ParamInput&)> change;
        std::vector<std::string> heard;
        std::vector<std::string> tweaks;
        std::vector<std::uint32_t> entries;
    };
    // The place in the new list follows from the list position. amount stands before img, so as an
    // entry it becomes number 0 and the removal from the tweaks is heard before the insertion. img
    // without its connection has no tweak type and ends up with no controller, so nothing follows
    // "e-0". plain has two tweaks before it and becomes tweak 2.
    const std::vector<Case> cases{
        {"a tweak made connectable", 31,
         [](Ptv::Data::ModificationContext& context, ParamInput& changed) { changed.isConnectable.setValue(context, true); },
         {"-0", "e+0", "changed"}, {"flag"}, {31, 30}},
        {"an entry made not connectable", 30,
         [](Ptv::Data::ModificationContext& context, ParamInput& changed) { changed.isConnectable.setValue(context, false); },
         {"e-0", "changed"}, {"amount", "flag"}, {}},
        {"an input without controller given a tweak's type", 33,
         [](Ptv::Data::ModificationContext& context, ParamInput& changed) { changed.type.setValue(context, 256u); },
         {"+2", "changed"}, {"amount", "flag", "plain"}, {30}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        heard.clear();
        ASSERT_NE(input(test.uid), nullptr);
        // The state before the edit is kept so that the undo can be compared with it, whichever
        // case is running.
        const std::vector<std::string> tweaksBefore = tweakIdentifiers();
        const unsigned entriesBefore = inputs->getEntryInputCount();
        ASSERT_TRUE(edit([&](Ptv::Data::ModificationContext& context) {
            test.change(context, *input(test.uid));
            return true;
        }));
        EXPECT_EQ(heard, test.heard);
        std::vector<std::uint32_t> entries;
        for (EntryInputController* entry : inputs->getEntryInputs())
            entries.push_back(entry->getUid());
        // Worked out from the data by the connectable flag alone, whatever the type, so the
        // controller's order is held against the list itself and not against a second controller.
        std::vector<std::uint32_t> expectedEntries;
        for (Ptv::Data::BaseObject* child : graph->paramInputs) {
            if (static_cast<ParamInput*>(child)->isConnectable.value())
                expectedEntries.push_back(static_cast<ParamInput*>(child)->uid.value());
        }
        EXPECT_EQ(entries, expectedEntries);
        ASSERT_TRUE(undo());
        EXPECT_EQ(tweakIdentifiers(), tweaksBefore);
        EXPECT_EQ(inputs->getEntryInputCount(), entriesBefore);
        ASSERT_TRUE(redo());
        EXPECT_EQ(inputs->getEntryInputCount(), unsigned(expectedEntries.size()));
        // Against a controller built afresh, which the next case listens to.
        expectInStepWithData();
        // The list goes back to its start before the next case, as each case counts on the four
        // starting inputs. Listening again comes last, because the check above has replaced the
        // controller and its connections.
        ASSERT_TRUE(undo());
        listen();
    }
}

TEST_F(InputsControllerTest, AddedTweaksGetUniqueIdentifiers)
{
    // Empty: "input", then "input_1" and "input_2".
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(inputs->addTweakInput(256, QString()), nullptr);
    // New tweaks go behind the existing ones, in the order of the calls. The empty text stands for
    // "input", which is free the first time; the second call finds it taken and gets the suffix 1,
    // the third finds both taken and gets 2.
    EXPECT_EQ(tweakIdentifiers(), (std::vector<std::string>{"amount", "flag", "input", "input_1", "input_2"}));
    EXPECT_EQ(services.commandsNamed(QStringLiteral("Add Input Tweak")).size(), 3);
    // The first of the three is announced at tweak index 2, behind amount and flag, although the
    // list holds two more inputs before it.
    EXPECT_EQ(heard.front(), "+2");

    // A type that is no value type adds nothing (it would have no tweak
    // controller to return).
    const std::size_t count = graph->paramInputs.size();
    // Type 1 without a connection is the kind that has no controller. The call gives null, and the
    // size and the command count below show that it is refused before a command is recorded, so no
    // empty undo step is left.
    EXPECT_EQ(inputs->addTweakInput(1, QStringLiteral("colour")), nullptr);
    EXPECT_EQ(graph->paramInputs.size(), count);
    EXPECT_EQ(services.commandsNamed(QStringLiteral("Add Input Tweak")).size(), 3);

    // The request for a taken name is not refused but changed, so a caller has to read the
    // identifier from the returned controller instead of using the one it passed.
    TweakInputController* added = inputs->addTweakInput(16, QStringLiteral("amount"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getIdentifierStdString(), "amount_1");
    EXPECT_EQ(added->getType(), 16u);
}

TEST_F(InputsControllerTest, TakenIdentifiersGetNumberedSuffixes)
{
    // These come on top of amount, img, flag and plain. Each name is taken exactly as written,
    // which matters for "v_03": it does not block "v_3".
    for (const char* taken : {"roughness", "roughness_7", "layer_", "a_b", "x_99999999999", "v_03", "input"})
        addInput(taken);
    // A numeric suffix is counted on from itself: "roughness_7" gives 8, while "roughness" starts
    // at 1 although 7 is taken. "layer_" has no digits after the underscore, so "_1" is appended
    // whole, and a number too large for 32 bits is left as text and gets a suffix of its own.
    // "v_03" is read as 3, and "v_3" is free. A space becomes an underscore, while "!" and letters
    // outside ASCII stay.
    const std::pair<const char*, const char*> cases[] = {
        {"roughness", "roughness_1"},     {"roughness_7", "roughness_8"},       {"layer_", "layer__1"},
        {"a_b", "a_b_1"},                 {"x_99999999999", "x_99999999999_1"}, {"v_03", "v_3"},
        {"my input!", "my_input!"},       {"", "input_1"},                      {"fresh", "fresh"},
        {"\xc3\xbc" "ber", "\xc3\xbc" "ber"},
    };
    for (const auto& [request, expected] : cases)
        EXPECT_EQ(unique(QString::fromUtf8(request)), QString::fromUtf8(expected)) << request;
    // An input renamed in place does not take its own identifier from it.
    EXPECT_EQ(getUniqueInputIdentifier(QStringLiteral("amount"), QStringLiteral("input"),
                                       Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<ParamInput>>(&graph->paramInputs),
                                       input(31)),
              QStringLiteral("amount"));
}

// Both arguments of the move are tweak indexes, and the controller turns them into list positions.
// From amount, img, flag, plain the move of tweak 0 to 1 takes amount to the position of flag,
// giving img, flag, amount, plain.
TEST_F(InputsControllerTest, TweaksMoveToTheListPositionOfTheTarget)
{
    // Tweaks amount (list 0) and flag (list 2), entry img between them.
    inputs->moveTweakInput(0, 1);
    EXPECT_EQ(tweakIdentifiers(), (std::vector<std::string>{"flag", "amount"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"0>1", "changed"}));
    // The tweak order alone could not tell list position 1 from 2, since img stands between the
    // tweaks. Reading the data at position 2 shows that amount went behind flag.
    EXPECT_EQ(static_cast<ParamInput*>(graph->paramInputs.at(2))->identifier.value(), "amount");

    heard.clear();
    // Moving a tweak onto itself, or to index 5 when there are two tweaks, has to leave the
    // commands alone as well as the list, otherwise the undo below would take back an empty step
    // instead of the real move.
    const int commands = int(services.executed.size());
    inputs->moveTweakInput(1, 1);
    inputs->moveTweakInput(0, 5);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(int(services.executed.size()), commands);

    ASSERT_TRUE(undo());
    EXPECT_EQ(tweakIdentifiers(), (std::vector<std::string>{"amount", "flag"}));
    expectInStepWithData();
}

TEST_F(InputsControllerTest, RunsOfInsertionsAreAnnouncedInListOrder)
{
    // The list starts as amount (tweak 31), img (entry 30), flag (tweak 32),
    // plain (33, no controller). Each insertion is heard with the uid that
    // the slot finds at the announced position.
    std::vector<std::string> seen;
    // The slot looks the input up at the announced index while it is being called. This shows that
    // the controllers already hold the new input at that place when the announcement is made;
    // "none" would appear if the announcement came too early.
    inputs->inputInserted.connect([&](unsigned int i) {
        TweakInputController* at = inputs->getInput(i);
        seen.push_back("+" + std::to_string(i) + ":" + (at ? std::to_string(at->getUid()) : "none"));
    });
    inputs->entryInputInserted.connect([&](unsigned int i) {
        EntryInputController* at = inputs->getEntryInput(i);
        seen.push_back("e+" + std::to_string(i) + ":" + (at ? std::to_string(at->getUid()) : "none"));
    });
    inputs->inputRemoved.connect([&](unsigned int i) { seen.push_back("-" + std::to_string(i)); });
    inputs->entryInputRemoved.connect([&](unsigned int i) { seen.push_back("e-" + std::to_string(i)); });
    inputs->inputMoved.connect(
        [&](unsigned int a, unsigned int b) { seen.push_back(std::to_string(a) + ">" + std::to_string(b)); });

    using Step = std::function<void(Ptv::Data::ModificationContext&)>;
    struct Case
    {
        const char* name;
        Step change;
        std::vector<std::string> done;
        std::vector<std::string> undone;
    };
    // Expected texts give the index at the moment of each announcement, and undo is heard from the
    // front of the list as well. In the first case 41 and 44 come in as tweaks 2 and 3, but leave
    // as "-2" twice, since 44 has moved up to 2 once 41 is gone. 43 has no controller and is
    // silent both ways.
    const std::vector<Case> cases = {
        {"appended tweaks and an entry",
         [&](Ptv::Data::ModificationContext& context) {
             graph->paramInputs.pushBack(context, newInputOfKind(41, 'T'));
             graph->paramInputs.pushBack(context, newInputOfKind(42, 'E'));
             graph->paramInputs.pushBack(context, newInputOfKind(43, 'N'));
             graph->paramInputs.pushBack(context, newInputOfKind(44, 'T'));
         },
         {"+2:41", "e+1:42", "+3:44"},
         {"-2", "e-1", "-2"}},
        {"a run in the middle, before the only entry",
         [&](Ptv::Data::ModificationContext& context) {
             // The list becomes amount, 41, 42, 43, img, flag, plain. 42 stands before img and so
             // becomes entry 0, and 43 has amount and 41 before it and becomes tweak 2.
             graph->paramInputs.insert(context, 1, newInputOfKind(41, 'T'));
             graph->paramInputs.insert(context, 2, newInputOfKind(42, 'E'));
             graph->paramInputs.insert(context, 3, newInputOfKind(43, 'T'));
         },
         {"+1:41", "e+0:42", "+2:43"},
         {"-1", "e-0", "-1"}},
        {"two runs apart, at the front and after the entry",
         [&](Ptv::Data::ModificationContext& context) {
             // After the first two insertions the list is 41, 42, amount, img, flag, plain, so
             // position 4 falls between img and flag. 43 then has the tweaks 42 and amount before
             // it and is announced at 2. On undo 42 leaves first, so 43 goes from index 1.
             graph->paramInputs.insert(context, 0, newInputOfKind(41, 'E'));
             graph->paramInputs.insert(context, 1, newInputOfKind(42, 'T'));
             graph->paramInputs.insert(context, 4, newInputOfKind(43, 'T'));
         },
         {"e+0:41", "+0:42", "+2:43"},
         {"e-0", "-0", "-1"}},
        {"insertions mixed with a removal and a move",
         [&](Ptv::Data::ModificationContext& context) {
             // With 41 in front and amount erased the list is 41, img, flag, plain. The last
             // argument of move is an offset, so flag goes from position 2 to 1, in front of img.
             graph->paramInputs.insert(context, 0, newInputOfKind(41, 'T'));
             graph->paramInputs.eraseObject(context, input(31));
             graph->paramInputs.move(context, 2, -1);
             graph->paramInputs.pushBack(context, newInputOfKind(42, 'E'));
             graph->paramInputs.pushBack(context, newInputOfKind(43, 'T'));
         },
         {},
         {}}, // only kept in step, and heard again alike on redo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares uids with a walk through the data and does not rebuild the graph controller.
        // The slots connected above therefore stay on the same controller for all cases. Leaving
        // out type 1 is enough to tell tweaks from the inputs without a controller, given the
        // kinds used in this test.
        const auto inStep = [&] {
            std::vector<std::uint32_t> tweaks;
            std::vector<std::uint32_t> entries;
            for (Ptv::Data::BaseObject* child : graph->paramInputs) {
                const auto* data = static_cast<ParamInput*>(child);
                if (data->isConnectable.value())
                    entries.push_back(data->uid.value());
                else if (data->type.value() != 1u)
                    tweaks.push_back(data->uid.value());
            }
            std::vector<std::uint32_t> tweakUids;
            for (TweakInputController* tweak : inputs->getInputs())
                tweakUids.push_back(tweak->getUid());
            std::vector<std::uint32_t> entryUids;
            for (EntryInputController* entry : inputs->getEntryInputs())
                entryUids.push_back(entry->getUid());
            EXPECT_EQ(tweakUids, tweaks);
            EXPECT_EQ(entryUids, entries);
        };
        seen.clear();
        ASSERT_TRUE(edit([&](Ptv::Data::ModificationContext& context) {
            c.change(context);
            return true;
        }));
        // The texts are copied because seen is cleared before the undo, and the redo is compared
        // with them afterwards. This also checks the last case, which has no expected texts of its
        // own.
        const std::vector<std::string> done = seen;
        if (!c.done.empty()) {
            EXPECT_EQ(done, c.done);
        }
        inStep();
        seen.clear();
        ASSERT_TRUE(undo());
        if (!c.undone.empty()) {
            EXPECT_EQ(seen, c.undone);
        }
        inStep();
        seen.clear();
        ASSERT_TRUE(redo());
        EXPECT_EQ(seen, done) << "a redo is heard as the edit was";
        inStep();
        // Takes the redone edit back so that the next case starts from the original four inputs;
        // the positions in its expected texts depend on that.
        ASSERT_TRUE(undo());
        inStep();
    }
}

// The tweak index of each list position, kept between changes of the list,
// against a walk through the list after each insertion, removal and move,
// and after their undo and redo. Each check asks for every position first:
// a kept count that a change left behind would answer for the old list.
TEST_F(InputsControllerTest, KeptTweakIndexesFollowEveryChangeOfTheList)
{
    const auto inStep = [&](const char* when) {
        SCOPED_TRACE(when);
        std::vector<std::optional<std::size_t>> kept;
        // The position one past the end is asked for too and must give no index. For the starting
        // list the answers are 0, none, 1, none and none.
        for (std::size_t p = 0; p <= graph->paramInputs.size(); ++p)
            kept.push_back(inputs->tweakIndexAt(p));
        std::vector<std::optional<std::size_t>> walked;
        std::size_t tweaks = 0;
        // Walks the list and the tweaks together: the count goes up when the tweak at the current
        // count stands for this very input. If the controller had the tweaks in another order, the
        // walk would stop counting at the first difference and the comparison with the tweak count
        // below would fail.
        for (Ptv::Data::BaseObject* child : graph->paramInputs) {
            const TweakInputController* tweak = inputs->getInput(unsigned(tweaks));
            if (tweak && tweak->getInput().get() == child)
                walked.push_back(tweaks++);
            else
                walked.push_back(std::nullopt);
        }
        walked.push_back(std::nullopt);
        EXPECT_EQ(tweaks, std::size_t(inputs->getInputCount()));
        EXPECT_EQ(kept, walked);
        // And the input of a value change is found at its kept index.
        for (std::size_t i = 0; i < tweaks; ++i)
            EXPECT_EQ(inputs->findInputByUid(inputs->getInput(unsigned(i))->getUid()), inputs->getInput(unsigned(i)));
        // So is an entry input by its uid, as an input node asks for it,
        // and by its identifier, as a link to an instance asks (the first
        // entry of the identifier; none for an identifier only a tweak has).
        for (int i = 0; i < inputs->getEntryInputCount(); ++i) {
            // Identifiers need not be unique among the entries, so the one expected is searched
            // from the front up to this entry. The uid has to lead to this very entry.
            EntryInputController* entry = inputs->getEntryInput(unsigned(i));
            EXPECT_EQ(inputs->findEntryInputByUid(entry->getUid()), entry);
            EntryInputController* first = nullptr;
            for (int j = 0; j <= i && !first; ++j) {
                if (inputs->getEntryInput(unsigned(j))->getIdentifierStdString() == entry->getIdentifierStdString())
                    first = inputs->getEntryInput(unsigned(j));
            }
            EXPECT_EQ(inputs->findEntryInputByIdentifier(entry->getIdentifierStdString()), first);
        }
        // An entry lookup must not answer with a tweak. The expected result is null unless an
        // entry has the same identifier, which is so in the case that renames the entry as a
        // tweak.
        for (std::size_t i = 0; i < tweaks; ++i) {
            const std::string identifier = inputs->getInput(unsigned(i))->getIdentifierStdString();
            EntryInputController* entry = nullptr;
            for (int j = 0; j < inputs->getEntryInputCount() && !entry; ++j) {
                if (inputs->getEntryInput(unsigned(j))->getIdentifierStdString() == identifier)
                    entry = inputs->getEntryInput(unsigned(j));
            }
            EXPECT_EQ(inputs->findEntryInputByIdentifier(identifier), entry);
        }
        EXPECT_EQ(inputs->findEntryInputByIdentifier("no such input"), nullptr);
    };
    using Step = std::function<void(Ptv::Data::ModificationContext&)>;
    struct Case
    {
        const char* name;
        Step change;
    };
    const std::vector<Case> cases = {
        {"a tweak inserted at the front", [&](Ptv::Data::ModificationContext& context) {
             graph->paramInputs.insert(context, 0, newInputOfKind(41, 'T'));
         }},
        {"an entry and an input of no kind inserted before a tweak", [&](Ptv::Data::ModificationContext& context) {
             graph->paramInputs.insert(context, 2, newInputOfKind(42, 'E'));
             graph->paramInputs.insert(context, 3, newInputOfKind(43, 'N'));
         }},
        {"a tweak removed", [&](Ptv::Data::ModificationContext& context) {
             graph->paramInputs.eraseObject(context, input(31));
         }},
        {"an input of no kind removed", [&](Ptv::Data::ModificationContext& context) {
             graph->paramInputs.eraseObject(context, input(33));
         }},
        {"the entry renamed", [&](Ptv::Data::ModificationContext& context) {
             // A rename leaves every position as it is, so a lookup kept by identifier has to
             // follow the changed field itself. The checks look for the new name after the edit
             // and for the old one after its undo.
             inputs->getEntryInput(0)->getInput()->identifier.setValue(context, "renamed");
         }},
        {"the entry renamed as a tweak", [&](Ptv::Data::ModificationContext& context) {
             const std::string tweak = inputs->getInput(0)->getIdentifierStdString();
             inputs->getEntryInput(0)->getInput()->identifier.setValue(context, tweak);
         }},
        {"a tweak moved past the entry", [&](Ptv::Data::ModificationContext& context) {
             // The last argument is an offset: amount goes from position 0 to 2, behind img and
             // flag. In the next case -1 takes img from position 1 to 0.
             graph->paramInputs.move(context, 0, 2);
         }},
        {"the entry moved to the front", [&](Ptv::Data::ModificationContext& context) {
             graph->paramInputs.move(context, 1, -1);
         }},
        {"insertions, a removal and a move in one edit", [&](Ptv::Data::ModificationContext& context) {
             // The list is 41, amount, img, plain after the insertion and the removal. plain then
             // goes from position 3 to 1, which shifts the positions of amount and img but not
             // their tweak and entry indexes, and 44 is appended.
             graph->paramInputs.insert(context, 0, newInputOfKind(41, 'T'));
             graph->paramInputs.eraseObject(context, input(32));
             graph->paramInputs.move(context, 3, -2);
             graph->paramInputs.pushBack(context, newInputOfKind(44, 'T'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asking before the edit fills what the controller keeps, so the edit meets kept answers
        // in the first case as well. Without it the first change would find nothing that could be
        // out of date.
        inStep("before");
        ASSERT_TRUE(edit([&](Ptv::Data::ModificationContext& context) {
            c.change(context);
            return true;
        }));
        inStep("done");
        ASSERT_TRUE(undo());
        inStep("undone");
        ASSERT_TRUE(redo());
        inStep("redone");
        ASSERT_TRUE(undo());
        inStep("undone again");
    }
    // The controller's own moves and additions.
    inputs->moveTweakInput(0, 1);
    inStep("a tweak move");
    ASSERT_NE(inputs->addTweakInput(256u, QStringLiteral("added")), nullptr);
    inStep("a tweak added");
    // The tweaks are now flag, amount and added, so flag is the one removed, from between img and
    // amount in the list. The undo has to bring it back there, and the positions behind it move
    // once more.
    inputs->removeTweakInput(inputs->getInput(0));
    inStep("a tweak removed by the controller");
    ASSERT_TRUE(undo());
    inStep("its removal undone");
}

TEST_F(InputsControllerTest, RemovalAndReleaseDeleteTheControllers)
{
    // The pointer is handed over for the removal and not read afterwards, because the tweak list
    // no longer holds that controller. The later checks ask for identifiers afresh.
    TweakInputController* flag = inputs->getInput(1);
    inputs->removeTweakInput(flag);
    EXPECT_EQ(heard, (std::vector<std::string>{"-1", "changed"}));
    EXPECT_EQ(services.commandsNamed(QStringLiteral("Remove Input Tweak")).size(), 1);
    EXPECT_EQ(tweakIdentifiers(), std::vector<std::string>{"amount"});

    // A list whose last holder lets go gets a fresh controller, rebuilt in
    // list order: tweaks and entries interleaved, identifiers out of
    // alphabetical order.
    Graph other;
    // The second list is filled without history, so no command is recorded and no undo in this
    // test touches it. Types 256 and 4 without a connection give tweaks, types 1 and 2 with one
    // give entries.
    const auto append = [&other](const char* identifier, std::uint32_t uid, unsigned type, bool connectable) {
        auto* added = new ParamInput;
        added->identifier.setValueNoHistory(identifier);
        added->uid.setValueNoHistory(uid);
        added->type.setValueNoHistory(type);
        added->isConnectable.setValueNoHistory(connectable);
        other.paramInputs.pushBackNoHistory(added);
    };
    append("zeta", 71, 256, false);
    append("picture", 72, 1, true);
    append("alpha", 73, 4, false);
    append("mask", 74, 2, true);
    append("middle", 75, 256, false);
    // Tweaks are written by identifier and entries by uid, tweaks first. The five interleaved
    // inputs 71 to 75 therefore read as zeta, alpha, middle, then 72 and 74.
    const auto listed = [](const InputsController& controller) {
        std::vector<std::string> names;
        for (TweakInputController* tweak : controller.getInputs())
            names.push_back(tweak->getIdentifierStdString());
        for (EntryInputController* entry : controller.getEntryInputs())
            names.push_back("entry " + std::to_string(entry->getUid()));
        return names;
    };
    const std::vector<std::string> inListOrder{"zeta", "alpha", "middle", "entry 72", "entry 74"};
    QSharedPointer<InputsController> held =
        InputsController::getFromGraph(InputsController::InputsBox(&other.paramInputs));
    ASSERT_NE(held, nullptr);
    // While somebody holds the controller, asking for the same list gives the same object. The
    // pointer returned here is a temporary, so held is again the last one when it is reset below.
    EXPECT_EQ(InputsController::getFromGraph(InputsController::InputsBox(&other.paramInputs)), held);
    EXPECT_EQ(listed(*held), inListOrder);
    // Inputs added while nobody holds a controller are in the rebuilt one,
    // in their places.
    held.reset();
    append("beta", 76, 256, false);
    append("image", 77, 1, true);
    // Everything has to be read from the list again: four tweaks (71, 73, 75, 76) and three
    // entries (72, 74, 77). The lookups by uid below check that the new controller's indexes fit
    // as well, not just its order.
    held = InputsController::getFromGraph(InputsController::InputsBox(&other.paramInputs));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->getInputCount(), 4);
    EXPECT_EQ(held->getEntryInputCount(), 3);
    EXPECT_EQ(listed(*held),
              (std::vector<std::string>{"zeta", "alpha", "middle", "beta", "entry 72", "entry 74", "entry 77"}));
    EXPECT_EQ(held->findInputByUid(75), held->getInput(2));
    EXPECT_EQ(held->findEntryInputByUid(74), held->getEntryInput(1));
}

// A slot of an announcement lets the controller go (its last holder, a
// view that closes) while the changes of the same modification are still
// being brought in: nothing more is done or announced by it.
TEST_F(InputsControllerTest, ASlotMayLetTheControllerGoWhileChangesComeIn)
{
    enum class Heard { Inserted, Removed, Moved };
    struct Case
    {
        const char* name;
        Heard heard;
        std::function<bool(Ptv::Data::ModificationContext&)> change;
    };
    // The cases build on one another, since nothing is undone between them. After the third one
    // the list is img, plain, 60, 61, 62, so position 0 in the last case is the entry img and not
    // the tweak amount.
    const std::vector<Case> cases = {
        {"in a run of insertions", Heard::Inserted,
         [this](Ptv::Data::ModificationContext& context) {
             graph->paramInputs.pushBack(context, newInputOfKind(60, 'T'));
             graph->paramInputs.pushBack(context, newInputOfKind(61, 'T'));
             return true;
         }},
        {"at the one insertion", Heard::Inserted,
         [this](Ptv::Data::ModificationContext& context) {
             graph->paramInputs.pushBack(context, newInputOfKind(62, 'T'));
             return true;
         }},
        {"at a removal before another one", Heard::Removed,
         [this](Ptv::Data::ModificationContext& context) {
             graph->paramInputs.eraseObject(context, input(31));
             graph->paramInputs.eraseObject(context, input(32));
             return true;
         }},
        {"at a move before a removal", Heard::Moved,
         [this](Ptv::Data::ModificationContext& context) {
             graph->paramInputs.move(context, 0, 2);
             graph->paramInputs.eraseObject(context, input(33));
             return true;
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A controller of its own on the graph's list, held by this test
        // alone.
        auto mirror = std::make_unique<InputsController>(InputsController::InputsBox(&graph->paramInputs));
        std::vector<std::string> told;
        // The text is recorded before the reset, and the slots hold this function by reference.
        // What runs during the deletion thus belongs to the test and not to the controller that
        // goes away.
        const auto letGo = [&mirror, &told](const std::string& what) {
            told.push_back(what);
            mirror.reset();
        };
        // For a move the slot is put on the signals of both lists, so the first move announced
        // lets the controller go, whether it is one of a tweak or of an entry.
        if (test.heard == Heard::Inserted)
            mirror->inputInserted.connect([&letGo](unsigned int i) { letGo("+" + std::to_string(i)); });
        else if (test.heard == Heard::Removed)
            mirror->inputRemoved.connect([&letGo](unsigned int i) { letGo("-" + std::to_string(i)); });
        else
            for (auto* moved : {&mirror->inputMoved, &mirror->entryInputMoved})
                moved->connect([&letGo](unsigned int a, unsigned int b) {
                    letGo(std::to_string(a) + ">" + std::to_string(b));
                });
        ASSERT_TRUE(edit(test.change));
        EXPECT_EQ(mirror, nullptr);
        // One text means that the rest of the modification was no longer announced. In the first
        // case the tweak 60 is heard and 61 is not, though both are in the list.
        EXPECT_EQ(told.size(), 1u);
        expectInStepWithData();
    }
}

// A slot of a removal moves tweaks: the mirror it reads already stands
// without the removed input, so the inputs it names are the ones moved in
// the list.
TEST_F(InputsControllerTest, ARemovalSlotMovesTheTweaksItSees)
{
    addInput("x");
    addInput("y");
    ASSERT_EQ(tweakIdentifiers(), (std::vector<std::string>{"amount", "flag", "x", "y"}));
    bool moved = false;
    inputs->inputRemoved.connect([this, &moved](unsigned int) {
        if (moved)
            return;
        // Set before the move, so that the slot edits the list once even if it is called again
        // while its own edit runs.
        moved = true;
        EXPECT_EQ(tweakIdentifiers(), (std::vector<std::string>{"flag", "x", "y"}));
        // The indexes are those without amount: 0 is flag and 1 is x. With the removed input still
        // counted, the same call would move amount or take flag to the wrong place.
        inputs->moveTweakInput(0, 1);
    });
    inputs->removeTweakInput(inputs->getInput(0));
    EXPECT_TRUE(moved);
    std::vector<std::string> listed;
    for (Ptv::Data::BaseObject* child : graph->paramInputs)
        listed.push_back(static_cast<ParamInput*>(child)->identifier.value());
    // After the removal the list is img, flag, plain, x, y. flag goes to the position of x,
    // passing plain, which has no controller and so no index of its own.
    EXPECT_EQ(listed, (std::vector<std::string>{"img", "plain", "x", "flag", "y"}));
}

TEST_F(InputsControllerTest, TweakShapesFromDescriptionsAndRecords)
{
    TweakInputController* amount = inputs->findInputByUid(31);
    using Ptv::MVXData::Desc::Parameter;
    struct Case
    {
        int descriptionType;
        unsigned expected;
    };
    // The type of the description is not always stored as given: 258 is 256 + 2 and becomes 256,
    // 2304 is 2048 + 256 and becomes 2048, and 16 becomes 2048 as well. The identifier is the
    // input's own each time, so it gets no suffix.
    for (const Case& c : {Case{258, 256u}, Case{2304, 2048u}, Case{16, 2048u}}) {
        Parameter description("amount", c.descriptionType, "Amount", "How much");
        amount->setTweakFromParameterDesc(description);
        EXPECT_EQ(amount->getType(), c.expected) << c.descriptionType;
    }
    // The input keeps its own identifier; the widget name stays, its options
    // go.
    ParamInput* data = input(31);
    EXPECT_EQ(data->identifier.value(), "amount");
    EXPECT_EQ(data->attributes.label.value(), "Amount");
    EXPECT_EQ(data->defaultWidget.name.value(), "slider");
    EXPECT_TRUE(data->defaultWidget.options.empty());

    // A description naming another input's identifier gets a suffix.
    Parameter clash("flag", 256, "Flag", "F");
    // Two properties are treated differently: "editorID" becomes the name of the widget, the
    // others its options. The text under "parameters" starts with the number of items, followed by
    // pairs of value and label, so this one holds 0 Linear and 1 Smooth.
    clash.properties["editorID"] = QStringLiteral("dropdownlist");
    clash.properties["parameters"] = QStringLiteral("2;0;Linear;1;Smooth");
    amount->setTweakFromParameterDesc(clash);
    EXPECT_EQ(data->identifier.value(), "flag_1");
    EXPECT_EQ(data->defaultWidget.name.value(), "dropdownlist");
    const auto items = amount->getDropDownItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].value, 1);
    EXPECT_EQ(items[1].label, "Smooth");
    EXPECT_EQ(amount->getDropDownItemCount(), 2u);
    // A pair whose value is no number is left out and the reading goes on, so the result can be
    // shorter than the number at the front of the text: here 2 is announced and Good alone
    // remains.
    EXPECT_EQ(TweakInputController::parseDropDownItems(QStringLiteral("2;x;Bad;1;Good")).size(), 1u);

    // GUI properties: an empty value removes an option.
    amount->setGuiProperties({{"parameters", QString()}, {"min", QStringLiteral("0")}});
    EXPECT_TRUE(amount->getDropDownItems().empty());
    ASSERT_EQ(data->defaultWidget.options.size(), 1u);

    // The record form takes every field.
    ParamInputStruct record = amount->getParamInputStruct();
    record.setLabel(QStringLiteral("From record"));
    // Here the options are replaced as a whole: "min" from the step before is gone. An empty value
    // is kept as an option, unlike in setGuiProperties, where it removes one, so "max" is the
    // single option left.
    record.guiProperties() = {{"editorID", QStringLiteral("slider")}, {"max", QString()}};
    amount->setTweakFromParamInputStruct(record);
    EXPECT_EQ(data->attributes.label.value(), "From record");
    EXPECT_EQ(data->defaultWidget.name.value(), "slider");
    ASSERT_EQ(data->defaultWidget.options.size(), 1u);
    EXPECT_EQ(static_cast<Ptv::MVXData::Content::Option*>(data->defaultWidget.options.front())->name.value(), "max");
}

// A record, GUI properties or a node parameter's description holding a text
// that a package cannot store (U+0001, or bytes that are no UTF-8) is
// refused with the reason on the log, nothing changed and no step recorded:
// stored, it failed every later save of the package.
TEST_F(InputsControllerTest, ShapesHoldingTextsThatCannotBeStoredAreRefused)
{
    TweakInputController* amount = inputs->findInputByUid(31);
    ASSERT_NE(amount, nullptr);
    using Ptv::MVXData::Desc::Parameter;
    const auto q = [](const std::string& text) { return QString::fromStdString(text); };
    // One way for a text to reach the input. The function is given the text to store and leaves
    // every other field at a value that can be stored, so a refusal can be put down to that text.
    struct Shape
    {
        const char* name;
        std::function<void(const std::string&)> give;
        /// Whether the road takes the bytes of the text as they are (the
        /// others hold it as a QString, which holds no bytes that are no
        /// UTF-8).
        bool bytes = false;
    };
    // Starts from the input's present record each time, so a change made for one shape does not
    // carry over into the next.
    const auto fromRecord = [&](const std::function<void(ParamInputStruct&)>& change) {
        ParamInputStruct record = amount->getParamInputStruct();
        change(record);
        amount->setTweakFromParamInputStruct(record);
    };
    const auto fromDescription = [&](const std::function<void(Parameter&)>& change) {
        Parameter description("amount", 256, "Amount", "How much");
        change(description);
        amount->setTweakFromParameterDesc(description);
    };
    const std::vector<Shape> shapes = {
        {"record identifier", [&](const std::string& t) { fromRecord([&](auto& r) { r.setIdentifier(q(t)); }); }},
        {"record description", [&](const std::string& t) { fromRecord([&](auto& r) { r.setDescription(q(t)); }); }},
        {"record user tags", [&](const std::string& t) { fromRecord([&](auto& r) { r.setUsertags(q(t)); }); }},
        {"record visibility", [&](const std::string& t) { fromRecord([&](auto& r) { r.setVisibleIf(q(t)); }); }},
        {"record label", [&](const std::string& t) { fromRecord([&](auto& r) { r.setLabel(q(t)); }); }},
        {"record group", [&](const std::string& t) { fromRecord([&](auto& r) { r.setGroup(q(t)); }); }},
        {"record default",
         [&](const std::string& t) {
             // The type is set together with the default value because the default is given as
             // text here, while the input's own type holds a float.
             fromRecord([&](auto& r) {
                 r.setType(0x4000);
                 r.setDefaultValue(t);
             });
         },
         true},
        {"record option name",
         [&](const std::string& t) { fromRecord([&](auto& r) { r.guiProperties()[t] = QStringLiteral("1"); }); },
         true},
        {"record option text",
         [&](const std::string& t) { fromRecord([&](auto& r) { r.guiProperties()["min"] = q(t); }); }},
        {"record widget", [&](const std::string& t) { fromRecord([&](auto& r) { r.guiProperties()["editorID"] = q(t); }); }},
        {"GUI option name", [&](const std::string& t) { EXPECT_FALSE(amount->setGuiProperties({{t, QStringLiteral("1")}})); },
         true},
        {"GUI option text", [&](const std::string& t) { EXPECT_FALSE(amount->setGuiProperties({{"min", q(t)}})); }},
        {"GUI widget", [&](const std::string& t) { EXPECT_FALSE(amount->setGuiProperties({{"editorID", q(t)}})); }},
        {"description identifier", [&](const std::string& t) { fromDescription([&](auto& d) { d.identifier = t; }); }},
        {"description label", [&](const std::string& t) { fromDescription([&](auto& d) { d.label = t; }); }},
        {"description text", [&](const std::string& t) { fromDescription([&](auto& d) { d.description = t; }); }},
        {"description default",
         [&](const std::string& t) {
             // The base description has the type 256, so it is made a STRING one before it gets a
             // text as its default.
             fromDescription([&](auto& d) {
                 d.type = Ptv::MVXData::Desc::Type::STRING;
                 d.defaultValue = t;
             });
         },
         true},
        {"description option", [&](const std::string& t) { fromDescription([&](auto& d) { d.properties["min"] = q(t); }); }},
    };
    // The first text is written in two literals because the b would otherwise be read as another
    // hexadecimal digit of the escape. In the second, the byte E9 at the end begins a UTF-8
    // sequence that is not completed.
    for (const std::string& refused : {std::string("a\x01" "b"), std::string("latin \xe9")}) {
        // A conversion to QString and back changes bytes that are no UTF-8, so the comparison
        // tells the two texts apart. The second is given just to the shapes that take the bytes as
        // they are; the others would receive an already altered text, which can be stored.
        const bool utf8 = QString::fromStdString(refused).toStdString() == refused;
        for (const Shape& shape : shapes) {
            if (!utf8 && !shape.bytes)
                continue;
            SCOPED_TRACE(shape.name);
            // The whole graph is compared as XML, so a refusal that had stored some of the fields
            // before it came to the bad one would show, even where no command was recorded.
            const QString before = graphXml();
            const qsizetype commands = services.executed.size();
            // Each shape must give exactly one warning, so those of the shape before are dropped
            // first. The warning has to name the input, in quotation marks.
            services.log->lines.clear();
            shape.give(refused);
            EXPECT_EQ(services.executed.size(), commands);
            EXPECT_EQ(graphXml(), before);
            const QStringList warnings = services.log->texts(1, QStringLiteral("StorableText"));
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_TRUE(warnings[0].contains(QStringLiteral("\"amount\""))) << warnings[0].toStdString();
        }
    }
    // Texts that can be stored are taken.
    const qsizetype commands = services.executed.size();
    // A tab, markup characters and a letter outside ASCII all count as storable, and the label
    // comes back unchanged. The command count shows that the change is one step.
    fromRecord([](ParamInputStruct& record) { record.setLabel(QString::fromUtf8("a\tb <&> \xc3\xa9")); });
    EXPECT_EQ(services.executed.size(), commands + 1);
    EXPECT_EQ(input(31)->attributes.label.value(), "a\tb <&> \xc3\xa9");
}

TEST_F(InputsControllerTest, DefaultValuesAreStoredOnlyWhenTheyFit)
{
    TweakInputController* amount = inputs->findInputByUid(31);
    std::vector<float> heardValues;
    // The value comes as boost::any. The cast by pointer gives null for another type instead of
    // throwing, so a value of an unexpected type would simply be missing from the list and fail
    // the comparison.
    amount->defaultValueChanged.connect([&](const boost::any& value) {
        if (const auto* vector = boost::any_cast<Ptv::Data::Vec<float, 1>>(&value))
            heardValues.push_back((*vector)[0]);
    });
    EXPECT_TRUE(amount->setDefaultValue(Ptv::Data::Vec<float, 1>(0.75f)));
    EXPECT_EQ(heardValues, std::vector<float>{0.75f});
    // Another type is refused, and the caller is told so.
    EXPECT_FALSE(amount->setDefaultValue(std::string("text")));
    using Float1 = Ptv::Data::Vec<float, 1>;
    EXPECT_EQ(boost::any_cast<Float1>(amount->getDefaultValue())[0], 0.75f);

    // Edits with the same merge key make one undo step.
    amount->setMergeKey(QStringLiteral("drag"));
    amount->setDefaultValue(Ptv::Data::Vec<float, 1>(0.1f));
    amount->setDefaultValue(Ptv::Data::Vec<float, 1>(0.2f));
    EXPECT_EQ(heardValues.back(), 0.2f);

    // setType changes the type only.
    amount->setType(512);
    EXPECT_EQ(input(31)->type.value(), 512u);
    EXPECT_EQ(input(31)->defaultWidget.name.value(), "slider");
}

TEST_F(InputsControllerTest, UndoTextsReachTheCommandLog)
{
    // The working directory belongs to the whole process. It is remembered here and put back
    // below, as other tests of the same run would otherwise work in this test's folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(services.folder.path()));
    services.commands->setCommandLogEnabled(true);
    inputs->addTweakInput(256, QStringLiteral("logged"));
    inputs->removeTweakInput(inputs->findInputByIdentifier("logged"));
    inputs->getEntryInput(0)->setType(2);
    // The log is switched off before the file is opened for reading, so no command is written to
    // it in between.
    services.commands->setCommandLogEnabled(false);
    QFile log(QDir(services.folder.path()).filePath(QStringLiteral("commands.log")));
    const bool opened = log.open(QIODevice::ReadOnly);
    const QString text = opened ? QString::fromUtf8(log.readAll()) : QString();
    // Put back before the assertion, because a failed ASSERT leaves the test at once and would
    // skip this line.
    QDir::setCurrent(previous);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(text.contains(QStringLiteral("Execute : Add Input Tweak"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Execute : Remove Input Tweak"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Execute : Debug: set type of entry"))) << text.toStdString();
}

TEST_F(InputsControllerTest, FieldSignalsListenFromTheirFirstConnection)
{
    // A controller nobody watches registers nothing on its input's fields
    // (no input node follows the entry here).
    ParamInput* img = input(30);
    for (const Ptv::Data::BaseObject* field :
         std::vector<const Ptv::Data::BaseObject*>{&img->identifier, &img->attributes.label,
                                                   &img->attributes.description, &img->visibleIf, &img->type,
                                                   &img->defaultValue})
        EXPECT_EQ(field->listenerCount(), 0u);

    TweakInputController* amount = inputs->findInputByUid(31);
    ParamInput* data = input(31);
    std::vector<std::string> changes;
    // Makes the slot for a signal that carries a text; it writes the name of the case and the new
    // value. The one after it does the same for signals whose value is not looked at.
    const auto text = [&changes](const char* name) {
        return [&changes, name](const QString& value) { changes.push_back(name + (" " + value.toStdString())); };
    };
    const auto bare = [&changes](const char* name) { return [&changes, name] { changes.push_back(name); }; };
    struct Case
    {
        const char* name;
        std::function<void()> connect;
        const Ptv::Data::BaseObject* field;
        /// Listeners the first connection adds to the field.
        std::size_t added;
        std::function<void()> change;
        std::vector<std::string> heard;
    };
    // The connections are kept from case to case, so the order matters: dataChanged hears every
    // change below the input and comes last, since it would otherwise add a "data" text to each
    // case after it. It registers on the input itself, the others on the single field.
    const std::vector<Case> cases = {
        {"identifier", [&] { amount->identifierChanged.connect(text("identifier")); }, &data->identifier, 1,
         [&] { amount->setIdentifier(QStringLiteral("gain")); }, {"identifier gain"}},
        {"label", [&] { amount->labelChanged.connect(text("label")); }, &data->attributes.label, 1,
         [&] { amount->setLabel(QStringLiteral("Gain")); }, {"label Gain"}},
        {"description", [&] { amount->descriptionChanged.connect(text("description")); },
         &data->attributes.description, 1, [&] { amount->setDescription(QStringLiteral("How much")); },
         {"description How much"}},
        {"visibility", [&] { amount->visibleIfConditionChanged.connect(text("visibleIf")); }, &data->visibleIf, 1,
         [&] { amount->setVisibleIfCondition(QStringLiteral("input.flag")); }, {"visibleIf input.flag"}},
        // The graph controller watches every tweak's default value already.
        {"default", [&] { amount->defaultChanged.connect(bare("default")); }, &data->defaultValue, 0,
         [&] { amount->setDefaultValue(Ptv::Data::Vec<float, 1>(0.25f)); }, {"default"}},
        {"type", [&] { amount->typeChanged.connect(bare("type")); }, &data->type, 1, [&] { amount->setType(512); },
         {"type"}},
        {"anything below", [&] { amount->dataChanged.connect(bare("data")); }, data, 1,
         [&] { amount->setGroup(QStringLiteral("Main")); }, {"data"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = c.field->listenerCount();
        c.connect();
        EXPECT_EQ(c.field->listenerCount(), before + c.added);
        // A second slot shares the registration.
        c.connect();
        EXPECT_EQ(c.field->listenerCount(), before + c.added);
        changes.clear();
        c.change();
        // Both connections of the case are still there, so every change is heard twice, with equal
        // texts next to each other.
        std::vector<std::string> twice;
        for (const std::string& heard : c.heard) {
            twice.push_back(heard);
            twice.push_back(heard);
        }
        EXPECT_EQ(changes, twice);
    }
    // Undo is heard like any other change of a watched field.
    changes.clear();
    // The last command set the group, which none of the field signals watches. Hence the two
    // "data" texts alone.
    ASSERT_TRUE(undo());
    EXPECT_EQ(changes, (std::vector<std::string>{"data", "data"}));
}

namespace {

/// An owner that hears a controller's type changes through a relay.
struct TypeRelayOwner
{
    void onType() { ++heard; }
    int heard = 0;
};

} // namespace

TEST_F(InputsControllerTest, ARelayListensLikeASlot)
{
    EntryInputController* img = inputs->getEntryInput(0);
    TypeRelayOwner owner;
    EXPECT_FALSE(img->typeChanged.isListening());
    // The relay calls the member function on the address it is given. The owner is a local
    // declared after the controller was fetched, so the relay is cleared again before the owner
    // goes away.
    img->typeChanged.setRelay<&TypeRelayOwner::onType>(&owner);
    EXPECT_TRUE(img->typeChanged.isListening());
    // A relay counts for isListening() but is no slot, so empty() stays true. Code that wants to
    // know whether anybody hears the signal has to ask isListening().
    EXPECT_TRUE(img->typeChanged.empty());
    img->setType(2);
    EXPECT_EQ(owner.heard, 1);
    img->typeChanged.clearRelay();
    img->setType(1);
    EXPECT_EQ(owner.heard, 1);
}

namespace {

class InputsControllerSlotsTest : public InputsControllerTest, public testing::WithParamInterface<std::size_t>
{
protected:
    // Makes an entry with a name of its own, which the slots below use to tell the inputs of the
    // step from those that an edit of a slot adds. The caller puts it into a list.
    static ParamInput* entry(std::uint32_t uid, const std::string& identifier)
    {
        ParamInput* added = InputsTest::newInputOfKind(uid, 'E');
        added->identifier.setValueNoHistory(identifier);
        return added;
    }

    // Gives null when the name is not in the list, as happens for an entry whose removal is just
    // being announced.
    ParamInput* inputNamed(const std::string& identifier) const
    {
        for (Ptv::Data::BaseObject* child : graph->paramInputs) {
            if (static_cast<ParamInput*>(child)->identifier.value() == identifier)
                return static_cast<ParamInput*>(child);
        }
        return nullptr;
    }

    /// The tweaks, then the entries, as the controller lists them.
    static std::vector<std::string> describe(const InputsController& mirror)
    {
        std::vector<std::string> lines;
        for (TweakInputController* tweak : mirror.getInputs())
            lines.push_back("tweak " + tweak->getIdentifierStdString());
        for (EntryInputController* entry : mirror.getEntryInputs())
            lines.push_back("entry " + entry->getIdentifierStdString());
        return lines;
    }

    /// The connectable inputs of the list, in order.
    std::vector<std::string> listedEntries() const
    {
        std::vector<std::string> lines;
        for (Ptv::Data::BaseObject* child : graph->paramInputs) {
            const auto* listed = static_cast<ParamInput*>(child);
            if (listed->isConnectable.value())
                lines.push_back("entry " + listed->identifier.value());
        }
        return lines;
    }

    /// The mirror follows the list, as one built from the list does.
    void expectInStep(const InputsController& mirror, const char* step) const
    {
        SCOPED_TRACE(step);
        // Compared with a second controller built on the spot from the same list, which leaves the
        // graph controller and the mirror's connections alone. The entries are also held against
        // the data directly, so a sorting mistake that both controllers shared would still be
        // noticed.
        const InputsController rebuilt{InputsController::InputsBox(&graph->paramInputs)};
        EXPECT_EQ(describe(mirror), describe(rebuilt));
        std::vector<std::string> entries;
        for (EntryInputController* listed : mirror.getEntryInputs())
            entries.push_back("entry " + listed->getIdentifierStdString());
        EXPECT_EQ(entries, listedEntries());
    }
};

} // namespace

// Two entries come in with one command, in two runs; a slot of the first
// announcement edits the list, during the command, its undo and its redo.
TEST_P(InputsControllerSlotsTest, TheMirrorFollowsEditsOfSlotsDuringTheReplay)
{
    const TestSupport::MirrorSlotEdit& test = TestSupport::mirrorListenerActions().at(GetParam());
    SCOPED_TRACE(test.name);
    InputsController mirror{InputsController::InputsBox(&graph->paramInputs)};
    bool fired = false;
    std::uint32_t made = 0;
    // Acts once, and for names starting with n: n1 and n2 come from the step. Entries added by a
    // slot's edit are called x1, x2 and so on and do not set it off. The flag is set before
    // acting, because the edit made here is announced to the same slot again.
    const auto act = [&](const std::string& identifier) {
        if (fired || identifier.empty() || identifier.front() != 'n')
            return;
        fired = true;
        // A second command of its own inside the first, which adds an entry at position 1. Whether
        // it is run is left to the action under test.
        const auto again = [&] {
            GraphEdits::run(
                [this](Ptv::Data::ModificationContext& context) {
                    graph->paramInputs.insert(context, 1, entry(603, "n3"));
                    return true;
                },
                QStringLiteral("Again"));
        };
        TestSupport::mirrorSlotAct(test, again, [&] {
            edit([&](Ptv::Data::ModificationContext& context) {
                // The action gets the list, the input that was announced and a maker of new
                // entries. The input is null when the slot hears a removal. The counter keeps the
                // made entries apart: uid 701 with x1, then 702 with x2.
                test.edit(graph->paramInputs, context, inputNamed(identifier), [&made] {
                    ++made;
                    return entry(700 + made, "x" + std::to_string(made));
                });
                return true;
            });
        });
    };
    if (test.onRemoval) {
        // The removed entry's controller is out of the mirror already: its
        // name is read from the mirror before the step.
        mirror.entryInputRemoved.connect([&](unsigned int) {
            // A name missing from both the mirror and the list is taken as the removed one. n1 is
            // looked at first, and act() ignores the rest once it has run.
            for (const char* name : {"n1", "n2"}) {
                if (!mirror.findEntryInputByIdentifier(name) && inputNamed(name) == nullptr)
                    act(name);
            }
        });
    } else {
        mirror.entryInputInserted.connect(
            [&](unsigned int i) { act(mirror.getEntryInput(i)->getIdentifierStdString()); });
    }

    TestSupport::runMirrorStep(test, [&] {
        ASSERT_TRUE(GraphEdits::run(
            [this](Ptv::Data::ModificationContext& context) {
                // n1 goes between amount and img, and n2 behind plain. The inputs between them
                // make two separate runs, so the slot of the first is called while the second is
                // still to be brought in.
                graph->paramInputs.insert(context, 1, entry(601, "n1"));
                graph->paramInputs.pushBack(context, entry(602, "n2"));
                return true;
            },
            QStringLiteral("Step")));
    });
    // The step is picked out by its name, since an action may have recorded commands of its own
    // under other names.
    TestSupport::expectInStepThroughUndoAndRedo(services.commandsNamed(QStringLiteral("Step")), test, fired,
                                                [&](const char* step) { expectInStep(mirror, step); });
}

// One test for each listener action, the parameter being its index in the table. An action added
// to the table is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Slots, InputsControllerSlotsTest,
                         testing::Range<std::size_t>(0, TestSupport::mirrorListenerActions().size()),
                         TestSupport::mirrorSlotEditName);

// A view that closes the graph when an entry input is removed (the graph's
// controller, the inputs controller's last holder, goes with it) while
// another removal of the same edit is still to come.
TEST_F(InputsControllerSlotsTest, ClosingTheGraphFromAnEntryRemoval)
{
    // A second entry is needed so that a removal is left over when the view closes. This test
    // takes no parameter, so nothing in it may call GetParam().
    ASSERT_TRUE(edit([this](Ptv::Data::ModificationContext& context) {
        graph->paramInputs.pushBack(context, entry(603, "second"));
        return true;
    }));
    int closed = 0;
    inputs->entryInputRemoved.connect([this, &closed](unsigned int) {
        // The count goes up before the view is closed. A value of 1 at the end says that the
        // removal of the second entry was not announced to this slot any more.
        if (closed++ == 0)
            closeView();
    });
    ASSERT_TRUE(edit([this](Ptv::Data::ModificationContext& context) {
        graph->paramInputs.eraseObject(context, input(30));
        graph->paramInputs.eraseObject(context, input(603));
        return true;
    }));
    EXPECT_EQ(closed, 1);
    // The controller held until now went with the graph's. The new one is built from the list as
    // the edit left it: both entries are gone although one announcement was made.
    inputs = controller()->getInputsController();
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ(inputs->getEntryInputCount(), 0);
    EXPECT_EQ(tweakIdentifiers(), (std::vector<std::string>{"amount", "flag"}));
}

// Many inputs of every kind taken out in one edit, away from either end:
// the removals are announced in order at the places a removal one by one
// gives, the controllers stand for the list after each of the edit, its
// undo and its redo, also when a slot of the first removal edits the list.
TEST_F(InputsControllerTest, ManyRemovalsOfOneEditAreAnnouncedInOrder)
{
    const char kinds[] = {'T', 'E', 'N', 'T', 'T', 'E'};
    ASSERT_TRUE(edit([this, &kinds](Ptv::Data::ModificationContext& context) {
        // The middle is worked out again for each insertion, so amount and img stay in front, flag
        // and plain at the end, and the kinds are mixed between them. The list grows from 4 to 94
        // inputs.
        for (std::uint32_t i = 0; i < 90; ++i)
            graph->paramInputs.insert(context, graph->paramInputs.size() / 2, newInputOfKind(100 + i, kinds[i % 6]));
        return true;
    }));
    struct Case
    {
        const char* name;
        bool slotEdits;
    };
    for (const Case& test : {Case{"announced", false}, Case{"a slot edits", true}}) {
        SCOPED_TRACE(test.name);
        // Every third input and the last two, as the list stands.
        std::vector<ParamInput*> removed;
        std::vector<char> model;
        for (std::size_t i = 0; i < graph->paramInputs.size(); ++i) {
            auto* item = static_cast<ParamInput*>(graph->paramInputs.at(i));
            // Of 94 inputs this takes positions 1, 4 and so on up to 91, which are 31, and the
            // last two, so 33 go and 61 stay. They are collected as pointers, as the positions
            // shift once the removals begin.
            if (i % 3 == 1 || i + 2 >= graph->paramInputs.size())
                removed.push_back(item);
            model.push_back(item->isConnectable.value() ? 'E' : item->type.value() == 256u || item->type.value() == 4u ? 'T' : 'N');
        }
        // The announcements of the same removals one by one.
        const std::size_t total = model.size();
        std::vector<std::string> expected;
        for (std::size_t i = 0, gone = 0; i < total; ++i) {
            const bool taken = i % 3 == 1 || i + 2 >= total;
            if (!taken)
                continue;
            // The position after the removals already made: input 1 goes from 1, input 4 from 3
            // and input 7 from 5. The model is shortened in step with it, so the count of the same
            // kind in front gives the index that is announced. An input without a controller adds
            // no text.
            const std::size_t at = i - gone++;
            const auto typedBefore = [&model, at](char kind) {
                return std::count(model.begin(), model.begin() + std::ptrdiff_t(at), kind);
            };
            if (model[at] == 'T')
                expected.push_back("-" + std::to_string(typedBefore('T')));
            else if (model[at] == 'E')
                expected.push_back("e-" + std::to_string(typedBefore('E')));
            model.erase(model.begin() + std::ptrdiff_t(at));
        }
        // One "changed" closes the whole edit, however many inputs were removed.
        expected.push_back("changed");
        // Starts as true when the slot is not to edit, which turns the slot into one that does
        // nothing and also lets the check after the edit hold for both cases.
        bool slotRan = !test.slotEdits;
        // The connection ends with the round, so the slot does not outlive the flag it refers to
        // and no slot is left from one round to the next.
        const boost::signals2::scoped_connection slot(inputs->inputRemoved.connect([this, &slotRan](unsigned int) {
            if (slotRan)
                return;
            slotRan = true;
            inputs->moveTweakInput(0, 1);
        }));
        heard.clear();
        ASSERT_TRUE(edit([this, &removed](Ptv::Data::ModificationContext& context) {
            for (ParamInput* item : removed)
                graph->paramInputs.eraseObject(context, item);
            return true;
        }));
        EXPECT_TRUE(slotRan);
        // When the slot moves tweaks in between, the later indexes depend on that move, so the
        // first text alone is compared. That one is img leaving as entry 0, before the first tweak
        // goes and the slot runs.
        if (!test.slotEdits)
            EXPECT_EQ(heard, expected);
        else
            EXPECT_EQ(std::vector<std::string>(heard.begin(), heard.begin() + 1), std::vector<std::string>{expected.front()});
        expectInStepWithData();
        // Undone and redone (the last command: the slot's own edit, when it
        // kept one, comes first).
        ASSERT_TRUE(services.undoLast());
        expectInStepWithData();
        // Keeps the slot from editing during the redo, which has to repeat the recorded command
        // and nothing else.
        slotRan = true;
        ASSERT_TRUE(services.redoLast());
        EXPECT_EQ(graph->paramInputs.size(), total - removed.size());
        expectInStepWithData();
        ASSERT_TRUE(services.undoLast());
        expectInStepWithData();
        // The checks rebuilt the graph controller: the next round listens to
        // the new one.
        listen();
    }
}
// A slot of the first of the removals of one edit lets the controller go
// while the removed inputs' controllers are made: nothing more is announced
// and they are deleted after it.
TEST_F(InputsControllerTest, ASlotMayLetTheControllerGoAmongRemovalsOfMadeInputs)
{
    auto mirror = std::make_unique<InputsController>(InputsController::InputsBox(&graph->paramInputs));
    // Asking for each input makes sure its controller exists before the removals. The deletion
    // then has to deal with controllers in use and not just with places in the lists; the returned
    // entry controllers themselves are not needed.
    for (int i = 0; i < mirror->getInputCount(); ++i)
        ASSERT_NE(mirror->getInput(unsigned(i)), nullptr);
    for (int i = 0; i < mirror->getEntryInputCount(); ++i)
        mirror->getEntryInput(unsigned(i));
    int told = 0;
    // Counts first and lets go second. The removal of 32 would be the second one heard, so a count
    // of 1 shows that the announcements ended with the controller.
    mirror->inputRemoved.connect([&](unsigned int) { ++told; mirror.reset(); });
    ASSERT_TRUE(edit([this](Ptv::Data::ModificationContext& context) {
        graph->paramInputs.eraseObject(context, input(31));
        graph->paramInputs.eraseObject(context, input(32));
        graph->paramInputs.eraseObject(context, input(33));
        return true;
    }));
    EXPECT_EQ(mirror, nullptr);
    EXPECT_EQ(told, 1);
}

// ---- Every listener action ----------------------------------------------------------------

namespace {

/// A heard tweak's default value (the "amount" input, whose controller is
/// not made): each call sets a new constant through an edit, which the
/// list's own listener of the default value announces. A listener that
/// drops the emitter lets the inputs controller go.
class TweakDefaultValuePoint : public TestSupport::EmitterPoint
{
public:
    TweakDefaultValuePoint()
    {
        laterListenersHearAThrow = true; // a LazySignal calls every slot past a throw
        m_world.load(packageAround("inputs", inputsContent));
        m_inputs = std::make_unique<InputsController>(InputsController::InputsBox(&m_world.graph->paramInputs));
        // Index 0 is the tweak amount. The list is told to listen to its default value itself,
        // which is needed since no tweak controller is asked for here that could do it.
        m_inputs->hearDefaultValue(0);
        drop = [this] { m_inputs.reset(); };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        // Needs the controller, so it has to be called before drop. The returned function ends
        // this one connection and leaves those of other listeners in place.
        boost::signals2::connection connection =
            m_inputs->tweakDefaultValueChanged.connect([heard](std::uint32_t) { heard(); });
        return [connection]() mutable { connection.disconnect(); };
    }
    void reach() override
    {
        // Each call gives another number, 0.1, then 0.2 and so on, so no call sets the value that
        // the one before it has left.
        const float value = float(++m_calls) / 10.0f;
        // The input is taken from the list and not from the controller, so this can still be
        // called after a listener has dropped the controller.
        Ptv::Data::BaseObject* amount = m_world.graph->paramInputs.at(0);
        GraphEdits::run(
            [amount, value](Ptv::Data::ModificationContext& context) {
                return DataController::setConstantValue(context, *static_cast<ParamInput*>(amount),
                                                        Ptv::Data::Vec<float, 1>(value));
            },
            QStringLiteral("Default"));
    }

private:
    /// The graph of the inputs fixture.
    class World : public GraphFixture
    {
    public:
        // The fixture is a test class whose body is abstract; the empty one lets it be created as
        // a plain member. The test runner does not drive it, so the constructor above loads the
        // graph itself.
        void TestBody() override {}
    };

    // Declared before the controller and so destroyed after it: the controller works on the list
    // of this graph, which has to outlive it.
    World m_world;
    std::unique_ptr<InputsController> m_inputs;
    int m_calls = 0;
};

// The table is built at the first call and then shared. It holds makers instead of finished
// points, so each use gets a graph and a controller that no earlier listener has changed or
// dropped.
const std::vector<TestSupport::EmitterRow>& inputsRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"InputsController tweak default value heard by the list",
         [] { return std::make_unique<TweakDefaultValuePoint>(); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(InputsControllerListenerActionsTest, inputsRows);
