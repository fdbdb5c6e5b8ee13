// A list op must edit, search and apply its lists as plain vectors do, and
// tell each change it made at the index the list had then, over lists long
// enough that their blocks split and empty, with duplicates set in.

#include "platform/usd/SdfListOp.h"
#include "platform/usd/SdfLayerOffset.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/SdfPayload.h"
#include "platform/usd/SdfReference.h"
#include "platform/usd/VtDictionary.h"
#include "platform/usd/VtValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

using namespace Ptv::Usd;

namespace {

using Step = Ptv::Usd::Detail::ListOpStep<int>;

/// The list op's edits on plain vectors.
struct VectorListOp
{
    // While this is true the other three lists stay empty: set() clears them, and add() and
    // remove() then touch the explicit list only.
    bool isExplicit = false;
    // Indexed directly by Step::List, so the values of that enum must follow the order given here.
    std::vector<int> lists[4]; // explicit, prepended, appended, deleted

    // Takes out each copy of the item, front to back, with one step per copy. The indices are
    // those of the list as already shortened: erasing 1 from {1, 1, 2, 1} records 0, 0 and 1.
    void erase(Step::List list, int item, std::vector<Step>* steps)
    {
        std::vector<int>& items = lists[list];
        for (auto found = std::find(items.begin(), items.end(), item); found != items.end();
             found = std::find(items.begin(), items.end(), item)) {
            // Recorded before the erase, which invalidates the iterator the index is computed
            // from.
            steps->push_back(Step{list, false, size_t(found - items.begin()), item});
            items.erase(found);
        }
    }
    // The index may run from 0 to the list's size; the size itself appends.
    void insert(Step::List list, size_t at, int item, std::vector<Step>* steps)
    {
        lists[list].insert(lists[list].begin() + std::ptrdiff_t(at), item);
        steps->push_back(Step{list, true, at, item});
    }
    // Moves the item rather than duplicating it: old copies go first, then one is inserted. The
    // item is passed by value, so erasing from the lists cannot change it.
    void add(int item, UsdListPosition position, std::vector<Step>* steps)
    {
        if (isExplicit) {
            erase(Step::Explicit, item, steps);
            // An explicit list has no prepended or appended part, so the four positions reduce to
            // two: either "front" means index 0, either "back" means the end.
            const bool front = position == UsdListPositionFrontOfPrependList || position == UsdListPositionFrontOfAppendList;
            // The size is read after the erase. Adding 7 at the back of {5, 7} thus records an
            // erase at 1 and an insert at 1, not at 2.
            insert(Step::Explicit, front ? 0 : lists[Step::Explicit].size(), item, steps);
            return;
        }
        // The order of these three erases is part of what is checked, since the expected steps are
        // compared with the list op's one by one.
        erase(Step::Prepended, item, steps);
        erase(Step::Appended, item, steps);
        erase(Step::Deleted, item, steps);
        const bool prepend = position == UsdListPositionFrontOfPrependList || position == UsdListPositionBackOfPrependList;
        const bool front = position == UsdListPositionFrontOfPrependList || position == UsdListPositionFrontOfAppendList;
        const Step::List list = prepend ? Step::Prepended : Step::Appended;
        insert(list, front ? 0 : lists[list].size(), item, steps);
    }
    // In an explicit list removing is just erasing. Otherwise the item must also enter the deleted
    // list, so that it is taken out of weaker items as well.
    void remove(int item, std::vector<Step>* steps)
    {
        if (isExplicit) {
            erase(Step::Explicit, item, steps);
            return;
        }
        erase(Step::Prepended, item, steps);
        erase(Step::Appended, item, steps);
        std::vector<int>& deleted = lists[Step::Deleted];
        // An item already deleted keeps its place and yields no step, so removing it twice changes
        // nothing the second time.
        if (std::find(deleted.begin(), deleted.end(), item) == deleted.end())
            insert(Step::Deleted, deleted.size(), item, steps);
    }
    // Setting the explicit list drops the other edits, and setting another list, even to an empty
    // one, ends explicit mode. Duplicates in the given items are kept, and no steps are told.
    void set(Step::List list, const std::vector<int>& items)
    {
        if (list == Step::Explicit) {
            isExplicit = true;
            for (std::vector<int>& each : lists)
                each.clear();
        } else if (isExplicit) {
            isExplicit = false;
            lists[Step::Explicit].clear();
        }
        lists[list] = items;
    }
    // Composes over a copy of the weaker items; an explicit list ignores them altogether.
    std::vector<int> applied(std::vector<int> items) const
    {
        if (isExplicit)
            return lists[Step::Explicit];
        // All removals come before the insertions below, so the op's own items and their
        // duplicates survive. Over {1, 2, 3}, deleting 2, prepending 2 and appending 3 first
        // leaves {1}, then gives {2, 1, 3}.
        for (const Step::List list : {Step::Deleted, Step::Prepended, Step::Appended}) {
            for (const int item : lists[list])
                items.erase(std::remove(items.begin(), items.end(), item), items.end());
        }
        items.insert(items.begin(), lists[Step::Prepended].begin(), lists[Step::Prepended].end());
        items.insert(items.end(), lists[Step::Appended].begin(), lists[Step::Appended].end());
        return items;
    }
};

bool operator==(const Step& a, const Step& b)
{
    // The index counts too: two edits that end in the same lists still differ if they got there
    // through other places.
    return a.list == b.list && a.inserted == b.inserted && a.index == b.index && a.item == b.item;
}

std::vector<int> asVector(const SdfListOp<int>::ItemList& items)
{
    return std::vector<int>(items.begin(), items.end());
}

// Compares the lists, the lookups and the composed results. The fatal checks leave only this
// function, so a caller carries on after a mismatch.
void expectSame(const SdfListOp<int>& listOp, const VectorListOp& model, int itemCount, const std::string& step)
{
    SCOPED_TRACE(step);
    ASSERT_EQ(listOp.IsExplicit(), model.isExplicit);
    ASSERT_EQ(asVector(listOp.GetExplicitItems()), model.lists[Step::Explicit]);
    ASSERT_EQ(asVector(listOp.GetPrependedItems()), model.lists[Step::Prepended]);
    ASSERT_EQ(asVector(listOp.GetAppendedItems()), model.lists[Step::Appended]);
    ASSERT_EQ(asVector(listOp.GetDeletedItems()), model.lists[Step::Deleted]);
    // Starts at -1, which is in no list, so a lookup that must fail is always among those asked.
    // The stride of 7 samples the items, as each lookup in the model searches whole lists.
    for (int item = -1; item <= itemCount; item += 7) {
        bool held = false;
        // The deleted list counts as well: an item the op only deletes is still held.
        for (const std::vector<int>& list : model.lists)
            held = held || std::find(list.begin(), list.end(), item) != list.end();
        ASSERT_EQ(listOp.Holds(item), held) << item;
    }
    std::vector<int> weaker;
    // Every fifth item, so that some of the weaker items meet the op's lists and others pass
    // through untouched.
    for (int item = 0; item < itemCount; item += 5)
        weaker.push_back(item);
    // The applied items are what the op composes over nothing, so its deletions have no effect
    // there.
    ASSERT_EQ(listOp.GetAppliedItems(), model.applied({}));
    std::vector<int> applied = weaker;
    listOp.ApplyOperations(&applied);
    ASSERT_EQ(applied, model.applied(weaker));
}

/// How a run places the items it adds.
struct ListOpRun
{
    const char* name;
    // One of these is drawn for each addition; a single entry sends all additions to the same end.
    std::vector<UsdListPosition> positions;
    // Items are drawn from 0 up to but not including this, so the count itself and anything above
    // it never occur in a run.
    int itemCount;
    // The number of edits in each of the two phases, removals included, not the number of
    // additions alone.
    size_t adds;
    /// Starts from an explicit list (with duplicates) of this length.
    size_t explicitLength = 0;
};

} // namespace

