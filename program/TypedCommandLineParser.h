#pragma once

#include "program/ParsedOptions.h"
#include "program/TypedCommandLineOption.h"

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Ptv::Program {

/// Qt's command-line parser with typed options on top: after Qt has split
/// the command line, every given option must convert to its value type,
/// and the result is delivered as typed values with defaults filled in.
/// Built for one parse.
class TypedCommandLineParser
{
public:
    TypedCommandLineParser();
    ~TypedCommandLineParser();

    TypedCommandLineParser(const TypedCommandLineParser&) = delete;
    TypedCommandLineParser& operator=(const TypedCommandLineParser&) = delete;

    /// False when Qt refuses the option (a name already registered).
    bool addOption(const TypedCommandLineOption& option);
    /// True only when every option was accepted; a refusal stops nothing.
    bool addOptions(const QList<TypedCommandLineOption>& options);

    /// Qt's parse followed by `validate`. `arguments` starts with the
    /// program path.
    bool parse(const QStringList& arguments);
    /// Every given option must convert to its value type.
    bool validate();
    /// Qt's error text when it has one, else the validation's.
    QString errorText() const;

    /// First option, in the order added, that has the name; null if none.
    const TypedCommandLineOption* findOption(const QString& name) const;
    /// Whether the option of that name occurs on the command line.
    bool isSet(const QString& name) const;
    /// Typed value of the option of that name; invalid for an unknown name.
    QVariant value(const QString& name) const;
    QList<QVariant> values(const QString& name) const;
    QList<QVariant> values(const TypedCommandLineOption& option) const;
    /// Every name of every option, option by option.
    QStringList knownOptionNames() const;
    const QList<TypedCommandLineOption>& options() const { return m_options; }

    ParsedOptions results() const;

private:
    QVariant typedValue(const TypedCommandLineOption& option, const QString& name) const;

    QCommandLineParser m_parser;
    QList<TypedCommandLineOption> m_options;
    QString m_errorText;
};

} // namespace Ptv::Program
