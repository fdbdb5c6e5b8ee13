#include <stdexcept>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "core/CommandManager.h"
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
