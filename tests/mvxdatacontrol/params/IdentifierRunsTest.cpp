// Unique identifiers and fresh uids answered through kept runs of numbered
// names (the lists' key indexes, the runs of insertions of readers): every
// answer must be the one a walk through the items gives, whatever was
// inserted, removed, renamed, undone, redone or rolled back before, names
// already carrying a numeric suffix included.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../graph/GraphControllerFixture.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/SanitizeIdentifier.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/ListInsertionRun.h"
#include "mvxdatacontrol/data/TakenIdentifiers.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/params/InputIdentifier.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::ParamInput;

namespace {

using Held = std::vector<std::string>;

// Checks the answers of the kept runs of names against a plain walk over the identifiers held. The
// walk functions form the reference: they keep no state and read a fresh copy of the names for
// each question, so a kept answer gone stale shows up as a difference. The fixture asks after each
// of a chain of edits on one graph. Two further tests do the same for ListInsertionRun, on a graph
// being filled, and for TakenIdentifiers, under random additions and removals.
bool holds(const Held& held, const std::string& identifier)
{
    return std::find(held.begin(), held.end(), identifier) != held.end();
}

/// The numbering of a taken identifier as a walk through the identifiers
/// held: "stem_n" from the identifier's own number (an unsigned 32-bit one,
/// or a signed one for `signedFirst`) or 1 upwards.
std::string walkedNumbering(const Held& held, const QString& identifier, bool signedFirst)
{
    // A free identifier is returned untouched, its suffix included: "input_00" stays "input_00"
    // while nobody holds it.
    if (!holds(held, identifier.toStdString()))
        return identifier.toStdString();
    QString stem = identifier;
    std::int64_t number = 1;
    // The last underscore decides: "a_b_3" splits into "a_b" and 3. The tail of "a_b" is no
    // number, so a taken "a_b" keeps its whole name as stem and goes on to "a_b_1".
    const qsizetype separator = identifier.lastIndexOf(u'_');
    if (separator >= 0) {
        bool isNumber = false;
        const QString tail = identifier.mid(separator + 1);
        // The two rules part at the edges. 4294967295 is a number to the unsigned reading but too
        // large for the signed one, where the whole name becomes the stem; a tail of -2 is a
        // number to the signed reading alone.
        const std::int64_t first = signedFirst ? std::int64_t(tail.toInt(&isNumber, 10)) : tail.toUInt(&isNumber, 10);
        if (isNumber) {
            stem = identifier.left(separator);
            number = first;
        }
    }
    // The number is written without leading zeros, so a taken "v_03" tries "v_3" next. Being 64
    // bits wide, it also passes the 32-bit edge: a taken "x_4294967295" leads to "x_4294967296".
    // The names held are finite, so the loop ends.
    for (;; ++number) {
        const std::string candidate = stem.toStdString() + "_" + std::to_string(number);
        if (!holds(held, candidate))
            return candidate;
    }
}

/// The rule of new inputs and outputs as a walk.
std::string walkedIdentifier(const Held& held, const QString& text, const QString& fallback)
{
    // The fallback is put in before the numbering, so it gets a number as well when it is taken.
    return walkedNumbering(held, Ptv::MVXData::sanitizeIdentifierOrDefault(text, fallback), false);
}

/// The rule of renamed list elements as a walk: a signed first number.
std::string walkedValidIdentifier(const Held& held, const QString& text)
{
    // Text of which nothing remains answers an empty string here, where new inputs and outputs get
    // a fallback.
    const QString identifier = Ptv::MVXData::sanitizeIdentifier(text);
    return identifier.isEmpty() ? std::string() : walkedNumbering(held, identifier, true);
}

// Compares addresses, not names: the excepted item is left out, while another item of the same
// identifier still counts. The names are copies, so a caller may erase items while it goes through
// them.
template <typename List>
Held identifiersOf(const List& list, const Ptv::Data::BaseObject* except = nullptr)
{
    Held held;
    for (const auto* item : list.items()) {
        if (item != except)
            held.push_back(item->identifier.value());
    }
    return held;
}

/// Requests with and without numeric suffixes, at the 32-bit edge, with a
/// leading zero, invalid and empty.
const char* const requests[] = {"input", "input_1", "input_2", "input_3", "input_0", "input_00", "v_03", "v_3",
                                "x_4294967295", "x_4294967296", "n_7", "n", "z", "", "fresh", "a b"};

// Both lists start empty, so the identifiers in the test are those its steps put there.
const char* const graphContent = R"(
<graph>
  <identifier v="Runs"/>
  <uid v="20"/>
  <paraminputs/>
  <graphOutputs/>
  <compNodes/>
  <baseParameters/>
  <root><rootOutputs/></root>
</graph>
)";

