#include "program/ProgramCommand.h"

#include "program/CLILog.h"
#include "program/GlobalOptions.h"
#include "program/TypedCommandLineParser.h"

#include <QMetaType>

namespace Ptv::Program {

ProgramCommand::ProgramCommand(const QString& name, const QString& description)
    : m_description(name, description)
{
}

ProgramCommand::~ProgramCommand() = default;

void ProgramCommand::setGlobalOptions(const QSharedPointer<GlobalOptions>& globalOptions)
{
    m_globalOptions = globalOptions;
}

void ProgramCommand::addOptionsTo(TypedCommandLineParser& parser) const
{
    if (m_globalOptions)
        parser.addOptions(m_globalOptions->options());
    parser.addOptions(m_description.toCommandLineOptions());
}

bool ProgramCommand::matches(const QStringList& arguments) const
{
    TypedCommandLineParser parser;
    addOptionsTo(parser);
    parser.parse(arguments);
    const QStringList positional = parser.results().positionalArguments;
    return !positional.isEmpty() && positional.first() == name();
}

QString ProgramCommand::positionalArgumentName() const
{
    return QString();
}

int ProgramCommand::run(const QStringList& arguments)
{
    TypedCommandLineParser parser;
    addOptionsTo(parser);
    if (!parser.parse(arguments)) {
        logCLIError(parser.errorText());
        return 1;
    }

    ParsedOptions results = parser.results();
    if (!results.positionalArguments.isEmpty())
        results.positionalArguments.removeFirst(); // the command's name

    const QString positionalName = positionalArgumentName();
    if (!positionalName.isEmpty()) {
        const QStringList& remaining = results.positionalArguments;
        const TypedCommandLineOption* option = parser.findOption(positionalName);
        if (option) {
            // Parse the positional arguments again as values of the option.
            const QString dashed = (positionalName.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"))
                                 + positionalName;
            QStringList second;
            second.append(arguments.isEmpty() ? QString() : arguments.first());
            for (const QString& argument : remaining)
                second << dashed << argument;
            TypedCommandLineParser secondParser;
            addOptionsTo(secondParser);
            secondParser.parse(second);

            const QString key = option->names().first();
            const bool seen = secondParser.isSet(positionalName);
            const QVariant secondValue = secondParser.value(positionalName);
            if (secondValue.typeId() == QMetaType::QStringList) {
                // Values given with the option come first, positional ones after.
                QStringList merged = results.values.value(key).toStringList();
                if (seen)
                    merged.append(secondValue.toStringList());
                results.values.insert(key, merged);
            } else if (seen) {
                results.values.insert(key, secondValue);
            }
        } else {
            results.values.insert(positionalName, QVariant(remaining));
        }
    }

    if (m_globalOptions) {
        bool consumed = false;
        const int result = m_globalOptions->handleOptions(name(), results, consumed);
        if (consumed)
            return result;
    }
    return execute(results);
}

} // namespace Ptv::Program
