// Finding an object's attached listener by class answers what a walk over
// the listener table answers (the first listener of the class in table
// order), whatever else the table holds: listeners of lower, equal and
// higher priorities, listeners of the same priority and another class,
// and entries of listeners that died. Finding or attaching the one listener
// of a kind an object carries.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "TestClasses.h"
#include "data/AttachedListener.h"
#include "data/ListenerBridge.h"
#include "data/ListenerDeaf.h"

using namespace Ptv::Data;
using namespace DataTest;

namespace {

/// The class looked for, and another class of its priority.
class Sought : public ListenerSimple<7, 4>
{
public:
    void onDataMessage(const DataMessage&) override {}
};

class SamePriority : public ListenerSimple<7, 4>
{
public:
    void onDataMessage(const DataMessage&) override {}
};

/// What one registration puts into the table, in registration order.
enum class Entry
{
    Low,          ///< a client's bridge of priority 3 (before the sought class)
    High,         ///< priority 9 (after it)
    Deaf,         ///< an owned listener of priority 5
    Same,         ///< another class of the sought priority
    Target,       ///< the sought class
    DeadLow,      ///< priority 3, dead by the time of the lookup
    DeadSame,     ///< the sought priority, another class, dead
    DeadTarget,   ///< the sought class, dead
};

struct Layout
{
    const char* name;
    std::vector<Entry> entries;
};

void PrintTo(const Layout& layout, std::ostream* out)
{
    *out << layout.name;
}

std::vector<Entry> repeated(Entry entry, int count, std::vector<Entry> then = {})
{
    std::vector<Entry> entries(std::size_t(count), entry);
    entries.insert(entries.end(), then.begin(), then.end());
    return entries;
}

const Layout layouts[] = {
    {"Empty", {}},
    {"OnlyTheTarget", {Entry::Target}},
    {"ManyClientsBeforeIt", repeated(Entry::Low, 300, {Entry::Target})},
    {"ManyClientsAfterIt", repeated(Entry::High, 300, {Entry::Target, Entry::Low})},
    {"AmongItsPriority", {Entry::Same, Entry::Low, Entry::Same, Entry::Target, Entry::High, Entry::Same}},
    {"TwoTargetsTheFirstWins", {Entry::Low, Entry::Target, Entry::Same, Entry::Target, Entry::High}},
    {"Absent", repeated(Entry::Low, 50, {Entry::Same, Entry::Deaf, Entry::High})},
    {"DeadEntriesEverywhere",
     {Entry::DeadLow, Entry::Low, Entry::DeadLow, Entry::DeadSame, Entry::DeadTarget, Entry::Same, Entry::DeadSame,
      Entry::Target, Entry::DeadLow, Entry::High}},
    {"OnlyTheDeadTarget", repeated(Entry::DeadLow, 40, {Entry::DeadTarget, Entry::High})},
    {"AllDead", {Entry::DeadLow, Entry::DeadSame, Entry::DeadTarget}},
};

class AttachedListenerLookup : public testing::TestWithParam<Layout>
{
};

TEST_P(AttachedListenerLookup, AnswersTheFirstOfItsClassInTableOrder)
{
    Item object;
    std::vector<std::unique_ptr<ListenerBase>> alive;
    std::vector<std::unique_ptr<ListenerBase>> dying;
    for (const Entry entry : GetParam().entries) {
        std::unique_ptr<ListenerBase> listener;
        switch (entry) {
        case Entry::Low:
        case Entry::DeadLow:
            listener = std::make_unique<ListenerBridge<3, 7>>();
            break;
        case Entry::High:
            listener = std::make_unique<ListenerBridge<9, 7>>();
            break;
        case Entry::Deaf:
            // Owned by the object: it deletes it.
            object.addListener(*new ListenerDeaf());
            continue;
        case Entry::Same:
        case Entry::DeadSame:
            listener = std::make_unique<SamePriority>();
            break;
        case Entry::Target:
        case Entry::DeadTarget:
            listener = std::make_unique<Sought>();
            break;
        }
        object.addListener(*listener);
        const bool dies = entry == Entry::DeadLow || entry == Entry::DeadSame || entry == Entry::DeadTarget;
        (dies ? dying : alive).push_back(std::move(listener));
    }
    // Dead entries stay in the table until the next registration.
    dying.clear();

    Sought* walked = nullptr;
    for (std::size_t i = 0; i < object.listenerCount() && !walked; ++i)
        walked = dynamic_cast<Sought*>(object.listenerAt(i));
    EXPECT_EQ(findAttachedListener<Sought>(&object), walked);
    SamePriority* walkedSame = nullptr;
    for (std::size_t i = 0; i < object.listenerCount() && !walkedSame; ++i)
        walkedSame = dynamic_cast<SamePriority*>(object.listenerAt(i));
    EXPECT_EQ(findAttachedListener<SamePriority>(&object), walkedSame);
    ListenerDeaf* walkedDeaf = nullptr;
    for (std::size_t i = 0; i < object.listenerCount() && !walkedDeaf; ++i)
        walkedDeaf = dynamic_cast<ListenerDeaf*>(object.listenerAt(i));
    EXPECT_EQ(findAttachedListener<ListenerDeaf>(&object), walkedDeaf);
    // A class without one priority is looked for through the whole table.
    using Bridge = ListenerBridge<3, 7>;
    Bridge* walkedBridge = nullptr;
    for (std::size_t i = 0; i < object.listenerCount() && !walkedBridge; ++i)
        walkedBridge = dynamic_cast<Bridge*>(object.listenerAt(i));
    EXPECT_EQ(findAttachedListener<Bridge>(&object), walkedBridge);
    for (const auto& listener : alive)
        object.removeListener(listener.get());
}

INSTANTIATE_TEST_SUITE_P(Tables, AttachedListenerLookup, testing::ValuesIn(layouts),
                         [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

TEST(AttachedListenerLookup, NullObjectHasNone)
{
    EXPECT_EQ(findAttachedListener<Sought>(nullptr), nullptr);
}

/// The kind of listener looked for: owned by its object.
class Attached : public Probe
{
public:
    Attached()
        : Probe(nullptr, "attached", 1, 0, true)
    {
    }
};

} // namespace

TEST(AttachedListener, OneListenerOfAKindPerObject)
{
    Nest nest;
    int attachedCalls = 0;
    const auto create = [] { return new Attached(); };
    const auto attached = [&](Attached&) { ++attachedCalls; };
    Attached* first = findOrAttachListener<Attached>(&nest, create, attached);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(findOrAttachListener<Attached>(&nest, create, attached), first);
    EXPECT_EQ(findAttachedListener<Attached>(&nest), first);
    EXPECT_EQ(attachedCalls, 1);
    EXPECT_EQ(findOrAttachListener<Attached>(nullptr, create, attached), nullptr);
}

// The work the new listener starts deletes its object, and the listener with
// it: the caller gets null, not the dead listener.
TEST(AttachedListener, WorkThatEndsTheNewListenerGivesNull)
{
    Nest root;
    auto* nest = new Nest();
    root.nests.pushBackNoHistory(nest);
    bool deleted = false;
    Attached* result = findOrAttachListener<Attached>(
        nest, [] { return new Attached(); },
        [&](Attached&) {
            delete root.nests.takeNoHistory(nest);
            deleted = true;
        });
    ASSERT_TRUE(deleted);
    EXPECT_EQ(result, nullptr);
}