// Drives the inputs and the outputs of one graph through the same edits and compares both lists
// with the walks. Helpers look an item up in each list separately, because the lists need not hold
// the same names.
class IdentifierRunsTest : public GraphFixture
{
protected:
    void SetUp() override { load(packageAround("runs", graphContent)); }

    /// Runs the step as one edit, kept when it answers true.
    static bool change(const GraphEdits::Edit& step) { return GraphEdits::run(step, QStringLiteral("Step")); }

    /// The first item of the list holding the identifier, or null.
    template <typename List>
    static typename List::ItemType* named(const List& list, const std::string& identifier)
    {
        for (auto* item : list.items()) {
            if (item->identifier.value() == identifier)
                return item;
        }
        return nullptr;
    }
    ParamInput* input(const std::string& identifier) const { return named(graph->paramInputs, identifier); }
    GraphOutput* output(const std::string& identifier) const { return named(graph->graphOutputs, identifier); }

    /// An input and an output asked for with the text.
    void add(Ptv::Data::ModificationContext& context, const char* text)
    {
        // The text is a request, not the final name: by the walk's rule, asking six times for
        // "input" gives "input" and then "input_1" to "input_5".
        DataController::createParamInput(context, graph->paramInputs, 256u, false, QString::fromUtf8(text), 0,
                                         DataController::AppendIndex);
        DataController::createGraphOutput(context, *graph, QString::fromUtf8(text), 0, DataController::AppendIndex);
    }
    /// The input and the output of the identifier erased.
    void remove(Ptv::Data::ModificationContext& context, const std::string& identifier)
    {
        // A name missing from one list is skipped there, so the same call works when the two lists
        // differ.
        if (ParamInput* found = input(identifier))
            graph->paramInputs.erase(context, graph->paramInputs.find(found));
        if (GraphOutput* found = output(identifier))
            graph->graphOutputs.erase(context, graph->graphOutputs.find(found));
    }
    void rename(Ptv::Data::ModificationContext& context, const std::string& from, const std::string& to)
    {
        // Sets the name as given, without numbering it, so the step decides whether the item joins
        // or leaves a run.
        if (ParamInput* found = input(from))
            found->identifier.setValue(context, to);
        if (GraphOutput* found = output(from))
            found->identifier.setValue(context, to);
    }

