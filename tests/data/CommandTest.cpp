#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "core/CommandManager.h"
#include "core/IUndoableCommand.h"
#include "core/Log.h"
#include "data/ChildChangeList.h"
#include "data/HistoryScratch.h"
#include "data/ListenerBridge.h"
#include "data/ListenerBase.h"
#include "data/CommandDataModification.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"

using namespace Ptv::Data;
using namespace DataTest;

namespace {

struct CommandFixture : ::testing::Test
{
    CommandFixture()
        : manager(new Ptv::Core::CommandManager)
        , modifier(manager)
    {
        root.items.pushBackNoHistory(new Item(1));
        root.count.addListener(probe);
    }

    /// Runs a command through the manager and keeps it for undo.
    QSharedPointer<CommandDataModification> run(CommandDataModification::Function function,
                                                const QString& mergeKey = QString())
    {
        QSharedPointer<CommandDataModification> command(
            new CommandDataModification(std::move(function), QStringLiteral("Edit"), mergeKey));
        manager->execute(command);
        return command;
    }

    QSharedPointer<Ptv::Core::CommandManager> manager;
    DataModifierAsync modifier;
    TestRoot root{true};
    std::vector<Received> log;
    Probe probe{&log, "count", 5, MessageKind::ValueChanged};
};

} // namespace

TEST_F(CommandFixture, FailingFunctionLeavesDataAndListenersUntouched)
{
    int failed = 0;
    QObject::connect(manager.data(), &Ptv::Core::ICommandManager::commandFailedSignal,
                     [&failed](const Ptv::Core::ICommand::SPtr&) { ++failed; });
    modifier.executeModification(
        [&](ModificationContext& context) {
            root.count.setValue(context, 3u);
            root.items.clear(context);
            return false;
        },
        QStringLiteral("Set Count"));
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_EQ(root.items.size(), 1u);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ModificationContext::current(), nullptr);
}

TEST_F(CommandFixture, CurrentContextOnlyWhileTheFunctionRuns)
{
    EXPECT_FALSE(ModificationContext::currentModificationId().second);
    std::pair<std::uint64_t, bool> inside;
    auto command = run([&](ModificationContext& context) {
        inside = ModificationContext::currentModificationId();
        EXPECT_EQ(inside.first, context.id());
        return true;
    });
    EXPECT_TRUE(inside.second);
    EXPECT_FALSE(ModificationContext::currentModificationId().second);
    EXPECT_TRUE(command->hasUndoHistory());
}

TEST_F(CommandFixture, NestedEditJoinsTheRunningModification)
{
    std::size_t heardBeforeInnerReturned = 0;
    auto command = run([&](ModificationContext& outer) {
        modifier.executeModification(
            [&](ModificationContext& inner) {
                EXPECT_EQ(&inner, &outer);
                root.count.setValue(inner, 1u);
                return true;
            },
            QStringLiteral("Inner"));
        heardBeforeInnerReturned = log.size();
        root.label.setValue(outer, "after");
        root.count.setValue(outer, 2u);
        return true;
    });
    EXPECT_EQ(heardBeforeInnerReturned, 1u);
    EXPECT_EQ(log.size(), 2u);
    command->undo();
    EXPECT_EQ(root.count.value(), 0u); // one undo step for both
    EXPECT_EQ(root.label.value(), "");
}

TEST_F(CommandFixture, UndoRedoUndoRestoreAndNotify)
{
    auto command = run([&](ModificationContext& context) {
        root.count.setValue(context, 7u);
        return true;
    });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(command->undo());
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(command->hasUndoHistory());
    EXPECT_TRUE(command->hasRedoHistory());
    EXPECT_TRUE(command->undo()); // nothing more to undo
    EXPECT_EQ(log.size(), 2u);
    EXPECT_TRUE(command->redo());
    EXPECT_EQ(root.count.value(), 7u);
    EXPECT_TRUE(command->undo());
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(ModificationContext::current(), nullptr);
}

TEST_F(CommandFixture, UndoAndRedoRestoreTheVeryObjectsRemoved)
{
    Item* item = root.items.itemAt(0);
    DataPointerBox<Item> watch(item);
    auto command = run([&](ModificationContext& context) {
        root.items.clear(context);
        return true;
    });
    EXPECT_TRUE(root.items.empty());
    EXPECT_EQ(watch.get(), item); // kept by the history
    command->undo();
    EXPECT_EQ(root.items.itemAt(0), item);
    command->redo();
    EXPECT_TRUE(root.items.empty());
    command->undo();
    EXPECT_EQ(root.items.itemAt(0), item);
    command->redo();
    command.reset(); // the command dies with the removed item
    EXPECT_TRUE(watch.isNull());
}

TEST_F(CommandFixture, CommandsMergeByNonEmptyKey)
{
    auto first = run(
        [&](ModificationContext& context) {
            root.count.setValue(context, 1u);
            return true;
        },
        QStringLiteral("count"));
    auto second = run(
        [&](ModificationContext& context) {
            root.count.setValue(context, 2u);
            return true;
        },
        QStringLiteral("count"));
    auto other = run([&](ModificationContext& context) {
        root.count.setValue(context, 3u);
        return true;
    });
    auto unkeyed = run([&](ModificationContext& context) {
        root.count.setValue(context, 4u);
        return true;
    });
    EXPECT_TRUE(first->canMergeWith(second));
    EXPECT_FALSE(first->canMergeWith(other));
    EXPECT_FALSE(other->canMergeWith(unkeyed));
    EXPECT_TRUE(first->mergeWith(second));
    unkeyed->undo();
    other->undo();
    first->undo();
    EXPECT_EQ(root.count.value(), 0u);
}

