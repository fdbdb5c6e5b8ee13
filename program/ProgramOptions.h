#pragma once

#include "core/LifeMark.h"
#include "program/GlobalOptions.h"
#include "program/OptionHandler.h"
#include "program/ProgramCommand.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

namespace Ptv::Program {

/// Top of the command-line framework: the program name, the global options
/// and the registered subcommands; `run` turns the process arguments into
/// one exit code. An option handler may end the options it is called
/// from: the run then returns its answer and reads nothing more.
class ProgramOptions
{
public:
    explicit ProgramOptions(const QString& programName);
    virtual ~ProgramOptions();

    ProgramOptions(const ProgramOptions&) = delete;
    ProgramOptions& operator=(const ProgramOptions&) = delete;

    /// `arguments` as the process was given them, a byte that is not UTF-8 kept
    /// as the file door keeps it (PathNames::arguments).
    virtual int run(const QStringList& arguments);
    virtual void addCommand(const QSharedPointer<ProgramCommand>& command);

    void addGlobalOptionHandler(const QSharedPointer<OptionHandler>& handler);
    /// First command whose name equals `name` ignoring letter case.
    QSharedPointer<ProgramCommand> findCommand(const QString& name) const;
    /// Names of all commands, sorted case-sensitively.
    QStringList commandNames() const;
    const QSharedPointer<GlobalOptions>& globalOptions() const { return m_globalOptions; }
    const QString& programName() const { return m_programName; }
    const QList<QSharedPointer<ProgramCommand>>& commands() const { return m_commands; }

private:
    QSharedPointer<GlobalOptions> m_globalOptions;
    QString m_programName;
    QList<QSharedPointer<ProgramCommand>> m_commands;
    /// Tells a run whether a handler it called ended these options.
    Ptv::Core::LifeMark m_life;
};

} // namespace Ptv::Program
