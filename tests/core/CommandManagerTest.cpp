/*
 * Checks how CommandManager runs commands, at once through execute() or later through push(),
 * which posts an event to the manager. A run is announced by the before signal and followed by the
 * succeed or failed signal, according to what the command returned. FakeCommand supplies the
 * result and an optional body, SignalTrace writes the signals down in order, and ScopedWorkingDir
 * keeps the command log out of the real working directory. The log file is shared by the managers
 * of the process, so only the last test switches logging on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QStringList>
#include <QTemporaryDir>

#include "CoreTestSupport.h"
#include "core/CommandManager.h"
#include "core/EndGroupCommand.h"
#include "core/NotUndoableCommandGroup.h"
#include "core/UndoableCommand.h"
#include "core/UndoableCommandGroup.h"
#include "support/TestSupport.h"

using Ptv::Core::CommandManager;
using Ptv::Core::ICommand;

namespace {

/// A command with a name, a result and an optional body.
class FakeCommand : public ICommand
{
public:
    FakeCommand(const QString& name, bool result, std::function<void()> body = {})
        : commandName(name)
        , result(result)
        , body(std::move(body))
    {
    }
    bool execute() override
    {
        // Counted before the body runs, so that a body that throws or deletes the manager still
        // counts as a run.
        ++runs;
        if (body)
            body();
        return result;
    }
    QString name() const override { return commandName; }

    QString commandName;
    bool result;
    std::function<void()> body;
    int runs = 0;
};

/// Records every signal of a manager as "before:name", "ok:name", "fail:name".
struct SignalTrace
{
    explicit SignalTrace(CommandManager& manager)
    {
        // The slots hold this, so the trace must stay in place for as long as the manager can
        // emit.
        QObject::connect(&manager, &CommandManager::beforeCommandExecutionSignal,
                         [this](const ICommand::SPtr& c) { events << "before:" + c->name(); });
        QObject::connect(&manager, &CommandManager::commandSucceedSignal,
                         [this](const ICommand::SPtr& c) { events << "ok:" + c->name(); });
        QObject::connect(&manager, &CommandManager::commandFailedSignal,
                         [this](const ICommand::SPtr& c) { events << "fail:" + c->name(); });
    }
    QStringList events;
};

/// Runs the test body with a private current working directory.
class ScopedWorkingDir
{
public:
    ScopedWorkingDir()
        : previous(QDir::currentPath())
    {
        QDir::setCurrent(dir.path());
    }
    // Leaves the directory before the dir member, destroyed after this body, removes it; some
    // systems refuse to remove a current directory.
    ~ScopedWorkingDir() { QDir::setCurrent(previous); }
    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
    QString previous;
};

} // namespace

TEST(CommandManager, ExecuteReturnsTheCommandResultAndSignals)
{
    CommandManager manager;
    SignalTrace trace(manager);
    auto good = QSharedPointer<FakeCommand>::create("good", true);
    auto bad = QSharedPointer<FakeCommand>::create("bad", false);

    EXPECT_TRUE(manager.execute(good));
    EXPECT_FALSE(manager.execute(bad));
    // A null command gives false and no signal at all, so the expected list holds nothing for it.
    EXPECT_FALSE(manager.execute(ICommand::SPtr()));
    EXPECT_EQ(trace.events, QStringList({"before:good", "ok:good", "before:bad", "fail:bad"}));
}

TEST(CommandManager, ThrowingCommandPassesItsExceptionOnWithoutASignal)
{
    CommandManager manager;
    SignalTrace trace(manager);
    auto throwing = QSharedPointer<FakeCommand>::create("throws", true, [] { throw std::runtime_error("broken"); });
    auto next = QSharedPointer<FakeCommand>::create("next", true);

    // The exception comes out of execute() after the before signal. The manager stays usable, as
    // the next command shows.
    EXPECT_THROW(manager.execute(throwing), std::runtime_error);
    EXPECT_TRUE(manager.execute(next));
    EXPECT_EQ(trace.events, QStringList({"before:throws", "before:next", "ok:next"}));
}

// A slot of the announcement, or the command itself, ends the manager: the
// manager is not touched afterwards, and a command announced to a manager
// that is gone does not run.
TEST(CommandManager, ASlotOrTheCommandMayEndTheManager)
{
    struct Case
    {
        const char* name;
        bool fromTheSlot;
        bool result;
        int runs;
    };
    const Case cases[] = {
        {"a slot of the announcement", true, false, 0},
        {"the command", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A raw pointer, since the slot or the command deletes the manager while execute() is
        // still on the stack.
        auto* manager = new CommandManager();
        QStringList events;
        QObject::connect(manager, &CommandManager::commandSucceedSignal, [&](const ICommand::SPtr&) { events << "ok"; });
        QObject::connect(manager, &CommandManager::commandFailedSignal, [&](const ICommand::SPtr&) { events << "fail"; });
        if (c.fromTheSlot)
            QObject::connect(manager, &CommandManager::beforeCommandExecutionSignal, [&] { delete manager; });
        auto command = QSharedPointer<FakeCommand>::create("ends", true, [&] {
            if (!c.fromTheSlot)
                delete manager;
        });
        // When the slot deletes the manager, the command does not run and the answer is false.
        // When the command deletes it, its own true is still returned, but neither result signal
        // comes.
        EXPECT_EQ(manager->execute(command), c.result);
        EXPECT_EQ(command->runs, c.runs);
        EXPECT_TRUE(events.isEmpty());
    }
}

TEST(CommandManager, PushRunsWhenEventsAreProcessed)
{
    CommandManager manager;
    SignalTrace trace(manager);
    auto failing = QSharedPointer<FakeCommand>::create("later", false);

    EXPECT_TRUE(manager.push(failing));
    // A null command is accepted too, and leaves no signals when the events are processed.
    EXPECT_TRUE(manager.push(ICommand::SPtr()));
    EXPECT_EQ(failing->runs, 0);
    // Delivers the events posted to this manager at once, without an event loop.
    QCoreApplication::sendPostedEvents(&manager);
    EXPECT_EQ(failing->runs, 1);
    EXPECT_EQ(trace.events, QStringList({"before:later", "fail:later"}));
}

TEST(CommandManager, EventReturnsFalseAlsoForTheCommandItRan)
{
    CommandManager manager;
    auto command = QSharedPointer<FakeCommand>::create("c", true);
    manager.push(command);
    // The queued event is delivered through event(); a plain event is not
    // a command and must not crash.
    QEvent plain(QEvent::User);
    EXPECT_FALSE(manager.event(&plain));
    QCoreApplication::sendPostedEvents(&manager);
    EXPECT_EQ(command->runs, 1);
}

TEST(CommandManager, QueuedCallsOnTheManagerStillRun)
{
    CommandManager manager;
    bool called = false;
    // Qt delivers a queued call as an event to the receiver, so the manager's event() has to pass
    // on to QObject what is not a command.
    QMetaObject::invokeMethod(&manager, [&called] { called = true; }, Qt::QueuedConnection);
    QCoreApplication::sendPostedEvents(&manager);
    EXPECT_TRUE(called);
}

TEST(CommandManager, GroupMarkerCommandNames)
{
    EXPECT_EQ(Ptv::Core::EndGroupCommand().name(), "EndGroupCommand");
    EXPECT_TRUE(Ptv::Core::EndGroupCommand().execute());
    EXPECT_EQ(Ptv::Core::UndoableCommandGroup("Move node").name(), "Move node");
    EXPECT_EQ(Ptv::Core::NotUndoableCommandGroup().name(), "");
}

TEST(CommandManager, UndoableCommandRedoRunsExecute)
{
    struct Counting : Ptv::Core::UndoableCommand
    {
        // True on the first run (1 < 2) and false on the second (2 < 2), which shows redo()
        // handing each result on.
        bool execute() override { return ++runs < 2; }
        QString name() const override { return "counting"; }
        bool undo() override { return true; }
        bool canMergeWith(const ICommand::SPtr&) override { return true; }
        int runs = 0;
    };
    Counting command;
    EXPECT_TRUE(command.redo());
    EXPECT_FALSE(command.redo());
    EXPECT_EQ(command.runs, 2);
    // mergeWith() answers false here although canMergeWith() above answers true.
    EXPECT_FALSE(command.mergeWith(ICommand::SPtr()));
}

// The first record of the process starts a fresh file, so every check of the
// command log lives in this one test.
TEST(CommandManager, CommandLogRecordsNestedRunsAndTruncatesOnce)
{
    ScopedWorkingDir cwd;
    // Old content that must be gone after the first record.
    ASSERT_TRUE(TestSupport::writeFile(QDir(cwd.path()).filePath("commands.log"), "left by an earlier run\n"));

    CommandManager manager;
    manager.setCommandLogEnabled(true);
    auto inner = QSharedPointer<FakeCommand>::create("B", false);
    // Runs B inside A, so B's lines are indented by one tab. The body ignores B's failure, so A
    // itself succeeds and gets no failure line.
    auto outer = QSharedPointer<FakeCommand>::create("A", true, [&] { manager.execute(inner); });
    EXPECT_TRUE(manager.execute(outer));

    auto unnamed = QSharedPointer<FakeCommand>::create("", false);
    EXPECT_FALSE(manager.execute(unnamed));
    // The log holds Latin-1 text: the accented letter becomes the byte 0xE9, and the Chinese
    // character, which has no such byte, becomes "?".
    manager.push(QSharedPointer<FakeCommand>::create(QString::fromUtf8("P\u00e9\u4e2d"), true));

    // Another manager adds to the same file rather than starting it afresh.
    CommandManager second;
    second.setCommandLogEnabled(true);
    second.execute(QSharedPointer<FakeCommand>::create("C", true));
    QCoreApplication::sendPostedEvents(&manager);

    // The pushed command appears twice: its push line at once, its execute lines only after C,
    // when the posted events are sent.
    const QByteArray expected = "(execute : A)\n"
                                "Execute : A\n"
                                "\t(execute : B)\n"
                                "\tExecute : B\n"
                                "\tCommand 'B' Failed !\n"
                                "Command '' Failed !\n"
                                "(push : P\xe9?)\n"
                                "(execute : C)\n"
                                "Execute : C\n"
                                "(execute : P\xe9?)\n"
                                "Execute : P\xe9?\n";
    EXPECT_EQ(TestSupport::readFile(QDir(cwd.path()).filePath("commands.log")), expected);

    // The depth is back at 0 after the nested failure.
    manager.execute(QSharedPointer<FakeCommand>::create("D", true));
    // The leading newline is part of the check: a tab before "Execute" would make it fail.
    EXPECT_TRUE(TestSupport::readFile(QDir(cwd.path()).filePath("commands.log")).endsWith("\nExecute : D\n"));
}