TEST_F(CommandFixture, ExceptionInTheFunctionRollsBackAndClearsTheCurrentContext)
{
    auto command = QSharedPointer<CommandDataModification>::create(
        [&](ModificationContext& context) -> bool {
            root.count.setValue(context, 9u);
            throw std::runtime_error("broken edit");
        },
        QStringLiteral("Broken"));
    EXPECT_THROW(command->execute(), std::runtime_error);
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ModificationContext::current(), nullptr);
    EXPECT_FALSE(command->hasUndoHistory());

    CommandDataModification empty(nullptr, QString());
    EXPECT_THROW(empty.execute(), std::bad_function_call);
}

// ---------------------------------------------------------------------------
// Listeners that edit or throw while the messages of execute, undo and redo
// are delivered.

namespace {

/// Collects the log lines of one category while it lives.
class DataLogCapture : public Ptv::Core::Log::AbstractDelegate
{
public:
    static QSharedPointer<DataLogCapture> install()
    {
        auto capture = QSharedPointer<DataLogCapture>::create();
        Ptv::Core::Log::pushDelegate(capture);
        return capture;
    }
    void log(int level, const QString& category, const QString& text) override
    {
        if (category == QStringLiteral("Data") && level == Ptv::Core::Log::ErrorLevel)
            texts.append(text);
    }
    QStringList texts;
};

/// A listener on `count` (priority 1, before the fixture's probe) that runs
/// a reaction on every value change.
struct ReactingFixture : CommandFixture
{
    ReactingFixture() { root.count.addListener(reactor); }

    /// Runs the command through the manager; exceptions reach the caller.
    QSharedPointer<CommandDataModification> make(CommandDataModification::Function function)
    {
        return QSharedPointer<CommandDataModification>::create(std::move(function), QStringLiteral("Edit"));
    }

    std::vector<Received> reactions;
    Recorder<1, MessageKind::ValueChanged> reactor{&reactions, "reactor"};
};

} // namespace

TEST_F(ReactingFixture, ListenerEditsDuringExecuteJoinTheCommand)
{
    std::vector<std::uint8_t> modes;
    reactor.hook = [&](const DataMessage&) {
        modifier.executeModification(
            [&](ModificationContext& context) {
                modes.push_back(context.mode());
                root.label.setValue(context, "count " + std::to_string(root.count.value()));
                return true;
            },
            QStringLiteral("React"));
    };
    auto command = run([&](ModificationContext& context) {
        root.count.setValue(context, 3u);
        return true;
    });
    EXPECT_EQ(root.label.value(), "count 3");
    EXPECT_EQ(modes, (std::vector<std::uint8_t>{ModificationContext::CommandMode}));
    reactor.hook = nullptr;
    command->undo(); // one step takes back the edit and the reaction
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_EQ(root.label.value(), "");
    command->redo();
    EXPECT_EQ(root.label.value(), "count 3");
}

TEST_F(ReactingFixture, ListenerEditsDuringUndoAndRedoArePartOfTheOppositeStep)
{
    // Reacts to the value 0 (the undone state) only.
    std::vector<std::uint8_t> modes;
    reactor.hook = [&](const DataMessage&) {
        if (root.count.value() != 0)
            return;
        modifier.executeModification(
            [&](ModificationContext& context) {
                modes.push_back(context.mode());
                root.label.setValue(context, "undone");
                return true;
            },
            QStringLiteral("React"));
    };
    auto command = run([&](ModificationContext& context) {
        root.count.setValue(context, 3u);
        return true;
    });
    EXPECT_EQ(root.label.value(), "");

    command->undo();
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_EQ(root.label.value(), "undone");
    // The reaction ran inside the undo, not as a command of its own.
    EXPECT_EQ(modes, (std::vector<std::uint8_t>{ModificationContext::HistoryMode}));
    EXPECT_EQ(ModificationContext::current(), nullptr);

    // Redo takes the reaction back with the undo it belonged to.
    command->redo();
    EXPECT_EQ(root.count.value(), 3u);
    EXPECT_EQ(root.label.value(), "");

    command->undo();
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_EQ(root.label.value(), "undone");
    EXPECT_EQ(modes.size(), 2u);
}

TEST_F(ReactingFixture, ListenerInsertingDuringUndoIsRedoneAway)
{
    reactor.hook = [&](const DataMessage&) {
        if (root.count.value() == 0 && root.extras.empty())
            modifier.executeModification(
                [&](ModificationContext& context) {
                    root.extras.pushBack(context, new Item(99));
                    return true;
                },
                QStringLiteral("React"));
    };
    auto command = run([&](ModificationContext& context) {
        root.count.setValue(context, 5u);
        return true;
    });
    command->undo();
    ASSERT_EQ(root.extras.size(), 1u);
    command->redo();
    EXPECT_TRUE(root.extras.empty());
    command->undo();
    EXPECT_EQ(root.extras.size(), 1u);
}

// The rule for a listener that throws while an edit is delivered: the
// command fails as a whole. The edit and what the other listeners changed
// in reaction are taken back (the listeners hear that too), the command
// keeps no history, the manager reports no success, and the exception
// reaches the caller once the modification has ended.
TEST_F(ReactingFixture, ThrowingListenerTakesTheEditBack)
{
    reactor.hook = [&](const DataMessage&) {
        if (root.count.value() == 7)
            throw std::runtime_error("listener broke");
    };
    int succeeded = 0;
    QObject::connect(manager.data(), &Ptv::Core::ICommandManager::commandSucceedSignal, manager.data(),
                     [&succeeded](const Ptv::Core::ICommand::SPtr&) { ++succeeded; });

    auto command = make([&](ModificationContext& context) {
        root.count.setValue(context, 7u);
        root.items.clear(context);
        return true;
    });
    EXPECT_THROW(manager->execute(command), std::runtime_error);
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_EQ(root.items.size(), 1u);
    EXPECT_EQ(log.size(), 2u); // the probe behind the throwing listener heard the edit and its taking back
    EXPECT_FALSE(command->hasUndoHistory());
    EXPECT_FALSE(command->hasRedoHistory());
    EXPECT_EQ(ModificationContext::current(), nullptr);
    EXPECT_EQ(succeeded, 0);
    EXPECT_TRUE(command->undo()); // nothing to undo
    EXPECT_EQ(root.count.value(), 0u);
}

