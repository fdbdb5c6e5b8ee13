#pragma once

#include "core/ICommandManager.h"

class QEvent;

namespace Ptv::Core {

/// The process's command manager: runs commands at once or when their posted
/// event is delivered, emits the three command signals for every run and can
/// trace the runs, indented by nesting depth, to "commands.log" in the
/// current working directory. It keeps no undo history.
class CommandManager : public ICommandManager
{
    Q_OBJECT
public:
    explicit CommandManager(QObject* parent = nullptr);
    ~CommandManager() override;

    bool event(QEvent* event) override;
    bool push(const ICommand::SPtr& command) override;
    bool execute(const ICommand::SPtr& command) override;

    /// Switches the command log on or off (off at construction).
    void setCommandLogEnabled(bool enabled);
    bool isCommandLogEnabled() const;

private:
    void writeCommandLog(const QString& text);

    bool commandLogEnabled = false;
    qint32 executionDepth = 0;
};

} // namespace Ptv::Core
