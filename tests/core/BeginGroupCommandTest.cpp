/*
 * Checks that a BeginGroupCommand builds its name from the group it holds, runs without effect and
 * keeps that group alive for as long as it lives itself.
 */
#include "core/BeginGroupCommand.h"
#include "core/NotUndoableCommandGroup.h"
#include "core/UndoableCommandGroup.h"

#include <gtest/gtest.h>

using namespace Ptv::Core;

TEST(BeginGroupCommand, NameCarriesTheGroupName)
{
    struct Case
    {
        QSharedPointer<ICommandGroup> group;
        QString expected;
    };
    // No group gives the bare name; a group whose name is empty still gets the parentheses, as in
    // "BeginGroupCommand ()".
    const Case cases[] = {
        {nullptr, QStringLiteral("BeginGroupCommand")},
        {QSharedPointer<UndoableCommandGroup>::create(QStringLiteral("Add Node")),
         QStringLiteral("BeginGroupCommand (Add Node)")},
        {QSharedPointer<NotUndoableCommandGroup>::create(), QStringLiteral("BeginGroupCommand ()")},
    };
    for (const Case& c : cases) {
        const BeginGroupCommand command(c.group);
        EXPECT_EQ(command.name(), c.expected);
        EXPECT_EQ(command.commandGroup(), c.group);
    }
}

TEST(BeginGroupCommand, ExecutesRepeatedlyWithoutEffect)
{
    auto group = QSharedPointer<UndoableCommandGroup>::create(QStringLiteral("Move"));
    ICommand::SPtr command(new BeginGroupCommand(group));
    EXPECT_TRUE(command->execute());
    EXPECT_TRUE(command->execute());
    EXPECT_EQ(command->name(), QStringLiteral("BeginGroupCommand (Move)"));

    // The command shares the group with its other holders.
    QWeakPointer<ICommandGroup> weak = group.staticCast<ICommandGroup>();
    // From here the command holds the only strong reference, so the weak one tells whether the
    // command really owns a share.
    group.reset();
    EXPECT_FALSE(weak.isNull());
    command.reset();
    EXPECT_TRUE(weak.isNull());
}