TEST_F(ReactingFixture, ListenerThatFailsAgainWhileTheEditIsTakenBackGoesToTheLog)
{
    auto capture = DataLogCapture::install();
    reactor.hook = [](const DataMessage&) { throw std::runtime_error("always"); };
    auto command = make([&](ModificationContext& context) {
        root.count.setValue(context, 5u);
        return true;
    });
    EXPECT_THROW(command->execute(), std::runtime_error);
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_FALSE(command->hasUndoHistory());
    ASSERT_EQ(capture->texts.size(), 1);
    EXPECT_EQ(capture->texts[0], "A data listener failed while a modification was delivered: always");
    Ptv::Core::Log::removeDelegate(capture);
}

TEST_F(ReactingFixture, ReactionsOfOtherListenersAreTakenBackWithTheEdit)
{
    // The reactor edits in reaction (joining the modification); a listener
    // behind it throws. Both the edit and the reaction go.
    reactor.hook = [&](const DataMessage&) {
        if (root.count.value() == 0)
            return;
        modifier.executeModification(
            [&](ModificationContext& context) {
                root.label.setValue(context, "reacted");
                root.extras.pushBack(context, new Item(5));
                return true;
            },
            QStringLiteral("React"));
    };
    Recorder<2, MessageKind::ValueChanged> thrower{&reactions, "thrower"};
    thrower.hook = [&](const DataMessage&) {
        if (root.count.value() != 0)
            throw std::runtime_error("behind the reaction");
    };
    root.count.addListener(thrower);
    auto command = make([&](ModificationContext& context) {
        root.count.setValue(context, 2u);
        return true;
    });
    EXPECT_THROW(command->execute(), std::runtime_error);
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_EQ(root.label.value(), "");
    EXPECT_TRUE(root.extras.empty());
    EXPECT_FALSE(command->hasUndoHistory());
    root.count.removeListener(&thrower);
}

TEST_F(ReactingFixture, ThrowingListenerDuringANestedEditTakesBackTheOuterEdit)
{
    // The throwing listener sits on `label`, which only a nested edit sets.
    Recorder<1, MessageKind::ValueChanged> thrower{&reactions, "thrower"};
    thrower.hook = [&](const DataMessage&) {
        if (!root.label.value().empty())
            throw std::runtime_error("nested listener broke");
    };
    root.label.addListener(thrower);
    bool outerContinued = false;
    auto command = make([&](ModificationContext& outer) {
        modifier.executeModification(
            [&](ModificationContext& inner) {
                root.label.setValue(inner, "inner");
                return true;
            },
            QStringLiteral("Inner"));
        outerContinued = true; // the nested call returned normally
        root.count.setValue(outer, 4u);
        return true;
    });
    EXPECT_THROW(command->execute(), std::runtime_error);
    EXPECT_TRUE(outerContinued);
    EXPECT_EQ(root.label.value(), "");
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_FALSE(command->hasUndoHistory());
    root.label.removeListener(&thrower);
}

TEST_F(ReactingFixture, UndoingTheSucceededCommandsRestoresEverything)
{
    // What a per-input rollback does: record the commands the manager
    // reports as succeeded, then undo them, last first. A command whose
    // listener threw is among none of them, and leaves nothing behind.
    QList<Ptv::Core::ICommand::SPtr> succeeded;
    QObject::connect(manager.data(), &Ptv::Core::ICommandManager::commandSucceedSignal, manager.data(),
                     [&succeeded](const Ptv::Core::ICommand::SPtr& command) { succeeded.append(command); });
    reactor.hook = [&](const DataMessage&) {
        if (root.count.value() == 9)
            throw std::runtime_error("listener broke");
    };
    manager->execute(make([&](ModificationContext& context) {
        root.count.setValue(context, 3u);
        return true;
    }));
    EXPECT_THROW(manager->execute(make([&](ModificationContext& context) {
                     root.label.setValue(context, "second");
                     root.extras.pushBack(context, new Item(2));
                     root.count.setValue(context, 9u);
                     return true;
                 })),
                 std::runtime_error);
    ASSERT_EQ(succeeded.size(), 1);
    for (qsizetype i = succeeded.size() - 1; i >= 0; --i)
        static_cast<Ptv::Core::IUndoableCommand*>(succeeded.at(i).data())->undo();
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_EQ(root.label.value(), "");
    EXPECT_TRUE(root.extras.empty());
}

TEST_F(ReactingFixture, ThrowingListenerDuringUndoLeavesTheUndoDone)
{
    bool throwing = false;
    reactor.hook = [&](const DataMessage&) {
        if (throwing)
            throw std::runtime_error("listener broke");
    };
    auto command = run([&](ModificationContext& context) {
        root.count.setValue(context, 7u);
        return true;
    });
    ASSERT_TRUE(command->hasUndoHistory());
    throwing = true;
    // Undo puts the old value back, even though the listener throws.
    EXPECT_THROW(command->undo(), std::runtime_error);
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_TRUE(command->hasRedoHistory());
    EXPECT_FALSE(command->hasUndoHistory());

    throwing = false;
    EXPECT_TRUE(command->redo());
    EXPECT_EQ(root.count.value(), 7u);
    EXPECT_TRUE(command->undo());
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_EQ(ModificationContext::current(), nullptr);
}

