#pragma once

#include "program/CommandDescription.h"
#include "program/OptionCategory.h"
#include "program/OptionHandler.h"

#include <QHash>
#include <QString>

namespace Ptv::Program {

/// Base of the handlers that describe the subcommands (help, HTML
/// documentation, JSON description): knows the global option category and
/// every command's description, both borrowed.
class CommandOptionDependentOptionHandler : public OptionHandler
{
public:
    using CommandTable = QHash<QString, const CommandDescription*>;

    const OptionCategory* globalOptions() const { return m_globalOptions; }
    void setGlobalOptions(const OptionCategory* globalOptions) { m_globalOptions = globalOptions; }

    const CommandTable& commands() const { return m_commands; }
    /// An equal name replaces the earlier entry.
    void setCommandDescription(const QString& name, const CommandDescription* description)
    {
        m_commands.insert(name, description);
    }

protected:
    /// Command names sorted case-sensitively.
    QStringList sortedCommandNames() const;

private:
    const OptionCategory* m_globalOptions = nullptr;
    CommandTable m_commands;
};

} // namespace Ptv::Program
