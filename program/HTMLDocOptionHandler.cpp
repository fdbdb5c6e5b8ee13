/*
 * Writes the program's documentation as nested HTML through one IndentedOutput. handle() starts
 * the page when the flag is true; printPage() then writes the usage, the global options and a
 * section for each command, in sorted order. The global category and the command descriptions are
 * borrowed pointers, so they must stay alive until the page is done.
 */
#include "program/HTMLDocOptionHandler.h"

#include "program/IndentedOutput.h"
#include "program/StdOutput.h"

namespace Ptv::Program {

HTMLDocOptionHandler::HTMLDocOptionHandler(const QString& programName)
    : m_programName(programName)
{
}

int HTMLDocOptionHandler::handle(const QString&, const QString&, const QVariant& value, bool& consumed)
{
    // A false value leaves `consumed` alone, so the next global option still gets its turn.
    if (!value.toBool())
        return 0;
    consumed = true;
    printPage();
    return checkStdout(QStringLiteral("the HTML documentation")) ? 0 : 1;
}

QList<TypedCommandLineOption> HTMLDocOptionHandler::options()
{
    TypedCommandLineOption option(QStringList{QStringLiteral("doc-html"), QStringLiteral("doc")},
                                  QStringLiteral("Generate basic documentation html from the option's help."));
    // Keeps the option out of the text help unless hidden options are asked for.
    // IndentedOutput::printCategory() does not look at this flag, so the page itself lists the
    // option.
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return {option};
}

void HTMLDocOptionHandler::printPage()
{
    IndentedOutput out;
    const QStringList names = sortedCommandNames();

    out.heading(1, m_programName);
    out.heading(2, QStringLiteral("Usage"));
    out.openTag(QStringLiteral("ul"));
    // With one command or none there is nothing to choose between, so the usage is a single line
    // without command name or link.
    if (names.size() < 2) {
        out.inlineElement(QStringLiteral("li"), QStringLiteral("%1 [<options>...]").arg(m_programName));
    } else {
        for (const QString& name : names) {
            out.openTag(QStringLiteral("li"));
            out.openTagWithAttributes(QStringLiteral("a"), QStringLiteral("href=\"#%1\"").arg(name));
            out.printEscaped(QStringLiteral("%1 [<global_options>...] %2 [<options>...]").arg(m_programName, name));
            out.closeTag(QStringLiteral("a"));
            out.closeTag(QStringLiteral("li"));
        }
    }
    out.closeTag(QStringLiteral("ul"));

    if (globalOptions())
        out.printCategory(*globalOptions());

    for (const QString& name : names) {
        const CommandDescription* command = commands().value(name);
        out.openTag(QStringLiteral("h2"));
        // The `name` attribute is the target of the "#" link written in the usage list; both are
        // built from the table key and must change together.
        out.inlineElementWithAttributes(QStringLiteral("a"), QStringLiteral("Subcommand ") + name,
                                        QStringLiteral("name=\"%1\"").arg(name));
        out.closeTag(QStringLiteral("h2"));
        if (!command->description().isEmpty()) {
            out.heading(3, QStringLiteral("Description"));
            out.openTag(QStringLiteral("p"));
            out.printEscaped(command->description());
            out.closeTag(QStringLiteral("p"));
            // An alias section ends after its description, so the options are not listed again.
            // The match is case-sensitive and only at the start of the description, which ties
            // this line to the wording of alias descriptions.
            if (command->description().startsWith(QLatin1String("Alias to")))
                continue;
        }
        for (const OptionCategory& category : command->categories())
            out.printCategory(category);
    }
    flushStdout();
}

} // namespace Ptv::Program