TEST_F(ReactingFixture, ListenerFailuresNobodyTakesGoToTheLog)
{
    auto capture = DataLogCapture::install();
    // Both fail on a count other than 0 (not when a failed edit is taken
    // back).
    reactor.hook = [this](const DataMessage&) {
        if (root.count.value() != 0)
            throw std::runtime_error("first");
    };
    Recorder<2, MessageKind::ValueChanged> second{&reactions, "second"};
    second.hook = [this](const DataMessage&) {
        if (root.count.value() != 0)
            throw 42;
    };
    root.count.addListener(second);

    // A command rethrows the first failure and logs the others.
    auto command = make([&](ModificationContext& context) {
        root.count.setValue(context, 1u);
        return true;
    });
    EXPECT_THROW(command->execute(), std::runtime_error);
    ASSERT_EQ(capture->texts.size(), 1);
    EXPECT_EQ(capture->texts[0], "A data listener failed while a modification was delivered: unknown exception");

    // A context that ends on its own logs every failure (the first one when
    // it ends, since nobody took it).
    capture->texts.clear();
    {
        ModificationContext context(std::make_shared<HistoryScratch>());
        root.count.setValue(context, 2u);
    }
    capture->texts.sort();
    EXPECT_EQ(capture->texts.join(QLatin1Char('|')).toStdString(),
              "A data listener failed while a modification was delivered: first|"
              "A data listener failed while a modification was delivered: unknown exception");
    EXPECT_EQ(root.count.value(), 2u);
    Ptv::Core::Log::removeDelegate(capture);
}

TEST_F(ReactingFixture, ListenerRemovingAnObjectWithWaitingMessagesDuringExecuteUndoAndRedo)
{
    // The reaction removes the item when the count becomes 3 and, like a
    // controller, listens to it again when an undo brings it back.
    auto* removed = new Item(1);
    root.items.pushBackNoHistory(removed);
    std::vector<Received> heard;
    Probe uidValue(&heard, "uid", 9, MessageKind::ValueChanged);
    Probe itemDeletion(&heard, "item", 9, MessageKind::AboutToBeDeleted);
    auto listen = [&] {
        removed->uid.addListener(uidValue);
        removed->addListener(itemDeletion);
    };
    listen();
    reactor.hook = [&](const DataMessage&) {
        const bool attached = removed->parent() == &root.items;
        if (root.count.value() == 3 && attached) {
            modifier.executeModification(
                [&](ModificationContext& context) {
                    root.items.eraseObject(context, removed);
                    return true;
                },
                QStringLiteral("React"));
        } else if (root.count.value() == 0 && attached && removed->listenerCount() == 0) {
            listen();
        }
    };
    auto heardSince = [&heard](std::size_t from) {
        std::vector<std::pair<std::string, std::int32_t>> result;
        for (std::size_t i = from; i < heard.size(); ++i)
            result.emplace_back(heard[i].who, heard[i].kind);
        return result;
    };
    using Heard = std::vector<std::pair<std::string, std::int32_t>>;

    auto command = run([&](ModificationContext& context) {
        root.count.setValue(context, 3u);
        removed->uid.setValue(context, 7u);
        return true;
    });
    // The reaction's own delivery tells of the deletion at once; the uid's
    // message, waiting when its item went, is voided.
    EXPECT_EQ(heardSince(0), (Heard{{"item", MessageKind::AboutToBeDeleted}, {"uid", 0}}));
    EXPECT_EQ(root.items.size(), 1u);
    EXPECT_EQ(removed->listenerCount(), 0u);

    std::size_t mark = heard.size();
    command->undo();
    ASSERT_EQ(root.items.size(), 2u);
    EXPECT_EQ(root.items.at(1), removed);
    EXPECT_EQ(removed->uid.value(), 1u);
    EXPECT_EQ(removed->listenerCount(), 1u);
    EXPECT_EQ(heardSince(mark), Heard{});

    mark = heard.size();
    command->redo();
    EXPECT_EQ(root.items.size(), 1u);
    EXPECT_EQ(removed->uid.value(), 7u);
    EXPECT_EQ(heardSince(mark), (Heard{{"item", MessageKind::AboutToBeDeleted}}));
    EXPECT_EQ(removed->uid.listenerCount(), 0u);

    mark = heard.size();
    command->undo();
    ASSERT_EQ(root.items.size(), 2u);
    EXPECT_EQ(root.items.at(1), removed);
    EXPECT_EQ(removed->uid.value(), 1u);
    EXPECT_EQ(removed->uid.listenerCount(), 1u);
    EXPECT_EQ(heardSince(mark), Heard{});
}

namespace {

/// The names heard, with runs of one prefix and consecutive numbers written
/// "a0-a99" (or "a99-a0" when counting down).
std::vector<std::string> heardRuns(const std::vector<Received>& heard, std::size_t from)
{
    std::vector<std::string> runs;
    std::string prefix;
    long first = 0;
    long last = 0;
    long step = 0;
    auto close = [&] {
        if (prefix.empty())
            return;
        runs.push_back(first == last ? prefix + std::to_string(first)
                                     : prefix + std::to_string(first) + "-" + prefix + std::to_string(last));
        prefix.clear();
    };
    for (std::size_t i = from; i < heard.size(); ++i) {
        const std::string& who = heard[i].who;
        const std::size_t digits = who.find_first_of("0123456789");
        const std::string name = who.substr(0, digits);
        const long number = digits == std::string::npos ? -1 : std::stol(who.substr(digits));
        const long delta = number - last;
        if (!prefix.empty() && name == prefix && number >= 0 && (delta == 1 || delta == -1) &&
            (step == 0 || step == delta)) {
            last = number;
            step = delta;
            continue;
        }
        close();
        prefix = name;
        first = last = number;
        step = 0;
        if (number < 0) {
            runs.push_back(name);
            prefix.clear();
        }
    }
    close();
    return runs;
}

} // namespace

