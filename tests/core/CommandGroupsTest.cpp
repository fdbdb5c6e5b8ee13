/*
 * Checks the free functions that open and close command groups: with a CommandManager in
 * ComponentsTable each call runs one marker command through it, and without one it only logs a Qt
 * warning. The table is shared by the process, so the first test takes its manager out again and
 * the second begins by asserting that none is there.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "CoreTestSupport.h"
#include "core/CommandGroups.h"
#include "core/CommandManager.h"
#include "core/ComponentsTable.h"

using namespace Ptv::Core;

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry the capture
// object.
QStringList* capturedWarnings = nullptr;

void captureQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (capturedWarnings && type == QtWarningMsg)
        capturedWarnings->append(QStringLiteral("%1:%2:").arg(context.line).arg(context.file ? "file" : "") + text);
}

/// Captures Qt warnings while it lives.
struct QtWarningCapture
{
    QtWarningCapture()
    {
        capturedWarnings = &warnings;
        previous = qInstallMessageHandler(captureQtMessage);
    }
    ~QtWarningCapture()
    {
        // Puts the old handler back first, so that no warning reaches this one once the list
        // pointer is cleared.
        qInstallMessageHandler(previous);
        capturedWarnings = nullptr;
    }
    QStringList warnings;
    QtMessageHandler previous;
};

} // namespace

TEST(CommandGroups, MarkersRunThroughTheRegisteredManager)
{
    QSharedPointer<CommandManager> manager = ComponentsTable::addComponent(new CommandManager());
    QStringList events;
    QObject::connect(manager.data(), &CommandManager::beforeCommandExecutionSignal,
                     [&](const ICommand::SPtr& c) { events << "before:" + c->name(); });
    QObject::connect(manager.data(), &CommandManager::commandSucceedSignal,
                     [&](const ICommand::SPtr& c) { events << "ok:" + c->name(); });

    beginNotUndoableCommandGroup();
    endCommandGroup();
    beginUndoableCommandGroup("Move node");
    beginUndoableCommandGroup();
    ComponentsTable::removeComponent(ComponentsTable::instance(), manager);

    EXPECT_EQ(events, QStringList({"before:BeginGroupCommand ()", "ok:BeginGroupCommand ()",
                                   "before:EndGroupCommand", "ok:EndGroupCommand",
                                   "before:BeginGroupCommand (Move node)", "ok:BeginGroupCommand (Move node)",
                                   "before:BeginGroupCommand ()", "ok:BeginGroupCommand ()"}));
}

TEST(CommandGroups, WithoutManagerOnlyAWarningWithoutLocation)
{
    ASSERT_TRUE(ComponentsTable::getComponent<ICommandManager>().isNull());
    QtWarningCapture capture;
    beginUndoableCommandGroup("x");
    beginNotUndoableCommandGroup();
    endCommandGroup();
    EXPECT_EQ(capture.warnings, QStringList({"0::No command manager available for transaction.",
                                             "0::No command manager available for transaction.",
                                             "0::No command manager available for commit."}));
}
