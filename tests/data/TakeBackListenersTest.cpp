// What a branch removed by an edit carries when a take-back brings it back:
// after its removal was delivered its listeners heard it go, and it comes
// back as an undone removal does, without them and to be announced anew;
// before, it keeps them, and they hear nothing of an edit that never held.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "core/ICommand.h"
#include "data/CommandDataModification.h"
#include "data/ModificationContext.h"

using namespace Ptv::Data;
using namespace DataTest;

namespace {

/// Where the branch is taken away: removed from a list, or replaced in a
/// union.
enum class Removal { FromAList, ReplacedInAUnion };

/// How the edit that took it away is taken back.
enum class Road {
    /// Nested, delivered, the edit around it cancelled.
    CancelledAfterDelivery,
    /// Nested, delivered, in a nested edit that then fails.
    FailedNestedAfterDelivery,
    /// Made and undone.
    Undone,
    /// Cancelled before anything was delivered.
    CancelledBeforeDelivery,
    /// Nested and failing, before anything was delivered.
    FailedNestedBeforeDelivery,
};

struct TakeBackCase
{
    const char* name;
    Removal removal;
    Road road;
    /// Whether the branch's listeners heard its removal.
    bool told;
};

void PrintTo(const TakeBackCase& row, std::ostream* out)
{
    *out << row.name;
}

class TakeBackListenersTest : public ::testing::TestWithParam<TakeBackCase>
{
protected:
    TakeBackListenersTest()
    {
        item = new Item(1);
        if (GetParam().removal == Removal::FromAList)
            root.items.pushBackNoHistory(item);
        else
            root.choice.setNoHistory(item);
    }

    void takeAway(ModificationContext& context)
    {
        if (GetParam().removal == Removal::FromAList)
            root.items.eraseObject(context, item);
        else
            root.choice.set(context, new Item(2));
    }

    static Ptv::Core::ICommand::SPtr command(std::function<bool(ModificationContext&)> function)
    {
        return Ptv::Core::ICommand::SPtr(new CommandDataModification(std::move(function), QStringLiteral("edit")));
    }

    void run()
    {
        const auto remove = [this](ModificationContext& context) {
            takeAway(context);
            return true;
        };
        switch (GetParam().road) {
        case Road::CancelledAfterDelivery:
            EXPECT_FALSE(command([&](ModificationContext& context) {
                             EXPECT_TRUE(command(remove)->execute());
                             context.cancel();
                             return false;
                         })->execute());
            break;
        case Road::FailedNestedAfterDelivery:
            EXPECT_TRUE(command([&](ModificationContext&) {
                            EXPECT_FALSE(command([&](ModificationContext&) {
                                             EXPECT_TRUE(command(remove)->execute());
                                             return false;
                                         })->execute());
                            return true;
                        })->execute());
            break;
        case Road::Undone: {
            const Ptv::Core::ICommand::SPtr done = command(remove);
            ASSERT_TRUE(done->execute());
            ASSERT_TRUE(dynamic_cast<CommandDataModification&>(*done).undo());
            break;
        }
        case Road::CancelledBeforeDelivery:
            EXPECT_FALSE(command([&](ModificationContext& context) {
                             takeAway(context);
                             context.cancel();
                             return false;
                         })->execute());
            break;
        case Road::FailedNestedBeforeDelivery:
            EXPECT_TRUE(command([&](ModificationContext&) {
                            EXPECT_FALSE(command([&](ModificationContext& context) {
                                             takeAway(context);
                                             return false;
                                         })->execute());
                            return true;
                        })->execute());
            break;
        }
    }

    std::vector<Received> log;
    bool ownedDeleted = false;
    /// Declared before the tree: it outlives the branch it listens to.
    Probe onItem{&log, "item", 5, MessageKind::AboutToBeDeleted};
    TestRoot root{true};
    Item* item = nullptr;
};

} // namespace

TEST_P(TakeBackListenersTest, ABranchWhoseRemovalWasToldComesBackAsAnUndoneRemovalDoes)
{
    const TakeBackCase& row = GetParam();
    item->addListener(onItem);
    item->uid.addListener(*new Probe(nullptr, "owned", 5, 0, true, &ownedDeleted));
    // Marked as handed over to whoever gives arrivals their behaviours.
    item->setAnnounced(true);
    item->uid.setAnnounced(true);

    run();

    const BaseObject* back =
        row.removal == Removal::FromAList ? (root.items.size() == 1 ? root.items.at(0) : nullptr) : root.choice.child();
    ASSERT_EQ(back, item) << "the branch itself is back";
    EXPECT_TRUE(item->isAttachedToRoot());
    EXPECT_EQ(log.size(), row.told ? 1u : 0u) << "its removal heard once, or never";
    if (row.told) {
        EXPECT_EQ(item->listenerCount(), 0u);
        EXPECT_EQ(item->uid.listenerCount(), 0u);
        EXPECT_TRUE(ownedDeleted);
        EXPECT_FALSE(item->isAnnounced());
        EXPECT_FALSE(item->uid.isAnnounced());
    } else {
        EXPECT_TRUE(item->hasListener(&onItem));
        EXPECT_EQ(item->uid.listenerCount(), 1u);
        EXPECT_FALSE(ownedDeleted);
        EXPECT_TRUE(item->isAnnounced());
        EXPECT_TRUE(item->uid.isAnnounced());
    }
    EXPECT_FALSE(item->hasPendingMessage());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, TakeBackListenersTest,
    ::testing::Values(
        TakeBackCase{"ListCancelledAfterDelivery", Removal::FromAList, Road::CancelledAfterDelivery, true},
        TakeBackCase{"ListFailedNestedAfterDelivery", Removal::FromAList, Road::FailedNestedAfterDelivery, true},
        TakeBackCase{"ListUndone", Removal::FromAList, Road::Undone, true},
        TakeBackCase{"ListCancelledBeforeDelivery", Removal::FromAList, Road::CancelledBeforeDelivery, false},
        TakeBackCase{"ListFailedNestedBeforeDelivery", Removal::FromAList, Road::FailedNestedBeforeDelivery, false},
        TakeBackCase{"UnionCancelledAfterDelivery", Removal::ReplacedInAUnion, Road::CancelledAfterDelivery, true},
        TakeBackCase{"UnionFailedNestedAfterDelivery", Removal::ReplacedInAUnion, Road::FailedNestedAfterDelivery,
                     true},
        TakeBackCase{"UnionUndone", Removal::ReplacedInAUnion, Road::Undone, true},
        TakeBackCase{"UnionCancelledBeforeDelivery", Removal::ReplacedInAUnion, Road::CancelledBeforeDelivery, false},
        TakeBackCase{"UnionFailedNestedBeforeDelivery", Removal::ReplacedInAUnion, Road::FailedNestedBeforeDelivery,
                     false}),
    [](const ::testing::TestParamInfo<TakeBackCase>& info) { return std::string(info.param.name); });