// More messages than a short block of the delivery queue holds, at three
// priorities, with a reaction whose own delivery runs while they wait: on
// execute, undo and redo every listener hears its messages once, in
// priority order and, within a priority, in the order they were queued.
TEST_F(ReactingFixture, ManyWaitingMessagesAtSeveralPrioritiesWithReactionsDuringExecuteUndoAndRedo)
{
    constexpr unsigned Count = 100;
    std::vector<Item*> items;
    std::vector<std::unique_ptr<Probe>> probes;
    std::vector<Received> heard;
    auto listen = [&](BaseObject& object, const std::string& name, ListenerPriority priority) {
        probes.push_back(std::make_unique<Probe>(&heard, name, priority, MessageKind::ValueChanged));
        object.addListener(*probes.back());
    };
    for (unsigned i = 0; i < Count; ++i) {
        auto* item = new Item(i);
        root.extras.pushBackNoHistory(item);
        items.push_back(item);
        listen(item->uid, "a" + std::to_string(i), 2);
        listen(item->uid, "b" + std::to_string(i), 7);
        listen(item->name, "n" + std::to_string(i), 3);
    }
    // Names every item after the count, as one nested edit.
    reactor.hook = [&](const DataMessage&) {
        const std::string text = "v" + std::to_string(root.count.value());
        modifier.executeModification(
            [&](ModificationContext& context) {
                for (Item* item : items)
                    item->name.setValue(context, text);
                return true;
            },
            QStringLiteral("React"));
    };
    auto names = [&items] {
        std::set<std::string> result;
        for (const Item* item : items)
            result.insert(item->name.value());
        return result;
    };
    using Runs = std::vector<std::string>;

    auto command = run([&](ModificationContext& context) {
        for (Item* item : items)
            item->uid.setValue(context, item->uid.value() + 1000);
        root.count.setValue(context, 3u);
        return true;
    });
    // The reaction's own delivery comes first (nothing of the names waited).
    EXPECT_EQ(heardRuns(heard, 0), (Runs{"n0-n99", "a0-a99", "b0-b99"}));
    EXPECT_EQ(names(), std::set<std::string>{"v3"});
    EXPECT_EQ(items.back()->uid.value(), 1099u);

    std::size_t mark = heard.size();
    command->undo();
    // The undo's own name messages wait in its queue: the reaction's
    // changes join them there instead of being delivered twice.
    EXPECT_EQ(heardRuns(heard, mark), (Runs{"a99-a0", "n99-n0", "b99-b0"}));
    EXPECT_EQ(names(), std::set<std::string>{"v0"});
    EXPECT_EQ(items.front()->uid.value(), 0u);

    mark = heard.size();
    command->redo();
    // The redo puts the names back as the undo's reaction recorded them,
    // newest first.
    EXPECT_EQ(heardRuns(heard, mark), (Runs{"a0-a99", "n99-n0", "b0-b99"}));
    EXPECT_EQ(names(), std::set<std::string>{"v3"});
    EXPECT_EQ(items.back()->uid.value(), 1099u);

    mark = heard.size();
    command->undo();
    EXPECT_EQ(heardRuns(heard, mark), (Runs{"a99-a0", "n99-n0", "b99-b0"}));
    EXPECT_EQ(names(), std::set<std::string>{"v0"});
    EXPECT_EQ(reactions.size(), 4u);
}

// A listener of a list that edits the list through a command while it reads
// its message, during the command, its undo and its redo: the edit joins the
// running step and delivers at once, inside the listener's call. The
// listener still hears every change of the list once, in order: what it
// counts from its messages is what the list holds after each step.
TEST_F(ReactingFixture, ListListenerEditingThroughACommandDuringExecuteUndoAndRedoHearsEveryChange)
{
    struct Counter : ListenerBase
    {
        bool isOwnedByObject() const override { return false; }
        ListenerPriority priority() const override { return 2; }
        std::int32_t interest() const override { return MessageKind::ChildrenInserted | MessageKind::ChildrenRemoved; }
        void notify(const DataMessage& message) override
        {
            for (const ChildChangeList::Run& run : message.changes.runs()) {
                if (run.type == ChildChangeList::Inserted)
                    count += run.length;
                else if (run.type == ChildChangeList::Removed)
                    count -= run.length;
            }
            if (react)
                react();
        }
        std::int64_t count = 0;
        std::function<void()> react;
    } counter;
    counter.count = std::int64_t(root.items.size());
    root.items.addListener(counter);
    // Each step's first message makes the listener add an item (execute and
    // redo) or remove one (undo), once per step.
    bool reacted = false;
    counter.react = [&] {
        if (reacted)
            return;
        reacted = true;
        modifier.executeModification(
            [&](ModificationContext& context) {
                if (context.mode() == ModificationContext::CommandMode || root.items.size() > 2)
                    root.items.pushBack(context, new Item(50));
                else
                    root.items.eraseObject(context, root.items.front());
                return true;
            },
            QStringLiteral("React"));
    };
    auto command = run([&](ModificationContext& context) {
        root.items.pushBack(context, new Item(2));
        return true;
    });
    EXPECT_EQ(root.items.size(), 3u);
    EXPECT_EQ(counter.count, std::int64_t(root.items.size())) << "after the command";
    reacted = false;
    command->undo();
    EXPECT_EQ(counter.count, std::int64_t(root.items.size())) << "after the undo";
    reacted = false;
    command->redo();
    EXPECT_EQ(counter.count, std::int64_t(root.items.size())) << "after the redo";
    EXPECT_TRUE(reacted);
    root.items.removeListener(&counter);
}