    /// Every request, twice (the second through what the first kept), as
    /// the rules answer and as the walks do: new inputs, inputs renamed in
    /// place (each input as `self`), new outputs, renamed list elements.
    void expectWalked(const std::string& step)
    {
        SCOPED_TRACE(step);
        const auto inputs = Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<ParamInput>>(&graph->paramInputs);
        const auto outputs = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(&graph->graphOutputs);
        for (int round = 0; round < 2; ++round) {
            for (const char* request : requests) {
                const QString text = QString::fromUtf8(request);
                SCOPED_TRACE(request);
                EXPECT_EQ(getUniqueInputIdentifier(text, QStringLiteral("input"), inputs).toStdString(),
                          walkedIdentifier(identifiersOf(graph->paramInputs), text, QStringLiteral("input")));
                EXPECT_EQ(getUniqueOutputIdentifier(text, QStringLiteral("output"), outputs).toStdString(),
                          walkedIdentifier(identifiersOf(graph->graphOutputs), text, QStringLiteral("output")));
                // An input being renamed does not block its own name: "input_1" asked for by the
                // input that holds it stays "input_1", while a new input would get a later number.
                for (ParamInput* self : graph->paramInputs.items()) {
                    EXPECT_EQ(getUniqueInputIdentifier(text, QStringLiteral("input"), inputs, self).toStdString(),
                              walkedIdentifier(identifiersOf(graph->paramInputs, self), text, QStringLiteral("input")))
                        << "renaming " << self->identifier.value();
                    // The rule of renamed elements finds the list through the element itself and
                    // reads the first number as signed, so it has a walk of its own.
                    EXPECT_EQ(DataTools::getValidIdentifier(DataTools::ObjectBox(self), text).toStdString(),
                              walkedValidIdentifier(identifiersOf(graph->paramInputs, self), text))
                        << "renaming " << self->identifier.value();
                }
            }
            // Numbers with a sign go to the signed rule alone, and an empty list has no element to
            // ask for.
            if (ParamInput* first = graph->paramInputs.empty() ? nullptr : graph->paramInputs.itemAt(0)) {
                for (const char* request : {"input_-2", "n_-1", "input_+3"}) {
                    const QString text = QString::fromUtf8(request);
                    EXPECT_EQ(DataTools::getValidIdentifier(DataTools::ObjectBox(first), text).toStdString(),
                              walkedValidIdentifier(identifiersOf(graph->paramInputs, first), text))
                        << request;
                }
            }
        }
    }
};

} // namespace

TEST_F(IdentifierRunsTest, AnswersAreThoseOfTheWalkThroughEveryEdit)
{
    struct Step
    {
        const char* name;
        std::function<void()> run;
    };
    // The step is captured by value, because the returned function is stored in the table and runs
    // long after this call has ended.
    const auto each = [this](std::function<void(Ptv::Data::ModificationContext&)> step) {
        return [this, step] { edit(step); };
    };
    // The order matters: a step works on what the earlier ones left and names identifiers they
    // created.
    const Step steps[] = {
        {"empty", [] {}},
        {"added alike, one edit each",
         [&] {
             // Six separate commands, so the kept run is extended across edits and not within a
             // single one.
             for (int i = 0; i < 6; ++i)
                 edit([this](Ptv::Data::ModificationContext& context) { add(context, "input"); });
         }},
        {"added with numbers", each([this](Ptv::Data::ModificationContext& context) {
             // Taken names move on from their own number: "input_3" becomes "input_6" as 3 to 5
             // are held, the second "v_03" becomes "v_3", the second "x_4294967295" becomes
             // "x_4294967296" and the second "n_7" becomes "n_8".
             for (const char* text : {"input_3", "input_0", "v_03", "v_03", "x_4294967295", "x_4294967295", "n_7",
                                      "n_7", "n"})
                 add(context, text);
         })},
        {"removed inside a run", each([this](Ptv::Data::ModificationContext& context) { remove(context, "input_2"); })},
        {"added into the gap", each([this](Ptv::Data::ModificationContext& context) { add(context, "input"); })},
        {"renamed out of a run",
         each([this](Ptv::Data::ModificationContext& context) { rename(context, "input_4", "z"); })},
        {"renamed into a run", each([this](Ptv::Data::ModificationContext& context) { rename(context, "z", "n_9"); })},
        {"undone", [this] { ASSERT_TRUE(undo()); }},
        {"undone again", [this] { ASSERT_TRUE(undo()); }},
        {"redone", [this] { ASSERT_TRUE(redo()); }},
        {"several removed in one edit", each([this](Ptv::Data::ModificationContext& context) {
             // Opens two gaps in one run at once: a new "input" is now answered with "input_1",
             // and "input_3" is free again.
             for (const char* identifier : {"input_1", "input_3", "n_7", "v_3", "x_4294967296"})
                 remove(context, identifier);
         })},
        {"removal undone", [this] { ASSERT_TRUE(undo()); }},
        {"removal redone", [this] { ASSERT_TRUE(redo()); }},
        {"removal delivered, then rolled back",
         [this] {
             // The outer change answers false and is rolled back, so "input" has to count as taken
             // again when the loop asks after this step.
             EXPECT_FALSE(change([this](Ptv::Data::ModificationContext&) {
                 // An edit of its own inside the outer one, so that the removal is delivered
                 // before the rollback begins.
                 edit([this](Ptv::Data::ModificationContext& context) { remove(context, "input"); });
                 expectWalked("removal delivered, not yet rolled back");
                 return false;
             }));
         }},
        {"added without messages",
         [this] {
             // Goes into the inputs alone and sends no message, so the index has to notice the new
             // item by itself; from here on the two lists differ.
             graph->paramInputs.pushBackNoHistory(
                 Ptv::MVXData::Content::createParamInput(QStringLiteral("input_2"), 256u, false, 900u));
         }},
        {"asked inside an edit",
         each([this](Ptv::Data::ModificationContext& context) {
             add(context, "input");
             // The walk reads the items directly and sees the change at once, so the kept answers
             // must do so before any message arrives.
             expectWalked("added, not yet delivered");
             remove(context, "input_1");
             expectWalked("removed, not yet delivered");
         })},
        {"all removed", each([this](Ptv::Data::ModificationContext& context) {
             // Runs over copied names while the items go. A name held twice is listed twice, and
             // remove takes one input for each.
             for (const std::string& identifier : identifiersOf(graph->paramInputs))
                 remove(context, identifier);
             // The first loop also erased outputs that share a name with an input; this one takes
             // those that are left.
             for (const std::string& identifier : identifiersOf(graph->graphOutputs))
                 remove(context, identifier);
         })},
        {"all back", [this] { ASSERT_TRUE(undo()); }},
    };
    for (const Step& step : steps) {
        // A failed ASSERT inside a step leaves that step's function only, so the comparison and
        // the later steps still run.
        step.run();
        expectWalked(step.name);
    }
}

