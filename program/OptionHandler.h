#pragma once

#include "program/TypedCommandLineOption.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace Ptv::Program {

/// Answers one or more global options (help, version, verbosity, ...).
class OptionHandler
{
public:
    virtual ~OptionHandler() = default;

    /// Offered one global option of the parsed command line: the running
    /// subcommand's name (empty without one), the option's first name and its
    /// typed value (false for a flag not given). A handler that did the whole
    /// job of the invocation sets `consumed`; the run then ends with the
    /// returned exit code.
    virtual int handle(const QString& commandName, const QString& optionName, const QVariant& value,
                       bool& consumed) = 0;
    /// The options this handler answers for; asked once, when it is added.
    virtual QList<TypedCommandLineOption> options() = 0;
    /// Whether a run this handler consumes may hold words after the
    /// subcommand's name (which it then leaves unread). A handler that
    /// describes the subcommand named answers false: a word left over
    /// fails the run instead of being dropped.
    virtual bool allowsWordsLeftOver() const { return true; }
};

} // namespace Ptv::Program
