/*
 * Checks that the uid dictionary of a container stays in step with the container through
 * insertions, removals, moves, uid changes, undo and cancelled edits. A dictionary offers two
 * views: uidList() mirrors the elements in order, duplicates included, while find(), contains()
 * and size() work on distinct uids. Tests change the container through Edits, whose run() ends the
 * modification before it returns, because the dictionary shows changes only after the commit;
 * isTaken() is the exception and also sees the running edit.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <memory>

#include "data/HistoryScratch.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdatacontrol/data/Dictionary.h"

using Ptv::Data::ContainerList;
using Ptv::Data::ModificationContext;
using Ptv::MVXData::Dictionary;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::CompNodes;
using Ptv::MVXData::Content::GraphOutput;

namespace {

using Outputs = Ptv::MVXData::Content::GraphOutputsList;
using OutputsDictionary = Dictionary<ContainerList<GraphOutput>>;

GraphOutput* output(unsigned uid)
{
    auto* element = new GraphOutput();
    element->uid.setValueNoHistory(uid);
    return element;
}

/// One committed modification; its history is kept for undo.
class Edits
{
public:
    // Runs the function in a modification of its own and files the history, even when the function
    // cancels the context.
    template <typename F>
    void run(F&& function)
    {
        auto history = std::make_shared<Ptv::Data::HistoryScratch>();
        {
            // The inner block ends the modification before the history is stored and before the
            // caller looks at the dictionary.
            ModificationContext context(history);
            Ptv::Data::CurrentModificationScope current(&context);
            function(context);
        }
        m_histories.push_back(history);
    }
    // Replays the last history while recording its inverse, which then takes its place. A second
    // call therefore redoes, a third undoes again. Needs at least one earlier run(), as back() on
    // an empty vector is undefined.
    void undoLast()
    {
        auto history = m_histories.back();
        auto redo = std::make_shared<Ptv::Data::HistoryScratch>();
        {
            ModificationContext context(redo, ModificationContext::HistoryMode);
            Ptv::Data::CurrentModificationScope current(&context);
            history->apply(context);
        }
        m_histories.back() = redo;
    }

private:
    std::vector<std::shared_ptr<Ptv::Data::HistoryScratch>> m_histories;
};

std::list<std::uint32_t> uids(std::initializer_list<std::uint32_t> values)
{
    return std::list<std::uint32_t>(values);
}

TEST(Dictionary, OnePerContainerAndEmptyAtFirst)
{
    Outputs outputs;
    auto* dictionary = OutputsDictionary::getOrCreate(outputs);
    EXPECT_EQ(OutputsDictionary::getOrCreate(outputs), dictionary);
    // Asking twice leaves one listener on the container: the second call finds the existing
    // dictionary instead of attaching another.
    EXPECT_EQ(outputs.listenerCount(), 1u);
    EXPECT_FALSE(dictionary->contains(0));
    EXPECT_FALSE(dictionary->contains(7));
}

TEST(Dictionary, SharedUidsKeepTheFirstElement)
{
    Outputs outputs;
    GraphOutput* first = output(7);
    outputs.pushBackNoHistory(first);
    outputs.pushBackNoHistory(output(9));
    outputs.pushBackNoHistory(output(7));
    auto* dictionary = OutputsDictionary::getOrCreate(outputs);
    EXPECT_EQ(dictionary->uidList(), uids({7, 9, 7}));
    EXPECT_EQ(dictionary->find(7), first);
    // Counts distinct uids, 7 and 9, although uidList() has three entries.
    EXPECT_EQ(dictionary->size(), 2u);

    // Fetched before the edit, since erasing the first element shifts the positions.
    GraphOutput* third = outputs.itemAt(2);
    Edits edits;
    edits.run([&](ModificationContext& context) { outputs.eraseObject(context, first); });
    EXPECT_TRUE(dictionary->contains(7)) << "the third element still holds 7";
    EXPECT_EQ(dictionary->find(7), third);
    EXPECT_EQ(dictionary->uidList(), uids({9, 7}));
    edits.run([&](ModificationContext& context) { outputs.eraseObject(context, third); });
    EXPECT_FALSE(dictionary->contains(7));
    edits.undoLast();
    // The undo brings back the very same object, not a copy with the same uid.
    EXPECT_EQ(dictionary->find(7), third);
}

TEST(Dictionary, UidChangeOfOneOfTwoHoldersKeepsTheOther)
{
    Outputs outputs;
    GraphOutput* a = output(7);
    GraphOutput* b = output(7);
    outputs.pushBackNoHistory(a);
    outputs.pushBackNoHistory(b);
    auto* dictionary = OutputsDictionary::getOrCreate(outputs);
    Edits edits;
    // The mapped holder leaves 7: the other one takes the key.
    edits.run([&](ModificationContext& context) { a->uid.setValue(context, 8u); });
    EXPECT_EQ(dictionary->find(7), b);
    EXPECT_EQ(dictionary->find(8), a);
    // b leaving 7 frees it: no element holds it any more.
    edits.run([&](ModificationContext& context) { b->uid.setValue(context, 9u); });
    EXPECT_FALSE(dictionary->contains(7));
    EXPECT_EQ(dictionary->uidList(), uids({8, 9}));
}

TEST(Dictionary, DrawsOfOneEditSeeTheElementsItInserted)
{
    Outputs outputs;
    outputs.pushBackNoHistory(output(1));
    auto* dictionary = OutputsDictionary::getOrCreate(outputs);
    GraphOutput* renumbered = output(3);
    Edits edits;
    edits.run([&](ModificationContext& context) {
        outputs.pushBack(context, output(2));
        outputs.pushBack(context, renumbered);
        // Changed within the edit that inserted it, so isTaken() has to report the present uid 4
        // and not rely on the one held at insertion.
        renumbered->uid.setValue(context, 4u);
        EXPECT_FALSE(dictionary->contains(2)) << "not committed yet";
        EXPECT_TRUE(dictionary->isTaken(1));
        EXPECT_TRUE(dictionary->isTaken(2));
        EXPECT_TRUE(dictionary->isTaken(4));
        EXPECT_FALSE(dictionary->isTaken(5));
    });
    EXPECT_TRUE(dictionary->contains(2));
    EXPECT_TRUE(dictionary->contains(4));
    // The uid 3 was held only in passing, before the change to 4, and must not stay reserved
    // beyond that edit.
    edits.run([&](ModificationContext&) { EXPECT_FALSE(dictionary->isTaken(3)) << "a new edit starts afresh"; });
}

TEST(Dictionary, FollowsUidChanges)
{
    Outputs outputs;
    GraphOutput* a = output(7);
    GraphOutput* b = output(9);
    outputs.pushBackNoHistory(a);
    outputs.pushBackNoHistory(b);
    auto* dictionary = OutputsDictionary::getOrCreate(outputs);
    Edits edits;
    edits.run([&](ModificationContext& context) { b->uid.setValue(context, 12u); });
    EXPECT_FALSE(dictionary->contains(9));
    EXPECT_EQ(dictionary->find(12), b);
    // b takes a uid that a already holds. The list shows 7 twice, but find() keeps answering with
    // a, the earlier element.
    edits.run([&](ModificationContext& context) { b->uid.setValue(context, 7u); });
    EXPECT_FALSE(dictionary->contains(12));
    EXPECT_EQ(dictionary->find(7), a);
    EXPECT_EQ(dictionary->uidList(), uids({7, 7}));
}

TEST(Dictionary, RemovalAndInsertionOfTheSameUidInOneEdit)
{
    Outputs outputs;
    GraphOutput* old = output(5);
    outputs.pushBackNoHistory(old);
    auto* dictionary = OutputsDictionary::getOrCreate(outputs);
    GraphOutput* replacement = output(5);
    Edits edits;
    // Both changes reach the dictionary in one commit. Dropping the old element must not take the
    // key 5 away from its replacement.
    edits.run([&](ModificationContext& context) {
        outputs.eraseObject(context, old);
        outputs.pushBack(context, replacement);
    });
    EXPECT_EQ(dictionary->find(5), replacement);
    EXPECT_EQ(dictionary->uidList(), uids({5}));
}

TEST(Dictionary, UndoAndRedoOfAnInsertion)
{
    Outputs outputs;
    outputs.pushBackNoHistory(output(1));
    auto* dictionary = OutputsDictionary::getOrCreate(outputs);
    Edits edits;
    edits.run([&](ModificationContext& context) { outputs.insert(context, 0, output(2)); });
    EXPECT_EQ(dictionary->uidList(), uids({2, 1}));
    edits.undoLast();
    EXPECT_FALSE(dictionary->contains(2));
    EXPECT_EQ(dictionary->uidList(), uids({1}));
    edits.undoLast(); // redo
    EXPECT_TRUE(dictionary->contains(2));
    EXPECT_EQ(dictionary->uidList(), uids({2, 1}));
}

TEST(Dictionary, MovesKeepTheListInStep)
{
    Outputs outputs;
    for (unsigned uid : {1u, 2u, 3u, 4u, 5u})
        outputs.pushBackNoHistory(output(uid));
    auto* dictionary = OutputsDictionary::getOrCreate(outputs);
    Edits edits;
    // The last argument is an offset, not a target index: the element at 0 moves three places on,
    // to index 3. The next edit moves index 4 back by four, to the front.
    edits.run([&](ModificationContext& context) { outputs.move(context, 0, 3); });
    EXPECT_EQ(dictionary->uidList(), uids({2, 3, 4, 1, 5}));
    edits.run([&](ModificationContext& context) { outputs.move(context, 4, -4); });
    EXPECT_EQ(dictionary->uidList(), uids({5, 2, 3, 4, 1}));
    // From 5 2 3 4 1 the move gives 5 3 4 2 1, the insertion 6 5 3 4 2 1, and the erasure at index
    // 3 removes 4, leaving 6 5 3 2 1. Each step's indices refer to the result of the step before.
    edits.run([&](ModificationContext& context) {
        outputs.move(context, 1, 2);
        outputs.insert(context, 0, output(6));
        outputs.erase(context, 3, std::next(outputs.begin(), 3), std::next(outputs.begin(), 4));
    });
    std::list<std::uint32_t> expected;
    for (const GraphOutput* element : outputs.items())
        expected.push_back(element->uid.value());
    EXPECT_EQ(dictionary->uidList(), expected);
    for (std::uint32_t uid : expected)
        EXPECT_TRUE(dictionary->contains(uid)) << uid;
    EXPECT_EQ(dictionary->size(), expected.size());
}

TEST(Dictionary, EditsAtBothEndsOfALongListKeepItInStep)
{
    // Kept runs are passed from whichever end of the uid list is nearer:
    // edits near the back, near the front and at both in one modification,
    // with moves across the middle, on a list long enough for either way.
    Outputs outputs;
    for (unsigned uid = 1; uid <= 60; ++uid)
        outputs.pushBackNoHistory(output(uid));
    auto* dictionary = OutputsDictionary::getOrCreate(outputs);
    // Compares against the container itself, so the steps need no lists written by hand. The
    // find() check requires distinct uids, because a shared one would yield only its first holder.
    const auto expectInStep = [&](const char* step) {
        SCOPED_TRACE(step);
        std::list<std::uint32_t> expected;
        for (GraphOutput* element : outputs.items()) {
            expected.push_back(element->uid.value());
            EXPECT_EQ(dictionary->find(element->uid.value()), element);
        }
        EXPECT_EQ(dictionary->uidList(), expected);
    };
    Edits edits;
    // Starts above the 60 uids already used, so no inserted element repeats one.
    unsigned next = 100;
    edits.run([&](ModificationContext& context) { outputs.pushBack(context, output(next++)); });
    expectInStep("appended");
    // Erases indices 57 and 58, which hold uids 58 and 59, then inserts 101 at index 55, between
    // uids 55 and 56. The element appended before stays last.
    edits.run([&](ModificationContext& context) {
        outputs.erase(context, 57, std::next(outputs.begin(), 57), std::next(outputs.begin(), 59));
        outputs.insert(context, 55, output(next++));
    });
    expectInStep("near the back");
    // The erasure at the front comes last and takes uid 1; the insertion at index 2 thereby ends
    // up at index 1.
    edits.run([&](ModificationContext& context) {
        outputs.insert(context, 2, output(next++));
        outputs.pushBack(context, output(next++));
        outputs.erase(context, 0, outputs.begin(), std::next(outputs.begin(), 1));
    });
    expectInStep("at both ends");
    // The first move carries index 50 to 5, the second index 3 to 55, so the two cross the middle
    // in opposite directions before an element is inserted between them.
    edits.run([&](ModificationContext& context) {
        outputs.move(context, 50, -45);
        outputs.move(context, 3, 52);
        outputs.insert(context, 30, output(next++));
    });
    expectInStep("moved across the middle");
    // Takes back only the last edit, with its two moves and the insertion, in one replay.
    edits.undoLast();
    expectInStep("undone");
}

TEST(Dictionary, NodesOfAGraph)
{
    CompNodes nodes;
    // Here the dictionary is instantiated on the node list type itself, and it exists before the
    // node arrives, so the entry can only come from following the edit.
    auto* dictionary = Dictionary<CompNodes>::getOrCreate(nodes);
    auto* node = new CompNode();
    node->uid.setValueNoHistory(33);
    Edits edits;
    edits.run([&](ModificationContext& context) { nodes.pushBack(context, node); });
    EXPECT_EQ(dictionary->find(33), node);
}

TEST(Dictionary, MadeInsideACancelledEditCatchesUp)
{
    Outputs outputs;
    outputs.pushBackNoHistory(output(1));
    OutputsDictionary* dictionary = nullptr;
    Edits edits;
    // The dictionary is created while uid 2 is inserted but not committed, and the cancellation
    // then withdraws that element. The check follows one more committed edit, after which neither
    // the list nor the lookup may still know 2.
    edits.run([&](ModificationContext& context) {
        outputs.pushBack(context, output(2));
        dictionary = OutputsDictionary::getOrCreate(outputs);
        context.cancel();
    });
    edits.run([&](ModificationContext& context) { outputs.pushBack(context, output(3)); });
    EXPECT_EQ(dictionary->uidList(), uids({1, 3}));
    EXPECT_FALSE(dictionary->contains(2));
}

} // namespace