TEST(IdentifierRunsUnitTest, RunsOfInsertionsAnswerAsTheWalkOverTheListBeingBuilt)
{
    // A graph being read outside the tree, filled item by item without
    // messages, holding a few inputs and outputs before the runs begin.
    Ptv::MVXData::Content::Graph building;
    for (const char* identifier : {"input", "input_2", "v_3"}) {
        building.paramInputs.pushBackNoHistory(
            Ptv::MVXData::Content::createParamInput(QString::fromLatin1(identifier), 256u, false, 5u));
        building.graphOutputs.pushBackNoHistory(Ptv::MVXData::Content::createGraphOutput(
            QString::fromLatin1(identifier), 5u, 1, std::string(), true));
    }
    // Made after the first items are in: the run has to start from what the list already holds.
    ListInsertionRun inputs(building.paramInputs);
    ListInsertionRun outputs(building.graphOutputs);
    // The items above all carry uid 5, so 5 is taken and 6 is free before anything is added.
    EXPECT_TRUE(inputs.isNumberTaken(5u));
    EXPECT_FALSE(inputs.isNumberTaken(6u));
    // The first "input" meets "input" and "input_2" and becomes "input_1", the second "input_3".
    // The empty texts use the fallback, which is "input" for inputs but "output" for outputs, so
    // the last "input" ends as "input_9" in one list and "input_5" in the other.
    const std::vector<const char*> texts{"input", "input", "input_1", "input_7", "input_7", "input_0", "v_03",
                                         "v_03", "", "", "x_4294967295", "x_4294967295", "a_b", "layer_", "input"};
    for (const char* request : texts) {
        SCOPED_TRACE(request);
        const QString text = QString::fromUtf8(request);
        const std::string input =
            getUniqueInputIdentifier(text, QStringLiteral("input"), inputs.identifiers()).toStdString();
        EXPECT_EQ(input, walkedIdentifier(identifiersOf(building.paramInputs), text, QStringLiteral("input")));
        // The draw asks the run whether a candidate is taken; the loop below confirms the answer
        // against the items themselves.
        const std::uint32_t uid = Ptv::MVXData::UidGenerator::draw(
            [&inputs](std::uint32_t candidate) { return inputs.isNumberTaken(candidate); });
        for (const ParamInput* held : building.paramInputs.items())
            EXPECT_NE(held->uid.value(), uid);
        building.paramInputs.pushBackNoHistory(
            Ptv::MVXData::Content::createParamInput(QString::fromStdString(input), 256u, false, uid));
        // The run is told of the item after it has joined the list, as back() has to be the new
        // one. Without this call the next request for "input" would be given the same name again.
        inputs.add(building.paramInputs.back());
        EXPECT_TRUE(inputs.isNumberTaken(uid));

        const std::string output =
            getUniqueOutputIdentifier(text, QStringLiteral("output"), outputs.identifiers()).toStdString();
        EXPECT_EQ(output, walkedIdentifier(identifiersOf(building.graphOutputs), text, QStringLiteral("output")));
        // Reuses the input's uid; the outputs' run is asked for names here, not for numbers.
        building.graphOutputs.pushBackNoHistory(
            Ptv::MVXData::Content::createGraphOutput(QString::fromStdString(output), uid, 1, std::string(), true));
        outputs.add(building.graphOutputs.back());
    }
}

