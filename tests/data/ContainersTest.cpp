/*
 * Changes a small tree of attributes, child lists and a union, and checks what the values, the
 * listeners and the histories say afterwards. Most changes run inside `edit`, which hands back the
 * recorded history; `replay` undoes that history and returns its inverse, so replaying the result
 * redoes the change. Order matters throughout: indexes in a history hold for the list as the
 * change met it, so several histories are replayed newest first. Long lists also keep a positions
 * record beside their links, and those tests compare it with a plain vector that goes through the
 * same changes. Probes append what they hear to a log shared within one test, which is cleared
 * between phases.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include "TestClasses.h"
#include "data/ChildChangeReplay.h"
#include "data/HistoryItems.h"
#include "data/HistoryScratch.h"
#include "data/ModificationContext.h"
#include "support/HistoryTools.h"

using namespace Ptv::Data;
using namespace DataTest;
using Runs = std::vector<std::pair<int, int>>;

namespace {

using TestSupport::edit;
using TestSupport::replay;

// Reads the children in list order, so comparing the result with a literal vector checks
// membership and order at once.
std::vector<unsigned> uids(const ContainerList<Item>& list)
{
    std::vector<unsigned> result;
    for (Item* item : list.items())
        result.push_back(item->uid.value());
    return result;
}

/// A list of items with uids 0 to n - 1.
void fill(ContainerList<Item>& list, unsigned n)
{
    // Appends to whatever the list holds, so uids match places only if it was empty. Filling a
    // list that already has children repeats uids from 0; such a test has to compare pointers
    // instead.
    for (unsigned i = 0; i < n; ++i)
        list.pushBackNoHistory(new Item(i));
}

} // namespace

TEST(Attributes, DefinedWhenDifferentFromDefault)
{
    TestRoot root;
    EXPECT_FALSE(root.max.isDefined());
    // The default is the largest 32-bit unsigned value, so being defined cannot mean being
    // nonzero. The flag below makes the same point with a default of true.
    EXPECT_EQ(root.max.value(), 4294967295u);
    EXPECT_TRUE(root.on.value());
    EXPECT_FALSE(root.on.isDefined());
    root.max.setValueNoHistory(3);
    EXPECT_TRUE(root.max.isDefined());

    EXPECT_FALSE(root.ratio.isDefined());
    // NaN compares unequal to everything, itself included, so it differs from the default and
    // counts as defined.
    root.ratio.setValueNoHistory(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(root.ratio.isDefined());
    // One differing component is enough: the first stays 0 while the second is NaN, and the whole
    // vector counts as defined.
    root.f2.setValueNoHistory(Vec<float, 2>(0.f, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(root.f2.isDefined());

    EXPECT_FALSE(root.sub.isDefined());
    // A group has no value of its own here; it becomes defined through an attribute inside it.
    root.sub.b.setValueNoHistory("b");
    EXPECT_TRUE(root.sub.isDefined());
    EXPECT_FALSE(root.items.isDefined());
    root.items.pushBackNoHistory(new Item);
    EXPECT_TRUE(root.items.isDefined()); // even though the item holds defaults only
    EXPECT_FALSE(root.choice.isDefined());
    root.choice.setNoHistory(new Other);
    EXPECT_TRUE(root.choice.isDefined());
}

TEST(Attributes, EqualValueStillRecordsAndAnnounces)
{
    // The count already holds its default 0 when 0 is set. The change is still recorded with 0 as
    // its old value and announced once, so callers cannot count on a silent no-op.
    TestRoot root(true);
    std::vector<Received> log;
    Probe probe(&log, "count", 5, MessageKind::ValueChanged);
    root.count.addListener(probe);
    auto history = std::make_shared<HistoryScratch>();
    {
        // The inner block ends the context before the history and the log are counted, while the
        // context's own items have to be read inside it.
        ModificationContext context(history);
        root.count.setValue(context, 0u);
        EXPECT_EQ(context.items().size(), 1u);
        EXPECT_EQ(std::any_cast<unsigned>(context.items()[0].oldValue), 0u);
    }
    EXPECT_EQ(history->size(), 1u);
    EXPECT_EQ(log.size(), 1u);
}

TEST(Attributes, ValueTextsRoundTrip)
{
    TestRoot root;
    // Nine significant digits are enough to tell any two floats apart, so the float nearest 0.1 is
    // written as 0.100000001 and reads back as the same value.
    root.ratio.fromString("0.100000001");
    EXPECT_EQ(root.ratio.value(), 0.1f);
    EXPECT_EQ(root.ratio.toString(), "0.100000001");
    root.ratio.fromString("-inf");
    EXPECT_EQ(root.ratio.toString(), "-inf");
    // Reading takes the mixed-case spelling, but writing gives lower case, so the text does not
    // come back letter for letter. The value needs isnan because NaN never equals itself.
    root.ratio.fromString("NaN");
    EXPECT_TRUE(std::isnan(root.ratio.value()));
    EXPECT_EQ(root.ratio.toString(), "nan");
    // The text has to be a number as a whole. An exponent without digits and a trailing letter are
    // both refused rather than read as 1 and 1.5.
    EXPECT_THROW(root.ratio.fromString("1e"), boost::bad_lexical_cast);
    EXPECT_THROW(root.ratio.fromString("1.5x"), boost::bad_lexical_cast);
    root.ratio.fromString("+2.5");
    EXPECT_EQ(root.ratio.value(), 2.5f);

    // A minus sign is accepted for an unsigned attribute and wraps around: -1 becomes 4294967295
    // in 32 bits.
    root.count.fromString("-1");
    EXPECT_EQ(root.count.value(), 4294967295u);
    EXPECT_THROW(root.count.fromString("abc"), boost::bad_lexical_cast);
    EXPECT_THROW(root.count.fromString(""), boost::bad_lexical_cast);
    EXPECT_EQ(root.count.value(), 4294967295u); // unchanged when refused

    // A plus sign and leading zeros are accepted for a flag, and the text written back is the
    // plain 1. Unlike the unsigned count above, a flag refuses -1, and it refuses words too.
    root.flag.fromString("+001");
    EXPECT_TRUE(root.flag.value());
    EXPECT_EQ(root.flag.toString(), "1");
    EXPECT_THROW(root.flag.fromString("-1"), boost::bad_lexical_cast);
    EXPECT_THROW(root.flag.fromString("true"), boost::bad_lexical_cast);

    // In a float vector a part that cannot be read becomes 0 and the later parts keep their
    // places: "1 x 3" gives 1, 0, 3 and no exception.
    root.f3.fromString("1 x 3");
    EXPECT_EQ(root.f3.value(), (Vec<float, 3>(1.f, 0.f, 3.f)));
    root.f3.setValueNoHistory(Vec<float, 3>(1.f, 0.5f, 2.f));
    EXPECT_EQ(root.f3.toString(), "1 0.5 2");
    root.i2.setValueNoHistory(Vec<int, 2>(-3, 4));
    EXPECT_EQ(root.i2.toString(), "-3 4");
    // An integer vector is stricter than the float vector above: with a component too few it
    // throws, and the old value -3 4 stays.
    EXPECT_THROW(root.i2.fromString("1"), boost::bad_lexical_cast);
    EXPECT_EQ(root.i2.value(), (Vec<int, 2>(-3, 4)));
}

TEST(Lists, InsertionsAnnounceTheirPlaces)
{
    TestRoot root(true);
    fill(root.items, 3);
    std::vector<Received> log;
    Probe probe(&log, "list", 5, MessageKind::ChildrenInserted);
    root.items.addListener(probe);
    // A single insertion past the end is clamped: place 5 in a list of three becomes place 3,
    // which the announcement shows as three kept and one inserted.
    edit([&](ModificationContext& context) { root.items.insert(context, 5, new Item(7)); });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(runsOf(log[0].changes), (Runs{{ChildChangeList::Kept, 3}, {ChildChangeList::Inserted, 1}}));
    EXPECT_EQ(uids(root.items), (std::vector<unsigned>{0, 1, 2, 7}));

    log.clear();
    auto history = edit([&](ModificationContext& context) {
        // Within the context each child has an item of its own, so two children inserted from
        // place 1 give new indexes 1 and 2.
        root.items.insertRange(context, 1, {new Item(8), new Item(9)});
        // This item lives on the stack, so the list must never take it over. That holds because a
        // range insertion, unlike a single one, refuses an index past the end: 10 is beyond the
        // six children.
        Item outside(10);
        root.items.insertRange(context, 10, {&outside}); // beyond the end: nothing
        EXPECT_EQ(context.items().size(), 2u);
        EXPECT_EQ(context.items()[1].newIndex, 2u);
    });
    EXPECT_EQ(uids(root.items), (std::vector<unsigned>{0, 8, 9, 1, 2, 7}));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(runsOf(log[0].changes), (Runs{{ChildChangeList::Kept, 1}, {ChildChangeList::Inserted, 2}}));
    // Only the range goes away. The earlier insertion of uid 7 was recorded in a history of its
    // own, so 7 stays.
    replay(history);
    EXPECT_EQ(uids(root.items), (std::vector<unsigned>{0, 1, 2, 7}));
}

TEST(Lists, MovesWithinTheList)
{
    struct Case
    {
        std::size_t index;
        std::int32_t offset;
        std::vector<unsigned> expected;
    };
    // The first four cases must change nothing: a target before the front, a target past the end,
    // an offset of 0, and an index with no child. In the others the child ends at index plus
    // offset, so 0 moved by 2 gives 1 2 0.
    const Case cases[] = {
        {0, -1, {0, 1, 2}}, {2, 1, {0, 1, 2}}, {1, 0, {0, 1, 2}}, {3, -1, {0, 1, 2}},
        {0, 2, {1, 2, 0}},  {2, -2, {2, 0, 1}}, {0, 1, {1, 0, 2}}, {1, 1, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        TestRoot root;
        fill(root.items, 3);
        auto history = edit([&](ModificationContext& context) { root.items.move(context, c.index, c.offset); });
        EXPECT_EQ(uids(root.items), c.expected) << c.index << " by " << c.offset;
        // A move without effect must leave the history empty, and replaying that empty history
        // must leave the list alone as well.
        const bool unchanged = c.expected == std::vector<unsigned>{0, 1, 2};
        EXPECT_EQ(history->size(), unchanged ? 0u : 1u);
        replay(history);
        EXPECT_EQ(uids(root.items), (std::vector<unsigned>{0, 1, 2}));
    }
}

TEST(Lists, MoveBeforeComputesTheOffset)
{
    TestRoot root;
    fill(root.items, 4);
    std::int64_t offset = 0;
    edit([&](ModificationContext& context) {
        // The position is named while the element is still in the list. Moving index 1 before
        // index 3 ends at index 2, because the element's own departure shifts the target down by
        // one, so the offset is 1 and not 2.
        root.items.moveBefore(context, std::next(root.items.begin(), 1), std::next(root.items.begin(), 3));
        offset = std::int64_t(context.items()[0].newIndex) - std::int64_t(context.items()[0].oldIndex);
    });
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(uids(root.items), (std::vector<unsigned>{0, 2, 1, 3}));
    edit([&](ModificationContext& context) {
        // Going towards the front nothing shifts: the element at index 1 lands at 0, an offset of
        // -1.
        root.items.moveBefore(context, std::next(root.items.begin(), 1), root.items.begin());
        offset = std::int64_t(context.items()[0].newIndex) - std::int64_t(context.items()[0].oldIndex);
    });
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(uids(root.items), (std::vector<unsigned>{2, 0, 1, 3}));
}

TEST(Lists, ConsecutiveMovesOfDifferentElementsUndoExactly)
{
    TestRoot root;
    fill(root.items, 5);
    // Different children move each time, so the three moves stay three items. Each index is valid
    // only in the list its own move saw; undoing has to start with the last move, which first
    // takes uid 4 from index 2 back to index 4.
    auto history = edit([&](ModificationContext& context) {
        root.items.move(context, 0, 2); // 1 2 0 3 4
        root.items.move(context, 0, 1); // 2 1 0 3 4
        root.items.move(context, 4, -2); // 2 1 4 0 3
    });
    EXPECT_EQ(uids(root.items), (std::vector<unsigned>{2, 1, 4, 0, 3}));
    EXPECT_EQ(history->size(), 3u);
    auto redo = replay(history);
    EXPECT_EQ(uids(root.items), (std::vector<unsigned>{0, 1, 2, 3, 4}));
    replay(redo);
    EXPECT_EQ(uids(root.items), (std::vector<unsigned>{2, 1, 4, 0, 3}));
}

TEST(Lists, RepeatedMovesOfOneElementCombine)
{
    TestRoot root;
    fill(root.items, 5);
    // Each move picks up the child where the previous one left it: 0 to 2, 2 to 4, 4 to 3. The
    // history can therefore hold one item that stands for 0 to 3.
    auto history = edit([&](ModificationContext& context) {
        root.items.move(context, 0, 2); // 1 2 0 3 4
        root.items.move(context, 2, 2); // 1 2 3 4 0
        root.items.move(context, 4, -1); // 1 2 3 0 4
    });
    EXPECT_EQ(history->size(), 1u);
    EXPECT_EQ(uids(root.items), (std::vector<unsigned>{1, 2, 3, 0, 4}));
    replay(history);
    EXPECT_EQ(uids(root.items), (std::vector<unsigned>{0, 1, 2, 3, 4}));
}

TEST(Lists, ErasedObjectsComeBackOnUndoAndDieWithTheHistory)
{
    TestRoot root(true);
    fill(root.items, 4);
    Item* second = root.items.itemAt(1);
    Item* third = root.items.itemAt(2);
    // The box turns null once its object is destroyed, so it can tell a child that was only
    // detached from one that was deleted.
    DataPointerBox<Item> watch(second);
    std::vector<Received> log;
    Probe probe(&log, "list", 5, MessageKind::ChildrenRemoved | MessageKind::ChildrenInserted);
    root.items.addListener(probe);

    auto history = edit([&](ModificationContext& context) {
        // A range that runs over the end is refused whole, not trimmed: 2 + 3 exceeds the four
        // children, so not even the children at 2 and 3 are erased.
        root.items.eraseRange(context, 2, 3); // beyond the end: nothing
        root.items.eraseRange(context, 1, 2);
        EXPECT_EQ(context.items().size(), 2u);
        // The two children come from places 1 and 2, but both items say 1, because the second
        // child has moved down by the time it is erased. One announcement still covers both.
        EXPECT_EQ(context.items()[0].oldIndex, 1u);
        EXPECT_EQ(context.items()[1].oldIndex, 1u);
    });
    EXPECT_EQ(uids(root.items), (std::vector<unsigned>{0, 3}));
    // An erased child has no parent while the history owns it.
    EXPECT_EQ(second->parent(), nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(runsOf(log[0].changes), (Runs{{ChildChangeList::Kept, 1}, {ChildChangeList::Removed, 2}}));

    auto redo = replay(history);
    // The children are back in the list by now, so dropping this history must not delete them. The
    // pointers below prove that the same objects returned, not copies.
    history.reset();
    EXPECT_EQ(root.items.itemAt(1), second);
    EXPECT_EQ(root.items.itemAt(2), third);
    EXPECT_EQ(second->parent(), &root.items);

    replay(redo);
    redo.reset(); // the redo's inverse was dropped: nothing owns the undo now
    EXPECT_TRUE(watch.isNull());
}

TEST(Lists, EraseByIteratorAndObject)
{
    TestRoot root;
    fill(root.items, 4);
    edit([&](ModificationContext& context) {
        // Erasing returns the iterator to the following child: with uid 1 gone, that is uid 2.
        auto next = root.items.erase(context, std::next(root.items.begin()));
        EXPECT_EQ(static_cast<Item*>(*next)->uid.value(), 2u);
        // An empty range erases nothing and returns the end, not the position that was passed in,
        // so the result cannot be used to go on from there.
        EXPECT_EQ(root.items.erase(context, 0, root.items.begin(), root.items.begin()), root.items.end());
        EXPECT_TRUE(root.items.eraseObject(context, root.items.itemAt(2)));
        // An object that is not a child of this list is refused with false, and the list stays as
        // it is.
        EXPECT_FALSE(root.items.eraseObject(context, &root.sub));
    });
    EXPECT_EQ(uids(root.items), (std::vector<unsigned>{0, 2}));

    DataPointerBox<Item> first(root.items.itemAt(0));
    const auto next = root.items.eraseNoHistory(root.items.begin());
    // Without a history nothing else takes the child over, so this kind of erasure deletes it at
    // once.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(static_cast<Item*>(*next)->uid.value(), 2u);
    EXPECT_EQ(root.items.size(), 1u);
}

TEST(Lists, MoveToAnotherListAndBack)
{
    TestRoot root(true);
    fill(root.items, 3);
    root.extras.pushBackNoHistory(new Item(10));
    Item* moved = root.items.itemAt(1);
    std::vector<Received> log;
    Probe onItems(&log, "items", 5, 0xff);
    Probe onExtras(&log, "extras", 5, 0xff);
    root.items.addListener(onItems);
    root.extras.addListener(onExtras);
    auto history = edit([&](ModificationContext& context) {
        // One transfer leaves two context items, a removal and an insertion, both marked as moved.
        // The object itself is handed over, so its address stays the same and only its parent
        // changes.
        ContainerListBase::moveToList(context, root.items, 1, root.extras, 0);
        ContainerListBase::moveToList(context, root.items, 5, root.extras, 0); // out of range: nothing
        ASSERT_EQ(context.items().size(), 2u);
        EXPECT_EQ(context.items()[0].moved, 1);
        EXPECT_EQ(context.items()[1].moved, 1);
    });
    EXPECT_EQ(uids(root.items), (std::vector<unsigned>{0, 2}));
    EXPECT_EQ(uids(root.extras), (std::vector<unsigned>{1, 10}));
    EXPECT_EQ(moved->parent(), &root.extras);
    ASSERT_EQ(log.size(), 2u);
    // The source list speaks before the target list, so a listener on both sees the child leave
    // before it arrives.
    EXPECT_EQ(log[0].kind, MessageKind::ChildrenRemoved);
    EXPECT_EQ(log[1].kind, MessageKind::ChildrenInserted);
    replay(history);
    EXPECT_EQ(uids(root.items), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(uids(root.extras), (std::vector<unsigned>{10}));
    EXPECT_EQ(moved->parent(), &root.items);
}

TEST(Lists, MoveToListWithinOneList)
{
    struct Case
    {
        std::size_t from;
        // Counted while the child is still in its old place, so it names the gap to insert into
        // and not the final index.
        std::size_t to;
        std::vector<unsigned> expected;
    };
    // With three children, 0 to 3 means after the last and gives 1 2 0, while 0 to 2 means before
    // uid 2 and gives 1 0 2. Moving 1 to 1 changes nothing.
    const Case cases[] = {{0, 3, {1, 2, 0}}, {2, 0, {2, 0, 1}}, {0, 2, {1, 0, 2}}, {1, 1, {0, 1, 2}}};
    for (const Case& c : cases) {
        TestRoot root;
        fill(root.items, 3);
        auto history = edit([&](ModificationContext& context) {
            ContainerListBase::moveToList(context, root.items, c.from, root.items, c.to);
        });
        EXPECT_EQ(uids(root.items), c.expected) << c.from << " to " << c.to;
        replay(history);
        EXPECT_EQ(uids(root.items), (std::vector<unsigned>{0, 1, 2})) << c.from << " to " << c.to;
    }
}

/// The list's array of children is the list in order, and every child's
/// position as the list reports it equals its place in the list, for lists
/// long enough to record positions.
void expectPositions(const ContainerListBase& list, const std::string& step)
{
    // Asking for the array makes the positions record again if it is out of date. The lookups
    // below then read a fresh record, so a test of a record kept up to date step by step must look
    // at it before calling this.
    EXPECT_EQ(list.childArray(), std::vector<BaseObject*>(list.begin(), list.end())) << step;
    std::int64_t place = 0;
    for (BaseObject* child : list) {
        EXPECT_EQ(list.indexOf(child), place) << step;
        EXPECT_EQ(list.childIndex(child), place) << step;
        ++place;
    }
}

TEST(Lists, PositionsFollowEveryKindOfChange)
{
    TestRoot root(true);
    fill(root.items, 40);
    fill(root.extras, 20);
    Item stranger(77);
    std::vector<std::shared_ptr<HistoryScratch>> histories;
    struct Step
    {
        const char* name;
        std::function<void(ModificationContext&)> change;
    };
    // The steps build on one another and must run in this order. The items list goes from 40
    // children through 41, 42, 44, 41 and 39, drops to 38 when one child visits the other list,
    // and ends at 39. Sizes used as indexes are read when the step runs.
    const std::vector<Step> steps = {
        {"append", [&](ModificationContext& c) { root.items.pushBack(c, new Item(100)); }},
        {"insert in the middle", [&](ModificationContext& c) { root.items.insert(c, 5, new Item(101)); }},
        {"insert a range at the front", [&](ModificationContext& c) {
             root.items.insertRange(c, 0, {new Item(102), new Item(103)});
         }},
        {"erase in the middle", [&](ModificationContext& c) { root.items.eraseRange(c, 10, 3); }},
        {"erase at the end", [&](ModificationContext& c) { root.items.eraseRange(c, root.items.size() - 2, 2); }},
        {"move forward", [&](ModificationContext& c) { root.items.move(c, 2, 20); }},
        {"move back", [&](ModificationContext& c) { root.items.move(c, 30, -25); }},
        {"to the other list's end", [&](ModificationContext& c) {
             // The size is a valid target and appends. The next step relies on it, since it takes
             // the last child of the other list, which is this one.
             ContainerListBase::moveToList(c, root.items, 3, root.extras, root.extras.size());
         }},
        {"from the other list's end", [&](ModificationContext& c) {
             ContainerListBase::moveToList(c, root.extras, root.extras.size() - 1, root.items, 7);
         }},
        {"within one list", [&](ModificationContext& c) {
             ContainerListBase::moveToList(c, root.items, 1, root.items, 25);
         }},
    };
    expectPositions(root.items, "start");
    for (const Step& step : steps) {
        histories.push_back(edit(step.change));
        expectPositions(root.items, step.name);
        expectPositions(root.extras, step.name);
    }
    // Undoing everything, newest first, keeps them right as well.
    for (auto it = histories.rbegin(); it != histories.rend(); ++it) {
        // Each history was recorded against the list its change found, so only the newest one fits
        // the present list. Undoing in any other order would use indexes that no longer mean the
        // same children.
        replay(*it);
        expectPositions(root.items, "undo");
        expectPositions(root.extras, "undo");
    }
    EXPECT_EQ(uids(root.items).size(), 40u);

    // The operations without history too.
    root.items.pushBackNoHistory(new Item(200));
    expectPositions(root.items, "append without history");
    root.items.insertNoHistory(3, new Item(201));
    expectPositions(root.items, "insert without history");
    root.items.eraseNoHistory(std::next(root.items.begin(), 4));
    expectPositions(root.items, "erase without history");
    // Taking a child out hands its ownership to the caller, hence the delete.
    delete root.items.takeNoHistory(root.items.at(0));
    expectPositions(root.items, "take without history");
    root.items.eraseNoHistory(std::prev(root.items.end()));
    expectPositions(root.items, "erase the last without history");

    // A stranger or a child of another list has no position here.
    EXPECT_EQ(root.items.indexOf(&stranger), -1);
    // This child stands at place 3 of its own list, and place 3 exists in this list too. A stored
    // number alone cannot settle the question; the lookup has to find out whether the child
    // belongs here.
    EXPECT_EQ(root.items.indexOf(root.extras.at(3)), -1);
    EXPECT_EQ(root.items.indexOf(nullptr), -1);
    root.items.reset();
    // The same question put to an emptied list must not reach into a record left from before.
    EXPECT_EQ(root.items.indexOf(root.extras.at(3)), -1);
}

// Children erased anywhere, one by one, leave the positions record in step
// (an erasure elsewhere than at the end leaves an empty slot there); the
// lookups are checked without asking for the array of children, which would
// make the record again, and against a plain model of the list.
TEST(Lists, PositionsStayRightThroughErasuresAnywhere)
{
    TestRoot root(true);
    fill(root.items, 64);
    std::vector<BaseObject*> model(root.items.begin(), root.items.end());
    std::vector<std::shared_ptr<HistoryScratch>> histories;
    // A fixed start value makes the sequence of edits the same in each run, so a failing step
    // number can be reproduced.
    std::uint64_t state = 12345;
    const auto draw = [&state](std::size_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The shift keeps the upper 31 bits, because the low bits of such a generator repeat after
        // short cycles. An n of 0 is answered first, as the remainder would divide by zero.
        return n == 0 ? 0 : std::size_t(state >> 33) % n;
    };
    const auto expectLookups = [&](const std::string& step) {
        // The sizes are compared first so that the walk below cannot read past the end of the
        // model. A failing ASSERT leaves this lambda only; the rounds go on.
        ASSERT_EQ(root.items.size(), model.size()) << step;
        std::size_t place = 0;
        for (auto it = root.items.begin(); it != root.items.end(); ++it, ++place) {
            ASSERT_EQ(*it, model[place]) << step;
            EXPECT_EQ(root.items.indexOf(*it), std::int64_t(place)) << step;
            EXPECT_TRUE(root.items.find(*it) == it) << step;
            EXPECT_EQ(root.items.at(place), *it) << step;
        }
    };
    unsigned next = 1000;
    // Each of the eight kinds comes up 50 times. Eight rounds usually erase nine children and
    // append two, so the list shrinks by seven and needs the refill at the bottom of the loop.
    for (int round = 0; round < 400; ++round) {
        const std::string step = "step " + std::to_string(round);
        switch (round % 8) {
        case 0:
        case 1:
        case 2: { // erase a child anywhere, by object
            if (model.empty())
                break;
            const std::size_t at = draw(model.size());
            BaseObject* child = model[at];
            histories.push_back(edit([&](ModificationContext& c) { EXPECT_TRUE(root.items.eraseObject(c, child)); }));
            model.erase(model.begin() + std::ptrdiff_t(at));
            break;
        }
        case 3: { // append, with history
            auto* item = new Item(next++);
            histories.push_back(edit([&](ModificationContext& c) { root.items.pushBack(c, item); }));
            model.push_back(item);
            break;
        }
        case 4: { // erase the last by object, then by iterator in the middle
            if (model.size() < 3)
                break;
            BaseObject* last = model.back();
            // The draw leaves out the last place, so the child at that place is still in the list
            // after the last one has been erased. The model is changed only after the edit,
            // because the edit still reads it.
            const std::size_t at = draw(model.size() - 1);
            histories.push_back(edit([&](ModificationContext& c) {
                EXPECT_TRUE(root.items.eraseObject(c, last));
                root.items.erase(c, root.items.find(model[at]));
            }));
            model.pop_back();
            model.erase(model.begin() + std::ptrdiff_t(at));
            break;
        }
        case 5: { // append without history
            auto* item = new Item(next++);
            root.items.pushBackNoHistory(item);
            model.push_back(item);
            break;
        }
        case 6: { // erase two next to each other in the middle
            if (model.size() < 4)
                break;
            // The draw gives places from 1 to the size less 3, so neither the first nor the last
            // child is touched. With four children the only choice is 1, which erases places 1 and
            // 2.
            const std::size_t at = 1 + draw(model.size() - 3);
            histories.push_back(edit([&](ModificationContext& c) { root.items.eraseRange(c, at, 2); }));
            model.erase(model.begin() + std::ptrdiff_t(at), model.begin() + std::ptrdiff_t(at + 2));
            break;
        }
        case 7: { // the first, then one anywhere, without history
            if (model.size() < 2)
                break;
            BaseObject* first = model.front();
            histories.push_back(edit([&](ModificationContext& c) { EXPECT_TRUE(root.items.eraseObject(c, first)); }));
            model.erase(model.begin());
            // This place is drawn after the first child has gone. At least one child is left,
            // since the case needs two to begin with.
            const std::size_t at = draw(model.size());
            delete root.items.takeNoHistory(model[at]);
            model.erase(model.begin() + std::ptrdiff_t(at));
            break;
        }
        }
        expectLookups(step);
        // This check makes the record again, so it runs in eight of the 400 rounds only. Between
        // those the record has to survive on its own updates.
        if (round % 50 == 49)
            expectPositions(root.items, step);
        // Refilled by 40 before it gets short, so that the list stays long enough to go on using
        // its record.
        if (model.size() < 20) {
            for (int i = 0; i < 40; ++i) {
                auto* item = new Item(next++);
                root.items.pushBackNoHistory(item);
                model.push_back(item);
            }
        }
    }
    // A child of no list, or of another, is found in none.
    Item stranger(7);
    EXPECT_EQ(root.items.indexOf(&stranger), -1);
    EXPECT_TRUE(root.items.find(&stranger) == root.items.end());
    histories.push_back(edit([&](ModificationContext& c) { EXPECT_FALSE(root.items.eraseObject(c, &stranger)); }));
    expectPositions(root.items, "the end");
}

TEST(Lists, AppendsKeepTheArrayOfChildrenWithoutAWalk)
{
    // Whether the list holds an up-to-date array of children without being
    // asked for one, after each change; when it does, it is the list.
    const auto expectArray = [](const ContainerListBase& list, bool kept, const std::string& step) {
        // Unlike childArray, this gives the array only if it is up to date and never makes it, so
        // the question does not disturb what is being tested.
        const std::vector<BaseObject*>* children = list.recordedChildArray();
        EXPECT_EQ(children != nullptr, kept) << step;
        if (children) {
            EXPECT_EQ(*children, std::vector<BaseObject*>(list.begin(), list.end())) << step;
        }
    };
    constexpr unsigned from = unsigned(ContainerListBase::kRecordedPositionsFrom);
    TestRoot root(true);
    // One child short of the length at which the record begins. The next append reaches that
    // length and makes the array.
    fill(root.items, from - 1);
    expectArray(root.items, false, "short list");
    root.items.pushBackNoHistory(new Item(from - 1));
    expectArray(root.items, true, "long enough");
    fill(root.items, 30);
    expectArray(root.items, true, "appended without history");
    std::vector<std::shared_ptr<HistoryScratch>> histories;
    histories.push_back(edit([&](ModificationContext& c) {
        root.items.pushBack(c, new Item(300));
        // A range inserted at the size is an append too, so the array has to be carried along just
        // as with pushBack.
        root.items.insertRange(c, root.items.size(), {new Item(301), new Item(302)});
    }));
    expectArray(root.items, true, "appended");
    // Erasing at the end only shortens the array, so it stays up to date.
    histories.push_back(edit([&](ModificationContext& c) { root.items.eraseRange(c, root.items.size() - 2, 2); }));
    expectArray(root.items, true, "erased at the end");
    // A child in the middle shifts the places behind it, and the array is given up rather than
    // rewritten. A later append does not bring it back; only a request for the array does.
    histories.push_back(edit([&](ModificationContext& c) { root.items.insert(c, 3, new Item(303)); }));
    expectArray(root.items, false, "inserted in the middle");
    root.items.pushBackNoHistory(new Item(304));
    expectArray(root.items, false, "an append does not make it again");
    (void)root.items.childArray();
    expectArray(root.items, true, "made on request");
    histories.push_back(edit([&](ModificationContext& c) { root.items.pushBack(c, new Item(305)); }));
    expectArray(root.items, true, "appended after the request");
    for (auto it = histories.rbegin(); it != histories.rend(); ++it) {
        replay(*it);
        expectPositions(root.items, "undo");
        // Whether an undo leaves an array is left open here; if there is one, it has to match the
        // list.
        expectArray(root.items, root.items.recordedChildArray() != nullptr, "undo");
    }

    // A list grown other than by appends past the length makes none.
    TestRoot other;
    other.items.pushBackNoHistory(new Item(0));
    // The list passes the recording length through insertions at the front, so no append is there
    // to make the array at that moment. The append that follows finds 40 children and must not
    // make it either.
    for (unsigned i = 1; i < 40; ++i)
        other.items.insertNoHistory(0, new Item(i));
    other.items.pushBackNoHistory(new Item(40));
    expectArray(other.items, false, "grown at the front");
    expectPositions(other.items, "grown at the front");

    // Emptied, it starts again.
    root.items.reset();
    fill(root.items, from);
    expectArray(root.items, true, "refilled");
}

TEST(Lists, ReadsByIndexFollowRemovalsInsideTheList)
{
    // Removals one at a time from a long list, each replayed on a mirror of
    // the children; after each, every index read through a cursor, through
    // `at` and through a removal by index gives the child a plain vector
    // holds. Enough removals in each order to empty half of the record and
    // go on past it.
    struct Case
    {
        const char* name;
        // Given the present size, returns the index to remove next. The size is at least 5
        // whenever this is called, so size - 1 cannot wrap.
        std::function<std::size_t(std::size_t size, std::mt19937& random)> next;
    };
    const Case cases[] = {
        {"front", [](std::size_t, std::mt19937&) { return std::size_t(0); }},
        {"back", [](std::size_t size, std::mt19937&) { return size - 1; }},
        {"middle", [](std::size_t size, std::mt19937&) { return size / 2; }},
        {"random",
         [](std::size_t size, std::mt19937& random) {
             return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
         }},
    };
    constexpr unsigned kChildren = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        TestRoot root;
        fill(root.items, kChildren);
        std::vector<BaseObject*> model(root.items.begin(), root.items.end());
        std::vector<BaseObject*> mirror = model;
        // Removes 76 of the 80 children one at a time, and each removal is followed by a full
        // comparison.
        while (model.size() > 4) {
            const std::size_t index = c.next(model.size(), random);
            // At the sizes 80, 75 and so on down to 5 the child is erased by index. The history is
            // dropped at once, and the child dies with it. At the other sizes the child is taken
            // out by pointer and deleted here.
            if (model.size() % 5 == 0) {
                // A removal by index finds its child from the record too.
                edit([&](ModificationContext& context) { root.items.eraseRange(context, index, 1); });
            } else {
                delete root.items.takeNoHistory(model[index]);
            }
            model.erase(model.begin() + std::ptrdiff_t(index));
            // Describes the one removal as a change list and replays it on the mirror. Only the
            // remove step is set, since the list holds no other kind of change.
            ChildChangeList changes;
            changes.markRemoved(std::int64_t(index), 1);
            ChildChangeReplay::Steps steps;
            steps.remove = [&mirror](std::size_t at) { mirror.erase(mirror.begin() + std::ptrdiff_t(at)); };
            ChildChangeReplay::replay(changes, steps);
            ASSERT_EQ(mirror, model);
            ASSERT_EQ(root.items.size(), model.size());
            ChildChangeReplay::ChildCursor forward(root.items);
            for (std::size_t i = 0; i < model.size(); ++i) {
                ASSERT_EQ(forward.at(i), model[i]) << model.size() << " children, at " << i;
                ASSERT_EQ(root.items.at(i), model[i]) << model.size() << " children, at " << i;
            }
            ChildChangeReplay::ChildCursor jumping(root.items);
            for (std::size_t k = 0; k < model.size(); ++k) {
                // Jumps forward by seven and wraps around: with 79 children it reads 3, 10, 17 and
                // so on. It meets each index once unless the size is a multiple of 7, when a few
                // indexes repeat.
                const std::size_t i = (k * 7 + 3) % model.size();
                ASSERT_EQ(jumping.at(i), model[i]) << model.size() << " children, at " << i;
            }
            // One past the last index gives null from both readers, so a caller can tell the end
            // without asking for the size.
            EXPECT_EQ(forward.at(model.size()), nullptr);
            EXPECT_EQ(root.items.at(model.size()), nullptr);
        }
    }
}

TEST(Lists, UndoneRemovalsKeepThePositionsRecord)
{
    // Removals one at a time from a long list, in each order, then undone
    // newest first: each child goes back into its own empty slot of the
    // record, so that reads by index and positions stay right and keep
    // reading from the record (no walk of the links) all the way back. A
    // last case puts the removed children back elsewhere than where they
    // were, which the record must not take for their slots.
    struct Case
    {
        const char* name;
        std::function<std::size_t(std::size_t size, std::size_t step, std::mt19937& random)> next;
        // True undoes the removals from their histories, newest first. False takes the children
        // out without history and inserts them at drawn places.
        bool undone;
    };
    // The sizes alternate with the steps: 80 children give index 40, then 79 give 39, then 78 give
    // 39 again. Counted in the original list these are the children 40, 39, 41, 38 and so on, so
    // one gap grows from the middle.
    const auto middleOut = [](std::size_t size, std::size_t step, std::mt19937&) {
        // The middle one, then its neighbours on either side in turn.
        return step % 2 == 0 ? size / 2 : (size - 1) / 2;
    };
    const auto random = [](std::size_t size, std::size_t, std::mt19937& engine) {
        return std::uniform_int_distribution<std::size_t>(0, size - 1)(engine);
    };
    const Case cases[] = {
        {"front", [](std::size_t, std::size_t, std::mt19937&) { return std::size_t(0); }, true},
        {"back", [](std::size_t size, std::size_t, std::mt19937&) { return size - 1; }, true},
        {"middle", [](std::size_t size, std::size_t, std::mt19937&) { return size / 2; }, true},
        {"middle out", middleOut, true},
        {"random", random, true},
        {"put back elsewhere", random, false},
    };
    constexpr unsigned kChildren = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 engine(11);
        TestRoot root(true);
        fill(root.items, kChildren);
        std::vector<BaseObject*> model(root.items.begin(), root.items.end());
        // With `recorded` set, each place must be readable straight from the record. The removals
        // pass false, because the stronger promise is made for undoing.
        const auto expectModel = [&](const std::string& step, bool recorded) {
            ASSERT_EQ(root.items.size(), model.size()) << step;
            // Read first, before any lookup could make the record again.
            for (std::size_t i = 0; recorded && i < model.size(); ++i)
                ASSERT_EQ(root.items.recordedChildAt(i), model[i]) << step << ", at " << i;
            ASSERT_EQ(std::vector<BaseObject*>(root.items.begin(), root.items.end()), model) << step;
            ChildChangeReplay::ChildCursor cursor(root.items);
            for (std::size_t i = 0; i < model.size(); ++i) {
                ASSERT_EQ(root.items.indexOf(model[i]), std::int64_t(i)) << step;
                ASSERT_EQ(root.items.at(i), model[i]) << step << ", at " << i;
                const std::size_t jump = (i * 7 + 3) % model.size();
                ASSERT_EQ(cursor.at(jump), model[jump]) << step << ", at " << jump;
            }
            EXPECT_EQ(root.items.at(model.size()), nullptr) << step;
        };
        std::vector<std::shared_ptr<HistoryScratch>> histories;
        // The list before each removal, for the undo to bring back.
        std::vector<std::vector<BaseObject*>> before;
        std::vector<BaseObject*> taken;
        // Stops with one child left, so the undo starts from the largest number of empty slots: 79
        // of 80.
        for (std::size_t step = 0; model.size() > 1; ++step) {
            const std::size_t index = c.next(model.size(), step, engine);
            BaseObject* child = model[index];
            // Copied before the removal, so the last entry here is the state that undoing the last
            // history must restore. The two vectors are popped together for that reason.
            before.push_back(model);
            if (!c.undone)
                taken.push_back(root.items.takeNoHistory(child));
            else if (step % 3 == 0)
                histories.push_back(edit([&](ModificationContext& context) { root.items.eraseRange(context, index, 1); }));
            else
                histories.push_back(edit([&](ModificationContext& context) { root.items.eraseObject(context, child); }));
            model.erase(model.begin() + std::ptrdiff_t(index));
            expectModel("removal " + std::to_string(step), false);
        }
        if (c.undone) {
            while (!histories.empty()) {
                replay(histories.back());
                histories.pop_back();
                model = before.back();
                before.pop_back();
                expectModel("undo to " + std::to_string(model.size()) + " children", true);
            }
        } else {
            for (BaseObject* child : taken) {
                // The upper bound is the size itself, so a child may also land behind the last
                // one. The children return in the order they were taken, not reversed, and so
                // rarely meet their old neighbours.
                const std::size_t index = std::uniform_int_distribution<std::size_t>(0, model.size())(engine);
                // The history of an insertion may be dropped at once, as the child belongs to the
                // list from then on.
                edit([&](ModificationContext& context) { root.items.insert(context, index, child); });
                model.insert(model.begin() + std::ptrdiff_t(index), child);
                expectModel("insertion at " + std::to_string(index), false);
            }
        }
        EXPECT_EQ(model.size(), std::size_t(kChildren));
    }
}

TEST(Lists, MovesInsideTheListKeepThePositionsRecord)
{
    // Moves one at a time in a long list (by offset and before a place,
    // forward and back, to either end), then undone newest first: the record
    // turns the slots between the two places, so that reads by index keep
    // reading from it (no walk of the links, no record made again) and
    // positions stay right.
    constexpr unsigned kChildren = 80;
    std::mt19937 engine(5);
    TestRoot root(true);
    fill(root.items, kChildren);
    std::vector<BaseObject*> model(root.items.begin(), root.items.end());
    const auto expectModel = [&](const std::string& step) {
        // Read first, before any lookup could make the record again.
        for (std::size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(root.items.recordedChildAt(i), model[i]) << step << ", at " << i;
        ASSERT_EQ(std::vector<BaseObject*>(root.items.begin(), root.items.end()), model) << step;
        for (std::size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(root.items.indexOf(model[i]), std::int64_t(i)) << step;
            ASSERT_EQ(root.items.at(i), model[i]) << step << ", at " << i;
        }
    };
    (void)root.items.indexOf(model[kChildren / 2]);
    // The lookup just above makes sure that the list and its record have been used once before the
    // first move.
    std::vector<std::shared_ptr<HistoryScratch>> histories;
    std::vector<std::vector<BaseObject*>> before;
    for (std::size_t step = 0; step < 60; ++step) {
        std::size_t from = std::uniform_int_distribution<std::size_t>(0, kChildren - 1)(engine);
        std::size_t to = std::uniform_int_distribution<std::size_t>(0, kChildren - 1)(engine);
        // The first two moves are fixed to the longest ones, last to first and first to last, so
        // that both ends are covered whatever the engine draws.
        if (step == 0 || step == 1) {
            from = step == 0 ? kChildren - 1 : 0;
            to = step == 0 ? 0 : kChildren - 1;
        }
        if (from == to)
            continue;
        // Saved only after moves to the same place have been skipped, so that each saved state
        // still has its own history.
        before.push_back(model);
        BaseObject* child = model[from];
        if (step % 2 == 0) {
            histories.push_back(edit([&](ModificationContext& context) {
                // The places are unsigned, so they are subtracted as signed numbers. Moving from
                // 30 to 10 has to give -20, not a huge positive value.
                root.items.move(context, from, std::int32_t(std::int64_t(to) - std::int64_t(from)));
            }));
        } else {
            // Before the child now at the place, or after the last one.
            const std::size_t place = to > from ? to + 1 : to;
            histories.push_back(edit([&](ModificationContext& context) {
                // The position names the child to stand before while the moved child is still in
                // the list. Going from 10 to 20 therefore needs place 21, and going to 79 needs
                // place 80, which is the end iterator.
                auto element = root.items.begin();
                std::advance(element, std::ptrdiff_t(from));
                auto position = root.items.begin();
                std::advance(position, std::ptrdiff_t(place));
                root.items.moveBefore(context, element, position);
            }));
        }
        // The target is the final index, so the model removes the child first and inserts it
        // afterwards. No correction for the direction is needed here.
        model.erase(model.begin() + std::ptrdiff_t(from));
        model.insert(model.begin() + std::ptrdiff_t(to), child);
        expectModel("move " + std::to_string(step) + " from " + std::to_string(from) + " to " + std::to_string(to));
    }
    while (!histories.empty()) {
        replay(histories.back());
        histories.pop_back();
        model = before.back();
        before.pop_back();
        expectModel("undo to " + std::to_string(histories.size()) + " moves");
    }
}

TEST(Lists, MovesAmongOtherEditsKeepPositionsRight)
{
    // Moves of a long list gather in its positions record before the
    // children's own hints follow them: lookups between moves, many moves
    // in a row, and removals, insertions and appends after moves (which read
    // or write the hints) all answer as the list stands, and so do moves
    // after the record was dropped for following moves no lookup read.
    constexpr unsigned kChildren = 90;
    std::mt19937 engine(11);
    TestRoot root(true);
    fill(root.items, kChildren);
    std::vector<BaseObject*> model(root.items.begin(), root.items.end());
    unsigned made = kChildren;
    // The bound must be at least 1, because `below - 1` would wrap around at 0.
    const auto draw = [&engine](std::size_t below) {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(engine);
    };
    for (std::size_t step = 0; step < 500; ++step) {
        // Of the 13 kinds, 0 to 7 are single moves, 8 is a removal, 9 an insertion, 10 and 11 are
        // appends, and 12 is a group of three moves. A removal falls through to an append once 45
        // or fewer children are left, so the list stays long.
        const std::size_t kind = draw(13);
        std::string what;
        if (kind == 12) {
            // Moves between places near the ends, read by no lookup: the
            // record following them is dropped and made again.
            for (std::size_t k = 0; k < 3; ++k) {
                const std::size_t from = k;
                // With 90 children the three moves go 0 to 89, 1 to 88 and 2 to 87. Each turns
                // nearly the whole list, and no lookup happens between them.
                const std::size_t to = model.size() - 1 - k;
                edit([&](ModificationContext& context) {
                    root.items.move(context, from, std::int32_t(std::int64_t(to) - std::int64_t(from)));
                });
                BaseObject* child = model[from];
                model.erase(model.begin() + std::ptrdiff_t(from));
                model.insert(model.begin() + std::ptrdiff_t(to), child);
            }
            what = "moves near the ends";
        } else if (kind < 8 && model.size() > 1) {
            const std::size_t from = draw(model.size());
            // May equal the place it starts from. The list then gets an offset of 0, and the model
            // puts the child back where it was.
            const std::size_t to = draw(model.size());
            edit([&](ModificationContext& context) {
                root.items.move(context, from, std::int32_t(std::int64_t(to) - std::int64_t(from)));
            });
            BaseObject* child = model[from];
            model.erase(model.begin() + std::ptrdiff_t(from));
            model.insert(model.begin() + std::ptrdiff_t(to), child);
            what = "move from " + std::to_string(from) + " to " + std::to_string(to);
        } else if (kind == 8 && model.size() > kChildren / 2) {
            BaseObject* child = model[draw(model.size())];
            edit([&](ModificationContext& context) { ASSERT_TRUE(root.items.eraseObject(context, child)); });
            model.erase(std::find(model.begin(), model.end(), child));
            what = "removal";
        } else if (kind == 9) {
            // Drawn from one more than the size, so an insertion behind the last child is possible
            // too.
            const std::size_t at = draw(model.size() + 1);
            auto* child = new Item(made++);
            edit([&](ModificationContext& context) { root.items.insert(context, at, child); });
            model.insert(model.begin() + std::ptrdiff_t(at), child);
            what = "insertion at " + std::to_string(at);
        } else {
            auto* child = new Item(made++);
            edit([&](ModificationContext& context) { root.items.pushBack(context, child); });
            model.push_back(child);
            what = "append";
        }
        const std::string at = "step " + std::to_string(step) + ", " + what;
        // Now one child, now every child looked up.
        if (step % 5 != 4) {
            // In four of five steps a single child is looked up, which leaves the moves gathered
            // so far largely unread by the test. The full walk in the fifth step would hide
            // mistakes that show only after several unread changes.
            const std::size_t i = draw(model.size());
            ASSERT_EQ(root.items.indexOf(model[i]), std::int64_t(i)) << at;
            continue;
        }
        ASSERT_EQ(std::vector<BaseObject*>(root.items.begin(), root.items.end()), model) << at;
        for (std::size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(root.items.indexOf(model[i]), std::int64_t(i)) << at << ", child " << i;
            ASSERT_EQ(root.items.at(i), model[i]) << at << ", at " << i;
        }
    }
}

TEST(Lists, ChildCursorReadsAnyOrderOfIndexes)
{
    // A short list (links only), long lists with and without their array of
    // children, and one whose array goes stale between two reads.
    struct Case
    {
        const char* name;
        unsigned count;
        // Swaps the first two children before reading, which leaves a list of the same length
        // whose array is out of date.
        bool breakArray;
        // Does the same swap while a cursor is in use, so that the cursor has to notice that the
        // array it has been reading no longer holds.
        bool staleInBetween;
    };
    const Case cases[] = {
        {"short", 12, false, false},
        {"long, with its array", 40, false, false},
        {"long, without its array", 40, true, false},
        {"array stale between reads", 40, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestRoot root;
        fill(root.items, c.count);
        if (c.breakArray)
            root.items.insertNoHistory(1, root.items.takeNoHistory(root.items.at(0)));
        // Copied after the optional swap, so it holds the order the cursors have to report.
        std::vector<BaseObject*> children(root.items.begin(), root.items.end());
        EXPECT_EQ(root.items.recordedChildArray() != nullptr, c.count >= 16 && !c.breakArray);
        const std::size_t last = children.size() - 1;
        // Forward as a replay reads, backward, jumps near either end, from
        // the middle (as far from the front as from the back) and past the
        // end.
        const std::vector<std::vector<std::size_t>> orders = {
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
            {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
            {10, 11, 1, 0, 6, 7, 5, 11, 0, 8, 2},
            {last, last + 1, 40, 3, last, 0},
            {last / 2 + 1, last / 2, last / 2 + 2, last, 0},
        };
        for (const std::vector<std::size_t>& order : orders) {
            // A fresh cursor for each order, so that no order profits from the place where the one
            // before it stopped.
            ChildChangeReplay::ChildCursor cursor(root.items);
            for (const std::size_t index : order) {
                EXPECT_EQ(cursor.at(index), index < children.size() ? children[index] : nullptr) << index;
                // The second order starts with 11, so its other eleven reads run with the stale
                // array. The third order meets 11 twice: the second swap restores the children's
                // order, yet the array must still count as stale.
                if (c.staleInBetween && index == 11) {
                    // Swapping the first two keeps the cursor's own place
                    // (11) valid while the array goes stale.
                    root.items.insertNoHistory(1, root.items.takeNoHistory(root.items.at(0)));
                    std::swap(children[0], children[1]);
                    EXPECT_EQ(root.items.recordedChildArray(), nullptr);
                }
            }
            // Made again so that the next order starts with an up-to-date array and goes stale in
            // the middle of reading once more.
            if (c.staleInBetween)
                (void)root.items.childArray();
        }
    }
    TestRoot empty;
    ChildChangeReplay::ChildCursor none(empty.items);
    EXPECT_EQ(none.at(0), nullptr);
}

TEST(Unions, ReplacementAnnouncesRemovalAndInsertion)
{
    TestRoot root(true);
    std::vector<Received> log;
    Probe probe(&log, "choice", 5, 0xff);
    root.choice.addListener(probe);
    // Clearing an empty union changes nothing, so nothing is announced.
    edit([&](ModificationContext& context) { root.choice.set(context, nullptr); });
    EXPECT_TRUE(log.empty());

    auto* first = new Item(1);
    auto set = edit([&](ModificationContext& context) { root.choice.set(context, first); });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, MessageKind::ChildrenInserted);
    EXPECT_EQ(first->parent(), &root.choice);

    log.clear();
    auto cleared = edit([&](ModificationContext& context) { root.choice.set(context, nullptr); });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, MessageKind::ChildrenRemoved);
    EXPECT_EQ(runsOf(log[0].changes), (Runs{{ChildChangeList::Removed, 1}}));
    EXPECT_EQ(root.choice.child(), nullptr);

    log.clear();
    auto* other = new Other;
    // The union is empty when this edit begins, so undoing has to go back through both
    // replacements to reach null. Redoing must then end at the item with uid 3 and not stop at the
    // child set in between.
    auto replaced = edit([&](ModificationContext& context) {
        root.choice.set(context, other);
        root.choice.set(context, new Item(3));
    });
    EXPECT_EQ(root.choice.childAs<Item>()->uid.value(), 3u);
    auto back = replay(replaced);
    EXPECT_EQ(root.choice.child(), nullptr);
    replay(back);
    EXPECT_EQ(root.choice.childAs<Item>()->uid.value(), 3u);
}

TEST(Unions, UndoPutsTheVeryChildBack)
{
    TestRoot root(true);
    auto* first = new Item(1);
    root.choice.setNoHistory(first);
    auto cleared = edit([&](ModificationContext& context) { root.choice.set(context, new Other); });
    // The replaced child is alive but detached. The history owns it, which is why the undo can
    // return the same object rather than a new one.
    EXPECT_EQ(first->parent(), nullptr);
    replay(cleared);
    EXPECT_EQ(root.choice.child(), first);
    EXPECT_EQ(first->parent(), &root.choice);
}

TEST(Unions, CreateChildByAlternativeName)
{
    Choice choice;
    // The caller owns what createChild returns, hence the unique_ptr. The name has to match
    // exactly: a capital letter or a plural gives null.
    std::unique_ptr<BaseObject> item(choice.createChild(u"item"));
    std::unique_ptr<BaseObject> other(choice.createChild(u"other"));
    EXPECT_NE(dynamic_cast<Item*>(item.get()), nullptr);
    EXPECT_NE(dynamic_cast<Other*>(other.get()), nullptr);
    EXPECT_EQ(choice.createChild(u"Item"), nullptr);
    EXPECT_EQ(choice.createChild(u"items"), nullptr);
    ItemList list;
    std::unique_ptr<BaseObject> entry(list.createChild(u"item"));
    EXPECT_NE(entry, nullptr);
    EXPECT_EQ(list.createChild(u"other"), nullptr);
    MetaBinder<ContainerList<Shape>, TestRoot::ShapesMeta_> shapes;
    EXPECT_EQ(shapes.createChild(u"square"), nullptr);
}

TEST(History, AttributeItemsAbsorbOnlyTheirOwnTarget)
{
    TestRoot root;
    root.count.setValueNoHistory(1);
    // Changes of one attribute in a row fold into one item that keeps the first old value. Setting
    // 2, 3 and 4 after 1 leaves a single item holding 1, and undoing goes straight to 1.
    auto repeated = edit([&](ModificationContext& context) {
        root.count.setValue(context, 2u);
        root.count.setValue(context, 3u);
        root.count.setValue(context, 4u);
    });
    ASSERT_EQ(repeated->size(), 1u);
    auto redo = replay(repeated);
    EXPECT_EQ(root.count.value(), 1u);
    ASSERT_EQ(redo->size(), 1u);
    // The inverse keeps the value that stood just before the undo, which is 4.
    EXPECT_EQ(static_cast<const Private::ItemAttribute<unsigned>*>(redo->itemAt(0))->oldValue(), 4u);

    // The label's item stands between the two changes of the count, so they cannot fold together.
    // Joining them would lose the order in which the changes were made.
    auto mixed = edit([&](ModificationContext& context) {
        root.count.setValue(context, 2u);
        root.label.setValue(context, "b");
        root.count.setValue(context, 3u);
    });
    EXPECT_EQ(mixed->size(), 3u);
}

TEST(History, RollbackKeepsOnlyTheInverseItems)
{
    TestRoot root;
    auto history = std::make_shared<HistoryScratch>();
    {
        ModificationContext context(history);
        root.items.pushBack(context, new Item(1));
        root.count.setValue(context, 5u);
        // Cancelling takes both changes back: the pushed item leaves and the count returns to 0.
        // The history still ends up with two items rather than none.
        context.cancel();
    }
    EXPECT_EQ(root.items.size(), 0u);
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_EQ(history->size(), 2u);
}

TEST(History, MergeTakesOverTheOtherItems)
{
    TestRoot root;
    auto first = edit([&](ModificationContext& context) { root.count.setValue(context, 1u); });
    auto second = edit([&](ModificationContext& context) {
        root.count.setValue(context, 2u);
        root.label.setValue(context, "x");
    });
    // Merging follows the same rule as recording: the count change at the front of the second
    // history folds into the first one's last item, and the label change is added behind it.
    // Replaying then restores the count to 0, the value from before both edits.
    first->merge(*second);
    EXPECT_EQ(first->size(), 2u); // the count item absorbed the second count change
    EXPECT_TRUE(second->isEmpty());
    replay(first);
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_EQ(root.label.value(), "");
}

namespace {

/// One recorded removal of a test below: from the items (list 0) or the
/// extras (list 1), count children from the index.
struct EraseStep
{
    int list;
    std::size_t index;
    std::size_t count;
};

struct EraseRunCase
{
    const char* name;
    // Applies to both lists, so each starts with this many children.
    unsigned size;
    std::vector<EraseStep> steps;
};

ContainerList<Item>& listOf(TestRoot& root, int list)
{
    // Casting both branches to the same reference type makes the conditional yield the list
    // itself, so changes made through the result reach the tree.
    return list == 0 ? static_cast<ContainerList<Item>&>(root.items) : static_cast<ContainerList<Item>&>(root.extras);
}

/// What the probes heard, without the addresses that differ between trees.
std::vector<std::tuple<std::string, std::int32_t, Runs, std::size_t>> heard(const std::vector<Received>& log)
{
    // Keeps the order of arrival across both lists, so comparing two results also checks which
    // list spoke first.
    std::vector<std::tuple<std::string, std::int32_t, Runs, std::size_t>> result;
    for (const Received& received : log)
        result.emplace_back(received.who, received.kind, runsOf(received.changes), received.itemCount);
    return result;
}

/// A tree whose two lists are probed, with the children it started with.
struct ProbedTree
{
    // The lists are filled before the probes are attached, so the log starts empty. The extras get
    // uids from 100 upwards, which keeps them apart from the items in these small trees.
    explicit ProbedTree(unsigned size)
        : root(true)
        , itemsProbe(&log, "items", 5, MessageKind::ChildrenRemoved | MessageKind::ChildrenInserted)
        , extrasProbe(&log, "extras", 5, MessageKind::ChildrenRemoved | MessageKind::ChildrenInserted)
    {
        fill(root.items, size);
        for (unsigned i = 0; i < size; ++i)
            root.extras.pushBackNoHistory(new Item(100 + i));
        root.items.addListener(itemsProbe);
        root.extras.addListener(extrasProbe);
        for (int list = 0; list < 2; ++list) {
            for (Item* item : listOf(root, list).items())
                original[list].push_back(item);
        }
    }
    std::vector<Item*> children(int list) { return {listOf(root, list).items().begin(), listOf(root, list).items().end()}; }

    TestRoot root;
    // The probes hold the address of this member, so a tree must not be copied or moved. Declared
    // before them, it is also destroyed after them.
    std::vector<Received> log;
    Probe itemsProbe;
    Probe extrasProbe;
    std::vector<Item*> original[2];
};

} // namespace

TEST(History, ConsecutiveErasuresFromOneListShareAnItemAndUndoLikeSeparateOnes)
{
    // Indexes refer to the list as the earlier steps left it. In the first case the places 0, 1,
    // 2, 3, 4 therefore erase the uids 0, 2, 4, 6, 8 and leave 1 3 5 7 9 10 11.
    const std::vector<EraseRunCase> cases = {
        {"every other child, front to back", 12, {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}}},
        {"back to front", 10, {{0, 9, 1}, {0, 7, 1}, {0, 5, 2}, {0, 0, 1}}},
        {"runs of several", 14, {{0, 1, 3}, {0, 0, 2}, {0, 2, 4}, {0, 3, 1}}},
        {"the same place again and again", 8, {{0, 2, 1}, {0, 2, 1}, {0, 2, 2}, {0, 2, 1}}},
        {"out of range in between", 8, {{0, 1, 2}, {0, 5, 9}, {0, 1, 1}, {0, 20, 1}, {0, 4, 1}}},
        {"alternating lists", 9, {{0, 0, 1}, {1, 2, 2}, {1, 2, 1}, {0, 3, 2}, {0, 0, 1}, {1, 0, 1}}},
        {"down to empty", 6, {{0, 3, 3}, {0, 0, 1}, {0, 0, 2}}},
    };
    for (const EraseRunCase& test : cases) {
        SCOPED_TRACE(test.name);
        // The reference tree records an unrelated change after each
        // removal, so that every removal keeps an item of its own.
        ProbedTree joined(test.size);
        ProbedTree separate(test.size);
        // Each tree owns different objects, so each needs a model of its own pointers, although
        // the steps are the same.
        std::vector<Item*> model[2] = {joined.original[0], joined.original[1]};
        std::vector<Item*> separateModel[2] = {separate.original[0], separate.original[1]};
        std::size_t expectedItems = 0;
        int lastList = -1;
        for (const EraseStep& step : test.steps) {
            // A range over the end is refused by the list and skipped by the model. It is skipped
            // before the last list is noted, so a refused step does not break a run of erasures.
            if (step.index + step.count > model[step.list].size())
                continue;
            for (std::vector<Item*>* m : {&model[step.list], &separateModel[step.list]})
                m->erase(m->begin() + std::ptrdiff_t(step.index),
                         m->begin() + std::ptrdiff_t(step.index + step.count));
            // An item is expected for each run on one list, not for each step. The alternating
            // case visits 0, 1, 1, 0, 0, 1, which makes four items out of six removals.
            if (step.list != lastList)
                ++expectedItems;
            lastList = step.list;
        }

        auto joinedHistory = edit([&](ModificationContext& context) {
            for (const EraseStep& step : test.steps)
                listOf(joined.root, step.list).eraseRange(context, step.index, step.count);
        });
        auto separateHistory = edit([&](ModificationContext& context) {
            unsigned stamp = 0;
            for (const EraseStep& step : test.steps) {
                listOf(separate.root, step.list).eraseRange(context, step.index, step.count);
                // The stamp grows with each step, and its item in the history keeps two removals
                // from standing next to each other, where they would be joined. The probes listen
                // to the lists only, so this extra change does not show in the log.
                separate.root.count.setValue(context, ++stamp);
            }
        });
        EXPECT_EQ(joinedHistory->size(), expectedItems);
        for (int list = 0; list < 2; ++list) {
            EXPECT_EQ(joined.children(list), model[list]);
            EXPECT_EQ(separate.children(list), separateModel[list]);
        }
        EXPECT_EQ(heard(joined.log), heard(separate.log));

        // Undo, redo and undo again: the very children come back to their
        // places, and the lists announce what separate items announce.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            joined.log.clear();
            separate.log.clear();
            // Replay returns the inverse, and storing it in the same variable turns the direction
            // round: round 0 undoes, round 1 redoes, round 2 undoes again. Even rounds must
            // therefore show the original children.
            joinedHistory = replay(joinedHistory);
            separateHistory = replay(separateHistory);
            for (int list = 0; list < 2; ++list) {
                if (round % 2 == 0) {
                    EXPECT_EQ(joined.children(list), joined.original[list]);
                    EXPECT_EQ(separate.children(list), separate.original[list]);
                } else {
                    EXPECT_EQ(joined.children(list), model[list]);
                    EXPECT_EQ(separate.children(list), separateModel[list]);
                }
                // Equal pointers alone would not show that the children are attached again, so
                // their parent is checked too.
                for (Item* item : joined.children(list))
                    EXPECT_EQ(item->parent(), &listOf(joined.root, list));
            }
            EXPECT_EQ(heard(joined.log), heard(separate.log));
        }
    }
}

TEST(History, MergedErasuresKeepTheChildrenOfTheDroppedItem)
{
    TestRoot root(true);
    fill(root.items, 6);
    const std::vector<Item*> original(root.items.items().begin(), root.items.items().end());
    auto first = edit([&](ModificationContext& context) { root.items.eraseRange(context, 1, 1); });
    // After uid 1 has gone the list is 0 2 3 4 5. Erasing two at index 2 takes 3 and 4, then index
    // 0 takes 0, which leaves 2 and 5.
    auto second = edit([&](ModificationContext& context) {
        root.items.eraseRange(context, 2, 2);
        root.items.eraseRange(context, 0, 1);
    });
    EXPECT_EQ(uids(root.items), (std::vector<unsigned>{2, 5}));
    ASSERT_EQ(second->size(), 1u);
    std::vector<DataPointerBox<Item>> watched;
    for (unsigned uid : {0u, 3u, 4u})
        watched.emplace_back(original[uid]);
    // The second history's only item is absorbed by the first one's, and its three erased children
    // have to change owner with it. Otherwise the reset below would delete them, and the undo
    // would have nothing to put back.
    first->merge(*second);
    EXPECT_EQ(first->size(), 1u);
    second.reset();
    for (const DataPointerBox<Item>& item : watched)
        EXPECT_FALSE(item.isNull());
    auto redo = replay(first);
    EXPECT_EQ(std::vector<Item*>(root.items.items().begin(), root.items.items().end()), original);
    // Dropped while its children are back in the list, so this must not touch them. The redo then
    // erases them again without any help from this history.
    first.reset();
    replay(redo);
    EXPECT_EQ(uids(root.items), (std::vector<unsigned>{2, 5}));
}
