#pragma once

#include "program/CommandOptionDependentOptionHandler.h"

#include <QByteArray>

namespace Ptv::Program {

/// Answers `--opt-descr`: writes a JSON description of the commands, their
/// categories and every option with its type and default.
class JSonOptDescrOptionHandler : public CommandOptionDependentOptionHandler
{
public:
    JSonOptDescrOptionHandler() = default;

    int handle(const QString& commandName, const QString& optionName, const QVariant& value,
               bool& consumed) override;
    QList<TypedCommandLineOption> options() override;
    bool allowsWordsLeftOver() const override { return false; }

    /// The indented JSON text for one command, or for all when the name is
    /// empty; `ok` false (and an empty result) for an unknown command.
    QByteArray document(const QString& commandName, bool* ok = nullptr) const;
};

} // namespace Ptv::Program
