#include "program/ProgramOptions.h"

#include "core/LifeGuard.h"
#include "program/CLILog.h"
#include "program/TypedCommandLineParser.h"

#include <algorithm>

namespace Ptv::Program {

ProgramOptions::ProgramOptions(const QString& programName)
    : m_globalOptions(QSharedPointer<GlobalOptions>::create())
    , m_programName(programName)
{
}

ProgramOptions::~ProgramOptions() = default;

void ProgramOptions::addCommand(const QSharedPointer<ProgramCommand>& command)
{
    m_commands.append(command);
    command->setGlobalOptions(m_globalOptions);
}

void ProgramOptions::addGlobalOptionHandler(const QSharedPointer<OptionHandler>& handler)
{
    m_globalOptions->addHandler(handler);
}

QSharedPointer<ProgramCommand> ProgramOptions::findCommand(const QString& name) const
{
    for (const QSharedPointer<ProgramCommand>& command : m_commands) {
        if (command->name().compare(name, Qt::CaseInsensitive) == 0)
            return command;
    }
    return {};
}

QStringList ProgramOptions::commandNames() const
{
    QStringList names;
    for (const QSharedPointer<ProgramCommand>& command : m_commands)
        names.append(command->name());
    std::sort(names.begin(), names.end());
    return names;
}

int ProgramOptions::run(const QStringList& arguments)
{
    if (m_commands.size() == 1) {
        // The only command runs without its name being typed.
        QStringList withName = arguments;
        withName.insert(qMin<qsizetype>(1, withName.size()), m_commands.first()->name());
        return m_commands.first()->run(withName);
    }

    for (const QSharedPointer<ProgramCommand>& command : m_commands) {
        if (command->matches(arguments))
            return command->run(arguments);
    }

    TypedCommandLineParser parser;
    parser.addOptions(m_globalOptions->options());
    if (!parser.parse(arguments)) {
        logCLIError(parser.errorText());
        logCLIInfo(parser.results().positionalArguments.join(QLatin1Char(' ')));
        return 1;
    }

    const ParsedOptions parsed = parser.results();
    // A first word that names no subcommand is an error whatever the global
    // options ask: none of them answers for a subcommand that is not there.
    if (!parsed.positionalArguments.isEmpty()) {
        logCLIError(QStringLiteral("Unknown subcommand '%1'.  Run '%2 --help' to see available subcommands.")
                        .arg(parsed.positionalArguments.first(), m_programName));
        return 1;
    }
    bool consumed = false;
    // A handler may end these options: the global options are held for the
    // walk over their handlers, and nothing of this object is read after.
    const QSharedPointer<GlobalOptions> globalOptions = m_globalOptions;
    const QString programName = m_programName;
    const Ptv::Core::LifeGuard alive(m_life);
    const int result = globalOptions->handleOptions(QString(), parsed, consumed);
    if (consumed || !alive)
        return result;

    // The text has no %1: the program name fills %2.
    logCLIError(QStringLiteral("A subcommand must be provided.  Run '%2 --help' to see available subcommands.")
                    .arg(programName));
    return 1;
}

} // namespace Ptv::Program
