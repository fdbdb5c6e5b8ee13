/*
 * Connects the global options to the handlers that carry them out. addHandler() fills the category
 * and the handler map together; handleOptions() then walks the first names, skips options not
 * given and stops at the first handler that sets `consumed`. Handlers therefore have to be added
 * before a command line is handled.
 */
#include "program/GlobalOptions.h"

#include "program/CLILog.h"

namespace Ptv::Program {

GlobalOptions::GlobalOptions()
    : OptionCategory(QStringLiteral("Global options"))
{
}

void GlobalOptions::addHandler(const QSharedPointer<OptionHandler>& handler)
{
    // Fetched once, so the category and the map are filled from the same list. Only first names
    // become keys: "help" finds the help handler, "h" and "?" do not.
    const QList<TypedCommandLineOption> handled = handler->options();
    addOptions(handled);
    for (const TypedCommandLineOption& option : handled)
        m_handlers.insert(option.names().first(), handler);
}

// `consumed` must be false on entry: it is not reset here, and a true value would end the loop
// after the first option offered.
int GlobalOptions::handleOptions(const QString& commandName, const ParsedOptions& parsed, bool& consumed)
{
    for (const QString& name : optionNames()) {
        const auto found = parsed.values.constFind(name);
        if (found == parsed.values.constEnd())
            continue;
        // A description of the subcommand named stands for no other word.
        const QSharedPointer<OptionHandler> handler = m_handlers.value(name);
        // Tested before the handler can print anything. For `--doc-html foo` the error names "foo"
        // and the run ends with 1; a flag whose value is false gets past this test.
        if (handler && !handler->allowsWordsLeftOver() && found.value().toBool()
            && !parsed.positionalArguments.isEmpty()) {
            logCLIError(QStringLiteral("Unexpected argument '%1': --%2 describes the subcommand named and takes "
                                       "no other word.")
                            .arg(parsed.positionalArguments.first(), name));
            consumed = true;
            return 1;
        }
        const int result = dispatchOption(commandName, name, found.value(), consumed);
        if (consumed)
            return result;
    }
    return 0;
}

int GlobalOptions::dispatchOption(const QString& commandName, const QString& optionName, const QVariant& value,
                                  bool& consumed)
{
    const QSharedPointer<OptionHandler> handler = m_handlers.value(optionName);
    if (!handler) {
        const QString dashes = optionName.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
        logCLIError(QStringLiteral("No handler for global option %1").arg(dashes + optionName));
        return 1;
    }
    // The handler's result is the exit code of a run it consumes (an
    // unknown command named to the help or JSON handler fails the run).
    return handler->handle(commandName, optionName, value, consumed);
}

} // namespace Ptv::Program
