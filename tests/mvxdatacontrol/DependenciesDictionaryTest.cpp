/*
 * Runs DependenciesDictionary over a small test tree and checks which pairs of URL and object it
 * accepts, finds, announces and drops. The fixture connects to both signals and records each
 * announcement in a vector, so a test compares return values, the dictionary's size and the
 * recorded pairs. The second half gives the same two signals to the table of listener actions
 * through DictionaryPoint, where a listener may release the dictionary in the middle of a step.
 */
#include <gtest/gtest.h>

#include "data/TestClasses.h" // tests/data: the test root and classes
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "support/EmitterRowSlotEdits.h"

#include <functional>
#include <memory>
#include <vector>

using namespace Ptv::Data;
using namespace Ptv::MVXDataControl;
using namespace DataTest;

namespace {

using Box = DependenciesDictionary::ObjectBox;

struct DictionaryFixture : ::testing::Test
{
    // Listeners are connected before a test adds its first entry, so the two vectors hold the
    // whole sequence of announcements.
    DictionaryFixture()
        : dictionary(new DependenciesDictionary)
    {
        dictionary->dependencyAdded.connect(
            [this](const QString& url, const Box& object) { added.emplace_back(url, object.get()); });
        dictionary->dependencyRemoved.connect(
            [this](const QString& url, const Box& object) { removed.emplace_back(url, object.get()); });
        for (unsigned i = 0; i < 3; ++i)
            root.items.pushBackNoHistory(new Item(i));
    }

    Item* item(std::size_t index) { return root.items.itemAt(index); }

    // Several tests rely on urlA sorting before urlB.
    const QString urlA = QStringLiteral("pkg:///a?dependency=3");
    const QString urlB = QStringLiteral("pkg:///b?dependency=4");
    TestRoot root{true};
    // Declared after root, so it is destroyed while the tree still exists. The two vectors go
    // before it, which is harmless only as long as its destruction announces nothing.
    QSharedPointer<DependenciesDictionary> dictionary;
    std::vector<std::pair<QString, BaseObject*>> added;
    std::vector<std::pair<QString, BaseObject*>> removed;
};

} // namespace

TEST_F(DictionaryFixture, RefusesObjectsOutsideTheTreeAndUrlsWithoutDependency)
{
    // Made without the true that root gets, and objects of this tree are refused.
    TestRoot detached;
    EXPECT_FALSE(dictionary->addDependency(Box(&detached.label), urlA));
    EXPECT_FALSE(dictionary->addDependency(Box(), urlA));
    // A dependency of 0 is refused just like a URL that names none.
    EXPECT_FALSE(dictionary->addDependency(Box(item(0)), QStringLiteral("pkg:///a?dependency=0")));
    EXPECT_FALSE(dictionary->addDependency(Box(item(0)), QStringLiteral("pkg:///a")));
    EXPECT_EQ(dictionary->size(), 0u);
    EXPECT_TRUE(added.empty());
}

TEST_F(DictionaryFixture, AddsEachPairOnceAndAnnouncesIt)
{
    EXPECT_TRUE(dictionary->addDependency(Box(item(0)), urlA));
    // Adding a known pair again still returns true, but it neither grows the dictionary nor
    // announces: three calls leave two entries and two announcements.
    EXPECT_TRUE(dictionary->addDependency(Box(item(0)), urlA));
    EXPECT_TRUE(dictionary->addDependency(Box(item(1)), urlA));
    EXPECT_EQ(dictionary->size(), 2u);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0], std::make_pair(urlA, static_cast<BaseObject*>(item(0))));
    const std::vector<Box> objects = dictionary->getDependentObjects(urlA);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].get(), item(0));
    EXPECT_EQ(objects[1].get(), item(1));
    EXPECT_TRUE(dictionary->getDependentObjects(urlB).empty());
}

TEST_F(DictionaryFixture, RemovalTakesTheEntryWhoseUrlSortsFirst)
{
    dictionary->addDependency(Box(item(0)), urlB);
    dictionary->addDependency(Box(item(0)), urlA);
    // Each call takes one entry of the object, not all of them. urlB was added first, yet urlA
    // goes first, so the order of addition does not decide.
    dictionary->removeDependency(Box(item(0)));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].first, urlA);
    dictionary->removeDependency(Box(item(0)));
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[1].first, urlB);
    dictionary->removeDependency(Box(item(0))); // nothing left: nothing announced
    dictionary->removeDependency(Box(item(2))); // never added
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_EQ(dictionary->size(), 0u);
}

TEST_F(DictionaryFixture, EntryOfADeadObjectStaysAndIsNeverMatched)
{
    dictionary->addDependency(Box(item(1)), urlA);
    // The list hands the item back and the test deletes it. The entry still counts in size(), but
    // its box now yields null.
    delete root.items.takeNoHistory(item(1));
    EXPECT_EQ(dictionary->size(), 1u);
    EXPECT_EQ(dictionary->getDependentObjects(urlA)[0].get(), nullptr);
    // A new object, possibly at the dead one's address, is another object.
    auto* fresh = new Item(9);
    root.items.pushBackNoHistory(fresh);
    // Must not match the dead object's entry, even if the allocator gave the new item the same
    // address. Matching by raw address would announce a removal here.
    dictionary->removeDependency(Box(fresh));
    EXPECT_TRUE(removed.empty());
    EXPECT_TRUE(dictionary->addDependency(Box(fresh), urlA));
    // The dead object's entry plus the new one, both under urlA.
    EXPECT_EQ(dictionary->size(), 2u);
}

