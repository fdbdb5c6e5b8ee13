/*
 * Chooses which help blocks to print and sends them to standard output, while the layout itself
 * comes from the HelpText functions. handle() consumes the run and passes the command name to
 * printHelp(), which has three cases: a program with a single command, a named command, and the
 * general help. Width and indentation are fixed at construction and used for every block.
 */
#include "program/HelpOptionHandler.h"

#include "program/CLILog.h"
#include "program/HelpText.h"
#include "program/StdOutput.h"

namespace Ptv::Program {

HelpOptionHandler::HelpOptionHandler(const QString& programName)
    : m_programName(programName)
{
    int width = 0;
    int height = 0;
    // The width must exceed the indentation to leave room for text. With the default indentation
    // of 12, a window of 120 columns gives 120, while one of 10 columns keeps the default of 80.
    if (getConsoleSize(width, height) && width > m_indentation)
        m_width = width;
}

HelpOptionHandler::HelpOptionHandler(const QString& programName, int width, int indentation)
    : m_programName(programName)
    , m_width(width)
    , m_indentation(indentation)
{
}

int HelpOptionHandler::handle(const QString& commandName, const QString&, const QVariant& value, bool& consumed)
{
    if (!value.toBool())
        return 0;
    // Set before printing, so an unknown command also ends the run, with printHelp()'s result of 1
    // as exit code.
    consumed = true;
    const int result = printHelp(commandName, false);
    if (!checkStdout(QStringLiteral("the help text")))
        return 1;
    return result;
}

QList<TypedCommandLineOption> HelpOptionHandler::options()
{
    return {TypedCommandLineOption(
        QStringList{QStringLiteral("help"), QStringLiteral("h"), QStringLiteral("?")},
        QStringLiteral("Display help about given subcommand.\n"
                       "If no subcommand is provided, this help about global options is printed."))};
}

int HelpOptionHandler::printHelp(const QString& commandName, bool showHidden)
{
    // Stands in when no global category was set. It is declared at function scope because `global`
    // is a reference that may refer to it until the last print.
    const OptionCategory emptyCategory;
    const OptionCategory& global = globalOptions() ? *globalOptions() : emptyCategory;

    // A single command gets its options printed together with the global ones. `commandName` is
    // not looked at in this case, so an unknown name still yields 0.
    if (commands().size() == 1) {
        const CommandDescription& only = *commands().cbegin().value();
        printToStdout(helpUsageText(m_programName, {&only}, m_width, m_indentation));
        printToStdout(helpCategoryText(global, m_width, m_indentation, showHidden));
        printToStdout(helpCommandOptionsText(only, m_width, m_indentation, showHidden));
        return 0;
    }

    if (!commandName.isEmpty()) {
        // value() gives a null pointer for a name not in the table, which is what the test below
        // relies on.
        const CommandDescription* command = commands().value(commandName);
        if (!command) {
            logCLIError(QStringLiteral("Unknown command \"%1\".").arg(commandName));
            return 1;
        }
        printToStdout(helpCommandUsageText(m_programName, *command, m_width, m_indentation));
        printToStdout(helpCommandOptionsText(*command, m_width, m_indentation, showHidden));
        return 0;
    }

    QList<const CommandDescription*> all;
    for (const QString& name : sortedCommandNames())
        all.append(commands().value(name));
    printToStdout(helpUsageText(m_programName, all, m_width, m_indentation));
    printToStdout(helpCategoryText(global, m_width, m_indentation, showHidden));
    return 0;
}

} // namespace Ptv::Program
