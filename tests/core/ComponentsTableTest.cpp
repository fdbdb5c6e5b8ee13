/*
 * Exercises a registry of shared QObject components: lookup by class or by interface, registration
 * order, removal, clearing, and creation on first use from several threads. Most tests work on the
 * fixture's own record, adding components that write their name to a list when destroyed, so
 * release order and lifetime can be read from that list. The last two tests use the process-wide
 * record instead, so the threaded one has to take its component out again after each round.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include "core/ComponentsTable.h"

#include <atomic>
#include <thread>
#include <vector>

using Ptv::Core::ComponentsTable;

namespace {

/// An interface that components may implement besides QObject.
class IGreeter
{
public:
    virtual ~IGreeter() = default;
    virtual QString greet() const = 0;
};

/// Records its destruction in a shared list.
class Tracked : public QObject, public IGreeter
{
public:
    Tracked(const QString& name, QStringList* deaths)
        : name(name)
        , deaths(deaths)
    {
    }
    // Runs when the last shared pointer goes, so an entry in the list means that neither the table
    // nor a caller holds the object any more. A null list turns recording off.
    ~Tracked() override
    {
        if (deaths)
            deaths->append(name);
    }
    QString greet() const override { return name; }

    QString name;
    // Not owned; it has to outlive the component, because the destructor writes to it.
    QStringList* deaths;
};

class OtherTracked : public Tracked
{
public:
    using Tracked::Tracked;
};

class Unregistered : public QObject
{
};

/// A private record so that the process-wide table stays untouched.
class ComponentsTableTest : public ::testing::Test
{
protected:
    // Components still registered write to `deaths` when they die. Members are destroyed in
    // reverse order, `deaths` before `record`, so the table is emptied here while the list still
    // exists. Tests that cleared the table themselves clear it a second time here.
    void TearDown() override { record.table.clear(&record.mutex); }

    ComponentsTable::Instance record;
    QStringList deaths;
};

} // namespace

TEST_F(ComponentsTableTest, EmptyTableFindsNothing)
{
    EXPECT_TRUE(ComponentsTable::getComponent<Tracked>(&record).isNull());
    EXPECT_TRUE(ComponentsTable::getComponents<IGreeter>(&record).isEmpty());
    EXPECT_TRUE(ComponentsTable::getComponent<Tracked>(nullptr).isNull());
}

TEST_F(ComponentsTableTest, FirstRegisteredOfAnInterfaceWinsUntilRemoved)
{
    QSharedPointer<Tracked> first = ComponentsTable::addComponent(&record, new Tracked("first", &deaths));
    QSharedPointer<OtherTracked> second =
        ComponentsTable::addComponent(&record, new OtherTracked("second", &deaths));

    EXPECT_EQ(ComponentsTable::getComponent<IGreeter>(&record)->greet(), "first");
    // The first component is a plain Tracked, so asking for the derived class has to pass over it
    // and yield the second object itself.
    EXPECT_EQ(ComponentsTable::getComponent<OtherTracked>(&record), second);
    const QList<QSharedPointer<IGreeter>> all = ComponentsTable::getComponents<IGreeter>(&record);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0]->greet(), "first");
    EXPECT_EQ(all[1]->greet(), "second");

    // `first` still shares ownership, so this ends the registration but not the object.
    ComponentsTable::removeComponent(&record, first);
    EXPECT_EQ(ComponentsTable::getComponent<IGreeter>(&record)->greet(), "second");
    EXPECT_TRUE(ComponentsTable::getComponent<Unregistered>(&record).isNull());
}

TEST_F(ComponentsTableTest, LookupSeesComponentsAddedAfterIt)
{
    // The miss comes first on purpose: a remembered empty result would hide the component added
    // next.
    EXPECT_TRUE(ComponentsTable::getComponent<Tracked>(&record).isNull());
    ComponentsTable::addComponent(&record, new Tracked("late", &deaths));
    ASSERT_FALSE(ComponentsTable::getComponent<Tracked>(&record).isNull());
    EXPECT_EQ(ComponentsTable::getComponent<Tracked>(&record)->name, "late");
}

TEST_F(ComponentsTableTest, RemovingAnUnregisteredObjectChangesNothing)
{
    ComponentsTable::addComponent(&record, new Tracked("kept", &deaths));
    QSharedPointer<QObject> stranger(new Tracked("stranger", nullptr));
    ComponentsTable::removeComponent(&record, stranger);
    EXPECT_EQ(record.table.size(), 1);
    EXPECT_EQ(ComponentsTable::getComponent<Tracked>(&record)->name, "kept");
}

TEST_F(ComponentsTableTest, RemoveTakesOnlyTheFirstOfTwoRegistrations)
{
    QSharedPointer<Tracked> twice = ComponentsTable::addComponent(&record, new Tracked("twice", &deaths));
    // The same object may be registered twice. The table now holds two entries for it, and one
    // removal leaves one.
    ComponentsTable::addShared(&record, twice);
    ComponentsTable::removeComponent(&record, twice);
    EXPECT_EQ(ComponentsTable::getComponents<Tracked>(&record).size(), 1);
}

TEST_F(ComponentsTableTest, ClearReleasesLastRegisteredFirstAndRebuildsSlots)
{
    // The returned pointers are discarded, leaving the table as sole owner; a pointer kept here
    // would delay that component's entry in `deaths`.
    ComponentsTable::addComponent(&record, new Tracked("one", &deaths));
    ComponentsTable::addComponent(&record, new Tracked("two", &deaths));
    ComponentsTable::addComponent(&record, new Tracked("three", &deaths));
    // A successful lookup before the clear, so that the null result afterwards also shows that no
    // earlier answer survives.
    ASSERT_FALSE(ComponentsTable::getComponent<Tracked>(&record).isNull());

    record.table.clear(&record.mutex);
    EXPECT_EQ(deaths, QStringList({"three", "two", "one"}));
    EXPECT_TRUE(ComponentsTable::getComponent<Tracked>(&record).isNull());
    EXPECT_TRUE(ComponentsTable::getComponents<IGreeter>(&record).isEmpty());

    ComponentsTable::addComponent(&record, new Tracked("again", &deaths));
    EXPECT_EQ(ComponentsTable::getComponent<IGreeter>(&record)->greet(), "again");
}

TEST_F(ComponentsTableTest, DestructorMayLookUpComponentsDuringClear)
{
    struct Looker : QObject
    {
        Looker(ComponentsTable::Instance* record, QStringList* seen)
            : record(record)
            , seen(seen)
        {
        }
        // Calls back into the record whose clear is under way, so the clear must not block a
        // lookup made from a destructor.
        ~Looker() override
        {
            auto other = ComponentsTable::getComponent<Tracked>(record);
            seen->append(other ? other->name : QStringLiteral("none"));
        }
        ComponentsTable::Instance* record;
        QStringList* seen;
    };
    // Local to the test body, hence the explicit clear below: by TearDown this list would be gone
    // when Looker writes to it.
    QStringList seen;
    ComponentsTable::addComponent(&record, new Tracked("base", &deaths));
    // Registered last and so released first, while "base" can still be found.
    ComponentsTable::addComponent(&record, new Looker(&record, &seen));
    record.table.clear(&record.mutex);
    EXPECT_EQ(seen, QStringList({"base"}));
}

TEST_F(ComponentsTableTest, ComponentKeptByCallerOutlivesTheTable)
{
    QSharedPointer<Tracked> kept = ComponentsTable::addComponent(&record, new Tracked("kept", &deaths));
    record.table.clear(&record.mutex);
    EXPECT_TRUE(deaths.isEmpty());
    EXPECT_TRUE(ComponentsTable::getComponent<Tracked>(&record).isNull());
    // Drops the last reference, and only now is the name recorded.
    kept.reset();
    EXPECT_EQ(deaths, QStringList({"kept"}));
}

TEST_F(ComponentsTableTest, TwoTablesKeepTheirOwnSlots)
{
    ComponentsTable::Instance other;
    ComponentsTable::addComponent(&record, new Tracked("mine", &deaths));
    ComponentsTable::addComponent(&other, new Tracked("theirs", &deaths));
    EXPECT_EQ(ComponentsTable::getComponent<Tracked>(&record)->name, "mine");
    EXPECT_EQ(ComponentsTable::getComponent<Tracked>(&other)->name, "theirs");
    // Asked again after the lookup in the other table, which must not have replaced this table's
    // answer.
    EXPECT_EQ(ComponentsTable::getComponent<Tracked>(&record)->name, "mine");
    other.table.clear(&other.mutex);
}

TEST(ComponentsTableProcess, ProcessWideRecordIsOneObject)
{
    EXPECT_EQ(ComponentsTable::instance(), ComponentsTable::instance());
}

namespace {

/// A component that takes a while to make and counts how often it is made.
class SlowComponent : public QObject
{
public:
    SlowComponent()
    {
        // Counted before the slow filling starts, so a second construction shows up in the count
        // even while the first is still running.
        made.fetch_add(1);
        for (int i = 0; i < 20000; ++i)
            table.push_back(i);
    }
    std::vector<int> table;
    static inline std::atomic<int> made{0};
};

} // namespace

// Threads asking first for a component registered on first use register
// one, made whole before any of them gets it. Rounds: each takes the
// component out again.
TEST(ComponentsTableProcess, ThreadsAskingFirstRegisterOneComponent)
{
    constexpr int threadCount = 8;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Reset before any thread starts; otherwise the count would add up over the rounds and the
        // third would see 3 instead of 1.
        SlowComponent::made = 0;
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        // Sized up front so that each thread writes its own element and nothing reallocates, which
        // makes a lock unnecessary.
        std::vector<QSharedPointer<SlowComponent>> seen(threadCount);
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            // `t` is copied because the loop goes on changing it; the rest is captured by
            // reference and outlives the threads, which are joined within the round.
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (!go.load())
                    std::this_thread::yield();
                seen[t] = ComponentsTable::getOrAddComponent<SlowComponent>([] { return new SlowComponent(); });
            });
        }
        // Once all eight threads have reported in, `go` releases them together, so their first
        // requests overlap as much as possible.
        while (ready.load() < threadCount)
            std::this_thread::yield();
        go.store(true);
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(SlowComponent::made.load(), 1);
        for (const QSharedPointer<SlowComponent>& each : seen) {
            ASSERT_FALSE(each.isNull());
            EXPECT_EQ(each, seen[0]);
            // A thread handed the component before its constructor had finished could see fewer
            // elements.
            EXPECT_EQ(each->table.size(), 20000u);
        }
        EXPECT_EQ(ComponentsTable::getComponents<SlowComponent>().size(), 1);
        // Without this the next round would find the component already registered and `made` would
        // stay 0. `seen` holds the object until the round ends.
        ComponentsTable::removeComponent(ComponentsTable::instance(), qSharedPointerCast<QObject>(seen[0]));
    }
}