TEST_F(DictionaryFixture, DependenciesBelowAnObject)
{
    // The name attribute lies two levels below root.items and item(1) one level below; root.label
    // lies beside the list and must not be reported.
    dictionary->addDependency(Box(&item(0)->name), urlB);
    dictionary->addDependency(Box(item(1)), urlA);
    dictionary->addDependency(Box(&root.label), urlA);
    const auto below = dictionary->getDependenciesBelow(Box(&root.items));
    ASSERT_EQ(below.size(), 2u);
    EXPECT_EQ(below[0].first, urlA); // URL order
    EXPECT_EQ(below[0].second.get(), item(1));
    EXPECT_EQ(below[1].second.get(), &item(0)->name);
    EXPECT_TRUE(dictionary->getDependenciesBelow(Box(item(1))).empty()); // strictly below
}

TEST_F(DictionaryFixture, DestructionAnnouncesNothing)
{
    // Leaves one entry in place, so an announcement on destruction would show up in removed.
    dictionary->addDependency(Box(item(0)), urlA);
    dictionary.reset();
    EXPECT_TRUE(removed.empty());
}

TEST_F(DictionaryFixture, RetrieveDependencyForwardsToTheDictionary)
{
    DependenciesDictionary::RetrieveDependency behaviour;
    EXPECT_FALSE(behaviour.addDependency(Box(item(0)), urlA)); // no dictionary yet
    behaviour.setDependenciesDictionary(dictionary);
    // The attribute overload gets no URL: it reads it from the attribute's value, as the urlB
    // announced on removal confirms.
    root.label.setValueNoHistory(urlB.toStdString());
    EXPECT_TRUE(behaviour.addDependency(DataPointerBox<Attribute<std::string>>(&root.label)));
    EXPECT_TRUE(behaviour.addDependency(Box(item(0)), std::string("pkg:///x?dependency=7")));
    // Takes only the label's entry; item(0) keeps its own, hence a single announcement.
    behaviour.removeDependency(Box(&root.label));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].first, urlB);
}

TEST_F(DictionaryFixture, ManyObjectsUnderOneUrlComeAndGo)
{
    // Each removal has to find its own object among up to 20000 that share one URL, so neither the
    // URL nor its position is enough to identify the entry.
    std::vector<Item*> many;
    for (unsigned i = 0; i < 20000; ++i) {
        auto* extra = new Item(100 + i);
        root.extras.pushBackNoHistory(extra);
        many.push_back(extra);
        dictionary->addDependency(Box(extra), urlA);
    }
    EXPECT_EQ(dictionary->size(), 20000u);
    for (Item* extra : many)
        dictionary->removeDependency(Box(extra));
    EXPECT_EQ(dictionary->size(), 0u);
    EXPECT_EQ(removed.size(), 20000u);
}

// ---- Every listener action ----------------------------------------------------------------

namespace {

/// A dictionary of its own over a small tree: the point is its
/// `dependencyAdded` (an addition), or its `dependencyRemoved` (an
/// addition before the removal, which the row's listeners do not hear).
class DictionaryPoint : public TestSupport::EmitterPoint
{
public:
    // The flag picks the signal that listen() connects to and decides whether reach() also removes
    // what it added.
    explicit DictionaryPoint(bool removalPoint)
        : m_removal(removalPoint)
        , m_dictionary(new DependenciesDictionary)
    {
        for (unsigned i = 0; i < 3; ++i)
            m_root.items.pushBackNoHistory(new Item(i));
        // Releases the only reference, so the dictionary dies at once, even when this runs inside
        // one of its own signals.
        drop = [this] { m_dictionary.reset(); };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        auto& signal = m_removal ? m_dictionary->dependencyRemoved : m_dictionary->dependencyAdded;
        // Looks at m_dictionary through this rather than holding a reference: a captured shared
        // pointer would keep the dictionary alive and defeat the check.
        boost::signals2::connection connection = signal.connect([this, heard](const QString&, const Box&) {
            EXPECT_TRUE(m_dictionary) << "a listener was called on a dictionary that is gone";
            heard();
        });
        // A Boost connection does not own its signal, so disconnecting stays valid after the
        // dictionary is gone.
        return [connection]() mutable { connection.disconnect(); };
    }
    void reach() override
    {
        // The number makes each URL new, since a repeated pair would announce nothing. Call 1
        // pairs item 1 with u1, call 3 item 0 with u3, and call 4 item 1 again but with u4.
        const int call = ++m_calls;
        const Box object(m_root.items.itemAt(std::size_t(call % 3)));
        // A listener may let the dictionary go during the step: nothing
        // else holds it.
        m_dictionary->addDependency(object, QStringLiteral("pkg:///u%1?dependency=3").arg(call));
        // Earlier calls removed their own entries, so the object has just the one added above.
        if (m_removal && m_dictionary)
            m_dictionary->removeDependency(object);
    }

private:
    bool m_removal;
    int m_calls = 0;
    TestRoot m_root{true};
    QSharedPointer<DependenciesDictionary> m_dictionary;
};

const std::vector<TestSupport::EmitterRow>& dictionaryRows()
{
    // Each factory call builds a new point with its own tree and dictionary, so a dictionary
    // dropped in one use does not affect the next.
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"DependenciesDictionary dependencyAdded", [] { return std::make_unique<DictionaryPoint>(false); }},
        {"DependenciesDictionary dependencyRemoved", [] { return std::make_unique<DictionaryPoint>(true); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(DictionaryListenerActionsTest, dictionaryRows);