// An undo or redo asked for by a listener while another command announces
// its edit is refused: the histories bring lists back by position, and the
// running command would record positions that no longer hold. On [9]: the
// first command puts 1 at index 1, the second puts 2 at index 1, and a
// listener of the second's insertion asks to undo the first.
TEST_F(CommandFixture, UndoOrRedoAskedForDuringAnotherCommandsAnnouncementIsRefused)
{
    const auto uids = [this] {
        std::vector<unsigned> values;
        for (const Item* item : root.extras.items())
            values.push_back(item->uid.value());
        return values;
    };
    root.extras.pushBackNoHistory(new Item(9));
    const auto insert = [this](unsigned uid) {
        return [this, uid](ModificationContext& context) {
            root.extras.insert(context, 1, new Item(uid));
            return true;
        };
    };
    for (const bool redoes : {false, true}) {
        SCOPED_TRACE(redoes ? "redo" : "undo");
        const auto first = run(insert(1));
        if (redoes) {
            ASSERT_TRUE(first->undo());
        }
        std::vector<Received> heard;
        Recorder<1, MessageKind::ChildrenInserted> listener{&heard, "extras"};
        bool answer = true;
        bool asked = false;
        listener.hook = [&](const DataMessage&) {
            if (asked)
                return;
            asked = true;
            answer = redoes ? first->redo() : first->undo();
        };
        root.extras.addListener(listener);
        const auto second = run(insert(2));
        root.extras.removeListener(&listener);
        EXPECT_TRUE(asked);
        EXPECT_FALSE(answer);
        EXPECT_EQ(uids(), redoes ? (std::vector<unsigned>{9, 2}) : (std::vector<unsigned>{9, 2, 1}));
        // Each command undoes and redoes its own entry.
        ASSERT_TRUE(second->undo());
        EXPECT_EQ(uids(), redoes ? (std::vector<unsigned>{9}) : (std::vector<unsigned>{9, 1}));
        ASSERT_TRUE(second->redo());
        ASSERT_TRUE(second->undo());
        if (!redoes) {
            ASSERT_TRUE(first->undo());
        }
        EXPECT_EQ(uids(), std::vector<unsigned>{9});
        ASSERT_TRUE(first->redo());
        EXPECT_EQ(uids(), (std::vector<unsigned>{9, 1}));
        ASSERT_TRUE(first->undo());
        EXPECT_EQ(uids(), std::vector<unsigned>{9});
    }
}

