/*
 * Lets Qt's parser split the command line and keeps a typed copy of each accepted option beside
 * it, in which names are looked up. Options are added first, then `parse` runs, then the queries
 * and `results` read the outcome. Validation and the single-value queries share `typedValue`, so a
 * value that passed the check converts the same way when it is read.
 */
#include "program/TypedCommandLineParser.h"

#include "program/OptionValues.h"

#include <QMetaType>

namespace Ptv::Program {

TypedCommandLineParser::TypedCommandLineParser() = default;
TypedCommandLineParser::~TypedCommandLineParser() = default;

bool TypedCommandLineParser::addOption(const TypedCommandLineOption& option)
{
    // Qt is asked first, so a refused option never enters `m_options` and both lists describe the
    // same options. Qt also refuses an option without names, which is why `names().first()` can be
    // used below.
    if (!m_parser.addOption(option))
        return false;
    m_options.append(option);
    return true;
}

bool TypedCommandLineParser::addOptions(const QList<TypedCommandLineOption>& options)
{
    bool all = true;
    // `addOption` stands left of `&&`, so the remaining options are still added after a refusal.
    for (const TypedCommandLineOption& option : options)
        all = addOption(option) && all;
    return all;
}

bool TypedCommandLineParser::parse(const QStringList& arguments)
{
    if (!m_parser.parse(arguments))
        return false;
    return validate();
}

QVariant TypedCommandLineParser::typedValue(const TypedCommandLineOption& option, const QString& name) const
{
    // Flags are answered before any conversion, because `BooleanFlag` names no meta type.
    if (option.isFlag())
        return QVariant(m_parser.isSet(name));
    // A string list collects every occurrence. Other types take Qt's single value, which is the
    // last one given: `--n 1 --n 2` yields 2. Qt falls back to the option's default texts when it
    // was not given.
    if (option.valueType() == QMetaType::QStringList)
        return QVariant(m_parser.values(name));
    return valueFromText(option.valueType(), m_parser.value(name));
}

bool TypedCommandLineParser::validate()
{
    const QStringList given = m_parser.optionNames();
    // Qt lists the names as they were typed, so the error message shows the spelling the user
    // chose, short or long.
    for (const QString& name : given) {
        const TypedCommandLineOption* option = findOption(name);
        if (!option)
            continue;
        if (!typedValue(*option, name).isValid()) {
            m_errorText = QStringLiteral("Option %1 expected a value of type %2, but received non-convertible \"%3\".")
                              .arg(name, QString::fromLatin1(QMetaType(option->valueType()).name()),
                                   m_parser.value(name));
            return false;
        }
    }
    return true;
}

QString TypedCommandLineParser::errorText() const
{
    const QString qtError = m_parser.errorText();
    if (!qtError.isEmpty())
        return qtError;
    return m_errorText;
}

// The pointer leads into `m_options`; adding another option can move the elements, so don't keep
// it across `addOption`.
const TypedCommandLineOption* TypedCommandLineParser::findOption(const QString& name) const
{
    for (const TypedCommandLineOption& option : m_options) {
        if (option.names().contains(name))
            return &option;
    }
    return nullptr;
}

bool TypedCommandLineParser::isSet(const QString& name) const
{
    // Qt logs a warning when asked about a name it does not know; the lookup in front avoids that.
    return findOption(name) && m_parser.isSet(name);
}

QVariant TypedCommandLineParser::value(const QString& name) const
{
    const TypedCommandLineOption* option = findOption(name);
    if (!option)
        return QVariant();
    return typedValue(*option, name);
}

QList<QVariant> TypedCommandLineParser::values(const QString& name) const
{
    const TypedCommandLineOption* option = findOption(name);
    if (!option)
        return {};
    if (option->isFlag())
        return {QVariant(m_parser.isSet(name))};
    // Passes on the texts of all occurrences, where `value` reads just the last one for a type
    // that is not a list.
    return valuesFromTexts(option->valueType(), m_parser.values(name));
}

QList<QVariant> TypedCommandLineParser::values(const TypedCommandLineOption& option) const
{
    return values(option.names().first());
}

QStringList TypedCommandLineParser::knownOptionNames() const
{
    QStringList names;
    for (const TypedCommandLineOption& option : m_options)
        names.append(option.names());
    return names;
}

ParsedOptions TypedCommandLineParser::results() const
{
    ParsedOptions results;
    // Given options go in first, filed under their first name whatever alias was typed: `-q` of an
    // option named "quiet", "q" lands under "quiet". The second loop relies on this to tell which
    // options still need a default.
    for (const QString& name : m_parser.optionNames()) {
        const TypedCommandLineOption* option = findOption(name);
        if (option)
            results.values.insert(option->names().first(), typedValue(*option, name));
    }
    for (const TypedCommandLineOption& option : m_options) {
        const QString key = option.names().first();
        if (results.values.contains(key))
            continue;
        QVariant value;
        if (option.isFlag()) {
            // A flag that was not given is entered as false, so its key is present either way.
            value = QVariant(false);
        } else if (option.valueType() == QMetaType::QStringList) {
            // Every default text counts, a single one included.
            if (!option.defaultValues().isEmpty())
                value = QVariant(option.defaultValues());
        } else if (option.typedDefaultValues().size() == 1) {
            // A default is taken here only when there is exactly one; with none or several the key
            // stays absent from the results.
            value = option.typedDefaultValues().first();
        }
        if (value.isValid())
            results.values.insert(key, value);
    }
    results.positionalArguments = m_parser.positionalArguments();
    return results;
}

} // namespace Ptv::Program
