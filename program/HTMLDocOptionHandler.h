#pragma once

#include "program/CommandOptionDependentOptionHandler.h"

#include <QString>

namespace Ptv::Program {

/// Answers `--doc-html` (`--doc`): writes an HTML fragment documenting the
/// usage, the global options and every subcommand with its options.
class HTMLDocOptionHandler : public CommandOptionDependentOptionHandler
{
public:
    explicit HTMLDocOptionHandler(const QString& programName);

    int handle(const QString& commandName, const QString& optionName, const QVariant& value,
               bool& consumed) override;
    QList<TypedCommandLineOption> options() override;
    bool allowsWordsLeftOver() const override { return false; }

    /// The whole page, the same inside a subcommand.
    void printPage();

private:
    QString m_programName;
};

} // namespace Ptv::Program