// A command that answers false (or throws) while another modification runs
// (a listener of that modification's announcement runs it) takes back what
// it did, as it would alone, at any depth; what the running modification did
// before stays, and undo and redo of the running command bring back the
// states around it alone.
TEST_F(ReactingFixture, RefusedNestedCommandTakesBackItsEdit)
{
    const auto extraUids = [this] {
        std::vector<unsigned> values;
        for (const Item* item : root.extras.items())
            values.push_back(item->uid.value());
        return values;
    };
    const auto insertAndAnswer = [this](unsigned uid, bool answer) {
        return [this, uid, answer](ModificationContext& context) {
            root.extras.pushBack(context, new Item(uid));
            root.label.setValue(context, "refused " + std::to_string(uid));
            return answer;
        };
    };
    struct Case
    {
        const char* what;
        /// Run by the listener of the outer command's edit; answers what
        /// the listener's command answered.
        std::function<bool()> react;
        bool answer;
        std::vector<unsigned> extras;
        std::string label;
    };
    const std::vector<Case> cases = {
        {"answers false",
         [&] { return CommandDataModification(insertAndAnswer(7, false), QStringLiteral("Refused")).execute(); },
         false, {}, "outer"},
        {"throws",
         [&] {
             CommandDataModification throwing(
                 [&](ModificationContext& context) {
                     insertAndAnswer(7, true)(context);
                     throw std::runtime_error("refused by throwing");
                     return true;
                 },
                 QStringLiteral("Throwing"));
             try {
                 throwing.execute();
             } catch (const std::runtime_error&) {
                 return false;
             }
             return true;
         },
         false, {}, "outer"},
        {"a refused command inside a kept one",
         [&] {
             CommandDataModification kept(
                 [&](ModificationContext& context) {
                     root.extras.pushBack(context, new Item(5));
                     root.label.setValue(context, "kept");
                     EXPECT_FALSE(
                         CommandDataModification(insertAndAnswer(7, false), QStringLiteral("Refused")).execute());
                     return true;
                 },
                 QStringLiteral("Kept"));
             return kept.execute();
         },
         true, {5}, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool reacted = false;
        bool answered = !c.answer;
        reactor.hook = [&](const DataMessage&) {
            if (reacted)
                return;
            reacted = true;
            answered = c.react();
        };
        auto command = run([&](ModificationContext& context) {
            root.label.setValue(context, "outer");
            root.count.setValue(context, 3u);
            return true;
        });
        reactor.hook = nullptr;
        EXPECT_TRUE(reacted);
        EXPECT_EQ(answered, c.answer);
        EXPECT_EQ(extraUids(), c.extras);
        EXPECT_EQ(root.label.value(), c.label);
        EXPECT_EQ(root.count.value(), 3u);
        ASSERT_TRUE(command->undo());
        EXPECT_TRUE(root.extras.empty());
        EXPECT_EQ(root.label.value(), "");
        EXPECT_EQ(root.count.value(), 0u);
        ASSERT_TRUE(command->redo());
        EXPECT_EQ(extraUids(), c.extras);
        EXPECT_EQ(root.label.value(), c.label);
        ASSERT_TRUE(command->undo());
        EXPECT_TRUE(root.extras.empty());
    }
}

// A nested command that fails takes back what it did before anybody hears
// of it: the listeners hear only the running modification's own edit, and
// none reacts to a change that never held. When its messages went out
// already (through a command nested in it that held), the listeners hear
// the take-back as an undo, in which no reaction is made, and it counts as
// a rollback after delivery.
TEST_F(ReactingFixture, FailingNestedCommandIsHeardByNoListener)
{
    const auto setCount = [this](bool answer) {
        return [this, answer](ModificationContext& context) {
            root.count.setValue(context, 3u);
            root.items.pushBack(context, new Item(7));
            return answer;
        };
    };
    struct Case
    {
        const char* what;
        std::function<void()> nested;
        /// The modes the reactor hears `count` change in.
        std::vector<std::uint8_t> heard;
    };
    const std::vector<Case> cases = {
        {"answers false",
         [&] { EXPECT_FALSE(CommandDataModification(setCount(false), QStringLiteral("Refused")).execute()); },
         {}},
        {"throws",
         [&] {
             CommandDataModification throwing(
                 [&](ModificationContext& context) -> bool {
                     setCount(true)(context);
                     throw std::runtime_error("refused by throwing");
                 },
                 QStringLiteral("Throwing"));
             EXPECT_THROW(throwing.execute(), std::runtime_error);
         },
         {}},
        {"fails after a command nested in it delivered",
         [&] {
             CommandDataModification failing(
                 [&](ModificationContext&) {
                     EXPECT_TRUE(CommandDataModification(setCount(true), QStringLiteral("Kept")).execute());
                     return false;
                 },
                 QStringLiteral("Refused"));
             EXPECT_FALSE(failing.execute());
         },
         {ModificationContext::CommandMode, ModificationContext::HistoryMode}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reactions.clear();
        log.clear();
        std::vector<std::uint8_t> heard;
        reactor.hook = [&](const DataMessage& message) {
            heard.push_back(message.context ? message.context->mode() : 0xff);
            // Reacts in the edit's own context only.
            if (ModificationContext* context = ModificationContext::ofCommand(message.context))
                root.label.setValue(*context, "reacted to " + std::to_string(root.count.value()));
        };
        const std::uint64_t rollbacks = ModificationContext::unheardRollbackCount();
        auto command = run([&](ModificationContext& context) {
            root.flag.setValue(context, true);
            c.nested();
            return true;
        });
        reactor.hook = nullptr;
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(ModificationContext::unheardRollbackCount() - rollbacks, c.heard.empty() ? 0u : 1u);
        EXPECT_EQ(root.count.value(), 0u);
        EXPECT_EQ(root.items.size(), 1u);
        EXPECT_EQ(root.label.value(), "");
        EXPECT_TRUE(root.flag.value());
        ASSERT_TRUE(command->undo());
        EXPECT_FALSE(root.flag.value());
        EXPECT_EQ(root.label.value(), "");
        EXPECT_EQ(root.items.size(), 1u);
    }
}

// A top-level edit whose nested command delivered its messages, then
// cancelled (answering false, throwing, or cancelling its context, or the
// nested one cancelling it, and answering true): the command fails, the
// rollback is delivered to the listeners that heard the edit and counted,
// and the command keeps no history that would bring the edit back.
TEST_F(CommandFixture, CancelledEditThatDeliveredThroughANestedCommandIsAnnouncedAsRolledBack)
{
    enum class Ending { AnswersFalse, CancelsAndAnswersTrue, Throws, NestedCancelsAndAnswersTrue };
    for (const Ending ending : {Ending::AnswersFalse, Ending::Throws, Ending::CancelsAndAnswersTrue,
                                Ending::NestedCancelsAndAnswersTrue}) {
        SCOPED_TRACE(int(ending));
        log.clear();
        const std::uint64_t before = ModificationContext::unheardRollbackCount();
        QSharedPointer<CommandDataModification> command(new CommandDataModification(
            [&](ModificationContext& outer) {
                modifier.executeModification(
                    [&](ModificationContext& inner) {
                        root.count.setValue(inner, 4u);
                        if (ending == Ending::NestedCancelsAndAnswersTrue)
                            inner.cancel();
                        return true;
                    },
                    QStringLiteral("Inner"));
                root.label.setValue(outer, "cancelled");
                if (ending == Ending::Throws)
                    throw std::runtime_error("cancelled by throwing");
                if (ending == Ending::CancelsAndAnswersTrue) {
                    outer.cancel();
                    return true;
                }
                return false;
            },
            QStringLiteral("Cancelled")));
        bool answered = true;
        try {
            answered = command->execute();
        } catch (const std::runtime_error&) {
            answered = false;
        }
        EXPECT_FALSE(answered);
        // The nested command's delivery, then the rollback's.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].kind & MessageKind::ValueChanged, MessageKind::ValueChanged);
        EXPECT_EQ(log[1].kind & MessageKind::ValueChanged, MessageKind::ValueChanged);
        EXPECT_EQ(root.count.value(), 0u);
        EXPECT_EQ(root.label.value(), "");
        EXPECT_EQ(ModificationContext::unheardRollbackCount(), before + 1);
        EXPECT_FALSE(command->hasUndoHistory());
        command->undo();
        EXPECT_EQ(root.count.value(), 0u);
        EXPECT_EQ(root.label.value(), "");
    }
}

// A top-level edit whose nested command brought an item in and delivered,
// then cancelled: a listener put on the item when it came hears it about
// to be deleted in the rollback's delivery (the item leaves the tree for
// good, and its listeners only then); the same for a failing nested edit.
TEST_F(CommandFixture, ListenerOfAnItemACancelledEditBroughtInHearsTheRollbackTakeItOut)
{
    Item* arrived = nullptr;
    std::vector<std::uint8_t> heard;
    ListenerBridge<5, MessageKind::AboutToBeDeleted> follower;
    follower.connect([&](const DataMessage& message) {
        if (message.has(MessageKind::AboutToBeDeleted))
            heard.push_back(message.context ? message.context->mode() : 255);
    });
    // Hears it come, and follows it.
    ListenerBridge<5, MessageKind::ChildrenInserted> arrivals;
    arrivals.connect([&](const DataMessage&) {
        if (arrived)
            arrived->addListener(follower);
    });
    root.items.addListener(arrivals);
    CommandDataModification cancelled(
        [&](ModificationContext&) {
            modifier.executeModification(
                [&](ModificationContext& inner) {
                    arrived = new Item(2);
                    root.items.pushBack(inner, arrived);
                    return true;
                },
                QStringLiteral("Inner"));
            return false;
        },
        QStringLiteral("Cancelled"));
    EXPECT_FALSE(cancelled.execute());
    root.items.removeListener(&arrivals);
    EXPECT_EQ(root.items.size(), 1u);
    EXPECT_EQ(heard, (std::vector<std::uint8_t>{ModificationContext::HistoryMode}));

    // The same when a nested edit that fails takes back what a command
    // nested in it brought in and delivered: heard as an undo, as what went
    // out is taken back, inside the running edit.
    arrived = nullptr;
    heard.clear();
    root.items.addListener(arrivals);
    const auto edit = run([&](ModificationContext& outer) {
        root.count.setValue(outer, 5u);
        CommandDataModification failing(
            [&](ModificationContext&) {
                modifier.executeModification(
                    [&](ModificationContext& inner) {
                        arrived = new Item(3);
                        root.items.pushBack(inner, arrived);
                        return true;
                    },
                    QStringLiteral("Inner"));
                return false;
            },
            QStringLiteral("Failing"));
        EXPECT_FALSE(failing.execute());
        return true;
    });
    root.items.removeListener(&arrivals);
    EXPECT_EQ(root.items.size(), 1u);
    EXPECT_EQ(root.count.value(), 5u);
    EXPECT_EQ(heard, (std::vector<std::uint8_t>{ModificationContext::HistoryMode}));
}

// A listener that makes its reactions in a command's context only (as the
// controllers do: an undo or redo brings back what the command recorded)
// hears the rollback of a cancelled edit as it hears an undo: the rollback
// brings back what was recorded, reactions included, and a reaction made
// then would stay without an undo step. The failed command leaves the data
// as it was, and the undo of the command before it still takes back exactly
// what that command did; a listener editing through a nested command while
// the rollback is delivered, or throwing, leaves the same.
TEST_F(ReactingFixture, RollbackOfACancelledEditIsHeardAsAnUndo)
{
    const auto extraUids = [this] {
        std::vector<unsigned> values;
        for (const Item* item : root.extras.items())
            values.push_back(item->uid.value());
        return values;
    };
    enum class During { Nothing, NestedEdit, Throws };
    for (const During during : {During::Nothing, During::NestedEdit, During::Throws}) {
        SCOPED_TRACE(int(during));
        ASSERT_TRUE(root.extras.empty());
        unsigned next = 10;
        bool rollingBack = false;
        std::vector<std::uint8_t> rollbackModes;
        reactor.hook = [&](const DataMessage& message) {
            if (rollingBack) {
                rollbackModes.push_back(message.context ? message.context->mode() : 255);
                if (during == During::Throws)
                    throw std::runtime_error("fails during the rollback");
                if (during == During::NestedEdit) {
                    // Answers false: a refused nested edit inside the
                    // rollback's delivery takes itself back.
                    EXPECT_FALSE(CommandDataModification(
                                     [&](ModificationContext& context) {
                                         root.extras.pushBack(context, new Item(77));
                                         return false;
                                     },
                                     QStringLiteral("Refused"))
                                     .execute());
                }
            }
            if (ModificationContext* context = ModificationContext::ofCommand(message.context))
                root.extras.pushBack(*context, new Item(next++));
        };
        auto first = run([&](ModificationContext& context) {
            root.count.setValue(context, 3u);
            return true;
        });
        ASSERT_EQ(extraUids(), (std::vector<unsigned>{10}));
        CommandDataModification cancelled(
            [&](ModificationContext&) {
                modifier.executeModification(
                    [&](ModificationContext& inner) {
                        root.count.setValue(inner, 4u);
                        return true;
                    },
                    QStringLiteral("Inner"));
                rollingBack = true;
                return false;
            },
            QStringLiteral("Cancelled"));
        bool answered = true;
        try {
            answered = cancelled.execute();
        } catch (const std::runtime_error&) {
            answered = false;
        }
        rollingBack = false;
        EXPECT_FALSE(answered);
        EXPECT_EQ(rollbackModes, (std::vector<std::uint8_t>{ModificationContext::HistoryMode}));
        EXPECT_EQ(root.count.value(), 3u);
        EXPECT_EQ(extraUids(), (std::vector<unsigned>{10}));
        reactor.hook = nullptr;
        ASSERT_TRUE(first->undo());
        EXPECT_EQ(root.count.value(), 0u);
        EXPECT_TRUE(root.extras.empty());
        ASSERT_TRUE(first->redo());
        EXPECT_EQ(extraUids(), (std::vector<unsigned>{10}));
        ASSERT_TRUE(first->undo());
        EXPECT_TRUE(root.extras.empty());
    }
}
