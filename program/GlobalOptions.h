#pragma once

#include "program/OptionCategory.h"
#include "program/OptionHandler.h"
#include "program/ParsedOptions.h"

#include <QHash>
#include <QSharedPointer>
#include <QString>

namespace Ptv::Program {

/// The "Global options" category together with the handler of each of its
/// options, keyed by option first name.
class GlobalOptions : public OptionCategory
{
public:
    GlobalOptions();

    /// Adds the handler's options to the category and maps each option's
    /// first name to the handler.
    void addHandler(const QSharedPointer<OptionHandler>& handler);
    QSharedPointer<OptionHandler> handler(const QString& optionName) const { return m_handlers.value(optionName); }

    /// Offers each global option present in `parsed`, in sorted first-name
    /// order, to its handler until one consumes the run; returns that
    /// handler's result, or 0 when none consumed.
    int handleOptions(const QString& commandName, const ParsedOptions& parsed, bool& consumed);
    /// Offers one option to its handler; 1 and an error when it has none.
    int dispatchOption(const QString& commandName, const QString& optionName, const QVariant& value,
                       bool& consumed);

private:
    QHash<QString, QSharedPointer<OptionHandler>> m_handlers;
};

} // namespace Ptv::Program