TEST(SdfListOpTest, EditsAndStepsMatchPlainVectors)
{
    // The runs differ in where the items pile up: spread over both lists, in one list at both
    // ends, in one list at its back only, or in an explicit list.
    const std::vector<ListOpRun> runs{
        {"every place", {UsdListPositionFrontOfPrependList, UsdListPositionBackOfPrependList,
                         UsdListPositionFrontOfAppendList, UsdListPositionBackOfAppendList},
         900, 2500},
        {"the appended list", {UsdListPositionFrontOfAppendList, UsdListPositionBackOfAppendList}, 1500, 2500},
        {"the prepended list's back", {UsdListPositionBackOfPrependList}, 1500, 2000},
        {"an explicit list", {UsdListPositionFrontOfPrependList, UsdListPositionBackOfAppendList}, 1500, 1500, 1300},
    };
    for (const ListOpRun& run : runs) {
        SCOPED_TRACE(run.name);
        // A fixed seed, so that a failing edit number can be reached again with the same draws.
        std::mt19937 random(31);
        // The count must not be 0: count - 1 would wrap round to the largest size_t.
        const auto pick = [&random](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
        SdfListOp<int> listOp;
        VectorListOp model;
        if (run.explicitLength) {
            std::vector<int> items;
            // The 1300 draws come from the 750 values 0 to 749, so at least 550 of them repeat an
            // earlier one.
            for (size_t i = 0; i < run.explicitLength; ++i)
                items.push_back(int(pick(size_t(run.itemCount) / 2))); // many duplicates
            listOp.SetExplicitItems(items);
            model.set(Step::Explicit, items);
            expectSame(listOp, model, run.itemCount, "set explicit");
        }
        // Makes one random edit on both the list op and the model and compares the steps each
        // tells. The fatal checks end this call only, not the whole run.
        const auto edit = [&](size_t number, bool adding) {
            const int item = int(pick(size_t(run.itemCount)));
            SdfListOp<int>::Steps steps;
            std::vector<Step> expected;
            if (adding) {
                const UsdListPosition position = run.positions[pick(run.positions.size())];
                listOp.Add(item, position, &steps);
                model.add(item, position, &expected);
            } else {
                listOp.Remove(item, &steps);
                model.remove(item, &expected);
            }
            // Checked first, so that the loop below cannot read past the end of the expected
            // steps.
            ASSERT_EQ(steps.size(), expected.size()) << number;
            for (size_t i = 0; i < steps.size(); ++i)
                ASSERT_TRUE(steps[i] == expected[i]) << number << ", change " << i;
            // The steps are compared after each edit, the full state only after every 97th,
            // because that walks all the lists.
            if (number % 97 == 0)
                expectSame(listOp, model, run.itemCount, std::to_string(number) + (adding ? " added" : " removed"));
        };
        // About four of five edits add, so the lists grow long in this phase.
        for (size_t i = 0; i < run.adds; ++i)
            edit(i, pick(5) != 0);
        expectSame(listOp, model, run.itemCount, "filled");
        // Duplicates set in a list that edits then take out one by one.
        if (!run.explicitLength) {
            // Skipped for the explicit run, whose mode would end as soon as the appended list was
            // set.
            std::vector<int> items = model.lists[Step::Appended];
            // One more than the size is drawn from, so an item can also land at the very end.
            for (size_t i = 0; i < 300; ++i)
                items.insert(items.begin() + std::ptrdiff_t(pick(items.size() + 1)), int(pick(size_t(run.itemCount))));
            listOp.SetAppendedItems(items);
            model.set(Step::Appended, items);
            expectSame(listOp, model, run.itemCount, "duplicates appended");
        }
        // About three of four edits remove now. The lists that were filled shrink, and outside
        // explicit mode the deleted list grows instead.
        for (size_t i = 0; i < run.adds; ++i)
            edit(i, pick(4) == 0);
        expectSame(listOp, model, run.itemCount, "mostly removed");
        // A copy edits as the original does.
        SdfListOp<int> copy = listOp;
        EXPECT_TRUE(copy == listOp);
        SdfListOp<int>::Steps steps;
        // This item lies outside the range drawn from, so neither op held it before. The edit must
        // show in the copy alone, which proves that the two do not write to shared lists.
        copy.Add(run.itemCount + 1, UsdListPositionBackOfAppendList, &steps);
        EXPECT_FALSE(copy == listOp);
        EXPECT_TRUE(copy.Holds(run.itemCount + 1));
        EXPECT_FALSE(listOp.Holds(run.itemCount + 1));
        listOp.ClearEdits();
        // A fresh model is not explicit, so clearing must end explicit mode too, as the last run
        // checks.
        model = VectorListOp();
        expectSame(listOp, model, run.itemCount, "cleared");
    }
}

TEST(SdfListOpTest, ItemsSharingAHashEditAsItemsOfTheirOwn)
{
    // References that differ in their custom data only share a hash: a list
    // op of them, long enough that its blocks split and empty, edits as one
    // of numbers (checked above against plain vectors) whose item n is the
    // reference to asset n % 3 with custom data n.
    const auto reference = [](int item) {
        // The remainder leaves three asset names, so the 2400 items drawn below fall into three
        // groups of 800 that only the custom data tells apart.
        return SdfReference("asset" + std::to_string(item % 3), SdfPath("/Model"), SdfLayerOffset(),
                            VtDictionary{{"item", VtValue(item)}});
    };
    // The premise of the whole test: items 0 and 3 both name asset0 and differ in custom data
    // only. If their hashes came apart, the edits below would no longer exercise collisions.
    ASSERT_EQ(Detail::listItemHash(reference(0)), Detail::listItemHash(reference(3)));
    std::mt19937 random(5);
    const auto pick = [&random](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    const UsdListPosition positions[] = {UsdListPositionFrontOfPrependList, UsdListPositionBackOfPrependList,
                                         UsdListPositionFrontOfAppendList, UsdListPositionBackOfAppendList};
    SdfListOp<int> numbers;
    SdfListOp<SdfReference> references;
    // Maps the numbers to references and compares list by list, in order, so an item mistaken for
    // another of the same hash shows up at its place.
    const auto expectSame = [&](size_t number) {
        SCOPED_TRACE(number);
        const auto same = [&](const SdfListOp<int>::ItemList& left, const SdfListOp<SdfReference>::ItemList& right) {
            std::vector<SdfReference> mapped;
            for (const int item : left)
                mapped.push_back(reference(item));
            return mapped == std::vector<SdfReference>(right.begin(), right.end());
        };
        ASSERT_EQ(numbers.IsExplicit(), references.IsExplicit());
        ASSERT_TRUE(same(numbers.GetExplicitItems(), references.GetExplicitItems()));
        ASSERT_TRUE(same(numbers.GetPrependedItems(), references.GetPrependedItems()));
        ASSERT_TRUE(same(numbers.GetAppendedItems(), references.GetAppendedItems()));
        ASSERT_TRUE(same(numbers.GetDeletedItems(), references.GetDeletedItems()));
        // Runs past 2399, the largest item drawn, so that references which were never added but
        // share a hash with many that were are looked up too.
        for (int item = 0; item < 2500; item += 11)
            ASSERT_EQ(numbers.Holds(item), references.Holds(reference(item))) << item;
    };
    for (size_t number = 0; number < 12000; ++number) {
        const int item = int(pick(2400));
        SdfListOp<int>::Steps numberSteps;
        SdfListOp<SdfReference>::Steps referenceSteps;
        // From here on both ops are explicit, as later edits keep that mode. The 700 items come
        // from 600 values and so hold duplicates; setting a list yields no steps, so both step
        // lists are empty this time.
        if (number == 8000) {
            std::vector<int> items;
            for (size_t i = 0; i < 700; ++i)
                items.push_back(int(pick(600)));
            std::vector<SdfReference> mapped;
            for (const int each : items)
                mapped.push_back(reference(each));
            numbers.SetExplicitItems(items);
            references.SetExplicitItems(mapped);
        } else if (pick(4) != 0 || number < 4000) {
            // The first 4000 edits are all additions, to fill the lists; afterwards about one in
            // four is a removal.
            const UsdListPosition position = positions[pick(4)];
            numbers.Add(item, position, &numberSteps);
            references.Add(reference(item), position, &referenceSteps);
        } else {
            numbers.Remove(item, &numberSteps);
            references.Remove(reference(item), &referenceSteps);
        }
        ASSERT_EQ(numberSteps.size(), referenceSteps.size()) << number;
        for (size_t i = 0; i < numberSteps.size(); ++i) {
            ASSERT_EQ(numberSteps[i].list, referenceSteps[i].list) << number;
            ASSERT_EQ(numberSteps[i].inserted, referenceSteps[i].inserted) << number;
            ASSERT_EQ(numberSteps[i].index, referenceSteps[i].index) << number;
            // The step must carry the very reference that was moved, not merely one with the same
            // hash.
            ASSERT_TRUE(reference(numberSteps[i].item) == referenceSteps[i].item) << number;
        }
        if (number % 211 == 0)
            expectSame(number);
    }
    expectSame(12000);
    std::vector<SdfReference> applied;
    references.ApplyOperations(&applied);
    std::vector<int> numbered;
    numbers.ApplyOperations(&numbered);
    ASSERT_EQ(applied.size(), numbered.size());
    for (size_t i = 0; i < applied.size(); ++i)
        ASSERT_TRUE(applied[i] == reference(numbered[i])) << i;
}

namespace {

/// A list op's lists, the weaker items it is applied over and what that
/// composes.
struct Applying
{
    const char* name;
    std::vector<int> weaker;
    // If set, only the explicit items are used and the three edit lists of the row are ignored.
    bool isExplicit;
    std::vector<int> explicitItems;
    std::vector<int> prepended;
    std::vector<int> appended;
    std::vector<int> deleted;
    std::vector<int> composed;
};

// Builds the op from a row. An explicit row returns early, because setting the other lists, even
// to empty ones, would stand against its explicit mode.
SdfListOp<int> listOpOf(const Applying& row)
{
    SdfListOp<int> listOp;
    if (row.isExplicit) {
        listOp.SetExplicitItems(row.explicitItems);
        return listOp;
    }
    listOp.SetPrependedItems(row.prepended);
    listOp.SetAppendedItems(row.appended);
    listOp.SetDeletedItems(row.deleted);
    return listOp;
}

} // namespace

TEST(SdfListOpTest, AppliedOverWeakerItemsComposesInItsOrder)
{
    // Every copy of an item the op deletes, prepends or appends goes from
    // the weaker items; the prepended items then come first and the
    // appended ones last, as listed (with their own duplicates); an
    // explicit list replaces the weaker items.
    const std::vector<Applying> rows{
        {"no edits", {1, 2, 2, 3}, false, {}, {}, {}, {}, {1, 2, 2, 3}},
        {"deleted, every copy", {1, 2, 3, 2, 1}, false, {}, {}, {}, {2, 9}, {1, 3, 1}},
        {"prepended to the front", {1, 2, 3, 2}, false, {}, {2, 5}, {}, {}, {2, 5, 1, 3}},
        {"appended to the back", {3, 1, 3, 2}, false, {}, {}, {3, 4}, {}, {1, 2, 3, 4}},
        {"duplicates in the op's lists", {1, 2}, false, {}, {7, 7, 1}, {8, 2, 8}, {}, {7, 7, 1, 8, 2, 8}},
        {"prepended and appended", {1, 2, 3}, false, {}, {2}, {2}, {}, {2, 1, 3, 2}},
        {"deleted and prepended", {1, 2, 3}, false, {}, {2}, {3}, {2}, {2, 1, 3}},
        {"deleted over nothing", {}, false, {}, {}, {2}, {1}, {2}},
        {"all at once", {5, 1, 5, 2, 3, 4, 3}, false, {}, {3, 9, 3}, {1, 8}, {4, 6}, {3, 9, 3, 5, 5, 2, 1, 8}},
        {"explicit", {1, 2}, true, {4, 4, 1}, {}, {}, {}, {4, 4, 1}},
        {"explicit and empty", {1, 2}, true, {}, {}, {}, {}, {}},
    };
    for (const Applying& row : rows) {
        SCOPED_TRACE(row.name);
        const SdfListOp<int> listOp = listOpOf(row);
        std::vector<int> items = row.weaker;
        listOp.ApplyOperations(&items);
        EXPECT_EQ(items, row.composed);
        // The model is held to the handwritten results as well, so the random comparisons further
        // down rest on a model that is itself checked.
        VectorListOp model;
        if (row.isExplicit) {
            model.set(Step::Explicit, row.explicitItems);
        } else {
            model.set(Step::Prepended, row.prepended);
            model.set(Step::Appended, row.appended);
            model.set(Step::Deleted, row.deleted);
        }
        EXPECT_EQ(model.applied(row.weaker), row.composed);
        EXPECT_EQ(listOp.GetAppliedItems(), model.applied({}));
    }
    // Long lists with many duplicates, in the weaker items and in the op's
    // lists, compose as the plain vectors do.
    std::mt19937 random(13);
    for (const size_t length : {size_t(10), size_t(300), size_t(2000)}) {
        SCOPED_TRACE(length);
        // Draws from 0 to 2 * length - 1. The weaker items take as many draws as there are values,
        // so repeats are common, and the op's shorter lists meet only part of them.
        const auto draw = [&](size_t count) {
            std::vector<int> drawn;
            for (size_t i = 0; i < count; ++i)
                drawn.push_back(int(random() % (2 * length)));
            return drawn;
        };
        for (int round = 0; round < 6; ++round) {
            VectorListOp model;
            // The remainder may be 0, so an empty list can occur among the op's lists; the longest
            // has length - 1 items.
            model.set(Step::Prepended, draw(random() % length));
            model.set(Step::Appended, draw(random() % length));
            model.set(Step::Deleted, draw(random() % length));
            SdfListOp<int> listOp;
            listOp.SetPrependedItems(model.lists[Step::Prepended]);
            listOp.SetAppendedItems(model.lists[Step::Appended]);
            listOp.SetDeletedItems(model.lists[Step::Deleted]);
            const std::vector<int> weaker = draw(2 * length);
            std::vector<int> items = weaker;
            listOp.ApplyOperations(&items);
            ASSERT_EQ(items, model.applied(weaker)) << round;
        }
    }
}

TEST(SdfListOpTest, AppliedOverWeakerItemsTellsItemsSharingAHashApart)
{
    // References that differ in their custom data only share a hash: the
    // op's items take out the weaker items equal to them, not those of
    // their hash.
    const auto reference = [](int asset, int copy) {
        return SdfReference("asset" + std::to_string(asset), SdfPath("/Model"), SdfLayerOffset(),
                            VtDictionary{{"copy", VtValue(copy)}});
    };
    // Makes sure the two references really collide; without that the result below would prove
    // nothing about telling them apart.
    ASSERT_EQ(Detail::listItemHash(reference(1, 0)), Detail::listItemHash(reference(1, 1)));
    const std::vector<SdfReference> weaker{reference(1, 0), reference(1, 1), reference(2, 0), reference(1, 2),
                                           reference(1, 1)};
    SdfListOp<SdfReference> listOp;
    listOp.SetDeletedItems({reference(1, 1)});
    listOp.SetPrependedItems({reference(1, 2)});
    listOp.SetAppendedItems({reference(2, 5)});
    std::vector<SdfReference> items = weaker;
    listOp.ApplyOperations(&items);
    // Both copies of (1, 1) are deleted and (1, 2) moves to the front, while (1, 0) stays although
    // its hash is the same. Appending (2, 5) must leave (2, 0) in place for the same reason.
    const std::vector<SdfReference> composed{reference(1, 2), reference(1, 0), reference(2, 0), reference(2, 5)};
    EXPECT_TRUE(items == composed);
}

TEST(SdfListOpTest, ArcsDifferingInTheirOffsetsHashApart)
{
    // An arc's offset is compared, so it is hashed too: references or
    // payloads to one prim that differ in their offsets only are looked up
    // among each other by hash, not each against all; arcs equal as
    // compared (offsets of 0 and -0) share their hash.
    struct Offsets
    {
        SdfLayerOffset a;
        SdfLayerOffset b;
        // The expected answer for equality and for sharing a hash alike. Equal arcs must share
        // one; that unequal ones differ is asked of these pairs only, as hashes may collide in
        // general.
        bool equal;
    };
    // The swapped pair (1, 2) and (2, 1) catches a hash that mixes offset and scale without regard
    // to their order. The zero rows catch one taken from the raw bits, since 0.0 and -0.0 compare
    // equal but are stored differently.
    const Offsets rows[] = {
        {SdfLayerOffset(1.0), SdfLayerOffset(2.0), false},
        {SdfLayerOffset(0.0, 1.0), SdfLayerOffset(0.0, 2.0), false},
        {SdfLayerOffset(1.0, 2.0), SdfLayerOffset(2.0, 1.0), false},
        {SdfLayerOffset(0.0), SdfLayerOffset(-0.0), true},
        {SdfLayerOffset(-0.0, 0.0), SdfLayerOffset(0.0, -0.0), true},
        {SdfLayerOffset(2.5, 0.5), SdfLayerOffset(2.5, 0.5), true},
    };
    for (const Offsets& row : rows) {
        SCOPED_TRACE(row.a.GetOffset());
        SCOPED_TRACE(row.b.GetScale());
        const SdfReference referenceA("asset", SdfPath("/Model"), row.a);
        const SdfReference referenceB("asset", SdfPath("/Model"), row.b);
        const SdfPayload payloadA("asset", SdfPath("/Model"), row.a);
        const SdfPayload payloadB("asset", SdfPath("/Model"), row.b);
        EXPECT_EQ(referenceA == referenceB, row.equal);
        EXPECT_EQ(payloadA == payloadB, row.equal);
        EXPECT_EQ(Detail::listItemHash(referenceA) == Detail::listItemHash(referenceB), row.equal);
        EXPECT_EQ(Detail::listItemHash(payloadA) == Detail::listItemHash(payloadB), row.equal);
    }
    // A thousand references at offsets 0 .. 999 take nearly as many hashes.
    std::vector<size_t> hashes;
    for (int i = 0; i < 1000; ++i)
        hashes.push_back(Detail::listItemHash(SdfReference("asset", SdfPath("/Model"), SdfLayerOffset(double(i)))));
    // Sorted first because std::unique drops only neighbouring repeats. At least 991 different
    // hashes must remain, which leaves room for a few chance collisions.
    std::sort(hashes.begin(), hashes.end());
    EXPECT_GT(std::unique(hashes.begin(), hashes.end()) - hashes.begin(), 990);
}

TEST(SdfListOpTest, AnItemReadFromTheOpsOwnListsIsAddedAndRemovedAsItself)
{
    // Lists of several blocks: erasing the item first moves the entries
    // after it, the one read among them.
    std::vector<int> items(700);
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = int(i);
    // Takes the first and last entries and some in between, so that the entry read has many, few
    // or no entries after it.
    for (const size_t k : {size_t(0), size_t(255), size_t(256), size_t(350), size_t(699)}) {
        SCOPED_TRACE(k);
        // Each entry equals its index, so the expected item is known without reading it from a
        // list that the edit changes.
        const int wanted = int(k);
        SdfListOp<int> added;
        added.SetPrependedItems(items);
        // With k = 350, erasing the item moves 351 into its place. An op that read the entry again
        // after the erase would append 351 instead of 350.
        added.Add(added.GetPrependedItems()[k], UsdListPositionBackOfAppendList);
        ASSERT_EQ(added.GetAppendedItems().size(), 1u);
        EXPECT_EQ(added.GetAppendedItems()[0], wanted);
        EXPECT_EQ(added.GetPrependedItems().size(), items.size() - 1);
        EXPECT_FALSE(added.GetPrependedItems().contains(wanted));

        SdfListOp<int> removed;
        removed.SetPrependedItems(items);
        // The same hazard when removing: the item is erased from the prepended list before it is
        // entered in the deleted one, which must get k and not its successor.
        removed.Remove(removed.GetPrependedItems()[k]);
        ASSERT_EQ(removed.GetDeletedItems().size(), 1u);
        EXPECT_EQ(removed.GetDeletedItems()[0], wanted);
        EXPECT_FALSE(removed.GetPrependedItems().contains(wanted));
        EXPECT_EQ(removed.GetPrependedItems().size(), items.size() - 1);

        SdfListOp<int> moved;
        moved.SetExplicitItems(items);
        // In an explicit list the item moves within the same list, so the size stays as it was and
        // exactly one copy remains, now at the front.
        moved.Add(moved.GetExplicitItems()[k], UsdListPositionFrontOfPrependList);
        ASSERT_EQ(moved.GetExplicitItems().size(), items.size());
        EXPECT_EQ(moved.GetExplicitItems()[0], wanted);
        EXPECT_EQ(std::count(moved.GetExplicitItems().begin(), moved.GetExplicitItems().end(), wanted), 1);
    }
}

TEST(SdfListOpTest, StepsBetweenTwoListOpsLeadFromOneToTheOther)
{
    // A list op set over another: the steps, taken on the first's lists as
    // plain vectors, give the second's, and they touch only the items
    // between the ends the two share (list by list). Explicit against not
    // explicit has no steps.
    struct Case
    {
        const char* name;
        VectorListOp before;
        VectorListOp after;
        // The exact number of steps expected, so that a result which is right but replaces whole
        // lists still fails.
        size_t steps;
    };
    // Fills the lists directly, without the clearing that set() does, so a caller must leave the
    // other lists empty when it asks for an explicit one.
    const auto lists = [](bool isExplicit, std::vector<int> explicitItems, std::vector<int> prepended,
                          std::vector<int> appended, std::vector<int> deleted) {
        VectorListOp made;
        made.isExplicit = isExplicit;
        made.lists[Step::Explicit] = std::move(explicitItems);
        made.lists[Step::Prepended] = std::move(prepended);
        made.lists[Step::Appended] = std::move(appended);
        made.lists[Step::Deleted] = std::move(deleted);
        return made;
    };
    std::vector<int> many(600);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = int(i);
    std::vector<int> manyWithout = many;
    manyWithout.erase(manyWithout.begin() + 300);
    std::vector<int> manyMoved = many;
    // Moves item 0 to index 299 and shifts 1 to 299 down by one. The lists then share only their
    // entries from 300 on, so 300 erases and 300 inserts are expected, although a single move
    // would do.
    std::rotate(manyMoved.begin(), manyMoved.begin() + 1, manyMoved.begin() + 300);
    // A list costs what lies between its common front and common back, erased and inserted in
    // full. From {1, 1, 2, 1} to {1, 2, 1, 1} the outer 1s are shared and {1, 2} becomes {2, 1}: 4
    // steps. From {7, 8, 9} to {7, 9, 10} only the 7 is shared, so 9 is taken out and put back:
    // again 4.
    const std::vector<Case> cases = {
        {"the front replaced", lists(false, {}, {1}, {}, {}), lists(false, {}, {2}, {}, {}), 2},
        {"the middle replaced", lists(false, {}, {1, 3, 2}, {}, {}), lists(false, {}, {1, 4, 5, 2}, {}, {}), 3},
        {"one taken out", lists(false, {}, {}, many, {}), lists(false, {}, {}, manyWithout, {}), 1},
        {"one moved", lists(false, {}, many, {}, {}), lists(false, {}, manyMoved, {}, {}), 600},
        {"every list", lists(false, {}, {1, 2}, {3}, {4}), lists(false, {}, {2}, {3, 5}, {}), 3},
        {"emptied", lists(false, {}, {1, 2}, {3}, {4}), lists(false, {}, {}, {}, {}), 4},
        {"duplicates", lists(false, {}, {1, 1, 2, 1}, {}, {}), lists(false, {}, {1, 2, 1, 1}, {}, {}), 4},
        {"explicit", lists(true, {7, 8, 9}, {}, {}, {}), lists(true, {7, 9, 10}, {}, {}, {}), 4},
        {"the same", lists(false, {}, many, {}, {}), lists(false, {}, many, {}, {}), 0},
    };
    // Turns a model into a real list op, setting either the explicit list or the other three,
    // never both.
    const auto listOp = [](const VectorListOp& model) {
        SdfListOp<int> made;
        if (model.isExplicit) {
            made.SetExplicitItems(model.lists[Step::Explicit]);
            return made;
        }
        made.SetPrependedItems(model.lists[Step::Prepended]);
        made.SetAppendedItems(model.lists[Step::Appended]);
        made.SetDeletedItems(model.lists[Step::Deleted]);
        return made;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Step> steps;
        ASSERT_TRUE(Ptv::Usd::Detail::listOpSteps(listOp(c.before), listOp(c.after), &steps));
        EXPECT_EQ(steps.size(), c.steps);
        // The steps are replayed in order on a copy, as each index refers to the list as the steps
        // before it left it.
        VectorListOp taken = c.before;
        for (const Step& step : steps) {
            std::vector<int>& items = taken.lists[step.list];
            if (step.inserted) {
                // An insert may go at the end, so the index can equal the size; an erase below
                // needs an existing entry and so a strictly smaller index.
                ASSERT_LE(step.index, items.size());
                items.insert(items.begin() + std::ptrdiff_t(step.index), step.item);
            } else {
                ASSERT_LT(step.index, items.size());
                // The step must also name the item found there, since a listener may go by the
                // item and not the index.
                ASSERT_EQ(items[step.index], step.item);
                items.erase(items.begin() + std::ptrdiff_t(step.index));
            }
        }
        // The items go up to 599, so a count of 610 has a few absent ones looked up as well.
        expectSame(listOp(c.after), taken, 610, "after the steps");
    }
    std::vector<Step> steps;
    // Both ops hold just the item 1, so only their modes differ. The refusal is checked in both
    // directions.
    EXPECT_FALSE(Ptv::Usd::Detail::listOpSteps(listOp(lists(true, {1}, {}, {}, {})),
                                               listOp(lists(false, {}, {1}, {}, {})), &steps));
    EXPECT_FALSE(Ptv::Usd::Detail::listOpSteps(listOp(lists(false, {}, {}, {1}, {})),
                                               listOp(lists(true, {1}, {}, {}, {})), &steps));
}
