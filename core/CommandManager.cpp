#include "core/CommandManager.h"

#include <atomic>

#include <QCoreApplication>
#include <QEvent>

#include "core/LifeGuard.h"
#include "core/FileDoorQt.h"

namespace Ptv::Core {

namespace {

/// Posted event that carries one command to run.
class QEventExecuteCommand : public QEvent
{
public:
    explicit QEventExecuteCommand(const ICommand::SPtr& command)
        : QEvent(QEvent::User)
        , command(command)
    {
    }

    ICommand::SPtr command;
};

/// Set until the first record of the process: that one starts a fresh file.
std::atomic<bool> firstCommandLogWrite{true};

} // namespace

CommandManager::CommandManager(QObject* parent)
    : ICommandManager(parent)
{
}

CommandManager::~CommandManager() = default;

void CommandManager::setCommandLogEnabled(bool enabled)
{
    commandLogEnabled = enabled;
}

bool CommandManager::isCommandLogEnabled() const
{
    return commandLogEnabled;
}

bool CommandManager::event(QEvent* event)
{
    if (event->type() == QEvent::User) {
        if (auto* commandEvent = dynamic_cast<QEventExecuteCommand*>(event)) {
            execute(commandEvent->command);
            return false;
        }
    }
    // Other events (deferred deletion, queued calls) keep their usual meaning.
    QObject::event(event);
    return false;
}

bool CommandManager::push(const ICommand::SPtr& command)
{
    if (commandLogEnabled && command) {
        const QString name = command->name();
        if (!name.isEmpty())
            writeCommandLog(QStringLiteral("(push : ") + name + QStringLiteral(")\n"));
    }
    QCoreApplication::postEvent(this, new QEventExecuteCommand(command), Qt::NormalEventPriority);
    return true;
}

bool CommandManager::execute(const ICommand::SPtr& command)
{
    if (!command)
        return false;

    if (commandLogEnabled) {
        const QString name = command->name();
        if (!name.isEmpty())
            writeCommandLog(QStringLiteral("(execute : ") + name + QStringLiteral(")\n"));
    }

    // A slot, or the command itself, may end the manager (the program shuts
    // its services down): nothing of it is touched afterwards, and a command
    // announced to a manager that is gone does not run.
    const LifeGuard alive(this);
    Q_EMIT beforeCommandExecutionSignal(command);
    if (!alive)
        return false;

    // The switch as read here also governs the end of the run, so the depth
    // always comes back to where it was.
    const bool logged = commandLogEnabled;
    if (logged) {
        const QString name = command->name();
        if (!name.isEmpty())
            writeCommandLog(QStringLiteral("Execute : ") + name + QStringLiteral("\n"));
        ++executionDepth;
    }

    bool succeeded = false;
    try {
        succeeded = command->execute();
    } catch (...) {
        // Whether a throwing command took effect is the command's to say:
        // no signal, the exception goes on to the caller.
        if (logged && alive) {
            --executionDepth;
            writeCommandLog(QStringLiteral("Command '%1' Failed !\n").arg(command->name(), 0, QLatin1Char(' ')));
        }
        throw;
    }
    if (!alive)
        return succeeded;
    if (succeeded) {
        if (logged)
            --executionDepth;
        Q_EMIT commandSucceedSignal(command);
        return true;
    }

    if (logged) {
        --executionDepth;
        writeCommandLog(QStringLiteral("Command '%1' Failed !\n").arg(command->name(), 0, QLatin1Char(' ')));
    }
    Q_EMIT commandFailedSignal(command);
    return false;
}

void CommandManager::writeCommandLog(const QString& text)
{
    const QString path = QStringLiteral("commands.log");
    // A FIFO would block the command, a device would take the log: only a
    // regular file (or none yet) is written. The first record of the run
    // replaces the log of an earlier run; the others are appended.
    const QByteArray record = (QString(qMax(executionDepth, 0), QLatin1Char('\t')) + text).toLatin1();
    if (firstCommandLogWrite.exchange(false))
        FileDoorQt::writeFile(path, record);
    else
        FileDoorQt::appendFile(path, record);
}

} // namespace Ptv::Core
