#pragma once

#include "program/OptionCategory.h"
#include "program/ProgramCommand.h"

#include <QSet>
#include <QString>

namespace ProgramCommand {

class AbstractKestruneCommand_Impl;

/// Base of the tool's subcommands: one option-framework command whose run
/// is handed to an implementation object following the shared command
/// template (options, aliases, inputs, loading, per-input processing,
/// naming, saving). Declares the shared input and output options.
class AbstractKestruneCommand : public Ptv::Program::ProgramCommand
{
public:
    /// Takes ownership of the implementation.
    AbstractKestruneCommand(AbstractKestruneCommand_Impl* impl, const QString& name, const QString& description);
    AbstractKestruneCommand(AbstractKestruneCommand_Impl* impl, const QString& name);
    ~AbstractKestruneCommand() override;

    /// "inputs": the positional arguments after the command name.
    QString positionalArgumentName() const override;
    /// The implementation's run: the exit code.
    int execute(const Ptv::Program::ParsedOptions& options) override;

    /// "Input file options" with `inputs`, `presets-path`, `alias` and
    /// `no-dependency`, or those of them named in `names`, in that order.
    Ptv::Program::OptionCategory addInputOptions() const;
    Ptv::Program::OptionCategory addInputOptions(const QSet<QString>& names) const;
    /// "Output file options" with `output-path` and `output-name` (or those
    /// named); `output-name` defaults to the current default output name.
    Ptv::Program::OptionCategory addOutputOptions() const;
    Ptv::Program::OptionCategory addOutputOptions(const QSet<QString>& names) const;

    void setDefaultOutputName(const QString& name);
    QString defaultOutputName() const;

    AbstractKestruneCommand_Impl* impl() const { return m_impl; }

private:
    AbstractKestruneCommand_Impl* m_impl;
};

} // namespace ProgramCommand
