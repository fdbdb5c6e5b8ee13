#pragma once

#include "program/CommandDescription.h"
#include "program/ParsedOptions.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

namespace Ptv::Program {

class GlobalOptions;

/// Base of every subcommand: its description (name, text, option
/// categories) and one invocation: parse the global and own options, map
/// the positional arguments onto the designated option, offer the global
/// options to their handlers, otherwise `execute`.
class ProgramCommand
{
public:
    ProgramCommand(const QString& name, const QString& description);
    virtual ~ProgramCommand();

    ProgramCommand(const ProgramCommand&) = delete;
    ProgramCommand& operator=(const ProgramCommand&) = delete;

    /// Called by `ProgramOptions::addCommand`.
    void setGlobalOptions(const QSharedPointer<GlobalOptions>& globalOptions);
    const QSharedPointer<GlobalOptions>& globalOptions() const { return m_globalOptions; }

    const QString& name() const { return m_description.name(); }
    void setName(const QString& name) { m_description.setName(name); }
    void setDescription(const QString& description) { m_description.setDescription(description); }
    /// Stays at one address while the command is registered: the describing
    /// handlers keep pointers to it.
    CommandDescription& commandDescription() { return m_description; }
    const CommandDescription& commandDescription() const { return m_description; }

    /// Whether the first positional argument of `arguments` (a full command
    /// line, program path first) is this command's name. The parse outcome
    /// is not looked at.
    bool matches(const QStringList& arguments) const;

    /// One invocation; the result is the exit code.
    virtual int run(const QStringList& arguments);
    /// Option that receives the positional arguments; empty: none.
    virtual QString positionalArgumentName() const;
    virtual int execute(const ParsedOptions& options) = 0;

private:
    void addOptionsTo(class TypedCommandLineParser& parser) const;

    QSharedPointer<GlobalOptions> m_globalOptions;
    CommandDescription m_description;
};

} // namespace Ptv::Program