TEST(IdentifierRunsUnitTest, FirstFreeNumbersMatchTheWalkUnderRandomAddsAndRemovals)
{
    // Names on two heads (and a head that is the prefix of another), with
    // numbers in and out of canonical form, added and removed at random,
    // asked for from several first numbers, with and without an own name.
    const std::vector<std::string> heads{"a_", "a_b_", "b_"};
    // "01" and "x" must not block a number: "a_01" leaves "a_1" free. Likewise "a_b_1" starts with
    // "a_", but what follows that head is no number.
    const std::vector<std::string> tails{"0", "1", "2", "3", "4", "5", "6", "7", "8", "01", "x"};
    // A fixed seed, so the same build repeats the same steps and the step number in a failure can
    // be found again.
    std::mt19937 random(81);
    TakenIdentifiers taken;
    Held held;
    const auto pick = [&random](const auto& values) { return values[random() % values.size()]; };
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        const std::string name = pick(heads) + pick(tails);
        switch (random() % 3) {
        case 0:
            // Names are added without asking whether they are held, so one can stand several times
            // and stays taken until its last copy is removed.
            taken.add(name);
            held.push_back(name);
            break;
        case 1:
            // Removes a name only when it is held, and one copy at a time, which keeps both sides
            // equal in number.
            if (const auto found = std::find(held.begin(), held.end(), name); found != held.end()) {
                taken.remove(name);
                held.erase(found);
            }
            break;
        default: {
            const std::string head = pick(heads);
            const std::uint64_t start = random() % 4;
            // About half of the questions have no own name. The test for an empty list comes
            // first, as the remainder by a size of zero would be undefined.
            const std::string* own = held.empty() || random() % 2 ? nullptr : &held[random() % held.size()];
            Held others = held;
            // One copy of the own name is left out. With "a_1" held once, asking from 1 answers 1;
            // held twice, the other copy still blocks it and the answer is 2 if "a_2" is free.
            if (own)
                others.erase(std::find(others.begin(), others.end(), *own));
            std::uint64_t walked = start;
            while (holds(others, head + std::to_string(walked)))
                ++walked;
            // No own name is passed on as null and not as this empty string, so the two cases stay
            // distinct.
            const std::string ownName = own ? *own : std::string();
            ASSERT_EQ(taken.firstFreeNumber(head, start, own ? &ownName : nullptr), walked)
                << head << " from " << start << (own ? " own " + ownName : std::string());
        }
        }
    }
}
