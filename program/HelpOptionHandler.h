#pragma once

#include "program/CommandOptionDependentOptionHandler.h"

#include <QString>

namespace Ptv::Program {

/// Answers `--help` (`-h`, `-?`): prints on standard output the usage of the
/// program with its subcommands and global options, or the usage and
/// options of one subcommand, wrapped to the console width.
class HelpOptionHandler : public CommandOptionDependentOptionHandler
{
public:
    static constexpr int DefaultWidth = 80;
    static constexpr int DefaultIndentation = 12;

    /// Width of the console window when standard output is one (and wider
    /// than the indentation), else 80.
    explicit HelpOptionHandler(const QString& programName);
    /// `width` must be greater than `indentation`.
    HelpOptionHandler(const QString& programName, int width, int indentation);

    int handle(const QString& commandName, const QString& optionName, const QVariant& value,
               bool& consumed) override;
    QList<TypedCommandLineOption> options() override;

    /// 0, or 1 after logging an error for an unknown command.
    int printHelp(const QString& commandName, bool showHidden);

    int width() const { return m_width; }
    int indentation() const { return m_indentation; }

private:
    QString m_programName;
    int m_width = DefaultWidth;
    int m_indentation = DefaultIndentation;
};

} // namespace Ptv::Program
