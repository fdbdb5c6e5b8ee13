#pragma once

#include <QObject>

#include "core/ICommand.h"

namespace Ptv::Core {

/// The service that runs commands, at once or as a posted event, and
/// announces every run with three signals.
class ICommandManager : public QObject
{
    Q_OBJECT
public:
    explicit ICommandManager(QObject* parent = nullptr);
    ~ICommandManager() override;

    /// Queues the command as a posted event to this object; true when queued.
    virtual bool push(const ICommand::SPtr& command) = 0;
    /// Runs the command now; its own result (false for a null command).
    virtual bool execute(const ICommand::SPtr& command) = 0;

Q_SIGNALS:
    void beforeCommandExecutionSignal(Ptv::Core::ICommand::SPtr);
    void commandSucceedSignal(Ptv::Core::ICommand::SPtr);
    void commandFailedSignal(Ptv::Core::ICommand::SPtr);
};

} // namespace Ptv::Core
